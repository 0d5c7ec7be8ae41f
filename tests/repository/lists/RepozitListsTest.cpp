// The questionnaire frames' lists and currency check: combo boxes filled from
// a statement and from a repository dictionary, and the currency code field
// checked into the program's error list.

#include "../../documents/DocumentsTestSupport.h"

#include "MemoryDataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "repository/lists/RepozitLists.h"

#include <QLabel>

using RepozitListsTest = DocumentsTest;

// One combo box is filled twice, so each fill must also discard what was there: first the stale
// item, then the dictionary's entries. Texts and Values run in parallel, and the index of an entry
// is the same in both.
TEST_F(RepozitListsTest, DictionaryComboHasAnEmptyFirstEntryAndCodesAsValues)
{
    TDBComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    FillComboFromRepozitDict(&combo, QStringLiteral("match_type_et"), QStringLiteral("1.0"), true);
    ASSERT_GE(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QString());
    // The fallback text is returned only when Values has no element 0, which tells a missing value
    // from one that is present and empty.
    EXPECT_EQ(combo.Values.value(0, QStringLiteral("(none)")), QString());
    EXPECT_EQ(combo.Values.size(), combo.count());
    const int math = int(combo.Values.indexOf(QStringLiteral("MATH")));
    // indexOf gives -1 for an absent code, and index 0 is the empty entry, so both are refused.
    ASSERT_GT(math, 0);
    EXPECT_TRUE(combo.itemText(math).startsWith(QStringLiteral("MATH - "))) << combo.itemText(math).toStdString();

    // With false as the last argument there is no empty entry: one row gives exactly one item.
    FillComboFromSQL(&combo, QStringLiteral("select 'A' as code, 'Первый' as display_value"), false);
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("A - Первый"));
    EXPECT_EQ(combo.Values, QStringList{QStringLiteral("A")});
}

TEST_F(RepozitListsTest, CurrencyCodeIsThreeLatinCapitals)
{
    TKVBClientDataSet data;
    CreateOneFieldDataSet(data, QStringLiteral("currency"), ftString);
    data.Append();
    TDBCodeEdit edit;
    edit.SetDataSource(&data, QStringLiteral("currency"));
    QLabel label(QStringLiteral("&Валюта"));
    // An empty code passes. "US" has two characters and gives a warning about the length; "usd"
    // has the right length but small letters and gives an error.
    const struct
    {
        const char* text;
        bool passes;
        TErrorType result;
        const char* line;
    } cases[] = {
        {"", true, etSuccess, nullptr},
        {"USD", true, etSuccess, nullptr},
        {"US", false, etWarning, "В поле \"Валюта\" должно быть значение длиной 3 символов"},
        {"usd", false, etError, "Поле \"Валюта\" заполнено неверно"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        data.FieldByName(QStringLiteral("currency")).SetAsString(QString::fromUtf8(c.text));
        // The checker is shared, so each case opens a new run; the single line expected below must
        // not be joined by the previous case's line.
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(CheckCurrencyCodeEdit(&edit, &label), c.passes);
        EXPECT_EQ(OrderSyntaxChecker().CheckResult(), c.result);
        const QStringList lines = OrderSyntaxChecker().ErrorLines();
        if (c.line) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines.first().contains(QString::fromUtf8(c.line))) << lines.first().toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
    // The last case leaves an error in the shared checker; a new run keeps it from reaching later
    // tests.
    OrderSyntaxChecker().BeginChecking();
}
