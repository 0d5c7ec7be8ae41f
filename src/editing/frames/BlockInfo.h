#pragma once

#include "directories/requisites/CustomList.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QWidget;
class TDBCheckBox;
class TDBCodeEdit;
class TDBMemo;
class TIndexList;
class TKVBBatchQuery;

// The pledgee accounts (pg_account) of one block of a transit document, each
// edited in TfrmDirectoryItemPGAccount. A new row belongs to BlockTypeCode.
class TfrmBlockInfoAccount : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmBlockInfoAccount(QWidget* parent = nullptr);
    ~TfrmBlockInfoAccount() override;

    QString BlockTypeCode;

    // The list's binding with the key field pg_account_id.
    void SetDataSet(TDataSet* DataSet) override;
    // A new row gets block_type_code; without a block type code it stops with
    // "Не заполнен тип блока счета!".
    void FillOtherFields() override;
};

// The encumbrance of a transit document: its indicator, kind and description
// in the body row and the pledgee accounts of the block. The page calls
// OpenBodyOrder with its body row, UpdateEdit when it saves, IsModified and
// SyntaxCheck in its check (errors carry no page: the page re-targets them).
class TfrmBlockInfo : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmBlockInfo(QWidget* parent = nullptr);
    ~TfrmBlockInfo() override;

    QWidget* pnlBlockIndicator = nullptr;
    QWidget* pnlBlockInfo = nullptr;
    QWidget* pnlAccountInfo = nullptr;
    TDBCheckBox* cbBlockIndicator = nullptr;
    QLabel* lbBlockType = nullptr;
    TDBCodeEdit* edBlockType = nullptr;
    QLineEdit* edBlockTypeName = nullptr;
    QLabel* lbBlockTypeNarrative = nullptr;
    TDBMemo* edBlockTypeNarrative = nullptr;
    TfrmBlockInfoAccount* frmBlockInfoAccount = nullptr;

    TKVBBatchQuery& qBlockInfoAccount() const { return *FAccounts; }
    TIndexList& IndexList() const { return *FIndexList; }

    // Binds the frame to the body row and opens the block's accounts.
    void OpenBodyOrder(TDataSet* DataSet, bool ReadOnly, const QString& BlockTypeCode);
    // Writes the pending account rows; the body row is the page's.
    void UpdateEdit();
    // The accounts or the body row have changes.
    bool IsModified() const;
    // The base checks and block_indicator required.
    void SetChecks(TDataSet* DataSet) override;
    // The kinds with pledged accounts need an account; the list and the base
    // checks both run.
    bool SyntaxCheck() override;
    void FixChanges() override;

    // The panels follow the indicator; an indicator cleared while the row is
    // edited clears the kind and description and deletes the accounts.
    void cbBlockIndicatorClick();

private:
    TDataSet* FBody = nullptr;
    std::unique_ptr<TKVBBatchQuery> FAccounts;
    std::unique_ptr<TIndexList> FIndexList;
};

// Whether an encumbrance of the kind needs at least one pledgee account.
bool BlockKindNeedsAccounts(const QString& blockType);
