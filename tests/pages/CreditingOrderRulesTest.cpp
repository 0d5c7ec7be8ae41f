// The rules of the securities crediting orders: the place of settlement and
// what it asks of the sender, the base documents, the security's settlement
// kind, the fund-unit acquisition's values, the bridge and the services of
// higher-tier depositories; the lookups on a copy of the chain's database,
// every code bound (a code with an apostrophe finds nothing and breaks nothing).
#include "pages/orders-operations/CreditingOrderRules.h"

#include "OrderPageTestSupport.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

// SettlementNeedsSenderAccount and SenderBicForbidden are checked over the same places because for
// a filled sender BIC they are exact opposites.
TEST(CreditingOrderRulesTest, ThePlaceOfSettlementDecidesWhetherTheSenderHasAnAccountThere)
{
    struct Case
    {
        const char* code;
        const char* bic;
        bool needsAccount;
    };
    // Codes are compared exactly: "RDK" is a registrar holder while "rdk" is just another place
    // and needs an account. DRAGA_FMQB is among the own places and RDKFMQB is not, although the
    // two are treated alike elsewhere. A BIC outweighs the code: RDK with MICEXRUMM needs an
    // account.
    const Case cases[] = {
        // Both empty: a registrar holder.
        {"", "", false},
        // The depository's own places without a BIC: a registrar holder.
        {"RDK", "", false},
        {"QX0006100000", "", false},
        {"DRAGA_FMQB", "", false},
        // A BIC always names an account place.
        {"RDK", "MICEXRUMM", true},
        {"", "MICEXRUMM", true},
        // Another place, and the own codes in another letter case.
        {"MC0079900000", "", true},
        {"rdk", "", true},
        {"RDKFMQB", "", true},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const QString bic = QString::fromLatin1(c.bic);
        SCOPED_TRACE(testing::Message() << c.code << " / " << c.bic);
        EXPECT_EQ(SettlementNeedsSenderAccount(code, bic), c.needsAccount);
        // A filled sender BIC/BEI is refused exactly where there is no account.
        EXPECT_EQ(SenderBicForbidden(code, bic, QStringLiteral("SENDBIC")), !c.needsAccount);
        // A sender BIC of spaces counts as not filled, so it is not refused even at a registrar
        // holder.
        EXPECT_FALSE(SenderBicForbidden(code, bic, QStringLiteral("  ")));
    }
    EXPECT_EQ(SenderBicForbiddenMessage(),
              QStringLiteral("Не допускается заполнение поля BIC/BEI при расчетах через реестродержателей"));
}

// The two questions never both say yes here: QX0006100000 is the depository itself, RDKFMQB and
// DRAGA_FMQB are its special places, and plain RDK is neither. Letter case matters, so
// "qx0006100000" is unknown.
TEST(CreditingOrderRulesTest, TheFMQPlacesAreKnownByTheirExactCodes)
{
    const std::tuple<const char*, bool, bool> cases[] = {
        {"QX0006100000", true, false}, {"RDKFMQB", false, true}, {"DRAGA_FMQB", false, true},
        {"RDK", false, false},         {"qx0006100000", false, false}, {"", false, false},
    };
    for (const auto& [code, depository, special] : cases) {
        EXPECT_EQ(IsFMQDepositoryCode(QString::fromLatin1(code)), depository) << code;
        EXPECT_EQ(IsFMQSpecialPlace(QString::fromLatin1(code)), special) << code;
    }
}

TEST(CreditingOrderRulesTest, ABaseDocumentMayNotBeDatedAfterToday)
{
    // Today is handed in as an argument, so the rule is tested against a chosen day without a
    // clock being replaced.
    const QDate today(2026, 12, 16);
    EXPECT_TRUE(BaseDocumentDateLater(today.addDays(1), today));
    // The bound is strict: a document dated 16 December 2026 passes on that day and one of the
    // 17th does not.
    EXPECT_FALSE(BaseDocumentDateLater(today, today));
    EXPECT_FALSE(BaseDocumentDateLater(today.addDays(-30), today));
    // A row without a date passes.
    EXPECT_FALSE(BaseDocumentDateLater(QDate(), today));
    EXPECT_EQ(BaseDocumentDateMessage(), QStringLiteral("Дата документа не должна превышать текущую дату"));
}

TEST(CreditingOrderRulesTest, WithoutAPlaceOfSettlementABaseDocumentIsRequiredWhereThePageAsksForOne)
{
    struct Case
    {
        bool needs;
        const char* code;
        const char* bic;
        int rows;
        bool missing;
    };
    // A document is missing when four things meet: the page asks for one, the code is empty, the
    // BIC is empty and there are no rows. The first row has all four, and the rows after it each
    // change one.
    const Case cases[] = {
        {true, "", "", 0, true},
        {true, "", "", 1, false},
        // A registrar BIC alone lifts the rule, and so does a code.
        {true, "", "MICEXRUMM", 0, false},
        {true, "RDK", "", 0, false},
        // The fund-unit acquisition never asks.
        {false, "", "", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseDocumentMissing(c.needs, QString::fromLatin1(c.code), QString::fromLatin1(c.bic), c.rows),
                  c.missing)
            << c.code << "/" << c.bic << "/" << c.rows;
    EXPECT_EQ(BaseDocumentMissingMessage(), QStringLiteral("Должен быть указан хотя бы один документ-основание"));
}

TEST(CreditingOrderRulesTest, RdrRegInTheAdditionalInformationAsksForTheSendersAccountOne)
{
    // The text is searched for exactly "RDR REG": small letters or a second space between the
    // words do not count. When it is found the account must be "1" to the letter, so "01" and an
    // empty account are both wrong. Without it, "01" passes.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"сделка RDR REG", "01", true},
        {"сделка RDR REG", "1", false},
        {"сделка RDR REG", "", true},
        {"сделка rdr reg", "01", false},
        {"RDR  REG", "01", false},
        {"", "01", false},
    };
    // The information holds Cyrillic and is decoded as UTF-8, while the account is plain Latin.
    for (const auto& [info, account, wrong] : cases)
        EXPECT_EQ(RdrRegAccountWrong(QString::fromUtf8(info), QString::fromLatin1(account)), wrong)
            << info << " / " << account;
    // The message has a space before the closing quote of the field's name; the comparison is
    // exact, so it has to stay.
    EXPECT_EQ(RdrRegAccountMessage(),
              QStringLiteral("Поле \"ОТПРАВИТЕЛЬ: Номер счета \" должно быть заполнено значением 1, т.к. в поле "
                             "\"Дополнительная информация\" есть подстрока \"RDR REG\""));
}

// SenderDocFaults gives two separate answers, an unknown account and missing documents, and the
// table keeps them apart so that a change in one rule cannot hide behind the other.
TEST(CreditingOrderRulesTest, ASecurityOfTheCentralDepositorySchemeAsksForAKnownAccountAndTheSendersDocuments)
{
    struct Case
    {
        bool pageChecks;
        const char* kind;
        const char* group;
        bool enabled;
        int documents;
        bool accountUnknown, documentsMissing;
    };
    // Group 9999 with one document gives the unknown account alone, and OWNR with none gives the
    // missing documents alone. The same OWNR row with enabled off has no fault. Kind НД has none
    // either, even with group 9999 and no documents.
    const Case cases[] = {
        {true, "КВБД", "9999", true, 1, true, false},
        {true, "КВБД", "OWNR", true, 0, false, true},
        {true, "КВБД", "OWNR", false, 0, false, false},
        {true, "КВБД", "OTHR", true, 2, false, false},
        {true, "НД", "9999", true, 0, false, false},
        // The fund-unit acquisition does not check the sender's documents.
        {false, "КВБД", "9999", true, 0, false, false},
    };
    for (const Case& c : cases) {
        const TSenderDocFaults faults = SenderDocFaults(c.pageChecks, QString::fromUtf8(c.kind),
                                                        QString::fromLatin1(c.group), c.enabled, c.documents);
        // Several rows differ in one value, so the trace names the case when one of the two
        // answers below is wrong.
        SCOPED_TRACE(testing::Message() << c.pageChecks << " " << c.kind << " " << c.group << " " << c.documents);
        EXPECT_EQ(faults.accountUnknown, c.accountUnknown);
        EXPECT_EQ(faults.documentsMissing, c.documentsMissing);
    }
    EXPECT_EQ(AccountUnknownMessage(), QStringLiteral("Неверно указан \"Счет депо\""));
    EXPECT_EQ(SenderDocumentsMissingMessage(), QStringLiteral("Необходимо наличие удостоверяющих документов отправителя"));
    EXPECT_EQ(CentralDepositoryForbiddenMessage(),
              QStringLiteral("Недопустимо исполнение операции по ценной бумаге, обслуживаемой по схеме "
                             "взаимодействия КВБ с Регистратором в соответствии с №414-ФЗ \"О центральном "
                             "депозитарии\""));
}

TEST(CreditingOrderRulesTest, TheFundUnitAcquisitionsValuesMustBeAboveZeroWhenGiven)
{
    // Empty and blank values pass because they were not given. Both separators are read, so "0,00"
    // is zero and wrong as "0.00" is, and "12,5" is right. Text that is no number is wrong and not
    // skipped.
    const std::pair<const char*, bool> cases[] = {
        {"", false},    {"  ", false},     {"0", true},    {"0.00", true}, {"0,00", true},
        {"-1", true},   {"5", false},      {"0.01", false}, {"12,5", false}, {"abc", true},
    };
    for (const auto& [value, wrong] : cases)
        EXPECT_EQ(PositiveValueWrong(QString::fromLatin1(value)), wrong) << value;
    // The caller hands in the field's label and the message puts it between quotes, so one text
    // serves several fields.
    EXPECT_EQ(PositiveValueMessage(QStringLiteral("Количество (в шт.)")),
              QStringLiteral("Значение поля \"Количество (в шт.)\" должно быть больше 0"));
    EXPECT_EQ(BasisCodeUnknownMessage(QStringLiteral("ZZ")),
              QStringLiteral("Не допустимое значение кода основания операции <ZZ> для приобретения паев 35/2"));
}

TEST(CreditingOrderRulesTest, ThePoolIdentifierIsSwiftXCharsetText)
{
    // A slash is allowed inside, as in "POOL/1", but not at the start and not doubled. The
    // underscore is outside the character set, while the hyphen, the space and the brackets belong
    // to it. An empty identifier passes.
    const std::pair<const char*, bool> cases[] = {
        {"", false},          {"POOL-1 (A)", false}, {"/POOL", true},
        {"PO//OL", true},     {"POOL_1", true},      {"POOL/1", false},
    };
    for (const auto& [value, wrong] : cases)
        EXPECT_EQ(PoolIdentifierWrong(QString::fromLatin1(value)), wrong) << value;
    // The Cyrillic value stands outside the table because the table's values go through
    // fromLatin1, which cannot carry it.
    EXPECT_TRUE(PoolIdentifierWrong(QStringLiteral("ПУЛ")));
    EXPECT_EQ(PoolIdentifierMessage(), QStringLiteral("Некорректное значение в поле Идентификатор пула ICSD"));
    // The code names the place when there is one; the BIC takes over when the code is empty.
    EXPECT_EQ(SettlementPlaceName(QString(), QStringLiteral("BIC1")), QStringLiteral("BIC1"));
    EXPECT_EQ(SettlementPlaceName(QStringLiteral("RDK"), QStringLiteral("BIC1")), QStringLiteral("RDK"));
}

// Two ways of naming a section exclude each other. SectionIdentRules tells which controls to close
// or require as the fields are filled, and SectionIdentMissing tells whether either way is
// complete.
TEST(CreditingOrderRulesTest, TheSectionIdentifierAndTheAccountWithItsSectionStandForEachOther)
{
    struct Case
    {
        const char* account;
        const char* section;
        const char* identifier;
        bool accountDisabled, sectionRequired, sectionDisabled, identifierDisabled, missing;
    };
    // An identifier closes the account and the section. An account without an identifier makes the
    // section required and closes the identifier. The section is closed while there is no account,
    // yet a section left there alone still closes the identifier and does not complete the pair.
    // With all three filled, all three are closed and nothing is missing.
    const Case cases[] = {
        {"", "", "", false, false, true, false, true},
        {"", "", "12345678", true, false, true, false, false},
        {"MS0000000011", "", "", false, true, false, true, true},
        {"MS0000000011", "00000000000000001", "", false, true, false, true, false},
        {"", "00000000000000001", "", false, false, true, true, true},
        {"MS0000000011", "00000000000000001", "12345678", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.account << " / " << c.section << " / " << c.identifier);
        const QString account = QString::fromLatin1(c.account);
        const QString section = QString::fromLatin1(c.section);
        const QString identifier = QString::fromLatin1(c.identifier);
        const TSectionIdentRules rules = SectionIdentRules(account, section, identifier);
        EXPECT_EQ(rules.accountDisabled, c.accountDisabled);
        EXPECT_EQ(rules.sectionRequired, c.sectionRequired);
        EXPECT_EQ(rules.sectionDisabled, c.sectionDisabled);
        EXPECT_EQ(rules.identifierDisabled, c.identifierDisabled);
        // The same three values are asked about completeness: an account without its section is
        // still missing, while an identifier alone is enough.
        EXPECT_EQ(SectionIdentMissing(account, section, identifier), c.missing);
    }
    EXPECT_EQ(SectionIdentMissingMessage(),
              QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо"));
}

TEST(CreditingOrderRulesTest, TheReceiversClientNameFollowsTheSchemeAndTheAccountsGroup)
{
    const QString kvbd = QStringLiteral("КВБД");
    // Under КВБД an account of group OTHR asks for the client's name and one of OWNR closes it;
    // TRST leaves it free. Group 9999 asks for the name when an account was entered, as with
    // ZZ0000000011, but not when the account is empty. Under НД the same accounts give no rule.
    const std::tuple<QString, const char*, const char*, TClientNameRule> cases[] = {
        {kvbd, "MT0000000011", "OTHR", TClientNameRule::Required},
        {kvbd, "ZZ0000000011", "9999", TClientNameRule::Required},
        {kvbd, "MS0000000011", "OWNR", TClientNameRule::Disabled},
        {kvbd, "MU0000000011", "TRST", TClientNameRule::None},
        {kvbd, "", "9999", TClientNameRule::None},
        {QStringLiteral("НД"), "MT0000000011", "OTHR", TClientNameRule::None},
        {QStringLiteral("НД"), "MS0000000011", "OWNR", TClientNameRule::None},
    };
    // The rule is one of three values and not a flag, because "not required" and "closed to entry"
    // must be told apart.
    for (const auto& [kind, account, group, rule] : cases)
        EXPECT_EQ(ReceiverClientNameRule(kind, QString::fromLatin1(account), QString::fromLatin1(group)), rule)
            << account << " " << group;
}

TEST(CreditingOrderRulesTest, TheSettlementDateIsAskedForSecuritiesOfGroupsThreeAndFour)
{
    // The group is compared as a whole, so "34" does not count although it holds both digits, and
    // an empty group asks for nothing.
    const std::pair<const char*, bool> cases[] = {{"3", true}, {"4", true}, {"1", false}, {"", false}, {"34", false}};
    for (const auto& [group, required] : cases)
        EXPECT_EQ(SettlementDateRequired(QString::fromLatin1(group)), required) << group;
}

namespace {

// The settlement places, their priorities, securities, sections and the
// section-type group on a copy of the chain's database.
class CreditingOrderLookupsTest : public OrderPageTest
{
protected:
    // The lookups have no page and no order here: the tests call the rule functions directly on
    // the rows laid down below.
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // The base SetUp can fail or skip and still return here, so the inserts are guarded
        // against running without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Priorities go before the places they point at. Place 903 has a BIC and no code, and 904
        // is out of use though its priority is in use. The doubled apostrophe stores the code T'Q.
        // Securities carry the bridge flag as Y, N and NULL. Sections 1 and 2 have types of the
        // groups CAAR and OTHR, and the third has no type. Just the types T1 and T2 are cleared
        // from the group table.
        Exec(QStringLiteral(
            "delete from settl_places_priorities; delete from settl_places;"
            "insert into settl_places (settl_place_id, person_code, settl_bic, settl_name, in_use, "
            "allow_additional_fields) values "
            "(901, 'TPLACE1', null, 'Место один', 'Y', '1'), (902, 'TPLACE0', null, 'Место ноль', 'Y', '0'), "
            "(903, null, 'TBICPLACE', 'Место по BIC', 'Y', null), (904, 'TPLACEOFF', null, 'Закрыто', 'N', '1'),"
            "(905, 'T''Q', null, 'С апострофом', 'Y', '1');"
            "insert into settl_places_priorities (exec_priority, name, settl_place_id, in_use) values "
            "('HIGH', 'Высокий', 901, 'Y'), ('LOW', 'Низкий', 901, 'N'), ('BICP', 'По BIC', 903, 'Y'), "
            "('OFF', 'Закрытого', 904, 'Y');"
            "insert into securities (security_c, short_name, dc, isactive, registrator_code, kvb_dcc_bridge) values "
            "('TSECFMQ', 'У FMQ', 'KVB', 'Y', 'QX0006100000', 'Y'), ('TSECOTH', 'У другого', 'KVB', 'Y', 'RDK', 'N'),"
            "('TSECNUL', 'Без флага', 'KVB', 'Y', null, null);"
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('TCRDEP', 'Депонент', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'TCRDEP');"
            "insert into sections (person_code, account_code, section_code, section_id, section_type) values "
            "('TCRDEP', 'MS0000000011', '00000000000000001', '10000001', 'T1'),"
            "('TCRDEP', 'MS0000000011', '00000000000000002', '10000002', 'T2'),"
            "('TCRDEP', 'MS0000000011', '00000000000000003', '10000003', null);"
            "delete from rmm_sec_type_group where type_code in ('T1', 'T2');"
            "insert into rmm_sec_type_group (type_group_code, type_code) values ('CAAR', 'T1'), ('OTHR', 'T2')"));
    }
};

} // namespace

TEST_F(CreditingOrderLookupsTest, ASecurityRegisteredWithTheFMQDepositoryMakesTheSettlementFMQ)
{
    // Either side is enough. QX0006100000 and the two special places decide by their code, even
    // with the security empty. RDK becomes such a settlement through TSECFMQ, whose
    // registrator_code is QX0006100000, and not through TSECOTH. A security with no registrar or
    // not found adds nothing.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"QX0006100000", "TSECOTH", true}, {"RDKFMQB", "", true},         {"DRAGA_FMQB", "TSECOTH", true},
        {"RDK", "TSECFMQ", true},          {"RDK", "TSECOTH", false},     {"", "TSECNUL", false},
        {"TPLACE1", "NOSUCH", false},      {"TPLACE1", "T'Q", false},
    };
    for (const auto& [code, security, fmq] : cases)
        EXPECT_EQ(IsFMQSettlement(QString::fromLatin1(code), QString::fromLatin1(security)), fmq)
            << code << " / " << security;
}

TEST_F(CreditingOrderLookupsTest, TheBridgeWarningIsForABridgePlaceAndAKnownSecurityWithoutTheFlag)
{
    EXPECT_TRUE(BridgeWarningDue(kBridgePlaceCode, QStringLiteral("TSECOTH")));
    // A flag that is NULL warns as N does; only Y, as TSECFMQ has below, keeps the warning away.
    EXPECT_TRUE(BridgeWarningDue(kBridgePlaceCode, QStringLiteral("TSECNUL")));
    EXPECT_FALSE(BridgeWarningDue(kBridgePlaceCode, QStringLiteral("TSECFMQ")));
    // A security the directory lacks gives no warning; nor does another place.
    EXPECT_FALSE(BridgeWarningDue(kBridgePlaceCode, QStringLiteral("NOSUCH")));
    // T'Q exists as a settlement place but not as a security, so the lookup runs with the
    // apostrophe and finds nothing.
    EXPECT_FALSE(BridgeWarningDue(kBridgePlaceCode, QStringLiteral("T'Q")));
    // TSECOTH warns at the bridge place above, so here it is the place that silences the warning.
    EXPECT_FALSE(BridgeWarningDue(QStringLiteral("RDK"), QStringLiteral("TSECOTH")));
    EXPECT_EQ(BridgeWarningMessage(), QStringLiteral("Указанный код ценной бумаги не участвует в операциях по мосту "
                                                     "КВБ-ДКК. Рекомендуем обновить справочник «Ценные бумаги»"));
}

TEST_F(CreditingOrderLookupsTest, ThePriorityMustBeAllowedAtThePlaceAndBeOneOfItsPrioritiesInUse)
{
    // allow_additional_fields: "1" and absent allow, "0" forbids; a place unknown allows.
    EXPECT_TRUE(AdditionalFieldsAllowed(QStringLiteral("TPLACE1"), QString()));
    EXPECT_FALSE(AdditionalFieldsAllowed(QStringLiteral("TPLACE0"), QString()));
    // Place 903 is found by its BIC, and its NULL in allow_additional_fields counts as permission.
    EXPECT_TRUE(AdditionalFieldsAllowed(QString(), QStringLiteral("TBICPLACE")));
    EXPECT_TRUE(AdditionalFieldsAllowed(QStringLiteral("NOSUCH"), QString()));
    EXPECT_TRUE(AdditionalFieldsAllowed(QStringLiteral("T'Q"), QString()));

    // Unlike the question above, this one refuses when nothing is found. LOW belongs to TPLACE1
    // but is out of use, BICP belongs to place 903, and OFF is in use at a place that is not. T'Q
    // is a real place with no priorities, so HIGH is refused there.
    const std::tuple<const char*, const char*, const char*, bool> cases[] = {
        {"TPLACE1", "", "HIGH", true},
        // A priority out of use, one of another place, and a place out of use.
        {"TPLACE1", "", "LOW", false},
        {"TPLACE1", "", "BICP", false},
        {"TPLACEOFF", "", "OFF", false},
        // A place without a code is found by its BIC.
        {"", "TBICPLACE", "BICP", true},
        {"", "TBICPLACE", "HIGH", false},
        {"T'Q", "", "HIGH", false},
        {"TPLACE1", "", "H'X", false},
    };
    // Code and BIC are handed over together; in these rows one of them is empty, so each row tests
    // one way of finding the place.
    for (const auto& [code, bic, priority, allowed] : cases)
        EXPECT_EQ(PriorityAllowed(QString::fromLatin1(code), QString::fromLatin1(bic), QString::fromLatin1(priority)),
                  allowed)
            << code << " / " << bic << " / " << priority;
    EXPECT_EQ(AdditionalFieldsMessage(QStringLiteral("TPLACE0")),
              QStringLiteral("Для места расчетов TPLACE0 недопустимо заполнение поля «Приоритет исполнения "
                             "поручения ICSD»."));
    // The expected text ends in a space after the place's name, and the comparison is exact.
    EXPECT_EQ(PriorityMessage(QStringLiteral("TPLACE1")),
              QStringLiteral("Указано недопустимое значение приоритета для места расчетов TPLACE1 "));
}

TEST_F(CreditingOrderLookupsTest, TheServicesOfHigherTierDepositoriesNeedASectionOfTheCaarGroup)
{
    const QString dep = QStringLiteral("TCRDEP");
    const QString acc = QStringLiteral("MS0000000011");
    // The section's type T1 leads to the group CAAR, so the services are allowed. The next
    // section's type T2 leads to OTHR and is refused.
    EXPECT_TRUE(SectionAllowsHigherTierServices(dep, acc, QStringLiteral("00000000000000001"), QString()));
    EXPECT_FALSE(SectionAllowsHigherTierServices(dep, acc, QStringLiteral("00000000000000002"), QString()));
    // By the identifier alone.
    EXPECT_TRUE(SectionAllowsHigherTierServices(dep, QString(), QString(), QStringLiteral("10000001")));
    // Identifier 10000002 is the section refused above, now reached without account or section
    // code, so both ways of naming it give the same answer.
    EXPECT_FALSE(SectionAllowsHigherTierServices(dep, QString(), QString(), QStringLiteral("10000002")));
    // A section not found, or of no type, passes.
    EXPECT_TRUE(SectionAllowsHigherTierServices(dep, acc, QStringLiteral("00000000000000003"), QString()));
    EXPECT_TRUE(SectionAllowsHigherTierServices(dep, acc, QStringLiteral("NOSUCH"), QString()));
    // Apostrophes stand in both the participant and the section code; the section is not found,
    // which passes as any unknown section does.
    EXPECT_TRUE(SectionAllowsHigherTierServices(QStringLiteral("T'Q"), acc, QStringLiteral("x'"), QString()));
    // The expected text has two spaces before "расчетах"; they belong to the message and are
    // compared.
    EXPECT_EQ(HigherTierServicesMessage(QStringLiteral("00000000000000002")),
              QStringLiteral("Недопустимо заполнение полей блока «Сервисы вышестоящих депозитариев» при  расчетах "
                             "по указанному коду раздела счета 00000000000000002"));
}

TEST_F(CreditingOrderLookupsTest, TheBasisNameIsRequiredOnlyForABasisCodeWhoseNameIsNotFixed)
{
    // The three codes are joined to one active PARTAD schema version, whose number the copy of the
    // database supplies. limit 1 keeps each code to a single row; without any active version
    // nothing would be inserted and the first expectation would fail. The names are N, Y and NULL
    // in fixed_name.
    Exec(QStringLiteral(
        "insert into partad_dicts (partad_dict_id, kvb_code, partad_code, display_value, fixed_name, in_use, "
        "schema_type, version) select 'BACO', c.code, c.code, 'Основание', c.fixed, 'Y', 'PARTAD', x.version "
        "from (values ('TBN', 'N'), ('TBY', 'Y'), ('TBNULL', null)) c(code, fixed), "
        "(select version from xml_schemas where schema_type = 'PARTAD' and isactive = 'Y' limit 1) x"));
    // An explicit N is what asks for the name. A NULL in fixed_name does not, and neither does a
    // code that is empty or not found.
    EXPECT_TRUE(BasisNameRequired(QStringLiteral("TBN")));
    EXPECT_FALSE(BasisNameRequired(QStringLiteral("TBY")));
    EXPECT_FALSE(BasisNameRequired(QStringLiteral("TBNULL")));
    EXPECT_FALSE(BasisNameRequired(QStringLiteral("NOSUCH")));
    EXPECT_FALSE(BasisNameRequired(QStringLiteral("T'N")));
    EXPECT_FALSE(BasisNameRequired(QString()));
    // Whether a code is known is asked apart from whether it needs a name: TBY and NOSUCH both
    // need none, but only TBY is known.
    EXPECT_TRUE(BasisCodeKnown(QStringLiteral("TBY")));
    EXPECT_FALSE(BasisCodeKnown(QStringLiteral("NOSUCH")));
    EXPECT_FALSE(BasisCodeKnown(QStringLiteral("T'N")));
}
