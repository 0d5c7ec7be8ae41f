#pragma once

#include "documents/ports/NewDocDialogs.h"
#include "import/NewFMQDoc.h"
#include "import/dialogs/BaseNewTranzit.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class TCodeEdit;
class TkvbDateEdit;

// The dialog that starts a new transit order to the bank edition's
// depository: the user picks the transit type among the edition's, checks
// the outgoing number and date and names the recipient and the final
// recipient among the transit participants. OK checks the fields (all
// reasons in one warning) and writes the document (TNewFMQDoc decides);
// a failure is shown and the dialog stays open. Cancel gives the number back.
class TfrmNewFMQDoc : public TfrmBaseNewTranzit
{
    Q_OBJECT

public:
    explicit TfrmNewFMQDoc(QWidget* parent = nullptr);

    // The type list becomes the kind's active types the user may make, its first put in.
    void SetTranzitType(TTranzitDocType value) override;
    void RollBackCount() override;

    // The field check; shows the reasons and answers False when any fails.
    bool CheckFMQFields();
    // Writes the document and its version; raises leaving nothing.
    void CreateFMQDocument();

    TCodeEdit* ed_ORDER_T_ID = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* ed_contr_d_id = nullptr;
    TkvbDateEdit* ed_createdate = nullptr;
    TCodeEdit* _RECIPIENT_CODE = nullptr;
    QLineEdit* RECIPIENT_CODE_name = nullptr;
    TCodeEdit* _depositary_code = nullptr;
    QLineEdit* Edit1 = nullptr;

protected:
    void InitializeForm() override;
    void FormShow() override;
    bool FormCloseQuery(int& result) override;
    void UpdateEdit() override;
    void CancelEdit() override;

private:
    TNewFMQDoc FDoc;
};

// The dialog of the type as the document manager drives it (the run owns it).
std::unique_ptr<INewDocDialog> MakeNewFMQDocDialog(QWidget* owner, TTranzitDocType tranzitType, TDocTypeExt extType);
