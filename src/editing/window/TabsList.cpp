/*
 * Lets the user add, edit and delete the lines of one code list in a grid, working directly on the
 * caller's table. SetTabs must come before any command, since it supplies the table, the document
 * and the type. Commands started from the grid or the buttons run through RunCommand and raise the
 * modified flag when they change something. ShowTabsList takes a snapshot before the dialog opens
 * and restores it on any result but OK.
 */
#include "editing/window/TabsList.h"

#include "core/data/DataSetModel.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "coreui/ZeltStartup.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/ListButton.h"
#include "editing/window/TabLine.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTabValue_TabsList = QStringLiteral("tab_value");

} // namespace

TformTabsList::TformTabsList(QWidget* parent)
    : TfrmBaseDialog(parent)
    , m_ds(std::make_unique<TDataSource>())
{
    auto* rows = new QHBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    Body()->addLayout(rows);
    FiltereddxDBGrid1 = new TFiltereddxDBGrid(pnBody);
    FiltereddxDBGrid1->setObjectName(QStringLiteral("FiltereddxDBGrid1"));
    // Lines are edited in the line dialog only; the grid shows and selects them.
    FiltereddxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FiltereddxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FiltereddxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    rows->addWidget(FiltereddxDBGrid1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(3);
    bt_Add = MakeListButton(pnBody, QStringLiteral("bt_Add"), QStringLiteral("Добавить"),
                            QStyle::SP_FileDialogNewFolder);
    bt_Edit = MakeListButton(pnBody, QStringLiteral("bt_Edit"), QStringLiteral("Редактировать"),
                             QStyle::SP_FileDialogDetailedView);
    bt_Del = MakeListButton(pnBody, QStringLiteral("bt_Del"), QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    for (QToolButton* button : {bt_Add, bt_Edit, bt_Del})
        buttons->addWidget(button);
    buttons->addStretch();
    rows->addLayout(buttons);
    resize(360, 280);

    connect(bt_Add, &QToolButton::clicked, this, [this] { RunCommand(&TformTabsList::bt_AddClick); });
    connect(bt_Edit, &QToolButton::clicked, this, [this] { RunCommand(&TformTabsList::bt_EditClick); });
    connect(bt_Del, &QToolButton::clicked, this, [this] { RunCommand(&TformTabsList::bt_DelClick); });
    connect(FiltereddxDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { RunCommand(&TformTabsList::bt_EditClick); });
    // The grid takes its columns anew when its dataset is bound or read again.
    connect(FiltereddxDBGrid1, &TFiltereddxDBGrid::DataLinkChanged, this, &TformTabsList::ApplyColumns);
    Prepare();
}

// The table belongs to the caller, so the grid lets go of it while the dialog is still whole. As a
// child widget the grid is destroyed only later, after m_ds is gone.
TformTabsList::~TformTabsList()
{
    FiltereddxDBGrid1->SetDataSet(nullptr);
}

void TformTabsList::SetTabs(TKVBBatchQuery& table, int docId, TTabType tabType, bool readOnly)
{
    // Set before the grid gets the table, because ApplyColumns reads m_table and may be called by
    // the grid's signal during the binding.
    m_table = &table;
    m_ds->SetDataSet(&table);
    FiltereddxDBGrid1->SetDataSet(&table);
    FReadOnly = readOnly;
    FTabType = tabType;
    FDocId = docId;
    FModified = false;
    setWindowTitle(TabTypeCaption(tabType));
    for (QToolButton* button : {bt_Add, bt_Edit, bt_Del})
        button->setEnabled(!readOnly);
    ApplyColumns();
}

void TformTabsList::ApplyColumns()
{
    const TDataSetModel* model = FiltereddxDBGrid1->DataSetModel();
    TField* value = m_table && m_table->Active() ? m_table->FindField(kTabValue_TabsList) : nullptr;
    // With the table closed or the column absent the grid stays as it is; the next DataLinkChanged
    // tries again.
    if (!model || !value)
        return;
    value->SetDisplayLabel(QStringLiteral("Значение"));
    const int shown = model->ColumnOfField(kTabValue_TabsList);
    for (int c = 0; c < model->columnCount(); ++c)
        FiltereddxDBGrid1->setColumnHidden(c, c != shown);
}

// Checked in every command besides disabling the buttons, because a double click on the grid
// reaches bt_EditClick without passing through a button.
bool TformTabsList::CanChange() const
{
    return !FReadOnly && m_table && m_table->CanModify();
}

// An exception must not leave a slot and travel through Qt's event loop, so it is reported here.
// Code that calls the click methods directly gets the exception itself.
void TformTabsList::RunCommand(void (TformTabsList::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

void TformTabsList::bt_AddClick()
{
    if (!CanChange())
        return;
    TKVBBatchQuery& table = *m_table;
    table.CheckBrowseMode();
    // Taken before the line exists: a counter that cannot answer adds nothing.
    const int tabId = GetCounterList()->GetNextID(QStringLiteral("tab_id"));
    table.Append();
    // The keys are filled before the line dialog opens, so they are among the values it saves: its
    // Cancel empties the value again but keeps the keys.
    table.FieldByName(QStringLiteral("doc_id")).SetAsInteger(FDocId);
    table.FieldByName(QStringLiteral("tab_id")).SetAsInteger(tabId);
    table.FieldByName(QStringLiteral("tab_type")).SetAsString(TabTypeCodes.Code(FTabType));
    ShowTabLine(table, FTabType);
    // The value decides, not the dialog's answer: OK requires a value, while Cancel puts back the
    // empty one of the new line. A line dropped here leaves the modified flag alone, and its
    // tab_id goes unused.
    if (table.FieldByName(kTabValue_TabsList).AsString().trimmed().isEmpty()) {
        table.Delete();
        return;
    }
    table.CheckBrowseMode();
    FModified = true;
}

void TformTabsList::bt_EditClick()
{
    if (!CanChange() || m_table->IsEmpty())
        return;
    TKVBBatchQuery& table = *m_table;
    // Any unfinished edit is closed first, so that the line dialog begins its own and can cancel
    // it whole.
    table.CheckBrowseMode();
    const QString before = table.FieldByName(kTabValue_TabsList).AsString();
    if (!ShowTabLine(table, FTabType))
        return;
    // OK alone does not count as a change: a value confirmed as it was leaves the flag down.
    const bool changed = table.FieldByName(kTabValue_TabsList).AsString() != before;
    table.CheckBrowseMode();
    if (changed)
        FModified = true;
}

void TformTabsList::bt_DelClick()
{
    if (!CanChange() || m_table->IsEmpty())
        return;
    // The line goes at once, without a question; when the dialog runs from ShowTabsList,
    // cancelling the list brings it back.
    m_table->Delete();
    FModified = true;
}

bool ShowTabsList(int docId, TKVBBatchQuery& table, TTabType tabType, bool readOnly)
{
    // Every line of the table as it stands, pending changes included, whatever
    // line is current: Cancel puts the list back whole.
    table.CheckBrowseMode();
    TBatchState before({&table});
    TformTabsList form;
    form.SetTabs(table, docId, tabType, readOnly);
    // The flag is never lowered during the dialog, so a line added and then deleted still makes OK
    // answer true.
    if (form.exec() == QDialog::Accepted)
        return form.ListModified();
    before.Restore();
    return false;
}
