#pragma once

#include "editing/forms/DirectoryItemBase.h"
#include "pages/transit/fkextract/TreeNavigatedFrames.h"

#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class TBCDStringEdit;
class TDBComboBox;
class TDBMemo;
class TField;
class TkvbDBDateEdit;
class TkvbDBEdit;

// The editor of one operation on the deposit accounts ("Операция по
// кредитной организации"). Choosing the type fills the operation code, the
// budget classification code (a hand-typed one stays) and the purpose from
// the type's template; the purpose follows the contract's number and date
// until the user writes a purpose of their own.
class TFkotchAccountOperationForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TFkotchAccountOperationForm(QWidget* parent = nullptr);
    ~TFkotchAccountOperationForm() override;

    TkvbDBEdit* DocumentNumberEdit = nullptr;
    TkvbDBEdit* CorrAccountEdit = nullptr;
    TBCDStringEdit* OperationSumEdit = nullptr;
    TkvbDBEdit* OperationCodeEdit = nullptr;
    TDBComboBox* OperationTypeComboBox = nullptr;
    TkvbDBEdit* KbkEdit = nullptr;
    TkvbDBEdit* SeparateAccountEdit = nullptr;
    TkvbDBEdit* DepositDocNumEdit = nullptr;
    TkvbDBDateEdit* DepositDocDateEdit = nullptr;
    TDBMemo* OperationPurposeMemo = nullptr;

    bool PurposeMemoEdited() const { return FPurposeMemoEdited; }

    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    bool SyntaxCheck() override;

    // The type chosen: code, classification code, purpose.
    void OperationTypeComboBoxChange();
    // The sum edit left: its value into oper_sum.
    void OperationSumEditExit();

private:
    void DataSourceDataChange();
    void FillPurpose();
    QString FieldText(const char* column) const;
    void SetField(const char* column, const QString& value);
    QString DepDocDateShown() const;

    bool FPurposeMemoEdited = false;
    bool FInFill = false;
    bool FHooked = false;
    // What the row held at the last change seen, to tell which value moved.
    QString FSeenType;
    QString FSeenDocNum;
    QString FSeenDocDate;
    QString FSeenPurpose;
    std::function<void()> FBaseDataChange;
};

// The operations of the extract: the list, its item editor, the values
// carried to the next new operation, and the sums shown grouped.
class TFkotchAccountOperationListFrame : public TTreeNavigatedListBaseFrame
{
    Q_OBJECT

public:
    using TRecordChangedEvent = std::function<void()>;

    explicit TFkotchAccountOperationListFrame(QWidget* parent = nullptr);

    // After every add, edit or delete.
    TRecordChangedEvent OnRecordChanged;

    void SetDataSet(TDataSet* DataSet) override;
    bool EditItem() override;
    void FillOtherFields() override;
    void AfterChange() override;

    // The sum column's text in groups of three digits.
    static QString OperationSumColumnGetText(const TField& field, bool displayText);
};
