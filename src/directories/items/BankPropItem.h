#pragma once

#include "directories/items/BankPropData.h"
#include "documents/codes/BankPropUtil.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QMap>
#include <QString>

class QPushButton;
class QStyledItemDelegate;
class QVBoxLayout;
class TCodeEdit;
class TfrmCustomList;
class TframeCustomBankRequisition;
class TkvbDBEdit;

// The editor of one set of an owner's bank requisites: the requisites frame
// of its kind, the basis for receiving income and the owner's depo accounts
// bound to it. The requisites may be copied from those of the settlement
// participants. Closed without OK, it puts the requisites and their bindings
// back as they were when it was bound to the row.
class TfrmBankPropItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmBankPropItem(QWidget* parent = nullptr);
    ~TfrmBankPropItem() override;

    // The owner's datasets: the account list is bound to the bindings.
    void SetBankPropData(const TBankPropDataSets& data);
    const TBankPropDataSets& BankPropData() const { return FData; }

    virtual TBankPropType GetBankPropType() = 0;
    // The currency of the requisites; empty when not chosen yet.
    virtual QString GetCurrencyCode() = 0;

    // The base binding and the frame's to the same row. Outside a check the
    // requisites and their bindings are saved; then a row being edited that
    // has no binding yet gets the owner's only depo account when that account
    // is bound to no other rouble requisites.
    void SetDataSet(TDataSet* DataSet) override;
    // The basis for receiving income is typed freely.
    void SetChecks(TDataSet* DataSet) override;
    // The frame's check, the base check and the account list's; a set of
    // requisites without accounts fails it.
    bool SyntaxCheck() override;

    // The participants' requisites of this kind (and currency) are offered;
    // the one picked is copied into the row, after a question when the frame
    // holds something already.
    void PasteFromDictionary();
    // The name of a depo account type; empty for an unknown code.
    QString AccountTypeName(const QString& code) const { return FDocTypes.value(code.trimmed()); }

    TfrmCustomList* frmAccountList = nullptr;
    QPushButton* btPastFromDict = nullptr;
    TCodeEdit* ceSelectReqFromDir = nullptr;
    TkvbDBEdit* edAuthorizationInfo = nullptr;

protected:
    void InitializeForm() override;
    bool IsDataChanged() override;
    void CancelEdit() override;
    // Puts the requisites frame of the kind at the top of the editor.
    void SetBankPropFrame(TframeCustomBankRequisition* frame);

    TframeCustomBankRequisition* FBankPropFrame = nullptr;
    // The names of the depo account types by code.
    QMap<QString, QString> FDocTypes;
    TBankPropDataSets FData;

private:
    // Puts the type-name drawing on the account list's name column.
    void ApplyTypeNameColumn();

    QVBoxLayout* m_frameHost = nullptr;
    QStyledItemDelegate* m_typeNameColumn = nullptr;
    TBankPropSnapshot FSaved;
};
