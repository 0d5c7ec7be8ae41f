#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class TEditGroupModel;
class TMembershipBox;

// The group editor: the name and the active users in the group. The name of
// a pre-installed group cannot be changed; its members can.
class TfrmEditGroup : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditGroup(QWidget* parent = nullptr);
    ~TfrmEditGroup() override;

    // Fills the editor with the group (-1: a new one).
    void SetGroupID(int groupId, bool defaultGroup = false);
    TEditGroupModel& Model() { return *m_model; }
    bool SaveData();

    void done(int result) override;

    QLineEdit* edName = nullptr;
    TMembershipBox* gbUsers = nullptr;

private:
    std::unique_ptr<TEditGroupModel> m_model;
    bool m_filling = false;
};

// Opens the editor modally; its modal result.
int EditGroup(int groupId, bool defaultGroup, QWidget* parent = nullptr);
