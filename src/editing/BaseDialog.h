#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QVBoxLayout;

// The base dialog with OK and cancel: OK saves only when ValidCheck answers
// no error text ("Невозможно сохранить изменения - \r<errors>" is shown and
// the dialog stays open otherwise) and UpdateEdit succeeds (its error is
// shown and the dialog stays open); cancel runs CancelEdit, after asking
// whether to save when the dialog was changed.
class TfrmBaseDialog : public QDialog
{
public:
    explicit TfrmBaseDialog(QWidget* parent = nullptr);

    // Runs InitializeForm once the derived dialog is complete.
    void Prepare();
    void accept() override;
    void reject() override;

    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

protected:
    virtual void InitializeForm() {}
    // The errors, one line each ending in CR LF; empty when valid.
    virtual QString ValidCheck() { return QString(); }
    virtual void UpdateEdit() {}
    virtual void CancelEdit() {}

    // Where the derived dialog puts its controls, above the buttons.
    QVBoxLayout* Body() const { return m_body; }
    // Set when the user changed something worth asking about on cancel.
    bool FModified = false;

private:
    QVBoxLayout* m_body = nullptr;
    bool m_prepared = false;
};
