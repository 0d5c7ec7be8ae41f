#pragma once

#include "editing/checks/SyntaxChecker.h"
#include "editing/forms/AbstractForm.h"

#include <QString>

class QFrame;
class QPushButton;
class QShowEvent;
class QVBoxLayout;
class QWidget;

// The modal OK/Cancel dialog with one closing protocol, whatever closes it
// (the buttons, Esc, the title bar: all but OK are Cancel):
// - Cancel of a changed dialog asks "Данные были изменены. Сохранить?";
//   Yes goes on as OK, Cancel keeps the dialog open, No closes it.
// - OK posts pending input (FixChanges); a ValidCheck text is shown as
//   "Невозможно сохранить изменения - \r<text>" and keeps it open; else the
//   syntax check runs in a fresh run of the program's checker and, when it
//   passes or the user goes on past the error list, UpdateEdit saves and the
//   dialog closes; otherwise it stays open.
// - Any other close runs CancelEdit.
// An exception of a step ends the step: the wait cursor goes, the dialog
// stays open and the exception is reported as the application reports one
// that nobody caught (ReportException; a silent abort says nothing).
class TfrmBaseDialog : public TAbstract_Form, public ICheckedForm
{
    Q_OBJECT

public:
    explicit TfrmBaseDialog(QWidget* parent = nullptr);
    ~TfrmBaseDialog() override;

    // Runs FormCreate (and so InitializeForm) once, under the wait cursor;
    // derived dialogs call it at the end of their constructor. It runs at the
    // first show at the latest.
    void Prepare();
    bool Prepared() const { return m_prepared; }

    bool EnabledOk() const;
    void SetEnabledOk(bool enabled);
    // The help page of the dialog; the help button shows exactly when it is set.
    const QString& HelpIndex() const { return FHelpIndex; }
    void SetHelpIndex(const QString& helpIndex);
    // Whether something was changed: FModified or IsDataChanged.
    bool Modified();

    // The check on demand: posts pending input, shows the ValidCheck text or
    // runs the syntax check, then says "Ошибок не обнаружено" or shows the
    // error list window. An exception is reported as done() reports one.
    void CheckAndShowErrors();

    // The error list shows the page of an error; nothing here.
    void OpenPage(int PageIndex) override;

    // The closing protocol; r is QDialog::Accepted for OK, anything else is Cancel.
    void done(int r) override;

    // Where descendants put their controls (pnBody), above the buttons.
    QWidget* pnTop = nullptr;
    QFrame* pnBody = nullptr;
    QWidget* pnBottom = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btHelp = nullptr;

protected:
    // Fills the controls: clears FModified; descendants fill theirs after calling it.
    virtual void InitializeForm();
    // Whether the data were changed beyond FModified; False here.
    virtual bool IsDataChanged();
    // True when the program's error list is empty (warnings count).
    virtual bool SyntaxCheck();
    // The reason the data cannot be saved; empty here (valid).
    virtual QString ValidCheck();
    // Posts the input pending in the controls; nothing here.
    virtual void FixChanges();
    // Saves; nothing here.
    virtual void UpdateEdit();
    // Discards; nothing here.
    virtual void CancelEdit();

    // InitializeForm under the wait cursor (restored also when it raises).
    virtual void FormCreate();
    // Closes any open error list window of the checker.
    virtual void FormShow();
    // Steps of the closing protocol: answers whether the dialog may close,
    // result is the modal result it closes with (OK may become Cancel's No
    // and Cancel's Yes OK).
    virtual bool FormCloseQuery(int& result);
    void btHelpClick();

    // pnBody's layout.
    QVBoxLayout* Body() const { return m_body; }
    void showEvent(QShowEvent* event) override;

    // Set when the user changed something worth asking about on cancel.
    bool FModified = false;
    QString FHelpIndex;

private:
    // Focuses OK so that the control being edited gives up its value.
    void FocusOk();
    // FixChanges and ValidCheck; False (with the warning shown) for a text.
    bool FixAndValidate();
    // A fresh run of the checker with SyntaxCheck under the wait cursor.
    bool RunSyntaxCheck();

    QVBoxLayout* m_body = nullptr;
    bool m_prepared = false;
};
