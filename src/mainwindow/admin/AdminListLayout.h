#pragma once

class QAbstractItemView;
class QDialog;
class QPushButton;

// The buttons of an administration list window.
struct TAdminListButtons
{
    QPushButton* Add = nullptr;
    QPushButton* Edit = nullptr;
    QPushButton* Delete = nullptr;
};

// Lays out a list window of users or groups: "Добавить", "Изменить" and
// "Удалить" above the grid (single rows, read only, no row numbers), the grid
// taking the room, "Закрыть" below rejecting the dialog.
TAdminListButtons LayOutAdminList(QDialog& dialog, QAbstractItemView& grid);
