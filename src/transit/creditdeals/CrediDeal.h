#pragma once

#include "documents/codes/ZeltUtils.h"
#include "documents/manager/TranzitAnswers.h"
#include "transit/creditdeals/CrediDealCodes.h"
#include "transit/creditdeals/OrderBuilders.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TXMLDocHelper;

// An order of a deal as CheckOrder finds it; DocId -1 when there is none.
struct TOrderInfo
{
    int DocId = -1;
    QString RegN;
    QDateTime RegDt;
    TDocStatus Status = TDocStatus::dsUnknown;
};

// A settlement-REPO credit deal of the participant: one record (document of
// kind CRDDEAL, body rc_credi_deal) per operation reference, filled from the
// REPO contracts, the settlement agreement and the information letters
// linked to it, moved through its states, and generating, signing and
// linking the depository orders of each part. It runs on the thread that
// imports the document, in that thread's nested transaction.
class TCrediDeal
{
public:
    TCrediDeal();
    explicit TCrediDeal(int docId);

    TDeponentFlag DeponentFlag() const { return FDeponentFlag; }
    int DocId() const { return FDocId; }
    TCrediDealStatus Status() const { return FCrediDealStatus; }

    // A received contract, agreement or deal letter: the deal found or made by
    // its reference, filled, linked, accepted and moved on.
    void ProcessReceiveDoc(int docId);
    // Moves the deal to the state its documents and orders call for,
    // generating the orders of a part when it reaches it.
    void CheckCrediDealStatus();
    // Deals in NEW or REG past their day's deadline (20:15 where the
    // participant is the creditor, else 20:00) become DLY: every such deal, or
    // only this one.
    void CheckDelayStatus(bool onlyThisDeal);
    // The deal's order of the type with those accounts and sections.
    static bool CheckOrder(int crediDealId, const QString& orderTypeId, const QString& depoAccCode,
                           const QString& sectionCode, const QString& corDepoAccCode, const QString& corSectionCode,
                           TOrderInfo& orderInfo);
    // The orders of a step: 0 the first part, 1 the second, 2 the cancelling
    // of the second part's crediting; all loaded, linked and signed, or none.
    void GenerateOrders(int step);

    void Load(int docId);
    void LoadByReference(const QString& reference);
    void ReadSettlementAgreement();
    void ProcessDocument(int docId, TDocType kind, const QString& code);
    void Save();

private:
    bool FindOrder(const QString& orderTypeId, const QString& depoAccCode, const QString& sectionCode,
                   const QString& corDepoAccCode, const QString& corSectionCode, TOrderInfo& orderInfo) const;
    bool IsOrderExecuted(const QString& orderTypeId, const QString& depoAccCode, const QString& sectionCode,
                         const QString& corDepoAccCode, const QString& corSectionCode) const;
    void ReadContract(TXMLDocHelper& xml);
    void SaveSecurities();
    bool BothContractsAndSides() const;
    std::vector<std::unique_ptr<TOrderBase>> BuildOrders(int step);

    TDeponentFlag FDeponentFlag = dfNone;
    int FDocId = -1;
    QString FReference;
    TCrediDealStatus FCrediDealStatus = cdsUnknown;
    QString FCrediLetterDocNum;
    QDateTime FCrediLetterDocDate;
    QString FDebtorCode, FDebtorAccountCode, FDebtorSectionCode;
    QString FCreditorCode, FCreditorAccountCode, FCreditorSectionCode;
    QString FCrediSecCode, FCrediSecQty;
    QString FCLIStateCode, FCLIStateName;
    QString FDebBaseAcc, FDebBaseSec;
    QString FCredCollateralAcc, FCredCollateralSec;
    double FDealPaySum = 0;
    QString FDealPayCurr;
    std::vector<TSecurity> FDebiSecurityList;
};

// The automatic processing of an imported document (the import's
// post-processor): the letter's code always; with CRDDL_AUTO_PROCESS on the
// deal documents, letters and reports on the deals' orders.
void AutoProcessCrediDocument(int docId);
// The orders of the deal's step.
void MakeCrediDealOrders(int dealDocId, int step);
// The codes the accepted version of a received contract or agreement
// addressed to the participant is to bear; False for any other document.
bool GetRepoAcceptInfo(int tranzitDocId, TRepoAcceptInfo& info);
