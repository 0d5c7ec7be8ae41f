#pragma once

#include <QDialog>

#include <memory>

class QPushButton;
class TFiltereddxDBGrid;
class TKVBQuery;

// The list of active users with "Добавить", "Изменить" and "Удалить"
// (disabled when read-only).
class TfrmUserList : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUserList(QWidget* parent = nullptr);
    ~TfrmUserList() override;

    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }
    // Reads the list anew, keeping the current user where it still is.
    void Requery();
    // user_id of the current row; 0 without one.
    int CurrentUserId() const;

    TFiltereddxDBGrid* grdUsers = nullptr;
    TKVBQuery& Query() { return *m_query; }
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

private:
    void Edit(int userId);

    bool FReadOnly = false;
    std::unique_ptr<TKVBQuery> m_query;
};

// Opens the list modally.
void ShowUserList(bool readOnly, QWidget* parent = nullptr);
