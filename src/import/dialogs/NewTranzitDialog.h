#pragma once

#include "documents/ports/NewDocDialogs.h"
#include "import/NewTranzitRules.h"
#include "import/dialogs/BaseNewTranzit.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCodeEdit;
class TkvbDateEdit;

// "Подготовка транзитного документа": the user picks the order type of the
// transit kind, checks the outgoing number and date, names originator and
// recipient and, for versioned types, the format version. OK checks the
// fields (all reasons in one warning) and writes the document and its
// version (TNewTranzitRules decides); a failure is shown and the dialog
// stays open. Cancel gives the number back.
class TfrmNewTranzit : public TfrmBaseNewTranzit
{
    Q_OBJECT

public:
    explicit TfrmNewTranzit(QWidget* parent = nullptr);

    void SetTranzitType(TTranzitDocType value) override;
    void SetExtType(TDocTypeExt value) override;
    void RollBackCount() override;

    TCodeEdit* ed_ORDER_T_ID = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* ed_contr_d_id = nullptr;
    TkvbDateEdit* ed_createdate = nullptr;
    TCodeEdit* ed_contrag_c = nullptr;
    QLineEdit* ed_contrag_name = nullptr;
    TCodeEdit* ceRecipientCode = nullptr;
    QLineEdit* ceRecipientName = nullptr;
    QLabel* lbDocVersion = nullptr;
    QComboBox* cbDocVersion = nullptr;

protected:
    void InitializeForm() override;
    void FormShow() override;
    bool FormCloseQuery(int& result) override;
    void UpdateEdit() override;
    void CancelEdit() override;

private:
    TNewTranzitRules Rules() const { return TNewTranzitRules(FTranzitType, FExtType); }
    TNewTranzitRules::TFields Fields() const;
    void OrderTypeChanged();
    void RecipientChanged();
    void PresetVersion();
    void SetPartiesLocked(bool locked);
    bool CheckFields();

    QString FCounterName = QStringLiteral("TRZT_NUM");
    // The number taken from the counter, given back on Cancel.
    QString FTakenNumber;
    bool FUSEDocVersion = false;
};

// The dialog of the kinds as the document manager drives it (the run owns it).
std::unique_ptr<INewDocDialog> MakeNewTranzitDialog(QWidget* owner, TTranzitDocType tranzitType, TDocTypeExt extType);
