#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QWidget;
class TEditUserModel;
class TMembershipBox;

// The user editor: code, name and the groups the user belongs to. "OK"
// saves; closing otherwise with changes asks whether to save them.
class TfrmEditUser : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditUser(QWidget* parent = nullptr);
    ~TfrmEditUser() override;

    // Fills the editor with the user (-1: a new one).
    void SetUserID(int userId);
    TEditUserModel& Model() { return *m_model; }
    // Saves; false (the window stays) when validation or a statement failed.
    bool SaveData();

    void done(int result) override;

    QLineEdit* edCode = nullptr;
    QLineEdit* edName = nullptr;
    TMembershipBox* gbGroups = nullptr;
    QWidget* pnPassword = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TEditUserModel> m_model;
    bool m_filling = false;
};

// Opens the editor modally on the user (-1 creates one); its modal result.
int EditUser(int userId, QWidget* parent = nullptr);

// The question both editors ask when closed with unsaved changes; true when
// the window may close (after saving on Yes).
bool AskToSaveChanges(const std::function<bool()>& save);
