/*
 * Fills a modal window with the active users of s_users and leads its buttons to the user editor
 * and the deletion rule. One query, owned by the window, feeds the grid and also tells which user
 * is current. After an edit or a completed deletion it is closed and opened again, and the former
 * row is looked up by its id. Read-only mode works through the enabled state of the buttons.
 */
#include "mainwindow/admin/UserListForm.h"

#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "editing/controls/FilteredGrid.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/admin/AdminListLayout.h"
#include "mainwindow/admin/EditUserForm.h"
#include "mainwindow/admin/UserGroupRules.h"

#include <QHeaderView>
#include <QPushButton>

TfrmUserList::TfrmUserList(QWidget* parent) : QDialog(parent), m_query(std::make_unique<TKVBQuery>(ThreadDU().prior()))
{
    m_query->SetName(QStringLiteral("qrUsers"));
    m_query->SetSQLText(QStringLiteral("select user_id, user_code, user_name, user_status\r\nfrom s_users\r\n"
                                       "where user_status = 'A'\r\norder by user_id"));
    setObjectName(QStringLiteral("frmUserList"));
    setWindowTitle(QStringLiteral("Пользователи"));
    resize(560, 420);
    grdUsers = new TFiltereddxDBGrid(this);
    grdUsers->setObjectName(QStringLiteral("grdUsers"));
    // The code as wide as its caption and codes, the name the rest.
    grdUsers->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdUsers->horizontalHeader()->setStretchLastSection(true);
    grdUsers->verticalHeader()->hide();
    const TAdminListButtons buttons = LayOutAdminList(*this, *grdUsers);
    btnAdd = buttons.Add;
    btnEdit = buttons.Edit;
    btnDelete = buttons.Delete;

    connect(btnAdd, &QPushButton::clicked, this, [this] { Edit(-1); });
    connect(btnEdit, &QPushButton::clicked, this, [this] {
        if (CurrentUserId() > 0)
            Edit(CurrentUserId());
    });
    connect(grdUsers, &QTableView::doubleClicked, this, [this] {
        // The grid still reports double clicks when the list is read-only, so the state of btnEdit
        // decides here too.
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
    grdUsers->SetDataSet(m_query.get());
}

TfrmUserList::~TfrmUserList()
{
    // The query is a member and is destroyed before the grid, a child widget deleted by the
    // QWidget base; detaching keeps the grid from holding a dead query.
    grdUsers->SetDataSet(nullptr);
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
    // Read before Close, since an inactive query gives 0 and the row to return to would be lost.
    const int current = CurrentUserId();
    // The grid takes the columns anew once the controls are enabled again.
    m_query->DisableControls();
    // Its destructor enables the controls again on every way out, also when Open throws.
    struct TEnable
    {
        TKVBQuery& query;
        ~TEnable() { query.EnableControls(); }
    } enable{*m_query};
    m_query->Close();
    m_query->Open();
    // user_id stays hidden, yet CurrentUserId and Locate still work with it.
    for (int i = 0; i < m_query->FieldCount(); ++i)
        m_query->Fields(i).SetVisible(false);
    const struct
    {
        const char* name;
        const char* caption;
    } columns[] = {{"user_code", "Код пользователя"}, {"user_name", "Имя пользователя"}};
    for (const auto& column : columns)
        if (TField* field = m_query->FindField(QString::fromLatin1(column.name))) {
            field->SetVisible(true);
            field->SetDisplayLabel(QString::fromUtf8(column.caption));
        }
    if (current > 0)
        m_query->Locate(QStringLiteral("user_id"), current);
}

int TfrmUserList::CurrentUserId() const
{
    return m_query->Active() && !m_query->IsEmpty() ? m_query->FieldByName(QStringLiteral("user_id")).AsInteger() : 0;
}

void TfrmUserList::Edit(int userId)
{
    // The editor's outcome is not asked for, so the list is read again after a cancelled edit too;
    // an exception from EditUser skips the reading.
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
