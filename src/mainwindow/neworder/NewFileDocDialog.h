#pragma once

#include "editing/forms/BaseDialog.h"
#include "mainwindow/neworder/NewFileDoc.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TCodeEdit;

// The dialog "Подготовка прочего документа" that starts a new file document:
// the user picks its type, the number and date are given. On OK it writes
// the document (TNewFileDoc decides everything); a failure is shown and the
// dialog stays open. Cancel gives the number back.
class TfrmNewFileDoc : public TfrmBaseDialog
{
public:
    explicit TfrmNewFileDoc(QWidget* owner);

    int DocId() const { return FDoc.DocId(); }
    void RollBackCount() { FDoc.RollBackCount(); }
    // Undoes the document made on OK.
    void Rollback() { FDoc.Rollback(); }

    TCodeEdit* ed_ORDER_T_ID = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* ed_contr_d_id = nullptr;
    QDateEdit* ed_createdate = nullptr;

protected:
    void InitializeForm() override;
    void UpdateEdit() override;
    void CancelEdit() override;

private:
    void ShowTypeName();

    TNewFileDoc FDoc;
};
