#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

// The list of active users with "Добавить", "Изменить" and "Удалить"
// (disabled when read-only).
class TfrmUserList : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUserList(QWidget* parent = nullptr);

    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }
    // Reads the list anew, keeping the current user where it still is.
    void Requery();
    // user_id of the current row; 0 without one.
    int CurrentUserId() const;

    QTableWidget* grdUsers = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

private:
    void Edit(int userId);

    bool FReadOnly = false;
};

// Opens the list modally.
void ShowUserList(bool readOnly, QWidget* parent = nullptr);
