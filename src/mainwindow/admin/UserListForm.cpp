#include "mainwindow/admin/UserListForm.h"

#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/admin/EditUserForm.h"
#include "mainwindow/admin/RightsSql.h"
#include "mainwindow/admin/UserGroupRules.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmUserList::TfrmUserList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUserList"));
    setWindowTitle(QStringLiteral("Пользователи"));
    resize(560, 420);
    grdUsers = new QTableWidget(0, 2, this);
    grdUsers->setObjectName(QStringLiteral("grdUsers"));
    grdUsers->setHorizontalHeaderLabels({QStringLiteral("Код пользователя"), QStringLiteral("Имя пользователя")});
    grdUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsers->horizontalHeader()->setStretchLastSection(true);
    grdUsers->verticalHeader()->hide();
    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("Изменить"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(btnAdd);
    tools->addWidget(btnEdit);
    tools->addWidget(btnDelete);
    tools->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(grdUsers, 1);
    layout->addWidget(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Edit(-1); });
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        if (CurrentUserId() > 0)
            Edit(CurrentUserId());
    });
    connect(grdUsers, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnEdit->isEnabled() && CurrentUserId() > 0)
            Edit(CurrentUserId());
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (CurrentUserId() > 0 && DeleteUser(CurrentUserId()))
                Requery();
        });
    });
    RunGuarded([this] { Requery(); });
}

void TfrmUserList::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    setWindowTitle(readOnly ? QStringLiteral("Пользователи (только чтение)") : QStringLiteral("Пользователи"));
    for (QPushButton* button : {btnAdd, btnEdit, btnDelete})
        button->setEnabled(!readOnly);
}

void TfrmUserList::Requery()
{
    const int current = CurrentUserId();
    grdUsers->setRowCount(0);
    const TSqlRows rows = SelectRows(QStringLiteral("select user_id, user_code, user_name, user_status from s_users "
                                                    "where user_status = 'A' order by user_id"));
    grdUsers->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* code = new QTableWidgetItem(rows[i].value(1).toString());
        code->setData(Qt::UserRole, rows[i].value(0).toInt());
        grdUsers->setItem(i, 0, code);
        grdUsers->setItem(i, 1, new QTableWidgetItem(rows[i].value(2).toString()));
        if (rows[i].value(0).toInt() == current)
            grdUsers->selectRow(i);
    }
    if (grdUsers->currentRow() < 0 && grdUsers->rowCount() > 0)
        grdUsers->selectRow(0);
}

int TfrmUserList::CurrentUserId() const
{
    const int row = grdUsers->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grdUsers->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TfrmUserList::Edit(int userId)
{
    RunGuarded([&] {
        EditUser(userId, this);
        Requery();
    });
}

void ShowUserList(bool readOnly, QWidget* parent)
{
    TfrmUserList form(parent);
    form.SetReadOnly(readOnly);
    form.exec();
}
