/*
 * Lists a grid's columns with check boxes in a modal dialog and copies the checks back as column
 * visibility. The grid is only read until the dialog is accepted, so cancelling leaves it as it
 * was.
 */
#include "editing/controls/ColumnsDialog.h"

#include "coreui/DialogRunner.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

void ShowColumnsDialog(QTableView& grid)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return;
    QDialog dialog(&grid);
    dialog.setWindowTitle(QStringLiteral("Настройка колонок"));
    auto* list = new QListWidget;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // The list follows the order on screen, which differs from the model's once columns have
        // been moved. The logical index is kept in UserRole because both headerData and
        // setColumnHidden need it.
        const int column = header->logicalIndex(visual);
        auto* item = new QListWidgetItem(model->headerData(column, Qt::Horizontal).toString(), list);
        item->setData(Qt::UserRole, column);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(grid.isColumnHidden(column) ? Qt::Unchecked : Qt::Checked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Adding the list and the buttons to this layout makes them children of the dialog, which
    // deletes them when it goes out of scope.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    for (int i = 0; i < list->count(); ++i)
        grid.setColumnHidden(list->item(i)->data(Qt::UserRole).toInt(), list->item(i)->checkState() != Qt::Checked);
}
