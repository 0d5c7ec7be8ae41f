// The rules of the report requests over plain values: output forms and
// periodicities as stored and shown, the kinds a receiver may request, the
// report period derived from the execution period, the controls and checks
// each request kind gives order 40's versions, and the address rule.
#include "pages/orders-operations/requests/RequestRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// Version 0 stands for order 40 without a version of its own: the check rows named "base" use it
// and expect a shorter list than the rows from version 1 up. V(0) builds the same page, which is
// how the control rows reach it.
const TRequestPage kBase{QStringLiteral("40"), 0};
TRequestPage V(int version) { return {QStringLiteral("40"), version}; }
// K('\0') gives a null QChar, the value that stands for "no kind". Rows use it where a request has
// no kind, such as those of order 44.
QChar K(char c) { return QLatin1Char(c); }
// Without an hour the result is midnight. Expected values rely on that: an execution moved to the
// month's end is compared as At(2026, 3, 31), so the rule has to drop the time of day.
QDateTime At(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

} // namespace

TEST(RequestRulesTest, OutputFormsAndPeriodsMapBetweenStoredValuesAndItems)
{
    // The table is read in both directions. "X" and "" share item -1, so the way back from -1
    // can't restore the code and is expected to give an empty string instead.
    const std::pair<const char*, int> forms[] = {{"N", 0}, {"Y", 1}, {"S", 2}, {"F", 3},
                                                 {"G", 4}, {"W", 5}, {"X", -1}, {"", -1}};
    for (const auto& [code, item] : forms) {
        EXPECT_EQ(OutputFormItem(QString::fromLatin1(code)), item) << code;
        // QString() compares equal to an empty string, so this check doesn't tell a null result
        // from an empty one.
        EXPECT_EQ(OutputFormCode(item), item < 0 ? QString() : QString::fromLatin1(code)) << code;
    }
    // The number of output forms depends on the version: order 40 offers three up to version 4 and
    // six from version 5. A selection or a vector of enabled flags has to be sized by this count.
    EXPECT_EQ(OutputItemCount(V(4)), 3);
    EXPECT_EQ(OutputItemCount(V(5)), 6);
    // The trailing space belongs to the caption, and the comparison is exact, so trimming it in
    // the rules fails here.
    EXPECT_EQ(OutputFormItems(6).last(), QStringLiteral("WEB-сервис "));

    // A stored periodicity is limited to the items that exist: 9 becomes 3 and -4 becomes -1. Null
    // and empty values mean that nothing is selected, while text that isn't a number gives item 0,
    // not -1.
    const std::pair<QVariant, int> periods[] = {
        {QVariant(), -1}, {QString(), -1}, {QStringLiteral("abc"), 0},
        {QStringLiteral("2"), 2}, {QStringLiteral("9"), 3}, {QStringLiteral("-4"), -1},
    };
    for (const auto& [stored, item] : periods)
        EXPECT_EQ(PeriodItem(stored), item) << qPrintable(stored.toString());
    // An unselected periodicity goes back to storage as null rather than as "-1", the reverse of
    // the null row above.
    EXPECT_TRUE(PeriodValue(-1).isNull());
    EXPECT_EQ(PeriodValue(3).toString(), QStringLiteral("3"));
}

TEST(RequestRulesTest, TheDepositoryStatementsAreRequestedFromTheDepositoryOnly)
{
    // Kinds M and D depend on the receiver: they pass with KVB000000000 and fail with a
    // participant's code. Kind 1 passes with that same participant code, and so does a null kind,
    // so a request whose kind isn't chosen yet isn't refused.
    const std::tuple<char, const char*, bool> cases[] = {
        {'M', "KVB000000000", true}, {'D', "KVB000000000", true}, {'M', "PART00000001", false},
        {'D', "PART00000001", false}, {'1', "PART00000001", true}, {'\0', "PART00000001", true},
    };
    for (const auto& [kind, receiver, allowed] : cases)
        EXPECT_EQ(KindAllowedForReceiver(K(kind), QString::fromLatin1(receiver)), allowed) << kind << receiver;
    EXPECT_EQ(RequestKindOf(QStringLiteral("M")), K('M'));
    // Empty text gives the null kind, the same value as the '\0' rows above.
    EXPECT_TRUE(RequestKindOf(QString()).isNull());
}

TEST(RequestRulesTest, TheReportPeriodFollowsTheExecutionDate)
{
    // One row holds what varies: order, periodicity, kind, whether the regform body is open, and
    // the dates already entered. The execution and expiry are the same in each row and are set in
    // the loop.
    struct Case
    {
        const char* name;
        const char* orderType;
        int period;
        char kind;
        bool regformOpen;
        QDate start, end;
        // An empty date here, or an empty time in the next field, means that the rule must report
        // no change. It doesn't mean that the field is cleared.
        QDate newStart, newEnd;
        QDateTime newExecute, newExpirat;
    };
    // Executed from 15.03 10:00 until 18.03 14:00: three days and 14 hours after the execution date.
    const Case cases[] = {
        {"40 daily", "40", piDaily, '1', true, {}, QDate(2026, 3, 1), {}, QDate(2026, 3, 15), {}, {}},
        {"40 weekly", "40", piWeekly, '1', true, {}, {}, {}, QDate(2026, 3, 15), {}, {}},
        {"40 monthly", "40", piMonthly, '2', true, {}, {}, {}, QDate(2026, 3, 31), At(2026, 3, 31),
         At(2026, 4, 3, 14)},
        {"40 monthly M", "40", piMonthly, 'M', true, {}, {}, {}, QDate(2026, 3, 15), {}, {}},
        {"40 monthly, no regform body", "40", piMonthly, '2', false, {}, {}, {}, QDate(2026, 3, 15), {}, {}},
        {"41 daily", "41", piDaily, '1', true, {}, {}, QDate(2026, 3, 15), QDate(2026, 3, 15), {}, {}},
        {"41 weekly", "41", piWeekly, '1', true, {}, {}, QDate(2026, 3, 9), QDate(2026, 3, 15), {}, {}},
        {"41 monthly", "41", piMonthly, '2', true, {}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31), At(2026, 3, 31),
         At(2026, 4, 3, 14)},
        {"44 monthly M", "44", piMonthly, 'M', true, {}, {}, QDate(2026, 2, 16), QDate(2026, 3, 15), {}, {}},
        {"41 weekly, unchanged", "41", piWeekly, '1', true, QDate(2026, 3, 9), QDate(2026, 3, 15), {}, {}, {}, {}},
        {"once", "41", piOnce, '1', true, {}, {}, {}, {}, {}, {}},
    };
    // Worked from 15.03: weekly for order 41 spans seven days, 09.03 to 15.03. Monthly covers
    // 01.03 to 31.03 for kind 2, but for kind M it goes back a month and forward a day, 16.02 to
    // 15.03. In order 40's rows just the end moves, the start being left alone.
    for (const Case& c : cases) {
        TReportPeriodInput in;
        in.orderType = QString::fromLatin1(c.orderType);
        in.kind = K(c.kind);
        in.periodItem = c.period;
        // The execution has a time of day on purpose. When it moves to 31.03 00:00, the expiry
        // keeps its distance from the midnight of the old execution date: 15.03 00:00 to 18.03
        // 14:00 is 3 days 14 hours, which gives 03.04 14:00.
        in.executeDt = At(2026, 3, 15, 10);
        in.expiratDt = At(2026, 3, 18, 14);
        // With this false, the monthly row of kind 2 gets its end on the execution date, 15.03,
        // and the execution isn't moved to 31.03.
        in.regformOpen = c.regformOpen;
        in.start = c.start;
        in.end = c.end;
        const TReportPeriodChange change = AdjustReportPeriod(in);
        // The result holds optionals, and an unset one means "leave the field as it is". value_or
        // folds it into an invalid date so that it can be compared with the empty dates of the
        // table. The row "41 weekly, unchanged" shows that a date which is already right is left
        // unset too.
        EXPECT_EQ(change.start.value_or(QDate()), c.newStart) << c.name;
        EXPECT_EQ(change.end.value_or(QDate()), c.newEnd) << c.name;
        EXPECT_EQ(change.executeDt.value_or(QDateTime()), c.newExecute) << c.name;
        EXPECT_EQ(change.expiratDt.value_or(QDateTime()), c.newExpirat) << c.name;
    }
    // The previous month shorter than the day: its last day, then the day after.
    TReportPeriodInput endOfMarch{.orderType = QStringLiteral("41"), .kind = K('M'), .periodItem = piMonthly,
                                  .executeDt = At(2026, 3, 31)};
    // A month back from 31.03.2026 lands on 28.02, since February has no 31st, and one day more
    // gives 01.03. Comparing the optional itself also proves that the start is set.
    EXPECT_EQ(AdjustReportPeriod(endOfMarch).start, QDate(2026, 3, 1));
    // Already at the month's end: the execution stays.
    TReportPeriodInput atEnd{.orderType = QStringLiteral("40"), .kind = K('2'), .periodItem = piMonthly,
                             .executeDt = At(2026, 3, 31), .expiratDt = At(2026, 4, 2)};
    // The target of the monthly move is 31.03 00:00, which the execution already equals, so the
    // optional stays unset.
    EXPECT_FALSE(AdjustReportPeriod(atEnd).executeDt);
    // No execution date published: nothing moves.
    EXPECT_FALSE(AdjustReportPeriod({.orderType = QStringLiteral("41"), .periodItem = piDaily}).end);
    // The need for the regform depends on the periodicity alone. A single request and an
    // unselected periodicity (-1) do without it, in line with the "once" row, where no date moves.
    EXPECT_TRUE(ReportPeriodNeedsRegform(piDaily));
    EXPECT_FALSE(ReportPeriodNeedsRegform(piOnce));
    EXPECT_FALSE(ReportPeriodNeedsRegform(-1));
}

TEST(RequestRulesTest, OrderFortyCapsASingleRequestsEndByTheExecutionDate)
{
    // The end of 25.06 lies five days past the execution on 20.06 at 09:00. Fields that aren't
    // named keep their defaults; designated initializers must follow the order in which the struct
    // declares its members.
    TReportPeriodInput in{.orderType = QStringLiteral("40"), .kind = K('1'), .periodItem = piOnce,
                          .executeDt = At(2026, 6, 20, 9), .end = QDate(2026, 6, 25),
                          .capEndBySingleExecution = true};
    TReportPeriodChange change = AdjustReportPeriod(in);
    // The end is pulled back to the day of execution, without its time.
    EXPECT_EQ(change.end, QDate(2026, 6, 20));
    // The limit is reported beside the new end, so a caller can restrict the date field as well as
    // correct its value.
    EXPECT_EQ(change.endLimit, QDate(2026, 6, 20));
    // An end before the execution date is within the limit. The rule is a cap, so it doesn't push
    // 19.06 forward to 20.06.
    in.end = QDate(2026, 6, 19);
    EXPECT_FALSE(AdjustReportPeriod(in).end);
    // The cap works only on request: with the flag off, the same 25.06 that was cut above stays as
    // entered.
    in.capEndBySingleExecution = false;
    in.end = QDate(2026, 6, 25);
    EXPECT_FALSE(AdjustReportPeriod(in).end);
}

TEST(RequestRulesTest, DisableRadioItemMovesADisabledSelection)
{
    // The function edits the flags and the selection in place. The order of choice is: keep the
    // selection if it is still enabled, else take the default, else the first enabled item, else
    // -1.
    struct Case
    {
        int selected;
        std::initializer_list<int> items;
        // The default is a wish, not a guarantee: it may be among the items being disabled. In the
        // first row it is -1 and has no effect, because the selection 0 isn't touched.
        int defaultItem;
        int result;
    };
    // Row three, traced: items 0 and 3 are disabled, so selection 3 is lost, default 0 is lost
    // too, and 1 is the first left. With the four items disabled the selection ends at -1, and an
    // index such as 7 is ignored.
    const Case cases[] = {
        {0, {2, 3}, -1, 0}, // the selection stays enabled
        {3, {2, 3}, 0, 0},  // to the default
        {3, {0, 3}, 0, 1},  // the default disabled: the first enabled
        {-1, {1}, 2, 2},    // none selected: the default
        {1, {0, 1, 2, 3}, 0, -1},
        {2, {7}, 0, 2}, // an item that does not exist
    };
    for (const Case& c : cases) {
        // The flags are built anew for each row, because the call below changes them and leftovers
        // would leak into the next case.
        std::vector<bool> enabled(4, true);
        int selected = c.selected;
        DisableRadioItem(enabled, selected, c.items, c.defaultItem);
        EXPECT_EQ(selected, c.result) << c.selected;
        // The bound skips item 7 of the last row, which would read past the four flags. The rule
        // itself has to do the same.
        for (int item : c.items)
            if (item < 4)
                EXPECT_FALSE(enabled[size_t(item)]);
    }
}

TEST(RequestRulesTest, EachKindOpensItsControlsByVersion)
{
    // A row gives the inputs first (version, kind, receiver, output and period) and then the full
    // expected state, so a control that changes by accident is caught even when the row isn't
    // about it.
    struct Case
    {
        const char* name;
        int version;
        char kind;
        const char* receiver;
        int output, period;
        // Expected: enabled items as '1'/'0', the selections and the states.
        const char* outputEnabled;
        // The selection follows from the flags before it. In "40_1 D paper" the output flags "011"
        // close item 0, so the selection goes from 0 to 1, and the period flags "0110" close item
        // 3, so it goes from 3 to 1.
        int newOutput;
        const char* periodEnabled;
        int newPeriod;
        // Enabled state and value are separate. Kind A in version 4 locks dparam as checked, while
        // zeroSec is locked and checked for K but locked and unchecked for kind 2. A locked box
        // may therefore hold either value.
        bool regDate, secListPanel, dparamEnabled, dparam, zeroSecEnabled, zeroSec, onFinishEnabled;
        // The value changes in a single row: kind 3 of version 1 hides the list panel and sets
        // "A". Elsewhere the stored "G" survives.
        const char* secList;
    };
    // Rows for M and D need the depository, since KindAllowedForReceiver refuses those kinds to a
    // participant. The base row pairs M with a participant and expects version 0 to change
    // nothing, not even the empty period.
    const char* kvb = "KVB000000000";
    const char* other = "PART00000001";
    const Case cases[] = {
        {"base", 0, 'M', other, 0, -1, "111", 0, "1111", -1, true, true, true, false, true, false, true, "G"},
        {"40_1 M", 1, 'M', kvb, 0, 0, "111", 0, "0001", 3, true, true, true, false, true, false, true, "G"},
        {"40_1 D paper", 1, 'D', kvb, 0, 3, "011", 1, "0110", 1, true, true, true, false, true, false, true, "G"},
        {"40_1 3", 1, '3', kvb, 1, -1, "111", 1, "1111", 0, true, false, true, false, true, false, true, "A"},
        {"40_1 1 other", 1, '1', other, 0, 2, "111", 0, "1111", 2, false, true, true, false, true, false, true,
         "G"},
        {"40_2 8", 2, '8', kvb, 2, 2, "110", 0, "1000", 0, false, true, true, false, true, false, true, "G"},
        {"40_3 K", 3, 'K', kvb, 0, 3, "111", 0, "1100", 0, true, true, true, false, false, true, true, "G"},
        {"40_3 2", 3, '2', kvb, 0, 0, "111", 0, "1111", 0, true, true, true, false, false, false, true, "G"},
        {"40_4 A", 4, 'A', kvb, 1, 1, "100", 0, "1000", 0, true, true, false, true, false, false, true, "G"},
        {"40_5 A", 5, 'A', kvb, 4, 0, "100000", 0, "1000", 0, true, true, false, true, false, false, true, "G"},
        {"40_5 1", 5, '1', kvb, 5, 0, "111111", 5, "1111", 0, true, true, true, false, true, false, true, "G"},
        {"40_6 K", 6, 'K', kvb, 0, 2, "111111", 0, "1100", 0, true, true, true, false, false, true, true, "G"},
        {"40_6 L", 6, 'L', kvb, 0, 0, "111111", 0, "0100", 1, true, true, false, true, false, false, false, "G"},
    };
    // The string has one character per item, so comparing it checks the number of items as well as
    // their flags: "111" for version 4 and "111111" for version 5 can't be mixed up.
    auto bits = [](const std::vector<bool>& v) {
        QString s;
        for (bool b : v)
            s += b ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    for (const Case& c : cases) {
        // The starting state is the same in each row: dparam and zeroSec off, onFinish on, list
        // "G". A different value in the result must then come from the rule for the kind.
        TRequestControlsInput in{.kind = K(c.kind), .receiver = QString::fromLatin1(c.receiver),
                                 .outputItem = c.output, .periodItem = c.period, .dparam = false,
                                 .zeroSec = false, .onFinish = true, .secList = QStringLiteral("G")};
        const TRequestControls r = SetupRequestKindControls(V(c.version), in);
        EXPECT_EQ(bits(r.outputEnabled), QString::fromLatin1(c.outputEnabled)) << c.name;
        EXPECT_EQ(r.outputItem, c.newOutput) << c.name;
        EXPECT_EQ(bits(r.periodEnabled), QString::fromLatin1(c.periodEnabled)) << c.name;
        EXPECT_EQ(r.periodItem, c.newPeriod) << c.name;
        EXPECT_EQ(r.regDatePanel, c.regDate) << c.name;
        EXPECT_EQ(r.secListPanel, c.secListPanel) << c.name;
        EXPECT_EQ(r.dparamEnabled, c.dparamEnabled) << c.name;
        EXPECT_EQ(r.dparam, c.dparam) << c.name;
        EXPECT_EQ(r.zeroSecEnabled, c.zeroSecEnabled) << c.name;
        EXPECT_EQ(r.zeroSec, c.zeroSec) << c.name;
        EXPECT_EQ(r.onFinishEnabled, c.onFinishEnabled) << c.name;
        // onFinish starts checked, so one column serves for two checks: where the box is enabled
        // it stays checked, and where it is closed, as for kind L of version 6, it must be
        // cleared.
        EXPECT_EQ(r.onFinish, c.onFinishEnabled) << c.name;
        EXPECT_EQ(r.secList, QString::fromLatin1(c.secList)) << c.name;
    }
}

TEST(RequestRulesTest, TheDeclaredChecksFollowKindPeriodAndVersion)
{
    // Turns the checks into text such as "END_DATE+ SECTION_T-", where a plus marks Required and a
    // minus marks a check of another sort. Captions are left out and tested separately below.
    auto describe = [](const std::vector<TRequestFieldCheck>& checks) {
        QStringList out;
        for (const TRequestFieldCheck& c : checks)
            out << c.field + (c.check == TRequestCheck::Required ? QStringLiteral("+") : QStringLiteral("-"));
        // Sorting takes the order of declaration out of the comparison. A field declared twice
        // still shows, because its entry would appear twice.
        out.sort();
        return out.join(QLatin1Char(' '));
    };
    struct Case
    {
        const char* name;
        // The page is part of the row because the cases span orders 40, 41 and 48, whose lists
        // differ. A single request of order 41 has no START_DATE entry, while that of order 40
        // does.
        TRequestPage page;
        // What isn't named keeps its default, so a row that mentions no filled field describes a
        // request where account, section and identifier are all empty.
        TRequestCheckInput in;
        const char* checks;
    };
    // Kind L of version 6 shows how filled fields steer the checks. With nothing filled, account
    // and section are required. An identifier turns both into minus and makes section_id required.
    // An account keeps both required and adds section_id with a minus.
    const Case cases[] = {
        {"base once", kBase, {.kind = K('1'), .periodItem = piOnce}, "END_DATE+ REP_FORM+ SECTION_T- START_DATE-"},
        {"41 once", {QStringLiteral("41"), 0}, {.kind = K('1'), .periodItem = piOnce},
         "END_DATE+ REP_FORM+ SECTION_T-"},
        {"base daily", kBase, {.kind = K('1'), .periodItem = piDaily},
         "END_DATE- REP_FORM+ SECTION_T- START_DATE-"},
        // Order 48 hides the periodicity: no item is ever selected, and both dates stay open.
        {"48 no periodicity", {QStringLiteral("48"), 1}, {.kind = K('1'), .periodItem = -1},
         "END_DATE+ REP_FORM+ SECTION_T-"},
        {"40_1 kind 1", V(1), {.kind = K('1'), .periodItem = piOnce},
         "END_DATE+ OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- SECURITY_C- START_DATE-"},
        {"40_2 kind 8", V(2), {.kind = K('8'), .periodItem = piOnce},
         "END_DATE+ OPEN_CLOSE- PERSON_C- Quantity+ REP_FORM+ SECTION_T- START_DATE-"},
        {"40_4 A, LACP", V(4), {.kind = K('A'), .periodItem = piOnce, .accountLacp = true},
         "END_DATE+ OPEN_CLOSE- PERSON_C- Quantity+ REP_FORM+ SECTION_T- START_DATE-"},
        {"40_5 K, SWIFT", V(5), {.kind = K('K'), .periodItem = piOnce, .outputItem = oiSwift},
         "END_DATE+ OPEN_CLOSE- PERSON_C- Quantity- REP_FORM+ SECTION_T- START_DATE- client_name- destination- "
         "jury_addr- post_addr- reg_document-"},
        {"40_6 8 nothing filled", V(6), {.kind = K('8'), .periodItem = piOnce, .outputItem = oiEmail},
         "END_DATE+ FULL+ ON_FINISH+ OPEN_CLOSE- PERIOD+ PERSON_C- Quantity+ REP_FORM+ SECTION_C- SECTION_T- "
         "SEC_LIST+ SECURITY_C+ START_DATE- client_name- destination- jury_addr- post_addr- reciv_bik- "
         "reg_document-"},
        {"40_6 4 by identifier", V(6), {.kind = K('4'), .periodItem = piDaily, .outputItem = oiSwift,
                                        .sectionIdFilled = true},
         "DEPO_ACC_C- END_DATE- OPEN_CLOSE- PERSON_C- Quantity- REP_FORM+ SECTION_C- SECTION_T- SEC_LIST+ "
         "SECURITY_C- START_DATE- client_name- destination- jury_addr- post_addr- reg_document-"},
        {"40_6 L all empty", V(6), {.kind = K('L'), .periodItem = piDaily, .outputItem = oiSwift},
         "DEPO_ACC_C+ END_DATE- OPEN_CLOSE- PERSON_C- Quantity- REP_FORM+ SECTION_C+ SECTION_T- SEC_LIST+ "
         "SECURITY_C- START_DATE- client_name- destination- jury_addr- post_addr- reg_document-"},
        {"40_6 L by identifier", V(6), {.kind = K('L'), .periodItem = piDaily, .outputItem = oiSwift,
                                        .sectionIdFilled = true},
         "DEPO_ACC_C- END_DATE- OPEN_CLOSE- PERSON_C- Quantity- REP_FORM+ SECTION_C- SECTION_T- SEC_LIST+ "
         "SECURITY_C- START_DATE- client_name- destination- jury_addr- post_addr- reg_document- section_id+"},
        {"40_6 L by account", V(6), {.kind = K('L'), .periodItem = piDaily, .outputItem = oiSwift,
                                     .accountFilled = true},
         "DEPO_ACC_C+ END_DATE- OPEN_CLOSE- PERSON_C- Quantity- REP_FORM+ SECTION_C+ SECTION_T- SEC_LIST+ "
         "SECURITY_C- START_DATE- client_name- destination- jury_addr- post_addr- reg_document- section_id-"},
        {"40_6 M monthly", V(6), {.kind = K('M'), .periodItem = piMonthly, .outputItem = oiEmail},
         "DEPO_ACC_C+ END_DATE+ OPEN_CLOSE- PERSON_C- Quantity- REP_FORM+ SECTION_C- SECTION_T- SEC_LIST+ "
         "SECURITY_C- START_DATE- client_name- destination- jury_addr- post_addr- reciv_bik- reg_document- "
         "section_id-"},
    };
    // The expected text goes through the same sort, so rows may list fields in whatever order
    // reads best. Sorting by hand would be error-prone, as capitals come before small letters.
    auto sorted = [](const char* text) {
        QStringList fields = QString::fromLatin1(text).split(QLatin1Char(' '));
        fields.sort();
        return fields.join(QLatin1Char(' '));
    };
    // A field missing from the result, an extra one, or a sign that differs fails the row. The
    // message shows both lists in full.
    for (const Case& c : cases)
        EXPECT_EQ(describe(RequestFieldChecks(c.page, c.in)), sorted(c.checks)) << c.name;
    // The captions of order 40 depend on the version and differ by one comma: version 6 writes
    // none before the last word, version 1 does. The table above can't see this.
    const auto once6 = RequestFieldChecks(V(6), {.kind = K('1'), .periodItem = piOnce});
    const auto end = std::find_if(once6.begin(), once6.end(), [](const auto& c) { return c.field == "END_DATE"; });
    // The iterator is dereferenced next, so the test has to stop here if the field isn't declared.
    ASSERT_NE(end, once6.end());
    EXPECT_EQ(end->caption, QStringLiteral("Отчётный период по"));
    const auto once1 = RequestFieldChecks(V(1), {.kind = K('1'), .periodItem = piOnce});
    EXPECT_EQ(std::find_if(once1.begin(), once1.end(), [](const auto& c) { return c.field == "END_DATE"; })->caption,
              QStringLiteral("Отчётный период, по"));
}

TEST(RequestRulesTest, OrderFortySixWantsAnIdentifierOrAnAccountAndSection)
{
    // The flags are account, section and identifier, in that order. Kinds 8, K and A are content
    // with an identifier or an account, so K with just a section fails. Kinds 4 and 5 need an
    // identifier or both account and section. Kind 1 has no such demand.
    const std::tuple<char, bool, bool, bool, const char*> cases[] = {
        {'8', false, false, false, "Если не заполнен идентификатора раздела, то должен быть указан номер счета депо"},
        {'K', false, true, false, "Если не заполнен идентификатора раздела, то должен быть указан номер счета депо"},
        {'A', false, false, true, ""},
        {'A', true, false, false, ""},
        {'4', true, false, false, "Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо"},
        {'5', false, true, false, "Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо"},
        {'5', true, true, false, ""},
        {'4', false, false, true, ""},
        {'1', false, false, false, ""},
    };
    // An empty text means that there is no error. The texts are Cyrillic bytes in UTF-8, so they
    // are decoded with fromUtf8, not fromLatin1.
    for (const auto& [kind, account, section, identifier, error] : cases)
        EXPECT_EQ(Order40_6AccountError(K(kind), account, section, identifier), QString::fromUtf8(error))
            << kind << account << section << identifier;
    // The check compares days: an end on 21.06 is after an execution on 20.06 at 09:00, and an end
    // on 20.06 isn't.
    EXPECT_TRUE(EndAfterExecution(piOnce, QDate(2026, 6, 21), At(2026, 6, 20, 9)));
    EXPECT_FALSE(EndAfterExecution(piOnce, QDate(2026, 6, 20), At(2026, 6, 20, 9)));
    // The same dates pass with a daily periodicity, since the limit concerns single requests.
    EXPECT_FALSE(EndAfterExecution(piDaily, QDate(2026, 6, 21), At(2026, 6, 20, 9)));
    // Without an execution date there is nothing to compare with, so no error is raised.
    EXPECT_FALSE(EndAfterExecution(piOnce, QDate(2026, 6, 21), QDateTime()));
    // Pins the message with both values in their places: the section type first, then the kind
    // inside the angle quotes.
    EXPECT_EQ(SectionTypeNotAllowedMessage(QStringLiteral("TR"), K('L')),
              QStringLiteral("По указанному в поручении типу раздела TR подача запроса вида «L» не допускается"));
}

TEST(RequestRulesTest, TheAddressRuleAcceptsWhatThePatternAccepts)
{
    // Guards the pattern against an accidental edit that the samples below might miss. A
    // deliberate change of its length has to update this number.
    EXPECT_EQ(EmailPattern().size(), 152);
    // The rejected rows mark the limits: no dot at either end of the local part, no two dots in a
    // row, no hyphen opening the domain, and at least two letters after the last dot. Surrounding
    // text counts too, so a trailing space or a second address after a semicolon fails. Cyrillic
    // passes in both cases of letters.
    const std::pair<const char*, bool> cases[] = {
        {"ivanov@bank.ru", true},
        {"Ivan.Petrov@Mail.Bank.COM", true},
        {"o'brien+report@bank.ru", true},
        {"отчеты@банк.рф", true},
        {"ОТЧЕТЫ@БАНК.РФ", true},
        {"first_last-1@sub-domain.example.org", true},
        {"ivanov.@bank.ru", false},
        {".ivanov@bank.ru", false},
        {"ivanov@bankru", false},
        {"ivanov@bank.r", false},
        {"ivanov..petrov@bank.ru", false},
        {"ivanov@-bank.ru", false},
        {"ivanov bank.ru", false},
        {"ivanov@bank.ru ", false},
        {"", false},
        {"a@b.ru; c@d.ru", false},
    };
    // The addresses hold Cyrillic in UTF-8. Reading them as Latin-1 would turn each such letter
    // into two characters and test something else.
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(IsValidEmail(QString::fromUtf8(address)), valid) << address;
    // The space after the colon stays even when no address follows it.
    EXPECT_EQ(InvalidEmailMessage(QString()), QStringLiteral("Не корректный адрес: "));
    // In version 4 the field stays closed even for SWIFT. From version 5 it opens for SWIFT and
    // FileAct, and the loop goes through the six forms to show that the other four keep it closed.
    EXPECT_FALSE(RecivBikEnabled(V(4), oiSwift));
    for (int item = 0; item < 6; ++item)
        EXPECT_EQ(RecivBikEnabled(V(5), item), item == oiSwift || item == oiFileAct) << item;
}

TEST(RequestRulesTest, OrderFortyOneOpensItsControlsByKindPeriodAndVersion)
{
    // Compared with the rows of order 40, the receiver is fixed and the editable flag is added,
    // because in order 41 the result depends on whether the request can be edited.
    struct Case
    {
        const char* name;
        int version;
        char kind;
        int output, period;
        // Compare "41_4 1 once" with its read-only twin: when editable, the kind clears makeTrans,
        // hides the move panel and sets the list to "A"; when read-only, the stored values stay.
        // Selections don't follow this: "41_2 M read-only" still moves the period from 1 to 3.
        bool editable;
        // Expected: enabled items as '1'/'0', the selections and the states.
        const char* outputEnabled;
        // Kind V of version 5 closes item 2 ("110111"). If that was the selection, the result is
        // -1, not a neighbouring item, so the user has to choose again. Paper, item 0, is kept.
        int newOutput;
        const char* periodEnabled;
        // The version matters for the same kind: K monthly keeps item 3 in version 5, where the
        // flags are "1111", and falls back to 0 in version 6, where they are "1100".
        int newPeriod;
        // servicePlace and clearServicePlace go in opposition in these rows: version 1 shows the
        // panel and keeps its value, the later versions hide it and ask for the value to be
        // cleared. inclBal may be locked either way: checked for K from version 4, unchecked for
        // V.
        bool servicePlace, clearServicePlace, repWhenMove, makeTrans, endOperDay, onFinish, inclBalEnabled, inclBal;
        const char* secList;
    };
    // Stored before: MAKE_TRANS and ON_FINISH checked, incl_bal not, the securities list "G".
    const Case cases[] = {
        {"41_1 K: nothing of its own", 1, 'K', 0, -1, true, "111", 0, "1111", -1, true, false, true, true, true, true,
         true, false, "G"},
        {"41_2 1 daily", 2, '1', 0, 1, true, "111", 0, "1111", 1, false, true, true, true, true, true, true, false,
         "A"},
        {"41_2 K", 2, 'K', 0, 1, true, "111", 0, "1111", 1, false, true, false, false, true, true, true, false, "A"},
        {"41_2 V weekly", 2, 'V', 0, 2, true, "111", 0, "1000", 0, false, true, false, false, true, true, true,
         false, "A"},
        {"41_2 D paper, once", 2, 'D', 0, -1, true, "011", 1, "0110", 1, false, true, true, true, true, true, true,
         false, "A"},
        {"41_2 M read-only", 2, 'M', 2, 1, false, "111", 2, "0001", 3, false, true, true, true, true, true, true,
         false, "G"},
        {"41_2 3 once", 2, '3', 0, 0, true, "111", 0, "1111", 0, false, true, true, true, true, true, true, false,
         "A"},
        {"41_4 B", 4, 'B', 0, 0, true, "011", 1, "0100", 1, false, true, false, true, false, false, true, false, "A"},
        {"41_4 K weekly", 4, 'K', 0, 2, true, "111", 0, "1111", 2, false, true, false, false, true, true, false, true,
         "A"},
        {"41_4 V", 4, 'V', 1, 0, true, "111", 1, "1000", 0, false, true, false, false, true, true, false, false,
         "A"},
        {"41_4 1 once", 4, '1', 0, 0, true, "111", 0, "1111", 0, false, true, false, false, true, true, true, false,
         "A"},
        {"41_4 1 weekly", 4, '1', 0, 2, true, "111", 0, "1111", 2, false, true, true, true, true, true, true, false,
         "A"},
        {"41_4 1 once, read-only", 4, '1', 0, 0, false, "111", 0, "1111", 0, false, true, true, true, true, true,
         true, false, "G"},
        {"41_5 V SWIFT", 5, 'V', 2, 0, true, "110111", -1, "1000", 0, false, true, false, false, true, true, false,
         false, "A"},
        {"41_5 V paper", 5, 'V', 0, 0, true, "110111", 0, "1000", 0, false, true, false, false, true, true, false,
         false, "A"},
        {"41_5 B", 5, 'B', 5, 1, true, "011111", 5, "0100", 1, false, true, false, true, false, false, true, false,
         "A"},
        {"41_6 K monthly", 6, 'K', 0, 3, true, "111111", 0, "1100", 0, false, true, false, false, true, true, false,
         true, "A"},
        {"41_5 K monthly", 5, 'K', 0, 3, true, "111111", 0, "1111", 3, false, true, false, false, true, true, false,
         true, "A"},
    };
    // As in the test of order 40, the length of the string also proves the number of items, three
    // or six.
    auto bits = [](const std::vector<bool>& v) {
        QString s;
        for (bool b : v)
            s += b ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    for (const Case& c : cases) {
        // makeTrans and onFinish start checked and inclBal unchecked, so clearing the first two or
        // setting the last is visible in the result. A value that happened to match the start
        // would prove nothing.
        TRequestControlsInput in{.kind = K(c.kind), .receiver = QStringLiteral("PART00000001"),
                                 .outputItem = c.output, .periodItem = c.period, .dparam = false, .zeroSec = false,
                                 .onFinish = true, .secList = QStringLiteral("G"), .editable = c.editable,
                                 .makeTrans = true, .inclBal = false};
        const TRequestControls r = SetupRequestKindControls({QStringLiteral("41"), c.version}, in);
        EXPECT_EQ(bits(r.outputEnabled), QString::fromLatin1(c.outputEnabled)) << c.name;
        EXPECT_EQ(r.outputItem, c.newOutput) << c.name;
        EXPECT_EQ(bits(r.periodEnabled), QString::fromLatin1(c.periodEnabled)) << c.name;
        EXPECT_EQ(r.periodItem, c.newPeriod) << c.name;
        EXPECT_EQ(r.servicePlacePanel, c.servicePlace) << c.name;
        EXPECT_EQ(r.clearServicePlace, c.clearServicePlace) << c.name;
        EXPECT_EQ(r.repWhenMovePanel, c.repWhenMove) << c.name;
        EXPECT_EQ(r.makeTrans, c.makeTrans) << c.name;
        EXPECT_EQ(r.endOperDayPanel, c.endOperDay) << c.name;
        EXPECT_EQ(r.onFinish, c.onFinish) << c.name;
        EXPECT_EQ(r.inclBalEnabled, c.inclBalEnabled) << c.name;
        EXPECT_EQ(r.inclBal, c.inclBal) << c.name;
        EXPECT_EQ(r.secList, QString::fromLatin1(c.secList)) << c.name;
        // Order 40's own controls stay as order 41 never touches them.
        EXPECT_TRUE(r.regDatePanel && r.dparamEnabled && r.zeroSecEnabled) << c.name;
    }
}

// Order 41 declares its checks by version, kind, periodicity and output form, and from version 6
// also by which of account, section and identifier are filled.
TEST(RequestRulesTest, OrderFortyOneDeclaresItsChecksByKindAndWhatIsFilled)
{
    auto describe = [](const std::vector<TRequestFieldCheck>& checks) {
        QStringList out;
        for (const TRequestFieldCheck& c : checks)
            out << c.field + (c.check == TRequestCheck::Required ? QStringLiteral("+") : QStringLiteral("-"));
        out.sort();
        return out.join(QLatin1Char(' '));
    };
    auto sorted = [](const char* text) {
        QStringList fields = QString::fromLatin1(text).split(QLatin1Char(' '));
        fields.sort();
        return fields.join(QLatin1Char(' '));
    };
    // Builds pages of order 41, as V does for order 40.
    auto P = [](int version) { return TRequestPage{QStringLiteral("41"), version}; };
    struct Case
    {
        const char* name;
        int version;
        TRequestCheckInput in;
        const char* checks;
    };
    // From version 5 the output form decides on reciv_bik: it is declared for paper and e-mail and
    // left out for SWIFT and FileAct. In version 6, kind B shows DEPO_ACC_C required once the
    // account is filled, and K with an identifier shows it with a minus and without section_id.
    const Case cases[] = {
        {"41_1 once", 1, {.kind = K('1'), .periodItem = piOnce}, "END_DATE+ REP_FORM+ SECTION_T-"},
        {"41_2 1 once", 2, {.kind = K('1'), .periodItem = piOnce},
         "END_DATE+ OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- START_DATE+"},
        {"41_2 5 weekly", 2, {.kind = K('5'), .periodItem = piWeekly},
         "END_DATE- OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_T- START_DATE-"},
        {"41_5 B SWIFT", 5, {.kind = K('B'), .periodItem = piDaily, .outputItem = oiSwift},
         "END_DATE- OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- START_DATE- destination-"},
        {"41_5 1 e-mail", 5, {.kind = K('1'), .periodItem = piOnce, .outputItem = oiEmail},
         "END_DATE+ OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- START_DATE+ destination- reciv_bik-"},
        {"41_6 5 nothing filled", 6, {.kind = K('5'), .periodItem = piOnce, .outputItem = oiFileAct},
         "END_DATE+ OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- SEC_LIST+ SECURITY_C- START_DATE+ "
         "destination-"},
        {"41_6 6 account", 6, {.kind = K('6'), .periodItem = piOnce, .outputItem = oiPaper, .accountFilled = true},
         "END_DATE+ OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C+ SECTION_T- SEC_LIST+ SECURITY_C+ START_DATE+ "
         "destination- reciv_bik- section_id-"},
        {"41_6 K identifier", 6, {.kind = K('K'), .periodItem = piOnce, .outputItem = oiPaper, .sectionIdFilled = true},
         "DEPO_ACC_C- END_DATE+ OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- SEC_LIST+ START_DATE+ "
         "destination- reciv_bik-"},
        {"41_6 B account", 6, {.kind = K('B'), .periodItem = piDaily, .outputItem = oiEmail, .accountFilled = true},
         "DEPO_ACC_C+ END_DATE- OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- SEC_LIST+ SECURITY_C- "
         "START_DATE- destination- reciv_bik- section_id-"},
        {"41_6 3", 6, {.kind = K('3'), .periodItem = piOnce, .outputItem = oiEmail},
         "DEPO_ACC_C- END_DATE+ OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- SEC_LIST+ START_DATE+ "
         "destination- reciv_bik- section_id-"},
        {"41_6 4 section only", 6, {.kind = K('4'), .periodItem = piOnce, .outputItem = oiEmail, .sectionFilled = true},
         "DEPO_ACC_C+ END_DATE+ OPEN_CLOSE- PERSON_C- REP_FORM+ SECTION_C- SECTION_T- SEC_LIST+ SECURITY_C+ "
         "START_DATE+ destination- reciv_bik- section_id-"},
    };
    // The kinds of version 6 need not declare the same fields: kinds 5 and 6 have no DEPO_ACC_C
    // entry here, whereas K, B, 3 and 4 have one. An absent field and a field with a minus are
    // different results.
    for (const Case& c : cases)
        EXPECT_EQ(describe(RequestFieldChecks(P(c.version), c.in)), sorted(c.checks)) << c.name;
    const auto once = RequestFieldChecks(P(2), {.kind = K('1'), .periodItem = piOnce});
    // Version 2 requires the start date of a single request, which order 40 lists with a minus.
    // Its caption is spelled with "е" where order 40 has "ё", and the exact comparison keeps the
    // two apart.
    const auto start = std::find_if(once.begin(), once.end(), [](const auto& c) { return c.field == "START_DATE"; });
    ASSERT_NE(start, once.end());
    EXPECT_EQ(start->caption, QStringLiteral("Отчетный период c"));
    // Order 41 gains the three extra forms at version 5, the same step as order 40.
    EXPECT_EQ(OutputItemCount(P(4)), 3);
    EXPECT_EQ(OutputItemCount(P(5)), 6);
    // These two forms are the ones for which the table above declares no reciv_bik check: where
    // the field is open, that check is absent.
    for (int item = 0; item < 6; ++item)
        EXPECT_EQ(RecivBikEnabled(P(5), item), item == oiSwift || item == oiFileAct) << item;
}

TEST(RequestRulesTest, OrderFortyOneSixWantsAnIdentifierOrTheAccountItsKindNeeds)
{
    const char* either = "Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо";
    const char* account = "Если не заполнен идентификатора раздела, то должен быть указан номер счета депо";
    // The last flag tells which field the error belongs to. For kinds 5 and 6 it is true whichever
    // half is missing, the section or the account; for K the error isn't on the section. Kind 4
    // passes with the account alone, though order 40 refuses the same input.
    const std::tuple<char, bool, bool, bool, const char*, bool> cases[] = {
        {'5', true, false, false, either, true},   {'6', false, true, false, either, true},
        {'5', true, true, false, "", false},       {'6', false, false, true, "", false},
        {'K', false, false, false, account, false}, {'K', false, true, false, account, false},
        {'K', true, false, false, "", false},      {'K', false, false, true, "", false},
        {'1', false, false, false, "", false},     {'4', true, false, false, "", false},
    };
    for (const auto& [kind, acc, section, identifier, text, onSection] : cases) {
        // Text and position come back together. With an empty text the flag is expected to be
        // false, so a request without an error points at no field.
        const TAccountError error = Order41_6AccountError(K(kind), acc, section, identifier);
        EXPECT_EQ(error.text, QString::fromUtf8(text)) << kind << acc << section << identifier;
        EXPECT_EQ(error.onSection, onSection) << kind << acc << section << identifier;
    }
}

TEST(RequestRulesTest, OrderFortyTwoClosesWhatItsKindDoesNotAskAbout)
{
    // Order 42 returns names of controls to close, in place of the separate flags that orders 40
    // and 41 use.
    struct Case
    {
        const char* name;
        int version;
        char kind;
        int output;
        bool editable;
        // The stored value. For kind 8 of version 5 an empty one becomes "Y", while a stored "N"
        // is kept, so the rule supplies a default and doesn't override a choice. For kind 1 it
        // stays empty.
        const char* accWithSec;
        // Expected: the controls closed (sorted), the output form, the end date today, acc_with_sec.
        const char* off;
        int newOutput;
        // True in one row: kind S while the request is editable. Its read-only twin closes the
        // same controls but leaves the date, so opening a stored request doesn't alter it.
        bool endToday;
        const char* newAccWithSec;
    };
    // Kind 6 is the one row that leaves edSTART_DATE open; even an unknown kind closes it. SWIFT
    // isn't offered, so a stored item 2 is replaced: by 0 in version 1 and by 1 in version 3.
    const Case cases[] = {
        {"42_1 1", 1, '1', 2, true, "", "edSTART_DATE pnlAccountNo pnlOpenClose pnlRazdel pnlSecCode pnlServicePlace",
         0, false, ""},
        {"42_1 3", 1, '3', 0, true, "", "edSTART_DATE pnlDeponent pnlOpenClose pnlRazdel pnlSecCode pnlServicePlace",
         0, false, ""},
        {"42_1 4", 1, '4', 0, true, "", "edSTART_DATE pnlDeponent pnlOpenClose pnlSecCode pnlServicePlace", 0, false,
         ""},
        {"42_1 5", 1, '5', 0, true, "", "edSTART_DATE pnlDeponent pnlOpenClose pnlServicePlace", 0, false, ""},
        {"42_1 6", 1, '6', 1, true, "", "pnlOpenClose pnlRazdel pnlSecCode pnlServicePlace", 1, false, ""},
        {"42_1 other", 1, '9', 0, true, "", "edSTART_DATE", 0, false, ""},
        {"42_2 8", 2, '8', 0, true, "", "edSTART_DATE plnReferenceCode", 0, false, ""},
        {"42_2 S", 2, 'S', 0, true, "",
         "edSTART_DATE pnlDeponent pnlOpenClose pnlPeriod pnlRazdel pnlRegDate pnlRepWhenMove pnlSecCode "
         "pnlServicePlace",
         0, true, ""},
        {"42_2 S read-only", 2, 'S', 0, false, "",
         "edSTART_DATE pnlDeponent pnlOpenClose pnlPeriod pnlRazdel pnlRegDate pnlRepWhenMove pnlSecCode "
         "pnlServicePlace",
         0, false, ""},
        {"42_3 SWIFT as e-mail", 3, '1', 2, true, "",
         "edSTART_DATE plnReferenceCode pnlAccountNo pnlOpenClose pnlRazdel pnlSecCode pnlServicePlace", 1, false, ""},
        {"42_5 8", 5, '8', 3, true, "", "edSTART_DATE plnReferenceCode pnlRazdel pnlSecCode pnlServicePlace", 3, false,
         "Y"},
        {"42_5 8 stored N", 5, '8', 3, true, "N", "edSTART_DATE plnReferenceCode pnlRazdel pnlSecCode pnlServicePlace",
         3, false, "N"},
        {"42_5 1", 5, '1', 5, true, "",
         "edSTART_DATE plnReferenceCode pnlAccountNo pnlOpenClose pnlRazdel pnlSecCode pnlServicePlace", 5, false,
         ""},
    };
    for (const Case& c : cases) {
        // The periodicity is given as weekly in each row so that the -1 expected below proves that
        // the rule cleared it.
        TRequestControlsInput in{.kind = K(c.kind), .outputItem = c.output, .periodItem = piWeekly,
                                 .editable = c.editable, .accWithSec = QString::fromLatin1(c.accWithSec)};
        const TRequestControls r = SetupRequestKindControls({QStringLiteral("42"), c.version}, in);
        // A copy is sorted because the result is const. The expected text isn't sorted by the
        // test, so its names must be written in alphabetical order.
        QStringList off = r.controlsOff;
        off.sort();
        EXPECT_EQ(off.join(QLatin1Char(' ')), QString::fromLatin1(c.off)) << c.name;
        EXPECT_EQ(r.outputItem, c.newOutput) << c.name;
        EXPECT_FALSE(r.outputEnabled[oiSwift]) << c.name;
        EXPECT_EQ(r.periodItem, -1) << c.name;
        // Besides having no selection, the periodicity has no enabled item left, so the user can't
        // pick one either.
        EXPECT_EQ(std::count(r.periodEnabled.begin(), r.periodEnabled.end(), true), 0) << c.name;
        EXPECT_EQ(r.endToday, c.endToday) << c.name;
        EXPECT_EQ(r.accWithSec, QString::fromLatin1(c.newAccWithSec)) << c.name;
    }
    // Order 42 gets its six forms at version 4, one version earlier than orders 40 and 41. The
    // next two checks mark the boundary.
    const TRequestPage v4{QStringLiteral("42"), 4};
    EXPECT_EQ(OutputItemCount(v4), 6);
    EXPECT_EQ(OutputItemCount({QStringLiteral("42"), 3}), 3);
    // SWIFT is closed throughout order 42, which leaves FileAct as the one form that opens
    // reciv_bik.
    for (int item = 0; item < 6; ++item)
        EXPECT_EQ(RecivBikEnabled(v4, item), item == oiFileAct) << item;
}

TEST(RequestRulesTest, OrderFortyTwoAlwaysWantsTheEndDateAndTheDestinationForRequisitesOnly)
{
    // Returns a pointer into the vector it is given, or nullptr if the field isn't declared. The
    // pointer is valid while that vector lives, so callers that read through it first keep the
    // checks in a variable.
    auto find = [](const std::vector<TRequestFieldCheck>& checks, const char* field) -> const TRequestFieldCheck* {
        for (const TRequestFieldCheck& c : checks)
            if (c.field == QLatin1String(field))
                return &c;
        return nullptr;
    };
    const TRequestPage v4{QStringLiteral("42"), 4};
    // Kinds 1 and S represent the requests about requisites; 6 is the exception, without
    // destination and start date checks.
    for (const char kind : {'1', '6', 'S'}) {
        // The periodicity is -1, as the controls of order 42 leave it, and the end date must still
        // be required.
        const auto checks = RequestFieldChecks(v4, {.kind = K(kind), .periodItem = -1, .outputItem = oiEmail});
        const TRequestFieldCheck* end = find(checks, "END_DATE");
        // The pointer is read on the next lines, so a missing check has to end the test here.
        ASSERT_NE(end, nullptr) << kind;
        EXPECT_EQ(end->check, TRequestCheck::Required) << kind;
        EXPECT_EQ(end->caption, QStringLiteral("Отчетный период по")) << kind;
        const TRequestFieldCheck* destination = find(checks, "destination");
        EXPECT_EQ(destination != nullptr, kind != '6') << kind;
        if (destination)
            EXPECT_EQ(destination->caption, QStringLiteral("Назначение б. реквизитов"));
        // The start date is given for the requisites only.
        EXPECT_EQ(find(checks, "START_DATE") != nullptr, kind != '6') << kind;
        // The output form is e-mail, for which the field is closed, so its check is expected
        // whatever the kind.
        EXPECT_NE(find(checks, "reciv_bik"), nullptr) << kind;
    }
    // The temporary vector lasts until the end of the statement, which is enough because the
    // pointer is just compared with nullptr. FileAct opens the field, so there is no check for it.
    EXPECT_EQ(find(RequestFieldChecks(v4, {.kind = K('1'), .outputItem = oiFileAct}), "reciv_bik"), nullptr);
    // The destination check starts at version 4, together with the six output forms.
    EXPECT_EQ(find(RequestFieldChecks({QStringLiteral("42"), 3}, {.kind = K('1')}), "destination"), nullptr);
}

TEST(RequestRulesTest, OrdersFortyThreeAndFortyFourCloseTheirPanelsAndKeepTheSectionType)
{
    // Orders 43 and 44 report controls to open as well as to close, and both lists are compared in
    // full.
    struct Case
    {
        const char* name;
        const char* orderType;
        char kind;
        int output, period;
        // The lists may overlap: kind 2 of order 43 names pnlSecCode in both, so the final state
        // depends on which list is applied last.
        const char* on;
        // Written in alphabetical order, since the test sorts the result and not this text.
        const char* off;
        // Missing selections are filled in: output -1 becomes e-mail and period -1 becomes once.
        // Valid ones stay, such as weekly for kind 2. Order 44 also replaces SWIFT with e-mail.
        int newOutput, newPeriod;
    };
    // What order 43 closes even for an unknown kind. Kinds 1, 2 and 3 add pnlAccountNo, pnlSecCode
    // or both to it.
    const char* always43 = "edSTART_DATE pnlRegDate pnlRepWhenMove pnlSecList pnlServicePlace";
    const Case cases[] = {
        {"43 1", "43", '1', -1, -1, "", "edSTART_DATE pnlAccountNo pnlRegDate pnlRepWhenMove pnlSecCode pnlSecList "
                                         "pnlServicePlace", oiEmail, piOnce},
        {"43 2", "43", '2', 0, 2, "pnlAccountNo pnlSecCode", "edSTART_DATE pnlRegDate pnlRepWhenMove pnlSecCode "
                                                            "pnlSecList pnlServicePlace", 0, 2},
        {"43 3", "43", '3', 2, 0, "pnlAccountNo pnlSecCode", "edSTART_DATE pnlAccountNo pnlRegDate pnlRepWhenMove "
                                                            "pnlSecList pnlServicePlace", 2, 0},
        {"43 other", "43", '9', 1, 0, "pnlAccountNo pnlSecCode", always43, 1, 0},
        {"44 SWIFT", "44", '\0', oiSwift, -1, "", "pnlAccountNo pnlDeponent pnlOpenClose pnlSecCode pnlSecList "
                                                  "pnlServicePlace", oiEmail, piOnce},
        {"44 none", "44", '\0', -1, 3, "", "pnlAccountNo pnlDeponent pnlOpenClose pnlSecCode pnlSecList "
                                           "pnlServicePlace", oiEmail, 3},
    };
    // Takes the list by value, so sorting leaves the const result untouched.
    auto sorted = [](QStringList list) {
        list.sort();
        return list.join(QLatin1Char(' '));
    };
    for (const Case& c : cases) {
        TRequestControlsInput in{.kind = K(c.kind), .outputItem = c.output, .periodItem = c.period};
        const TRequestControls r = SetupRequestKindControls({QString::fromLatin1(c.orderType), 1}, in);
        EXPECT_EQ(sorted(r.controlsOn), QString::fromLatin1(c.on)) << c.name;
        EXPECT_EQ(sorted(r.controlsOff), QString::fromLatin1(c.off)) << c.name;
        EXPECT_EQ(r.outputItem, c.newOutput) << c.name;
        EXPECT_EQ(r.periodItem, c.newPeriod) << c.name;
    }
    // Version 3 with empty input: SWIFT is closed in order 44 without a kind or a selection being
    // given.
    EXPECT_FALSE(SetupRequestKindControls({QStringLiteral("44"), 3}, {}).outputEnabled[oiSwift]);

    // Unlike the helpers of the same name above, this one adds the caption after the sign. Entries
    // are joined with a bar because captions contain spaces.
    auto describe = [](const std::vector<TRequestFieldCheck>& checks) {
        QStringList out;
        for (const TRequestFieldCheck& c : checks)
            out << c.field + (c.check == TRequestCheck::Required ? QStringLiteral("+") : QStringLiteral("-")) + c.caption;
        out.sort();
        return out.join(QLatin1Char('|'));
    };
    // The end date is required even for a daily request, where order 40 lists it with a minus.
    // START_DATE carries no caption.
    EXPECT_EQ(describe(RequestFieldChecks({QStringLiteral("43"), 1}, {.kind = K('2'), .periodItem = piDaily})),
              QStringLiteral("END_DATE+Отчётный период, по|REP_FORM+Вид запроса|START_DATE-"));
    // Version 3 adds OPEN_CLOSE and PERSON_C to the list of version 1; the captions stay the same.
    EXPECT_EQ(describe(RequestFieldChecks({QStringLiteral("43"), 3}, {.kind = K('2'), .periodItem = piOnce})),
              QStringLiteral("END_DATE+Отчётный период, по|OPEN_CLOSE-|PERSON_C-|REP_FORM+Вид запроса|START_DATE-"));
    // Order 44 turns the usual pair round: the kind has a minus, and the start date is required
    // along with the end. Its captions have no comma, unlike those of order 43.
    EXPECT_EQ(describe(RequestFieldChecks({QStringLiteral("44"), 3}, {.periodItem = piWeekly})),
              QStringLiteral("END_DATE+Отчётный период по|REP_FORM-|START_DATE+Отчётный период с"));
}

TEST(RequestRulesTest, OrderFortyFourTakesItsPeriodFromTheExecutionAndChecksItTwice)
{
    const QDateTime execute = At(2026, 7, 1, 10);
    // With both dates empty and the last argument true, start and end take the execution day,
    // 01.07, without its time.
    TReportPeriodChange change = Order44Period(execute, {}, {}, true);
    EXPECT_EQ(change.start, QDate(2026, 7, 1));
    EXPECT_EQ(change.end, QDate(2026, 7, 1));
    // Dates already entered are kept, though June lies before the execution on 01.07: the rule
    // fills empty fields and doesn't correct filled ones.
    change = Order44Period(execute, QDate(2026, 6, 1), QDate(2026, 6, 30), true);
    EXPECT_FALSE(change.start || change.end);
    // With the last argument false, empty dates stay empty despite a valid execution.
    EXPECT_FALSE(Order44Period(execute, {}, {}, false).end);
    // An invalid execution gives nothing to copy, so the end stays unset rather than becoming an
    // invalid date.
    EXPECT_FALSE(Order44Period(QDateTime(), {}, {}, true).end);

    struct Case
    {
        int period;
        QDateTime start, end;
        QStringList errors;
    };
    // The execution is 01.07 at 10:00. A single request ending on 02.07 breaks the limit and one
    // ending on 01.07 doesn't; a weekly one may end on 02.07. In the last row 10.07 to 09.07
    // breaks both rules, so both messages are expected.
    const Case cases[] = {
        {piOnce, At(2026, 6, 1), At(2026, 7, 2), {Order44SingleEndMessage()}},
        {piOnce, At(2026, 6, 1), At(2026, 7, 1), {}},
        {piWeekly, At(2026, 6, 1), At(2026, 7, 2), {}},
        {piWeekly, At(2026, 6, 10), At(2026, 6, 9), {Order44PeriodOrderMessage()}},
        {piOnce, At(2026, 7, 10), At(2026, 7, 9), {Order44SingleEndMessage(), Order44PeriodOrderMessage()}},
    };
    // The lists are compared element by element, so the order counts: the message about the single
    // end comes before the one about the order of dates.
    for (const Case& c : cases)
        EXPECT_EQ(Order44PeriodErrors(c.period, c.start, c.end, execute), c.errors) << c.period;
    // The table above uses the message functions on both sides and would pass with altered
    // wording, so the text is pinned here.
    EXPECT_EQ(Order44SingleEndMessage(),
              QStringLiteral("При периодичности \"Единожды\" дата завершения отчётного периода не должна превышать "
                             "начальную дату исполнения поручения"));
}
