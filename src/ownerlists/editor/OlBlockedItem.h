#pragma once

#include "documents/codes/PartadUtilBase.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class TBlockTypeListFrame;
class TDataSource;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TIndexList;
class TkvbDBEdit;

// The editor of one encumbered quantity of a shareholder's balance in the
// current owner list: the quantity and its encumbrances. Formats before
// FCDR_12_02 keep exactly one encumbrance a blocked row, whose kind is
// edited here in place (the row is made when the dialog opens); later ones
// list the encumbrances, each in the encumbrance dialog of the format.
class TfrmOlBlockedItem : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmOlBlockedItem(QWidget* parent = nullptr);
    ~TfrmOlBlockedItem() override;

    QWidget* SecurityPanel = nullptr;
    QLineEdit* SecurityCodeEdit = nullptr;
    QLineEdit* SecurityNameEdit = nullptr;
    QWidget* BlockTypePanel = nullptr;
    QLabel* BlockTypeCodeLabel = nullptr;
    TDBCodeEdit* BlockTypeCodeEdit = nullptr;
    QLineEdit* BlockTypeNameEdit = nullptr;
    TkvbDBEdit* BlockTypeNarrativeEdit = nullptr;
    QWidget* QuantityPanel = nullptr;
    QLabel* QuantityLabel = nullptr;
    TDBBCDStringEdit* QuantityEdit = nullptr;
    QWidget* BlockTypeListPanel = nullptr;
    TBlockTypeListFrame* BlockTypeList = nullptr;

    void SetSecurityCode(const QString& code);
    void SetSecurityName(const QString& name);
    // An order 62's list chooses kinds from every "BLOK" entry, without the clarifying-name rule.
    bool ForOrder62() const { return FForOrder62; }
    void SetForOrder62(bool value);
    const QString& DocVersion() const { return FDocVersion; }
    TPARTADVersion DocPartadVersion() const { return FDocPartadVersion; }
    // Whether the kind is edited in place (formats before FCDR_12_02).
    bool KindInPlace() const;

    // The row bound; a format of one encumbrance a row gets that row now.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    bool SyntaxCheck() override;
    QString ValidCheck() override;
    bool CanDisableControlInSyntaxCheck() override { return false; }

protected:
    bool IsDataChanged() override { return true; }

private:
    bool FForOrder62 = false;
    QString FDocVersion;
    TPARTADVersion FDocPartadVersion = pvUnknown;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TDataSource> FKindSource;
};
