#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

#include <libxml/tree.h>

class TXMLDocHelper;

// One security of an order or of a deal's collateral: its code and its
// quantity as the source document writes it.
class TSecurity
{
public:
    TSecurity(QString code, QString quantity) : Code(std::move(code)), Quantity(std::move(quantity)) {}
    QString Code;
    QString Quantity;
    bool FUpdateFlag = false; // marked while a stored list is compared with this one
};

// A depository order that the deal processing writes itself, as the exchange
// batch the order loader takes in: declared Windows-1251, one document of the
// version of the type's active format, the header, the body of the order's
// form. The text is built with the XML library, so every value reaches the
// file as text whatever characters it holds.
class TOrderBase
{
public:
    virtual ~TOrderBase() = default;

    // The whole batch.
    QString CreateXML() const;
    // The ORDER_HEADER element alone.
    QString CreateHeader() const;

    std::vector<TSecurity>& SecurityList() { return FSecurityList; }
    const std::vector<TSecurity>& SecurityList() const { return FSecurityList; }

    QString FContrDId;   // the order's number; empty: the next ORDER_NUM value
    QString FOrderTypeId; // "16", "16/1", "70" ...
    QDateTime FExecuteDate;
    QDateTime FExpiratDate;

protected:
    // The body element of the order's form, appended to the document element.
    virtual void WriteBody(TXMLDocHelper& xml, xmlNodePtr document) const = 0;
    // "securities" with a "security" (security_c, security_q) for each.
    void WriteSecurities(TXMLDocHelper& xml, xmlNodePtr body) const;
    // The element, only when the value is not empty.
    static void WriteOptional(TXMLDocHelper& xml, xmlNodePtr body, const char* name, const QString& value);

private:
    void WriteHeader(TXMLDocHelper& xml, xmlNodePtr document) const;

    std::vector<TSecurity> FSecurityList;
};

// A transfer of securities (form MF010).
class TOrderMF010 final : public TOrderBase
{
public:
    QString FDepAccC, FSecC, FDeponentC, FCorrAccC, FCorrSecC, FCorrCode, FBaseOn, FBasedNumb;
    QDateTime FBasedDate;
    QString FDealReference;
    QDateTime FDateDeal;
    QString FPackReference, FPackOrderNum, FPackOrderCount, FAutoBorr;

protected:
    void WriteBody(TXMLDocHelper& xml, xmlNodePtr document) const override;
};

// A transfer with a payment leg to or from a counterparty (form MF170).
class TOrderMF170 final : public TOrderBase
{
public:
    QString FDepAccC, FSecC, FCorrAccC, FCorrSecC, FDealNum;
    QDateTime FDealDate;
    QString FConCode, FSenAcc, FSenBic, FRecAcc, FRecBic, FPaySum, FPayCurr, FAddInfo, FFInstruction;
    QString FPackReference, FPackOrderNum, FPackOrderCount;

protected:
    void WriteBody(TXMLDocHelper& xml, xmlNodePtr document) const override;
};

// The cancellation of an order already registered (form GF070).
class TOrderGF070 final : public TOrderBase
{
public:
    QString undo_reg_n;  // the registration number of the order cancelled
    QDateTime undo_date; // its registration date
    QString undo_type;   // its order type

protected:
    void WriteBody(TXMLDocHelper& xml, xmlNodePtr document) const override;
};
