// Sorting by a header click and grouping by a column dragged onto the group
// panel, in the filtered grid and in its layout file, offscreen.

#include "core/data/DataSetModel.h"
#include "core/settings/ParamStores.h"
#include "core/settings/SystemFoldersLib.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/GridLayout.h"
#include "editing/controls/GridRowsModel.h"
#include "editing/controls/GridRules.h"

#include "GridTestSupport.h"
#include "TempDir.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <span>

#include <gtest/gtest.h>

namespace {

TEST(GridSortRules, AHeaderClickSortsUpThenDownThenBackToTheQuerysOrder)
{
    const TGridSortKey none{-1, soNone};
    const struct
    {
        TGridOrdering from;
        int clicked;
        TGridOrdering to;
    } cases[] = {
        {{none, {}}, 1, {{1, soAscending}, {}}},
        {{{1, soAscending}, {}}, 1, {{1, soDescending}, {}}},
        {{{1, soDescending}, {}}, 1, {none, {}}},
        // Another column starts from ascending and is the only sort column.
        {{{1, soDescending}, {}}, 2, {{2, soAscending}, {}}},
        // A column grouped by turns its group's order over and keeps the sort.
        {{{1, soAscending}, {{3, soAscending}}}, 3, {{1, soAscending}, {{3, soDescending}}}},
        {{none, {{3, soDescending}}}, 3, {none, {{3, soAscending}}}},
        {{{1, soAscending}, {}}, -1, {{1, soAscending}, {}}},
    };
    for (const auto& c : cases) {
        const TGridOrdering got = OrderingAfterHeaderClick(c.from, c.clicked);
        EXPECT_EQ(got.sort.column, c.to.sort.column) << c.clicked;
        EXPECT_EQ(got.sort.order, c.to.sort.order) << c.clicked;
        EXPECT_TRUE(got.groups == c.to.groups) << c.clicked;
    }
}

TEST(GridSortRules, ValuesCompareByTheirKind)
{
    const struct
    {
        QVariant a, b;
        bool decimal;
        int expected;
    } cases[] = {
        {QVariant(), QStringLiteral("a"), false, -1},
        {QVariant(), QVariant(), false, 0},
        {2, 10, false, -1},
        {qint64(10), 2.5, false, 1},
        // Decimals are held as text: by value, not by characters.
        {QStringLiteral("10.50"), QStringLiteral("9.7"), true, 1},
        {QStringLiteral("10.50"), QStringLiteral("10.5"), true, 0},
        {QStringLiteral("10"), QStringLiteral("9"), false, -1},
        // Texts ignore case, Cyrillic included.
        {QStringLiteral("абв"), QStringLiteral("АБВ"), false, 0},
        {QStringLiteral("Б"), QStringLiteral("в"), false, -1},
        {QDate(2026, 1, 2), QDate(2025, 12, 31), false, 1},
        {false, true, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareGridValues(c.a, c.b, c.decimal), c.expected) << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
}

TEST(GridSortRules, EqualRowsKeepTheQuerysOrder)
{
    const QStringList codes{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    const auto value = [&](int row, int) { return QVariant(codes[row]); };
    EXPECT_EQ(OrderedRows(4, {{0, soAscending}}, value), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(OrderedRows(4, {{0, soDescending}}, value), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(OrderedRows(4, {{0, soNone}}, value), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GridGroupRules, AHeadGoesBeforeEachGroupAndAFoldedGroupHidesItsRows)
{
    // Rows already ordered by the group columns 0 and 1.
    const std::vector<QStringList> rows{{"A", "x"}, {"A", "x"}, {"A", "y"}, {"B", "x"}};
    const auto value = [&](int row, int column) { return QVariant(rows[std::size_t(row)][column]); };
    const auto shape = [](const std::vector<TGridLine>& lines) {
        QStringList out;
        for (const TGridLine& l : lines)
            out << (l.row >= 0 ? QString::number(l.row)
                               : QStringLiteral("%1:%2(%3)").arg(l.level).arg(l.value.toString()).arg(l.count));
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(shape(GroupedLines({0, 1, 2, 3}, {0}, value)), QStringLiteral("0:A(3) 0 1 2 0:B(1) 3"));
    EXPECT_EQ(shape(GroupedLines({0, 1, 2, 3}, {0, 1}, value)),
              QStringLiteral("0:A(3) 1:x(2) 0 1 1:y(1) 2 0:B(1) 1:x(1) 3"));
    // Folding A hides its rows and inner heads, not the next group.
    EXPECT_EQ(shape(GroupedLines({0, 1, 2, 3}, {0, 1}, value, {QStringLiteral("A")})),
              QStringLiteral("0:A(3) 0:B(1) 1:x(1) 3"));
    const QString inner = QStringLiteral("A") + QChar(0x1f) + QStringLiteral("x");
    EXPECT_EQ(shape(GroupedLines({0, 1, 2, 3}, {0, 1}, value, {inner})),
              QStringLiteral("0:A(3) 1:x(2) 1:y(1) 2 0:B(1) 1:x(1) 3"));
    EXPECT_EQ(shape(GroupedLines({2, 0}, {}, value)), QStringLiteral("2 0"));
}

TEST(GridGroupRules, AGroupShownUnfoldedEndsInAFooterSummingAllItsRows)
{
    const std::vector<QStringList> rows{{"A", "x"}, {"A", "x"}, {"A", "y"}, {"B", "x"}};
    const auto value = [&](int row, int column) { return QVariant(rows[std::size_t(row)][column]); };
    // The footer names the rows it was given.
    const auto footer = [](std::span<const int> groupRows) {
        QStringList ids;
        for (int row : groupRows)
            ids << QString::number(row);
        return QVariant(ids.join(QLatin1Char('+')));
    };
    const auto shape = [](const std::vector<TGridLine>& lines) {
        QStringList out;
        for (const TGridLine& l : lines)
            out << (l.row >= 0  ? QString::number(l.row)
                    : l.footer ? QStringLiteral("=%1:%2").arg(l.level).arg(l.value.toString())
                               : QStringLiteral("%1:%2").arg(l.level).arg(l.value.toString()));
        return out.join(QLatin1Char(' '));
    };
    const QString inner = QStringLiteral("A") + QChar(0x1f) + QStringLiteral("x");
    const struct
    {
        QSet<QString> collapsed;
        const char* lines;
    } cases[] = {
        {{}, "0:A 1:x 0 1 =1:0+1 1:y 2 =1:2 =0:0+1+2 0:B 1:x 3 =1:3 =0:3"},
        // A folded group shows neither its rows nor its footer.
        {{QStringLiteral("A")}, "0:A 0:B 1:x 3 =1:3 =0:3"},
        // The outer group's footer still sums the rows folded away inside it.
        {{inner}, "0:A 1:x 1:y 2 =1:2 =0:0+1+2 0:B 1:x 3 =1:3 =0:3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(GroupedLines({0, 1, 2, 3}, {0, 1}, value, c.collapsed, footer)), QString::fromLatin1(c.lines));
    EXPECT_EQ(shape(GroupedLines({}, {0}, value, {}, footer)), QString());
    EXPECT_EQ(shape(GroupedLines({1, 0}, {}, value, {}, footer)), QStringLiteral("1 0"));
}

TEST(GridGroupRules, DecimalTextsSumExactly)
{
    const struct
    {
        QStringList texts;
        const char* sum;
    } cases[] = {
        {{"1234,50", "0,50"}, "1235,00"},
        {{"0.1", "0.2"}, "0.3"},
        {{"1 000,25", "0.75", "-1", "x", ""}, "1000,00"},
        {{"1.5", "2"}, "3.5"},
        {{"7", QString()}, "7"},
        {{}, "0"},
        // Past the decimal's 38 digits no sum is shown rather than a wrong one.
        {{"99999999999999999999999999999999999999", "1"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SumOfDecimalTexts(c.texts), QString::fromLatin1(c.sum)) << c.texts.join(QLatin1Char('|')).toStdString();
}

TEST(GridGroupRules, AColumnDroppedOnThePanelJoinsOrMovesAmongTheGroups)
{
    using G = std::vector<TGridSortKey>;
    EXPECT_TRUE(GroupedByAdding({}, 2) == (G{{2, soAscending}}));
    EXPECT_TRUE(GroupedByAdding({{2, soAscending}}, 1, 0) == (G{{1, soAscending}, {2, soAscending}}));
    // A column grouped by already moves and keeps its order.
    EXPECT_TRUE(GroupedByAdding({{1, soAscending}, {2, soDescending}}, 2, 0) == (G{{2, soDescending}, {1, soAscending}}));
    EXPECT_TRUE(GroupedByAdding({{1, soAscending}}, 3, 7) == (G{{1, soAscending}, {3, soAscending}}));
    EXPECT_TRUE(GroupedByRemoving({{1, soAscending}, {2, soAscending}}, 1) == (G{{2, soAscending}}));
}

// A grid over securities lines: the query's order is by id.
class GridSortGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds = MakeRows({Def("id", ftInteger), Def("code", ftString, 10), Def("quantity", ftBCD, 4), Def("dir", ftString, 3)},
                      {{1, QStringLiteral("RU000B"), QStringLiteral("100"), QStringLiteral("IN")},
                       {2, QStringLiteral("RU000A"), QStringLiteral("9.5"), QStringLiteral("OUT")},
                       {3, QStringLiteral("RU000C"), QStringLiteral("25"), QStringLiteral("IN")},
                       {4, QStringLiteral("RU000A"), QVariant(), QStringLiteral("OUT")}});
        ds->FieldByName(QStringLiteral("code")).SetDisplayLabel(QStringLiteral("Код ЦБ"));
        ds->FieldByName(QStringLiteral("dir")).SetDisplayLabel(QStringLiteral("Направление"));
        frame = new QWidget(&window);
        frame->setObjectName(QStringLiteral("frmSec"));
        grid = new TFiltereddxDBGrid;
        grid->setObjectName(QStringLiteral("grid"));
        (new QVBoxLayout(frame))->addWidget(grid);
        (new QVBoxLayout(&window))->addWidget(frame);
        window.resize(520, 320);
        grid->SetDataSet(ds.get());
        window.show();
        QApplication::processEvents();
    }

    // The lines as shown: a row's id, a group's head as "[text]".
    QString Lines() const
    {
        QStringList out;
        const QAbstractItemModel* m = grid->model();
        for (int line = 0; line < m->rowCount(); ++line)
            out << (grid->DataSetRow(line) < 0 ? QLatin1Char('[') + m->index(line, 0).data().toString() + QLatin1Char(']')
                                                : m->index(line, 0).data().toString());
        return out.join(QLatin1Char(' '));
    }

    void ClickHeader(int column)
    {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->viewport()->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // A header dropped on the group panel, as the header's drag would drop it.
    void DropOnPanel(int column, int x)
    {
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-zelt-grid-column"), QByteArray::number(column));
        QWidget* panel = grid->GroupPanel();
        const QPointF at(x, panel->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &drop);
    }

    std::unique_ptr<TKVBClientDataSet> ds;
    QWidget window;
    QWidget* frame = nullptr;
    TFiltereddxDBGrid* grid = nullptr;
};

TEST_F(GridSortGroupTest, HeaderClicksSortTheRowsAndMarkTheHeaderWhileTheCurrentRecordStays)
{
    const int code = grid->DataSetModel()->ColumnOfField(QStringLiteral("code"));
    const int quantity = grid->DataSetModel()->ColumnOfField(QStringLiteral("quantity"));
    QHeaderView* header = grid->horizontalHeader();
    ds->SetRecNo(3); // id 3
    const struct
    {
        int column;
        const char* lines;
        bool marked;
        Qt::SortOrder order;
    } clicks[] = {
        {code, "2 4 1 3", true, Qt::AscendingOrder},
        {code, "3 1 2 4", true, Qt::DescendingOrder},
        {code, "1 2 3 4", false, Qt::AscendingOrder},
        // Decimals by value, the empty one first.
        {quantity, "4 2 3 1", true, Qt::AscendingOrder},
    };
    for (const auto& c : clicks) {
        ClickHeader(c.column);
        EXPECT_EQ(Lines(), QString::fromLatin1(c.lines));
        EXPECT_EQ(header->isSortIndicatorShown(), c.marked) << c.lines;
        if (c.marked) {
            EXPECT_EQ(header->sortIndicatorSection(), c.column);
            EXPECT_EQ(header->sortIndicatorOrder(), c.order);
        }
        // The dataset's record is still the current line, and the dataset's own order is untouched.
        EXPECT_EQ(grid->DataSetRow(grid->currentIndex()), ds->CurrentRow()) << c.lines;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("id")).AsInteger(), 3);
        EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("1,2,3,4"));
    }
    // Choosing a line makes its record current.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id")).AsInteger(), 4);

    // A window sorting by its own means switches the grid's sort off.
    grid->SetAllowSort(false);
    EXPECT_EQ(Lines(), QStringLiteral("1 2 3 4"));
    ClickHeader(code);
    EXPECT_EQ(Lines(), QStringLiteral("1 2 3 4"));
}

TEST_F(GridSortGroupTest, AHeaderDroppedOnThePanelGroupsTheRowsAndAHeadClickFoldsItsGroup)
{
    const int dir = grid->DataSetModel()->ColumnOfField(QStringLiteral("dir"));
    const int code = grid->DataSetModel()->ColumnOfField(QStringLiteral("code"));
    QWidget* panel = grid->GroupPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_GT(panel->height(), 0);
    // The panel stands above the headers, not over them.
    EXPECT_LE(panel->mapTo(&window, QPoint(0, panel->height())).y(),
              grid->horizontalHeader()->viewport()->mapTo(&window, QPoint(0, 0)).y());

    DropOnPanel(dir, 10);
    EXPECT_EQ(Lines(), QStringLiteral("[Направление : IN] 1 3 [Направление : OUT] 2 4"));
    // Sorting orders the rows inside their groups.
    const int quantity = grid->DataSetModel()->ColumnOfField(QStringLiteral("quantity"));
    ClickHeader(quantity);
    EXPECT_EQ(Lines(), QStringLiteral("[Направление : IN] 3 1 [Направление : OUT] 4 2"));
    // A second group column dropped left of the first becomes the outer one.
    DropOnPanel(code, 1);
    ASSERT_EQ(grid->Ordering().groups.size(), 2u);
    EXPECT_EQ(grid->Ordering().groups[0].column, code);
    const QString grouped = QStringLiteral("[Код ЦБ : RU000A] [Направление : OUT] 4 2 [Код ЦБ : RU000B] "
                                           "[Направление : IN] 1 [Код ЦБ : RU000C] [Направление : IN] 3");
    EXPECT_EQ(Lines(), grouped);

    // A click on a head folds its group and a second click unfolds it; the record stays.
    ds->SetRecNo(1);
    const QRect head = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
    EXPECT_EQ(Lines(), QStringLiteral("[Код ЦБ : RU000A] [Код ЦБ : RU000B] [Направление : IN] 1 [Код ЦБ : RU000C] "
                                      "[Направление : IN] 3"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("id")).AsInteger(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
    EXPECT_EQ(Lines(), grouped);

    // Taken off the panel, the column groups no more.
    grid->UngroupColumn(code);
    grid->UngroupColumn(dir);
    EXPECT_EQ(Lines(), QStringLiteral("4 2 3 1"));
    EXPECT_TRUE(grid->Ordering().groups.empty());
}

TEST_F(GridSortGroupTest, AGridWithASummaryEndsEachGroupInAFooterWithItsExactSum)
{
    grid->SetDataSet(nullptr);
    ds = MakeRows({Def("id", ftInteger), Def("dir", ftString, 3), Def("amount", ftString, 20)},
                  {{1, QStringLiteral("IN"), QStringLiteral("1234,50")},
                   {2, QStringLiteral("OUT"), QStringLiteral("2,25")},
                   {3, QStringLiteral("IN"), QStringLiteral("0,50")},
                   {4, QStringLiteral("OUT"), QStringLiteral("-1")}});
    grid->SetDataSet(ds.get());
    const int id = grid->DataSetModel()->ColumnOfField(QStringLiteral("id"));
    const int amount = grid->DataSetModel()->ColumnOfField(QStringLiteral("amount"));
    TGridRowsModel* rows = grid->RowsModel();
    // A head as "[value]", a footer as "=" and what its amount cell shows.
    const auto shown = [&] {
        QStringList out;
        const QAbstractItemModel* m = grid->model();
        for (int line = 0; line < m->rowCount(); ++line) {
            if (rows->GroupFooter(line)) {
                out << QLatin1Char('=') + m->index(line, amount).data().toString();
                EXPECT_FALSE(m->index(line, id).data().isValid());
                EXPECT_EQ(grid->DataSetRow(line), -1);
            } else if (const TGridLine* head = rows->GroupHead(line)) {
                out << QLatin1Char('[') + head->value.toString() + QLatin1Char(']');
            } else {
                out << m->index(line, id).data().toString();
            }
        }
        return out.join(QLatin1Char(' '));
    };
    grid->GroupByColumn(grid->DataSetModel()->ColumnOfField(QStringLiteral("dir")));
    EXPECT_EQ(rows->SummaryField(), QString());
    EXPECT_EQ(shown(), QStringLiteral("[IN] 1 3 [OUT] 2 4"));

    rows->SetSummaryField(QStringLiteral("AMOUNT"));
    EXPECT_EQ(shown(), QStringLiteral("[IN] 1 3 =1235,00 [OUT] 2 4 =1,25"));
    // Sorting orders the rows inside their groups; each footer stays after its own.
    grid->SetOrdering({{id, soDescending}, grid->Ordering().groups});
    EXPECT_EQ(shown(), QStringLiteral("[IN] 3 1 =1235,00 [OUT] 4 2 =1,25"));
    // A footer sums only the rows the filter lets through.
    grid->SetFieldFilter(QStringLiteral("id"), QStringLiteral("3"));
    ASSERT_TRUE(grid->ApplyFilter());
    EXPECT_EQ(shown(), QStringLiteral("[IN] 3 =0,50"));
    grid->ClearFilter();
    EXPECT_EQ(shown(), QStringLiteral("[IN] 3 1 =1235,00 [OUT] 4 2 =1,25"));
    // A click on a footer folds nothing; a folded group loses its footer.
    const QRect footer = grid->visualRect(grid->model()->index(3, amount));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, footer.center());
    EXPECT_EQ(shown(), QStringLiteral("[IN] 3 1 =1235,00 [OUT] 4 2 =1,25"));
    rows->SetCollapsed(0, true);
    EXPECT_EQ(shown(), QStringLiteral("[IN] [OUT] 4 2 =1,25"));
    rows->SetCollapsed(0, false);

    rows->SetSummaryField(QString());
    EXPECT_EQ(shown(), QStringLiteral("[IN] 3 1 [OUT] 4 2"));
}

TEST_F(GridSortGroupTest, TheLayoutFileKeepsTheSortAndTheGrouping)
{
    TempDir dir;
    ScopedFolderOverrides folders;
    folders.set(sfUserProfileLocal, dir.file(QStringLiteral("home")));
    folders.set(sfUserDocuments, dir.file(QStringLiteral("docs")));
    folders.set(sfUserTemp, dir.file(QStringLiteral("tmp")));
    InitProfilePaths(dir.file(QStringLiteral("bin/zelt")));

    const int code = grid->DataSetModel()->ColumnOfField(QStringLiteral("code"));
    const int quantity = grid->DataSetModel()->ColumnOfField(QStringLiteral("quantity"));
    const int direction = grid->DataSetModel()->ColumnOfField(QStringLiteral("dir"));
    grid->SetOrdering({{quantity, soDescending}, {{direction, soDescending}, {code, soAscending}}});
    grid->horizontalHeader()->resizeSection(code, 130);
    grid->SaveToIniFile();

    TFiltereddxDBGrid other(frame);
    other.setObjectName(QStringLiteral("grid"));
    other.SetDataSet(ds.get());
    EXPECT_TRUE(other.LoadFromIniFile());
    EXPECT_EQ(other.Ordering(), grid->Ordering());
    EXPECT_EQ(other.horizontalHeader()->sectionSize(code), 130);
    EXPECT_TRUE(other.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(other.horizontalHeader()->sortIndicatorSection(), quantity);

    // Several sort columns come back in their order.
    const int id = grid->DataSetModel()->ColumnOfField(QStringLiteral("id"));
    grid->SetOrdering({{direction, soAscending}, {{code, soAscending}}, {{quantity, soDescending}, {id, soAscending}}});
    grid->SaveToIniFile();
    EXPECT_TRUE(other.LoadFromIniFile());
    EXPECT_EQ(other.Ordering(), grid->Ordering());
    EXPECT_EQ(other.horizontalHeader()->sortIndicatorSection(), direction);

    // A layout of an older build (three parts a line) loads unsorted and ungrouped.
    TINIParamStore older(GetGridSettingsFileName(), QStringLiteral("frmSec\\grid"));
    for (const QString& field : ds->FieldNames())
        older.SetPBNS(field, QStringLiteral("%1,90,0").arg(ds->FieldByName(field).Index()));
    older.UpdateFile();
    EXPECT_TRUE(other.LoadFromIniFile());
    EXPECT_EQ(other.Ordering(), TGridOrdering());
    EXPECT_FALSE(other.horizontalHeader()->isSortIndicatorShown());
    ClearProfilePaths();
}

// A window sorts by several columns at once: each compares (decimals by
// value) while the ones before are equal; a header click sorts by one again.
TEST_F(GridSortGroupTest, SeveralSortColumnsCompareInTheirOrder)
{
    const int code = grid->DataSetModel()->ColumnOfField(QStringLiteral("code"));
    const int quantity = grid->DataSetModel()->ColumnOfField(QStringLiteral("quantity"));
    const int dir = grid->DataSetModel()->ColumnOfField(QStringLiteral("dir"));
    const struct
    {
        TGridOrdering ordering;
        const char* lines;
    } cases[] = {
        {{{dir, soAscending}, {}, {{quantity, soAscending}}}, "3 1 4 2"},
        {{{code, soAscending}, {}, {{quantity, soDescending}}}, "2 4 1 3"},
        {{{dir, soDescending}, {}, {{code, soAscending}, {quantity, soAscending}}}, "4 2 1 3"},
        // Inside the groups too; a sort column also grouped by orders as its group.
        {{{code, soAscending}, {{dir, soAscending}}, {{dir, soDescending}, {quantity, soAscending}}},
         "[Направление : IN] 1 3 [Направление : OUT] 4 2"},
    };
    for (const auto& c : cases) {
        grid->SetOrdering(c.ordering);
        EXPECT_EQ(Lines(), QString::fromUtf8(c.lines));
    }
    grid->ClearGrouping();
    EXPECT_EQ(grid->Ordering().moreSorts.size(), 2u) << "ungrouping keeps the sort columns";
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), code);

    ClickHeader(quantity);
    EXPECT_EQ(grid->Ordering(), (TGridOrdering{{quantity, soAscending}, {}}));
    EXPECT_EQ(Lines(), QStringLiteral("4 2 3 1"));
}

// A column of each row's own amount is set apart: the rows sort by it but
// are never grouped by it, however the grouping is asked for.
TEST_F(GridSortGroupTest, AColumnSetApartIsNeverGroupedBy)
{
    const int quantity = grid->DataSetModel()->ColumnOfField(QStringLiteral("quantity"));
    const int dir = grid->DataSetModel()->ColumnOfField(QStringLiteral("dir"));
    grid->SetOrdering({{-1, soNone}, {{dir, soAscending}, {quantity, soAscending}}});
    ASSERT_EQ(grid->Ordering().groups.size(), 2u);
    // Set apart while grouped by: that group ends.
    grid->SetFieldGroupable(QStringLiteral("QUANTITY"), false);
    EXPECT_EQ(grid->Ordering().groups, (std::vector<TGridSortKey>{{dir, soAscending}}));
    EXPECT_FALSE(grid->GroupableColumn(quantity));
    EXPECT_TRUE(grid->GroupableColumn(dir));

    QMimeData mime;
    mime.setData(QStringLiteral("application/x-zelt-grid-column"), QByteArray::number(quantity));
    QWidget* panel = grid->GroupPanel();
    QDragEnterEvent enter(QPoint(10, panel->height() / 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "the panel does not take the header";
    grid->GroupByColumn(quantity, 0);
    grid->SetOrdering({{-1, soNone}, {{quantity, soAscending}}});
    EXPECT_TRUE(grid->Ordering().groups.empty());
    ClickHeader(quantity);
    EXPECT_EQ(Lines(), QStringLiteral("4 2 3 1"));

    grid->SetFieldGroupable(QStringLiteral("quantity"), true);
    grid->GroupByColumn(quantity);
    EXPECT_EQ(grid->Ordering().groups.size(), 1u);
}

// A list that reads its rows by its own means shows them through the grid:
// its columns group (the head reads the value as the list shows it), and a
// window that sorts by its own statement keeps its own header mark.
TEST_F(GridSortGroupTest, AModelOfTheWindowsOwnIsGroupedAndItsSortMarkStaysTheWindows)
{
    QStandardItemModel list(0, 2);
    list.setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Дата")});
    const struct
    {
        const char* number;
        QDate date;
    } rows[] = {{"N-1", QDate(2024, 3, 2)}, {"N-2", QDate(2024, 3, 1)}, {"N-3", QDate(2024, 3, 2)}};
    for (const auto& r : rows) {
        auto* date = new QStandardItem;
        date->setData(r.date, Qt::EditRole);
        date->setData(r.date.toString(QStringLiteral("dd.MM.yyyy")), Qt::DisplayRole);
        list.appendRow({new QStandardItem(QString::fromLatin1(r.number)), date});
    }
    grid->SetAllowSort(false);
    grid->SetSourceModel(&list);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_TRUE(grid->OrderableColumn(1));
    EXPECT_FALSE(grid->OrderableColumn(2));
    EXPECT_EQ(grid->ColumnField(1), nullptr);

    DropOnPanel(1, 8);
    // (A QStandardItem holds one value for both roles: the date's text.)
    EXPECT_EQ(Lines(), QStringLiteral("[Дата : 01.03.2024] N-2 [Дата : 02.03.2024] N-1 N-3"));
    EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 0);
    ClickHeader(0);
    EXPECT_EQ(grid->Ordering().sort.order, soNone) << "the window sorts by its own means";
    EXPECT_EQ(grid->DataSetRow(1), 1);
    EXPECT_EQ(grid->LineOfDataSetRow(2), 4);

    // Rows the list reads later join their groups.
    list.appendRow({new QStandardItem(QStringLiteral("N-4")), new QStandardItem(QStringLiteral("01.03.2024"))});
    EXPECT_EQ(Lines(), QStringLiteral("[Дата : 01.03.2024] N-2 N-4 [Дата : 02.03.2024] N-1 N-3"));

    // Back on the dataset: its own columns, ungrouped.
    grid->SetSourceModel(nullptr);
    EXPECT_EQ(grid->SourceModel(), grid->DataSetModel());
    EXPECT_TRUE(grid->Ordering().groups.empty());
}

} // namespace
