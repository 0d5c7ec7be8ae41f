/*
 * Builds the list of attached file names with its row of buttons and translates between table rows
 * and plain row numbers. Show fills the list from the entries in their given order, so a row
 * number from Selected is also an index into the entries last shown. User actions on the table
 * leave as two signals without arguments, and the receiver reads the rows through Selected.
 */
#include "pages/transit/TranzitFileTable.h"

#include "pages/transit/TranzitFileList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TTranzitFileTable::TTranzitFileTable(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlFiles"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // The target is taken by reference, so the call sets the member pointer itself; the widget
    // parent owns the button.
    const auto button = [&](QPushButton*& target, const char* name, const QString& caption) {
        target = new QPushButton(caption, this);
        target->setObjectName(QLatin1String(name));
        buttons->addWidget(target);
    };
    button(btAddFile, "btAddFile", QStringLiteral("Добавить файл"));
    button(btDelFile, "btDelFile", QStringLiteral("Удалить файл (только из списка)"));
    button(btOpenFile, "btOpenFile", QStringLiteral("Открыть файл"));
    button(btSaveFile, "btSaveFile", QStringLiteral("Сохранить файл на диске"));
    button(btSaveAllFiles, "btSaveAllFiles", QStringLiteral("Сохранить все файлы на диске"));
    buttons->addStretch(1);
    column->addLayout(buttons);

    grdPaymentReq = new QTableWidget(0, 1, this);
    grdPaymentReq->setObjectName(QStringLiteral("grdPaymentReq"));
    grdPaymentReq->setHorizontalHeaderLabels({QStringLiteral("Имя файла")});
    grdPaymentReq->horizontalHeader()->setStretchLastSection(true);
    grdPaymentReq->verticalHeader()->hide();
    grdPaymentReq->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPaymentReq->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdPaymentReq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(grdPaymentReq, 1);
    connect(grdPaymentReq, &QTableWidget::cellDoubleClicked, this, [this] { emit RowActivated(); });
    connect(grdPaymentReq, &QTableWidget::itemSelectionChanged, this, [this] { emit SelectionChanged(); });
}

// The old selection goes first, so that its row numbers don't pass to other files. The closing
// signal is sent by hand because clearing an empty selection emits nothing, yet the listener must
// learn of the new list; it may therefore hear the signal twice.
void TTranzitFileTable::Show(const std::vector<TTranzitFileEntry>& entries)
{
    grdPaymentReq->clearSelection();
    grdPaymentReq->setRowCount(int(entries.size()));
    for (int row = 0; row < int(entries.size()); ++row)
        grdPaymentReq->setItem(row, 0, new QTableWidgetItem(entries[row].Name));
    emit SelectionChanged();
}

std::vector<int> TTranzitFileTable::Selected() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : grdPaymentReq->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt doesn't promise the order of selectedRows, which can follow the order of clicking.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TTranzitFileTable::Select(const std::vector<int>& rows)
{
    grdPaymentReq->clearSelection();
    QItemSelectionModel* model = grdPaymentReq->selectionModel();
    // Select adds to what is selected, hence the clearing before the loop.
    for (int row : rows)
        model->select(grdPaymentReq->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
