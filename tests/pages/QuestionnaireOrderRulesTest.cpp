// The rules of the questionnaire orders over plain values: the 05 and 06
// action choices with and without the depository's parameter, the editor's
// role and kind, the lookups each choice gives, the coding rules of clearing
// clients and investors, the section numbering and codes of order 90 and the
// section type and bank accounts of order 90/ECS.
#include "pages/orders-accounts/QuestionnaireOrderRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// Tests the rules of the questionnaire orders as plain functions, without a database or a window.
// Most tests walk a table of cases: an id such as "05_2" is turned into its page version here, the
// version goes into the rule together with the user's choice, and the result is compared with the
// expected column. The traces name the id and choice of a failing case. An unknown id throws, so a
// mistyped case fails its test instead of reading through a null pointer.
const TQuestionnairePageVersion& Version(const char* id)
{
    const TQuestionnairePageVersion* page = QuestionnairePageVersion(QString::fromLatin1(id));
    if (!page)
        throw std::runtime_error(id);
    return *page;
}

// Keeps the order of the choices, so comparing the lists also checks the order in which they are
// offered.
QStringList Values(const std::vector<TAnketChoice>& choices)
{
    QStringList values;
    for (const TAnketChoice& choice : choices)
        values.append(choice.value);
    return values;
}

} // namespace

TEST(QuestionnaireOrderRulesTest, EachVersionOffersItsChoicesAndDropsTheDepositorysOwnWithoutTheParameter)
{
    struct Case
    {
        const char* id;
        bool kvb;
        QStringList values;
        // The value selected when the page opens.
        const char* startsOn;
    };
    // Without the parameter 05_2 loses "2", "1" and "4" and its start moves from "0" to "5". The
    // first versions offer the same two choices either way, and the later 06 pages start on "5"
    // with or without the parameter.
    const Case cases[] = {
        {"05_1", false, {"1", "0"}, "0"},
        {"05_1", true, {"1", "0"}, "0"},
        {"05_2", true, {"2", "0", "5", "3", "1", "4"}, "0"},
        {"05_2", false, {"0", "5", "3"}, "5"},
        {"05_4", false, {"0", "5", "3"}, "5"},
        {"05_5", true, {"2", "0", "5", "3", "1", "4", "6", "7"}, "0"},
        {"05_6", false, {"0", "5", "3", "6", "7"}, "5"},
        {"06_1", false, {"1", "0"}, "0"},
        {"06_2", true, {"0", "5", "3", "1", "4"}, "5"},
        {"06_2", false, {"0", "5", "3"}, "5"},
        {"06_5", true, {"0", "5", "3", "1", "4", "6", "7"}, "5"},
        {"06_5", false, {"0", "5", "3", "6", "7"}, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " KVB " << c.kvb);
        const std::vector<TAnketChoice> choices = QuestionnaireChoices(Version(c.id), c.kvb);
        EXPECT_EQ(Values(choices), c.values);
        EXPECT_EQ(DefaultQuestionnaireChoice(choices), QString::fromLatin1(c.startsOn));
        // The height grows by 25 for each choice: three choices take 75 and eight take 200.
        EXPECT_EQ(QuestionnaireChoicesHeight(int(choices.size())), 25 * c.values.size());
    }
    // The texts as the user sees them, and a new 05 without the parameter starts on a client's new questionnaire.
    const std::vector<TAnketChoice> without = QuestionnaireChoices(Version("05_2"), false);
    // An assertion that stops the test, because the next lines index the list.
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(without[0].text, QStringLiteral("Изменение анкеты инициатора"));
    EXPECT_EQ(without[1].text, QStringLiteral("Новая анкета клиента"));
    EXPECT_EQ(without[2].text, QStringLiteral("Изменение анкеты клиента"));
    // The last of the eight choices is "7", offered to clearing participants' clients.
    EXPECT_EQ(QuestionnaireChoices(Version("05_6"), true).back().text,
              QStringLiteral("Изменение анкеты клиента участника клиринга"));
}

TEST(QuestionnaireOrderRulesTest, TheChoiceGivesTheEditorsRoleAndTheClearingKindOnlyWhereOffered)
{
    struct Case
    {
        const char* id;
        const char* choice;
        TAnketPersonType role;
        TAnketType kind;
    };
    // "6" and "7" mean a clearing kind only in a version that offers them: with "6", 05_5 gives
    // atJuriClr while 05_4 stays at atJuri, and 06_5 gives atPhysClr while 06_2 stays at atPhys.
    const Case cases[] = {
        {"05_2", "0", ptInitiator, atJuri},  {"05_2", "5", ptClient, atJuri},  {"05_2", "3", ptClient, atJuri},
        {"05_2", "1", ptNormal, atJuri},     {"05_2", "2", ptNormal, atJuri},  {"05_2", "4", ptNormal, atJuri},
        {"05_4", "6", ptClient, atJuri},     {"05_5", "6", ptClient, atJuriClr}, {"05_6", "7", ptClient, atJuriClr},
        {"05_6", "5", ptClient, atJuri},     {"06_2", "6", ptClient, atPhys},  {"06_3", "7", ptClient, atPhysClr},
        {"06_5", "6", ptClient, atPhysClr},  {"06_5", "0", ptInitiator, atPhys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " choice " << c.choice);
        // The role follows from the choice alone, so no version is passed: "0" is the initiator,
        // "3", "5", "6" and "7" a client, and "1", "2" and "4" the normal role.
        EXPECT_EQ(QuestionnairePersonType(QString::fromLatin1(c.choice)), c.role);
        EXPECT_EQ(QuestionnaireAnketType(Version(c.id), QString::fromLatin1(c.choice)), c.kind);
    }
}

TEST(QuestionnaireOrderRulesTest, EachChoiceNarrowsTheCodeLookupAndTheInitiatorIsBoundNotFormatted)
{
    // The initiator's code reaches the statement as the parameter :p0, and the flag tells the
    // caller that it has to bind a value.
    const auto initiator = QuestionnaireCodeLookup(Version("05_2"), QStringLiteral("0"));
    ASSERT_TRUE(initiator);
    EXPECT_TRUE(initiator->boundToInitiator);
    EXPECT_TRUE(initiator->sql.contains(QLatin1String("person_code = :p0")));
    EXPECT_EQ(initiator->caption, QStringLiteral("Инициатор"));

    struct Case
    {
        const char* id;
        const char* choice;
        const char* view; // empty: the lookup stays as it was
        const char* caption;
    };
    // The same choice can differ by version: "4" leaves the lookup alone on 06_2 but narrows it to
    // the deponents on 06_3.
    const Case cases[] = {
        {"05_2", "2", "q_entrustors", "Доверители"},
        {"05_2", "5", "q_clients", "Клиенты и инвесторы"},
        {"05_3", "3", "q_clients", "Клиенты и инвесторы"},
        {"05_2", "1", "q_deponents", "Депоненты"},
        {"05_6", "4", "q_deponents", "Депоненты"},
        {"06_2", "1", "", ""},
        {"06_2", "4", "", ""},
        {"06_3", "4", "q_deponents", "Депоненты"},
        {"05_1", "1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " choice " << c.choice);
        const auto lookup = QuestionnaireCodeLookup(Version(c.id), QString::fromLatin1(c.choice));
        // An empty view stands for no lookup at all, so the case ends here before the optional is
        // read.
        if (!*c.view) {
            EXPECT_FALSE(lookup);
            continue;
        }
        ASSERT_TRUE(lookup);
        // The whole statement is compared, so a condition added to one of these lookups fails the
        // case.
        EXPECT_EQ(lookup->sql, QStringLiteral("select person_code, short_name from ") + QString::fromLatin1(c.view));
        EXPECT_EQ(lookup->caption, QString::fromUtf8(c.caption));
        EXPECT_FALSE(lookup->boundToInitiator);
    }
    // For clearing clients the lookup also has a condition on client_law. In SQL a null compared
    // with <> is not true, so rows with a null there drop out together with the empty ones.
    const auto clearing = QuestionnaireCodeLookup(Version("05_5"), QStringLiteral("7"));
    ASSERT_TRUE(clearing);
    EXPECT_TRUE(clearing->sql.contains(QLatin1String("client_law <> ''")));
}

TEST(QuestionnaireOrderRulesTest, ClearingClientsAndClientsFollowTheCodingRules)
{
    // The clearing rule compares the first seven characters, here "MC00012". A code starting
    // "MC00013" or "XX00012" therefore breaks it, whatever follows.
    const QString initiator = QStringLiteral("MC0001200000");
    struct Case
    {
        TAnketType kind;
        const char* code;
        bool breaks;
    };
    const Case cases[] = {
        {atJuriClr, "MC0001200077", false}, // same seven characters
        {atJuriClr, "MC0001300077", true},
        {atPhysClr, "XX0001200077", true},
        {atJuri, "XX0001200077", false}, // not a clearing kind
        {atJuriClr, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BreaksClearingCodeRule(c.kind, initiator, QString::fromLatin1(c.code)), c.breaks) << c.code;
    // With no initiator there is nothing to compare with, so even a foreign code passes.
    EXPECT_FALSE(BreaksClearingCodeRule(atJuriClr, QString(), QStringLiteral("XX0001200077")));
    EXPECT_EQ(ClearingCodeRuleMessage(),
              QStringLiteral("Код клиента участника клиринга не соответствует правилу кодирования анкет"));

    // A client's questionnaire must not carry the initiator's own code. These four choices are the
    // ones that give the client role.
    for (const char* choice : {"3", "5", "6", "7"})
        EXPECT_TRUE(IsClientCodeOwnInitiator(QString::fromLatin1(choice), initiator, initiator)) << choice;
    // For the remaining choices the same code is accepted, among them "0", which is the
    // initiator's own questionnaire.
    for (const char* choice : {"0", "1", "2", "4"})
        EXPECT_FALSE(IsClientCodeOwnInitiator(QString::fromLatin1(choice), initiator, initiator)) << choice;
    // A client choice with a different code passes, so the choice alone does not trigger the rule.
    EXPECT_FALSE(IsClientCodeOwnInitiator(QStringLiteral("5"), QStringLiteral("MC0001200001"), initiator));
    EXPECT_EQ(OwnInitiatorCodeMessage(),
              QStringLiteral("Не допускается совпадение кода анкеты клиента с кодом собственной анкеты инициатора"));
}

TEST(QuestionnaireOrderRulesTest, VersionsAddTheirRulesInOrder)
{
    struct Case
    {
        const char* id;
        int anketVersion;
        bool clearing, codingRule, ownInitiator, firstChoice, chars;
        const char* emptyWarning;
    };
    // Each row gives the full set of flags, so a rule switched on in one version too early or too
    // late shows up. For example, the first-choice check begins with 05_4 in the 05 pages but
    // already with 06_2 in the 06 pages. The empty warning of 06_1 and 06_2 is an expected value
    // and is compared like the others.
    const Case cases[] = {
        {"05_1", 1, false, false, false, false, false, "Поле \"Код акеты\" должно быть заполнено"},
        {"05_3", 2, false, false, false, false, true, "Поле \"Код акеты\" должно быть заполнено"},
        {"05_4", 3, false, false, false, true, true, "Поле \"Код акеты\" должно быть заполнено"},
        {"05_5", 3, true, false, false, true, true, "Поле \"Код анкеты\" должно быть заполнено"},
        {"05_6", 4, true, true, true, true, true, "Поле \"Код анкеты\" должно быть заполнено"},
        {"06_1", 1, false, false, false, false, false, ""},
        {"06_2", 1, false, false, false, true, true, ""},
        {"06_4", 4, true, false, false, true, true, "Поле \"Код анкеты\" должно быть заполнено"},
        {"06_5", 5, true, true, false, true, true, "Поле \"Код анкеты\" должно быть заполнено"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TQuestionnairePageVersion& page = Version(c.id);
        EXPECT_EQ(page.anketVersion, c.anketVersion);
        EXPECT_EQ(page.clearing, c.clearing);
        EXPECT_EQ(page.clearingCodeRule, c.codingRule);
        EXPECT_EQ(page.ownInitiatorRule, c.ownInitiator);
        EXPECT_EQ(page.firstChoiceCheck, c.firstChoice);
        EXPECT_EQ(page.codeCharsOnSave, c.chars);
        EXPECT_EQ(page.emptyCodeWarning, QString::fromUtf8(c.emptyWarning));
    }
    // Six versions of 05 and five of 06. A version added to the list has to raise this number.
    EXPECT_EQ(QuestionnairePageVersions().size(), 11u);
    // The lookup itself answers an unknown id with null; the exception comes from the test's
    // helper.
    EXPECT_EQ(QuestionnairePageVersion(QStringLiteral("05_7")), nullptr);
}

TEST(QuestionnaireOrderRulesTest, AccountOrdersChooseTheirViewsByTheReceiverAndTestTheInvestorCode)
{
    const QString own = QStringLiteral("MC0001200000");
    // When both codes are the same the lookup offers clients; with the depository's code first it
    // offers deponents.
    EXPECT_EQ(Order01PersonView(own, own), QStringLiteral("q_clients"));
    EXPECT_EQ(Order01PersonView(QStringLiteral("KVB000000000"), own), QStringLiteral("q_deponents"));
    EXPECT_TRUE(Order01PersonIsOwnCode(QStringLiteral("KVB000000000")));
    EXPECT_FALSE(Order01PersonIsOwnCode(own));
    EXPECT_EQ(Order03OperatorLookup(QStringLiteral("KVB000000000")).view, QStringLiteral("q_deponents"));
    EXPECT_EQ(Order03OperatorLookup(own).caption, QStringLiteral("Возможные операторы/Инвесторы и Клиенты"));
    EXPECT_EQ(OrderAnketKind(QStringLiteral("J")), atJuri);
    EXPECT_EQ(OrderAnketKind(QStringLiteral("I")), atPhys);
    // Only "J" gives the legal kind among the values tried; an empty value falls to the natural
    // person like "I".
    EXPECT_EQ(OrderAnketKind(QString()), atPhys);

    // A fixed day well after the rule came into force, so the cases do not depend on the date of
    // the run.
    const QDate today(2026, 12, 16);
    const QString receiver = QStringLiteral("KVB000000000");
    struct Case
    {
        const char* code;
        QDate day;
        bool breaks;
    };
    // A code passes when it begins like the initiator's or the receiver's. "MC0001399999" does
    // neither, so only the day decides: 31 May 2009 still passes and 1 June 2009 is the first day
    // refused.
    const Case cases[] = {
        {"MC0001299999", today, false}, // begins as the initiator
        {"KVB0000ABCDE", today, false}, // begins as the receiver
        {"MC0001399999", today, true},
        {"", today, false},
        {"MC0001399999", QDate(2009, 5, 31), false}, // before the rule
        {"MC0001399999", QDate(2009, 6, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BreaksInvestorCodeRule(QString::fromLatin1(c.code), own, receiver, c.day), c.breaks)
            << c.code << ' ' << c.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(InvestorCodeRuleMessage(QStringLiteral("MC0001399999")),
              QStringLiteral("Депозитарный код MC0001399999 инвестора не соответствует правилу кодирования анкет "
                             "участников."));
}

TEST(QuestionnaireOrderRulesTest, SectionsNumberOnAfterTheHighestAndHoldOnlyCapitalLatinAndDigits)
{
    // No highest number means no section yet, so numbering starts at 1; after a highest of 2 comes
    // 3.
    EXPECT_EQ(NextSectionId(std::nullopt), 1);
    EXPECT_EQ(NextSectionId(2), 3);
    // An empty code is valid here. The three refused codes differ from the good one in a single
    // character each: a small letter, a blank and a Cyrillic letter that looks like the Latin one.
    const std::pair<QString, bool> cases[] = {
        {QString(), true},
        {QStringLiteral("CA0000000000AB123"), true},
        {QStringLiteral("CA0000000000Ab123"), false},
        {QStringLiteral("CA00000 0000AB123"), false},
        {QStringLiteral("СA0000000000AB123"), false}, // a Cyrillic "С"
    };
    for (const auto& [code, valid] : cases)
        EXPECT_EQ(SectionCodeCharsValid(code), valid) << code.toStdString();
    EXPECT_EQ(SectionCodeCharsMessage(),
              QStringLiteral("Поле \"Код раздела\" должно содержать только латинские буквы и цифры"));
    EXPECT_EQ(DeleteSectionQuestion(QStringLiteral("CA1")), QStringLiteral("Удалить раздел «CA1»?"));

    EXPECT_EQ(SectionAnketModeText(QStringLiteral("0")), QStringLiteral("Без анкеты"));
    EXPECT_EQ(SectionAnketModeText(QStringLiteral("2")), QStringLiteral("Существующая"));
    // An unknown mode gives an empty text, while an unknown kind under mode "1" is shown to the
    // user with its value.
    EXPECT_EQ(SectionAnketModeText(QStringLiteral("9")), QString());
    EXPECT_EQ(SectionAnketKindText(QStringLiteral("1"), QStringLiteral("J")), QStringLiteral("Юр. лицо"));
    EXPECT_EQ(SectionAnketKindText(QStringLiteral("1"), QStringLiteral("I")), QStringLiteral("Физ. лицо"));
    EXPECT_EQ(SectionAnketKindText(QStringLiteral("1"), QStringLiteral("X")), QStringLiteral("ОШИБКА! X"));
    // Mode "2" has no kind to show, even though "J" is a known one.
    EXPECT_EQ(SectionAnketKindText(QStringLiteral("2"), QStringLiteral("J")), QString());
}

TEST(QuestionnaireOrderRulesTest, SettlementSectionsTakeTheirTypeAndBankAccountsOfTwentyEachOnce)
{
    // Leading blanks are skipped before the first two characters are taken as the type.
    EXPECT_EQ(EcsSectionType(QStringLiteral("  CA0000000000AB123")), QStringLiteral("CA"));
    EXPECT_EQ(EcsSectionTypeMessage(QStringLiteral("TR")),
              QStringLiteral("Тип раздела \"TR\" не допустим для операции 90/ECS"));
    // The type is bound as a parameter and raised to capitals inside the statement, so the caller
    // need not do it.
    EXPECT_TRUE(EcsSectionTypeSql().contains(QLatin1String("upper(:p0)")));

    // Twenty characters exactly; the lines below try one fewer and one more.
    const QString twenty = QStringLiteral("40702810900000000001");
    EXPECT_TRUE(BankAccountLengthValid(twenty));
    EXPECT_FALSE(BankAccountLengthValid(twenty.left(19)));
    EXPECT_FALSE(BankAccountLengthValid(twenty + QLatin1Char('1')));
    EXPECT_EQ(BankAccountLengthMessage(QStringLiteral("123")),
              QStringLiteral("Длина номера банковского счёта КВБ \"123\" должна быть 20 символов"));

    const QString other = QStringLiteral("40702810900000000002");
    // The first account occurs three times and the second twice, yet each is reported once, so the
    // user gets one message per account.
    EXPECT_EQ(RepeatedBankAccounts({twenty, other, twenty, twenty, other}), (QStringList{twenty, other}));
    EXPECT_TRUE(RepeatedBankAccounts({twenty, other}).isEmpty());
    EXPECT_EQ(RepeatedBankAccountMessage(twenty),
              QStringLiteral("Номер банковского счета \"40702810900000000001\" повторяется"));

    // The accounts can be edited only for an opening with the second argument false. A closing or
    // an operation not yet chosen keeps them closed.
    EXPECT_TRUE(EcsBankAccountsEditable(kEcsOpening, false));
    EXPECT_FALSE(EcsBankAccountsEditable(kEcsOpening, true));
    EXPECT_FALSE(EcsBankAccountsEditable(kEcsClosing, false));
    EXPECT_FALSE(EcsBankAccountsEditable(QString(), false));
    // The line breaks are part of the expected text and are compared as CR LF.
    EXPECT_EQ(EcsClosingQuestion(),
              QStringLiteral("Все записи из списка номеров\r\nбанковских счетов будут удалены.\r\nПродолжить?"));
}
