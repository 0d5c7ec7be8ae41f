// The instruction to deliver's rules over plain values: the findings of its
// check in every version, the lookups with every value bound, the
// security's description, the contract kind's free text and the pairs
// filled together.
#include "pages/transit/instruction/InstToDeliverRules.h"

#include <gtest/gtest.h>

namespace {

using V = TInstToDeliverVersion;

// A version-2 instruction that passes: a basis, nothing else filled.
TInstToDeliverValues Clean(V version = V::V2)
{
    // Each case of the findings test starts from this value and changes one thing, so whatever is
    // filled here must draw no finding in a version the table uses.
    TInstToDeliverValues v;
    v.version = version;
    v.hasBasis = true;
    // The indicator has to be the text "No". Left empty it counts as ticked, and V2 would then
    // report kEncumbered in cases that are about something else.
    v.blockIndicator = QStringLiteral("No");
    // This type ends up in the nominee kind message. The "security of another kind" case builds
    // its expected text from the same 4RESTR01, so the two must change together.
    v.orderType = QStringLiteral("4RESTR01");
    return v;
}

// Only makes a failed comparison readable: one line per finding, as type, text, control and page.
// The comparison itself works on the findings, not on this text.
QString Describe(const std::vector<TInstToDeliverFinding>& found)
{
    QStringList lines;
    // Text and control go in through one two-argument arg call, so a place marker inside the text
    // is not replaced by the control's name.
    for (const auto& f : found)
        lines << QStringLiteral("%1|%2|%3|%4").arg(int(f.type)).arg(f.text, f.control).arg(f.pageIndex);
    return lines.join(QLatin1Char('\n'));
}

// Expected for an indicator other than "No" in V2, V3 and V02, and kept in one place because
// several cases share it.
const QString kEncumbered = QStringLiteral("Оформление в электронном виде передаточного распоряжения допускается только "
                                           "для не обремененных ценных бумаг");
// Expected as a warning, not an error. "a < b" draws it because its "<" opens no element, while
// "<b>текст</b>" passes. The entities are literal parts of the message.
const QString kXmlWarning = QStringLiteral("Поле «Дополнительная информация» содержит неправильный xml-текст, символы «<» "
                                           "и «>» при выгрузке документа будут заменены на «&lt;» и «&gt;» "
                                           "соответственно");

// The whole list of findings is compared, so an additional finding fails a case just as a missing
// one does, and the order counts too. A finding carries the control it belongs to and a tab index,
// or kNoPage where no tab is named.
TEST(InstToDeliverRulesTest, TheCheckFindsWhatEachVersionRefusesOnItsControlAndTab)
{
    const struct
    {
        const char* name;
        V version;
        // Runs on a fresh copy of the clean values, so no case sees what another one filled in.
        std::function<void(TInstToDeliverValues&)> change;
        std::vector<TInstToDeliverFinding> expected;
    } cases[] = {
        {"clean", V::V2, [](TInstToDeliverValues&) {}, {}},
        {"no basis", V::V2, [](TInstToDeliverValues& v) { v.hasBasis = false; },
         {{etError, QStringLiteral("Должно быть заполнено хотя бы одно \"Основание\""), QStringLiteral("frmBasedInfo"), 1}}},
        {"amount without currency", V::V2, [](TInstToDeliverValues& v) { v.amount = QStringLiteral("100"); },
         {{etError, QStringLiteral("Обязательное поле \"Валюта\" должно быть заполнено"), QStringLiteral("edCurrency"),
           kNoPage}}},
        {"currency without amount", V::V2, [](TInstToDeliverValues& v) { v.currency = QStringLiteral("RUB"); },
         {{etError, QStringLiteral("Обязательное поле \"Сумма сделки\" должно быть заполнено"), QStringLiteral("DBSum"),
           kNoPage}}},
        {"numerator without denominator", V::V2, [](TInstToDeliverValues& v) { v.numerator = QStringLiteral("1"); },
         {{etError, QStringLiteral("Обязательное поле \"Др.часть (знаменатель)\" должно быть заполнено"),
           QStringLiteral("edDenominator"), kNoPage}}},
        {"both pairs whole", V::V2,
         [](TInstToDeliverValues& v) {
             // Both halves of each pair are given, which is enough: 100 alone asks for the
             // currency and RUB alone asks for the amount, but together they draw nothing.
             v.amount = QStringLiteral("100");
             v.currency = QStringLiteral("RUB");
             v.numerator = QStringLiteral("1");
             v.denominator = QStringLiteral("3");
         },
         {}},
        {"ticked indicator", V::V2, [](TInstToDeliverValues& v) { v.blockIndicator = QStringLiteral("Yes"); },
         {{etError, kEncumbered, QStringLiteral("cbBlockIndicator"), 1}}},
        {"ticked indicator, third version", V::V3, [](TInstToDeliverValues& v) { v.blockIndicator = QStringLiteral("Yes"); },
         {{etError, kEncumbered, QStringLiteral("cbBlockIndicator"), 1}}},
        {"ticked indicator, V02", V::V02, [](TInstToDeliverValues& v) { v.blockIndicator = QStringLiteral("Yes"); },
         {{etError, kEncumbered, QStringLiteral("cbBlockIndicator"), 1}}},
        // The latest version lists its encumbrances instead.
        {"ticked indicator, V02_2", V::V02_2, [](TInstToDeliverValues& v) { v.blockIndicator = QStringLiteral("Yes"); },
         {}},
        {"an empty indicator is not No", V::V2, [](TInstToDeliverValues& v) { v.blockIndicator.clear(); },
         {{etError, kEncumbered, QStringLiteral("cbBlockIndicator"), 1}}},
        {"a lone <", V::V2, [](TInstToDeliverValues& v) { v.addInfo = QStringLiteral("a < b"); },
         {{etWarning, kXmlWarning, QStringLiteral("mAddInfo"), kNoPage}}},
        {"a well-formed element", V::V2, [](TInstToDeliverValues& v) { v.addInfo = QStringLiteral("<b>текст</b>"); }, {}},
        {"issuer not listed for the registrar", V::V2,
         [](TInstToDeliverValues& v) {
             // The box and the error text work together. With the box ticked the text is passed on
             // unchanged as the finding; the next case sets the text alone and gets nothing.
             v.transferAgent = true;
             v.transferAgentError = QStringLiteral("Эмитент X");
         },
         {{etError, QStringLiteral("Эмитент X"), QStringLiteral("ceIssuerCode"), kNoPage}}},
        {"an error without the box is none", V::V2,
         [](TInstToDeliverValues& v) { v.transferAgentError = QStringLiteral("Эмитент X"); }, {}},
        {"security of another kind", V::V2,
         [](TInstToDeliverValues& v) {
             // The code must be filled for a refused kind to count. A later case sets only
             // nomineeKindAccepted to false and expects no finding.
             v.securityCode = QStringLiteral("SEC'1");
             v.nomineeKindAccepted = false;
         },
         {{etError, NomineeKindError(QStringLiteral("4RESTR01"), QStringLiteral("SEC'1")), QStringLiteral("ceSecurity"),
           kNoPage}}},
        {"empty security is not checked", V::V2, [](TInstToDeliverValues& v) { v.nomineeKindAccepted = false; }, {}},
        // The fund block of the later formats.
        {"rules number without the fund's name", V::V3,
         [](TInstToDeliverValues& v) {
             // companyBlock switches on the checks of the fund and the issuer. The finding lands
             // on the half that is missing: with the number given, on the name's control.
             v.companyBlock = true;
             v.fundRulesNumber = QStringLiteral("0001-1");
         },
         {{etError, QStringLiteral("Должно быть заполнено поле «Полное наименование»"), QStringLiteral("edPifName"), 1}}},
        {"fund's name without the rules number", V::V3,
         [](TInstToDeliverValues& v) {
             // The same pair the other way round: the name is given, so the finding moves to the
             // control of the rules number.
             v.companyBlock = true;
             v.fundName = QStringLiteral("ПИФ");
         },
         {{etError, QStringLiteral("Должно быть заполнено поле «Рег.номер правил»"), QStringLiteral("cePifRegNum"), 1}}},
        {"issuer with OGRN only", V::V3,
         [](TInstToDeliverValues& v) {
             // A named issuer needs one of two codes, and the OGRN alone satisfies the check.
             v.companyBlock = true;
             v.issuerName = QStringLiteral("АО Эмитент");
             v.ogrn = QStringLiteral("1027700000001");
         },
         {}},
        {"issuer with neither code", V::V3,
         [](TInstToDeliverValues& v) {
             // Either code would do, but the finding has to sit on one control, and that is
             // ceIssCodeFCDR13.
             v.companyBlock = true;
             v.issuerName = QStringLiteral("АО Эмитент");
         },
         {{etError, QStringLiteral("Должно быть заполнено поле «Код ФСФР» или «ОГРН»"), QStringLiteral("ceIssCodeFCDR13"),
           1}}},
        {"the old row of an earlier format checks no block", V::V3,
         [](TInstToDeliverValues& v) { v.issuerName = QStringLiteral("АО Эмитент"); }, {}},
    };
    // The cases fail on the same source line, so the trace with the case's name is what tells them
    // apart in the output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TInstToDeliverValues v = Clean(c.version);
        c.change(v);
        const auto found = InstToDeliverFindings(v);
        EXPECT_EQ(found, c.expected) << Describe(found).toStdString();
    }
}

// V2 and V3 accept the kind "НД", V02 and V02_2 accept "КВБД", and each refuses the other's. An
// empty kind does not pass either, as the V2 row with "" shows.
TEST(InstToDeliverRulesTest, EachVersionTakesItsNomineeKind)
{
    const struct
    {
        V version;
        const char* kind;
        bool accepted;
    } cases[] = {
        {V::V2, "НД", true},    {V::V2, "КВБД", false},   {V::V3, "НД", true},      {V::V2, "", false},
        {V::V02, "КВБД", true}, {V::V02, "НД", false},    {V::V02_2, "КВБД", true}, {V::V02_2, "НД", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NomineeKindAccepted(c.version, QStringLiteral("S1"), QString::fromUtf8(c.kind)), c.accepted)
            << int(c.version) << " " << c.kind;
    // A code of one space counts as no security, so the kind is not looked at: "НД" passes here
    // although V02 refuses it for S1.
    EXPECT_TRUE(NomineeKindAccepted(V::V02, QStringLiteral(" "), QStringLiteral("НД")));
    // Pins the wording that the findings test only compares with itself. The order type comes near
    // the start of the sentence and the security's code near the end.
    EXPECT_EQ(NomineeKindError(QStringLiteral("4RESTR39"), QStringLiteral("S1")),
              QStringLiteral("Тип документа 4RESTR39 не соответствует типу лицевого счета номинального держателя в "
                             "реестре на текущую дату (поля «Тип НД» и «Дата вступления в силу типа НД» ценной бумаги с "
                             "кодом S1 в справочнике «Ценные бумаги»)"));
}

TEST(InstToDeliverRulesTest, EveryLookupBindsItsValues)
{
    // The quote and the semicolon make the value easy to spot in the statement if it were pasted
    // in instead of bound.
    const QString odd = QStringLiteral("R'1; drop table issuers");
    const TBoundSql lookups[] = {InstToDeliverIssuersV1(odd),   InstToDeliverIssuers(odd),
                                 InstToDeliverSecuritiesV1(odd), InstToDeliverSecurities(odd),
                                 InstToDeliverSecurityAttributesV1(odd), InstToDeliverSecurityAttributes(odd),
                                 InstToDeliverCompanies(odd),   InstToDeliverFunds(odd, odd)};
    for (const TBoundSql& lookup : lookups) {
        SCOPED_TRACE(lookup.sql.toStdString());
        EXPECT_FALSE(lookup.sql.contains(QStringLiteral("R'1")));
        // Without this the loop below would pass on a lookup that bound nothing at all.
        EXPECT_FALSE(lookup.values.empty());
        for (const QVariant& value : lookup.values)
            EXPECT_EQ(value.toString(), odd);
        // Ties the placeholders to the values: each ":p" in the text needs one value.
        // InstToDeliverCompanies, for example, has :p0 and one value.
        EXPECT_EQ(lookup.sql.count(QStringLiteral(":p")), int(lookup.values.size()));
    }
    // The receiver's issuers with those of its transfer-agent contract marked.
    EXPECT_TRUE(InstToDeliverIssuers(odd).sql.contains(QStringLiteral("'Да', issuer_full_name from ta_Issuers")));
    EXPECT_EQ(InstToDeliverCompanies(odd).sql, QStringLiteral("select * from v_issuer_union where person_code = :p0"));
    // Without a receiver or an issuer: everything, nothing bound.
    EXPECT_TRUE(InstToDeliverIssuers(QString()).values.empty());
    // An empty argument drops its condition instead of binding an empty string, which would look
    // for rows with an empty code.
    EXPECT_TRUE(InstToDeliverSecurities(QString()).values.empty());
    EXPECT_TRUE(InstToDeliverFunds(QString(), QString()).values.empty());
    // The conditions are dropped one by one: the first argument is empty and the second is given,
    // so a single value remains.
    EXPECT_EQ(InstToDeliverFunds(QString(), QStringLiteral("1027")).values.size(), 1u);
}

TEST(InstToDeliverRulesTest, TheSecurityIsDescribedAsEachVersionShowsIt)
{
    // The nominal is written with three decimals, 10 as 10.000, and the lines are parted by CR LF.
    EXPECT_EQ(InstToDeliverSecurityInfoV1(QStringLiteral("АОИ"), QStringLiteral("1-01-00001-A"), 10),
              QStringLiteral("Вид, категория ЦБ: АОИ\r\nРег. номер: 1-01-00001-A\r\nНоминал: 10.000"));
    // Designated initialisers must follow the order in which the struct declares its fields.
    TInstToDeliverSecurity share{.securityType = QStringLiteral("SHAR"),
                                 .issueCategory = QStringLiteral("ORDN"),
                                 .secTypeName = QStringLiteral("Акция обыкновенная"),
                                 .stateRegNum = QStringLiteral("1-01-00001-A"),
                                 .stateRegDate = QStringLiteral("02.03.2004"),
                                 .isinCode = QStringLiteral("RU0000000001"),
                                 .nominal = 1.5,
                                 .nominalCurrency = QStringLiteral("RUB")};
    EXPECT_EQ(InstToDeliverSecurityInfo(share),
              QStringLiteral("Вид ЦБ: SHAR; Категория ЦБ: ORDN; Тип ЦБ: Акция обыкновенная\r\nРег. номер: 1-01-00001-A; "
                             "Дата регистрации: 02.03.2004; Код ISIN: RU0000000001\r\nНоминал: 1.500 (RUB)"));
    // The copy still holds the category ORDN, yet the expected first line names only the kind
    // BOND, so a filled category is not enough to be shown.
    TInstToDeliverSecurity bond = share;
    bond.securityType = QStringLiteral("BOND");
    bond.secTypeName.clear();
    EXPECT_EQ(InstToDeliverSecurityInfo(bond),
              QStringLiteral("Вид ЦБ: BOND\r\nРег. номер: 1-01-00001-A; Дата регистрации: 02.03.2004; Код ISIN: "
                             "RU0000000001\r\nНоминал: 1.500 (RUB)"));

    // Each pair is compared within itself. Two empty values are equal, and one differing pair,
    // such as RUB against nothing, is enough for true.
    EXPECT_FALSE(SecurityAttributesDiffer({{QStringLiteral("1-01"), QStringLiteral("1-01")}, {QString(), QString()}}));
    EXPECT_TRUE(SecurityAttributesDiffer({{QStringLiteral("1-01"), QStringLiteral("1-01")}, {QStringLiteral("RUB"), QString()}}));
}

TEST(InstToDeliverRulesTest, TheFreeContractKindAndThePairsFilledTogether)
{
    EXPECT_TRUE(ContractFreeTextEnabled(QStringLiteral("00")));
    EXPECT_FALSE(ContractFreeTextEnabled(QStringLiteral("01")));
    // The text is cleared only when four things hold: a kind other than 00, a text to clear, and
    // both flags set. Each of the next four lines breaks one of them.
    EXPECT_TRUE(ContractFreeTextCleared(QStringLiteral("01"), QStringLiteral("иной"), true, true));
    EXPECT_FALSE(ContractFreeTextCleared(QStringLiteral("01"), QStringLiteral("иной"), false, true));
    EXPECT_FALSE(ContractFreeTextCleared(QStringLiteral("01"), QStringLiteral("иной"), true, false));
    EXPECT_FALSE(ContractFreeTextCleared(QStringLiteral("00"), QStringLiteral("иной"), true, true));
    EXPECT_FALSE(ContractFreeTextCleared(QStringLiteral("01"), QString(), true, true));

    // A pair is painted when just one half is filled. A single space counts as empty, so this pair
    // is empty on both sides.
    EXPECT_FALSE(PairPainted(QString(), QStringLiteral(" ")));
    EXPECT_TRUE(PairPainted(QString(), QStringLiteral("RUB")));
    // Painted when exactly one of the two is given. Both empty and both filled stay unpainted.
    EXPECT_FALSE(FundPairPainted(QString(), QString()));
    EXPECT_FALSE(FundPairPainted(QStringLiteral("0001"), QStringLiteral("ПИФ")));
    EXPECT_TRUE(FundPairPainted(QStringLiteral("0001"), QString()));
    EXPECT_TRUE(FundPairPainted(QString(), QStringLiteral("ПИФ")));

    EXPECT_TRUE(UsesCompanyBlock(QStringLiteral("FCDR_13_01")));
    EXPECT_TRUE(UsesCompanyBlock(QStringLiteral("FCDR_17_02")));
    EXPECT_FALSE(UsesCompanyBlock(QStringLiteral("FCDR_2012_01")));
    // The question needs the first argument false and a count above zero. With the first argument
    // true, even a count of 2 asks nothing.
    EXPECT_TRUE(AsksToDeleteEncumbrances(false, 1));
    EXPECT_FALSE(AsksToDeleteEncumbrances(false, 0));
    EXPECT_FALSE(AsksToDeleteEncumbrances(true, 2));
}

} // namespace
