/*
 * Checks the rules behind the code edit that need neither a window nor a database: sizes of
 * columns and dialog, the sorted statement, the section name of the dialog, the treatment of
 * pasted text and keys, the default columns, and the statements for securities. The functions are
 * called directly with tables of input and expected result. Statements are compared character by
 * character, so a changed blank in them fails a test even where the database would not care.
 */
#include "editing/controls/CodeEditColumns.h"
#include "editing/controls/CodeEditRules.h"
#include "editing/controls/SecurityCodeEdit.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

TEST(CodeEditRules, ColumnWidthsInPixelsOrPerCentOfTheUsableWidth)
{
    // A negative width is a percentage of what remains beside the indicator and the scroll bar,
    // rounded up: 433 - 12 - 2 * 17 = 387, and 80 per cent of it, 309.6, becomes 310. Rounding
    // each column up lets 20 and 80 per cent add up to 388, one more than the room. Zero and
    // positive widths are taken as pixels.
    const struct
    {
        int width, client, indicator, scrollBar, pixels;
    } cases[] = {
        {-20, 433, 12, 17, 78}, // ceil(387 * 0.2)
        {-80, 433, 12, 17, 310},
        {-100, 433, 12, 17, 387},
        {0, 433, 12, 17, 0},
        {150, 433, 12, 17, 150},
        {-50, 40, 12, 17, 0}, // no room left
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeColumnWidth(c.width, c.client, c.indicator, c.scrollBar), c.pixels) << c.width << " " << c.client;
}

TEST(CodeEditRules, DialogSizesInPixelsOrPerCentOfTheScreen)
{
    // A negative extent is a percentage of the screen, rounded up: 1 per cent of 1023 is 10.23 and
    // gives 11. Zero stands for the default in the last argument, and a positive number is used as
    // it is.
    EXPECT_EQ(CodeDialogExtent(-25, 1024, 412), 256);
    EXPECT_EQ(CodeDialogExtent(-1, 1023, 412), 11);
    EXPECT_EQ(CodeDialogExtent(0, 1024, 412), 412);
    EXPECT_EQ(CodeDialogExtent(500, 1024, 412), 500);
}

TEST(CodeEditRules, SortingCutsTheStatementAtItsFirstOrder)
{
    // The field is counted from 1, as SQL does in an order clause. Blanks and line breaks before
    // the old clause are kept and the new one brings its own blank, hence the two blanks after "t"
    // in the third case.
    const struct
    {
        const char* sql;
        int field;
        bool ascending;
        const char* sorted;
    } cases[] = {
        {"select * from t", 1, true, "select * from t order by 1"},
        {"select * from t", 2, false, "select * from t order by 2 desc"},
        {"select * from t ORDER BY name", 3, true, "select * from t  order by 3"},
        {"select * from t\nOrder By a\n", 1, false, "select * from t\n order by 1 desc"},
        {"select * from (select * from u order by x) v order by y", 2, true, "select * from (select * from u  order by 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortedDirectorySQL(QString::fromLatin1(c.sql), c.field, c.ascending), QString::fromLatin1(c.sorted))
            << c.sql;
}

TEST(CodeEditRules, TheDialogsSectionNamesFormOwnerAndEdit)
{
    EXPECT_EQ(SelectCodeSection(QStringLiteral("frmOrder"), QStringLiteral("frmSecList"), QStringLiteral("edSecCode")),
              QStringLiteral("frmOrder\\frmSecList\\edSecCode\\frm_SelectCode"));
    // Empty names of form and owner leave no backslash behind, so the section begins with the
    // edit.
    EXPECT_EQ(SelectCodeSection(QString(), QString(), QStringLiteral("edSecCode")),
              QStringLiteral("edSecCode\\frm_SelectCode"));
}

TEST(CodeEditRules, PastedTextAndFastFindKeys)
{
    // The literal is split after \x01 because A, B and 1 are hexadecimal digits and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(StripControlChars(QStringLiteral("\t\x01" "AB1\r\n")), QStringLiteral("AB1"));
    // Control characters go from the ends alone: the tab between A and B stays, and so do the
    // outer blanks.
    EXPECT_EQ(StripControlChars(QStringLiteral(" A\tB ")), QStringLiteral(" A\tB "));
    EXPECT_EQ(StripControlChars(QStringLiteral("\r\n")), QString());
    // Keys that enter a character restart the search, and so does Insert; those that move, delete
    // or shift, and the space, do not.
    for (int key : {int(Qt::Key_A), int(Qt::Key_1), int(Qt::Key_Insert), int(Qt::Key_Slash)})
        EXPECT_TRUE(KeyRestartsFastFind(key)) << key;
    for (int key : {int(Qt::Key_Up), int(Qt::Key_Down), int(Qt::Key_Delete), int(Qt::Key_Backspace),
                    int(Qt::Key_Space), int(Qt::Key_Home), int(Qt::Key_Shift), int(Qt::Key_Tab)})
        EXPECT_FALSE(KeyRestartsFastFind(key)) << key;
}

TEST(CodeEditRules, CodeAndNameColumnsAreAddedWhenMissing)
{
    // An empty collection gets its two standard columns from FillUp(). Their widths are negative
    // and so share the grid 20 to 80.
    TCodeEditColumns columns;
    columns.FillUp();
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.GetColumn(0).Caption(), QStringLiteral("Код"));
    EXPECT_EQ(columns.GetColumn(0).Width(), -20);
    EXPECT_EQ(columns.GetColumn(1).Caption(), QStringLiteral("Наименование"));
    EXPECT_EQ(columns.GetColumn(1).Width(), -80);
    EXPECT_EQ(columns.GetColumn(1).DisplayName(), QStringLiteral("TCodeEditColumn"));

    TCodeEditColumns captioned;
    // Assigning a list sets the captions by position and adds columns as needed, while the widths
    // of the first two stay at their defaults.
    captioned = QStringList{QStringLiteral("Тип"), QStringLiteral("Название"), QStringLiteral("Третья")};
    ASSERT_EQ(captioned.Count(), 3);
    EXPECT_EQ(captioned.GetColumn(0).Caption(), QStringLiteral("Тип"));
    EXPECT_EQ(captioned.GetColumn(1).Width(), -80) << "the default width stays";
    EXPECT_EQ(captioned.GetColumn(2).Caption(), QStringLiteral("Третья"));
}

TEST(CodeEditRules, SecuritiesStatements)
{
    // The condition 1=1 lets each further condition begin with "and", which is also how the
    // caller's own text has to begin. The first argument adds the restriction on sec_type_07.
    EXPECT_EQ(SecuritiesSQL(false, QString()),
              QStringLiteral("select security_c, short_name, state_regi, issuer_code, sec_type_07, isin_code, "
                             "kvb_dcc_bridge from v_securities where 1=1  and (dc = 'KVB' or dc = 'SLF') "));
    EXPECT_EQ(SecuritiesSQL(true, QStringLiteral("and x = 1")),
              QStringLiteral("select security_c, short_name, state_regi, issuer_code, sec_type_07, isin_code, "
                             "kvb_dcc_bridge from v_securities where 1=1  and (dc = 'KVB' or dc = 'SLF') "
                             "and ((sec_type_07 is null) or (sec_type_07 in ('', '8', 'N9')))  and x = 1"));
    // With a place, the securities are joined through the issue codes in use to the depository of
    // that place, and the columns carry the prefix sec.
    EXPECT_EQ(SecuritiesAtPlaceSQL(false, QString(), 12),
              QStringLiteral("select sec.security_c, sec.short_name, sec.state_regi, sec.issuer_code, sec.sec_type_07, "
                             "sec.isin_code, sec.kvb_dcc_bridge from (v_securities sec inner join issue_codes iss on "
                             "sec.SECURITY_C = iss.security_code) inner join settl_places sp on sp.dep_code = "
                             "iss.person_code where iss.in_use ='Y' and sp.settl_place_id=12 and 1=1  and (dc = 'KVB' "
                             "or dc = 'SLF') "));
}

} // namespace
