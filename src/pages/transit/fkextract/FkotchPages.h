#pragma once

#include "pages/transit/TranzitFilePage.h"
#include "pages/transit/fkextract/TreeNavigatedFrames.h"

#include <QString>

#include <span>

class QGridLayout;
class TBCDStringEdit;
class TDBBCDStringEdit;
class TFkotchAccountOperationListFrame;
class TIndexList;
class TkvbDBDateEdit;
class TkvbDBEdit;

// One field of an extract block: the edit, the body column it shows, its
// caption and width, and what the block declares of it.
struct TFkBlockField
{
    enum TCheck { ckNone, ckRequired, ckReadOnly };
    const char* name;
    const char* column;
    const char* caption;
    int length = 0;
    TCheck check = ckNone;
};

// A block of the extract page: its fields edit the page's one
// tranzit_4fkotch row (the page's body), laid out and checked from its table.
class TFkotchBaseFrame : public TTreeNavigatedBaseFrame
{
    Q_OBJECT

public:
    TFkotchBaseFrame(QWidget* parent, const QString& caption, std::span<const TFkBlockField> fields);

    // The edit of the column; nullptr when the block has none.
    QWidget* EditOf(const QString& column) const;
    QString CaptionOf(const QString& column) const;

    void OpenBodyOrder() override;
    void SetChecks(TDataSet* DataSet) override;

protected:
    // The body's field text; empty without a row.
    QString Text(const char* column) const;
    // Writes the body's field when it differs, putting the body in edit; not for a read-only block.
    void SetText(const char* column, const QString& value);
    bool BodyEditable() const;
    // Reports the format error of a non-empty value of another length.
    bool CheckLength(const char* column, int length);
    // Where descendants add rows of their own.
    QGridLayout* Grid() const { return FGrid; }
    // The rows of the table's fields, in table order (made and named by then).
    void LayOutFields();
    // Called after the block is bound to the body.
    virtual void AfterOpen() {}

private:
    std::span<const TFkBlockField> FFields;
    QGridLayout* FGrid = nullptr;
};

class TFkotchFileInfoFrame : public TFkotchBaseFrame
{
    Q_OBJECT

public:
    explicit TFkotchFileInfoFrame(QWidget* parent = nullptr);
    bool SyntaxCheck() override;
};

// The sender; its code and name are copied to the credit institution's.
class TFkotchSenderInfoFrame : public TFkotchBaseFrame
{
    Q_OBJECT

public:
    explicit TFkotchSenderInfoFrame(QWidget* parent = nullptr);
    bool SyntaxCheck() override;

protected:
    void AfterOpen() override;

private:
    void DocumentSenderChange();
};

class TFkotchReceiverInfoFrame : public TFkotchBaseFrame
{
    Q_OBJECT

public:
    explicit TFkotchReceiverInfoFrame(QWidget* parent = nullptr);
    bool SyntaxCheck() override;
};

// The extract proper: the credit institution's account, its balances and
// the totals computed from the operations listed below them.
class TFkotchExtractDepositFrame : public TFkotchBaseFrame
{
    Q_OBJECT

public:
    explicit TFkotchExtractDepositFrame(QWidget* parent = nullptr);
    ~TFkotchExtractDepositFrame() override;

    TBCDStringEdit* AccountIncomeBalanceEdit = nullptr;
    TBCDStringEdit* AccountOutcomeBalanceEdit = nullptr;
    TBCDStringEdit* DebetSumTotalEdit = nullptr;
    TBCDStringEdit* CreditSumTotalEdit = nullptr;
    TkvbDBDateEdit* ExtractDate = nullptr;
    TDBBCDStringEdit* RecordsAmountEdit = nullptr;
    TFkotchAccountOperationListFrame* AccountOperationListFrame = nullptr;
    TKVBBatchQuery& AccountOperationsQuery() const { return *FOperations; }

    bool IsModified() override;
    bool SyntaxCheck() override;
    void SetChecks(TDataSet* DataSet) override;

    // The totals, records and outgoing balance from the operations.
    void Recalculate();
    // The four amounts shown from the body.
    void ShowAmounts();
    // An amount edit left: its value into its field.
    void AmountEditExit(TBCDStringEdit* edit, const char* column);

protected:
    void AfterOpen() override;

private:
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
    explicit TFkotchContainerFrame(QWidget* parent = nullptr);
    ~TFkotchContainerFrame() override;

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
    void dsDataChange();

    TfrmTranzitFilePage* FFileListPage = nullptr;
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
