/*
 * Matches a search text against a grid's column captions and lets the user jump to one of the
 * matches. Each change of the search box rebuilds the list from the grid's headers, and every
 * entry carries its model column, which is what the jump uses. An event filter on both the box and
 * the list handles Enter and the arrow keys, so the keyboard focus can stay in the box throughout.
 */
#include "editing/controls/FindField.h"

#include "coreui/DialogRunner.h"
#include "editing/controls/GridXls.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

std::vector<int> FindColumns(const QTableView& grid, const QString& searchText)
{
    std::vector<int> found;
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return found;
    const QString wanted = searchText.toUpper();
    for (const int column : GridColumnsToWrite(grid)) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString().toUpper();
        // A text of spaces alone counts as blank and matches all, but otherwise spaces take part
        // in the search: "ab " finds "Ab c" and not "Ab".
        if (searchText.trimmed().isEmpty() || caption.contains(wanted))
            found.push_back(column);
    }
    return found;
}

TfrmFindField::TfrmFindField(QTableView& grid, QWidget* parent)
    : QDialog(parent ? parent : &grid, Qt::Tool)
    , m_grid(grid)
    , m_finder(new QLineEdit)
    , m_columns(new QTreeWidget)
{
    setWindowTitle(QStringLiteral("Поиск колонки"));
    m_columns->setHeaderHidden(true);
    m_columns->setRootIsDecorated(false);
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_finder);
    layout->addWidget(m_columns);
    connect(m_finder, &QLineEdit::textChanged, this, &TfrmFindField::Rebuild);
    connect(m_columns, &QTreeWidget::itemDoubleClicked, this, &TfrmFindField::TakeSelected);
    m_finder->installEventFilter(this);
    m_columns->installEventFilter(this);
    // The empty box has sent no textChanged yet, so the first fill is asked for here.
    Rebuild();
    resize(260, 320);
    m_finder->setFocus();
}

void TfrmFindField::Rebuild()
{
    m_columns->clear();
    const QAbstractItemModel* model = m_grid.model();
    // Without a model FindColumns answers an empty list, so the loop never touches the null
    // pointer.
    for (const int column : FindColumns(m_grid, m_finder->text())) {
        auto* item = new QTreeWidgetItem(m_columns, {model->headerData(column, Qt::Horizontal).toString()});
        item->setData(0, Qt::UserRole, column);
    }
    m_columns->expandAll();
    // Having the first match current lets Enter take it straight from the search box.
    if (m_columns->topLevelItemCount() > 0)
        m_columns->setCurrentItem(m_columns->topLevelItem(0));
}

void TfrmFindField::TakeSelected()
{
    const QTreeWidgetItem* item = m_columns->currentItem();
    if (!item)
        return;
    const int column = item->data(0, Qt::UserRole).toInt();
    const QModelIndex current = m_grid.currentIndex();
    const QModelIndex target = m_grid.model()->index(current.isValid() ? current.row() : 0, column);
    m_grid.scrollTo(target);
    // Where whole rows are selected, the grid is only scrolled and its current cell stays as it
    // was.
    if (m_grid.selectionBehavior() != QAbstractItemView::SelectRows)
        m_grid.setCurrentIndex(target);
    accept();
}

bool TfrmFindField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TakeSelected();
            return true;
        }
        if (watched == m_finder && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            // The list gets the key through this same filter, but watched is then the list, so it
            // is not forwarded again.
            QApplication::sendEvent(m_columns, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowFindFieldDialog(QTableView& grid)
{
    TfrmFindField dialog(grid);
    ExecDialog(dialog);
}
