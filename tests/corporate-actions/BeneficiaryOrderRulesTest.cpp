// The rules of the beneficiary disclosure instruction over plain values: the
// chain of intermediaries, the account given by identifier or by account, the
// quantities' total and its limit, the fixed code lists, and the comparison
// with the request being answered.
#include "pages/corporate-actions/beneficiary/BeneficiaryOrderRules.h"

#include <QSet>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// Drops empty parts, so an empty text gives an empty list and not a list with one empty code.
QStringList Split(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

TEST(BeneficiaryOrderRules, TheChainRunsFromOneWithoutGapsAndItsCodesAreUnique)
{
    const struct
    {
        const char* numbers;
        const char* codes;
        // True means a fault. The order of the rows does not matter, so "3,1,2" passes, while
        // "1,3" has a gap, "2,3" does not begin at one, "1,1" repeats a number and ",1" has a
        // blank one. Codes are compared without regard to case, so "a,A" is a duplicate.
        bool numbering;
        bool duplicates;
    } cases[] = {
        {"", "", false, false},
        {"1", "A", false, false},
        {"1,2,3", "A,B,C", false, false},
        {"3,1,2", "A,B,C", false, false},
        {"1,3", "A,B", true, false},
        {"2,3", "A,B", true, false},
        {"1,1", "A,B", true, false},
        {",1", "A,B", true, false},
        {"1,2", "A,A", false, true},
        {"1,2", "a,A", false, true},
        {"1,3", "B,B", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.numbers) + " / " + c.codes);
        // Unlike Split this keeps empty parts, because a row without a number must reach the
        // check: ",1" becomes a blank and "1".
        QStringList numbers = QString::fromLatin1(c.numbers).split(QLatin1Char(','));
        // Splitting an empty text gives one blank entry, which would count as a row without a
        // number instead of an empty chain.
        if (!*c.numbers)
            numbers.clear();
        const TChainFaults faults = IntermediaryChainFaults(numbers, Split(c.codes));
        EXPECT_EQ(faults.numbering, c.numbering);
        EXPECT_EQ(faults.duplicateCodes, c.duplicates);
    }
    EXPECT_EQ(ChainNumberingMessage(), QStringLiteral("Нарушена нумерация цепочки посредников"));
    EXPECT_EQ(ChainUniquenessMessage(), QStringLiteral("Нарушена уникальность кодов посредников"));
}

TEST(BeneficiaryOrderRules, AnIdentifierOrAnAccountWithOrWithoutASectionIsGiven)
{
    const struct
    {
        // The first two flags say what is filled in, the rest what must follow. An account alone
        // disables the identifier and opens the section; an identifier alone disables both account
        // and section. With nothing filled only the section is disabled, as it needs an account.
        bool account;
        bool identifier;
        bool identifierDisabled;
        bool accountDisabled;
        bool sectionDisabled;
        bool conflict;
    } cases[] = {
        {false, false, false, false, true, false},
        {true, false, true, false, false, false},
        {false, true, false, true, true, false},
        // Both filled: nothing is disabled (that would empty them), both are reported.
        {true, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "account " << c.account << ", identifier " << c.identifier);
        const TBeneficiaryAccountRules rules = BeneficiaryAccountRules(c.account, c.identifier);
        EXPECT_EQ(rules.sectionIdDisabled, c.identifierDisabled);
        EXPECT_EQ(rules.accountDisabled, c.accountDisabled);
        EXPECT_EQ(rules.sectionDisabled, c.sectionDisabled);
        EXPECT_EQ(rules.conflict, c.conflict);
    }
    EXPECT_EQ(IdentifierOrAccountMessage(),
              QStringLiteral("Необходимо указать \"Идентификатор раздела\" или \"Номер счета депо\""));
    EXPECT_EQ(ClearingAccountMessage(QStringLiteral("HH0000000001")),
              QStringLiteral("Номер счета депо \"HH0000000001\" является клиринговым счетом."));
}

TEST(BeneficiaryOrderRules, TheTotalIsTheExactSumAndHasEighteenDigitsAtMost)
{
    // The sum is 999999999999999999, with the empty quantity counted as zero. A double could not
    // hold it exactly and would round it to 1000000000000000000.
    const TBcd sum = SumOfQuantities({QStringLiteral("999999999999999990"), QStringLiteral("9"), QString()});
    EXPECT_EQ(sum.toString(), QStringLiteral("999999999999999999"));
    EXPECT_FALSE(TotalQuantityTooLarge(sum.toString()));
    // The smallest number with nineteen digits, one above the limit.
    EXPECT_TRUE(TotalQuantityTooLarge(QStringLiteral("1000000000000000000")));
    EXPECT_FALSE(TotalQuantityDiffers(QStringLiteral("999999999999999999"), sum));
    // One unit less must still count as different, which holds only if the comparison is exact as
    // well.
    EXPECT_TRUE(TotalQuantityDiffers(QStringLiteral("999999999999999998"), sum));
    // No beneficiary sums to zero; an empty total is zero too.
    EXPECT_FALSE(TotalQuantityDiffers(QString(), SumOfQuantities({})));
    EXPECT_EQ(MaxTotalQuantity().toString(), QString(18, QLatin1Char('9')));
}

TEST(BeneficiaryOrderRules, TheCodeListsAreTheTablesOfTheirOwnRowsInOneStatement)
{
    // Every code the list names (the count said beside it is one short).
    EXPECT_EQ(CorporateActionEventTypes().size(), 65u);
    EXPECT_EQ(CorporateActionOptionTypes().size(), 25u);
    for (auto rows : {CorporateActionEventTypes(), CorporateActionOptionTypes()}) {
        QSet<QString> codes;
        for (const TCodeNameRow& row : rows) {
            const QString name = QString::fromUtf8(row.name);
            // The statement casts the code to varchar(4), so a longer one would not fit.
            EXPECT_EQ(QString::fromLatin1(row.code).size(), 4) << row.code;
            EXPECT_TRUE(name.contains(QStringLiteral(" / "))) << row.code;
            codes.insert(QString::fromLatin1(row.code));
        }
        // A repeated code would enter the set only once and make it smaller than the list.
        EXPECT_EQ(codes.size(), qsizetype(rows.size()));
        const QString sql = CodeNameListSql(rows);
        // One select for each row, joined by one "union all" fewer: 25 option types need 24.
        EXPECT_EQ(sql.count(QStringLiteral("union all")), qsizetype(rows.size()) - 1);
        EXPECT_TRUE(sql.endsWith(QStringLiteral("order by code")));
    }
    EXPECT_TRUE(CodeNameListSql(CorporateActionOptionTypes())
                    .contains(QStringLiteral("'CASH' as varchar(4)) as code, cast('Деньги / Cash'")));
    EXPECT_TRUE(CodeNameListSql(CorporateActionEventTypes()).contains(QStringLiteral("'Раскрытие информации / Disclosure'")));
}

TEST(BeneficiaryOrderRules, ThePageAgreesWithTheRequestFieldByField)
{
    TDisclosureRequestHead request;
    request.receiver = QStringLiteral("DEP1");
    request.account = QStringLiteral("MS0000000011");
    request.accountEuroclear = QStringLiteral("12345");
    request.actionType = QStringLiteral("DVCA");
    request.reference = QStringLiteral("REF1");
    request.fixationDate = QDate(2026, 11, 30);
    // A head compared with itself gives the empty result that means agreement.
    EXPECT_TRUE(CompareWithRequest(request, request).empty());
    // Starts as a copy, so only the four fields changed below may be reported; the two accounts
    // still agree.
    TDisclosureRequestHead page = request;
    page.receiver = QStringLiteral("DEP2");
    page.actionType = QStringLiteral("INTR");
    page.reference = QStringLiteral("REF2");
    // A date missing on the page counts as different from the one in the request.
    page.fixationDate.reset();
    const std::vector<TRequestMismatch> mismatches = CompareWithRequest(page, request);
    QStringList texts;
    for (const TRequestMismatch& mismatch : mismatches)
        texts << mismatch.text;
    // The order is checked too: receiver, action type, reference, fixation date.
    EXPECT_EQ(texts, (QStringList{
                         QStringLiteral("Инициатор поручения на раскрытие не совпадает с получателем запроса на раскрытие"),
                         QStringLiteral("Указанный тип КД \"INTR\" не соответствует типу КД в запросе на раскрытие"),
                         QStringLiteral("Указанный Референс КД \"REF2\" отличается от Референса КД в запросе на раскрытие"),
                         QStringLiteral("Указанная дата фиксации отличается от даты фиксации в запросе на раскрытие"),
                     }));
    // A different receiver is reported under the page's Deponent field.
    EXPECT_EQ(mismatches.front().field, TRequestField::Deponent);
}

TEST(BeneficiaryOrderRules, TheOldZeroDayIsNoDate)
{
    // 30 December 1899 is day zero of Delphi's TDateTime, so a stored zero reads back as this date
    // and has to count as empty, like an invalid value.
    EXPECT_FALSE(MeaningfulDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))));
    EXPECT_FALSE(MeaningfulDate(QDateTime()));
    // A real date is returned without its time of day.
    EXPECT_EQ(MeaningfulDate(QDateTime(QDate(2026, 11, 30), QTime(10, 0))), QDate(2026, 11, 30));
}

} // namespace
