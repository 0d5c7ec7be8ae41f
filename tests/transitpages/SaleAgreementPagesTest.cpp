// The pages of a transit sale agreement on a copy of the chain's database:
// the general agreement's text taken from the directory into the
// document's own file and its statuses, an archived text brought back, the
// text copied back into the directory, and the subject's defaults and
// parties on the row the text page owns.
#include "pages/transit/agreements/SaleAgreementPages.h"

#include "coreui/DialogRunner.h"
#include "coreui/InputQuery.h"
#include "pages/transit/agreements/SaleRequisitesFrames.h"
#include "pages/transit/agreements/SaleRequisitesPages.h"

#include "core/data/KVBBatchQuery.h"
#include "core/data/PgParamStatement.h"
#include "core/files/ZipUtils.h"
#include "coreui/ShellOpen.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/CodeEdit.h"
#include "editing/window/OrderViewList.h"

#include "RegistrarPageTestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include "PagePicture.h"

#include <gtest/gtest.h>

namespace {

// A general agreement's text, and that text as the directory keeps it: zipped.
const char kRtfText[] = "{\\rtf1\\ansi Generalnoe soglashenie\\par}";

// The text goes through ZipStream as one entry named agreement.doc. The bytes returned are what
// the directory row gets as its file_text, so a page that takes the text has to hold exactly these
// bytes, while viewing it has to give kRtfText again.
QByteArray ZippedRtf()
{
    QBuffer source;
    // The content is set before the buffer is opened, because QBuffer ignores setData on an open
    // buffer and the archive would then hold an empty entry.
    source.setData(QByteArray(kRtfText));
    source.open(QIODevice::ReadOnly);
    QBuffer archive;
    archive.open(QIODevice::WriteOnly);
    ZipStream(source, QStringLiteral("agreement.doc"), archive);
    return archive.data();
}

// The pages of one window share three things here: the list m_list, where they find each other by
// UID, the parameters in params, and the text page's row. OpenText therefore comes first: it makes
// the list and the row that OpenSubject and OpenRequisites then work on. Several checks read the
// text page's row for values that another page has put there.
class SaleAgreementPageTest : public RegistrarPageTest
{
protected:
    void SetUp() override
    {
        RegistrarPageTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it is
        // asked for here. Without this the inserts below would run without the database the base
        // was to prepare.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's settings are replaced by an ini file in the test's temporary directory, so
        // what the pages read or write there stays within one test. TearDown takes the store away
        // again.
        SetParamStore(std::make_unique<TZELTParamStore>(m_dir.filePath(QStringLiteral("zelt.ini")),
                                                        QStringLiteral("Params")));
        // The current user is a row made for the test, with no permission linked to it. The id
        // returned goes into the settings as UserID and into GrantTextRight, so a right granted
        // later belongs to the same user the page asks about.
        m_userId = Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) values "
                                         "('agr_tester', 'agr_tester', 'A') returning user_id"))
                       .toInt();
        ParamStore()->SetPBNI(QStringLiteral("UserID"), m_userId);
    }

    void TearDown() override
    {
        // The pages go first, while the list, the parameters and the settings they were given
        // still exist and before the base takes its part down.
        m_pages.clear();
        SetParamStore(nullptr);
        RegistrarPageTest::TearDown();
    }

    void GrantTextRight()
    {
        // The permission itself is added just when its code is absent, since the copied database
        // may hold it already. The link to the user is then made by selecting rec_id by code, so
        // no id has to be known here.
        Exec(QStringLiteral("insert into s_permissions (code, name) select 'AGREMTEXT', 'AGREMTEXT' where not exists "
                            "(select 1 from s_permissions where code = 'AGREMTEXT');"
                            "insert into s_perm_items (user_id, permission_id) select %1, rec_id from s_permissions "
                            "where code = 'AGREMTEXT'")
                 .arg(m_userId));
    }

    // A directory text linked to the sale type.
    void AddDirectoryText(const QString& code, const QString& name, const QString& orderType = "2SELL4RU")
    {
        // The text is passed as a statement parameter, not formatted into the SQL: it is a zip
        // archive, and its bytes would not survive being put into a quoted literal.
        ExecPgStatement(QStringLiteral("insert into tranzit_agrement_text (agrement_code, name, status, file_text) "
                                       "values ($1, $2, 'A', $3)"),
                        {code, name, m_zipped});
        // The link is what ties the text to an order type. The relation is written as RUB whatever
        // orderType is given, so a text for a currency type would need a link of its own.
        Exec(QStringLiteral("insert into trzt_agr_order_rel (agrement_code, order_type_id, relation_type) values "
                            "('%1', '%2', 'RUB')")
                 .arg(code, orderType));
    }

    // A sale agreement of the descriptor with its header's parties.
    TransitDoc AddAgreement(int descriptor = 86, const QString& originator = "SELLER0001",
                            const QString& recipient = "BUYER00001")
    {
        // The base makes the document without parties, so they are put into its tranzit_docs row
        // afterwards. This has to happen before a page is opened, as the pages take the seller and
        // the buyer from that header.
        const TransitDoc doc = AddTransitDoc(descriptor);
        Exec(QStringLiteral("update tranzit_docs set originator_code = '%1', recipient_code = '%2' "
                            "where tranzit_doc_id = %3")
                 .arg(originator, recipient)
                 .arg(doc.tranzitId));
        return doc;
    }

    // The document's parameters the header page publishes.
    void Publish(const QString& orderType, const QString& status = "EDIT")
    {
        params.SetPBNS(QStringLiteral("OrderType"), orderType);
        params.SetPBNS(QStringLiteral("TranzitType"), orderType);
        // The flag follows from the last two letters of the type: 2SELL4RU and 2LISTRU give true,
        // 2SELL4CU gives false.
        params.SetPBNB(QStringLiteral("RubleAgr"), orderType.endsWith(QLatin1String("RU")));
        params.SetPBNS(QStringLiteral("DocStatus"), status);
        // The two parties are fixed at AddAgreement's defaults. An agreement made with another
        // originator, such as SELLER0002, has that code in its header row but still SELLER0001 in
        // this parameter.
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("SELLER0001"));
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("BUYER00001"));
    }

    // Puts a page into the window without opening it. The list gets a plain pointer and m_pages
    // the ownership, so the page lives until TearDown. The caller opens the body afterwards, when
    // the page can already find its neighbours through BodyList.
    template <class Page>
    Page& Add(std::unique_ptr<Page> page, const char* uid)
    {
        page->UID = QString::fromLatin1(uid);
        page->BodyList = m_list.get();
        // The reference is taken before the pointer is moved away. It stays valid when m_pages
        // grows, because the vector moves the pointers and not the pages.
        Page& added = *page;
        m_list->Add(page.get());
        m_pages.push_back(std::move(page));
        return added;
    }

    // The header (its row of tranzit_docs), the text page and, when asked, a subject page, as the window opens them.
    TfrmTrzt_arg_textView& OpenText(const TransitDoc& doc, const QString& orderType = "2SELL4RU",
                                    bool readOnly = false)
    {
        // The type has to be published before any page opens: the text page chooses its table by
        // it, and the requisites page its kind of agreement.
        Publish(orderType);
        // Each document opens in a window of its own.
        m_list = std::make_unique<TOrderViewList>();
        auto header = std::make_unique<TfrmBaseOrderView>();
        header->TableName = QStringLiteral("tranzit_docs");
        // Params fills and returns the fixture's one store, so each call also changes what the
        // pages opened earlier read. Opening a second document leaves the store describing the
        // second one.
        header->DocParamStore = &Params(doc, readOnly);
        Add(std::move(header), "trz_stnd").OpenBodyOrder(doc.docId);
        auto text = std::make_unique<TfrmTrzt_arg_textView>(AgreementTextDescription());
        text->DocParamStore = &Params(doc, readOnly);
        auto& page = Add(std::move(text), "trz_agr_text");
        page.OpenBodyOrder(doc.docId);
        return page;
    }

    // The store is filled with ReadOnly false here, even if OpenText was called with true. A test
    // of a read-only agreement therefore builds its subject page by hand. The description decides
    // which form of the page is made, and uid has to be the one that belongs to it.
    TTrzt_Agreement_SellF& OpenSubject(const TransitDoc& doc, const TPageDescription& description,
                                       const char* uid)
    {
        auto subject = std::make_unique<TTrzt_Agreement_SellF>(description);
        subject->DocParamStore = &Params(doc);
        auto& page = Add(std::move(subject), uid);
        page.OpenBodyOrder(doc.docId);
        return page;
    }

    // Needs an OpenText for the same document before it, since the addresses and codes this page
    // finds go into the text page's row. Like OpenSubject it publishes the document as editable.
    TTrzt_Agreement_Sell2F& OpenRequisites(const TransitDoc& doc, const TPageDescription& description,
                                           const char* uid)
    {
        auto requisites = std::make_unique<TTrzt_Agreement_Sell2F>(description);
        requisites->DocParamStore = &Params(doc);
        auto& page = Add(std::move(requisites), uid);
        page.OpenBodyOrder(doc.docId);
        return page;
    }

    // A transit counterparty of the kind ('D' by participant code, 'C' by INN); its id.
    int AddCounterparty(const QString& code, const QString& inn, const QString& type, const QString& address)
    {
        // An empty code or INN is stored as null through nullif, but the two names are taken from
        // the code as it stands. The returned id is what AddBankProps needs as the owner of an
        // entry.
        return Scalar(QStringLiteral("insert into trzt_contragents (person_code, inn, contragent_type, short_name, "
                                     "full_name, location, address) values (nullif('%1', ''), nullif('%2', ''), '%3', "
                                     "'%1', '%1', 'Москва', '%4') returning trzt_contragent_id")
                          .arg(code, inn, type, address))
            .toInt();
    }

    // A ruble entry of the payment-requisites directory of the counterparty.
    void AddBankProps(int counterparty, const QString& personCode, const QString& code, const QString& payName,
                      int id)
    {
        // The arguments fill the lowest number left, not the first place in the text: personCode
        // and code take %1 and %2, then counterparty %3, payName %4 and id %5, although %5 comes
        // first in the values. A reordered chain would put the values into the wrong columns.
        Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_code, proper_cod, prop_curr, person_id, "
                            "person_type, pay_name, inn, bank_bic, bank_name, bank_city, pay_accoun, bank_corr) values "
                            "(%5, '%1', '%2', 'R', %3, 'DO', '%4', '7701000001', '044525000', 'Банк', 'Москва', "
                            "'40701810000000000001', '30101810000000000000')")
                 .arg(personCode, code)
                 .arg(counterparty)
                 .arg(payName)
                 .arg(id));
    }

    // The value is read from the page's row in memory, so it shows changes not yet written by
    // UpdateEdit. A null QString equals an empty one, so a check against QString() means the
    // column holds no text.
    static QString Value(TfrmBaseOrderView& page, const char* column)
    {
        return page.tblOrder().FieldByName(QString::fromLatin1(column)).AsString().trimmed();
    }

    // The user chooses the code in the code edit.
    static void ChooseCode(TfrmTrzt_arg_textView& page, const QString& code)
    {
        TypeIntoEdit(page.ceAgrementCode, code);
    }

    // Declared before m_pages, so that on destruction, which runs in reverse order, the pages go
    // before the list they point to. The list made here is empty, which is what the test without a
    // text page relies on.
    std::unique_ptr<TOrderViewList> m_list = std::make_unique<TOrderViewList>();
    std::vector<std::unique_ptr<TfrmBaseOrderView>> m_pages;
    QTemporaryDir m_dir;
    int m_userId = 0;
    // Zipped once for each test, so the directory row and the value the page is compared with are
    // the same bytes.
    const QByteArray m_zipped = ZippedRtf();
};

// Follows one text through its whole way: a new row with no file, the code chosen and the question
// accepted, the text viewed, and the save that makes the file. Up to UpdateEdit the text lives in
// the page alone.
TEST_F(SaleAgreementPageTest, ATextTakenFromTheDirectoryIsTheDocumentsOwnFileAndMatchesIt)
{
    AddDirectoryText(QStringLiteral("GA_T1"), QStringLiteral("Генеральное соглашение Т1"));
    const TransitDoc doc = AddAgreement();
    auto& page = OpenText(doc);
    EXPECT_EQ(page.TabName, QStringLiteral("Ген.соглашение"));
    // No row of the agreement was inserted for this document, so the document's id and the Y for
    // sending come from the page, which makes the row on opening.
    EXPECT_EQ(Value(page, "tranzit_doc_id").toInt(), doc.tranzitId);
    EXPECT_EQ(Value(page, "send_text_with_doc"), QStringLiteral("Y"));
    EXPECT_FALSE(page.FileIs());
    EXPECT_TRUE(page.ceAgrementCode->isEnabled());

    // The answer has to be queued before the code is typed, because the question comes up while
    // the edit is changing. 6 lets the text in; the next test gives 7 to refuse it.
    messages.Answer(6);
    ChooseCode(page, QStringLiteral("GA_T1"));
    ASSERT_TRUE(messages.Texts().contains(
        QStringLiteral("Вставить / обновить текст соглашения на основе данных из справочника?")))
        << messages.Texts().join('\n').toStdString();
    EXPECT_TRUE(page.FileIs());
    // The page keeps the text as the directory has it, still zipped. Unzipping happens for
    // viewing, further down.
    EXPECT_EQ(page.TextBody(), m_zipped);
    EXPECT_EQ(page.lbAccordDir->text(), QStringLiteral("Соответствует эталону \"GA_T1\""));
    ASSERT_EQ(page.lvFiles->count(), 1);
    EXPECT_EQ(page.lvFiles->item(0)->text(), QStringLiteral("Генеральное соглашение Т1"));
    PagePicture(page, QStringLiteral("trz_agr_text.png"));

    // Viewing opens the unzipped text read-only under the text's name, until the box is answered.
    QString opened;
    QByteArray seen;
    bool writable = true;
    // The opener stands in for the program that would show the file. It takes the name, the
    // permissions and the content during the call, while the file surely exists, and returns true
    // so that the page goes on as after a successful opening.
    const TShellOpener before = SetShellOpener([&](const QString& file, QString&) {
        opened = QFileInfo(file).fileName();
        QFile text(file);
        // The owner's write bit is what makes the copy read-only for the user; writable starts as
        // true, so an opener that is not called at all fails the check too.
        writable = (QFileInfo(file).permissions() & QFileDevice::WriteOwner) != 0;
        if (text.open(QIODevice::ReadOnly))
            seen = text.readAll();
        return true;
    });
    page.btnView->click();
    // Put back at once, as the lambda refers to local variables of this test and must not be
    // called after they are gone.
    SetShellOpener(before);
    EXPECT_TRUE(opened.startsWith(QStringLiteral("Генеральное соглашение Т1"))) << opened.toStdString();
    EXPECT_TRUE(opened.endsWith(QStringLiteral(".doc"))) << opened.toStdString();
    EXPECT_EQ(seen, QByteArray(kRtfText));
    EXPECT_FALSE(writable);
    EXPECT_TRUE(messages.Texts().last().startsWith(QStringLiteral("Документ открыт для просмотра.")));
    EXPECT_TRUE(page.btnView->isEnabled());

    // The save creates the files row and puts its id into the page's row, which is why File_ID is
    // read after this line and not before.
    page.UpdateEdit();
    const int fileId = Value(page, "File_ID").toInt();
    ASSERT_GT(fileId, 0);
    // Type, compression flag and the comparison with the directory's bytes come back as one
    // string. In SQL a null in any part makes the whole string null, so a missing value fails the
    // check as surely as a wrong one.
    EXPECT_EQ(Scalar(QStringLiteral("select file_type || '/' || compressed || '/' || "
                                    "(file_body = (select file_text from tranzit_agrement_text where "
                                    "agrement_code = 'GA_T1'))::text from files where file_id = %1")
                         .arg(fileId))
                  .toString(),
              QStringLiteral("TRZT_WRD/Y/true"));
    // The agreement's stored row has to name the same file. Without this the file would be written
    // but not found when the document is opened again.
    EXPECT_EQ(Scalar(QStringLiteral("select file_id from tranzit_doc_agr_sell where tranzit_doc_id = %1")
                         .arg(doc.tranzitId))
                  .toInt(),
              fileId);
}

TEST_F(SaleAgreementPageTest, RefusingTheQuestionPutsTheFormerCodeBack)
{
    AddDirectoryText(QStringLiteral("GA_T2"), QStringLiteral("Т2"));
    const TransitDoc doc = AddAgreement();
    auto& page = OpenText(doc);
    // 7 refuses the question. The edit has already taken the typed code by then, so the page has
    // to put back the former one, here an empty code, and leave the document without a file.
    messages.Answer(7);
    ChooseCode(page, QStringLiteral("GA_T2"));
    EXPECT_EQ(Value(page, "agrement_code"), QString());
    EXPECT_FALSE(page.FileIs());
}

// Both pages hold a text without an id before either one saves. If the id were worked out when the
// text is chosen, the two could come to the same number, and the second save would then meet the
// first one's file.
TEST_F(SaleAgreementPageTest, TwoWorkstationsSavingNewTextsAtOnceEachGetTheirOwnFile)
{
    AddDirectoryText(QStringLiteral("GA_T3"), QStringLiteral("Т3"));
    const TransitDoc first = AddAgreement();
    const TransitDoc second = AddAgreement();
    auto& one = OpenText(first);
    messages.Answer(6);
    ChooseCode(one, QStringLiteral("GA_T3"));
    // The second page is built by hand, outside the fixture's list and with parameters of its own.
    // OpenText would replace the list and refill the store the first page still uses, which two
    // workstations do not do to each other.
    auto text = std::make_unique<TfrmTrzt_arg_textView>(AgreementTextDescription());
    TParamStore otherParams;
    otherParams.SetPBNS(QStringLiteral("TranzitType"), QStringLiteral("2SELL4RU"));
    otherParams.SetPBNS(QStringLiteral("OrderType"), QStringLiteral("2SELL4RU"));
    otherParams.SetPBNB(QStringLiteral("ReadOnly"), false);
    text->DocParamStore = &otherParams;
    text->OpenBodyOrder(second.docId);
    messages.Answer(6);
    ChooseCode(*text, QStringLiteral("GA_T3"));
    // Both texts are new before either is written.
    one.UpdateEdit();
    // The second save runs when the first file already exists, so it has to take a further id. The
    // checks ask that both ids are positive and differ, without fixing any number.
    text->UpdateEdit();
    const int a = Value(one, "File_ID").toInt();
    const int b = Value(*text, "File_ID").toInt();
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
}

TEST_F(SaleAgreementPageTest, TheStatusOfAnUnknownCodeAndOfATextNotIncluded)
{
    const TransitDoc doc = AddAgreement();
    // A file body with a code that has no directory row. The page has nothing to compare the body
    // with, so it reports a difference and cannot name the text in the list.
    const int fileId = Scalar(QStringLiteral("insert into files (file_type, file_body, compressed, archived) values "
                                             "('TRZT_WRD', 'x', 'N', 'N') returning file_id"))
                           .toInt();
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agrement_code, file_id, "
                        "send_text_with_doc) values (%1, 'GA_UNKNOWN', %2, 'Y')")
             .arg(doc.tranzitId)
             .arg(fileId));
    auto& page = OpenText(doc);
    EXPECT_TRUE(page.FileIs());
    EXPECT_EQ(page.lbAccordDir->text(), QStringLiteral("Текст в справочнике и документе расходится"));
    EXPECT_TRUE(page.lbAccordDir->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(page.lvFiles->item(0)->text(), QStringLiteral("Не опознанный документ"));

    // The click reaches the row at once, without UpdateEdit. With N the code can no longer be
    // chosen, and the list says the agreement is not sent instead of naming the text.
    page.cbSendText->click();
    EXPECT_EQ(Value(page, "send_text_with_doc"), QStringLiteral("N"));
    EXPECT_FALSE(page.ceAgrementCode->isEnabled());
    EXPECT_EQ(page.lvFiles->item(0)->text(), QStringLiteral("Соглашение не будет отправлено"));
}

TEST_F(SaleAgreementPageTest, AnArchivedTextIsBroughtBackOnOpeningAndAMissingOneStopsIt)
{
    const TransitDoc doc = AddAgreement();
    // The files row is marked as archived and gets no body. The body is put into files_arh under
    // the same id, which is the state the page has to undo when it opens.
    const int fileId = Scalar(QStringLiteral("insert into files (file_type, compressed, archived) values "
                                             "('TRZT_WRD', 'N', 'Y') returning file_id"))
                           .toInt();
    Exec(QStringLiteral("insert into files_arh (file_id, file_body) values (%1, 'archived body')").arg(fileId));
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, file_id, send_text_with_doc) values "
                        "(%1, %2, 'Y')")
             .arg(doc.tranzitId)
             .arg(fileId));
    auto& page = OpenText(doc);
    EXPECT_EQ(page.TextBody(), QByteArray("archived body"));
    // Opening alone has changed the stored row, before any save: the flag is N and the body is
    // back. The body is binary, so convert_from is needed to join it with the flag as text.
    EXPECT_EQ(Scalar(QStringLiteral("select archived || ':' || convert_from(file_body, 'UTF8') from files "
                                    "where file_id = %1")
                         .arg(fileId))
                  .toString(),
              QStringLiteral("N:archived body"));
    // The body is moved, not copied: a row left in files_arh would give the same file two bodies.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files_arh where file_id = %1").arg(fileId)).toInt(), 0);

    const TransitDoc broken = AddAgreement();
    // The agreement names a file id that has no files row, so there is neither a body nor an
    // archived one to bring back.
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, file_id) values (%1, 987654)")
             .arg(broken.tranzitId));
    // Opening has to throw, and ADD_FAILURE reports the case where it does not. The page was
    // already added to the window before its body was opened, so it stays in m_pages until
    // TearDown although its opening failed.
    try {
        OpenText(broken);
        ADD_FAILURE() << "opened";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Обнаружена некорректность в данных! Отсутсвует запись File_ID = 987654."));
    }
}

TEST_F(SaleAgreementPageTest, TheCounterpartyIsCheckedAgainstTheAgreementsParticipants)
{
    AddDirectoryText(QStringLiteral("GA_T4"), QStringLiteral("Т4"));
    Exec(QStringLiteral("insert into trzt_agr_contragents (agrement_code, person_code) values ('GA_T4', 'LISTED0001')"));
    const struct
    {
        const char* contragent;
        const char* represent;
        const char* text;
    } cases[] = {
        {"LISTED0001", "", "Соглашение допустимо для контрагента LISTED0001"},
        {"OTHER00001", "", "Контрагент OTHER00001 отсутствует в списке участников соглашения"},
        // A representative acting for a seller whose code is not filled.
        {"LISTED0001", "BROKER0001", "Соответствие клиенту не проверяется"},
    };
    // Each case gets a document and a window of its own, so no status is left over from the case
    // before. In the third case the counterparty is on the list, yet the text says it is not
    // checked: the representative decides before the list is looked at.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contragent);
        const TransitDoc doc = AddAgreement();
        Exec(QStringLiteral("update tranzit_docs set contragent_code = '%1' where tranzit_doc_id = %2")
                 .arg(QString::fromLatin1(c.contragent))
                 .arg(doc.tranzitId));
        // The empty representative of the first two cases becomes null through nullif, so the row
        // looks as if the field had not been filled.
        Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agrement_code, with_represent_code) "
                            "values (%1, 'GA_T4', nullif('%2', ''))")
                 .arg(doc.tranzitId)
                 .arg(QString::fromLatin1(c.represent)));
        auto& page = OpenText(doc);
        page.OnPageEnter();
        EXPECT_EQ(page.lbAcceptContr->text(), QString::fromUtf8(c.text));
    }
}

// Three attempts in turn: without the right, with the right, and with the right but a code the
// directory must not take from a document.
TEST_F(SaleAgreementPageTest, CopyingTheTextIntoTheDirectoryNeedsTheRightAndNeverOverwritesTheDepositorysTexts)
{
    const TransitDoc doc = AddAgreement();
    // The body is marked as compressed although it is plain text. The copy has to carry the bytes
    // as they are, so trying to unzip them on the way would break the comparison below.
    const int fileId = Scalar(QStringLiteral("insert into files (file_type, file_body, compressed, archived) values "
                                             "('TRZT_WRD', 'received text', 'Y', 'N') returning file_id"))
                           .toInt();
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agrement_code, file_id, agreement_name) "
                        "values (%1, 'GA_NEW', %2, 'Полученное соглашение')")
             .arg(doc.tranzitId)
             .arg(fileId));
    auto& page = OpenText(doc);
    page.SaveTextToDirectory();
    // value(0) gives an empty string when no message was shown, so a missing refusal fails this
    // check instead of ending the program.
    EXPECT_EQ(messages.Texts().value(0),
              QStringLiteral("У вас нет полномочий по редактированию текстов генеральных соглашений."));

    // The page is already open and has refused once. It lets the same call through after the
    // grant, so the right has to be asked for at each save and not remembered from the opening.
    GrantTextRight();
    messages.Answer(6);
    page.SaveTextToDirectory();
    EXPECT_TRUE(messages.Texts().contains(QStringLiteral("Текст договора в справочнике обновлен.")))
        << messages.Texts().join('\n').toStdString();
    // One string covers both rows the save makes. The name comes from the agreement's own
    // agreement_name, the type from the document. The join gives no row if the link to the order
    // type is missing, so a text saved without it fails here.
    EXPECT_EQ(Scalar(QStringLiteral("select t.name || '/' || t.status || '/' || convert_from(t.file_text, 'UTF8') || "
                                    "'/' || r.order_type_id || '/' || r.relation_type from tranzit_agrement_text t "
                                    "join trzt_agr_order_rel r on r.agrement_code = t.agrement_code "
                                    "where t.agrement_code = 'GA_NEW'"))
                  .toString(),
              QStringLiteral("Полученное соглашение/A/received text/2SELL4RU/RUB"));
    EXPECT_EQ(page.lbAccordDir->text(), QStringLiteral("Соответствует эталону \"GA_NEW\""));

    // The code is changed in the database behind the open page, so the document is opened anew to
    // read it. The right is still granted, which shows that the refusal comes from the code 1KVB
    // itself.
    Exec(QStringLiteral("update tranzit_doc_agr_sell set agrement_code = '1KVB' where tranzit_doc_id = %1")
             .arg(doc.tranzitId));
    auto& again = OpenText(doc);
    again.SaveTextToDirectory();
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Обновление соглашений, распространяемых КВБ не производиться!"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_agrement_text where agrement_code = '1KVB'")).toInt(),
              0);
}

TEST_F(SaleAgreementPageTest, ANewRubleAgreementTakesItsDefaultsAndItsPartiesFromTheHeader)
{
    const TransitDoc doc = AddAgreement(86);
    // The subject page keeps no row of its own: it fills the one the text page owns. The defaults
    // and the parties are therefore read through text and not through page.
    auto& text = OpenText(doc, QStringLiteral("2SELL4RU"));
    auto& page = OpenSubject(doc, SaleSubjectDescription(), "trz_agr1");
    EXPECT_EQ(page.TabName, QStringLiteral("Предмет договора"));
    page.OnPageEnter();
    for (const auto& [column, value] : {std::pair{"prop_curr", "R"}, {"currency_settle", "RUB"},
                                        {"currency_deal", "RUB"}, {"qty_type", "UNIT"}, {"price_type", "ACTU"},
                                        {"with_deponent_code", "SELLER0001"}, {"dep_deponent_code", "BUYER00001"}})
        EXPECT_EQ(Value(text, column), QString::fromLatin1(value)) << column;
    // A ruble agreement settles in roubles, so its currency cannot be chosen. The currency
    // agreement in the next test leaves the same edit open.
    EXPECT_TRUE(Closed(page.Control(QStringLiteral("edCurrencySettle"))));
    EXPECT_EQ(page.Control<TDBCodeEdit>(QStringLiteral("ceWithCode"))->Text().trimmed(), QStringLiteral("SELLER0001"));
    // Leaving the page puts the seller's code into the shared parameters, where the other pages of
    // the window can read it.
    page.OnPageExit();
    EXPECT_EQ(params.GetPBNS(QStringLiteral("with_deponent_code")), QStringLiteral("SELLER0001"));
    // No negative amount can be typed.
    auto* quantity = page.Control<QLineEdit>(QStringLiteral("edQuantity"));
    ASSERT_TRUE(quantity);
    quantity->setFocus();
    // Real key events are sent because setText would go past a validator. The minus must be
    // swallowed, and the 5 shows that keys reach the edit at all: without it a dead edit would
    // pass too.
    for (const auto& [key, text] : {std::pair{Qt::Key_Minus, "-"}, {Qt::Key_5, "5"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(quantity, &press);
    }
    EXPECT_FALSE(quantity->text().contains(QLatin1Char('-'))) << quantity->text().toStdString();
    EXPECT_TRUE(quantity->text().contains(QLatin1Char('5'))) << quantity->text().toStdString();
    PagePicture(page, QStringLiteral("trz_agr1.png"));
}

TEST_F(SaleAgreementPageTest, ACurrencyAgreementShowsDollarsAndALaterFormsPartiesFollowTheirRepresentatives)
{
    Exec(QStringLiteral("insert into persons (person_code, short_name, name, inn) values "
                        "('SELLER0001', 'Продавец', 'ООО Продавец', '7701000001') on conflict do nothing"));
    const TransitDoc doc = AddAgreement(87);
    // EUR is stored beforehand to show that entering the page replaces a currency, not just fills
    // an empty one: both columns become USD in an editable document.
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, currency_deal, currency_settle) values "
                        "(%1, 'EUR', 'EUR')")
             .arg(doc.tranzitId));
    auto& text = OpenText(doc, QStringLiteral("2SELL4CU"));
    auto& page = OpenSubject(doc, SaleSubjectPartiesDescription(), "trz_agr1_2");
    page.OnPageEnter();
    EXPECT_EQ(Value(text, "currency_settle"), QStringLiteral("USD"));
    EXPECT_EQ(Value(text, "currency_deal"), QStringLiteral("USD"));
    EXPECT_EQ(Value(text, "prop_curr"), QStringLiteral("C"));
    EXPECT_FALSE(Closed(page.Control(QStringLiteral("edCurrencySettle"))));
    // This form names its parties in another way than the first one: the code edit checked in the
    // ruble test is not on it, so code that asks for the control has to ask Has first.
    EXPECT_FALSE(page.Has(QStringLiteral("ceWithCode")));

    // The party named by code brings its INN and name; a broker acting for it.
    page.PartyChanged(QStringLiteral("with"));
    EXPECT_EQ(Value(text, "with_inn"), QStringLiteral("7701000001"));
    EXPECT_EQ(Value(text, "with_deponent_fullname"), QStringLiteral("ООО Продавец"));
    // The field is set directly and the handler is then called by hand, in the order an edit would
    // cause: the handler reads the new code from the row.
    text.tblOrder().FieldByName(QStringLiteral("with_represent_code")).SetAsString(QStringLiteral("BROKER0001"));
    page.RepresentativeChanged(QStringLiteral("with"));
    // With BROKER0001 acting for SELLER0001, the seller is copied into the represented side
    // together with the INN 7701000001. The account and INN edits close.
    EXPECT_EQ(Value(text, "with_represent"), QStringLiteral("SELLER0001"));
    EXPECT_EQ(Value(text, "with_repr_inn"), QStringLiteral("7701000001"));
    EXPECT_TRUE(Closed(page.Control(QStringLiteral("edAccountWith"))));
    EXPECT_TRUE(Closed(page.Control(QStringLiteral("ceInnWith"))));
    auto* guarantor = page.Control<QCheckBox>(QStringLiteral("cbGuarantorWith"));
    ASSERT_TRUE(guarantor);
    EXPECT_TRUE(guarantor->isEnabled());
    // Ticking the box copies the representative's code into with_rep_deponent_code, the column by
    // which the requisites page decides whether to show the guarantor's block.
    guarantor->click();
    EXPECT_EQ(Value(text, "with_rep_deponent_code"), QStringLiteral("BROKER0001"));
    PagePicture(page, QStringLiteral("trz_agr1_2.png"), QSize(1000, 900));

    // The seller acting itself may act for a third person; no representative takes the guarantor away.
    text.tblOrder().FieldByName(QStringLiteral("with_represent_code")).SetAsString(QStringLiteral("SELLER0001"));
    page.RepresentativeChanged(QStringLiteral("with"));
    EXPECT_FALSE(Closed(page.Control(QStringLiteral("edAccountWith"))));
    // Without a representative everything derived from one has to go: the represented code, the
    // guarantor's code and the tick. A guarantor's code left behind would keep a block for nobody
    // on the requisites page.
    text.tblOrder().FieldByName(QStringLiteral("with_represent_code")).SetValue(QVariant());
    page.RepresentativeChanged(QStringLiteral("with"));
    EXPECT_EQ(Value(text, "with_represent"), QString());
    EXPECT_EQ(Value(text, "with_rep_deponent_code"), QString());
    EXPECT_FALSE(guarantor->isEnabled());
    EXPECT_FALSE(guarantor->isChecked());
}

TEST_F(SaleAgreementPageTest, ASubscriptionListKeepsItsRowElsewhereAndShowsNeitherTheBoxNorTheCounterparty)
{
    const TransitDoc doc = AddAgreement(85);
    // The type 2LISTRU moves the page to another table, and that has to be settled before the row
    // is read or made.
    auto& page = OpenText(doc, QStringLiteral("2LISTRU"));
    EXPECT_TRUE(page.SubscriptionList());
    EXPECT_EQ(page.TableName, QStringLiteral("trzt_SubscrList"));
    EXPECT_EQ(Value(page, "tranzit_doc_id").toInt(), doc.tranzitId);
    // isHidden tells whether the control itself was hidden, even while the page is not on the
    // screen. isVisible would be false then for every control and prove nothing.
    EXPECT_TRUE(page.Control(QStringLiteral("pnInclude"))->isHidden());
    EXPECT_TRUE(page.Control(QStringLiteral("gbName"))->isHidden());
    EXPECT_TRUE(page.lbAcceptContr->isHidden());
    page.UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from trzt_SubscrList where tranzit_doc_id = %1").arg(doc.tranzitId))
                  .toInt(),
              1);
}

TEST_F(SaleAgreementPageTest, AReadOnlyAgreementIsOnlyShownAndAPastSettlementDateTurnsRed)
{
    const TransitDoc doc = AddAgreement(86);
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, currency_settle, value_date) values "
                        "(%1, 'EUR', timestamp '2020-01-10 00:00:00')")
             .arg(doc.tranzitId));
    auto& text = OpenText(doc, QStringLiteral("2SELL4RU"), true);
    // Built by hand because OpenSubject would publish ReadOnly as false again and the page would
    // start filling in defaults.
    auto subject = std::make_unique<TTrzt_Agreement_SellF>(SaleSubjectDescription());
    subject->DocParamStore = &Params(doc, true);
    auto& page = Add(std::move(subject), "trz_agr1");
    page.OpenBodyOrder(doc.docId);
    page.OnPageEnter();
    // In an editable agreement of this type entering the page would set RUB, prop_curr R and the
    // seller's code. Here the stored EUR stays and the empty columns stay empty.
    EXPECT_EQ(Value(text, "currency_settle"), QStringLiteral("EUR"));
    EXPECT_EQ(Value(text, "prop_curr"), QString());
    EXPECT_EQ(Value(text, "with_deponent_code"), QString());
    // The handler for leaving the date field is called directly. The stored date, 10 January 2020,
    // lies in the past, and the mark is shown even though the document cannot be changed.
    page.ValueDateLeft();
    EXPECT_TRUE(page.Control(QStringLiteral("edValueDate"))->styleSheet().contains(QStringLiteral("red")));

    // The requisites are shown as stored, none made.
    auto requisites = std::make_unique<TTrzt_Agreement_Sell2F>(SaleRequisitesGuarantorsDescription());
    requisites->DocParamStore = &Params(doc, true);
    auto& shown = Add(std::move(requisites), "trz_agr2_2");
    shown.OpenBodyOrder(doc.docId);
    shown.OnPageEnter();
    EXPECT_EQ(shown.With_Trzt_RekvF->TrztBankPropsF->mmBankProps->toPlainText(), QStringLiteral("Реквизиты не указаны"));
    EXPECT_FALSE(shown.IsModified());
    // UpdateEdit is called on purpose: the same call writes five rows for an editable agreement,
    // and here it has to write none.
    shown.UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from trzt_agr_r_prop where tranzit_doc_id = %1").arg(doc.tranzitId))
                  .toInt(),
              0);
}

TEST_F(SaleAgreementPageTest, ASubjectPageWithoutTheTextPageDoesNotOpen)
{
    const TransitDoc doc = AddAgreement();
    // OpenText is left out, so the type it would publish is published here. The list is the empty
    // one from the fixture, and the search for the text page by its UID fails before the page
    // opens.
    Publish(QStringLiteral("2SELL4RU"));
    try {
        OpenSubject(doc, SaleSubjectDescription(), "trz_agr1");
        ADD_FAILURE() << "opened";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Форма \"trz_agr_text\" не найдена"));
    }
}

// The directory is prepared so that the two parties differ: one ruble entry for the seller and two
// for the buyer. The first can be taken without a question, the second leaves a choice to the
// user.
TEST_F(SaleAgreementPageTest, TheRequisitesBlocksAreNumberedTakeASingleDirectoryEntryAndShowTheGuarantorsWhenNamed)
{
    const int seller = AddCounterparty(QStringLiteral("SELLER0001"), QString(), QStringLiteral("D"),
                                       QStringLiteral("ул. Продавцов, 1"));
    const int buyer = AddCounterparty(QStringLiteral("BUYER00001"), QString(), QStringLiteral("D"),
                                      QStringLiteral("ул. Покупателей, 2"));
    AddBankProps(seller, QStringLiteral("SELLER0001"), QStringLiteral("S_R1"), QStringLiteral("ООО Продавец"), 970001);
    AddBankProps(buyer, QStringLiteral("BUYER00001"), QStringLiteral("B_R1"), QStringLiteral("ООО Покупатель"), 970002);
    AddBankProps(buyer, QStringLiteral("BUYER00001"), QStringLiteral("B_R2"), QStringLiteral("ООО Покупатель"), 970003);
    const TransitDoc doc = AddAgreement(86);
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, with_deponent_code, dep_deponent_code) "
                        "values (%1, 'SELLER0001', 'BUYER00001')")
             .arg(doc.tranzitId));
    auto& text = OpenText(doc);
    auto& page = OpenRequisites(doc, SaleRequisitesGuarantorsDescription(), "trz_agr2_2");
    EXPECT_EQ(page.TabName, QStringLiteral("Реквизиты"));
    page.OnPageEnter();

    // The blocks of a ruble agreement count on from 7: the clearing organisation 7, the seller 8,
    // the buyer 9, and the two guarantors 10 and 11. Numbers inside a block are built on its own,
    // such as 8.1 for the seller's money requisites.
    EXPECT_EQ(page.Control<QGroupBox>(QStringLiteral("gbClearOrgProp"))->title(),
              QStringLiteral(" 7. Реквизиты Клиринговой Организации"));
    EXPECT_EQ(page.With_Trzt_RekvF->gbRekv->title(), QStringLiteral(" 8. Реквизиты Продавца"));
    EXPECT_EQ(page.Dep_Trzt_RekvF->gbRekv->title(), QStringLiteral(" 9. Реквизиты Покупателя"));
    EXPECT_EQ(page.With_Trzt_RekvF->lbRekvMoney->text(),
              QStringLiteral("8.1 Реквизиты Продавца для расчетов по денежным средствам"));
    EXPECT_TRUE(page.With_Rep_Trzt_RekvF->gbRekv->title().startsWith(QStringLiteral(" 10. Реквизиты ")));
    EXPECT_TRUE(page.Dep_Rep_Trzt_RekvF->gbRekv->title().startsWith(QStringLiteral(" 11. Реквизиты ")));

    // One entry of the seller is taken without asking; two of the buyer are not.
    TTrzt_BankPropsF& sellerProps = *page.With_Trzt_RekvF->TrztBankPropsF;
    EXPECT_EQ(sellerProps.qrBankProps().FieldByName(QStringLiteral("proper_cod")).AsString(), QStringLiteral("S_R1"));
    // The line numbers go on from the section: 8.1.1 is the name, 8.1.2 the INN and 8.1.3 the
    // bank's BIC. The name and the INN are those of the entry S_R1.
    EXPECT_TRUE(sellerProps.mmBankProps->toPlainText().startsWith(
        QStringLiteral("8.1.1 Полное наименование: ООО Продавец\n8.1.2 ИНН Продавца: 7701000001 8.1.3 БИК банка")))
        << sellerProps.mmBankProps->toPlainText().toStdString();
    EXPECT_EQ(sellerProps.lbRekvState->text(), QStringLiteral("Реквизиты по коду SELLER0001"));
    TTrzt_BankPropsF& buyerProps = *page.Dep_Trzt_RekvF->TrztBankPropsF;
    EXPECT_EQ(buyerProps.mmBankProps->toPlainText(), QStringLiteral("Реквизиты не указаны"));

    // The delivery details come from the counterparty.
    EXPECT_EQ(Value(text, "with_address"), QStringLiteral("ул. Продавцов, 1"));
    EXPECT_EQ(Value(text, "with_location"), QStringLiteral("Москва"));
    EXPECT_EQ(Value(text, "with_acc_ow_code"), QStringLiteral("SELLER0001"));

    // isVisibleTo tells whether the panel would be seen if the page were shown, so it works
    // without a window on the screen.
    EXPECT_FALSE(page.Control(QStringLiteral("pnWithRepr"))->isVisibleTo(&page));
    // Taken while the guarantors' panels are hidden. The page has to report a greater height when
    // one appears, or the window would cut its lower part off.
    const int shorter = page.GetFormHeight();
    // The row is put into edit first, since the guarantor's code is then written by the test and
    // not through a control. The page notices the code when it is entered again.
    text.BeginEditBody();
    text.tblOrder().FieldByName(QStringLiteral("with_rep_deponent_code")).SetAsString(QStringLiteral("BROKER0001"));
    page.OnPageEnter();
    EXPECT_TRUE(page.Control(QStringLiteral("pnWithRepr"))->isVisibleTo(&page));
    EXPECT_FALSE(page.Control(QStringLiteral("pnDepRepr"))->isVisibleTo(&page));
    EXPECT_GT(page.GetFormHeight(), shorter);
    PagePicture(page, QStringLiteral("trz_agr2_2.png"), QSize(1000, 1400));

    // The rows of every block are written, the clearing organisation's among them.
    page.UpdateEdit();
    // One row a block, even for the guarantor that is not shown. string_agg leaves nulls out, so
    // coalesce is needed to keep the rows without a code in the list; the one code taken is the
    // seller's S_R1.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(seller_or_buyer || ':' || coalesce(proper_cod, ''), ',' order by "
                                    "seller_or_buyer) from trzt_agr_r_prop where tranzit_doc_id = %1")
                         .arg(doc.tranzitId))
                  .toString(),
              QStringLiteral("B:,C:,G:,S:S_R1,W:"));
}

TEST_F(SaleAgreementPageTest, ACurrencyAgreementNumbersItsBlocksFromTwelveAndAnotherTypeIsRefused)
{
    const TransitDoc doc = AddAgreement(87);
    OpenText(doc, QStringLiteral("2SELL4CU"));
    auto& page = OpenRequisites(doc, SaleRequisitesGuarantorsDescription(), "trz_agr2_2");
    EXPECT_EQ(page.CurType(), bptCurrency);
    EXPECT_EQ(page.Control<QGroupBox>(QStringLiteral("gbClearOrgProp"))->title(),
              QStringLiteral(" 12. Реквизиты Клиринговой Организации"));
    EXPECT_EQ(page.With_Trzt_RekvF->gbRekv->title(), QStringLiteral(" 13. Реквизиты Продавца"));
    // Five blocks counted from 12 end at 16. Just the number is compared here, with its leading
    // space, and not the title after it.
    EXPECT_EQ(page.Dep_Rep_Trzt_RekvF->gbRekv->title().left(4), QStringLiteral(" 16."));
    // The number depends on the form as well as on the currency: 12 is the clearing organisation's
    // block in the form with guarantors and the buyer's in this one.
    auto& first = OpenRequisites(doc, SaleRequisitesDescription(), "trz_agr2");
    EXPECT_EQ(first.Dep_Trzt_RekvF->gbRekv->title(), QStringLiteral(" 12. Реквизиты Покупателя"));

    // The order type is the one accepted elsewhere and the text page opens with it, outside the
    // try. The refusal therefore comes from the requisites page and from the document's
    // descriptor, 409.
    const TransitDoc other = AddAgreement(409);
    OpenText(other, QStringLiteral("2SELL4RU"));
    try {
        OpenRequisites(other, SaleRequisitesDescription(), "trz_agr2");
        ADD_FAILURE() << "opened";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Не транзитный тип документа"))) << error.what();
    }
}

TEST_F(SaleAgreementPageTest, SavingRequisitesToTheDirectoryAsksTheCodeAndAnOverwriteKeepsTheEntrysId)
{
    const int seller = AddCounterparty(QStringLiteral("SELLER0002"), QString(), QStringLiteral("D"), QStringLiteral("ул. 1"));
    AddBankProps(seller, QStringLiteral("SELLER0002"), QStringLiteral("S2_R1"), QStringLiteral("Старое имя"), 970011);
    const TransitDoc doc = AddAgreement(86, QStringLiteral("SELLER0002"));
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, with_deponent_code) values (%1, 'SELLER0002')")
             .arg(doc.tranzitId));
    OpenText(doc);
    auto& page = OpenRequisites(doc, SaleRequisitesDescription(), "trz_agr2");
    page.OnPageEnter();
    TTrzt_BankPropsF& props = *page.With_Trzt_RekvF->TrztBankPropsF;
    EXPECT_EQ(props.qrBankProps().FieldByName(QStringLiteral("proper_cod")).AsString(), QStringLiteral("S2_R1"));
    // The single entry was taken as it is, so the block equals the directory. Saving then stops
    // with a message before any question or dialog.
    EXPECT_TRUE(props.EqualsDirectory());
    props.SaveToDirectory();
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Такие реквизиты уже есть в справочнике!"));

    // A changed row differs from its entry: the next look says so.
    props.qrBankProps().FieldByName(QStringLiteral("pay_name")).SetAsString(QStringLiteral("Новое имя"));
    // The block is entered for no code and then for the seller again, which makes it look at the
    // directory once more. The changed name has to survive this, as it is the value saved further
    // down.
    page.With_Trzt_RekvF->OnPageEnter(QString(), QStringLiteral("0"));
    page.With_Trzt_RekvF->OnPageEnter(QStringLiteral("SELLER0002"), QString());
    EXPECT_EQ(props.lbRekvState->text(), QStringLiteral("Реквизиты не совпадают со справочником "));

    QStringList prompts;
    // Captured by reference below, so assigning a new text here later changes what the next dialog
    // is answered with.
    QString answer = QStringLiteral("S2_R1");
    // Every dialog started while the runner lives comes here instead of to the user. The cast to a
    // reference throws if it is not the code query, so an unexpected dialog does not pass
    // unnoticed. The prompt is recorded before the answer is typed and OK is clicked.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& query = dynamic_cast<TInputQueryDialog&>(dialog);
        prompts << dialog.windowTitle() + QLatin1Char('|') + query.Prompt()->text();
        query.Edit()->setText(answer);
        query.OkButton()->click();
        return query.result();
    });
    messages.Answer(6);
    props.SaveToDirectory();
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Сохранить реквизиты в справочнике?"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("Реквизиты|В справочнике уже есть реквизиты под кодом 'S2_R1'\r"
                                         "Введите код для сохранения реквизитов"));
    // The result has a single pair, so the entry was changed in place: the id 970011 is kept and
    // no second row was added. Anything that refers to the entry by its id goes on finding it.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(bank_prop_id || ':' || pay_name, ',') from bank_props "
                                    "where person_id = %1")
                         .arg(seller))
                  .toString(),
              QStringLiteral("970011:Новое имя"));
    EXPECT_EQ(props.lbRekvState->text(), QStringLiteral("Реквизиты по коду SELLER0002"));

    // A new code makes a new entry with an id of its own.
    props.qrBankProps().FieldByName(QStringLiteral("pay_name")).SetAsString(QStringLiteral("Третье имя"));
    page.With_Trzt_RekvF->OnPageEnter(QString(), QStringLiteral("0"));
    page.With_Trzt_RekvF->OnPageEnter(QStringLiteral("SELLER0002"), QString());
    answer = QStringLiteral("S2_R2");
    messages.Answer(6);
    props.SaveToDirectory();
    // The new code has to make a row with another id, so the first entry is left out by its
    // number. The row in the document then carries the new code as well.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from bank_props where person_id = %1 and proper_cod = 'S2_R2' and "
                                    "bank_prop_id <> 970011 and pay_name = 'Третье имя'")
                         .arg(seller))
                  .toInt(),
              1);
    EXPECT_EQ(props.qrBankProps().FieldByName(QStringLiteral("proper_cod")).AsString(), QStringLiteral("S2_R2"));

    // An empty code is refused.
    answer = QString();
    // The name is changed once more because requisites equal to the directory would be refused
    // earlier, with another message, and the empty code would not be reached.
    props.qrBankProps().FieldByName(QStringLiteral("pay_name")).SetAsString(QStringLiteral("Четвертое"));
    page.With_Trzt_RekvF->OnPageEnter(QString(), QStringLiteral("0"));
    page.With_Trzt_RekvF->OnPageEnter(QStringLiteral("SELLER0002"), QString());
    messages.Answer(6);
    props.SaveToDirectory();
    EXPECT_EQ(messages.Texts().last(), QStringLiteral("Код реквизитов не может быть пустым."));
}

TEST_F(SaleAgreementPageTest, TheClearingOrganisationsBlockNeverSavesToTheDirectory)
{
    // The clearing organisation's entries come from a table of their own and not from bank_props,
    // so the count of bank_props below shows whether anything was saved.
    Exec(QStringLiteral("insert into clearing_organizations (person_code, proper_cod, prop_curr, pay_name) values "
                        "('KVB000000000', 'KVB_R', 'R', 'Депозитарий')"));
    const TransitDoc doc = AddAgreement(86);
    OpenText(doc);
    auto& page = OpenRequisites(doc, SaleRequisitesDescription(), "trz_agr2");
    TTrzt_BankPropsF& clearing = *page.ClirBankPropsF;
    EXPECT_EQ(clearing.lbCode->text(), QStringLiteral("Счет КВБ"));
    EXPECT_FALSE(clearing.btnToDirectory->isVisibleTo(&page));
    // A single entry is not taken on its own for the clearing organisation.
    EXPECT_EQ(clearing.qrBankProps().FieldByName(QStringLiteral("proper_cod")).AsString(), QString());
    // The user's choice is made by hand: the code is put into the row, and TakeFromDirectory finds
    // the entry by it and fills in the rest.
    clearing.qrBankProps().FieldByName(QStringLiteral("proper_cod")).SetAsString(QStringLiteral("KVB_R"));
    clearing.TakeFromDirectory();
    EXPECT_TRUE(clearing.mmBankProps->toPlainText().startsWith(QStringLiteral("7.1.1 Полное наименование: Депозитарий")))
        << clearing.mmBankProps->toPlainText().toStdString();
    // The copied database may already have entries, so the count is compared with itself and not
    // with zero.
    const int before = Scalar(QStringLiteral("select count(*) from bank_props")).toInt();
    // An accepting answer is queued so that a save which did ask would go through and be seen in
    // the count. The empty list of messages then shows that the block returns without asking.
    messages.Answer(6);
    clearing.SaveToDirectory();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from bank_props")).toInt(), before);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
}

} // namespace
