#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

// The list of user groups; "Удалить" only for a group that is not pre-installed.
class TGroupListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TGroupListForm(QWidget* parent = nullptr);

    void SetReadOnly(bool readOnly);
    void Requery();
    int CurrentGroupId() const;
    // True while the current row is a pre-installed group.
    bool DefaultGroup = false;

    QTableWidget* grdGroups = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

private:
    void RowChanged();
    void Edit(int groupId, bool defaultGroup);

    bool m_readOnly = false;
};

// Opens the list modally; its modal result.
int ShowGroupList(bool readOnly, QWidget* parent = nullptr);
