#pragma once

#include "directories/items/BankPropData.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QMap>
#include <QString>

class TDBComboBox;

// The binding of one of the owner's depo accounts to a set of bank
// requisites: the account's type and number, each chosen from the owner's
// accounts that are not bound to other requisites of the same currency kind.
class TfrmBankPropAccountItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmBankPropAccountItem(QWidget* parent = nullptr);
    ~TfrmBankPropAccountItem() override;

    // The owner's datasets; the choice lists are built from them at once.
    void SetBankPropData(const TBankPropDataSets& data);

    // Built anew whenever the number is entered: the numbers are those of the
    // owner's free accounts of the type chosen; the types gather every free
    // account's type.
    void FillChoiceLists();

    // Both fields required.
    void SetChecks(TDataSet* DataSet) override;
    // The base check; an account bound to other requisites, or one the owner
    // does not have, fails it.
    bool SyntaxCheck() override;
    // Both boxes take any text: the check reads what the row holds.
    void PrepareToSytaxCheck() override;

    TDBComboBox* edAccountType = nullptr;
    TDBComboBox* edAccountCode = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The type chosen in the type box (its value), or the text typed.
    QString ChosenType() const;
    // The currency of the requisites being bound to.
    QString BankPropCurrency() const;
    // The key of the binding row being edited; -1 without one.
    int BindingId() const;
    // Whether the owner has a depo account of the number and type (type without regard to case).
    bool OwnerHasAccount(const QString& code, const QString& type) const;

    TBankPropDataSets FData;
    // The names of the account types by code.
    QMap<QString, QString> FTypeNames;
};
