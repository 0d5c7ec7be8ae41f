// The rules of the payment requisites order over plain values: numbering,
// captions and questions, the buttons the action and the sets allow, and the
// page's own findings.
#include "pages/orders-accounts/payments/Order07Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

// A new order numbers its first set 2; a line's number is past every line of
// every set, even when a later set holds the highest.
TEST(Order07RulesTest, NumbersStartPastEverySetAndEveryLineOfTheDocument)
{
    // The inputs are the numbers already used in the document; the results are the highest of
    // them, not the next free ones. An empty document gives 1 and 1, so its first set becomes 2.
    // Sets 2, 5, 3 give 5: the largest counts, not the last.
    struct Case
    {
        std::vector<int> sets, lines;
        int reqId, reqSecId;
    } cases[] = {
        {{}, {}, 1, 1},
        {{2}, {}, 2, 1},
        {{2, 5, 3}, {1, 2}, 5, 2},
        // The first set's lines end at 2, the third set's go to 9.
        {{2, 3, 4}, {1, 2, 9, 4}, 4, 9},
    };
    for (const Case& c : cases) {
        const TOrder07Numbers numbers = Order07Numbers(c.sets, c.lines);
        EXPECT_EQ(numbers.reqId, c.reqId);
        EXPECT_EQ(numbers.reqSecId, c.reqSecId);
    }
    // The filter ties the lines to one set by its number, as the lines of all sets lie in one
    // table.
    EXPECT_EQ(Order07LinesFilter(7), QStringLiteral("pay_req_id = 7"));
}

TEST(Order07RulesTest, TheListNamesEachKindAndAsksBeforeDeletingIt)
{
    // "CL" has no wording of its own in these two functions: its caption is the bare code and its
    // question is the one for currency sets.
    const struct
    {
        const char* kind;
        QString caption, question;
    } cases[] = {
        {"R", QStringLiteral("Реквизиты в рублях"), QStringLiteral("Удалить набор рублевых реквизитов?")},
        {"C", QStringLiteral("Реквизиты в валюте"), QStringLiteral("Удалить набор валютных реквизитов?")},
        {"D", QStringLiteral("Дерегистрация реквизитов"),
         QStringLiteral("Удалить запись о дерегистрации банковских реквизитов?")},
        {"CL", QStringLiteral("CL"), QStringLiteral("Удалить набор валютных реквизитов?")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Order07KindCaption(QString::fromLatin1(c.kind)), c.caption);
        EXPECT_EQ(Order07DeleteQuestion(QString::fromLatin1(c.kind)), c.question);
    }
}

// Deregistration is offered only with "Внесение изменений" and never beside
// registration sets.
TEST(Order07RulesTest, DeregistrationOnlyWithChangeAndNeverMixed)
{
    // The kinds are those of the sets already in the list. An empty list leaves add and edit
    // allowed under either action. One "D" closes all four buttons, so a second deregistration
    // record cannot be added either.
    const struct
    {
        const char* action;
        QStringList kinds;
        bool add, edit, addCurrency, deregister;
    } cases[] = {
        {"I", {}, true, true, true, false},
        {"I", {QStringLiteral("R")}, true, true, true, false},
        {"C", {}, true, true, true, true},
        {"C", {QStringLiteral("R"), QStringLiteral("C")}, true, true, true, false},
        {"C", {QStringLiteral("D")}, false, false, false, false},
    };
    for (const auto& c : cases) {
        const TOrder07Buttons b = Order07Buttons(QString::fromLatin1(c.action), c.kinds);
        // Names the action and the kinds in a failure's output, since the checks in the loop look
        // alike for every row.
        SCOPED_TRACE(testing::Message() << c.action << " " << c.kinds.join(u',').toStdString());
        EXPECT_EQ(b.add, c.add);
        EXPECT_EQ(b.edit, c.edit);
        EXPECT_EQ(b.addCurrency, c.addCurrency);
        EXPECT_EQ(b.deregister, c.deregister);
    }
}

TEST(Order07RulesTest, ThePagesCheckFindsEachFaultOnItsControl)
{
    const QString anket = QStringLiteral("Код анкеты должен совпадать с кодом инициатора поручения");
    const QString none = QStringLiteral("Должна быть хотя бы одна строка с реквизитами");
    const QString action = QStringLiteral("Запись о дерегистрации банковских реквизитов допускается включать в "
                                          "поручение, только если производится «Внесение изменений»");
    const QString mixed = QStringLiteral("Не допускается одновременная Регистрация и Дерегистрация банковских реквизитов");
    using T = TOrder07Target;
    // Each row expects a complete list of findings, so an extra one fails as surely as a missing
    // one. In the last row "R" stands beside "D" under "C": the action is right, and only the
    // mixture is reported, on the list.
    const struct
    {
        const char* initiator;
        const char* anket;
        QStringList kinds;
        const char* action;
        std::vector<std::pair<QString, T>> findings;
    } cases[] = {
        {"MS01", "MS01", {QStringLiteral("R")}, "I", {}},
        {"MS01", "MS02", {QStringLiteral("R")}, "I", {{anket, T::AnketCode}}},
        // The depository itself may use any questionnaire.
        {"KVB000000000", "MS02", {QStringLiteral("R")}, "I", {}},
        {"MS01", "MS01", {}, "I", {{none, T::List}}},
        {"MS01", "MS01", {QStringLiteral("D")}, "C", {}},
        {"MS01", "MS01", {QStringLiteral("D")}, "I", {{action, T::Action}}},
        {"MS01", "MS01", {QStringLiteral("R"), QStringLiteral("D")}, "C", {{mixed, T::List}}},
    };
    for (const auto& c : cases) {
        // The findings are copied into pairs of text and target so that one comparison covers
        // both, and their order as well.
        std::vector<std::pair<QString, T>> found;
        for (const TOrder07Finding& f : Order07Findings(QString::fromLatin1(c.initiator), QString::fromLatin1(c.anket),
                                                        c.kinds, QString::fromLatin1(c.action)))
            found.emplace_back(f.text, f.target);
        EXPECT_EQ(found, c.findings) << c.anket << " " << c.kinds.join(u',').toStdString() << " " << c.action;
    }
    // The warning has the wording of the finding above but with carriage returns in place of two
    // spaces, so a change to one text has to be made in the other too.
    EXPECT_EQ(Order07DeregistrationActionWarning(),
              QStringLiteral("Запись о дерегистрации банковских реквизитов\rдопускается включать в поручение, только "
                             "если\rпроизводится «Внесение изменений»"));
}

// What the later versions allow by the destination: "14"/"17" take clearing
// sets only and may copy, "15" no ruble set, "13" (from 07_5) deregistration
// only; before 07_3 the destination changes nothing here.
TEST(Order07RulesTest, TheDestinationDecidesTheButtonsOfTheLaterVersions)
{
    // hasCurrent tells whether a set is selected. Without one, edit and copy are off, but deletion
    // differs: version 3 with "17" still allows it, while version 6 with "06" does not. Copying is
    // off for "06" in version 3 and on in version 5. Help comes with clearing in versions 4 and 6,
    // not in 3.
    struct Case
    {
        int version;
        const char* destination;
        bool hasCurrent;
        bool add, addCurrency, clearing, deregister, copy, edit, del, help;
    } cases[] = {
        {2, "14", true, true, true, false, false, false, true, true, false},
        {3, "06", true, true, true, false, false, false, true, true, false},
        {3, "14", true, false, false, true, false, true, true, true, false},
        {3, "17", false, false, false, true, false, false, false, true, false},
        {3, "15", true, false, true, false, false, false, true, true, false},
        {4, "17", true, false, false, true, false, true, true, true, true},
        {5, "13", true, false, false, false, true, false, true, true, false},
        {5, "06", true, true, true, false, false, true, true, true, false},
        {6, "06", false, true, true, false, false, false, false, false, false},
        {6, "14", true, false, false, true, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + c.destination);
        // The action is "I" and the list of kinds is empty in every row, so the differences come
        // from the version, the destination and the selection. Deregistration is open for "13" in
        // version 5 even under "I", which Order07Buttons refuses.
        const TOrder07DestButtons b =
            Order07DestinationButtons(c.version, QString::fromLatin1(c.destination), QStringLiteral("I"), {}, c.hasCurrent);
        EXPECT_EQ(b.add, c.add);
        EXPECT_EQ(b.addCurrency, c.addCurrency);
        EXPECT_EQ(b.clearing, c.clearing);
        EXPECT_EQ(b.deregister, c.deregister);
        EXPECT_EQ(b.copy, c.copy);
        EXPECT_EQ(b.edit, c.edit);
        EXPECT_EQ(b.del, c.del);
        EXPECT_EQ(b.help, c.help);
        // Being shown depends on the version alone, being enabled also on the destination: in
        // version 5 with "06" the deregistration button is visible but disabled.
        EXPECT_EQ(b.deregisterShown, c.version >= 5);
        EXPECT_EQ(b.clearingShown, c.version >= 3);
    }
}

// Only "14" entered or left resets the sets (and "13" from 07_5); between
// "14" and "17" nothing is asked; without sets or a previous value neither.
TEST(Order07RulesTest, EnteringOrLeavingClearingOrDeregistrationResetsTheSets)
{
    const QString clearing = QStringLiteral("Информация о введенных банковских реквизитах будет обнулена");
    const QString deregistration = QStringLiteral("Информация о дерегистрируемых банковских реквизитах будет обнулена");
    // The direction matters little, the codes matter much: "14" to "06" asks as "06" to "14" does,
    // but "17" to "06" asks nothing. Version 4 does not yet ask about "13", version 5 does. Going
    // from "13" to "14" gives two questions, first for what is left, then for what is entered.
    struct Case
    {
        int version;
        const char *prev, *next;
        bool hasSets;
        QStringList questions;
    } cases[] = {
        {3, "06", "14", true, {clearing}},
        {3, "14", "06", true, {clearing}},
        {3, "14", "17", true, {}},
        {3, "17", "14", true, {}},
        {3, "17", "06", true, {}},
        {3, "06", "14", false, {}},
        {3, "", "14", true, {}},
        {2, "06", "14", true, {}},
        {4, "06", "13", true, {}},
        {5, "06", "13", true, {deregistration}},
        {6, "13", "14", true, {deregistration, clearing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prev) + ">" + c.next);
        // An empty result means the change goes through without asking, so the rows with no
        // questions matter as much as the others.
        EXPECT_EQ(Order07ResetQuestions(c.version, QString::fromLatin1(c.prev), QString::fromLatin1(c.next), c.hasSets),
                  c.questions);
    }
}

TEST(Order07RulesTest, EachVersionShowsItsListAndKnowsItsKinds)
{
    // The version is the number after the underscore in the page's id.
    EXPECT_EQ(Order07Version(QStringLiteral("07_6")), 6);
    EXPECT_EQ(Order07Version(QStringLiteral("07_1")), 1);
    // Version 1 keeps its plain grid and version 2 its tree even for "14". The clearing list
    // appears in version 3 and the one for deregistration in version 5; until then "13" is shown
    // in the tree.
    EXPECT_EQ(Order07ListView(1, QStringLiteral("14")), TOrder07ListView::Grid);
    EXPECT_EQ(Order07ListView(2, QStringLiteral("14")), TOrder07ListView::Tree);
    EXPECT_EQ(Order07ListView(3, QStringLiteral("17")), TOrder07ListView::Clearing);
    EXPECT_EQ(Order07ListView(4, QStringLiteral("13")), TOrder07ListView::Tree);
    EXPECT_EQ(Order07ListView(5, QStringLiteral("13")), TOrder07ListView::Deregistration);
    // The same stored code is read differently by version. Version 1 takes "C" as a ruble set.
    // "CL" counts as currency until version 3 and "D" until version 5, where they become kinds of
    // their own.
    EXPECT_EQ(Order07KindOf(1, QStringLiteral("C")), TOrder07Kind::Ruble);
    EXPECT_EQ(Order07KindOf(2, QStringLiteral("C")), TOrder07Kind::Currency);
    EXPECT_EQ(Order07KindOf(2, QStringLiteral("CL")), TOrder07Kind::Currency);
    EXPECT_EQ(Order07KindOf(3, QStringLiteral("CL")), TOrder07Kind::Clearing);
    EXPECT_EQ(Order07KindOf(4, QStringLiteral("D")), TOrder07Kind::Currency);
    EXPECT_EQ(Order07KindOf(5, QStringLiteral("D")), TOrder07Kind::Deregistration);
    // The input has 17 characters; the first 16 are kept and the rest is dropped without a
    // finding.
    EXPECT_EQ(Order07CorporateCode(QStringLiteral("12345678901234567")), QStringLiteral("1234567890123456"));
}

TEST(Order07RulesTest, TheTreeLineOfASetNamesItsCurrencyAccountAndBank)
{
    // The currency is set to USD on purpose: a ruble set's caption has to say RUB whatever that
    // field holds. Members not named here are left at their defaults.
    const TOrder07SetTexts ruble{.propCurr = QStringLiteral("R"), .currency = QStringLiteral("USD"),
                                 .payAccount = QStringLiteral("40702810900000000001"),
                                 .bankAccount = QStringLiteral("123"), .bankBic = QStringLiteral("044525225"),
                                 .bicBik = QStringLiteral("X"), .bankName = QStringLiteral("Банк")};
    EXPECT_EQ(Order07SetCaption(2, ruble),
              QStringLiteral("Валюта:RUB  Счет №: 40702810900000000001  Банк: 044525225  Банк"));
    // From the same data version 3 also shows the bank account and bicBik, which version 2 leaves
    // out. They are added without a space: "123" after the payment account and "X" after the
    // bank's code.
    EXPECT_EQ(Order07SetCaption(3, ruble),
              QStringLiteral("Валюта:RUB  Счет №: 40702810900000000001123  Банк: 044525225X  Банк"));
    // A currency set takes its account and bank from the ow fields. The two parts of the bank's
    // name carry spaces at both ends, which must be trimmed so that one space stands between them.
    const TOrder07SetTexts currency{.propCurr = QStringLiteral("C"), .currency = QStringLiteral("USD"),
                                    .owAccount = QStringLiteral("ACC1"), .owSwift = QStringLiteral("CHASUS33"),
                                    .owBank1 = QStringLiteral(" JPMorgan "), .owBank2 = QStringLiteral(" Chase ")};
    EXPECT_EQ(Order07SetCaption(6, currency), QStringLiteral("Валюта:USD  Счет №: ACC1  Банк: CHASUS33  JPMorgan Chase"));
}

// The later versions' own findings: "13" needs no set but its removed
// destination; "08" one set; registration never mixed with deregistration.
TEST(Order07RulesTest, TheLaterVersionsFindWhatTheirSetsLack)
{
    const QString noSet = QStringLiteral("Должна быть хотя бы одна строка с реквизитами");
    const QString mixed = QStringLiteral("Не допускается одновременная Регистрация и Дерегистрация банковских реквизитов");
    const QString oneSet = QStringLiteral("Для 08 \"Назначения\" допустим только один блок с банковскими реквизитами");
    const QString noDel = QStringLiteral("Обязательное поле \"Назначение удаляемых реквизитов\" должно быть заполнено");
    // destinationDel matters for "13" from version 5 on: empty gives a finding, "06" gives none.
    // Version 4 with "13" and no sets reports nothing at all, neither the missing set nor the
    // missing destination. Under "08" a second set is refused even when the kinds may stand
    // together.
    struct Case
    {
        int version;
        const char* destination;
        QStringList kinds;
        const char* destinationDel;
        QStringList texts;
    } cases[] = {
        {2, "06", {}, "", {noSet}},
        {5, "13", {}, "", {noDel}},
        {5, "13", {QStringLiteral("D")}, "06", {}},
        {4, "13", {}, "", {}},
        {6, "08", {QStringLiteral("R"), QStringLiteral("C")}, "", {oneSet}},
        {6, "08", {QStringLiteral("R")}, "", {}},
        {6, "06", {QStringLiteral("R"), QStringLiteral("D")}, "", {mixed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        QStringList texts;
        // Only the texts are collected and compared; the control a finding belongs to is not
        // checked here.
        for (const TOrder07DestFinding& finding : Order07DestinationFindings(
                 c.version, QString::fromLatin1(c.destination), c.kinds, QString::fromLatin1(c.destinationDel)))
            texts << finding.text;
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(Order07Rules, ATreeHintShowsASetLineAlwaysAndASecuritiesCellOnlyWhenItIsCut)
{
    // The first two rows have the same widths and differ only in setLine, which shows that a set's
    // line skips the measuring. Rows three and four lie one unit apart, on either side of the
    // limit.
    const struct
    {
        bool setLine;
        int textWidth, columnWidth;
        bool shown;
    } cases[] = {
        {true, 10, 500, true},   // a set's line, short as it is
        {false, 10, 500, false}, // fits with room to spare
        {false, 94, 100, false}, // the last width that fits: 94 + 5 stays below 100
        {false, 95, 100, true},  // 95 + 5 reaches the column's edge
        {false, 300, 100, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Order07TreeHintShown(c.setLine, c.textWidth, c.columnWidth), c.shown)
            << c.setLine << " " << c.textWidth << " " << c.columnWidth;
}

TEST(Order07Rules, AHintLongerThanItsWidthBreaksAtSpaces)
{
    // The width function is passed in, so the test can count characters in place of pixels and
    // needs no font. The limits 20 and 10 below are therefore numbers of characters.
    const auto letters = [](const QString& line) { return int(line.size()); };
    // "Валюта:RUB Счет №:" has 18 characters; with a space and the account's 20 digits it would be
    // 39, so the break comes before the account, which fills its line exactly. The double space of
    // the caption becomes a single one.
    EXPECT_EQ(Order07HintLines(QStringLiteral("Валюта:RUB  Счет №: 40702810900000000001"), 20, letters),
              QStringLiteral("Валюта:RUB Счет №:\n40702810900000000001"));
    // A word wider than the limit keeps a line of its own, whole.
    EXPECT_EQ(Order07HintLines(QStringLiteral("a 123456789012345 b"), 10, letters),
              QStringLiteral("a\n123456789012345\nb"));
    // A text within the limit comes back on one line, with no break added at its end.
    EXPECT_EQ(Order07HintLines(QStringLiteral("short"), 10, letters), QStringLiteral("short"));
}
