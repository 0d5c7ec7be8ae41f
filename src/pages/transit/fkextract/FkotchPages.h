#pragma once

#include "pages/transit/TranzitFilePage.h"
#include "pages/transit/fkextract/TreeNavigatedFrames.h"

#include <QString>

#include <memory>

class TBCDStringEdit;
class TDBBCDStringEdit;
class TFkotchAccountOperationListFrame;
class TIndexList;
class TkvbDBDateEdit;

// The description of the extract page ("trz_treeNavigated_FKextract"): its
// four blocks, each a top-level panel, and their fields over tranzit_4fkotch.
TPageDescription FkotchExtractPageDescription();

// The block of the extract proper: the credit institution's account, its
// balances and the totals computed from the operations listed below them.
// Its fields are described with the page; the block has the operations'
// query and list, the amounts shown grouped, and the recalculation.
class TFkotchExtractDepositFrame : public TTreeNavigatedBaseFrame
{
    Q_OBJECT

public:
    explicit TFkotchExtractDepositFrame(QWidget* parent = nullptr);
    ~TFkotchExtractDepositFrame() override;

    TBCDStringEdit* AccountIncomeBalanceEdit = nullptr;
    TBCDStringEdit* AccountOutcomeBalanceEdit = nullptr;
    TBCDStringEdit* DebetSumTotalEdit = nullptr;
    TBCDStringEdit* CreditSumTotalEdit = nullptr;
    TDBBCDStringEdit* RecordsAmountEdit = nullptr;
    TFkotchAccountOperationListFrame* AccountOperationListFrame = nullptr;
    TKVBBatchQuery& AccountOperationsQuery() const { return *FOperations; }

    void OpenBodyOrder() override;
    bool IsModified() override;
    bool SyntaxCheck() override;

    // The totals, records and outgoing balance from the operations.
    void Recalculate();
    // The four amounts shown from the body.
    void ShowAmounts();
    // An amount edit left: its value into its field.
    void AmountEditExit(TBCDStringEdit* edit, const char* column);

protected:
    void ContentPlaced() override;

private:
    QString Text(const char* column) const;
    void SetText(const char* column, const QString& value);
    bool BodyEditable() const;

    TKVBBatchQuery* FOperations = nullptr;
    std::unique_ptr<TIndexList> FIndexList;
};

// The extract page ("trz_treeNavigated_FKextract"): the tranzit_4fkotch row
// of the document's version edited in four blocks. The row is made the first
// time the page opens for a document without files; a document that has its
// file (attached, or written from the row at signing) leaves the page
// disabled, unchecked and unsaved.
class TFkotchContainerFrame : public TTreeNavigateContainerFrame
{
    Q_OBJECT

public:
    explicit TFkotchContainerFrame(TPageDescription description, QWidget* parent = nullptr);
    ~TFkotchContainerFrame() override;

    // The block of the extract proper; null before the page is opened.
    TFkotchExtractDepositFrame* Deposit() const { return FDeposit; }

    // The document's file page, when it has one.
    TfrmTranzitFilePage* FileListPage() const { return FFileListPage; }
    bool HasFiles() const;

    QString SetSqlOrder() override;
    void OpenBodyOrder(int ADocID) override;
    void OnPageEnter() override;
    TErrorType SyntaxCheck(int ADocID) override;
    void UpdateEdit() override;
    bool ValidCheck(QString& ErrorText) override;

protected:
    void CreateDocumentFrames() override;
    void OpenContainerBody(int ADocID) override;

private:
    void CreateExtractRow();
    // The file name composed again, written when it differs.
    void RenameFile();
    // The sender's code and name copied to the credit institution's.
    void FollowSender();
    void dsDataChange();

    TfrmTranzitFilePage* FFileListPage = nullptr;
    TFkotchExtractDepositFrame* FDeposit = nullptr;
    QString FSeenSender;
    QString FSeenSelectDate;
    bool FInRename = false;
};

// The transit data of an extract ("trz_FKextract"): the file page, whose file
// table is used only for an extract that is one ready file.
class TTranzitExtractForFK : public TfrmTranzitFilePage
{
    Q_OBJECT

public:
    explicit TTranzitExtractForFK(TPageDescription description, QWidget* parent = nullptr);

    static bool VisibleForThisDoc(int DocID);
    // True when the document is one ready file (no extract row).
    bool FileTableInUse() const { return FFileTableInUse; }

    void OpenBodyOrder(int ADocID) override;
    void OnPageEnter() override;
    bool ValidCheck(QString& ErrorText) override;
    void SetChecks() override;

private:
    bool FFileTableInUse = false;
};

// Registers both pages of the extract.
void RegisterFkExtractPages();
