// The rules of the securities lines of a payment requisite that need no
// window: the section edit's state, the group's errors, the numbers of new lines.
#include "editing/frames/PaymentReqSecRules.h"

#include "EditingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Calls the rule functions with plain values, so no database or frame has to exist. Two tests walk
// a table whose rows hold inputs beside expected results, and a scoped trace names the row that
// fails; the other two assert directly. The tests share only a constant account code, so they can
// run in any order.
const QString kAccount = QStringLiteral("MS0000000011");

TEST(PayReqSecRules, TheSectionEditFollowsTheDestinationAndTheAccountType)
{
    // An invalid variant stands for an account that was not found, which differs from a type found
    // with the value 0. The first clears the section for 06; the second leaves it free for 07 and
    // keeps its text.
    const QVariant noAccount;
    struct Case
    {
        const char* what;
        TCheckUsual state;
        const char* destination;
        QString account;
        QVariant fPayment;
        // True in the rows where editing is allowed, the destination is 06 or 07 and the account
        // is not blank.
        bool asksType;
        TSectionEditState edit;
        TSectionClearing clearing;
    } cases[] = {
        {"forbidden", cuNo, "11", kAccount, QVariant(1), false, sesReadOnly, sclWhileEditing},
        {"06, type pays by sections", cuCan, "06", kAccount, QVariant(1), true, sesRequired, sclKeep},
        {"07, type pays by sections", cuCan, "07", kAccount, QVariant(1), true, sesRequired, sclKeep},
        {"07, type does not", cuCan, "07", kAccount, QVariant(0), true, sesFree, sclKeep},
        {"06, no such account", cuCan, "06", kAccount, noAccount, true, sesFree, sclClear},
        {"06, no account entered", cuCan, "06", QStringLiteral("  "), noAccount, false, sesFree, sclKeep},
        {"09, the type does not count", cuCan, "09", kAccount, noAccount, false, sesFree, sclKeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString destination = QString::fromLatin1(c.destination);
        EXPECT_EQ(SectionNeedsAccountType(c.state, c.account, destination), c.asksType);
        const TSectionDecision decision = DecideSectionState(c.state, c.account, destination, c.fPayment);
        EXPECT_EQ(decision.state, c.edit);
        EXPECT_EQ(decision.clearing, c.clearing);
    }
}

TEST(PayReqSecRules, TheGroupIsRequiredFor07And09AndFor06WithAnIssuer)
{
    const QString for07 = QStringLiteral("Для 07 и 09 назначения поле 'Группы ц/б для выплаты доходов' обязательно");
    const QString for06 = QStringLiteral("Для 06 назначения поле 'Группа ц/б для выплаты доходов' обязательно для "
                                         "заполнения, если заполнено поле 'Эмитент'");
    struct Case
    {
        const char* destination;
        const char* group;
        const char* issuer;
        // The whole list is compared, so an empty one demands that nothing is reported. The 09 row
        // with a single space shows that a blank group counts as missing, with or without an
        // issuer.
        QStringList errors;
    } cases[] = {
        {"07", "", "ISS1", {for07}},
        {"09", " ", "", {for07}},
        {"07", "1", "", {}},
        {"06", "", "ISS1", {for06}},
        {"06", "1", "ISS1", {}},
        {"06", "", "", {}},
        {"08", "", "ISS1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination << " / '" << c.group << "' / " << c.issuer);
        EXPECT_EQ(PayReqSecGroupErrors(QString::fromLatin1(c.destination), QString::fromLatin1(c.group),
                                       QString::fromLatin1(c.issuer)),
                  c.errors);
    }
}

TEST(PayReqSecRules, OnlyASectionOfAnotherLengthThan17IsQuestioned)
{
    EXPECT_FALSE(IsSectionLengthWrong(QString()));
    EXPECT_FALSE(IsSectionLengthWrong(QStringLiteral("   ")));
    // Nineteen characters with the spaces but 17 without, so the length is taken after trimming.
    // The next two texts miss by one on either side, 16 and 18.
    EXPECT_FALSE(IsSectionLengthWrong(QStringLiteral(" 12345678901234567 ")));
    EXPECT_TRUE(IsSectionLengthWrong(QStringLiteral("1234567890123456")));
    EXPECT_TRUE(IsSectionLengthWrong(QStringLiteral("123456789012345678")));
}

// A list whose owner never said which numbers it used still gives every new
// line a number none of the requisite's lines holds.
TEST(PayReqSecRules, ANewLineTakesANumberAboveEveryLineOfItsRequisite)
{
    const QStringList fields{QStringLiteral("pay_req_id"), QStringLiteral("pay_req_sec_id")};
    // Requisite 1 holds 3 and 5, requisite 2 holds 9. From 0 the next number for requisite 1 is 5
    // + 1 = 6, as the 9 belongs elsewhere; from 7 it is 8, because the higher of the two counts.
    auto lines = MakeDataSet(fields, {{1, QStringLiteral("3")}, {2, QStringLiteral("9")}, {1, QStringLiteral("5")}});
    EXPECT_EQ(NextPayReqSecId(0, *lines, 1), 6);
    EXPECT_EQ(NextPayReqSecId(7, *lines, 1), 8);
    EXPECT_EQ(NextPayReqSecId(0, *lines, 2), 10);
    EXPECT_EQ(NextPayReqSecId(0, *lines, 3), 1);
    // The rows are read where they stand: the current row stays.
    lines->Last();
    NextPayReqSecId(0, *lines, 1);
    EXPECT_EQ(lines->RecNo(), 3);

    auto empty = MakeDataSet(fields);
    EXPECT_EQ(NextPayReqSecId(4, *empty, 1), 5);
}

} // namespace
