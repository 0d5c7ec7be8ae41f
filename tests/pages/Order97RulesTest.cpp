// The decisions of order 97 over plain values: the grid texts of its codes,
// a new rule's and a new SWIFT setting's values, what the action, the send
// mode and the report group require or lock, the checks of a rule and of a
// SWIFT setting in their order, and the duplicate priorities of a list.
#include "pages/orders-operations/reports97/Order97Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// In use: report AS001 for orders 10 and 16 (SWIFT MT535 replaceable for 10),
// report GS001 for no order (SWIFT MT536).
TO97Config Config_Order97RulesTest()
{
    // The two AS001 rows share MT535 and differ in the last flag, so the same substitute is
    // accepted with order type 10 and refused with 16. GS001 has an empty order type, and the
    // checks below refuse it together with order type 10.
    return TO97Config({{"2", "10", "AS001", "MT535", true},
                       {"2", "16", "AS001", "MT535", false},
                       {"2", "", "GS001", "MT536", false}});
}

// Joins text and field, as in "... не менее 1 @priority", so one comparison proves both. An empty
// list gives a null string, which Qt counts as equal to "". Later errors do not show here; a test
// that cares about them looks at the size of the list.
QString First_Order97RulesTest(const std::vector<TO97Error>& errors)
{
    return errors.empty() ? QString() : errors.front().text + QStringLiteral(" @") + errors.front().field;
}

// One letter per state lets a test write several fields as a short string such as "oR-o" and see
// them together when a comparison fails.
const char* State_Order97RulesTest(TO97FieldState state)
{
    switch (state) {
    case TO97FieldState::Unchanged:
        return "-";
    case TO97FieldState::Optional:
        return "o";
    case TO97FieldState::Required:
        return "R";
    case TO97FieldState::Disabled:
        return "x";
    }
    // Reached for a value outside the enumerators. No expected string holds "?", so such a value
    // fails the test.
    return "?";
}

} // namespace

TEST(Order97RulesTest, TheGridShowsEachCodesTextAndAnUnknownCodeAsStored)
{
    EXPECT_EQ(Order97ReportGroupGridText("1"), "1 - все");
    EXPECT_EQ(Order97ReportGroupGridText("2"), "2 - указанные типы отчётов");
    // The code has to match as a whole: going by its first character would give the text of group
    // 1.
    EXPECT_EQ(Order97ReportGroupGridText("11"), "11 - счета за услуги и др.");
    // An unlisted code comes back unchanged, the empty one included. "12" and "1a" begin with the
    // known code 1 and show that a matching beginning is not enough.
    for (const char* stored : {"12", "0", "X", "", "1a"})
        EXPECT_EQ(Order97ReportGroupGridText(QString::fromLatin1(stored)), QString::fromLatin1(stored)) << stored;
    EXPECT_EQ(O97GridText(kO97SendModes, "4"), "4 - WEB-сервис");
    EXPECT_EQ(O97GridText(kO97OperTypes, "2"), "2 - не направлять");
    EXPECT_EQ(O97GridText(kO97SwiftOperTypes, "7"), "7");
    EXPECT_EQ(O97GridText(kO97Directions, "2"), "2 - зачисление");
    // The combo offers MAIL, the web service, SWIFT and SWIFT FileAct in this order.
    EXPECT_EQ(O97ComboValues(kO97SendModes), QStringList({"1", "4", "2", "3"}));
}

TEST(Order97RulesTest, ANewRuleComesLastWithMailAndANewSwiftSettingWithActionOne)
{
    const TO97NewRule rule = Order97NewRule(3);
    EXPECT_EQ(rule.priority, 3);
    EXPECT_EQ(rule.prolong, "N");
    EXPECT_EQ(rule.reportGroup, "1");
    EXPECT_EQ(rule.operType, "1");
    EXPECT_EQ(rule.sendMode, "1");
    // The starting values have to agree with the locks: send mode 1 disables the BIC and opens the
    // addresses. Such a rule still needs an address before it passes Order97RuleErrors.
    EXPECT_EQ(Order97BicOnChecks(rule.sendMode), TO97FieldState::Disabled);
    EXPECT_TRUE(Order97AddressesEditable(rule.sendMode));
    const TO97NewSwiftReport swift = Order97NewSwiftReport(1);
    EXPECT_EQ(swift.priority, 1);
    EXPECT_EQ(swift.prolong, "N");
    EXPECT_EQ(swift.operType, "1");
    // Both arguments count: true with 0 is a new row, while true with 2 and false with 0 are not.
    EXPECT_TRUE(Order97IsNewRow(true, 0));
    EXPECT_FALSE(Order97IsNewRow(true, 2));
    EXPECT_FALSE(Order97IsNewRow(false, 0));
}

TEST(Order97RulesTest, TheActionTheSendModeAndTheGroupRequireOrLockTheirFields)
{
    // Serves three tables: action holds an action, a send mode or a report group, and expected
    // holds the state letters in the order in which that table's loop joins them.
    struct Case
    {
        const char* action;
        const char* expected; // receiver, send mode, BIC, no-encryption; addresses deleted on leaving
    };
    // For action 1, "oR-o|keep" reads: receiver optional, send mode required, BIC left as it is,
    // no-encryption optional, addresses kept. Action 2 locks the four fields and is the one action
    // here whose leaving deletes the addresses.
    const Case actions[] = {
        {"", "----|keep"}, {"1", "oR-o|keep"}, {"2", "xxxx|delete"}, {"3", "RR-o|keep"}, {"4", "oR-o|keep"},
    };
    for (const Case& c : actions) {
        const TO97ActionDeps d = Order97ActionDeps(QString::fromLatin1(c.action));
        // The first letter is turned into a QString because two plain C strings cannot be joined
        // with +.
        const QString got = QString::fromLatin1(State_Order97RulesTest(d.receiver)) + State_Order97RulesTest(d.sendMode) +
                            State_Order97RulesTest(d.bic) + State_Order97RulesTest(d.noEncrypt) +
                            (Order97LeavingActionDeletesAddresses(QString::fromLatin1(c.action)) ? "|delete" : "|keep");
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << "action " << c.action;
    }
    // The BIC has one rule for the moment the send mode changes and another for the checks. They
    // differ for the empty mode, "Rx": required on the change, disabled on the checks. Modes 2 and
    // 3 require the BIC in both, 1 and 4 lock it in both.
    const Case modes[] = {
        // BIC on a change, BIC on the checks, addresses editable, deleted on leaving
        {"1", "xxe|keep"}, {"4", "xx.|delete"}, {"2", "RR.|delete"}, {"3", "RR.|delete"}, {"", "Rx.|delete"},
    };
    for (const Case& c : modes) {
        const QString mode = QString::fromLatin1(c.action);
        const QString got = QString::fromLatin1(State_Order97RulesTest(Order97BicOnSendModeChange(mode))) +
                            State_Order97RulesTest(Order97BicOnChecks(mode)) +
                            (Order97AddressesEditable(mode) ? "e" : ".") +
                            (Order97LeavingSendModeDeletesAddresses(mode) ? "|delete" : "|keep");
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << "send mode " << c.action;
    }
    // The first letter is the report type, the second the order type. Group 1 locks the report
    // type but leaves the order type open, so a group 1 rule with an order type, such as 99 below,
    // is a real input for the checks.
    const Case groups[] = {{"1", "xo"}, {"2", "Ro"}, {"3", "xx"}, {"11", "xx"}};
    for (const Case& c : groups) {
        const TO97GroupDeps d = Order97GroupDeps(QString::fromLatin1(c.action));
        EXPECT_EQ(QString::fromLatin1(State_Order97RulesTest(d.reportType)) + State_Order97RulesTest(d.orderType),
                  QString::fromLatin1(c.expected))
            << "group " << c.action;
    }
}

TEST(Order97RulesTest, ARulesChecksReportTheFirstFailureWithItsText)
{
    struct Case
    {
        const char* what;
        TO97RuleValues rule;
        const char* first;
    };
    // Sets the six values that the cases vary and leaves the rest as TO97RuleValues makes them. A
    // case that needs another field changes the result afterwards, as badAccount does.
    const auto rule = [](const char* priority, const char* group, const char* reportType, const char* orderType,
                         const char* mode, int addresses) {
        TO97RuleValues v;
        v.priority = QString::fromLatin1(priority);
        v.reportGroup = QString::fromLatin1(group);
        v.reportType = QString::fromLatin1(reportType);
        v.orderType = QString::fromLatin1(orderType);
        v.sendMode = QString::fromLatin1(mode);
        v.addressCount = addresses;
        return v;
    };
    TO97RuleValues badAccount = rule("1", "1", "", "", "1", 1);
    badAccount.account = QStringLiteral("ms01");
    // Cases aimed at other rules pass one address with mode 1 and none with other modes, which
    // keeps the address rules quiet. ZZ999 with order type 10 breaks two rules and the pair is
    // reported first; without an order type there is no pair to compare, so the missing report
    // type comes first.
    const Case cases[] = {
        {"a sound rule", rule("1", "1", "", "", "1", 1), ""},
        {"an account in lower case", badAccount, "В поле \"Номер счёта депо\" указаны недопустимые символы @depo_acc_c"},
        {"priority 0", rule("0", "1", "", "", "1", 1), "Поле «Приоритет» должно быть не менее 1 @priority"},
        {"no priority", rule(" ", "1", "", "", "1", 1), "Поле «Приоритет» должно быть не менее 1 @priority"},
        {"services bills by SWIFT", rule("1", "11", "", "", "2", 0),
         "Счета за услуги могут быть направлены только способом MAIL, WEB-сервис или SWIFT FileAct @send_mode"},
        {"services bills by MAIL", rule("1", "11", "", "", "1", 1), ""},
        {"services bills by the web service", rule("1", "11", "", "", "4", 0), ""},
        {"services bills by SWIFT FileAct", rule("1", "11", "", "", "3", 0), ""},
        {"a report type that does not fit the order type", rule("1", "2", "GS001", "10", "1", 1),
         "Тип отчета <GS001> не соответствует типу поручения <10> @instr_type"},
        {"a report type no row in use has, with an order type", rule("1", "2", "ZZ999", "10", "1", 1),
         "Тип отчета <ZZ999> не соответствует типу поручения <10> @instr_type"},
        {"a report type no row in use has, without an order type", rule("1", "2", "ZZ999", "", "1", 1),
         "Значение \"ZZ999\" поля \"Тип отчета/документа\" отсутствует в справочнике @report_type"},
        {"an order type no row in use has", rule("1", "1", "", "99", "1", 1),
         "Значение \"99\" поля \"Тип поручения\" отсутствует в справочнике @instr_type"},
        {"the configuration compared without case", rule("1", "2", "as001", "10", "1", 1), ""},
        {"MAIL without addresses", rule("1", "1", "", "", "1", 0),
         "Для способа отправки MAIL блок «Адреса отправки» должен быть заполнен @order_emails"},
        {"SWIFT with addresses", rule("1", "1", "", "", "2", 2),
         "Блок «Адреса отправки» должен быть пуст, если способ отправки не равен MAIL @order_emails"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(First_Order97RulesTest(Order97RuleErrors(c.rule, Config_Order97RulesTest())), QString::fromUtf8(c.first))
            << c.what;
    // Both the report type and the pair are reported when the report type is unknown.
    EXPECT_EQ(Order97RuleErrors(rule("1", "2", "ZZ999", "10", "1", 1), Config_Order97RulesTest()).size(), 2u);
}

TEST(Order97RulesTest, TheBicIsEmptyEightOrElevenLettersOrNineDigits)
{
    struct Case
    {
        const char* bic;
        const char* error;
    };
    // Ten characters fail on the length; nine characters ending in a letter fail on the digits.
    // ABCDEF2X shows that a code of eight may hold a digit. An empty BIC passes here, as its being
    // required depends on the send mode.
    const Case cases[] = {
        {"", ""},
        {"ABCDEFGH", ""},
        {"ABCDEF2X", ""},
        {"ABCDEFGHXXX", ""},
        {"044525225", ""},
        {"ABCDEFGHIJ", "Поле \"BIC получателя\" должно содержать 8 или 9 или 11 символов"},
        {"04452522A", "В поле \"BIC получателя\" должны быть только цифры"},
    };
    for (const Case& c : cases) {
        const auto error = Order97BicError(QString::fromLatin1(c.bic));
        EXPECT_EQ(error ? error->text : QString(), QString::fromUtf8(c.error)) << c.bic;
    }
    // Lower case is refused although the length fits. The loop above compares texts alone, so the
    // field name is checked here.
    const auto lower = Order97BicError(QStringLiteral("abcdefgh"));
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower->field, "reciv_bic");
}

TEST(Order97RulesTest, ASwiftSettingsChecksComeInTheirOrder)
{
    struct Case
    {
        const char* what;
        const char* reportType;
        const char* orderType;
        const char* swiftType;
        const char* substitute;
        const char* first;
    };
    // The ZZ999 row also has a SWIFT type that the configuration lacks, yet the missing report
    // type is reported first. A substitute needs both the report type and the order type, and then
    // a row whose flag is set: AS001 with 10 passes, AS001 with 16 fails on the flag.
    const Case cases[] = {
        {"sound", "AS001", "10", "MT535", "MT536", ""},
        {"a report type missing from the configuration comes before the SWIFT check", "ZZ999", "", "MT999", "",
         "Значение \"ZZ999\" поля \"Тип отчета/документа\" отсутствует в справочнике @s_report_type"},
        {"an order type missing", "", "99", "MT535", "",
         "Значение \"99\" поля \"Тип поручения\" отсутствует в справочнике @s_instr_type"},
        {"types that do not fit", "GS001", "10", "MT536", "",
         "Тип отчета <GS001> не соответствует типу поручения <10> @s_instr_type"},
        {"a SWIFT type that does not fit the report", "AS001", "", "MT536", "",
         "Тип SWIFT сообщения <MT536> не соответствует указанному типу отчета <AS001> @s_swift_type"},
        {"a substitute with the report type only", "AS001", "", "MT535", "MT536",
         "При заполнении поля «Тип замещающего SWIFT сообщения» должны быть заполнены поля «Тип поручения» и «Тип "
         "отчета» @s_sabst_swift_type"},
        {"a substitute where the row may not be replaced", "AS001", "16", "MT535", "MT536",
         "Поле «Тип замещающего SWIFT сообщения» должно быть пустым для указанного типа поручения <16> и типа отчета "
         "<AS001> @s_sabst_swift_type"},
    };
    for (const Case& c : cases) {
        TO97SwiftValues v;
        // A valid priority and an untouched section keep those two checks quiet, so the first
        // error comes from the types.
        v.priority = QStringLiteral("1");
        v.reportType = QString::fromLatin1(c.reportType);
        v.orderType = QString::fromLatin1(c.orderType);
        v.swiftType = QString::fromLatin1(c.swiftType);
        v.substituteSwiftType = QString::fromLatin1(c.substitute);
        EXPECT_EQ(First_Order97RulesTest(Order97SwiftErrors(v, Config_Order97RulesTest())), QString::fromUtf8(c.first))
            << c.what;
    }
    // Empty report, order and SWIFT types bring no error of their own, so these two remain: the
    // section first, the priority second.
    TO97SwiftValues zero;
    zero.priority = QStringLiteral("0");
    zero.section = QStringLiteral("a-1");
    const std::vector<TO97Error> errors = Order97SwiftErrors(zero, Config_Order97RulesTest());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, "В поле \"Раздел счета депо\" указаны недопустимые символы");
    EXPECT_EQ(errors[1].text, "Поле «Приоритет» должно быть не менее 1");
}

TEST(Order97RulesTest, EachPriorityHeldTwiceIsReportedOnce)
{
    EXPECT_EQ(Order97DuplicatePriorityErrors({"1", "2", "3"}), QStringList());
    // Priority 2 is held three times and gives one line; 3 is held once and gives none. The lines
    // follow the list and not the numbers, so 2 comes before 1.
    EXPECT_EQ(Order97DuplicatePriorityErrors({"2", "1", "2", "1", "2", "3"}),
              QStringList({"Указано несколько записей с одинаковым приоритетом (2)",
                           "Указано несколько записей с одинаковым приоритетом (1)"}));
}
