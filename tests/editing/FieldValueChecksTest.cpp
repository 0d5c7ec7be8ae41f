// The securities rules the order pages call: a section code's length, and a
// security code, income-payment group and issuer that must belong to one row
// of the securities directory.
#include "EditingTestSupport.h"

#include "editing/FieldValueChecks.h"

#include <QLineEdit>

namespace {

// Covers two input rules: a pure length test on a section code, and a comparison of up to three
// values against the database. The parameterized fixture seeds three directory rows, runs
// CheckSecurityCodes once per table row, and compares both the returned flag and the reported
// messages with that row. An empty expected message stands for a pass, so one string describes
// either outcome.
TEST(SectionCode, IsValidWithExactlySeventeenCharacters)
{
    EXPECT_TRUE(IsValidSectionCode(QStringLiteral("00000000000000001")));
    // Six Cyrillic letters, a space, the number sign and nine digits make seventeen QString
    // characters. A count of UTF-8 bytes would reject this value.
    EXPECT_TRUE(IsValidSectionCode(QStringLiteral("Раздел №000000001")));
    EXPECT_FALSE(IsValidSectionCode(QStringLiteral("0000000000000001")));
    EXPECT_FALSE(IsValidSectionCode(QStringLiteral("000000000000000001")));
    EXPECT_FALSE(IsValidSectionCode(QString()));
}

struct SecurityCodesCase {
    const char* code;
    const char* group;
    const char* issuer;
    const char* reported; // empty: passes
    // Picks the edit the error must point at: the group edit when true, the code edit when false.
    // Passing rows never read it.
    bool againstGroup;
};

class SecurityCodes : public EditingDatabaseTest, public ::testing::WithParamInterface<SecurityCodesCase>
{
};

TEST_P(SecurityCodes, MustBelongToOneRowOfTheDirectory)
{
    const SecurityCodesCase& c = GetParam();
    // The doubled apostrophes are SQL escapes, so the third row holds T'SEC3 and T'ISS3. T2 occurs
    // in two rows, which means a group alone does not determine the issuer.
    Exec(QStringLiteral("insert into securities (security_c, sec_type_07, issuer_code) values "
                        "('T-SEC1', 'T1', 'T-ISS1'), ('T-SEC2', 'T2', 'T-ISS2'), ('T''SEC3', 'T2', 'T''ISS3')"));
    QLineEdit group, code;
    const bool passed = CheckSecurityCodes(QString::fromUtf8(c.code), QString::fromUtf8(c.group),
                                           QString::fromUtf8(c.issuer), &group, &code);
    const QString reported = QString::fromUtf8(c.reported);
    EXPECT_EQ(passed, reported.isEmpty());
    EXPECT_EQ(Reported(), reported.isEmpty() ? QStringList() : QStringList{reported});
    if (!reported.isEmpty()) {
        const TErrorInfo& info = OrderSyntaxChecker().ListError().front();
        EXPECT_EQ(info.ErrorType, etError);
        // Controls are compared by address, so the error must carry the very edit that was passed
        // in.
        EXPECT_EQ(info.ResponsibleControls.value(0), c.againstGroup ? &group : &code);
    }
}

// With three known values a mismatch gives one message naming all three fields; with one missing,
// only the remaining pair is compared and named. In the T9 row the unknown group drops out,
// leaving T-SEC1 against T-ISS2, and T-SEC1 belongs to T-ISS1, so that pair fails.
INSTANTIATE_TEST_SUITE_P(
    Table, SecurityCodes,
    ::testing::Values(
        SecurityCodesCase{"T-SEC1", "T1", "T-ISS1", "", false},
        SecurityCodesCase{"T'SEC3", "T2", "T'ISS3", "", false},
        SecurityCodesCase{"T-SEC1", "T2", "T-ISS1",
                          "В полях \"Код ценной бумаги\", \"Группа ц/б для выплаты доходов\", \"Эмитент\" введены "
                          "несоответствующие друг другу значения @-1",
                          false},
        SecurityCodesCase{"T-SEC1", "T2", "",
                          "\"Группа ц/б для выплаты доходов\" не соответствует указанному \"Коду ценной бумаги\" @-1",
                          true},
        SecurityCodesCase{"", "T1", "T-ISS2",
                          "\"Группа ц/б для выплаты доходов\" не соответствует указанному \"Эмитенту\" @-1", true},
        SecurityCodesCase{"T-SEC1", "", "T-ISS2",
                          "\"Код ценной бумаги\" не соответствует указанному \"Эмитенту\" @-1", false},
        // A value the directory does not know counts as not given.
        SecurityCodesCase{"T-SEC1", "T9", "T-ISS2",
                          "\"Код ценной бумаги\" не соответствует указанному \"Эмитенту\" @-1", false},
        SecurityCodesCase{"T-SEC1", "T1", "T-ISS9", "", false},
        // Nothing to compare: a code alone, an issuer alone.
        SecurityCodesCase{"T-SEC1", "", "", "", false}, SecurityCodesCase{"", "", "T-ISS2", "", false},
        SecurityCodesCase{"", "T1", "", "", false}));

} // namespace
