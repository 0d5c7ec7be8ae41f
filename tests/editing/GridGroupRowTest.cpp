// The text of the grid's group rows and the window's own menu of the grid.

#include "editing/controls/FilteredGrid.h"
#include "editing/controls/GridRules.h"

#include "GridTestSupport.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

// Without a custom text the row reads "label : value", and an unmarked text is added after a
// space. A leading character 8 is removed and the rest replaces the whole row, so a lone mark
// gives an empty one. In the last case the text starts with a space, hence two spaces before the
// mark, which stays in the result.
TEST(GridGroupRowTest, ACustomTextMarkedWithCodeEightIsTheWholeRow)
{
    const QString mark(QChar(8));
    struct Case
    {
        QString custom, expected;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Код : 01")},
        {QStringLiteral("(3 строки)"), QStringLiteral("Код : 01 (3 строки)")},
        {mark + QStringLiteral("Сделки по счету 01"), QStringLiteral("Сделки по счету 01")},
        {mark, QString()},
        // Only a mark at the very beginning counts.
        {QStringLiteral(" ") + mark + QStringLiteral("x"), QStringLiteral("Код : 01  ") + mark + QStringLiteral("x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupRowText(c.custom, QStringLiteral("Код"), QStringLiteral("01")), c.expected) << c.custom.toStdString();
}

TEST(GridGroupRowTest, TheGridAsksItsHandlerForTheCustomText)
{
    auto ds = MakeRows({Def("id", ftInteger), Def("code", ftString, 5)}, {{1, QStringLiteral("01")}});
    // The row text uses the field's display label, not its name "code".
    ds->FieldByName(QStringLiteral("code")).SetDisplayLabel(QStringLiteral("Код"));
    TFiltereddxDBGrid grid;
    grid.SetDataSet(ds.get());
    EXPECT_EQ(grid.GroupRowText(1, QStringLiteral("01")), QStringLiteral("Код : 01"));

    std::vector<std::pair<int, QVariant>> asked;
    // The handler gets the column and value of the group and returns its text through the last
    // parameter.
    grid.OnGetCustomSummaryText = [&](TFiltereddxDBGrid& g, int column, const QVariant& value, QString& text) {
        EXPECT_EQ(&g, &grid);
        asked.emplace_back(column, value);
        text = QChar(8) + QStringLiteral("Группа ") + value.toString();
    };
    // No row holds "02": the text is made from the value passed in, not looked up in the dataset.
    EXPECT_EQ(grid.GroupRowText(1, QStringLiteral("02")), QStringLiteral("Группа 02"));
    // Stops the test here if the handler was not asked exactly once, since the lines below read
    // the first entry.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, 1);
    EXPECT_EQ(asked[0].second.toString(), QStringLiteral("02"));
}

TEST(GridGroupRowTest, AWindowsOwnMenuGetsTheGridsItemsAfterItsOwn)
{
    TFiltereddxDBGrid grid;
    QMenu own;
    QAction* structure = own.addAction(QStringLiteral("Структура..."));
    grid.SetPopupMenu(&own);
    QStringList items;
    // Separators are written as "-" so that their places in the menu are compared too.
    for (const QAction* a : own.actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, QStringList({structure->text(), QStringLiteral("Фильтр по текущему"), QStringLiteral("-"),
                                  QStringLiteral("Фильтр..."), QStringLiteral("Все фильтры..."),
                                  QStringLiteral("Снять фильтр"), QStringLiteral("-"), QStringLiteral("В Excel"),
                                  QStringLiteral("Структура..."), QStringLiteral("Настройка..."),
                                  QStringLiteral("Поиск поля...")}));
    EXPECT_EQ(grid.PopupMenu(), &own);

    // Without the filter menu the window's menu keeps only its own items.
    TFiltereddxDBGrid plain;
    // Switched off before the menu is handed over, because SetPopupMenu is the call that adds the
    // grid's items.
    plain.SetShowFilterMenu(false);
    QMenu mine;
    mine.addAction(QStringLiteral("Структура..."));
    plain.SetPopupMenu(&mine);
    EXPECT_EQ(mine.actions().size(), 1);
}
