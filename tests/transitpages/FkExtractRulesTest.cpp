// What the treasury extract's pages decide without a window.
#include "pages/transit/fkextract/FkExtractRules.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace FkExtractRules;

// Pins how amounts typed or stored as text are read. A lone comma is the decimal separator, but
// beside a point it separates groups: "1 400,5" is 1400.50 and "1,400.25" is 1400.25.
TEST(FkExtractRules, AmountsAreReadAsExactDecimals)
{
    // The amount with eighteen digits before the point has more digits than a double can hold, so
    // it would come back changed if the value passed through floating point.
    const struct
    {
        const char* text;
        const char* stored; // nullptr: no number
    } cases[] = {
        {"1400", "1400.00"},
        {"1 400,5", "1400.50"},
        {"1,400.25", "1400.25"},
        {"0.1", "0.10"},
        {"-12,3", "-12.30"},
        {"123456789012345678.99", "123456789012345678.99"},
        {"", nullptr},
        {"   ", nullptr},
        {"abc", nullptr},
        {"12a", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<TBcd> value = AmountOf(QString::fromUtf8(c.text));
        // A null expectation means the text must give no value at all, not zero. The case ends
        // here because there is nothing to format.
        if (!c.stored) {
            EXPECT_FALSE(value.has_value()) << c.text;
            continue;
        }
        // Stops before the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(StoredAmount(*value), QLatin1String(c.stored)) << c.text;
    }
}

// The outgoing balance is the incoming one plus credits minus debits. In the first case that is
// 200 + (1000 + 500) - 300 = 1400.
TEST(FkExtractRules, TotalsComeFromThePlacementsAndReturns)
{
    const struct
    {
        const char* name;
        const char* inBalance;
        QVector<TOperation> operations;
        // Counts all operations, including those with an unknown code or an unreadable sum, which
        // add nothing to the amounts.
        int records;
        const char* debit;
        const char* credit;
        const char* out;
    } cases[] = {
        {"placements and a return",
         "200,00",
         {{"KA", "1000.00"}, {"KA", "500,00"}, {"DR", "300.00"}},
         3,
         "300.00",
         "1500.00",
         "1400.00"},
        {"no operations", "200", {}, 0, "0.00", "0.00", "200.00"},
        {"an unknown code counts only as a record", "0", {{"KA", "10"}, {"XX", "99"}}, 2, "0.00", "10.00", "10.00"},
        {"a sum that is no number is left out", "0", {{"KA", "x"}, {"DR", ""}, {"KA", "1"}}, 3, "0.00", "1.00",
         "1.00"},
        {"an incoming balance that is no number is zero", "?", {{"DR", "5"}}, 1, "5.00", "0.00", "-5.00"},
        // a sum binary floating point cannot hold stays exact
        {"exact cents", "0.1", {{"KA", "0.2"}, {"KA", "999999999999.07"}}, 2, "0.00", "999999999999.27",
         "999999999999.37"},
    };
    // In the exact cents case the credit is 0.2 + 999999999999.07 = 999999999999.27, and the
    // incoming 0.1 makes 999999999999.37. Each amount is compared in its stored form with two
    // decimals.
    for (const auto& c : cases) {
        const TTotals totals = Totals(QString::fromUtf8(c.inBalance), c.operations);
        EXPECT_EQ(totals.records, c.records) << c.name;
        EXPECT_EQ(StoredAmount(totals.debit), QLatin1String(c.debit)) << c.name;
        EXPECT_EQ(StoredAmount(totals.credit), QLatin1String(c.credit)) << c.name;
        EXPECT_EQ(StoredAmount(totals.outBalance), QLatin1String(c.out)) << c.name;
    }
}

TEST(FkExtractRules, OnlyANegativeOutgoingBalanceIsReported)
{
    EXPECT_TRUE(NegativeBalance(QStringLiteral("-0.01")));
    EXPECT_TRUE(NegativeBalance(QStringLiteral("-1 000,00")));
    EXPECT_FALSE(NegativeBalance(QStringLiteral("0")));
    // The value decides, not the minus sign in the text. Empty text and text that is no number are
    // not negative either.
    EXPECT_FALSE(NegativeBalance(QStringLiteral("-0.00")));
    EXPECT_FALSE(NegativeBalance(QString()));
    EXPECT_FALSE(NegativeBalance(QStringLiteral("abc")));
}

TEST(FkExtractRules, AnAmountIsShownInGroupsOfThreeDigits)
{
    const QLocale before;
    // The separators come from the default locale, so it is fixed here and put back at the end.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ShownAmount(QStringLiteral("1400.00")), QStringLiteral("1,400.00"));
    // One decimal is filled up to two, and a group separator is set after each three digits
    // counted from the point.
    EXPECT_EQ(ShownAmount(QStringLiteral("1234567.5")), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(ShownAmount(QStringLiteral("-1000")), QStringLiteral("-1,000.00"));
    EXPECT_EQ(ShownAmount(QStringLiteral("12")), QStringLiteral("12.00"));
    // Text that is no number is shown as nothing, not as zero.
    EXPECT_EQ(ShownAmount(QStringLiteral("x")), QString());
    QLocale::setDefault(before);
}

TEST(FkExtractRules, TheTypeFillsCodeClassificationAndPurpose)
{
    const TOperationType* ka = OperationTypeOf(QStringLiteral("Размещение (зачисление)"));
    const TOperationType* dr = OperationTypeOf(QStringLiteral("DR - Возврат"));
    ASSERT_NE(ka, nullptr);
    ASSERT_NE(dr, nullptr);
    // Compares pointers: the bare name and the form with the code in front must lead to the same
    // entry. A text that matches no type gives null.
    EXPECT_EQ(OperationTypeOf(QStringLiteral("Возврат")), dr);
    EXPECT_EQ(OperationTypeOf(QStringLiteral("Иное")), nullptr);

    const QString kaKbk = QStringLiteral("10001061001010001510");
    const QString drKbk = QStringLiteral("10001061001010001610");
    const QString typed = QStringLiteral("18210101010011000110");
    // Each case starts with the classification code already in the row. An empty or standard code
    // is replaced by that of the new type; a typed one is kept.
    const struct
    {
        const char* name;
        const TOperationType* type;
        QString kbkBefore;
        bool purposeEdited;
        const char* code;
        QString kbk;
        bool purposeWritten;
    } cases[] = {
        {"a new placement", ka, QString(), false, "KA", kaKbk, true},
        {"a placement turned return", dr, kaKbk, false, "DR", drKbk, true},
        {"a return turned placement", ka, drKbk, false, "KA", kaKbk, true},
        {"a typed code is kept", dr, typed, false, "DR", typed, true},
        {"an edited purpose is not overwritten", dr, kaKbk, true, "DR", drKbk, false},
    };
    for (const auto& c : cases) {
        const TOperationFill fill = FillForType(
            c.type, {QStringLiteral("??"), c.kbkBefore, QStringLiteral("D-17"), QStringLiteral("01.02.2026"),
                     c.purposeEdited});
        EXPECT_EQ(fill.lineCode, QLatin1String(c.code)) << c.name;
        EXPECT_EQ(fill.kbk, c.kbk) << c.name;
        // An absent purpose tells the caller to leave the field alone, which is different from
        // writing an empty text.
        EXPECT_EQ(fill.purpose.has_value(), c.purposeWritten) << c.name;
    }
    const TOperationFill placement = FillForType(ka, {QString(), QString(), QStringLiteral("D-17"),
                                                      QStringLiteral("01.02.2026"), false});
    EXPECT_EQ(placement.purpose.value_or(QString()),
              QStringLiteral("Перечисление средств федерального бюджета на банковские депозиты согласно договору от "
                             "01.02.2026 № D-17 и Постановлению Правительства РФ от 24.12.2011г. № 1121"));
    // Without a known type nothing is filled: the code and the classification come back as they
    // went in and no purpose is offered.
    const TOperationFill none = FillForType(nullptr, {QStringLiteral("KA"), typed, {}, {}, false});
    EXPECT_EQ(none.lineCode, QStringLiteral("KA"));
    EXPECT_EQ(none.kbk, typed);
    EXPECT_FALSE(none.purpose.has_value());
}

TEST(FkExtractRules, TheFileNameIsComposedFromSenderAndDates)
{
    // The two days differ so that swapped dates would show. The time 09:07:45 gives "09_07": zeros
    // are added and the seconds are left out.
    const QDate select(2026, 3, 5);
    const QDateTime doc(QDate(2026, 3, 6), QTime(9, 7, 45));
    // Forbidden characters are removed and spaces become "_". An empty sender still leaves the "_"
    // before the dates. A sender of 100 letters is cut to 92, so the dates fall away and ".xml"
    // still fits.
    const struct
    {
        QString sender;
        QString name;
    } cases[] = {
        {QStringLiteral("Банк Тест"), QStringLiteral("Банк_Тест_2026_03_05_2026_03_06_09_07.xml")},
        {QStringLiteral("А/Б: \"В\" <Г>|*?\\"), QStringLiteral("АБ_В_Г_2026_03_05_2026_03_06_09_07.xml")},
        {QString(), QStringLiteral("_2026_03_05_2026_03_06_09_07.xml")},
        {QString(100, QLatin1Char('x')), QString(92, QLatin1Char('x')) + QStringLiteral(".xml")},
    };
    for (const auto& c : cases) {
        const QString name = FileName(c.sender, select, doc);
        EXPECT_EQ(name, c.name) << c.sender.toStdString();
        // The limit of 96 includes the extension: 92 characters and the four of ".xml".
        EXPECT_LE(name.size(), 96);
        EXPECT_FALSE(HasForbiddenChars(name));
    }
}

TEST(FkExtractRules, ANameIsSavedEndingInLowerCaseXml)
{
    EXPECT_EQ(NameOnSave(QStringLiteral("a.xml")), QStringLiteral("a.xml"));
    // The ending is compared with its case, so ".XML" is kept as part of the name and ".xml" is
    // added after it.
    EXPECT_EQ(NameOnSave(QStringLiteral("a.XML")), QStringLiteral("a.XML.xml"));
    EXPECT_EQ(NameOnSave(QStringLiteral("a")), QStringLiteral("a.xml"));
    EXPECT_TRUE(HasForbiddenChars(QStringLiteral("a/b.xml")));
    EXPECT_TRUE(HasForbiddenChars(QStringLiteral("a|b.xml")));
    EXPECT_FALSE(HasForbiddenChars(QStringLiteral("a_b.xml")));
}

TEST(FkExtractRules, FieldsOfAFixedLengthAcceptOnlyThatLengthOrNothing)
{
    // An empty field passes here, so whether a field is required has to be decided elsewhere.
    EXPECT_FALSE(WrongLength(QString(), 20));
    EXPECT_FALSE(WrongLength(QString(20, QLatin1Char('1')), 20));
    EXPECT_TRUE(WrongLength(QString(19, QLatin1Char('1')), 20));
    EXPECT_TRUE(WrongLength(QString(21, QLatin1Char('1')), 20));
}

TEST(FkExtractRules, ANewExtractRowHasItsDefaultsAndTheCarriedSettings)
{
    const QDateTime now(QDate(2026, 4, 1), QTime(10, 20, 30));
    // The row is composed from its arguments alone, without a database or clock. The last argument
    // holds the carried values in the order account, account name, executor, phone.
    const auto row = NewExtractRow(77, now, QStringLiteral("ABC12"), QStringLiteral("Банк Тест"),
                                   {QStringLiteral("40101810000000010001"), QStringLiteral("Депозитный"),
                                    QStringLiteral("Иванов"), QStringLiteral("+7 495 000")});
    // A list and not a map, because the loop below compares the order of the columns as well as
    // their values.
    const QList<QPair<QString, QVariant>> expected = {
        {QStringLiteral("tranzit_doc_id"), 77},
        {QStringLiteral("doc_ver"), QStringLiteral("2.0")},
        {QStringLiteral("doc_date"), now},
        {QStringLiteral("delivery_mode"), QStringLiteral("P")},
        {QStringLiteral("delivery_confirmation"), QStringLiteral("N")},
        {QStringLiteral("doc_type"), QStringLiteral("doc_statement")},
        {QStringLiteral("sender_id"), QStringLiteral("ABC12")},
        {QStringLiteral("sender_name"), QStringLiteral("Банк Тест")},
        {QStringLiteral("part_code"), QStringLiteral("ABC12")},
        {QStringLiteral("acc_owner"), QStringLiteral("Банк Тест")},
        {QStringLiteral("receiver_id"), QStringLiteral("TRROSKAZNA01")},
        {QStringLiteral("receiver_name"), QStringLiteral("Казначейство России")},
        {QStringLiteral("records"), 0},
        {QStringLiteral("in_balance"), QStringLiteral("0.00")},
        {QStringLiteral("out_balance"), QStringLiteral("0.00")},
        {QStringLiteral("total_sum_credit"), QStringLiteral("0.00")},
        {QStringLiteral("total_sum_debet"), QStringLiteral("0.00")},
        {QStringLiteral("select_date"), QDateTime(QDate(2026, 4, 1), QTime(0, 0))},
        {QStringLiteral("doc_name"), QStringLiteral("Банк_Тест_2026_04_01_2026_04_01_10_20.xml")},
        {QStringLiteral("account"), QStringLiteral("40101810000000010001")},
        {QStringLiteral("acc_name"), QStringLiteral("Депозитный")},
        {QStringLiteral("executor_name"), QStringLiteral("Иванов")},
        {QStringLiteral("executor_phone"), QStringLiteral("+7 495 000")},
    };
    // The loop indexes both lists by the same number, so a difference in length must end the test
    // first.
    ASSERT_EQ(row.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(row[i].first, expected[i].first);
        EXPECT_EQ(row[i].second, expected[i].second) << expected[i].first.toStdString();
    }
}

TEST(FkExtractRules, ADocumentOfReadyFilesHoldsExactlyOne)
{
    // The first argument says whether the document is made of ready files. If it is not, the count
    // does not matter and even two files pass; if it is, one is the only valid number.
    EXPECT_TRUE(FileCountValid(false, 0));
    EXPECT_TRUE(FileCountValid(false, 2));
    EXPECT_TRUE(FileCountValid(true, 1));
    EXPECT_FALSE(FileCountValid(true, 0));
    EXPECT_FALSE(FileCountValid(true, 2));
}

} // namespace
