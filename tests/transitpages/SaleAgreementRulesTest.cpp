// The decisions of a transit sale agreement's pages on a plain row: the
// parties with their representatives and guarantors, the agreement text's
// statuses and the counterparty to check, the subject's defaults and the
// requisites' section numbers, texts and state.
#include "pages/transit/agreements/SaleAgreementRules.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// The expected texts are Cyrillic, so the literals are read as UTF-8; Latin-1 would make a
// separate character of every byte and the comparisons would fail. An empty literal gives an empty
// string, which Qt compares equal to `QString()`, so the tables below can use "" for a cleared
// column.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds a row from column and value pairs. Column names are plain ASCII, values may be Cyrillic.
// A column left out is not set at all, and the tests read such a column back as an empty string.
TPlainAgreementRow Row(std::initializer_list<std::pair<const char*, const char*>> values)
{
    TPlainAgreementRow row;
    for (const auto& [column, value] : values)
        row.SetValue(QString::fromLatin1(column), U(value));
    return row;
}

// The second argument is the stem of the column names: "with" leads to with_inn and
// with_deponent_fullname, "dep" to dep_inn and its fellows. The return value tells the page what
// to do with the detail fields, while the row itself is changed in place, so both are checked
// after a call.
TEST(SaleAgreementPartyRules, ACodeFillsAndLocksTheDetailsAndAClearedCodeFreesThem)
{
    // The row starts with other values than the person found, so a call that only fills empty
    // columns would fail: 111 has to become 7701.
    TPlainAgreementRow row = Row({{"with_inn", "111"}, {"with_deponent_fullname", "Старое"}});
    EXPECT_EQ(PartyCodeChanged(row, U("with"), U("D1"), TFoundPerson{U("7701"), U("ООО Продавец")}, false, false),
              TPartyDetails::Locked);
    EXPECT_EQ(row.Value(U("with_inn")), U("7701"));
    EXPECT_EQ(row.Value(U("with_deponent_fullname")), U("ООО Продавец"));

    // A code not found clears what an earlier code brought.
    EXPECT_EQ(PartyCodeChanged(row, U("with"), U("NOBODY"), std::nullopt, false, false), TPartyDetails::Locked);
    // Were the old INN kept here, the row would pair the unknown code NOBODY with the details of
    // D1's person.
    EXPECT_EQ(row.Value(U("with_inn")), QString());
    EXPECT_EQ(row.Value(U("with_deponent_fullname")), QString());

    // Without a code the details can only be typed by hand, so they are opened. With the last flag
    // set the same empty code gives Unchanged, and the fields stay as they are.
    EXPECT_EQ(PartyCodeChanged(row, U("with"), QString(), std::nullopt, false, false), TPartyDetails::Editable);
    EXPECT_EQ(PartyCodeChanged(row, U("with"), QString(), std::nullopt, false, true), TPartyDetails::Unchanged);

    // A read-only document only shows the row.
    TPlainAgreementRow stored = Row({{"dep_inn", "222"}});
    // The code D2 is found with INN 999, yet the stored 222 must survive: the read-only flag stops
    // the writing but still answers Locked.
    EXPECT_EQ(PartyCodeChanged(stored, U("dep"), U("D2"), TFoundPerson{U("999"), U("Другой")}, true, false),
              TPartyDetails::Locked);
    EXPECT_EQ(stored.Value(U("dep_inn")), U("222"));
}

// The name is written when four conditions meet: no code, an INN given, a person found and a
// document open for changes. The first case meets them all and each later one breaks exactly one,
// so a failing case points at the condition that was lost.
TEST(SaleAgreementPartyRules, AnInnOfATypeCCounterpartyNamesAPersonWithoutCode)
{
    const struct
    {
        const char *code, *inn;
        bool found, readOnly, written;
    } cases[] = {
        {"", "7702", true, false, true},
        {"D1", "7702", true, false, false},
        {"", "", true, false, false},
        {"", "7702", false, false, false},
        {"", "7702", true, true, false},
    };
    for (const auto& c : cases) {
        // The trace names the inputs of the case, because every case fails on the same source
        // lines.
        SCOPED_TRACE(std::string(c.code) + "|" + c.inn + "|" + (c.found ? "found" : "") + (c.readOnly ? "|ro" : ""));
        TPlainAgreementRow row;
        // An empty optional stands for a person not found, which is different from a person found
        // with an empty name.
        const std::optional<QString> name = c.found ? std::optional<QString>(U("ИП Иванов")) : std::nullopt;
        // The result says whether the name was written; the page and the row must agree on it, so
        // the column is checked against the same expectation.
        EXPECT_EQ(PartyInnChanged(row, U("dep"), U(c.code), U(c.inn), name, c.readOnly), c.written);
        EXPECT_EQ(row.Value(U("dep_deponent_fullname")), c.written ? U("ИП Иванов") : QString());
    }
}

// The choice rests on comparing with_represent_code with with_deponent_code. The party is SELLER
// in every case: BROKER differs from it, so the account becomes the party's own, SELLER with 7701;
// SELLER equals it, so the third person THIRD with 5001 stays and remains editable. The guarantor
// is a separate matter, decided by the tick once there is a representative.
TEST(SaleAgreementPartyRules, TheRepresentativeDecidesOnWhoseAccountAndTheGuarantor)
{
    const struct
    {
        const char* representative;
        bool ticked;
        const char *account, *accountInn, *accountName, *guarantorName, *guarantorCode;
        bool accountEditable, guarantorEnabled;
    } cases[] = {
        // None: "За счет" emptied, no guarantor whatever was ticked.
        {"", true, "", "", "", "", "", false, false},
        // Another participant acts on the party's own account.
        {"BROKER", false, "SELLER", "7701", "ООО Продавец", "", "", false, true},
        {"BROKER", true, "SELLER", "7701", "ООО Продавец", "Брокер", "BROKER", false, true},
        // The party acts itself, possibly for a third person typed by hand.
        {"SELLER", false, "THIRD", "5001", "Третий", "", "", true, true},
        {"SELLER", true, "THIRD", "5001", "Третий", "Брокер", "SELLER", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.representative) + (c.ticked ? "|ticked" : ""));
        // The account and guarantor columns start filled, THIRD and OLD among them, so the cases
        // show what is emptied or replaced and not merely what was never set. An unticked
        // guarantor must lose both its name and its code.
        TPlainAgreementRow row = Row({{"with_deponent_code", "SELLER"},
                                      {"with_inn", "7701"},
                                      {"with_deponent_fullname", "ООО Продавец"},
                                      {"with_represent_code", c.representative},
                                      {"with_represent", "THIRD"},
                                      {"with_repr_inn", "5001"},
                                      {"with_repr_deponent_fullname", "Третий"},
                                      {"with_rep_deponent_name", "Прежний"},
                                      {"with_rep_deponent_code", "OLD"}});
        // The guarantor's name comes from the last argument, but its code is taken from the
        // representative in the row: with SELLER representing itself and the tick set, the row
        // gets the name passed here and the code SELLER.
        const TRepresentativeState state = UpdateRepresentative(row, U("with"), c.ticked, U("Брокер"));
        EXPECT_EQ(row.Value(U("with_represent")), U(c.account));
        EXPECT_EQ(row.Value(U("with_repr_inn")), U(c.accountInn));
        EXPECT_EQ(row.Value(U("with_repr_deponent_fullname")), U(c.accountName));
        EXPECT_EQ(row.Value(U("with_rep_deponent_name")), U(c.guarantorName));
        EXPECT_EQ(row.Value(U("with_rep_deponent_code")), U(c.guarantorCode));
        // The returned state drives the controls and is independent of the tick: with BROKER the
        // guarantor is enabled both ticked and unticked, and only an empty representative disables
        // it.
        EXPECT_EQ(state.accountEditable, c.accountEditable);
        EXPECT_EQ(state.guarantorEnabled, c.guarantorEnabled);
    }
}

// Three functions that write into the row are called one after another on a row that is not
// writable, so each of them has to keep the rule by itself.
TEST(SaleAgreementPartyRules, ABrowsingRowIsNeverWritten)
{
    TPlainAgreementRow row = Row({{"dep_deponent_code", "BUYER"}, {"dep_represent", "X"}});
    // The flag is cleared only after the columns have been filled.
    row.writable = false;
    UpdateRepresentative(row, U("dep"), true, U("Брокер"));
    ApplyGuarantor(row, U("dep"), true, U("Брокер"), U("B"));
    EnterSubjectDefaults(row, true, U("ORIG"), U("RECP"));
    // There is no representative code here, and on a writable row that empties the account
    // columns. X staying in place shows that the refusal comes before the clearing.
    EXPECT_EQ(row.Value(U("dep_represent")), U("X"));
    EXPECT_EQ(row.Value(U("dep_rep_deponent_name")), QString());
    // On a writable row the defaults would have put R here, as the ruble agreement below shows.
    EXPECT_EQ(row.Value(U("prop_curr")), QString());
}

// The stem returned here is what the other party functions take as their second argument, so a
// wrong one would read and write the columns of the other side.
TEST(SaleAgreementPartyRules, OnlyASellerOrABuyerHasAPartyBlock)
{
    EXPECT_EQ(SellerOrBuyerStem(rtSeller), U("with"));
    EXPECT_EQ(SellerOrBuyerStem(rtBuyer), U("dep"));
    EXPECT_EQ(AccountHolderRole(rtSeller), rtSellerRepr);
    EXPECT_EQ(AccountHolderRole(rtBuyer), rtBuyerRepr);
    // The representatives' and account holders' roles are refused as well, although they belong to
    // a seller or a buyer: they have no stem of their own.
    for (TRoleType role : {rtClearing, rtSide1, rtSellerRepresent, rtBuyerRepr}) {
        try {
            // The result does not matter here. Reaching the next line means that nothing was
            // thrown, and the role's number is printed because the loop gives no other hint which
            // one it was.
            SellerOrBuyerStem(role);
            ADD_FAILURE() << int(role);
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), U("Неизвестный тип роли!"));
        }
    }
}

// The flag comes first, then the text's name if the directory knows it, then the agreement's code.
// The second member of the status is true for a mismatch and false for a match, so the page can
// tell a warning from plain information.
TEST(SaleAgreementTextRules, TheDirectoryStatusOfAKnownAnUnknownAndAnExcludedText)
{
    EXPECT_EQ(DirectoryStatus(true, U("Генеральное соглашение"), U("GA1")),
              (TAgreementStatus{U("Соответствует эталону \"GA1\""), false}));
    EXPECT_EQ(DirectoryStatus(true, std::nullopt, U("GA9")),
              (TAgreementStatus{U("Текст в справочнике и документе расходится"), true}));
    // The flag wins over the directory: the text is known, yet an excluded one gets a default
    // status with no words at all.
    EXPECT_EQ(DirectoryStatus(false, U("Генеральное соглашение"), U("GA1")), TAgreementStatus{});
    EXPECT_EQ(TextFileCaption(true, U("Генеральное соглашение")), U("Генеральное соглашение"));
    EXPECT_EQ(TextFileCaption(true, std::nullopt), U("Не опознанный документ"));
    // The caption follows the same order as the status, and the known name is not shown for a text
    // left out of the sending.
    EXPECT_EQ(TextFileCaption(false, U("Генеральное соглашение")), U("Соглашение не будет отправлено"));
}

// The seller's side is searched before the buyer's, and within a side the guarantor comes first.
// An own guarantor (OWN) leads to the party of that side: W1 in the second case, D1 in the fifth,
// although R1 and R2 are filled. An own representative without a guarantor passes the search on:
// in the fourth case W1 is skipped and G2 is taken. When both sides give nothing, the contragent C
// is used, and without it the recipient P.
TEST(SaleAgreementTextRules, TheCounterpartyCascade)
{
    const struct
    {
        const char *withGuarantor, *withRepresent, *withParty, *depGuarantor, *depRepresent, *depParty;
        const char *contragent, *recipient, *code;
        bool checkable;
    } cases[] = {
        {"G1", "R1", "W1", "G2", "R2", "D1", "C", "P", "G1", true},
        // The participant's own code is passed over.
        {"OWN", "R1", "W1", "", "", "", "C", "P", "W1", true},
        {"", "R1", "", "", "", "", "C", "P", "", false},
        {"", "OWN", "W1", "G2", "R2", "D1", "C", "P", "G2", true},
        {"", "", "", "OWN", "R2", "D1", "C", "P", "D1", true},
        {"", "", "", "", "R2", "", "C", "P", "", false},
        {"", "", "", "", "OWN", "D1", "C", "P", "C", true},
        {"", "", "", "", "", "", "", "P", "P", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.withGuarantor) + "|" + c.withRepresent + "|" + c.withParty + "|" + c.depGuarantor +
                     "|" + c.depRepresent + "|" + c.depParty + "|" + c.contragent);
        const TPlainAgreementRow row = Row({{"with_rep_deponent_code", c.withGuarantor},
                                            {"with_represent_code", c.withRepresent},
                                            {"with_deponent_code", c.withParty},
                                            {"dep_rep_deponent_code", c.depGuarantor},
                                            {"dep_represent_code", c.depRepresent},
                                            {"dep_deponent_code", c.depParty}});
        // In the third case R1 stands without a guarantor, and the search ends there with an empty
        // code that cannot be checked. It does not fall through to C, so an empty code must be
        // read together with `checkable`.
        const TCounterpartyChoice choice = CounterpartyToCheck(row, U("OWN"), U(c.contragent), U(c.recipient));
        EXPECT_EQ(choice.code, U(c.code));
        EXPECT_EQ(choice.checkable, c.checkable);
    }
}

// The tests of the status go in order: an agreement without a code has nothing to compare and gets
// a default status; then a choice that cannot be checked gets a warning; only then does the last
// flag, whether C1 is among the agreement's participants, decide the text.
TEST(SaleAgreementTextRules, TheCounterpartyStatusTexts)
{
    EXPECT_EQ(CounterpartyStatus(QString(), {U("C1")}, true), TAgreementStatus{});
    EXPECT_EQ(CounterpartyStatus(U("GA1"), {QString(), false}, false),
              (TAgreementStatus{U("Соответствие клиенту не проверяется"), true}));
    // The choice is given by its code alone; its second member keeps its default, and the expected
    // text shows that such a choice counts as checkable.
    EXPECT_EQ(CounterpartyStatus(U("GA1"), {U("C1")}, true),
              (TAgreementStatus{U("Соглашение допустимо для контрагента C1"), false}));
    EXPECT_EQ(CounterpartyStatus(U("GA1"), {U("C1")}, false),
              (TAgreementStatus{U("Контрагент C1 отсутствует в списке участников соглашения"), true}));
    // The place of the digit matters: 1GA counts and GA1 does not, so a search for a 1 anywhere in
    // the code would be wrong. An empty code must be accepted without reading its first character.
    EXPECT_TRUE(DepositoryText(U("1GA")));
    EXPECT_FALSE(DepositoryText(U("GA1")));
    EXPECT_FALSE(DepositoryText(QString()));
}

// The currency is told by the end of the type, RU or CU, in both spellings of the middle, with an
// underscore and with a 4.
TEST(SaleAgreementSubjectRules, ANewRubleAgreementAndACurrencyOne)
{
    EXPECT_TRUE(RubleSaleType(U("2SELL_RU")));
    EXPECT_TRUE(RubleSaleType(U("2SELL4RU")));
    EXPECT_FALSE(RubleSaleType(U("2SELL4CU")));
    EXPECT_FALSE(RubleSaleType(U("2SELL_CU")));

    TPlainAgreementRow ruble;
    // The row is empty, so every default shows: the originator ORIG becomes the seller and the
    // recipient RECP the buyer.
    EnterSubjectDefaults(ruble, true, U("ORIG"), U("RECP"));
    // Only the first element names its type; the others are bare braces converted to the same pair
    // of C strings. The column is printed on failure, since all pairs share one check.
    for (const auto& [column, value] : {std::pair{"prop_curr", "R"}, {"currency_settle", "RUB"},
                                        {"currency_deal", "RUB"}, {"qty_type", "UNIT"}, {"price_type", "ACTU"},
                                        {"with_deponent_code", "ORIG"}, {"dep_deponent_code", "RECP"}})
        EXPECT_EQ(ruble.Value(U(column)), U(value)) << column;

    // A currency agreement is set back to dollars on every entry; a named
    // seller keeps its code, a chosen quantity type stays.
    TPlainAgreementRow currency = Row({{"currency_settle", "EUR"},
                                       {"currency_deal", "EUR"},
                                       {"qty_type", "PCT"},
                                       {"with_deponent_code", "SELLER"},
                                       {"with_deponent_fullname", "ООО Продавец"}});
    // An empty recipient is passed on purpose: the buyer's code then stays empty, and the seller's
    // code is not replaced by ORIG.
    EnterSubjectDefaults(currency, false, U("ORIG"), QString());
    EXPECT_EQ(currency.Value(U("prop_curr")), U("C"));
    EXPECT_EQ(currency.Value(U("currency_settle")), U("USD"));
    EXPECT_EQ(currency.Value(U("currency_deal")), U("USD"));
    // The quantity type is treated unlike the currencies: UNIT is filled into an empty column
    // only, while EUR gives way to USD even though it was stored.
    EXPECT_EQ(currency.Value(U("qty_type")), U("PCT"));
    EXPECT_EQ(currency.Value(U("with_deponent_code")), U("SELLER"));
    EXPECT_EQ(currency.Value(U("dep_deponent_code")), QString());
}

// Sections are numbered without gaps, rubles before currency. The earlier form has three parties,
// so rubles take 7 to 9 and currency starts at 7 + 3 = 10. The later form adds the two
// representatives, so rubles take 7 to 11 and currency starts at 7 + 5 = 12. A role without a
// section gets an empty prefix.
TEST(SaleAgreementRequisitesRules, TheSectionNumbersOfBothForms)
{
    // The order of the roles is the order of the numbers in each row of the table; moving a role
    // here means moving its number in all four rows.
    const TRoleType roles[] = {rtClearing, rtSeller, rtBuyer, rtSellerRepresent, rtBuyerRepresent};
    const struct
    {
        bool later;
        TBankPropType type;
        const char* numbers[5];
    } cases[] = {
        {false, bptRuble, {"7", "8", "9", "", ""}},
        {false, bptCurrency, {"10", "11", "12", "", ""}},
        {true, bptRuble, {"7", "8", "9", "10", "11"}},
        {true, bptCurrency, {"12", "13", "14", "15", "16"}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(RequisitesSectionPrefix(c.later, c.type, roles[i]), U(c.numbers[i]))
                << c.later << " " << int(c.type) << " " << i;
    EXPECT_EQ(RequisitesSectionPrefix(true, bptRuble, rtSide1), QString());
}

TEST(SaleAgreementRequisitesRules, TheRequisitesTextsOfBothKinds)
{
    // The text is built through a callback that turns a column name into its value. Returning the
    // name in capitals makes the expected text show which column lands in which item.
    const auto column = [](const QString& name) { return name.toUpper(); };
    // With an empty requisites code the callback is not consulted for the text: the whole block is
    // replaced by one phrase.
    EXPECT_EQ(BankPropsText(bptRuble, U("8.1"), U("Продавца"), QString(), column), U("Реквизиты не указаны"));
    // Each item number is the section prefix with a counter added, 8.1 giving 8.1.1 to 8.1.7.
    // Items 2 and 3 share a line, parted by a space, while the others are parted by \r\n, and
    // there is no break after the last one.
    EXPECT_EQ(BankPropsText(bptRuble, U("8.1"), U("Продавца"), U("R1"), column),
              U("8.1.1 Полное наименование: PAY_NAME\r\n8.1.2 ИНН Продавца: INN 8.1.3 БИК банка: BANK_BIC\r\n"
                "8.1.4 Расчетный банк: BANK_NAME\r\n8.1.5 Адрес Банка: BANK_CITY\r\n"
                "8.1.6 Номер счета Продавца: PAY_ACCOUN\r\n8.1.7 Корсчет банка: BANK_CORR"));
    const QString currency = BankPropsText(bptCurrency, U("11.1"), U("Покупателя"), U("C1"), column);
    // Long names and addresses are kept in two columns and joined with nothing between them, so a
    // space at the join has to come from the data.
    EXPECT_TRUE(currency.startsWith(U("11.1.1 Полное наименование: OW_ACC_N1OW_ACC_N2\r\n11.1.2 Адрес: "
                                      "OW_ADDR1OW_ADDR2\r\n11.1.3 ИНН Покупателя: OWNER_INN 11.1.4 BIC Покупателя: "
                                      "OW_SWIFT\r\n")))
        << currency.toStdString();
    // Only the beginning and the end of the fourteen items are compared; a change in the middle of
    // the currency text is not noticed here.
    EXPECT_TRUE(currency.endsWith(U("11.1.13 BIC банка-посредника: MD_B_SWIFT\r\n11.1.14 БИК банка-посредника: "
                                    "MD_B_BIC")))
        << currency.toStdString();
    // A value with a place mark in it goes in as it stands.
    const QString marked =
        BankPropsText(bptCurrency, U("8.1"), U("Продавца"), U("C1"),
                      [](const QString& name) { return name == QLatin1String("ow_acc_n1") ? U("50%s") : U("x"); });
    // Were the values put in one after another into the growing text, the %s inside 50%s would
    // catch the next value, x, and give 50x instead of 50%sx.
    EXPECT_TRUE(marked.startsWith(U("8.1.1 Полное наименование: 50%sx\r\n"))) << marked.toStdString();
}

// The second flag means that the code matched and the first that the client did: the same D1 is
// passed each time, but with the first flag set the text names the client 7701. With neither set
// the status is a warning.
TEST(SaleAgreementRequisitesRules, TheDirectoryStateAndTheSavingPrompt)
{
    EXPECT_EQ(DirectoryStateText(false, true, U("D1"), QString()), (TAgreementStatus{U("Реквизиты по коду D1"), false}));
    EXPECT_EQ(DirectoryStateText(true, false, U("D1"), U("7701")),
              (TAgreementStatus{U("Реквизиты по клиенту 7701"), false}));
    // The expected text ends with a space, and the comparison is exact.
    EXPECT_EQ(DirectoryStateText(false, false, U("D1"), QString()),
              (TAgreementStatus{U("Реквизиты не совпадают со справочником "), true}));
    EXPECT_EQ(SaveRequisitesPrompt(false, U("R1")), U("Введите код для сохранения реквизитов"));
    // The two sentences are parted by a single \r, not by \r\n as in the requisites text.
    EXPECT_EQ(SaveRequisitesPrompt(true, U("R1")),
              U("В справочнике уже есть реквизиты под кодом 'R1'\rВведите код для сохранения реквизитов"));
}

// Code and INN are always taken from the same person. In the first row nobody stands behind the
// seller, so SELLER and 7701 are returned together.
TEST(SaleAgreementRequisitesRules, ThePartyWhoseRequisitesAreShown)
{
    const TPlainAgreementRow own = Row({{"with_deponent_code", "SELLER"}, {"with_inn", "7701"}});
    EXPECT_EQ(RequisitesParty(own, U("with")).code, U("SELLER"));
    EXPECT_EQ(RequisitesParty(own, U("with")).inn, U("7701"));
    const TPlainAgreementRow forAnother =
        Row({{"with_deponent_code", "SELLER"}, {"with_inn", "7701"}, {"with_represent", ""}, {"with_repr_inn", "5001"}});
    // The account holder is known by its INN 5001 alone. The code stays empty and is not filled up
    // with SELLER, which would join one person's code to another's INN.
    EXPECT_EQ(RequisitesParty(forAnother, U("with")).code, QString());
    EXPECT_EQ(RequisitesParty(forAnother, U("with")).inn, U("5001"));
}

} // namespace
