// The page builder's rows of a grid, its code edits over a directory dialog,
// the name box beside a code and the edit kept in upper case.
#include "editing/controls/PageBuilder.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/CodeEditColumns.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// A widget's place in a grid. The starting -1 cannot be the row or column of a widget that lies in
// the grid, so a widget that was never placed fails the comparisons.
struct TCell
{
    int row = -1;
    int column = -1;
    int columnSpan = 0;
};

TCell CellOf(QGridLayout& grid, QWidget* widget)
{
    TCell cell;
    int rowSpan = 0;
    // indexOf gives -1 for a widget outside the layout, and getItemPosition then leaves the cell
    // at its starting values. The row span is read only because the call demands it.
    grid.getItemPosition(grid.indexOf(widget), &cell.row, &cell.column, &rowSpan, &cell.columnSpan);
    return cell;
}

} // namespace

TEST(PageBuilderTest, GridRowsPutTheCaptionAsLabelAndTheEditAcrossWhatNoNameTakes)
{
    QWidget panel;
    auto* grid = new QGridLayout(&panel);
    auto* code = new QLineEdit(&panel);
    auto* name = new QLineEdit(&panel);
    auto* text = new QLineEdit(&panel);
    auto* amount = new QLineEdit(&panel);

    // Three calls fill one grid from the top. The checks compare the rows with each other and not
    // with fixed numbers, because an empty QGridLayout already counts one row and the first row
    // used is left open.
    QLabel* codeLabel = PageBuilder::GridRow(*grid, QStringLiteral("Код валюты"), code, name);
    QLabel* textLabel = PageBuilder::GridRow(*grid, QStringLiteral("БИК / BIC"), text);
    QLabel* amountLabel = PageBuilder::GridPair(*grid, QStringLiteral("Количество"), amount);

    EXPECT_EQ(codeLabel->text(), QStringLiteral("Код валюты"));
    EXPECT_EQ(codeLabel->buddy(), code);
    EXPECT_EQ(codeLabel->parentWidget(), &panel);
    const TCell codeCell = CellOf(*grid, code);
    EXPECT_EQ(CellOf(*grid, codeLabel).row, codeCell.row);
    EXPECT_EQ(CellOf(*grid, codeLabel).column, 0);
    EXPECT_EQ(codeCell.column, 1);
    // Beside a name box the edit keeps to column 1 and the name takes column 2. Without a name, as
    // for the text edit below, the edit spans both.
    EXPECT_EQ(codeCell.columnSpan, 1);
    EXPECT_EQ(CellOf(*grid, name).column, 2);
    EXPECT_EQ(CellOf(*grid, name).row, codeCell.row);

    // A row under the one before, the edit over both columns.
    const TCell textCell = CellOf(*grid, text);
    EXPECT_EQ(textCell.row, codeCell.row + 1);
    EXPECT_EQ(textCell.columnSpan, 2);
    EXPECT_EQ(textLabel->buddy(), text);

    // A grid of two columns keeps to them.
    const TCell amountCell = CellOf(*grid, amount);
    EXPECT_EQ(amountCell.row, textCell.row + 1);
    EXPECT_EQ(amountCell.column, 1);
    // GridRow without a name would give a span of 2 here. GridPair gives 1, so a grid filled by it
    // alone gets no third column.
    EXPECT_EQ(amountCell.columnSpan, 1);
    EXPECT_EQ(amountLabel->buddy(), amount);
}

TEST(PageBuilderTest, AGridOnNoWidgetYetGivesTheLabelTheEditsParent)
{
    QWidget panel;
    // Made without a parent, so the layout has no widget to offer yet and the label's parent can
    // come only from the edit.
    auto* grid = new QGridLayout;
    auto* edit = new QLineEdit(&panel);
    QLabel* label = PageBuilder::GridRow(*grid, QStringLiteral("Номер счета"), edit);
    EXPECT_EQ(label->parentWidget(), &panel);
    // setLayout moves the layout's widgets to the panel. The label is already its child, so the
    // second check sees no change.
    panel.setLayout(grid);
    EXPECT_EQ(label->parentWidget(), &panel);
}

TEST(PageBuilderTest, PlaceRowPutsALabelMadeBeforeInTheNextRow)
{
    QWidget panel;
    auto* grid = new QGridLayout(&panel);
    // NamedCaption only makes the label and names it. Its row is settled later, when PlaceRow is
    // called.
    QLabel* first = PageBuilder::NamedCaption(&panel, QStringLiteral("lbCountry"), QStringLiteral("Страна"));
    auto* country = new QLineEdit(&panel);
    auto* countryName = new QLineEdit(&panel);
    QLabel* second = PageBuilder::NamedCaption(&panel, QStringLiteral("lbIndex"), QStringLiteral("Индекс"));
    auto* index = new QLineEdit(&panel);

    PageBuilder::PlaceRow(*grid, first, country, countryName);
    PageBuilder::PlaceRow(*grid, second, index);

    EXPECT_EQ(first->objectName(), QStringLiteral("lbCountry"));
    EXPECT_EQ(CellOf(*grid, countryName).column, 2);
    EXPECT_EQ(CellOf(*grid, second).row, CellOf(*grid, first).row + 1);
    EXPECT_EQ(CellOf(*grid, second).column, 0);
    // PlaceRow without a name box spans the edit over columns 1 and 2, the same rule that GridRow
    // follows.
    EXPECT_EQ(CellOf(*grid, index).columnSpan, 2);
}

TEST(PageBuilderTest, ADialogCodeEditIsBoundAndListsTheColumnsAQuarterEachUnlessGivenTheirOwn)
{
    QWidget parent;
    // The order of the columns matters: the first becomes the code field and the second the name
    // field. The first gives no width and gets -25, the second keeps its own -75.
    TDBCodeEdit* edit =
        PageBuilder::DialogCodeEdit(&parent, QStringLiteral("edCurrency"), QStringLiteral("currency"),
                                    QStringLiteral("Валюты"), QStringLiteral("select * from currencies"),
                                    {{"currency_code", "Код"}, {"name", "Наименование", -75}}, 3);

    EXPECT_EQ(edit->objectName(), QStringLiteral("edCurrency"));
    EXPECT_EQ(edit->DataField(), QStringLiteral("currency"));
    EXPECT_EQ(edit->CaptionDialog, QStringLiteral("Валюты"));
    EXPECT_EQ(edit->SQLText(), QStringLiteral("select * from currencies"));
    EXPECT_EQ(edit->MaxLength(), 3);
    ASSERT_EQ(edit->Columns.Count(), 2);
    EXPECT_EQ(edit->FieldCode(), QStringLiteral("currency_code"));
    EXPECT_EQ(edit->FieldName(), QStringLiteral("name"));
    EXPECT_EQ(edit->Columns.GetColumn(0).Caption(), QStringLiteral("Код"));
    EXPECT_EQ(edit->Columns.GetColumn(0).Width(), -25);
    EXPECT_EQ(edit->Columns.GetColumn(1).Width(), -75);
}

TEST(PageBuilderTest, LookupColumnsReplaceTheDialogsOwnAndABareEditKeepsItsOwnLengthWithoutOne)
{
    QWidget parent;
    // The null QString leaves the edit bound to no data field, and the length is left out as well.
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(&parent, QStringLiteral("edAccountType"), QString());
    // No length given: the code edit's own.
    EXPECT_EQ(edit->MaxLength(), TDBCodeEdit().MaxLength());
    EXPECT_TRUE(edit->DataField().isEmpty());
    edit->SetFieldCode(QStringLiteral("kvb_code"));
    // The bare edit already has two columns. Checking this first makes the 3 below mean replaced
    // columns, since adding to them would give 5.
    ASSERT_EQ(edit->Columns.Count(), 2);

    PageBuilder::SetLookupColumns(*edit, {{"partad_code", "Код ПАРТАД"},
                                          {"display_value", "Наименование"},
                                          {"swift_code", "Код SWIFT", -10}});
    ASSERT_EQ(edit->Columns.Count(), 3);
    // The code field follows the new first column, so the kvb_code set before is gone.
    EXPECT_EQ(edit->FieldCode(), QStringLiteral("partad_code"));
    EXPECT_EQ(edit->Columns.GetColumn(2).Caption(), QStringLiteral("Код SWIFT"));
    EXPECT_EQ(edit->Columns.GetColumn(2).Width(), -10);
    // Without a width given the column takes no share of its own (not the -20 the dialog's code column gets).
    EXPECT_EQ(edit->Columns.GetColumn(0).Width(), 0);
}

TEST(PageBuilderTest, TheNameBoxIsTheCodesReadOnlyNameEditOfItsWidth)
{
    QWidget parent;
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(&parent, QStringLiteral("PledCodeEdit"), QStringLiteral("code"), 12);
    // Passing the code edit ties the two together: from here on its NameEdit() returns this box.
    QLineEdit* name = PageBuilder::NameEdit(&parent, QStringLiteral("PledNameEdit"), edit, 280);
    EXPECT_EQ(edit->NameEdit(), name);
    EXPECT_EQ(name->objectName(), QStringLiteral("PledNameEdit"));
    EXPECT_TRUE(name->isReadOnly());
    // The width is a lower limit, so a layout may still make the box wider.
    EXPECT_EQ(name->minimumWidth(), 280);
    EXPECT_EQ(edit->MaxLength(), 12);
    EXPECT_EQ(edit->DataField(), QStringLiteral("code"));
}

TEST(PageBuilderTest, AnEditKeptInUpperCaseRaisesWhatIsTypedAndLeavesTheCursor)
{
    // A bound edit takes typing only over an open row; a plain edit shows the same.
    QLineEdit owner;
    QLineEdit* edit = &owner;
    PageBuilder::KeepUpperCase(edit);
    // keyClicks goes through the edit's key handling, unlike the setText at the end, so the two
    // ways for text to arrive are both tried.
    QTest::keyClicks(edit, QStringLiteral("sabrru"));
    EXPECT_EQ(edit->text(), QStringLiteral("SABRRU"));
    // With the cursor after "SA" the typed x lands before the B and the cursor moves on to 3.
    // Replacing the text with setText alone would send the cursor to the end, at 7.
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("SAXBRRU"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    // Text set by the program is left as it is.
    edit->setText(QStringLiteral("mixed"));
    EXPECT_EQ(edit->text(), QStringLiteral("mixed"));
}

TEST(PageBuilderTest, ALinedCaptionShowsPlainLineBreaksAndAGridPanelHasNoMargins)
{
    QWidget parent;
    auto* edit = new QLineEdit(&parent);
    QLabel* caption = PageBuilder::LinedCaption(&parent, QStringLiteral("Город банка\r\nполучателя"), edit);
    // The pair of carriage return and line feed becomes a single line feed, so the caption has two
    // lines and no stray character.
    EXPECT_EQ(caption->text(), QStringLiteral("Город банка\nполучателя"));
    EXPECT_EQ(caption->buddy(), edit);

    QWidget* panel = PageBuilder::GridPanel(&parent, QStringLiteral("pnDepo"));
    EXPECT_EQ(panel->objectName(), QStringLiteral("pnDepo"));
    // The cast gives null if the panel has no layout or one of another type, and the assert then
    // stops the test before the margins are read.
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    ASSERT_NE(grid, nullptr);
    // A default QMargins is zero on all four sides.
    EXPECT_EQ(grid->contentsMargins(), QMargins());
}
