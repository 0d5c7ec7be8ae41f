// The registrar's instruction to deliver and its nominee clients page.
#include "editing/frames/TrztInfoClientsND.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"

#include "core/Exceptions.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/InfoClientsND.h"
#include "editing/frames/PgAuthorizationDocRCI.h"
#include "editing/frames/TranzitHeaderParams.h"
#include "editing/ports/OpenDocParam.h"
#include "editing/window/OrderViewList.h"

#include "RegistrarTransitSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The text has a fixed set of labels on three lines separated by "\r\n". The date is written day
// first, so 5 March 2024 gives 05.03.2024, and an apostrophe in the rules number passes through
// unchanged.
TEST(InstToDeliverRulesTest, TheSecurityDescription)
{
    EXPECT_EQ(InstToDeliverSecurityText(QStringLiteral("0001-94"), QDate(2024, 3, 5), QStringLiteral("RU000A0JX0J2"),
                                        QStringLiteral("0001-94'1")),
              QStringLiteral("Код вида финансового инструмента: MFUN\r\nРег. номер: 0001-94; Дата регистрации: "
                             "05.03.2024; Код ISIN: RU000A0JX0J2\r\nРег.номер правил (ПИФ): 0001-94'1"));
    // Empty values leave their labels in place, and a null date prints as nothing.
    EXPECT_EQ(InstToDeliverSecurityText(QString(), QDate(), QString(), QString()),
              QStringLiteral("Код вида финансового инструмента: MFUN\r\nРег. номер: ; Дата регистрации: ; Код ISIN: "
                             "\r\nРег.номер правил (ПИФ): "));
}

TEST(InstToDeliverRulesTest, AnAdditionalTextWithTagDelimitersMustBeWellFormed)
{
    // A single "<" or ">" is enough for a warning, and so is an element left open. The row with
    // crossed tags has an end tag for every start tag, so counting tags would not catch it; the
    // nesting matters. Text without delimiters, the empty text included, is accepted.
    const struct
    {
        const char* text;
        bool warned;
    } cases[] = {
        {"Без разметки", false},
        {"a < b", true},
        {"b > a", true},
        {"<note>Текст</note>", false},
        {"<note>Текст", true},
        {"<a><b></a></b>", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString warning = AddInfoXmlWarning(QString::fromUtf8(c.text));
        EXPECT_EQ(!warning.isEmpty(), c.warned);
        if (c.warned)
            EXPECT_EQ(warning, QStringLiteral("Поле «Дополнительная информация» содержит неправильный xml-текст, "
                                              "символы «<» и «>» при выгрузке документа будут заменены на «&lt;» и "
                                              "«&gt;» соответственно"));
    }
}

TEST(InstToDeliverRulesTest, PairsAndTheFundsRulesNumber)
{
    const QStringList both{QStringLiteral("Сумма сделки"), QStringLiteral("Валюта")};
    // One filled half makes both captions required, the filled one included. The caller still has
    // to see which half is empty, as the page test does when it expects no report for the amount.
    EXPECT_EQ(PairRequiredCaptions(QStringLiteral("100"), QString(), both[0], both[1]), both);
    EXPECT_EQ(PairRequiredCaptions(QString(), QStringLiteral("RUB"), both[0], both[1]), both);
    // A blank counts as empty, so neither half asks for the other.
    EXPECT_TRUE(PairRequiredCaptions(QStringLiteral(" "), QString(), both[0], both[1]).isEmpty());

    // The security's regulation number replaces the current one unless they differ only in case,
    // when the typed spelling stays: "abc-1" against "ABC-1" keeps "abc-1". A security without a
    // number empties the field, so "0001" with "" gives "".
    const struct
    {
        const char* current;
        const char* regulation;
        const char* result;
    } cases[] = {
        {"0001-94", "0001-94", "0001-94"}, {"abc-1", "ABC-1", "abc-1"}, {"", "0002", "0002"},
        {"0001", "", ""},                   {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FundRulesNumAfterSecurity(QString::fromUtf8(c.current), QString::fromUtf8(c.regulation)),
                  QString::fromUtf8(c.result))
            << c.current << "|" << c.regulation;
}

// The standard transit page as the instruction page reads it: its controls
// publish their values in the window's parameters as they change.
class FakeStandardPage : public TfrmBaseOrderView
{
public:
    // The three controls are children of the page's panel, which deletes them. Each change signal
    // leads to Publish, so a test only has to set a control for the other pages to see the new
    // value.
    FakeStandardPage()
    {
        auto* layout = new QVBoxLayout(RzPanel1());
        contract = new QCheckBox(RzPanel1());
        created = new QLineEdit(RzPanel1());
        recipient = new QLineEdit(RzPanel1());
        for (QWidget* w : {static_cast<QWidget*>(contract), static_cast<QWidget*>(created),
                           static_cast<QWidget*>(recipient)})
            layout->addWidget(w);
        UID = QStringLiteral("trz_stnd");
        connect(contract, &QCheckBox::toggled, this, &FakeStandardPage::Publish);
        connect(created, &QLineEdit::textChanged, this, &FakeStandardPage::Publish);
        connect(recipient, &QLineEdit::textChanged, this, &FakeStandardPage::Publish);
    }
    // Does not call the base, so this page loads no row of its own; opening it only publishes the
    // initial values of the controls.
    void OpenBodyOrder(int) override
    {
        if (publishes)
            Publish();
    }
    // Hands over all three values whichever control changed. The store is checked because AddPage
    // sets it only after construction. Text that does not parse as dd.MM.yyyy, such as an empty
    // one, becomes an invalid date.
    void Publish()
    {
        if (publishes && DocParamStore)
            PublishTranzitHeader(*DocParamStore,
                                 {contract->isChecked(),
                                  QDate::fromString(created->text(), QStringLiteral("dd.MM.yyyy")), recipient->text()});
    }

    // When false, the page stays silent on opening and on changes, which stands for a header that
    // never handed over its values. Setting it back to true publishes nothing until the next
    // change.
    bool publishes = true;
    QCheckBox* contract;
    QLineEdit* created;
    QLineEdit* recipient;
};

// The registrar's statement request page as the clients page finds it: its
// body is the request's row of the transit document.
class FakeStatementRequestPage : public TfrmBaseOrderView
{
public:
    FakeStatementRequestPage() { TableName = QStringLiteral("pg_ReqForStatement"); }
    // Selects the row by tranzitId, so that member must be set before the page is opened; with the
    // initial 0 the query would look for document 0.
    QString SetSqlOrder() override
    {
        return QStringLiteral("select * from pg_ReqForStatement where tranzit_doc_id = %1").arg(tranzitId);
    }
    int tranzitId = 0;
};

TEST(TranzitHeaderParamsTest, TheHeaderPagesValuesComeBackAsPublishedEmptyOnesIncluded)
{
    TParamStore params;
    // Reading a store nobody has published to is an error, not a set of empty values.
    EXPECT_THROW(PublishedTranzitHeader(params), Exception);
    // Both rows go through the same store. The second one, all empty, must overwrite the first, or
    // the contract flag, the date and "REG'1" would come back again.
    const TTranzitHeaderValues cases[] = {
        {true, QDate(2026, 3, 1), QStringLiteral("REG'1")},
        {false, QDate(), QString()},
    };
    for (const TTranzitHeaderValues& c : cases) {
        PublishTranzitHeader(params, c);
        const TTranzitHeaderValues read = PublishedTranzitHeader(params);
        EXPECT_EQ(read.transferAgentContract, c.transferAgentContract);
        EXPECT_EQ(read.createDate, c.createDate);
        EXPECT_EQ(read.recipient, c.recipient);
    }
}

// Assembles the pages of one transit document around a shared parameter store and page list. SetUp
// inserts the document and fills the parameters, a test may adjust them, and OpenPages then
// creates and opens the pages. Results are read from the pages, from the reports of the check or
// from the database.
class InstToDeliverPagesTest : public TransitDocumentTest
{
protected:
    void SetUp() override
    {
        TransitDocumentTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GetOpenDocParam().SetPBNS(QStringLiteral("SchemaType"), QStringLiteral("PARTAD_RCI"));
        GetOpenDocParam().SetPBNS(QStringLiteral("Version"), QStringLiteral("FRCI_08_02"));
        const TransitDoc doc = InsertTransitDoc();
        m_docId = doc.docId;
        m_tranzitId = doc.tranzitId;
        // The pages get the document through these parameters, so a test that needs other values,
        // such as ReadOnly, changes them before opening the pages.
        m_params.SetPBNI(QStringLiteral("TranzitDocId"), m_tranzitId);
        m_params.SetPBNB(QStringLiteral("ReadOnly"), false);
        m_params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
    }

    void TearDown() override
    {
        // The clients page works on the body row owned by the instruction page, so it is destroyed
        // first. The base tears down last, after every page with its queries is gone.
        m_clients.reset();
        m_page.reset();
        m_standard.reset();
        TransitDocumentTest::TearDown();
    }

    // Creates the page only if the test has not done so already, which lets a test set it up
    // beforehand. The list receives a plain pointer; ownership stays with the unique_ptr passed
    // in.
    template <class Page>
    Page& AddPage(std::unique_ptr<Page>& page, const QString& uid, int index)
    {
        if (!page)
            page = std::make_unique<Page>();
        page->UID = uid;
        page->PageIndex = index;
        page->DocParamStore = &m_params;
        page->BodyList = &m_pages;
        m_pages.Add(page.get());
        return *page;
    }

    // The document's pages in their order, opened.
    void OpenPages(bool withStandardPage = false)
    {
        // The order of adding is the order of opening. The header comes first so that its values
        // are published before the others open, and the instruction page precedes the clients
        // page, which looks for the owner of the body row.
        if (withStandardPage)
            AddPage(m_standard, QStringLiteral("trz_stnd"), 0);
        AddPage(m_page, QStringLiteral("pg_InstToDeliverRCI"), 1);
        AddPage(m_clients, QStringLiteral("trz_InfoClientsND"), 3);
        for (TfrmBaseOrderView* page : m_pages)
            page->OpenBodyOrder(m_docId);
    }

    void AddBase()
    {
        Exec(QStringLiteral("insert into pg_based_info (based_info_id, tranzit_doc_id, contract_code, narrative, "
                            "doc_num, doc_date) values (991001, %1, 'OTHR', 'Договор', 'Д-1', '2026-11-30')")
                 .arg(m_tranzitId));
    }

    // QString::arg replaces every occurrence of %1, so a query with two subselects still needs
    // only the one argument. The first column of the result is returned as text.
    QString Rows(const QString& sql) { return Scalar(sql.arg(m_tranzitId)).toString(); }

    // Picks the reports that contain the text and returns them whole, with the " @index" ending.
    QStringList ReportedFor(const QString& text) const
    {
        return Reported().filter(text);
    }

    int m_docId = 0;
    int m_tranzitId = 0;
    // The store and the list come before the pages in the class, because the pages hold pointers
    // to both and must be destroyed earlier.
    TParamStore m_params;
    TOrderViewList m_pages;
    std::unique_ptr<FakeStandardPage> m_standard;
    std::unique_ptr<TfrmTrzt_PgInstToDeliverRCI> m_page;
    std::unique_ptr<TfrmTrztInfoClientsND> m_clients;
};

TEST_F(InstToDeliverPagesTest, ANewDocumentIsSavedOnceWithTheClientsPagesFields)
{
    OpenPages();
    TKVBBatchQuery& body = m_page->tblOrder();
    // With no body row in the database, opening starts a new one, already filled with the
    // document's id and the default block indicator.
    EXPECT_EQ(body.State(), dsInsert);
    EXPECT_EQ(body.FieldByName(QStringLiteral("tranzit_doc_id")).AsInteger(), m_tranzitId);
    EXPECT_EQ(body.FieldByName(QStringLiteral("block_indicator")).AsString(), QStringLiteral("No"));
    EXPECT_EQ(m_page->TabName, QStringLiteral("Передаточное распоряжение"));
    EXPECT_EQ(m_clients->TabName, QStringLiteral("Клиенты номинальных держателей"));
    // The company and the fund are two rows of the same block IDIR1, told apart only by
    // issuer_type, "01" and "02". Each has its own id before anything is saved.
    for (const auto& [query, type] : {std::pair{&m_page->qPersonDtlMC(), "01"}, std::pair{&m_page->qPersonDtlPIF(), "02"}}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(query->RecordCount(), 1);
        EXPECT_EQ(query->FieldByName(QStringLiteral("issuer_type")).AsString(), QLatin1String(type));
        EXPECT_EQ(query->FieldByName(QStringLiteral("block_type_code")).AsString(), QStringLiteral("IDIR1"));
        EXPECT_GT(query->FieldByName(QStringLiteral("person_dtl_id")).AsInteger(), 0);
    }
    EXPECT_NE(m_page->qPersonDtlMC().FieldByName(QStringLiteral("person_dtl_id")).AsInteger(),
              m_page->qPersonDtlPIF().FieldByName(QStringLiteral("person_dtl_id")).AsInteger());

    // The clients typed on their page go into the one body row.
    ASSERT_EQ(m_clients->Body(), &body);
    body.FieldByName(QStringLiteral("exp_account_nd")).SetAsString(QStringLiteral("ND-1"));
    body.FieldByName(QStringLiteral("inc_name_tertiary")).SetAsString(QStringLiteral("Третий"));
    EXPECT_TRUE(m_clients->IsFilled());
    m_page->qPersonDtlMC().FieldByName(QStringLiteral("ogrn")).SetAsString(QStringLiteral("1027700000001"));
    EXPECT_TRUE(m_page->IsModified());

    // Every page is saved in turn, the clients page too, and the count of 1 shows that it adds no
    // row of its own.
    for (TfrmBaseOrderView* page : m_pages)
        page->UpdateEdit();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) || '|' || max(exp_account_nd) || '|' || max(inc_name_tertiary) "
                                  "from pg_InstToDeliver where tranzit_doc_id = %1")),
              QStringLiteral("1|ND-1|Третий"));
    // The fund has no ogrn, and in SQL joining text with null gives null, which string_agg leaves
    // out. Without coalesce the "02" row would vanish from the result.
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(issuer_type || '|' || block_type_code || '|' || "
                                  "coalesce(ogrn, ''), ';' order by issuer_type) from pg_person_dtl_info where "
                                  "tranzit_doc_id = %1 and block_type_code = 'IDIR1'")),
              QStringLiteral("01|IDIR1|1027700000001;02|IDIR1|"));
    // The transferring and the receiving person with their roles.
    EXPECT_EQ(Rows(QStringLiteral("select string_agg(block_type_code || person_type, ',' order by block_type_code) "
                                  "from pg_person_dtl_info where tranzit_doc_id = %1 and block_type_code <> 'IDIR1'")),
              QStringLiteral("IDJL1S,IDJL2R"));
    EXPECT_FALSE(m_page->IsModified());

    // Saving again writes no second row.
    body.Edit();
    body.FieldByName(QStringLiteral("exp_account_nd")).SetAsString(QStringLiteral("ND-2"));
    for (TfrmBaseOrderView* page : m_pages)
        page->UpdateEdit();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) || '|' || max(exp_account_nd) from pg_InstToDeliver where "
                                  "tranzit_doc_id = %1")),
              QStringLiteral("1|ND-2"));
}

TEST_F(InstToDeliverPagesTest, AReadOnlyDocumentGetsNoRowsAndWritesNothing)
{
    // Set before the pages open, because opening is the step that would otherwise add the new
    // rows.
    m_params.SetPBNB(QStringLiteral("ReadOnly"), true);
    OpenPages();
    EXPECT_TRUE(m_page->tblOrder().IsEmpty());
    EXPECT_TRUE(m_page->qPersonDtlMC().IsEmpty());
    EXPECT_TRUE(m_page->qPersonDtlPIF().IsEmpty());
    EXPECT_FALSE(m_clients->IsFilled());
    EXPECT_FALSE(m_page->IsModified());
    for (TfrmBaseOrderView* page : m_pages)
        page->UpdateEdit();
    // Counts both tables in one string, so "0|0" shows that neither the body nor any person row
    // was written.
    EXPECT_EQ(Rows(QStringLiteral("select (select count(*) from pg_InstToDeliver where tranzit_doc_id = %1) || '|' || "
                                  "(select count(*) from pg_person_dtl_info where tranzit_doc_id = %1)")),
              QStringLiteral("0|0"));
}

TEST_F(InstToDeliverPagesTest, TheClientsPageWithoutAnOwningPageRaisesItsText)
{
    // Only the clients page is in the list, so there is no page whose body it could take.
    AddPage(m_clients, QStringLiteral("trz_InfoClientsND"), 3);
    // A try block instead of EXPECT_THROW, because the text of the exception is compared too.
    try {
        m_clients->OpenBodyOrder(m_docId);
        FAIL() << "the page opened without an owner";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось инициализировать закладку \"Клиенты номинальных держателей\"."));
    }
}

TEST_F(InstToDeliverPagesTest, UnderAStatementRequestTheClientsAreShownForTheConfirmationFormOnly)
{
    std::unique_ptr<FakeStatementRequestPage> request = std::make_unique<FakeStatementRequestPage>();
    // Needed before opening, as the page's query is built from it. The row itself is inserted
    // below, also before the pages open.
    request->tranzitId = m_tranzitId;
    AddPage(request, QStringLiteral("Pg_ReqForStatementRCI"), 1);
    AddPage(m_clients, QStringLiteral("trz_InfoClientsND"), 3);
    Exec(QStringLiteral("insert into pg_ReqForStatement (tranzit_doc_id, rep_form) values (%1, 'STMT')").arg(m_tranzitId));
    for (TfrmBaseOrderView* page : m_pages)
        page->OpenBodyOrder(m_docId);
    EXPECT_EQ(m_clients->Body(), &request->tblOrder()) << "the request's body is the clients'";

    const struct
    {
        const char* form;
        bool shown;
    } cases[] = {{"STMT", false}, {"CONF", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // The form is changed in the open row without saving; entering the page must read it
        // again, so the panel can appear and disappear between the rows of the table.
        request->tblOrder().FieldByName(QStringLiteral("rep_form")).SetAsString(QString::fromLatin1(c.form));
        m_clients->OnPageEnter();
        // isHidden is asked because the page is never shown here: isVisible would be false for
        // each form, while isHidden only reports a panel hidden on purpose.
        EXPECT_EQ(!m_clients->pnlInfoClientsND->isHidden(), c.shown);
    }
    // The request page is local and dies at the end of this test, before TearDown. The list that
    // points to it and the clients page that uses its body are therefore cleared first.
    m_pages = TOrderViewList();
    m_clients.reset();
}

TEST_F(InstToDeliverPagesTest, TheCompaniesAndFundsOfferedFollowTheRecipientWithBoundValues)
{
    // UK1 manages two funds kept by the registrar REG'1, and UK2 one fund kept by another
    // registrar. The company in ta_issuers is tied to REG'1 directly, without a security.
    Exec(QStringLiteral(
        "insert into issuers (person_code, short_name, name, ogrn, fcsm_code) values "
        "('UK1', 'УК Первая', 'Управляющая компания «Первая»', '1027700000001', 'F-1'), "
        "('UK2', 'УК Чужая', 'Чужая', '1027700000002', 'F-2');"
        "insert into securities (security_id, security_c, short_name, isactive, dc, issuer_code, registrator_code, "
        "pif_name) values (991001, 'PIF1', 'Паи', 'Y', 'KVB', 'UK1', 'REG''1', 'Фонд д''Артаньяна'), "
        "(991002, 'PIF2', 'Паи', 'Y', 'KVB', 'UK1', 'REG''1', 'Фонд второй'), "
        "(991003, 'PIF3', 'Паи', 'Y', 'KVB', 'UK2', 'OTHER', 'Фонд чужой');"
        "insert into ta_issuers (person_code, fcsm_code, issuer_full_name, in_use) values "
        "('REG''1', 'F-9', 'УК по договору', 'Y')"));
    // No header page takes part in this test, so the recipient is written into the parameters by
    // hand.
    m_params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("REG'1"));
    OpenPages();
    m_page->show();
    // Entering the edit prepares its list for the current recipient, so it has to come before the
    // dictionary is opened.
    m_page->ceIssuerOgrnCodeEnter();
    TDataSet* companies = m_page->ceIssuerOgrnCode->DictionarySQL();
    m_page->ceIssuerOgrnCode->DictionarySQLOpen();
    QStringList offered;
    for (companies->First(); !companies->Eof(); companies->Next())
        offered << companies->FieldByName(QStringLiteral("ogrn")).AsString() + QLatin1Char('|')
                       + companies->FieldByName(QStringLiteral("ta_doc")).AsString();
    offered.sort();
    // UK1 appears once although two of its securities match, and UK2 is left out. The company from
    // ta_issuers shows its fcsm_code in the ogrn column and "Да" in ta_doc.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("1027700000001|Нет"), QStringLiteral("F-9|Да")}));

    // A company found brings its name.
    m_page->ceIssuerOgrnCode->SetText(QStringLiteral("1027700000001"));
    ASSERT_TRUE(m_page->ceIssuerOgrnCode->Found());
    EXPECT_EQ(m_page->qPersonDtlMC().FieldByName(QStringLiteral("person_name")).AsString(),
              QStringLiteral("Управляющая компания «Первая»"));

    // The funds are read after the company was chosen above. Both funds of UK1 are offered, and
    // the one of UK2 is not.
    m_page->cbPifNameEnter();
    QStringList funds;
    for (int i = 0; i < m_page->cbPifName->count(); ++i)
        funds << m_page->cbPifName->itemText(i);
    funds.sort();
    EXPECT_EQ(funds, (QStringList{QStringLiteral("Фонд второй"), QStringLiteral("Фонд д'Артаньяна")}));
}

TEST_F(InstToDeliverPagesTest, ASecurityBringsItsRegistrationAndTheFundsRulesNumber)
{
    Exec(QStringLiteral("insert into securities (security_id, security_c, short_name, isactive, dc, state_regi, "
                        "state_reg_date, isin_code, regulation_num, pif_name) values (991001, 'PIF1', 'Паи', 'Y', "
                        "'KVB', '0001-94', '2024-03-05', 'RU000A0JX0J2', '0001-94''1', 'Фонд д''Артаньяна')"));
    OpenPages();
    m_page->show();
    // Setting the code alone must run the lookup and fill the fields; the test makes no further
    // call. The rules number goes into the fund's person row, the other values into the body row.
    m_page->ceSecurity->SetText(QStringLiteral("PIF1"));
    TKVBBatchQuery& body = m_page->tblOrder();
    EXPECT_EQ(body.FieldByName(QStringLiteral("state_reg_num")).AsString(), QStringLiteral("0001-94"));
    EXPECT_EQ(body.FieldByName(QStringLiteral("isin_code")).AsString(), QStringLiteral("RU000A0JX0J2"));
    EXPECT_EQ(body.FieldByName(QStringLiteral("financial_instrument_type")).AsString(), QStringLiteral("MFUN"));
    EXPECT_EQ(m_page->qPersonDtlPIF().FieldByName(QStringLiteral("reg_num")).AsString(), QStringLiteral("0001-94'1"));
    // QPlainTextEdit returns its lines separated by "\n", so the "\r\n" of the expected text is
    // converted before comparing.
    EXPECT_EQ(m_page->mmSecurity->toPlainText().toStdString(),
              QStringLiteral("Код вида финансового инструмента: MFUN\r\nРег. номер: 0001-94; Дата регистрации: "
                             "05.03.2024; Код ISIN: RU000A0JX0J2\r\nРег.номер правил (ПИФ): 0001-94'1")
                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                  .toStdString())
        << "the memo shows the lines";

    // A fund with an apostrophe in its name narrows the securities offered.
    m_page->cbPifName->setEditText(QStringLiteral("Фонд д'Артаньяна"));
    // The list of securities is prepared on entering the edit, so the fund's name has to be set
    // first. The apostrophe must reach the query as part of the value for the one security to be
    // found.
    m_page->ceSecurityEnter();
    m_page->ceSecurity->DictionarySQLOpen();
    EXPECT_EQ(m_page->ceSecurity->DictionarySQL()->RecordCount(), 1);

    // A security the directory does not know leaves the registration alone
    // and empties the fund's rules number.
    m_page->ceSecurity->SetText(QStringLiteral("NONE"));
    // The two fields differ on purpose: the registration number stays, while the rules number
    // follows the rule that an empty regulation number gives an empty result.
    EXPECT_EQ(body.FieldByName(QStringLiteral("state_reg_num")).AsString(), QStringLiteral("0001-94"));
    EXPECT_EQ(m_page->qPersonDtlPIF().FieldByName(QStringLiteral("reg_num")).AsString(), QString());
}

TEST_F(InstToDeliverPagesTest, TheChecksReportWithThePagesOwnIndex)
{
    OpenPages();
    // The index changes from 1 to 2 after opening, so the "@2" in the reports shows that the
    // current value is used and not one remembered from opening.
    m_page->PageIndex = 2;
    // What the user typed and left.
    TKVBBatchQuery& body = m_page->tblOrder();
    // Only one half of each pair is filled: an amount without a currency and a numerator without a
    // denominator.
    body.FieldByName(QStringLiteral("deal_amount")).SetAsString(QStringLiteral("100"));
    body.FieldByName(QStringLiteral("fraction_numerator")).SetAsString(QStringLiteral("1"));
    EXPECT_TRUE(m_page->edCurrency->Required()) << "the pair is painted required";
    body.FieldByName(QStringLiteral("add_info")).SetAsString(QStringLiteral("Цена < номинала"));
    EXPECT_EQ(m_page->SyntaxCheck(m_docId), etError);
    const QStringList reported = Reported();
    // The list must be contained in the reports, but others may appear beside it. A failure prints
    // all the reports.
    for (const QString& expected :
         {QStringLiteral("Обязательное поле \"Упр.компания - ОГРН\" должно быть заполнено @2"),
          QStringLiteral("Обязательное поле \"Наименование паевого инвестиционного фонда\" должно быть заполнено @2"),
          QStringLiteral("В сведениях о ценной бумаге не заполнено поле \"Рег.номер правил (ПИФ)\" @2"),
          QStringLiteral("Должно быть заполнено хотя бы одно \"Основание\" @2"),
          QStringLiteral("Обязательное поле \"Зарегистрированное лицо - наименование\" должно быть заполнено @2"),
          QStringLiteral("Обязательное поле \"Валюта\" должно быть заполнено @2"),
          QStringLiteral("Обязательное поле \"Др.часть (знаменатель)\" должно быть заполнено @2"),
          QStringLiteral("Поле «Дополнительная информация» содержит неправильный xml-текст, символы «<» и «>» при "
                         "выгрузке документа будут заменены на «&lt;» и «&gt;» соответственно @2")})
        EXPECT_TRUE(reported.contains(expected)) << expected.toStdString() << "\n"
                                                 << reported.join(QLatin1Char('\n')).toStdString();
    // The pair rule names both captions, yet the filled amount must not be reported as empty.
    EXPECT_TRUE(ReportedFor(QStringLiteral("\"Сумма сделки\"")).isEmpty());

    // Filled, the page passes but for the warning; a well-formed element
    // gives none.
    AddBase();
    // The basis was inserted straight into the database, past the open query, so the query is
    // reopened to see it.
    m_page->qBasedInfo().Close();
    m_page->qBasedInfo().Open();
    TKVBBatchQuery& company = m_page->qPersonDtlMC();
    company.FieldByName(QStringLiteral("ogrn")).SetAsString(QStringLiteral("1027700000001"));
    company.FieldByName(QStringLiteral("person_name")).SetAsString(QStringLiteral("УК"));
    m_page->qPersonDtlPIF().FieldByName(QStringLiteral("person_name")).SetAsString(QStringLiteral("Фонд"));
    m_page->qPersonDtlPIF().FieldByName(QStringLiteral("reg_num")).SetAsString(QStringLiteral("0001"));
    m_page->frmPgAuthorizationDocRCISender->qPersonDtl().FieldByName(QStringLiteral("person_name")).SetAsString(
        QStringLiteral("Продавец"));
    // The transferring and the receiving person each need a complete account, so the same five
    // values go into both.
    for (TfrmPgAuthorizationDocRCI* person : {m_page->frmPgAuthorizationDocRCISender, m_page->frmPgAuthorizationDocRCIReceiver})
        for (const auto& [field, value] : {std::pair{"account_type", "S"}, std::pair{"code", "LS-1"},
                                           std::pair{"code_type", "PRTY"}, std::pair{"organization", "Орг"},
                                           std::pair{"scheme_name", "SCH"}})
            person->qAccount().FieldByName(QString::fromLatin1(field)).SetAsString(QString::fromUtf8(value));
    body.FieldByName(QStringLiteral("deal_currency_code")).SetAsString(QStringLiteral("RUB"));
    body.FieldByName(QStringLiteral("fraction_denominator")).SetAsString(QStringLiteral("2"));
    // Starts a new round of checking, so that the errors of the previous one do not mix with the
    // new result.
    OrderSyntaxChecker().BeginChecking();
    // The text "Цена < номинала" is still in place, so the only thing left is a warning. The
    // well-formed element set next brings the result to success.
    EXPECT_EQ(m_page->SyntaxCheck(m_docId), etWarning) << Reported().join(QLatin1Char('\n')).toStdString();
    body.FieldByName(QStringLiteral("add_info")).SetAsString(QStringLiteral("<note>Цена ниже номинала</note>"));
    OrderSyntaxChecker().BeginChecking();
    EXPECT_EQ(m_page->SyntaxCheck(m_docId), etSuccess) << Reported().join(QLatin1Char('\n')).toStdString();
}

TEST_F(InstToDeliverPagesTest, UnderATransferAgentContractTheCompanyMustBeListedOnTheCreationDate)
{
    // 300 letters "Ж", longer than the whole message may be, so the name has to be shortened in
    // the report.
    const QString longName(300, QChar(0x0416));
    Exec(QStringLiteral("insert into ta_issuers (person_code, fcsm_code, issuer_full_name, begin_date, end_date, "
                        "in_use) values ('REG''1', '1-01-00001-A', 'УК', '2026-01-01', '2026-06-30', 'Y')"));
    OpenPages(true);
    TKVBBatchQuery& company = m_page->qPersonDtlMC();
    // For such a company the ogrn field carries the fcsm_code of its entry in ta_issuers, and the
    // lookup goes by this code.
    company.FieldByName(QStringLiteral("ogrn")).SetAsString(QStringLiteral("1-01-00001-A"));
    company.FieldByName(QStringLiteral("person_name")).SetAsString(longName);
    m_standard->recipient->setText(QStringLiteral("REG'1"));

    // The entry is valid from 1 January to 30 June 2026. 1 March lies inside and passes, 1
    // December lies after the end and is reported, and the same December date without a contract
    // is not checked against the list.
    const struct
    {
        bool contract;
        const char* created;
        bool reported;
    } cases[] = {
        {true, "01.03.2026", false},
        {true, "01.12.2026", true},
        {false, "01.12.2026", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.created);
        m_standard->contract->setChecked(c.contract);
        // Each change publishes the header again, so the check that follows sees the values of
        // this row.
        m_standard->created->setText(QString::fromLatin1(c.created));
        OrderSyntaxChecker().BeginChecking();
        m_page->SyntaxCheck(m_docId);
        const QStringList found = ReportedFor(QStringLiteral("(код ФСФР 1-01-00001-A)"));
        // Asserted, because the first element is taken below. The 0 expected in the last row also
        // shows that the report of the row before is gone.
        ASSERT_EQ(found.size(), c.reported ? 1 : 0) << Reported().join(QLatin1Char('\n')).toStdString();
        if (!c.reported)
            continue;
        // The " @index" ending is added to the message in the report, so it is cut off before the
        // length is measured.
        const QString text = found.first().section(QStringLiteral(" @"), 0, 0);
        EXPECT_LT(text.size(), 256);
        // The start and the end of the message must both be complete, so only the company's name
        // in the middle may be cut to stay below 256 characters.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Эмитент ЖЖЖ")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("(код ФСФР 1-01-00001-A) не входит в список допустимых для "
                                                 "Регистратора REG'1 при ЭДО через КВБ как трансфер-агента.")));
    }
}

TEST_F(InstToDeliverPagesTest, AHeaderPageThatPublishedNothingStopsTheCheckWithItsText)
{
    // Created before OpenPages so that it is silent from the start; AddPage keeps an existing
    // page. The changes made to its controls below publish nothing either.
    m_standard = std::make_unique<FakeStandardPage>();
    m_standard->publishes = false;
    OpenPages(true);
    m_standard->contract->setChecked(true);
    m_standard->recipient->setText(QStringLiteral("REG'1"));
    OrderSyntaxChecker().BeginChecking();
    try {
        m_page->SyntaxCheck(m_docId);
        // ADD_FAILURE records the failure without leaving the test, so the second half still runs.
        ADD_FAILURE() << "the check went on without the header's values";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Страница заголовка транзитного документа не передала свои параметры"));
    }

    // Once published, the values reach the page: the company is checked for the recipient.
    m_standard->publishes = true;
    // This change triggers the first publication, and it carries the contract and the recipient
    // set earlier, since all three values are sent together. No entry was added to ta_issuers, so
    // the company is reported once.
    m_standard->created->setText(QStringLiteral("01.12.2026"));
    m_page->qPersonDtlMC().FieldByName(QStringLiteral("ogrn")).SetAsString(QStringLiteral("1-01-00001-A"));
    OrderSyntaxChecker().BeginChecking();
    m_page->SyntaxCheck(m_docId);
    EXPECT_EQ(ReportedFor(QStringLiteral("Регистратора REG'1 при ЭДО")).size(), 1)
        << Reported().join(QLatin1Char('\n')).toStdString();
}

} // namespace
