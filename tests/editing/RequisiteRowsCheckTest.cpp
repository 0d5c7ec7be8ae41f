// The checks of order 07 over the caller's requisite rows: one requisite per
// depo account for settlement, uniqueness, every row's fields, clearing what
// must stay empty, and the datasets given back as they were found.
#include "EditingTestSupport.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"

#include <functional>

namespace {

// Holds the two datasets the checks walk together: the requisites and their security rows, joined
// by pay_req_id, the first value of each row. A test fills them itself, since SetUp only prepares
// the destinations.
class RequisiteRows : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The third argument is the uniqueness rule, as the table of uniqueness cases shows. Rule
        // 4 accepts repeated requisites, so for these destinations no uniqueness message mixes
        // with the ones under test. A test that wants the rule adds the destination again with
        // another one.
        for (const char* id : {"06", "07", "10"})
            AddDestination(QLatin1String(id), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("0"));
    }

    // Requisite 1 with two security rows, requisite 2 with one.
    void TwoRequisites(const QString& secType = QStringLiteral("1"))
    {
        // The two requisites share a currency but differ in bank and account, and the three
        // security rows have different depo accounts. Only the number of rows per requisite, 2 and
        // 1, is out of the ordinary.
        payReq = MakeDataSet(kPayReqFields, {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC2", "ACC2", "", ""}});
        payReqSec = MakeDataSet(kPayReqSecFields, {{1, secType, "", "", "MS0000000012", ""},
                                                   {1, secType, "", "", "MS0000000023", ""},
                                                   {2, secType, "", "", "MS0000000034", ""}});
    }

    std::unique_ptr<TKVBClientDataSet> payReq;
    std::unique_ptr<TKVBClientDataSet> payReqSec;
};

const QString kSingleSec = QStringLiteral(
    "Недопустимо к одному счету депо регистрировать более одного банковского счета в одной валюте @-1");

TEST_F(RequisiteRows, SettlementAllowsOneSecurityRowPerRequisite)
{
    // Requisite 1 has two security rows and requisite 2 one, so the first requisite breaks the
    // rule and a single message is reported.
    TwoRequisites();
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("10"));
    EXPECT_FALSE(checker.CheckSingleSec(*payReq, *payReqSec, nullptr));
    EXPECT_EQ(Reported(), QStringList{kSingleSec});

    OrderSyntaxChecker().BeginChecking();
    // The check gave the dataset back on its first row, so this edit moves a row of requisite 1.
    // The ids go from 1, 1, 2 to 2, 1, 2, and now the last requisite breaks the rule: the check
    // must not stop looking after the first one.
    payReqSec->Edit(); // requisite 1 keeps one row, requisite 2 gets two
    payReqSec->FieldByName(QStringLiteral("pay_req_id")).SetValue(2);
    payReqSec->Post();
    EXPECT_FALSE(checker.CheckSingleSec(*payReq, *payReqSec, nullptr));
    EXPECT_EQ(Reported(), QStringList{kSingleSec});

    OrderSyntaxChecker().BeginChecking();
    // The rows still break the rule and the checker object is the same one, so the pass can come
    // only from the changed destination.
    checker.SetDestination(QStringLiteral("07"));
    EXPECT_TRUE(checker.CheckSingleSec(*payReq, *payReqSec, nullptr)) << "only settlement counts the rows";
    EXPECT_TRUE(Reported().isEmpty());
}

TEST_F(RequisiteRows, CheckPaymentPassesOverNoRowsAndOverRowsThatPass)
{
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("10"));
    // An empty dataset has no row to fail, so the check passes. The three rows that follow have no
    // securities type and pass as well; neither call may leave a message.
    payReqSec = MakeDataSet(kPayReqSecFields);
    EXPECT_TRUE(checker.CheckPayment(*payReqSec, nullptr));
    TwoRequisites(QString());
    EXPECT_TRUE(checker.CheckPayment(*payReqSec, nullptr));
    EXPECT_TRUE(Reported().isEmpty());
}

TEST_F(RequisiteRows, EveryRequisiteIsCheckedWithItsOwnSecuritiesType)
{
    // Lists securities type 5 for destination 07 and gives it the name that the messages show
    // after the dash. The old rows are deleted first, so that the result does not depend on what
    // the database copy already held.
    Exec(QStringLiteral("delete from range_bank_kinds where destination = '07';"
                        "insert into range_bank_kinds (destination, security_kind, in_use) values ('07', '5', 'Y');"
                        "delete from security_type_07 where issue_type = '5';"
                        "insert into security_type_07 (issue_type, issue_name) values ('5', 'Паи')"));
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("07"));
    payReq = MakeDataSet(kPayReqFields, {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "RUB", "BIC2", "ACC2", "", ""}});
    // Type "5": the security is required, the issuer must stay empty; type "1": the issuer is required.
    payReqSec = MakeDataSet(kPayReqSecFields, {{1, "5", "ISS1", "", "MS0000000012", ""},
                                               {2, "1", "", "", "", ""}});
    // Each requisite breaks two rules of its own type. Row 1, type 5, has the issuer ISS1 where
    // none is allowed and no security code; row 2, type 1, has neither issuer nor depo account.
    // The four messages come in the order of the requisites, so a type carried over from the other
    // row would show up here.
    const bool passed = checker.CheckPaymentsPart(*payReq, *payReqSec, nullptr);
    EXPECT_FALSE(passed);
    EXPECT_EQ(Reported(),
              (QStringList{QStringLiteral("Для назначения \"07\" при указании группы ценных бумаг \"5 - Паи\" поле "
                                          "\"Эмитент\" не допустимо к заполнению @-1"),
                           QStringLiteral("Для назначения \"07\" при указании группы ценных бумаг \"5 - Паи\" поле "
                                          "\"Код ценной бумаги\" является обязательным @-1"),
                           QStringLiteral("Для назначения \"07\" при указании группы ценных бумаг \"1 - Паи\" поле "
                                          "\"Эмитент\" является обязательным @-1"),
                           QStringLiteral("Поле \"Номер счета депо\" обязательно для всех назначений @-1")}));
    // Set because ISS1 stands in a field that must stay empty. Missing required fields alone are a
    // different kind of error.
    EXPECT_TRUE(checker.InaccessibleFieldsAreFilled());
}

TEST_F(RequisiteRows, CheckAllFieldsRunsEveryCheckAndClearingEmptiesWhatMustStayEmpty)
{
    // Type 5 is listed for destination 06 but its name is deleted, so the messages read "5 - "
    // with nothing after the dash.
    Exec(QStringLiteral("delete from range_bank_kinds where destination = '06';"
                        "insert into range_bank_kinds (destination, security_kind, in_use) values ('06', '5', 'Y');"
                        "delete from security_type_07 where issue_type = '5'"));
    // Replaces rule 4 from SetUp with rule 1, under which a repeated account in the same currency
    // is an error.
    AddDestination(QStringLiteral("06"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"));
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("06"));
    auto order = MakeDataSet({QStringLiteral("fixing_date"), QStringLiteral("corporate_code")},
                             {{QDate(2024, 3, 1), "CA1"}});
    // Both requisites have USD and ACC1, and all their security rows have the same depo account,
    // so they count as repeated. The rows have the types 5, 1, 5, and only type 5 refuses an
    // issuer, which makes two issuer messages rather than three.
    payReq = MakeDataSet(kPayReqFields, {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC1", "ACC1", "", ""}});
    payReqSec = MakeDataSet(kPayReqSecFields, {{1, "5", "ISS1", "", "MS0000000012", ""},
                                               {2, "1", "ISS1", "", "MS0000000012", ""},
                                               {2, "5", "ISS1", "", "MS0000000012", ""}});
    EXPECT_FALSE(checker.CheckAllFields(*order, *payReq, *payReqSec));
    EXPECT_TRUE(checker.InaccessibleFieldsAreFilled());
    // The order of the messages is part of the expectation: first the two fields of the order,
    // then the security rows, and the uniqueness of the requisites last, reported once.
    EXPECT_EQ(Reported(),
              (QStringList{QStringLiteral("Для назначения \"06\" поле \"Дата фиксации\" не допустимо к заполнению @1"),
                           QStringLiteral("Для назначения \"06\" поле \"Код корпоративного действия\" не допустимо к "
                                          "заполнению @1"),
                           QStringLiteral("Для назначения \"06\" при указании группы ценных бумаг \"5 - \" поле "
                                          "\"Эмитент\" не допустимо к заполнению @-1"),
                           QStringLiteral("Для назначения \"06\" при указании группы ценных бумаг \"5 - \" поле "
                                          "\"Эмитент\" не допустимо к заполнению @-1"),
                           QStringLiteral("Для назначения \"06\" реквизиты должны быть уникальны @-1")}));

    // The filter hides row 1, which also has an issuer to clear. Clearing has to reach it and then
    // put the filter back, so the visible count is again 2.
    payReqSec->SetFilter(QStringLiteral("pay_req_id = 2"));
    payReqSec->SetFiltered(true);
    checker.ClearFieldsShouldBeEmpty(*order, *payReqSec);
    // The order is left in edit state with its fields emptied; posting or cancelling is up to the
    // caller.
    EXPECT_EQ(order->State(), dsEdit);
    EXPECT_TRUE(order->FieldByName(QStringLiteral("fixing_date")).IsNull());
    EXPECT_TRUE(order->FieldByName(QStringLiteral("corporate_code")).IsNull());
    EXPECT_TRUE(payReqSec->Filtered());
    EXPECT_EQ(payReqSec->RecordCount(), 2);
    // With the filter off all three rows are read. The rows of type 5 have lost ISS1, the row of
    // type 1 keeps it.
    payReqSec->SetFiltered(false);
    QStringList issuers;
    for (payReqSec->First(); !payReqSec->Eof(); payReqSec->Next())
        issuers << payReqSec->FBNS(QStringLiteral("issuer_code"));
    EXPECT_EQ(issuers, (QStringList{QString(), QStringLiteral("ISS1"), QString()}))
        << "each row is cleared by its own securities type";

    OrderSyntaxChecker().BeginChecking();
    // After the clearing just the repeated requisites are left to report. The flag for filled
    // inaccessible fields must be false again, although the run before had set it.
    EXPECT_FALSE(checker.CheckAllFields(*order, *payReq, *payReqSec));
    EXPECT_FALSE(checker.InaccessibleFieldsAreFilled()) << "each run starts afresh";
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("Для назначения \"06\" реквизиты должны быть уникальны @-1")});

    // The last row has type 5, so its new issuer must go. The row is already in edit state when
    // the call is made, and the value is gone before any post.
    payReqSec->Last();
    payReqSec->Edit();
    payReqSec->FieldByName(QStringLiteral("issuer_code")).SetValue(QStringLiteral("ISS2"));
    checker.ClearFieldsShouldBeEmptySmall(*payReqSec);
    EXPECT_TRUE(payReqSec->FieldByName(QStringLiteral("issuer_code")).IsNull());
}

// --- uniqueness ---

struct UniqueCase {
    // One line of the uniqueness table: the rule given to the destination, the depo account shared
    // by the requisites, the requisites themselves, and whether they pass as unique.
    const char* rule;
    const char* depoAccount;
    std::vector<QVariantList> requisites;
    bool unique;
};

// Takes its datasets from RequisiteRows and its case from the table, so a new rule or example
// needs only another row there.
class RequisiteUniqueness : public RequisiteRows, public ::testing::WithParamInterface<UniqueCase>
{
};

TEST_P(RequisiteUniqueness, FollowsTheDestinationsRule)
{
    const UniqueCase& c = GetParam();
    // A destination of its own with the rule of the case, so the result does not hang on the rows
    // of a real destination.
    AddDestination(QStringLiteral("T1"), QStringLiteral("1"), QLatin1String(c.rule), QStringLiteral("0"));
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("T1"));
    payReq = MakeDataSet(kPayReqFields, c.requisites);
    std::vector<QVariantList> securities;
    // Each requisite gets one security row with the same type, issuer and depo account. Whatever
    // makes two requisites differ must therefore come from their bank values.
    for (const QVariantList& requisite : c.requisites)
        securities.push_back({requisite.at(0), "1", "ISS1", "", QLatin1String(c.depoAccount), ""});
    payReqSec = MakeDataSet(kPayReqSecFields, securities);
    EXPECT_EQ(checker.CheckUniqueProperty(*payReq, *payReqSec, nullptr), c.unique);
    EXPECT_EQ(Reported(), c.unique ? QStringList()
                                   : QStringList{QStringLiteral("Для назначения \"T1\" реквизиты должны быть уникальны @-1")});
}

// Under rule 3 the account ML0000000012 makes BIC1 and BIC2 two different requisites, while
// MS0000000012 and LM0000000012 do not, as L is not their second letter. The bare "ML" does not
// either, so the second letter alone is not enough. The bank account does not count there: ACC1
// and ACC2 at BIC1 are still a repeat.
INSTANTIATE_TEST_SUITE_P(
    Table, RequisiteUniqueness,
    ::testing::Values(
        // By account: the bank does not count, the currency does.
        UniqueCase{"1", "MS0000000012", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC2", "ACC2", "", ""}}, false},
        UniqueCase{"1", "MS0000000012", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "EUR", "BIC1", "ACC1", "", ""}}, true},
        // Personal: every bank value counts.
        UniqueCase{"2", "MS0000000012", {{1, "USD", "BIC1", "ACC1", "OW1", "SW1"}, {2, "USD", "BIC1", "ACC1", "OW1", "SW1"}}, false},
        UniqueCase{"2", "MS0000000012", {{1, "USD", "BIC1", "ACC1", "OW1", "SW1"}, {2, "USD", "BIC1", "ACC1", "OW1", "SW2"}}, true},
        UniqueCase{"2", "MS0000000012", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC1", "ACC2", "", ""}}, true},
        // The central bank's: the bank counts only for an account with "L" second.
        UniqueCase{"3", "ML0000000012", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC2", "ACC1", "", ""}}, true},
        UniqueCase{"3", "MS0000000012", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC2", "ACC1", "", ""}}, false},
        UniqueCase{"3", "LM0000000012", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC2", "ACC1", "", ""}}, false},
        UniqueCase{"3", "ML", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC2", "ACC1", "", ""}}, false},
        UniqueCase{"3", "ML0000000012", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC1", "ACC2", "", ""}}, false},
        // Not unique: anything twice.
        UniqueCase{"4", "MS0000000012", {{1, "USD", "BIC1", "ACC1", "", ""}, {2, "USD", "BIC1", "ACC1", "", ""}}, true}));

// --- the datasets given back ---

using DataSetCheck = std::function<void(TCheckerToDest&, TDataSet& order, TDataSet& payReq, TDataSet& payReqSec)>;

// The name becomes the suffix of the test's name, so it has to be unique in the table and made of
// letters and digits.
struct RestoreCase {
    const char* name;
    DataSetCheck check;
};

// GoogleTest finds this by the type's namespace and prints the name in its reports; without it a
// failing case would be shown as raw bytes.
void PrintTo(const RestoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckedDataSets : public RequisiteRows, public ::testing::WithParamInterface<RestoreCase>
{
protected:
    // Throws once, at the third move of either dataset's current row.
    void FailAtThirdMove()
    {
        // The counter lives inside the lambda, and both handlers call one shared copy of it, so
        // moves of the two datasets are counted together. A copy in each handler would count them
        // apart. The shared pointer also keeps it alive after this method returns.
        int moves = 0;
        const auto move = [moves](TDataSet&) mutable {
            // Equality makes it throw just once. The moves made afterwards to restore the current
            // rows must go through.
            if (++moves == 3)
                throw EDatabaseError(QStringLiteral("сбой набора данных"));
        };
        auto shared = std::make_shared<std::function<void(TDataSet&)>>(move);
        payReq->AfterScroll = [shared](TDataSet& d) { (*shared)(d); };
        payReqSec->AfterScroll = [shared](TDataSet& d) { (*shared)(d); };
    }

    // The filter, filtered state, current row (by its tag field) and controls.
    static QString StateOf(const TDataSet& dataSet, const char* tag)
    {
        // The row is known by a field whose values differ in every row, not by its number, so a
        // dataset left on the wrong row gives a different string.
        return QStringLiteral("%1|%2|%3|%4")
            .arg(dataSet.Filter())
            .arg(dataSet.Filtered())
            .arg(dataSet.FieldByName(QLatin1String(tag)).AsString())
            .arg(dataSet.ControlsDisabled());
    }
};

TEST_P(CheckedDataSets, AreGivenBackAsTheyWereAlsoWhenTheCheckFails)
{
    // Rule 1 makes the uniqueness check compare the requisites, so that it moves through the rows
    // and reaches the failing move.
    AddDestination(QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"));
    TCheckerToDest& checker = CheckerForDestination(QStringLiteral("10"));
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "passing");
        auto order = MakeDataSet({QStringLiteral("fixing_date"), QStringLiteral("corporate_code")},
                                 {{QDate(2024, 3, 1), "CA1"}});
        payReq = MakeDataSet(kPayReqFields, {{1, "USD", "B1", "A1", "", ""}, {2, "USD", "B2", "A2", "", ""},
                                             {3, "EUR", "B3", "A3", "", ""}});
        std::vector<QVariantList> rows;
        // Requisites 1 and 3 have two rows each and requisite 2 has one. The number of rows so far
        // gives the sections S0 to S4, which serve as the tags of the rows.
        for (int id : {1, 1, 2, 3, 3})
            rows.push_back({id, "", "ISS1", "", "MS0000000012", QStringLiteral("S%1").arg(rows.size())});
        payReqSec = MakeDataSet(kPayReqSecFields, rows);
        // The filter lets all three rows through, but its text and its active state still have to
        // survive the check. The other dataset has the opposite case, a filter that is set but
        // switched off.
        payReq->SetFilter(QStringLiteral("currency_c <> 'GBP'"));
        payReq->SetFiltered(true);
        // Record 2 is the one with account A2, and record 4 of the security rows has section S3.
        // Neither is a first or last row, so a check that merely rewinds is noticed.
        payReq->SetRecNo(2);
        payReq->DisableControls(); // the caller's own disabling stays
        payReqSec->SetFilter(QStringLiteral("section_co <> 'S9'"));
        payReqSec->SetFiltered(false);
        payReqSec->SetRecNo(4);
        const QString reqBefore = StateOf(*payReq, "pay_accoun");
        const QString secBefore = StateOf(*payReqSec, "section_co");
        if (failing) {
            // Installed only after the datasets are positioned, or the test's own moves would use
            // up the count of three.
            FailAtThirdMove();
            // The error must reach the caller, and the states compared below must be restored all
            // the same.
            EXPECT_THROW(GetParam().check(checker, *order, *payReq, *payReqSec), EDatabaseError);
        } else {
            GetParam().check(checker, *order, *payReq, *payReqSec);
        }
        EXPECT_EQ(StateOf(*payReq, "pay_accoun"), reqBefore);
        EXPECT_EQ(StateOf(*payReqSec, "section_co"), secBefore);
        // Takes back the test's own single disabling. If the check had left one more behind, the
        // controls would still be disabled here.
        payReq->EnableControls();
        EXPECT_FALSE(payReq->ControlsDisabled());
    }
}

// Lambdas give the checks one signature, so the same test can run them all; each passes on just
// the datasets its check takes. The results are ignored, because here it matters only how the
// datasets come back.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckedDataSets,
    ::testing::Values(
        RestoreCase{"CheckPaymentsPart",
                    [](TCheckerToDest& c, TDataSet&, TDataSet& r, TDataSet& s) { c.CheckPaymentsPart(r, s, nullptr); }},
        RestoreCase{"CheckPayment",
                    [](TCheckerToDest& c, TDataSet&, TDataSet&, TDataSet& s) { c.CheckPayment(s, nullptr); }},
        RestoreCase{"CheckSingleSec",
                    [](TCheckerToDest& c, TDataSet&, TDataSet& r, TDataSet& s) { c.CheckSingleSec(r, s, nullptr); }},
        RestoreCase{"CheckUniqueProperty",
                    [](TCheckerToDest& c, TDataSet&, TDataSet& r, TDataSet& s) { c.CheckUniqueProperty(r, s, nullptr); }},
        RestoreCase{"CheckAllFields",
                    [](TCheckerToDest& c, TDataSet& o, TDataSet& r, TDataSet& s) { c.CheckAllFields(o, r, s); }},
        RestoreCase{"ClearFieldsShouldBeEmpty",
                    [](TCheckerToDest& c, TDataSet& o, TDataSet&, TDataSet& s) { c.ClearFieldsShouldBeEmpty(o, s); }}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

} // namespace
