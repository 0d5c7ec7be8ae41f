// The securities list of an order sorted by a header click and grouped by a
// column dropped on the grid's group panel, on the program's database; the
// pictures go to the temporary folder for a look.
#include "EditingTestSupport.h"

#include "core/data/DataSetModel.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/GridRules.h"
#include "editing/frames/SecList.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The document number has to be the same in the inserted rows and in OpenSecList, or the list
// would open without the test's lines.
constexpr int kDoc = 4811;

// The grid is driven through widget events, a mouse click on the header and drag events on the
// group panel, so the handlers behind them run as they would for a user. The result is read back
// from the grid's own model, which holds the lines in the order shown.
class SecListGridTest : public EditingDatabaseTest
{
protected:
    // Reads the lines in the order shown. A line whose DataSetRow is negative has no record behind
    // it; it is a group line and gives "|". The column number comes from the data set model but is
    // used on the grid's model, so both must number their columns alike.
    QString Column(const char* field) const
    {
        const QAbstractItemModel* m = grid()->model();
        const int column = grid()->DataSetModel()->ColumnOfField(QString::fromLatin1(field));
        QStringList out;
        for (int line = 0; line < m->rowCount(); ++line)
            out << (grid()->DataSetRow(line) < 0 ? QStringLiteral("|") : m->index(line, column).data().toString());
        return out.join(QLatin1Char(' '));
    }

    TFiltereddxDBGrid* grid() const { return list->FiltereddxDBGrid1; }

    // Aims at the middle of the section, away from its borders, where a press would start a resize
    // instead of a sort. The position is in viewport coordinates, which already allow for
    // horizontal scrolling.
    void ClickHeader(int column)
    {
        QHeaderView* header = grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->viewport()->height() / 2));
    }

    // Plays a drag without a drag loop: the panel gets the enter event, then the drop. The data is
    // the column number as decimal text, so column 4 travels as "4".
    void DropOnPanel(int column)
    {
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-zelt-grid-column"), QByteArray::number(column));
        QWidget* panel = grid()->GroupPanel();
        const QPoint at(8, panel->height() / 2);
        // Both events hold a pointer to mime, a local object. That works because sendEvent returns
        // after the event has been handled.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &drop);
    }

    // The pictures go where ZELT_TEST_PICTURES names, else to the test's temporary folder.
    static QString Picture(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath());
        return folder + QLatin1Char('/') + name;
    }

    // Must stay declared before list, whose initializer takes its address. As the parent, page
    // deletes list.
    QWidget page;
    TfrmSecList* list = new TfrmSecList(&page);
};

TEST_F(SecListGridTest, TheLinesAreSortedByAHeaderClickAndGroupedByADroppedColumn)
{
    // The two accounts alternate over the codes, so grouping by account has to move lines: A-1
    // holds RU0001 and RU0003, B-2 holds RU0002 and RU0004.
    const struct
    {
        const char *code, *quantity, *account;
    } lines[] = {{"RU0001", "150", "A-1"}, {"RU0002", "20", "B-2"}, {"RU0003", "1000", "A-1"}, {"RU0004", "75", "B-2"}};
    for (const auto& l : lines)
        Exec(QStringLiteral("insert into order_sec (doc_id, sec_code, quantity, depo_acc_c) values (%1, '%2', '%3', '%4')")
                 .arg(kDoc)
                 .arg(QString::fromLatin1(l.code), QString::fromLatin1(l.quantity), QString::fromLatin1(l.account)));
    (new QVBoxLayout(&page))->addWidget(list);
    page.resize(760, 360);
    page.show();
    list->OpenSecList(kDoc, slDepo);
    // Lets the pending show and layout events run first, since ClickHeader computes its point from
    // the sections' actual geometry.
    QApplication::processEvents();
    const int code = grid()->DataSetModel()->ColumnOfField(QStringLiteral("SEC_CODE"));
    const int account = grid()->DataSetModel()->ColumnOfField(QStringLiteral("DEPO_ACC_C"));
    // A field without a column would give a negative number and make the clicks and drops below
    // meaningless, hence an assertion that ends the test.
    ASSERT_GE(code, 0);
    ASSERT_GE(account, 0);
    ASSERT_EQ(Column("SEC_CODE"), QStringLiteral("RU0001 RU0002 RU0003 RU0004"));

    // The codes, last first after the second click.
    ClickHeader(code);
    ClickHeader(code);
    EXPECT_EQ(Column("SEC_CODE"), QStringLiteral("RU0004 RU0003 RU0002 RU0001"));
    EXPECT_TRUE(grid()->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorSection(), code);
    EXPECT_EQ(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(list->grab().save(Picture(QStringLiteral("grid-seclist-sorted.png"))));

    DropOnPanel(account);
    // The descending order of the codes survives inside each group, while the groups themselves
    // stand A-1 before B-2.
    EXPECT_EQ(Column("SEC_CODE"), QStringLiteral("| RU0003 RU0001 | RU0004 RU0002"));
    // The line editor still gets the record of the line chosen.
    grid()->setCurrentIndex(grid()->model()->index(4, 0));
    EXPECT_EQ(list->tblSecList().FieldByName(QStringLiteral("SEC_CODE")).AsString(), QStringLiteral("RU0004"));
    QApplication::processEvents();
    EXPECT_TRUE(list->grab().save(Picture(QStringLiteral("grid-seclist-grouped.png"))));
}

} // namespace
