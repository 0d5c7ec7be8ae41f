#pragma once

#include "core/Singleton.h"

#include <QString>

#include <map>

// Orders a participant (the entrustor) sends to the depository through
// another participant (its attorney, "postman" in the code). The entrustor's
// exporter packs such an order, with its signature attached, as "order.zip"
// of a transit document addressed to the attorney; on the attorney's
// workstation ProcessTrztDoc takes every order of that package into the
// database as an order ready to send, countersigned, and SetTrztDocStatus
// marks the transit document sent once all its orders have gone.
//
// Settings: control rows SYS/ATTORNEY_SENDING ("YES"/"NO") and SYS/ATTORNEY_CODE.
// Database work runs on the calling thread's DU.
class TAttorneyOrderProcessor : public TSingleton
{
    friend class TSingleton;

public:
    static TAttorneyOrderProcessor& Instance() { return TSingleton::Instance<TAttorneyOrderProcessor>(); }

    // Sending through an attorney is switched on; the setter stores it at once.
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    // The attorney's participant code; the setter stores it at once.
    const QString& PostmanCode() const { return FPostmanCode; }
    void SetPostmanCode(const QString& Value);
    // This workstation's participant is the attorney (codes compared ignoring case).
    bool AmIPostman() const;
    // The name of the package file in the attorney's transit document.
    static QString OrderPackageFileName() { return QStringLiteral("order.zip"); }

    // Entrustor side: the order goes through the attorney. An order 70 does
    // when the order it cancels went through a transit document; another order
    // type of the account-query table when its depo account is an own account
    // managed by the attorney; any other type never.
    bool IsAttorneyOrder(int ADocId);
    // Attorney side: takes the orders of a received transit document's
    // "order.zip" into the database (status SEND, both signatures), or leaves
    // the transit document in PMERROR with the reason and raises. Documents
    // that are no such package are left alone.
    void ProcessTrztDoc(int ADocId);
    // Attorney side, for an order just sent: its transit document becomes
    // PMSENT once none of the transit document's orders is unsent.
    void SetTrztDocStatus(int ADocId);

    // The account query of an order type (":P0" the order's doc_id); empty for
    // a type the attorney does not take by account.
    QString AccountQuery(const QString& orderTypeId) const;

private:
    TAttorneyOrderProcessor();

    bool IsAttorneyCancellation(int ADocId);
    void CheckEntrustor(int tranzitDocId);
    void TakeOrdersOfPackage(int ADocId, int fileId, const QString& fileName);
    void TakeOrder(int ADocId, const QString& orderFile);
    void RestoreStatusBeforeError(int ADocId);
    void MarkPackageError(int ADocId, const QString& message);

    std::map<QString, QString> FCheckOrderList;
    QString FPostmanCode;
    bool FActive = false;
};

// The processor of the process.
TAttorneyOrderProcessor& GetAttorneyOrderProcessor();
