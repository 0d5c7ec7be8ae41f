// The rules of the later obligation and deal orders: the registration number
// standing for the obligation's reference and group, the pool of deal orders,
// the UTI's makers, the withdrawal's period and amount over plain values; the
// deal group's directories on a copy of the chain's database, where a typed
// code with an apostrophe finds nothing and breaks nothing.
#include "pages/orders-operations/ObligationOrderRules.h"

#include "OrderPageTestSupport.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// Turns a list of errors into one comparable string: the text, then " @" and the columns joined by
// commas, one error to a line. An empty list gives an empty string, so a case expecting no errors
// holds QString(). The order of errors is kept and therefore tested too.
QString Described(const std::vector<TObligationError>& errors)
{
    QStringList lines;
    for (const TObligationError& error : errors)
        lines << error.text + QStringLiteral(" @") + error.columns.join(QLatin1Char(','));
    return lines.join(QLatin1Char('\n'));
}

// Compared character by character, so the two spaces after the first word belong to the expected
// text.
const QString kChangeText = QStringLiteral("Для  идентификации изменяемого обязательства необходимо указать "
                                           "регистрационный номер сделки или референс обязательства и группу сделок");
const QString kCreditorText =
    QStringLiteral("Для идентификации изменяемого обязательства необходимо указать регистрационный номер сделки или "
                   "референс обязательства и группу сделок или только группу сделок");
const QString kRmbcText = QStringLiteral(
    "Для пустого \"Референса обязательства\" или \"Регистрационного номера сделки\" значение \"Группа сделок СУО "
    "(код способа обслуживания ГС в КВБ)\" должно быть RMBC");
const QString kReplaceText = QStringLiteral("Для осуществления замены обеспечения обязательства с подбором "
                                            "необходимо указать группу сделок или регистрационный номер сделки");
// The column suffix that Described adds when an error points at the registration number, the
// reference and the group together, in this order.
const QString kAll = QStringLiteral(" @reg_no,exposure_num,obligation_type");

} // namespace

TEST(ObligationOrderRulesTest, TheRegistrationNumberStandsForTheReferenceAndGroup)
{
    using enum TObligationIdent;
    // One combination of inputs with both results: the fields reported as required and the errors
    // told. The texts are plain literals, and an empty one means the field is blank.
    struct Case
    {
        TObligationIdent version;
        const char* regNo;
        const char* reference;
        const char* group;
        // Whether the group was found in a directory. The caller supplies the answer, which lets
        // these rules be tested without a database.
        bool known;
        bool groupRequired;
        bool referenceRequired;
        QString errors;
    };
    // For Change185 a registration number lifts both requirements; without it REF1 alone still
    // fails and REF1 with GS01 passes. For Creditor1854 the RMBC rule applies when number and
    // reference are both blank: ABCD alone is refused, but ABCD with REF1 passes, and so does 777
    // with no group. For Replace18Z the unknown NOPE is reported as not found, while a blank group
    // with nothing else given gets the general message instead.
    const Case cases[] = {
        {Change185, "123456", "", "", false, false, false, QString()},
        {Change185, "", "", "", false, true, true, kChangeText + kAll},
        {Change185, "", "REF1", "", false, true, true, kChangeText + kAll},
        {Change185, "", "REF1", "GS01", true, true, true, QString()},
        // The creditor's order: the group alone, RMBC, suffices.
        {Creditor1854, "", "", "RMBC", true, false, false, QString()},
        {Creditor1854, "", "", "ABCD", true, false, false, kRmbcText + QStringLiteral(" @obligation_type")},
        {Creditor1854, "", "", "", false, false, false,
         kCreditorText + kAll + QLatin1Char('\n') + kRmbcText + QStringLiteral(" @obligation_type")},
        {Creditor1854, "", "REF1", "ABCD", true, true, false, QString()},
        {Creditor1854, "777", "", "", false, false, false, QString()},
        {Replace18Z, "", "", "", false, false, false, kReplaceText + kAll},
        {Replace18Z, "", "REF1", "NOPE", false, true, false,
         QStringLiteral("Значение не найдено в справочнике @obligation_type")},
        {Replace18Z, "42", "", "", false, false, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.regNo) + "/" + c.reference + "/" + c.group);
        const QString regNo = QString::fromLatin1(c.regNo);
        const QString reference = QString::fromLatin1(c.reference);
        // The required flags depend on the version, number and reference only. The group and its
        // known flag come in with the error check below, so a field can be required and still be
        // correctly filled.
        const TObligationIdentChecks checks = ObligationIdentChecks(c.version, regNo, reference);
        EXPECT_EQ(checks.groupRequired, c.groupRequired);
        EXPECT_EQ(checks.referenceRequired, c.referenceRequired);
        EXPECT_EQ(Described(ObligationIdentErrors(c.version, regNo, reference, QString::fromLatin1(c.group), c.known)),
                  c.errors);
    }
}

TEST(ObligationOrderRulesTest, TheRegistrationNumberHoldsDigitsOnly)
{
    EXPECT_TRUE(ObligationRegNoValid(QStringLiteral("123456")));
    // An empty number passes here; whether it may be left out is decided by the identification
    // rules, not by this format check.
    EXPECT_TRUE(ObligationRegNoValid(QString()));
    EXPECT_FALSE(ObligationRegNoValid(QStringLiteral("12A")));
    EXPECT_FALSE(ObligationRegNoValid(QStringLiteral("12 3")));
    // These are full-width digits, which Unicode also classes as decimal digits. A test based on
    // QChar::isDigit would accept them, so the rule has to compare with 0 to 9.
    EXPECT_FALSE(ObligationRegNoValid(QStringLiteral("１２")));
    // The message carries the security first and the group code second, each in angle brackets;
    // swapping the two arguments would still compile.
    EXPECT_EQ(ObligationLineGroupError(QStringLiteral("S18A"), QStringLiteral("ZZZ")),
              QStringLiteral("Для ценной бумаги <S18A> код Группы сделок СУО <ZZZ> не найден в справочнике"));
}

TEST(ObligationOrderRulesTest, ThePoolIsCheckedInItsOrder)
{
    const QString chars = QStringLiteral("В поле \"Пул №\" указаны недопустимые символы @pool_reference");
    const QString together = QStringLiteral(
        "Поля «Пул №», «Вид пула», «Порядковый номер поручения в пуле» и «Количество поручений в пуле» должны быть "
        "либо одновременно заполнены, либо одновременно не заполнены "
        "@pool_reference,pool_type,pool_order_num,pool_order_count");
    // The double space before the verb is part of the expected text, here and in the message about
    // the count.
    const QString numberZero =
        QStringLiteral("Порядковый номер поручения в пуле  должен быть больше 0 @pool_order_num");
    const QString countZero = QStringLiteral("Количество поручений в пуле  должно быть больше 0 @pool_order_count");
    const QString greater = QStringLiteral(
        "Порядковый номер поручения в пуле не может быть больше общего количества поручений в пуле "
        "@pool_order_num,pool_order_count");
    struct Case
    {
        // Filled with designated initializers, which must follow the declaration order of
        // TDealPool. A field left out stays empty, and that is how the cases express a blank.
        TDealPool pool;
        QString errors;
    };
    // All four fields blank is valid, and so is 1 of 2. A reference alone gives just the
    // "together" error: a blank number or count is not also reported as not above zero. 3 of 2 is
    // too great. 1 of -1 reports only the count, so number and count are compared only once both
    // are positive. In the last case "x" counts as not above zero, and a hyphen, a Cyrillic letter
    // or an apostrophe in the reference is a forbidden character.
    const Case cases[] = {
        {{}, QString()},
        {{.reference = QStringLiteral("P1"), .type = QStringLiteral("DCR"), .orderNum = QStringLiteral("1"),
          .orderCount = QStringLiteral("2")},
         QString()},
        {{.reference = QStringLiteral("Pool7abc9")}, together},
        {{.reference = QStringLiteral("P1"), .type = QStringLiteral("RCD"), .orderNum = QStringLiteral("3"),
          .orderCount = QStringLiteral("2")},
         greater},
        {{.reference = QStringLiteral("P1"), .type = QStringLiteral("RCD"), .orderNum = QStringLiteral("0"),
          .orderCount = QStringLiteral("2")},
         numberZero},
        {{.reference = QStringLiteral("P1"), .type = QStringLiteral("RCD"), .orderNum = QStringLiteral("1"),
          .orderCount = QStringLiteral("-1")},
         countZero},
        {{.reference = QStringLiteral("P-1"), .type = QStringLiteral("DCR"), .orderNum = QStringLiteral("1"),
          .orderCount = QStringLiteral("1")},
         chars},
        {{.reference = QStringLiteral("Пул1"), .type = QStringLiteral("DCR"), .orderNum = QStringLiteral("1"),
          .orderCount = QStringLiteral("1")},
         chars},
        // Every rule at once, in the order they are told.
        {{.reference = QStringLiteral("P'1"), .orderNum = QStringLiteral("x"), .orderCount = QStringLiteral("0")},
         QStringList{chars, together, numberZero, countZero}.join(QLatin1Char('\n'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool.reference.toStdString() + "/" + c.pool.orderNum.toStdString() + "/"
                     + c.pool.orderCount.toStdString());
        // One comparison covers the texts, their columns and their sequence, so reordering the
        // checks in DealPoolErrors fails the last case even if the same errors are found.
        EXPECT_EQ(Described(DealPoolErrors(c.pool)), c.errors);
    }
}

TEST(ObligationOrderRulesTest, TheUtisMakerIsRequiredByWhatIsGiven)
{
    struct Case
    {
        TDealUti values;
        // The expected required flags, in the order UTI, code, LEI, name.
        bool uti, code, lei, name;
    };
    const QString x = QStringLiteral("X");
    // A field is required because of the others, not because of its own value. The UTI and the
    // code ask for each other and for both LEI and name; the LEI and the name ask only for each
    // other. So a UTI alone leaves the UTI itself not required, and it becomes required in the
    // last case because the code is given.
    const Case cases[] = {
        {{}, false, false, false, false},
        // The name alone asks for the LEI only.
        {{.genName = x}, false, false, true, false},
        {{.genLei = x}, false, false, false, true},
        {{.uti = x}, false, true, true, true},
        {{.genCode = x}, true, false, true, true},
        {{.uti = x, .genCode = x, .genLei = x, .genName = x}, true, true, true, true},
    };
    for (const Case& c : cases) {
        const TDealUtiRequired required = DealUtiRequired(c.values);
        EXPECT_EQ(required.uti, c.uti);
        EXPECT_EQ(required.genCode, c.code);
        EXPECT_EQ(required.genLei, c.lei);
        EXPECT_EQ(required.genName, c.name);
    }
}

TEST(ObligationOrderRulesTest, TheWithdrawalsPeriodDecidesTheAmount)
{
    struct Case
    {
        const char* period;
        // The first two are inputs, whether the order may be edited and whether it is being edited
        // now; the last two are the expected state of the amount.
        bool editable, editing, enabled, cleared;
    };
    // Only period "0" opens the amount, and only when the order is editable and being edited.
    // Period "1" or a blank one closes it and also clears it, but the clearing needs editing to be
    // under way: the third case has "1" without editing and leaves the amount as stored.
    const Case cases[] = {
        {"0", true, true, true, false},   {"1", true, true, false, true},  {"1", true, false, false, false},
        {"0", false, false, false, false}, {"", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        const TWithdrawalPeriodState state = WithdrawalPeriodState(QString::fromLatin1(c.period), c.editable, c.editing);
        EXPECT_EQ(state.amountEnabled, c.enabled);
        EXPECT_EQ(state.clearAmount, c.cleared);
    }
    // Amount and currency go in pairs. Whichever is given makes the other required and is not
    // itself reported.
    const TWithdrawalAmountChecks amountOnly = WithdrawalAmountChecks(QStringLiteral("10.5"), QString());
    EXPECT_TRUE(amountOnly.currencyRequired);
    EXPECT_FALSE(amountOnly.amountRequired);
    const TWithdrawalAmountChecks currencyOnly = WithdrawalAmountChecks(QString(), QStringLiteral("RUB"));
    EXPECT_TRUE(currencyOnly.amountRequired);
    EXPECT_FALSE(currencyOnly.currencyRequired);
    // The sign keys are swallowed while typing, so a signed amount cannot be entered from the
    // keyboard; digits go through.
    EXPECT_TRUE(WithdrawalAmountKeyIgnored(QStringLiteral("-")));
    EXPECT_TRUE(WithdrawalAmountKeyIgnored(QStringLiteral("+")));
    EXPECT_FALSE(WithdrawalAmountKeyIgnored(QStringLiteral("5")));
}

// Fills the two directories that deal groups are looked up in. Both get a row in use and a row
// switched off, and the first also gets a code with an apostrophe.
class ObligationDealGroupTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The upserts let the set-up work whether or not the copied database already has these
        // codes. For suo_agreem_rule only in_use is overwritten, so no test should rely on the
        // name of an existing row. The doubled apostrophe stores the code G'1.
        Exec(QStringLiteral(
            "insert into suo_agreem (code, name, in_use) values ('GS01', 'Тип ГС', 'Y'), ('OLD1', 'Прежний', 'N'), "
            "('G''1', 'С апострофом', 'Y') on conflict (code) do update set name = excluded.name, in_use = "
            "excluded.in_use;"
            "insert into suo_agreem_rule (agreem_rule_code, agreem_rule_name, in_use) values "
            "('RMBC', 'Группа', 'Y'), ('OFF1', 'Выключена', 'N') on conflict (agreem_rule_code) do update set "
            "in_use = excluded.in_use"));
    }
};

TEST_F(ObligationDealGroupTest, TheGroupIsKnownInEitherDirectoryAndATypedApostropheFindsOnlyItself)
{
    EXPECT_EQ(ObligationAgreementName(QStringLiteral("GS01")), QStringLiteral("Тип ГС"));
    // A row that is switched off is treated as absent, although it is in the table.
    EXPECT_TRUE(ObligationAgreementName(QStringLiteral("OLD1")).isEmpty());
    // The name is looked up in suo_agreem only. RMBC is in the other directory, so it has no name
    // here and yet counts as a known group below.
    EXPECT_TRUE(ObligationAgreementName(QStringLiteral("RMBC")).isEmpty());
    EXPECT_EQ(ObligationAgreementName(QStringLiteral("G'1")), QStringLiteral("С апострофом"));
    // A code that would close the literal and widen the condition finds nothing.
    EXPECT_TRUE(ObligationAgreementName(QStringLiteral("' or ''='")).isEmpty());
    // Spliced into the SQL as it stands, this text would make the condition true for every row and
    // the group would seem known. False shows that it was compared as a plain value.
    EXPECT_FALSE(ObligationDealGroupKnown(QStringLiteral("' or 'a'='a")));
    struct Case
    {
        const char* code;
        bool known;
    };
    // GS01 comes from the first directory and RMBC from the second, and either is enough. OFF1 and
    // OLD1 exist but are not in use, and a blank code is not known.
    for (const Case& c : {Case{"GS01", true}, Case{"RMBC", true}, Case{"OFF1", false}, Case{"OLD1", false},
                          Case{"", false}, Case{"G'1", true}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ObligationDealGroupKnown(QString::fromLatin1(c.code)), c.known);
    }
    // The directories are as they were.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from suo_agreem where code in ('GS01', 'OLD1', 'G''1')")).toInt(),
              3);
}
