/*
 * Lists the user groups from s_groups and opens the group editor or deletes a group from there.
 * Requery fills the grid, keeping the group id and the pre-installed flag in the user data of each
 * name cell. Each change of the current cell runs RowChanged, which copies that flag to
 * DefaultGroup and sets the buttons, so the handlers can rely on DefaultGroup matching the current
 * row. Adding, editing and a successful deletion all end in Requery.
 */
#include "mainwindow/admin/GroupListForm.h"

#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/admin/AdminListLayout.h"
#include "mainwindow/admin/EditGroupForm.h"
#include "mainwindow/admin/RightsSql.h"
#include "mainwindow/admin/UserGroupRules.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

TGroupListForm::TGroupListForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GroupListForm"));
    setWindowTitle(QStringLiteral("Группы пользователей"));
    resize(420, 400);
    grdGroups = new QTableWidget(0, 1, this);
    grdGroups->setObjectName(QStringLiteral("grdGroups"));
    grdGroups->setHorizontalHeaderLabels({QStringLiteral("Название")});
    grdGroups->horizontalHeader()->setStretchLastSection(true);
    grdGroups->verticalHeader()->hide();
    const TAdminListButtons buttons = LayOutAdminList(*this, *grdGroups);
    btnAdd = buttons.Add;
    btnEdit = buttons.Edit;
    btnDelete = buttons.Delete;

    connect(btnAdd, &QPushButton::clicked, this, [this] { Edit(-1, false); });
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        if (CurrentGroupId() > 0)
            Edit(CurrentGroupId(), DefaultGroup);
    });
    // A double click bypasses the button, so the button's enabled state is tested here to keep a
    // read-only list from opening the editor.
    connect(grdGroups, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnEdit->isEnabled() && CurrentGroupId() > 0)
            Edit(CurrentGroupId(), DefaultGroup);
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (CurrentGroupId() > 0 && !DefaultGroup && DeleteGroup(CurrentGroupId()))
                Requery();
        });
    });
    connect(grdGroups, &QTableWidget::currentCellChanged, this, [this] { RowChanged(); });
    RunGuarded([this] { Requery(); });
}

void TGroupListForm::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setWindowTitle(readOnly ? QStringLiteral("Группы пользователей [Только чтение]")
                            : QStringLiteral("Группы пользователей"));
    // The buttons depend on the read-only flag as well as on the row, so they are set again
    // although the row did not change.
    RowChanged();
}

void TGroupListForm::Requery()
{
    // Taken before the rows are removed, because clearing the grid loses the current row.
    const int current = CurrentGroupId();
    grdGroups->setRowCount(0);
    const TSqlRows rows =
        SelectRows(QStringLiteral("select group_id, group_name, default_group from s_groups order by group_id"));
    grdGroups->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* name = new QTableWidgetItem(rows[i].value(1).toString());
        name->setData(Qt::UserRole, rows[i].value(0).toInt());
        name->setData(Qt::UserRole + 1, rows[i].value(2).toString() == QStringLiteral("Y"));
        // The cell must be in the grid before selectRow: the change of current row runs
        // RowChanged, which reads the flag from it.
        grdGroups->setItem(i, 0, name);
        if (rows[i].value(0).toInt() == current)
            grdGroups->selectRow(i);
    }
    // Reached without a current row on the first filling, or when the former group is gone; the
    // first group is then taken.
    if (grdGroups->currentRow() < 0 && grdGroups->rowCount() > 0)
        grdGroups->selectRow(0);
    // An empty list that stays empty emits no change of cell, so the buttons are set explicitly.
    RowChanged();
}

int TGroupListForm::CurrentGroupId() const
{
    const int row = grdGroups->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grdGroups->item(row, 0) : nullptr;
    // 0 means no current row, which is why the handlers test for an id above 0.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TGroupListForm::RowChanged()
{
    const int row = grdGroups->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grdGroups->item(row, 0) : nullptr;
    DefaultGroup = item && item->data(Qt::UserRole + 1).toBool();
    btnAdd->setEnabled(!m_readOnly);
    btnEdit->setEnabled(!m_readOnly);
    btnDelete->setEnabled(!m_readOnly && !DefaultGroup);
}

void TGroupListForm::Edit(int groupId, bool defaultGroup)
{
    RunGuarded([&] {
        // The modal result is ignored: the editor can save and still return Rejected, when the
        // user cancels and then answers Yes.
        EditGroup(groupId, defaultGroup, this);
        Requery();
    });
}

int ShowGroupList(bool readOnly, QWidget* parent)
{
    TGroupListForm form(parent);
    form.SetReadOnly(readOnly);
    return form.exec();
}
