/*
 * Shows the locks in a filtered grid and removes the selected one after a confirmation. The grid
 * reads the query owned by m_list, and two handlers keep the grid's current line and the query's
 * current record on the same lock, since RemoveCurrentLock takes its id from the query and not
 * from the grid. Each reset of the grid's model runs ArrangeColumns again, so the columns are put
 * in order after every reopening.
 */
#include "mainwindow/admin/LockListForm.h"

#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/admin/LockList.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TLockListForm::TLockListForm(QWidget* parent)
    : TfrmBaseDialog(parent)
    , m_list(std::make_unique<TLockList>(ThreadDU().prior()))
{
    setObjectName(QStringLiteral("LockListForm"));
    setWindowTitle(QStringLiteral(" Наложенные блокировки"));
    resize(900, 420);

    grdLocks = new TFiltereddxDBGrid(pnBody);
    grdLocks->setObjectName(QStringLiteral("grdLocks"));
    grdLocks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLocks->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLocks->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLocks->horizontalHeader()->setStretchLastSection(true);
    grdLocks->verticalHeader()->hide();
    grdLocks->SetDataSet(&m_list->Query());
    pnlFilters = new TFltPanel(pnBody);
    pnlFilters->setObjectName(QStringLiteral("pnlFilters"));
    Body()->addWidget(grdLocks, 1);
    Body()->addWidget(pnlFilters);

    // OK removes a lock and keeps the window open; Cancel closes it.
    btOk->setText(QStringLiteral("Снять блокировку"));
    btOk->setDefault(false);
    // Drops the connections from the button to this form that the base class may have made. It
    // must come before the connect below, which it would otherwise remove too.
    disconnect(btOk, nullptr, this, nullptr);
    connect(btOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { RemoveCurrentLock(); }); });
    btCancel->setText(QStringLiteral("Закрыть"));

    connect(grdLocks->DataSetModel(), &QAbstractItemModel::modelReset, this, &TLockListForm::ArrangeColumns);
    // A dataset row and a grid line can differ, so the row is translated first; a negative line
    // means the row is not shown, and the selection stays.
    connect(grdLocks->DataSetModel(), &TDataSetModel::currentRowChanged, this, [this](int row) {
        const int line = grdLocks->LineOfDataSetRow(row);
        if (line >= 0)
            grdLocks->selectRow(line);
    });
    connect(grdLocks->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                const int row = grdLocks->DataSetRow(index);
                // RecNo counts from 1 and rows from 0, so row 0 is record 1. The comparison also
                // stops the two handlers from calling each other without end: once the record
                // matches, nothing moves.
                if (row >= 0 && m_list->Query().Active() && m_list->Query().RecNo() != row + 1)
                    m_list->Query().SetRecNo(row + 1);
            });
    Prepare();
}

TLockListForm::~TLockListForm()
{
    // m_list is destroyed with this class's members, before the base class deletes the child
    // widgets, so the grid has to let go of the query first.
    grdLocks->SetDataSet(nullptr);
}

void TLockListForm::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    // The query is opened before the filter panel receives the grid, so the panel is given a grid
    // that already has its dataset open.
    m_list->Refresh();
    pnlFilters->SetGrid(grdLocks);
}

void TLockListForm::ArrangeColumns()
{
    TKVBQuery& query = m_list->Query();
    if (!query.Active())
        return;
    const QStringList columns = LockListColumns();
    for (int i = 0; i + 1 < columns.size(); i += 2)
        if (TField* field = query.FindField(columns.at(i)))
            field->SetDisplayLabel(columns.at(i + 1));
    const TDataSetModel& model = *grdLocks->DataSetModel();
    QHeaderView* header = grdLocks->horizontalHeader();
    // Everything is hidden first, so fields that l.* brings in but LockListColumns does not name,
    // such as lock_id, stay out of sight.
    for (int c = 0; c < model.columnCount(); ++c)
        grdLocks->setColumnHidden(c, true);
    for (int i = 0; i + 1 < columns.size(); i += 2) {
        const int column = model.ColumnOfField(columns.at(i));
        if (column < 0)
            continue;
        grdLocks->setColumnHidden(column, false);
        // The list holds pairs, so create_date at index 4 goes to position 2. The current visual
        // index is looked up each time because earlier moves shift the remaining columns.
        header->moveSection(header->visualIndex(column), i / 2);
    }
    // The captions are read whole, the last column takes what is left.
    grdLocks->resizeColumnsToContents();
}

void TLockListForm::RemoveCurrentLock()
{
    // Read before the question, so the lock removed is the one that was current when the button
    // was clicked.
    const QString lockId = m_list->CurrentLockId();
    if (lockId.isEmpty())
        return;
    if (!LogMsgYesNo(QStringLiteral("Вы уверены, что требуется снять блокировку ?"), this))
        return;
    m_list->RemoveLock(lockId);
    m_list->Refresh();
}

void ShowLockList(QWidget* parent)
{
    TLockListForm form(parent);
    ExecDialog(form);
}
