// What the import of reports and notifications asks of a corporate action:
// finding it by reference, its document, its marks, its report number, its
// newest notification and whether a report is the newest one.
#include "ownerlists/services/CorpActionQueries.h"

#include "OwnerListTestSupport.h"

#include "core/Exceptions.h"

namespace {

// The tests seed corporate actions, notifications and reports, call the free query functions and
// compare either the returned value or what plain SQL reads back from the tables. The fixture adds
// nothing to its base, which supplies the seeding and reading helpers. Two keys run through the
// calls: some functions take the corporate action's id, others the id of its document, and a test
// converts between them with CorpActionDoc. The last test needs no database rows and therefore
// uses no fixture.
class CorpActionMarks : public OwnerListTest
{
};

TEST_F(CorpActionMarks, AReferenceFindsItsCorporateActionAsItStands)
{
    // The apostrophe and the Cyrillic letters must survive both directions: text to id and id back
    // to text.
    const QString odd = QStringLiteral("КД-O'Brien/1");
    const int plain = AddCorpAction(QStringLiteral("CA-0001"));
    const int quoted = AddCorpAction(odd);
    EXPECT_EQ(GetCorpActionIdByReference(QStringLiteral("CA-0001")), plain);
    EXPECT_EQ(GetCorpActionIdByReference(odd), quoted);
    EXPECT_EQ(GetCorpActionIdByReference(QStringLiteral("CA-0002")), -1);
    // The quotes in this text are part of the value looked for. It equals no stored reference, so
    // the answer is the same -1 as for the plain unknown CA-0002.
    EXPECT_EQ(GetCorpActionIdByReference(QStringLiteral("x' or '1'='1")), -1);
    EXPECT_EQ(GetCorpActionReference(quoted), odd);
    EXPECT_EQ(GetCorpActionDocId(quoted), CorpActionDoc(quoted));
}

TEST_F(CorpActionMarks, AMissingCorporateActionHasNoDocument)
{
    // An unknown id is reported by an exception, unlike the -1 of the lookup by reference. FAIL
    // leaves the test at once if the call returns normally.
    try {
        GetCorpActionDocId(987654);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Недействительный DocID (987654)"));
    }
}

TEST_F(CorpActionMarks, TheReportNumberAndDateAreStoredAsGiven)
{
    const int corpAction = AddCorpAction(QStringLiteral("CA-0001"));
    // Qt turns the invalid QTime beside a valid date into midnight, so the value is a valid date
    // and time. The apostrophe in the number has to reach the column unchanged.
    SetCorpActionReportNum(corpAction, QStringLiteral("№ 5'A"), QDateTime(QDate(2024, 5, 17), QTime()));
    EXPECT_EQ(Scalar(QStringLiteral("select rep_num || ' ' || to_char(rep_date, 'YYYY-MM-DD') from ol_corp_actions "
                                    "where corp_action_id = %1")
                         .arg(corpAction))
                  .toString(),
              QStringLiteral("№ 5'A 2024-05-17"));
    // The second call must overwrite the date stored by the first: an invalid QDateTime becomes a
    // null column, not a leftover 2024-05-17.
    SetCorpActionReportNum(corpAction, QStringLiteral("6"), QDateTime());
    EXPECT_TRUE(Scalar(QStringLiteral("select rep_date from ol_corp_actions where corp_action_id = %1").arg(corpAction))
                    .isNull());
}

TEST_F(CorpActionMarks, TheCalculationMarkOfAnAccountComesAndGoes)
{
    const int corpAction = AddCorpAction(QStringLiteral("CA-0001"));
    // This is the tail of a count query, table name included. %1 takes the id of the corporate
    // action's document, not of the action itself, and %2 the account.
    const QString marks = QStringLiteral("docs_info where info_type = 'CALC_ACC' and doc_id = %1 and info_text = '%2'");
    SetCorpActionCalcAcc(corpAction, QStringLiteral("ML0001"), true);
    // The second account is the control: after ML0001 is cleared its count falls from 1 to 0 while
    // ML0002 must still count 1.
    SetCorpActionCalcAcc(corpAction, QStringLiteral("ML0002"), true);
    EXPECT_EQ(Count(marks.arg(CorpActionDoc(corpAction)).arg(QStringLiteral("ML0001"))), 1);
    SetCorpActionCalcAcc(corpAction, QStringLiteral("ML0001"), false);
    EXPECT_EQ(Count(marks.arg(CorpActionDoc(corpAction)).arg(QStringLiteral("ML0001"))), 0);
    EXPECT_EQ(Count(marks.arg(CorpActionDoc(corpAction)).arg(QStringLiteral("ML0002"))), 1);
}

TEST_F(CorpActionMarks, TheSecurityCodeIsStoredFromTheNewestNotification)
{
    const int corpAction = AddCorpAction(QStringLiteral("CA-0001"));
    Exec(QStringLiteral("insert into securities (security_c, issue_type, isactive) values ('BOND77', 'BOND', 'Y')"));
    const int advice = AddDocument(QStringLiteral("OLADVICE"));
    Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 5)").arg(advice).arg(corpAction));
    Exec(QStringLiteral("insert into ol_advice_secur (ol_secur_id, doc_id, security_c) values (990001, %1, 'BOND77')")
             .arg(advice));
    // A stale code is put in first, so BOND77 in the column proves that the call replaces an
    // existing value and does not merely fill an empty one.
    Exec(QStringLiteral("update ol_corp_actions set security_code = 'OLD' where corp_action_id = %1").arg(corpAction));
    SetCorpActionSecurityCode(corpAction);
    EXPECT_EQ(Scalar(QStringLiteral("select security_code from ol_corp_actions where corp_action_id = %1").arg(corpAction))
                  .toString(),
              QStringLiteral("BOND77"));
}

// Another workstation may receive a newer notification at any time: the
// answer is read each time, never remembered.
TEST_F(CorpActionMarks, ANewerNotificationIsSeenAtOnce)
{
    const int corpAction = AddCorpAction(QStringLiteral("CA-0001"));
    // GetCorpActionAdviceDocId is asked by the corporate action's document, whereas the
    // notifications below are linked by corp_action_id.
    const int corpActionDoc = CorpActionDoc(corpAction);
    // With no notification yet the lookup raises. That failure must not stick either, because the
    // same call has to succeed further down.
    try {
        GetCorpActionAdviceDocId(corpActionDoc);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Для корпоративного действия не найдено ни одного \"Уведомления ...\""));
    }
    const auto addAdvice = [&](int reportId) {
        const int doc = AddDocument(QStringLiteral("OLADVICE"));
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, %3)")
                 .arg(doc)
                 .arg(corpAction)
                 .arg(reportId));
        return doc;
    };
    const int first = addAdvice(10);
    // Report 7 is inserted after report 10 yet does not become the answer: the larger report id
    // decides, not the order of insertion. Report 11 then takes over from 10.
    addAdvice(7);
    EXPECT_EQ(GetCorpActionAdviceDocId(corpActionDoc), first);
    const int newer = addAdvice(11);
    EXPECT_EQ(GetCorpActionAdviceDocId(corpActionDoc), newer);
}

TEST_F(CorpActionMarks, AReportIsComparedWithTheNewestOfTheCorporateAction)
{
    const QString reference = QStringLiteral("CA-'7");
    const int corpAction = AddCorpAction(reference);
    const int order62 = AddDocument(QStringLiteral("ORDER62"));
    // Quoted supplies the surrounding quotes as well as handling the apostrophe in CA-'7, which is
    // why %2 stands bare in the statement.
    Exec(QStringLiteral("insert into ol_order62 (doc_id, corporate_action_reference_kvb, account_code) values (%1, %2, 'ML0001')")
             .arg(order62)
             .arg(Quoted(reference)));
    // Reports reach the corporate action by two routes. Report 100 carries no reference and is
    // tied through its order 62, which holds the reference and account ML0001; report 200 names
    // both itself.
    AddReport(100, QStringLiteral("GS062"), order62, QString());
    AddReport(200, QStringLiteral("GS070"), 0, reference, QStringLiteral("ML0001"));
    // Forms that never count, and reports of another account or reference.
    AddReport(900, QStringLiteral("GS610"), 0, reference, QStringLiteral("ML0001"));
    AddReport(901, QStringLiteral("GS001"), order62, QString());
    // Report 500 matters only when no account is given, and report 600 belongs to another
    // reference, so it must not show up even then.
    AddReport(500, QStringLiteral("GS062"), 0, reference, QStringLiteral("ML0002"));
    AddReport(600, QStringLiteral("GS062"), 0, QStringLiteral("CA-8"), QStringLiteral("ML0001"));
    const struct
    {
        const char* name;
        const char* account;
        qint64 reportId;
        int answer;
    } cases[] = {
        {"the newest", "ML0001", 200, lrNewest},
        {"newer than all", "ML0001", 300, lrNewest},
        {"an older one among them", "ML0001", 100, lrKnownButNewerExists},
        {"an older one not among them", "ML0001", 150, lrNewerExists},
        {"another account's newer report does not count", "ML0001", 250, lrNewest},
        {"all accounts", "", 250, lrNewerExists},
        {"all accounts, the newest", "", 500, lrNewest},
    };
    // For ML0001 the reports that count are 100 and 200: 300 lies above both, 100 is known but 200
    // is above it, and 150 is unknown with 200 above it. An empty account lets 500 in, so 250 is
    // no longer the newest but 500 is, which also shows that 600, 900 and 901 are left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetLastReportId(corpAction, QLatin1String(c.account), c.reportId), c.answer);
    }
}

TEST_F(CorpActionMarks, AnAdviceCountsAmongTheReportsOfItsReference)
{
    const int corpAction = AddCorpAction(QStringLiteral("CA-0009"));
    // The report itself is given neither an order nor a reference; the ol_advice row inserted for
    // its document makes the link. So 400 is found as the newest, and 300, unknown itself, has 400
    // above it.
    const int advice = AddReport(400, QStringLiteral("GS061"), 0, QString());
    Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id, reference) values (%1, %2, 400, 'CA-0009')")
             .arg(advice)
             .arg(corpAction));
    EXPECT_EQ(GetLastReportId(corpAction, QString(), 400), lrNewest);
    EXPECT_EQ(GetLastReportId(corpAction, QString(), 300), lrNewerExists);
}

TEST(ReportWithXmlRegister, TheFormsCarryingTheRegisterAreExact)
{
    // The list comes with quotes and commas, in the shape an SQL "in" condition takes, so its
    // exact text matters.
    EXPECT_EQ(TReportWithXmlRegister::ListReport(), QStringLiteral("'GS062','IS062','GS070'"));
    for (const char* form : {"GS062", "IS062", "GS070"})
        EXPECT_TRUE(TReportWithXmlRegister::IsReportWithXmlRegister(QLatin1String(form))) << form;
    // The comparison is on the whole text: lower case, a trailing space and an empty form are all
    // refused, as is the neighbouring GS061.
    for (const char* form : {"gs062", "GS061", "GS062 ", ""})
        EXPECT_FALSE(TReportWithXmlRegister::IsReportWithXmlRegister(QLatin1String(form))) << form;
}

} // namespace
