// The main window's document list grouped by a column dragged onto its
// grid's group panel and sorted by a header click, through InstallProgram()
// on the database the real chain makes; the layout file keeps both for the
// next start. The pictures go where ZELT_TEST_PICTURES names.
#include "ProgramWalkSupport.h"

#include "core/settings/ParamStores.h"

#include "editing/controls/FilteredGrid.h"
#include "editing/controls/GridRowsModel.h"
#include "mainwindow/doclist/DocListModel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>

namespace {

// Goes into the category, its rights and its columns through one arg() call, and into
// SetPosition() when the list is opened, so the rows made and the list shown can't part.
constexpr int kCategory = 9301;

// Each helper serves one step of the walk: PrepareUsers() lays down the rows, ShowCategory() opens
// them, DropOnPanel() and ClickHeader() act on the grid as the mouse would, and Lines() reads back
// what the grid then shows. Columns are passed between them as model indexes found by
// ColumnCaptioned().
class DocListGroupingWalk : public ProgramWalk
{
protected:
    // A category of the installation's own over five documents, with its
    // columns, granted to every user of the group of all rights.
    void PrepareUsers() override
    {
        // Goes first because the rights below are granted by a select from s_groups: if the group
        // isn't there yet, that insert adds no row and raises no error, and the category stays
        // without rights.
        ProgramWalk::PrepareUsers();
        // arg() fills in every %1 and leaves the doubled percent sign alone; in LIKE two of them
        // match the same as one. The doubled quotes become single ones inside the stored sql_str.
        // The odd numbers are ORDER and the even ones REPORT, so grouping by type yields groups of
        // three and two, with numbers that interleave when ungrouped.
        Exec(QStringLiteral(
                 "insert into doc_categories (doc_category_id, caption, sql_str, sort_order, code, parent_code) values "
                 "(%1, 'Группы поручений', 'select d.doc_id, d.doc_status, d.doc_num, d.doc_date, d.doc_type "
                 "from documents d where d.doc_num like ''GRP-%%''', 0, 'grpTest', null);"
                 "insert into s_users_doc_categories_rights (group_id, doc_category_id) select group_id, %1 "
                 "from s_groups where group_name = 'Все разрешения';"
                 "insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column, orderby) values "
                 "(%1, 'doc_num', 'Номер', 'd.doc_num', 1), (%1, 'doc_type', 'Вид документа', 'd.doc_type', 2), "
                 "(%1, 'doc_date', 'Дата', 'd.doc_date', 3);"
                 "insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read) values "
                 "(localtimestamp(0), 'ORDER', 'GRP-1', 'EDIT', 'WORK', 'Y'), "
                 "(localtimestamp(0), 'REPORT', 'GRP-2', 'EDIT', 'WORK', 'N'), "
                 "(localtimestamp(0), 'ORDER', 'GRP-3', 'EDIT', 'WORK', 'Y'), "
                 "(localtimestamp(0), 'REPORT', 'GRP-4', 'EDIT', 'WORK', 'Y'), "
                 "(localtimestamp(0), 'ORDER', 'GRP-5', 'EDIT', 'WORK', 'N')")
                 .arg(kCategory));
    }

    // The list of the category over all time, shown in the active list window.
    static TfrmMainView* ShowCategory(TfrmMain& window)
    {
        // Fixes the width the header sections are laid out in, and with it the size of the
        // pictures that grab() takes later.
        window.resize(1100, 640);
        TfrmMainView* view = window.ActiveListView();
        // ASSERT_* can only stand in a function returning void, so a list window that isn't there
        // is handed back as null and the walk asserts on it.
        if (!view)
            return nullptr;
        view->SetPosition(0, kCategory);
        view->DocPeriodBox()->setCurrentIndex(4);
        // Lets the work queued by the change of category and period run, so that the caller can
        // count rows and look up columns at once.
        QApplication::processEvents();
        return view;
    }

    // Compares the captions exactly, the first match winning, and gives -1 when none fits. The
    // walk uses the result both for the header's sections and for the grid's cells.
    static int ColumnCaptioned(TfrmMainView& view, const QString& caption)
    {
        for (int column = 0; column < view.Model()->columnCount(); ++column)
            if (view.Model()->headerData(column, Qt::Horizontal).toString() == caption)
                return column;
        return -1;
    }

    // The lines as the grid shows them: a group's head in brackets, else the document's number.
    static QStringList Lines(TfrmMainView& view)
    {
        TFiltereddxDBGrid* grid = view.FilteredGrid();
        QStringList lines;
        // Counts the lines of the grid's own model, not of the document model: with two groups
        // over five documents that makes seven lines.
        for (int line = 0; line < grid->model()->rowCount(); ++line) {
            const int row = grid->DataSetRow(line);
            lines << (row < 0 ? QLatin1Char('[') + grid->model()->index(line, 0).data().toString() + QLatin1Char(']')
                              : view.Model()->Value(row, QStringLiteral("doc_num")).toString());
        }
        return lines;
    }

    // Clicks the middle of the section, in the viewport's coordinates: a section at 100 that is 80
    // wide is hit at x = 140. Near a section's edge QHeaderView may take the press for a resize
    // instead of a sort.
    static void ClickHeader(QHeaderView& header, int column)
    {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                                 header.viewport()->height() / 2));
        QApplication::processEvents();
    }

    // What the header's drag up onto the panel hands over, dropped there.
    static void DropOnPanel(TFiltereddxDBGrid& grid, int column)
    {
        // The events keep only a pointer to this object. It may live on the stack because
        // sendEvent() returns after the event has been handled.
        QMimeData mime;
        // The payload is the column's number as decimal text, so column 1 travels as "1".
        mime.setData(QStringLiteral("application/x-zelt-grid-column"), QByteArray::number(column));
        QWidget* panel = grid.GroupPanel();
        const QPoint at(8, panel->height() / 2);
        // The enter event can't be left out: QApplication passes a drop on to the widget that
        // accepted the enter before it, so a drop sent alone would reach nobody.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &drop);
        QApplication::processEvents();
    }

    // The temporary folder is used only when the variable isn't set at all. The folder named must
    // exist, since saving a picture creates none.
    static QString Picture(const QString& name)
    {
        return qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath()) + QLatin1Char('/') + name;
    }
};

// Expected three times: after the first and the third header click, and after the restart. The
// heads stand in the order of the type, and the numbers rise within each group.
const QStringList kGroupedAscending = {QStringLiteral("[Вид документа : ORDER]"), QStringLiteral("GRP-1"),
                                       QStringLiteral("GRP-3"), QStringLiteral("GRP-5"),
                                       QStringLiteral("[Вид документа : REPORT]"), QStringLiteral("GRP-2"),
                                       QStringLiteral("GRP-4")};

// The first walk groups, sorts and saves; the second touches neither panel nor header, so what it
// finds can only come from what was saved. An ASSERT that fails leaves just its own lambda, not
// the whole test.
TEST_F(DocListGroupingWalk, TheDocumentListGroupedByADroppedColumnAndSortedByAHeaderClickStaysSoAfterARestart)
{
    Walk([&](TfrmMain& window) {
        TfrmMainView* view = ShowCategory(window);
        ASSERT_NE(view, nullptr);
        // Checked before any grouping, so a wrong query shows up here, with its statement printed,
        // and not as a puzzling list of lines further down.
        ASSERT_EQ(view->Model()->rowCount(), 5) << view->Model()->Statement().toStdString();
        TFiltereddxDBGrid* grid = view->FilteredGrid();
        QHeaderView* header = grid->horizontalHeader();
        const int number = ColumnCaptioned(*view, QStringLiteral("Номер"));
        const int kind = ColumnCaptioned(*view, QStringLiteral("Вид документа"));
        // A caption not found gives -1, which must not go on into the drop or the clicks as a
        // column.
        ASSERT_GE(number, 0);
        ASSERT_GE(kind, 0);
        ASSERT_TRUE(grid->GroupPanel()->isVisible());

        DropOnPanel(*grid, kind);
        EXPECT_EQ(Lines(*view), (QStringList{QStringLiteral("[Вид документа : ORDER]"), QStringLiteral("GRP-5"),
                                             QStringLiteral("GRP-3"), QStringLiteral("GRP-1"),
                                             QStringLiteral("[Вид документа : REPORT]"), QStringLiteral("GRP-4"),
                                             QStringLiteral("GRP-2")}))
            << "the query's order (the newest first) within each group";
        // The statement sorts; the groups keep that order inside them.
        ClickHeader(*header, number);
        EXPECT_EQ(Lines(*view), kGroupedAscending);
        // The clicks go back and forth between two states: ascending, descending, ascending. No
        // click takes the sort away.
        ClickHeader(*header, number);
        EXPECT_EQ(Lines(*view), (QStringList{QStringLiteral("[Вид документа : ORDER]"), QStringLiteral("GRP-5"),
                                             QStringLiteral("GRP-3"), QStringLiteral("GRP-1"),
                                             QStringLiteral("[Вид документа : REPORT]"), QStringLiteral("GRP-4"),
                                             QStringLiteral("GRP-2")}));
        // The descending lines equal those seen before any click, so the lines alone wouldn't
        // prove that the second click sorted; the indicator does.
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        ClickHeader(*header, number);
        EXPECT_EQ(Lines(*view), kGroupedAscending);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), number);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

        // The documents under the cursor and in the selection are documents, never a group's head.
        grid->setCurrentIndex(grid->model()->index(5, number));
        view->RefreshDocSt();
        EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(view->CurrentDocID())).toString(),
                  QStringLiteral("GRP-2"));
        grid->selectAll();
        // Seven lines are selected, two of them heads; both the count and the list of identifiers
        // must leave the heads out.
        EXPECT_EQ(view->SelCount(), 5);
        EXPECT_EQ(view->GetSelectedDocIDs().size(), 5);
        grid->setCurrentIndex(grid->model()->index(1, number));

        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(Picture(QStringLiteral("doclist-grouped-sorted.png"))));
        // What the list's command "Сохранить настройки" does.
        view->SetGridLayoutChanged();
        view->SaveGridLayout();
        QFile layout(GetGridSettingsFileName());
        // The message tells apart the reasons for a file that can't be opened: a wrong path, no
        // profile folder, no category selected or a closed list. The category is tested for null
        // because the message is built just when something has gone wrong.
        ASSERT_TRUE(layout.open(QIODevice::ReadOnly))
            << GetGridSettingsFileName().toStdString() << " folder " << QDir(ProfilePath()).exists()
            << " category " << (view->SelectedCategory() ? view->SelectedCategory()->CategoryID : 0) << " open "
            << view->Model()->IsOpen();
        const QString saved = QString::fromUtf8(layout.readAll());
        // The file names fields, not captions or column numbers: "Вид документа" is saved as
        // doc_type. Both keys stand ascending here, and both entries end in 1.
        EXPECT_TRUE(saved.contains(QStringLiteral("Groups=doc_type,1"))) << saved.toStdString();
        EXPECT_TRUE(saved.contains(QStringLiteral("Sort=doc_num,1"))) << saved.toStdString();
    });

    // The next start: the category's list comes back grouped and sorted as it was left.
    Walk([&](TfrmMain& window) {
        TfrmMainView* view = ShowCategory(window);
        ASSERT_NE(view, nullptr);
        TFiltereddxDBGrid* grid = view->FilteredGrid();
        const int number = ColumnCaptioned(*view, QStringLiteral("Номер"));
        const int kind = ColumnCaptioned(*view, QStringLiteral("Вид документа"));
        // The column is looked up anew in this window, so the check holds even if the field saved
        // by name lands at another index.
        EXPECT_EQ(grid->Ordering().groups, (std::vector<TGridSortKey>{{kind, soAscending}}));
        EXPECT_EQ(Lines(*view), kGroupedAscending);
        EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), number);
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(Picture(QStringLiteral("doclist-grouped-sorted-restarted.png"))));
    });
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

} // namespace
