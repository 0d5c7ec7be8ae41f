// The tax disclosure order's page ("GF652_1") on a copy of the chain's
// database: the accounts and balances of the depository's notices of the
// action (the one numbered like the request first, then the newest), the
// deponent's accounts without a notice, the section required for the account
// types that keep one, the balance put into the body on leaving the account
// or section, the disclosures adding up to the balance, a withdrawn security
// only a warning, and a new row an individual's.
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "pages/corporate-actions/tax/GF652Page.h"
#include "pages/corporate-actions/tax/GF652Pages.h"
#include "pages/corporate-actions/tax/TaxDisclosureFrame.h"

#include "TaxDisclosureTestSupport.h"

#include <QLineEdit>

namespace {

// Keeps only the part of a report before its first " @", so the tests compare wording and not the
// suffix; a text without " @" comes back whole.
QStringList Texts_GF652PageTest(const QStringList& reported)
{
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    return texts;
}

// Every test works on one order, docId, made in SetUp. The rows come first, through Notices, Body
// and Detail, and Open comes last, because the page is opened on what the tables hold at that
// moment. Check then runs the page's check and returns the texts.
class GF652PageTest : public TaxDisclosureTest
{
protected:
    void SetUp() override
    {
        TaxDisclosureTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so without this
        // test the inserts below would still run on a database that was not made ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each deponent has one account, so a lookup can be tried with its own and with a foreign
        // one. TXSEC2 is stored inactive for the withdrawn case. The type CA is put into the group
        // CAAR, which makes the section required; a copy that already holds this pair keeps it.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('TXDEP1', 'Депонент один', 'Y', 'N', 'Y'), ('TXDEP2', 'Депонент два', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'TXDEP1'), "
            "('MS0000000022', 'TXDEP2');"
            "insert into sections (person_code, account_code, section_code) values "
            "('TXDEP1', 'MS0000000011', '00000000000000011');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('TXSEC1', 'Бумага один', 'US0378331005', 'KVB', 'Y'), ('TXSEC2', 'Снятая бумага', 'US0000000002', "
            "'KVB', 'N');"
            "insert into rmm_sec_type_group (type_group_code, type_code) values ('CAAR', 'CA') on conflict do nothing"));
        // Of several active descriptors of the order type, the one with the highest id is taken.
        const int descriptor =
            Scalar(QStringLiteral("select order_desc_id from order_descriptors where order_type_id = '65/2' and "
                                  "isactive = 'Y' order by order_desc_id desc limit 1"))
                .toInt();
        docId = AddEditOrder(descriptor, QStringLiteral("652"));
    }

    // The order's body: the action, the request, the security and the account.
    void Body(const QString& account, const QString& section, const QString& unit, const QString& undisclosed,
              const QString& security = QStringLiteral("TXSEC1"))
    {
        // The old body is deleted first, so a test can call this again for the same order. The id
        // replaces both %1 marks, then one call fills %2 to %6 together, so a percent sign inside
        // a value is not taken for a mark.
        Exec(QStringLiteral("delete from tax_orders where doc_id = %1;"
                            "insert into tax_orders (doc_id, internal_reference, external_reference, action_type, "
                            "action_name, fixation_date, isin, security_code, notification_doc_num, deponent, account, "
                            "section, security_unit, undisclosured_security_unit) values (%1, 'REF-642', 'EXT-642', "
                            "'INTR', 'Купон', timestamp '2024-05-17', 'US0378331005', %2, 'N-2', 'TXDEP1', %3, %4, %5, "
                            "%6)")
                 .arg(docId)
                 .arg(Quoted(security), Quoted(account), Quoted(section), Quoted(unit), Quoted(undisclosed)));
    }

    void Detail(int id, const QString& unit)
    {
        // The id serves as the row's key and, as text, as its ident. Callers build it from docId
        // (docId * 10 + 1, docId * 10 + 2), so two rows of one order differ.
        Exec(QStringLiteral("insert into tax_order_details (tax_order_detail_id, doc_id, ident, individual, "
                            "tax_jurisdiction, tax_jurisdiction_desc, unit, rate) values (%1, %2, '%1', '310', 'CY', "
                            "'Кипр', '%3', '10')")
                 .arg(id)
                 .arg(docId)
                 .arg(unit));
    }

    // Both notices name the same account and the same two sections and differ only in the first
    // balance. Body stores N-2 as its notification number, so a result of 999 would mean that the
    // newer notice was taken instead of the request's.
    void Notices()
    {
        // The request's notice gives 100 for the section, the newer one 999.
        for (const auto& [number, balance] : {std::pair{"N-2", "100"}, std::pair{"N-3", "999"}})
            AddReport(QStringLiteral("GS642"), QStringLiteral("REF-642"), QLatin1String(number),
                      DepositoryMessage(QLatin1String(number),
                                        NoticeDocument(QStringLiteral("REF-642"),
                                                       {{"MS0000000011/01/CA000000000000011", QLatin1String(balance)},
                                                        {"MS0000000011/01/CA000000000000012", "20"}})));
    }

    std::unique_ptr<TfrmOrderGF652View1> Open()
    {
        // The page keeps a pointer to params, a member of the fixture, so the values are set
        // before the page gets it and the page must not outlive the fixture. A test's local page
        // is destroyed first.
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        auto page = std::make_unique<TfrmOrderGF652View1>(GF652Description());
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->SetChecks();
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TfrmOrderGF652View1& page)
    {
        // Starts a new run, so that in a loop the texts of the previous case do not count for this
        // one.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Texts_GF652PageTest(Reported());
    }

    int docId = 0;
    TParamStore params;
    // Declared before messageScope, which is built from it; members are destroyed in reverse
    // order, so the scope ends while the recorder still exists.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

} // namespace

TEST_F(GF652PageTest, TheRequestsNoticeGivesTheBalanceThatLeavingTheAccountOrSectionPutsIntoTheBody)
{
    Notices();
    Body(QString(), QString(), QString(), QString());
    auto page = Open();
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("SecurityNameEdit"))->text(), QStringLiteral("Бумага один"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("DeponentNameEdit"))->text(), QStringLiteral("Депонент один"));
    // Two notices are stored, but both name MS0000000011, so the page lists one account.
    ASSERT_EQ(page->Accounts().Accounts().size(), 1);
    EXPECT_TRUE(page->SectionRequired()) << "a CA section is of the group CAAR";
    // The account alone does not choose a balance, since the notice gives two for it, 100 and 20;
    // the body stays empty until a section is typed as well.
    TypeIntoEdit(page->AccountEdit, QStringLiteral("MS0000000011"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("security_unit")).AsString(), QString())
        << "no section yet";
    TypeIntoEdit(page->SectionEdit, QStringLiteral("CA000000000000011"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("security_unit")).AsString(), QStringLiteral("100"))
        << "the notice numbered like the request wins over the newer one";
    // A change of section replaces the balance already in the body: 100 becomes 20, the second
    // line of the same notice.
    TypeIntoEdit(page->SectionEdit, QStringLiteral("CA000000000000012"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("security_unit")).AsString(), QStringLiteral("20"));
    // The lookups offer what the notices name.
    EXPECT_TRUE(page->AccountEdit->Find());
    page->AccountEdit->SetText(QStringLiteral("MS0000000022"));
    EXPECT_FALSE(page->AccountEdit->Find()) << "an account the notices do not name";
    // The edit shows MS0000000022 by now, but that text was only set and not found; the section
    // dialog's caption still names the account typed before.
    EXPECT_EQ(page->SectionEdit->CaptionDialog, QStringLiteral("Разделы на счете MS0000000011"));
}

// The lookups fall back in steps: with no notice stored they offer the deponent's accounts, and
// with the deponent cleared as well, all accounts. The same account MS0000000022 is therefore
// refused first and found later.
TEST_F(GF652PageTest, WithoutANoticeTheLookupsOfferTheDeponentsAccountsThenAllAndNoSectionIsRequired)
{
    Body(QString(), QString(), QString(), QString());
    auto page = Open();
    EXPECT_TRUE(page->Accounts().IsEmpty());
    EXPECT_FALSE(page->SectionRequired());
    page->AccountEdit->SetText(QStringLiteral("MS0000000022"));
    EXPECT_FALSE(page->AccountEdit->Find()) << "another deponent's account";
    page->AccountEdit->SetText(QStringLiteral("MS0000000011"));
    EXPECT_TRUE(page->AccountEdit->Find());
    TypeIntoEdit(page->DeponentEdit, QString());
    page->AccountEdit->SetText(QStringLiteral("MS0000000022"));
    EXPECT_TRUE(page->AccountEdit->Find()) << "every account while no deponent is given";
    // Puts an account back before the section is looked up, because the sections offered are those
    // of the account.
    TypeIntoEdit(page->AccountEdit, QStringLiteral("MS0000000011"));
    page->SectionEdit->SetText(QStringLiteral("00000000000000011"));
    EXPECT_TRUE(page->SectionEdit->Find()) << "the account's sections of the directory";
}

TEST_F(GF652PageTest, TheDisclosuresMustAddUpToTheBalanceTheSectionMustBeTheNoticesAndAWithdrawnSecurityOnlyWarns)
{
    Notices();
    const QString balance = QStringLiteral("Количество ценных бумаг, указанных в раскрытии, не соответствует количеству "
                                           "на счете/субсчете (разделе) депо.");
    const QString section = QStringLiteral("Поле «Раздел/субсчет депо» не заполнено либо заполнено некорректно");
    struct Case
    {
        const char* section;
        const char* unit;
        const char* security;
        QStringList errors;
    };
    // Each case has rows of 60 and 30 and an undisclosed 10, together 100, so a unit of 100 adds
    // up and 101 does not. The third case adds up too, yet its section is reported; the notice
    // gives that section 20. An empty section brings two texts, the required field's and the
    // section's own.
    const Case cases[] = {
        {"CA000000000000011", "100", "TXSEC1", {}},
        {"CA000000000000011", "101", "TXSEC1", {balance}},
        {"CA000000000000012", "100", "TXSEC1", {section}},
        {"", "100", "TXSEC1", {RequiredFieldMessage(QStringLiteral("Раздел/субсчет депо:")), section}},
        {"CA000000000000011", "100", "TXSEC2", {QStringLiteral("Данная ценная бумага TXSEC2 снята с обслуживания.")}},
    };
    // The TXSEC2 case has to stay last: the result read after the loop belongs to the last run,
    // and only that case ends as a warning.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit + std::string(" ") + c.section + " " + c.security);
        // The rows below get the same ids in each pass, so those of the previous pass must go
        // first.
        Exec(QStringLiteral("delete from tax_order_details where doc_id = %1").arg(docId));
        Body(QStringLiteral("MS0000000011"), QLatin1String(c.section), QLatin1String(c.unit), QStringLiteral("10"),
             QLatin1String(c.security));
        Detail(docId * 10 + 1, QStringLiteral("60"));
        Detail(docId * 10 + 2, QStringLiteral("30"));
        auto page = Open();
        QStringList errors = Check(*page);
        // Both lists are sorted, so the order in which the page reports its texts does not matter.
        errors.sort();
        QStringList expected = c.errors;
        expected.sort();
        EXPECT_EQ(errors, expected) << errors.join(QLatin1Char('\n')).toStdString();
    }
    // The withdrawn security is a warning, not an error.
    EXPECT_EQ(OrderSyntaxChecker().CheckResult(), etWarning);
}

TEST_F(GF652PageTest, ANewRowIsAnIndividualsAndTheRowsAreSavedAfterTheBody)
{
    Body(QStringLiteral("MS0000000011"), QString(), QStringLiteral("5"), QStringLiteral("0"));
    auto page = Open();
    page->TaxDisclosureFrame->AddRecordWithKeys();
    TKVBBatchQuery& rows = page->Details();
    // The new row already carries its individual code and the order's id before anything is typed;
    // the test only adds ident and unit.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("individual")).AsString(), QStringLiteral("214"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("doc_id")).AsInteger(), docId);
    rows.FieldByName(QStringLiteral("ident")).SetAsString(QStringLiteral("1"));
    rows.FieldByName(QStringLiteral("unit")).SetAsString(QStringLiteral("5"));
    rows.Post();
    // The row was filled through the dataset and not through the frame's controls, so the frame is
    // told of the change; the page then counts as modified.
    page->TaxDisclosureFrame->SetModified(true);
    EXPECT_TRUE(page->IsModified());
    page->UpdateEdit();
    // Read with a query of its own and not from the page's dataset, so it shows that the row
    // reached the table.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(individual || ':' || unit, ',') from tax_order_details where "
                                    "doc_id = %1")
                         .arg(docId)),
              QStringLiteral("214:5"));
}
