#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QString>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class TDBBCDStringEdit;
class TDBCodeEdit;
class TIndexList;
class TKVBBatchQuery;
class TfrmBasedInfo;
class TfrmBlockInfo;
class TfrmPgAuthorizationDocRCI;
class TkvbDBDateEdit;
class TkvbDBEdit;

// What the confirmation block decides without a window.

// The counterparty's caption and the message of its documents list when it
// has too few documents, by the operation confirmed: the counterparty receives
// the securities of a delivery ("DELI") and gives those of a receipt ("RECE").
struct TConfirmationOperationTexts
{
    QString contragentCaption;
    QString minDocumentsMessage;
};
TConfirmationOperationTexts ConfirmationOperationTexts(const QString& operationCode);

// The linked document: any of its date, outgoing number, incoming number or
// registration date given makes both numbers required.
bool LinkedDocumentNumbersRequired(const QString& acceptDate, const QString& outNumber, const QString& inNumber,
                                   const QString& regDate);
// The deal: its sum or its currency given makes both required.
bool DealSumRequired(const QString& amount, const QString& currency);

// The confirmation block of a registrar statement request that asks to confirm
// a delivery or a receipt of securities: the linked instruction, the operation,
// quantity and deal sum in the request's body row, the counterparty (its own
// rows, in an embedded person frame), the encumbrance and the bases. The page
// opens it with OpenBodyOrder, saves it with UpdateEdit, checks it with
// SyntaxCheck (errors carry no page: the page re-targets them) and empties it
// with DeleteBlock.
class TfrmConfirmationBlockRCI : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TfrmConfirmationBlockRCI(QWidget* parent = nullptr);
    ~TfrmConfirmationBlockRCI() override;

    QWidget* pnlDocLink = nullptr;
    QGroupBox* gbDocLink = nullptr;
    TkvbDBDateEdit* edAcceptDate = nullptr;
    TkvbDBEdit* edInstrToDeliverId = nullptr;
    TkvbDBEdit* edINDocNum = nullptr;
    TkvbDBDateEdit* edINRegDate = nullptr;
    TDBCodeEdit* edOpCode = nullptr;
    QLineEdit* edOpName = nullptr;
    TkvbDBEdit* edQuantityBCD = nullptr;
    TDBBCDStringEdit* edNumerator = nullptr;
    TDBBCDStringEdit* edDenominator = nullptr;
    TkvbDBEdit* edDealAmmount = nullptr;
    TDBCodeEdit* edCurrency = nullptr;
    QLineEdit* edCurrencyName = nullptr;
    QWidget* pnlContragent = nullptr;
    TfrmPgAuthorizationDocRCI* frmContragent = nullptr;
    QWidget* pnlBlockInfo = nullptr;
    QGroupBox* gbBlockInfo = nullptr;
    TfrmBlockInfo* frmBlockInfo = nullptr;
    QWidget* pnlBasedInfo = nullptr;
    TfrmBasedInfo* frmBasedInfo = nullptr;

    TKVBBatchQuery& qBasedInfo() const { return *FBasedInfo; }

    // Told after the block changed its height.
    std::function<void(QObject* sender)> OnFrameResize;

    // Binds the block to the request's body row and opens the encumbrance
    // (its pledgee accounts under AccountBTCode), the counterparty under the
    // four person codes and the bases.
    void OpenBodyOrder(TDataSet* DataSet, int TranzitDocID, bool ReadOnly, const QString& AccountBTCode,
                       const QString& JrdlBTCode, const QString& JrdlLegalAddressBTCode, const QString& IndlBTCode,
                       const QString& IndlLegalAddressBTCode);
    // Unless read-only, writes the counterparty, the pledgee accounts and the bases.
    void UpdateEdit();
    bool IsModified() const;
    // The counterparty, the block and the encumbrance all run; then at least
    // one basis and a fraction with both its parts.
    bool SyntaxCheck() override;
    void FixChanges() override;
    void FullExpand() override;
    // The base marking, then the fraction's colour.
    void MarkEdits() override;
    // Empties the block: the encumbrance columns of the body row and every
    // row of the pledgee accounts, the counterparty and the bases, in the
    // frames' batches (the page's save applies them).
    void DeleteBlock();

    // The counterparty's caption and documents message follow the operation.
    void UpdateOperationCaptions();
    // Both document numbers required once anything of the linked document is given.
    void UpdateDocLinkChecks();
    // Sum and currency required together.
    void UpdateDealSumChecks();
    // Both parts of the fraction painted as required once either is given.
    void UpdateFractionColour();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Relayout();
    void ContragentResized();

    TDataSet* FBody = nullptr;
    std::unique_ptr<TKVBBatchQuery> FBasedInfo;
    std::unique_ptr<TIndexList> FIndexList;
};
