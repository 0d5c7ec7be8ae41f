// A shareholder's questionnaire, account and bank-requisite frames over an
// owner list made by the test, offscreen: what they show of his row and what
// their checks report.
#include "OwnerListModelSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/KVBClientDataSet.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/PersonRegDocs.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParams.h"
#include "ownerlists/editor/OlAccount.h"
#include "ownerlists/editor/OlAnketa.h"
#include "ownerlists/editor/OlAnketaFiz.h"
#include "ownerlists/editor/OlAnketaUr.h"
#include "ownerlists/editor/OlBank.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The document open in the edit window, as the frames ask about it.
class TOpenDocument final : public IOpenDocParams
{
public:
    // The store is filled before the object makes itself the current one, so whoever asks finds
    // both values. The former holder is remembered for the destructor.
    TOpenDocument(const QString& docType, const QString& version)
    {
        m_params.SetPBNS(QStringLiteral("DocType"), docType);
        m_params.SetPBNS(QStringLiteral("Version"), version);
        m_previous = SetOpenDocParams(this);
    }
    // Puts the former holder back, so nested objects of this class must end in the reverse order
    // of their creation.
    ~TOpenDocument() override { SetOpenDocParams(m_previous); }
    // The address of the object is registered as the current one, so a copy would restore the
    // former holder a second time.
    TOpenDocument(const TOpenDocument&) = delete;
    TOpenDocument& operator=(const TOpenDocument&) = delete;
    // The store remains part of this object; the pointer is good only as long as the object lives.
    TParamStore* GetOpenDocParamStore() override { return &m_params; }

private:
    TParamStore m_params;
    IOpenDocParams* m_previous = nullptr;
};

// Answers every question with the answer given, remembering the texts.
class TAnswers final : public IMessageService
{
public:
    explicit TAnswers(int answer) : m_answer(answer) {}
    // The kind and the other arguments are ignored; the text and the flags are kept so that a test
    // can check what was asked and which button was the default.
    int ShowMessage(TMessageKind, const QString&, const QString& text, int flags, QObject*) override
    {
        asked << text;
        lastFlags = flags;
        return m_answer;
    }
    QStringList asked;
    int lastFlags = 0;

private:
    int m_answer;
};

// A test first adds a shareholder, then calls Open and binds a frame to the result. The helpers
// pass the document and holder ids through m_doc and m_holder, so they always work on the
// shareholder added last.
class OwnerListEditorFrames : public OwnerListModelTest
{
protected:
    void TearDown() override
    {
        // Open registers the document as the current one, but the test owns it. By now it is
        // destroyed, so the shared pointer must not survive into the next test.
        SetCurrentDBOrder62(nullptr);
        OwnerListModelTest::TearDown();
    }

    // A document with one list and one shareholder of the values given
    // ("column", "value" pairs); the document's id.
    int AddShareholder(const QStringList& values)
    {
        // Kept in the fixture for Open; the holder id below is kept for AddRegDoc. A second call
        // replaces both, and the earlier rows stay in the database.
        m_doc = AddDocument(QStringLiteral("ORDER"));
        const int list = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, register_list_category) "
                            "values (%1, %2, 'ADD')")
                 .arg(list)
                 .arg(m_doc));
        m_holder = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        QStringList columns = {QStringLiteral("ol_shareholder_id"), QStringLiteral("ol_register_id"),
                               QStringLiteral("shareholder_category"), QStringLiteral("sh_dtl_code")};
        QStringList texts = {QString::number(m_holder), QString::number(list), QStringLiteral("'ADD'"),
                             QStringLiteral("'SH1'")};
        // Values go in pairs of column and value; a last column without its value would be passed
        // over. Numbers and dates are quoted like texts and left to the database to convert.
        for (int i = 0; i + 1 < values.size(); i += 2) {
            columns << values.at(i);
            texts << Quoted(values.at(i + 1));
        }
        Exec(QStringLiteral("insert into ol_shareholders (%1) values (%2)").arg(columns.join(u','), texts.join(u',')));
        return m_doc;
    }

    // Attaches the document to the shareholder added last, so AddShareholder must come first, and
    // Open after it if the frame is to see the document.
    void AddRegDoc(const QString& type)
    {
        Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, doc_num) "
                            "values (%1, %2, 'O2', %3, '77')")
                 .arg(NextId(QStringLiteral("person_reg_docs"), QStringLiteral("person_reg_doc_id")))
                 .arg(m_holder)
                 .arg(Quoted(type)));
    }

    // A document type of the depository's dictionary of a kind ("LEGL" or "INDV"); its code.
    QString AddDocType(const QString& kind, const QString& code)
    {
        // An entry with this code may already be in the dictionary, so it is removed before the
        // test's own is added. The one code serves as both codes and as the displayed value.
        Exec(QStringLiteral("delete from partad_dicts where partad_dict_id = '%1' and kvb_code = '%2'").arg(kind, code));
        Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, "
                            "display_order, in_use, schema_type, version, fixed_name) values ('%1', '%2', '%2', '%2', "
                            "1, 'Y', 'PARTAD', 'FRD_11_01', 'Y')")
                 .arg(kind, code));
        return code;
    }

    // Makes the document current and places it on its first list and first shareholder, the row
    // that the frames then show. The caller owns the document and must clear the current pointer
    // before destroying it, unless the test ends there.
    std::unique_ptr<TDBOrder62> Open()
    {
        auto doc = std::make_unique<TDBOrder62>(m_doc);
        SetCurrentDBOrder62(doc.get());
        doc->tblRegisterList().First();
        doc->tblShareholders().First();
        return doc;
    }

    // The shareholder row and his documents, phones and codes must all come from the same open
    // document.
    static void Bind(TfrmOLAnketa& anketa, TDBOrder62& doc)
    {
        anketa.SetDataSet(&doc.tblShareholders(), &doc.tbl(o62PersonRegDocs), &doc.tbl(o62Phones),
                          &doc.tbl(o62Codes));
    }

    // The lines of the check run, one text.
    template <class Frame>
    static QString Check(Frame& frame, bool* passed = nullptr)
    {
        // The list of errors is shared, so it is emptied first; the text returned then holds the
        // lines of this run alone. The frame's own verdict is handed out only if a pointer is
        // given.
        OrderSyntaxChecker().BeginChecking();
        const bool result = frame.SyntaxCheck();
        if (passed)
            *passed = result;
        return OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n'));
    }

    // Pictures go to the directory named by the environment variable, or to the temporary
    // directory if it is not set. Each run overwrites the former picture of the same name.
    static QString Picture(const QString& name)
    {
        return qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath()) + QLatin1Char('/') + name;
    }

    QString Stored(const char* column)
    {
        return Scalar(QStringLiteral("select %1 from ol_shareholders where ol_shareholder_id = %2")
                          .arg(QLatin1String(column))
                          .arg(m_holder))
            .toString();
    }

    int m_doc = 0;
    int m_holder = 0;
};

TEST_F(OwnerListEditorFrames, ANotaryInATransitDocumentIsOfMixedKindAndToldInTheAdditionalInformation)
{
    // The name contains the mark that closes a CDATA section, while the additional information
    // read below is itself written as such a section.
    AddShareholder({QStringLiteral("individual_or_entity"), QStringLiteral("INDV"), QStringLiteral("individual_type"),
                    QStringLiteral("NTRY"), QStringLiteral("name"), QStringLiteral("Нотариус ]]> Иванов"),
                    QStringLiteral("tax_status_code"), QStringLiteral("1"), QStringLiteral("nationality"),
                    QStringLiteral("RU")});
    // Must exist before the frame is made and bound, because the document type and version it
    // supplies decide the expected format version and the mixed kind of registration documents.
    TOpenDocument open(QStringLiteral("TRANZIT"), QStringLiteral("FCDR_13_01"));
    std::unique_ptr<TDBOrder62> doc = Open();
    // Declared after the document and so destroyed before it. The host deletes the frame with it,
    // so the frame does not outlive the tables it is bound to.
    QWidget host;
    auto* anketa = new TfrmOLAnketa(&host);
    Bind(*anketa, *doc);
    EXPECT_EQ(anketa->DocPartadVersion(), pvFCDR_13_01);
    // The host has not been shown yet, so isVisible would be false for every child; isVisibleTo
    // tells whether the frame would appear together with its host.
    EXPECT_TRUE(anketa->frmFiz->isVisibleTo(&host));
    EXPECT_FALSE(anketa->pnlNoClientType->isVisibleTo(&host));
    EXPECT_EQ(anketa->frmPersonRegDocs->RegDocType(), QStringLiteral("MIXD"));
    EXPECT_EQ(anketa->frmFiz->IndividualTypeComboBox->currentText(), QStringLiteral("Нотариус"));
    // The lines of the check do not matter here. The row is read after it for the sentence about
    // the notary, of which only the beginning is compared.
    Check(*anketa);
    const QString addInfo = doc->tblShareholders().FieldByName(QStringLiteral("add_info")).AsString();
    EXPECT_TRUE(addInfo.startsWith(QStringLiteral("<text_info><![CDATA[Клиент SH1 является Нотариус, имеющий документ")))
        << addInfo.toStdString();
    (new QVBoxLayout(&host))->addWidget(anketa);
    host.resize(700, 900);
    host.show();
    // Lets the pending layout and paint events run, so that the picture shows the finished frame.
    QApplication::processEvents();
    EXPECT_TRUE(host.grab().save(Picture(QStringLiteral("ownerlist-anketa-fiz.png"))));
}

// Each row makes a shareholder who breaks one rule or just keeps it, and looks for part of a
// message. Whole messages are not compared, because the sparse rows may bring lines of other rules
// as well.
TEST_F(OwnerListEditorFrames, TheQuestionnairesChecksReportOnTheirControls)
{
    // The birthdays are counted from today, so the limits hold on any day: tomorrow must bring the
    // message about a date later than the current one, while today must bring no line about the
    // date of birth.
    const struct
    {
        QStringList values;
        const char* expected; // a part of the check's lines; empty: none of the rules below
        const char* absent;
    } cases[] = {
        {{QStringLiteral("individual_or_entity"), QStringLiteral("INDV"), QStringLiteral("nationality"),
          QStringLiteral("DE")},
         "отличная от RU", ""},
        {{QStringLiteral("individual_or_entity"), QStringLiteral("LEGL"), QStringLiteral("tax_status_code"),
          QStringLiteral("2"), QStringLiteral("country"), QStringLiteral("RU"), QStringLiteral("nonresident_type"),
          QStringLiteral("10")},
         "Для налогового нерезидента указано гражданство / страна регистрации RU", ""},
        {{QStringLiteral("individual_or_entity"), QStringLiteral("INDV"), QStringLiteral("tax_status_code"),
          QStringLiteral("1"), QStringLiteral("nationality"), QStringLiteral("RU"), QStringLiteral("iin"),
          QStringLiteral("12345"), QStringLiteral("birthday"), QDate::currentDate().addYears(-101).toString(Qt::ISODate)},
         "указано неверно", "не может быть больше"},
        {{QStringLiteral("individual_or_entity"), QStringLiteral("INDV"), QStringLiteral("tax_status_code"),
          QStringLiteral("1"), QStringLiteral("nationality"), QStringLiteral("RU"), QStringLiteral("birthday"),
          QDate::currentDate().addDays(1).toString(Qt::ISODate)},
         "не может быть больше текущей даты", "указано неверно"},
        {{QStringLiteral("individual_or_entity"), QStringLiteral("INDV"), QStringLiteral("tax_status_code"),
          QStringLiteral("1"), QStringLiteral("nationality"), QStringLiteral("RU"), QStringLiteral("birthday"),
          QDate::currentDate().toString(Qt::ISODate)},
         "", "Дата рождения"},
        {{QStringLiteral("individual_or_entity"), QStringLiteral("LEGL"), QStringLiteral("tax_status_code"),
          QStringLiteral("1"), QStringLiteral("country"), QStringLiteral("RU"), QStringLiteral("iin"),
          QStringLiteral("12345")},
         "не допускается заполнение поля \"ИИН\"", "отличная от RU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.join(u' ').toStdString());
        AddShareholder(c.values);
        std::unique_ptr<TDBOrder62> doc = Open();
        QWidget host;
        auto* anketa = new TfrmOLAnketa(&host);
        Bind(*anketa, *doc);
        bool passed = true;
        const QString lines = Check(*anketa, &passed);
        // A row with an empty expected text claims nothing about the overall result, since other
        // rules may still fail the check; only the absent text is then tested.
        if (*c.expected) {
            EXPECT_TRUE(lines.contains(QString::fromUtf8(c.expected))) << lines.toStdString();
            EXPECT_FALSE(passed);
        }
        if (*c.absent)
            EXPECT_FALSE(lines.contains(QString::fromUtf8(c.absent))) << lines.toStdString();
        // The document is destroyed at the end of this pass, while the next pass already works
        // with the database before it opens another one.
        SetCurrentDBOrder62(nullptr);
    }
}

// The first half shows a legal entity with tax status 1 and country RU, the second a shareholder
// whose kind is neither of the two known ones.
TEST_F(OwnerListEditorFrames, AResidentLegalEntityNeedsAnOgrnDocumentAndAnUnknownKindShowsNoBlock)
{
    AddShareholder({QStringLiteral("individual_or_entity"), QStringLiteral("LEGL"), QStringLiteral("tax_status_code"),
                    QStringLiteral("1"), QStringLiteral("country"), QStringLiteral("RU")});
    {
        std::unique_ptr<TDBOrder62> doc = Open();
        QWidget host;
        auto* anketa = new TfrmOLAnketa(&host);
        Bind(*anketa, *doc);
        EXPECT_TRUE(anketa->frmUr->isVisibleTo(&host));
        EXPECT_TRUE(anketa->pFIOManager->isVisibleTo(&host));
        // The need for an OGRN document is asked after the check in both halves, with opposite
        // answers.
        Check(*anketa);
        EXPECT_TRUE(anketa->frmPersonRegDocs->CheckForOGRN());
        EXPECT_EQ(anketa->frmPersonRegDocs->RegDocType(), QStringLiteral("LEGL"));
        (new QVBoxLayout(&host))->addWidget(anketa);
        host.resize(700, 900);
        host.show();
        QApplication::processEvents();
        EXPECT_TRUE(host.grab().save(Picture(QStringLiteral("ownerlist-anketa-ur.png"))));
        // The block ends here and takes the frame and the document with it, so the pointer to the
        // document has to go first.
        SetCurrentDBOrder62(nullptr);
    }
    // XXXX is neither INDV nor LEGL, so both blocks stay hidden and the panel with the explanation
    // takes their place.
    AddShareholder({QStringLiteral("individual_or_entity"), QStringLiteral("XXXX")});
    std::unique_ptr<TDBOrder62> doc = Open();
    QWidget host;
    auto* anketa = new TfrmOLAnketa(&host);
    Bind(*anketa, *doc);
    EXPECT_TRUE(anketa->pnlNoClientType->isVisibleTo(&host));
    EXPECT_EQ(anketa->pnlNoClientType->text(), QStringLiteral("Тип анкеты не определен"));
    EXPECT_FALSE(anketa->frmFiz->isVisibleTo(&host));
    EXPECT_FALSE(anketa->frmUr->isVisibleTo(&host));
    Check(*anketa);
    EXPECT_FALSE(anketa->frmPersonRegDocs->CheckForOGRN());

    // Hiding the additional information takes its height off the frame, and showing it gives it back.
    anketa->resize(600, 800);
    const int addInfo = anketa->GB_AddInfo->sizeHint().height();
    anketa->SetViewAddInfo(false);
    EXPECT_FALSE(anketa->GB_AddInfo->isVisibleTo(&host));
    EXPECT_EQ(anketa->height(), 800 - addInfo);
    // Hiding what is already hidden must not take the height off again; otherwise the frame would
    // shrink with each call and the later showing would not bring it back to 800.
    anketa->SetViewAddInfo(false);
    EXPECT_EQ(anketa->height(), 800 - addInfo);
    anketa->SetViewAddInfo(true);
    EXPECT_TRUE(anketa->GB_AddInfo->isVisibleTo(&host));
    EXPECT_EQ(anketa->height(), 800);
}

// The same change is tried with both answers on a fresh shareholder each time: No must leave
// everything as it was, and Yes must remove only the documents of a legal entity.
TEST_F(OwnerListEditorFrames, ChangingTheIndividualTypeAsksBeforeItDropsTheLegalEntitysDocuments)
{
    // The dictionary a type belongs to decides its fate: LICN is entered for legal entities and
    // goes, PASS is entered for individuals and stays.
    const QString legal = AddDocType(QStringLiteral("LEGL"), QStringLiteral("LICN"));
    const QString personal = AddDocType(QStringLiteral("INDV"), QStringLiteral("PASS"));
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        AddShareholder({QStringLiteral("individual_or_entity"), QStringLiteral("INDV"),
                        QStringLiteral("individual_type"), QStringLiteral("NTRY")});
        AddRegDoc(personal);
        AddRegDoc(legal);
        std::unique_ptr<TDBOrder62> doc = Open();
        QWidget host;
        auto* anketa = new TfrmOLAnketa(&host);
        Bind(*anketa, *doc);
        TAnswers answers(answer);
        // In force before the handler is called, so the question is answered at once and no window
        // waits for a user.
        ScopedMessageService service(answers);
        // The handler is called directly with the new type, in place of a choice in the combo box.
        anketa->frmFizIndividualTypeComboBoxChange(QStringLiteral("INDV"));
        ASSERT_EQ(answers.asked.size(), 1);
        EXPECT_EQ(answers.asked.first(),
                  QStringLiteral("Изменение типа физического лица приведет к удалению всех свидетельств о регистрации, "
                                 "лицензий и т.п.\r\nИзменить тип физического лица?"));
        // The second button, No, is the default, so pressing Enter by mistake does not delete
        // anything.
        EXPECT_EQ(answers.lastFlags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        QStringList types;
        TDataSet& docs = doc->tbl(o62PersonRegDocs);
        // The type is trimmed before it is compared, so padding blanks from the column do not
        // matter.
        for (docs.First(); !docs.Eof(); docs.Next())
            types << docs.FieldByName(QStringLiteral("doc_type")).AsString().trimmed();
        const QString kept = doc->tblShareholders().FieldByName(QStringLiteral("individual_type")).AsString();
        // Refusing also has to put the combo box back to the notary, or the frame would show a
        // type that the row does not have.
        if (answer == IDNO) {
            EXPECT_EQ(kept, QStringLiteral("NTRY"));
            EXPECT_EQ(types, (QStringList{personal, legal}));
            EXPECT_EQ(anketa->frmFiz->IndividualTypeComboBox->currentText(), QStringLiteral("Нотариус"));
        } else {
            EXPECT_EQ(kept, QStringLiteral("INDV"));
            EXPECT_EQ(types, QStringList{personal});
        }
        SetCurrentDBOrder62(nullptr);
    }
}

// The flag has two controls, a read-only text and a combo box; the frame starts with the text and
// SetViewOnly(false) brings the box forward. Account type 02 is refused to an individual and
// accepted for a legal entity.
TEST_F(OwnerListEditorFrames, TheAccountFrameShowsThePaymentFlagAndChecksTheAccountType)
{
    AddShareholder({QStringLiteral("individual_or_entity"), QStringLiteral("INDV"), QStringLiteral("account_type"),
                    QStringLiteral("02"), QStringLiteral("payment_from_nominee"), QStringLiteral("N")});
    std::unique_ptr<TDBOrder62> doc = Open();
    QWidget host;
    auto* account = new TfrmOlAccount(&host);
    account->SetIndexList(&doc->IndexList());
    account->SetDataSet(&doc->tblShareholders(), &doc->tbl(o62TaxExempts));
    EXPECT_EQ(account->edPaymentFromNomineeV->text(), QStringLiteral("Нет"));
    EXPECT_EQ(account->edPaymentFromNominee->currentText(), QStringLiteral("Нет"));
    EXPECT_TRUE(account->edPaymentFromNomineeV->isVisibleTo(&host));
    EXPECT_FALSE(account->edPaymentFromNominee->isVisibleTo(&host));
    EXPECT_TRUE(Check(*account).contains(QStringLiteral("Указано недопустимое значение типа счета 02")));

    account->SetViewOnly(false);
    EXPECT_TRUE(account->edPaymentFromNominee->isVisibleTo(&host));
    EXPECT_FALSE(account->edPaymentFromNominee->isEditable());
    QComboBox& box = *account->edPaymentFromNominee;
    box.setCurrentIndex(1);
    // Qt emits activated only when the user chooses an item, not on setCurrentIndex, so the test
    // sends the signal itself to make the frame write the value.
    emit box.activated(1);
    EXPECT_EQ(doc->tblShareholders().FieldByName(QStringLiteral("payment_from_nominee")).AsString(), QStringLiteral("Y"));
    EXPECT_EQ(account->edPaymentFromNomineeV->text(), QStringLiteral("Да"));
    box.setCurrentIndex(0);
    emit box.activated(0);
    // Choosing the first item empties the field and does not store "N". The row began with "N",
    // which was shown as "Нет" too.
    EXPECT_TRUE(doc->tblShareholders().FieldByName(QStringLiteral("payment_from_nominee")).IsNull());
    (new QVBoxLayout(&host))->addWidget(account);
    host.resize(600, 400);
    host.show();
    QApplication::processEvents();
    EXPECT_TRUE(host.grab().save(Picture(QStringLiteral("ownerlist-account.png"))));

    // A legal entity may hold the type.
    doc->tblShareholders().Edit();
    doc->tblShareholders().FieldByName(QStringLiteral("individual_or_entity")).SetAsString(QStringLiteral("LEGL"));
    doc->tblShareholders().Post();
    // Only the message about the account type has to be gone; the other rules may still report on
    // this sparse row.
    EXPECT_FALSE(Check(*account).contains(QStringLiteral("типа счета")));
}

// One shareholder row is shown under four kinds of requisites, with a new frame for each; two
// kinds have a block of their own and two have none.
TEST_F(OwnerListEditorFrames, TheBankFrameShowsTheRequisitesOfTheKind)
{
    AddShareholder({QStringLiteral("ruic"), QStringLiteral("044525225"), QStringLiteral("pay_inn"),
                    QStringLiteral("7700000000"), QStringLiteral("kpp"), QStringLiteral("770001001"),
                    QStringLiteral("authorization_info"), QStringLiteral("Договор")});
    std::unique_ptr<TDBOrder62> doc = Open();
    const struct
    {
        TBankPropType kind;
        bool ruble;
        bool currency;
    } cases[] = {
        {bptRuble, true, false},
        {bptCurrency, false, true},
        {bptCliring, false, false},
        {bptDeregistration, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QWidget host;
        auto* bank = new TfrmOlBank(&host);
        bank->SetDataSet(&doc->tblShareholders(), &doc->tbl(o62BankProps), c.kind);
        EXPECT_EQ(bank->frmRubleRequisitions->isVisibleTo(&host), c.ruble);
        EXPECT_EQ(bank->frmCurrencyRequisitions->isVisibleTo(&host), c.currency);
        // The kinds without a block give a null pointer, so a caller has to test it before use.
        EXPECT_EQ(bank->BankPropFrame() != nullptr, c.ruble || c.currency);
        if (c.ruble) {
            // The BIC comes from the ruic column and the INN from pay_inn, both of the
            // shareholder's own row.
            EXPECT_EQ(bank->frmRubleRequisitions->edBankBIC->text(), QStringLiteral("044525225"));
            EXPECT_EQ(bank->frmRubleRequisitions->edINN->text(), QStringLiteral("7700000000"));
            // The shareholder's own KPP is not the payee's.
            EXPECT_FALSE(bank->frmRubleRequisitions->edKpp->isVisibleTo(&host));
            EXPECT_EQ(bank->frmRubleRequisitions->edKpp->text(), QString());
            (new QVBoxLayout(&host))->addWidget(bank);
            host.resize(600, 400);
            host.show();
            QApplication::processEvents();
            EXPECT_TRUE(host.grab().save(Picture(QStringLiteral("ownerlist-bank-ruble.png"))));
        }
    }
}

} // namespace
