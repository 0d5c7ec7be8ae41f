#pragma once

#include "documents/codes/ZeltTypesExt.h"

#include <QDateTime>
#include <QString>

// What the new-document dialog decides, apart from its widgets: how it is set
// up for each kind of new document, which order types it offers, which
// receiver and expiry a chosen type implies, what it checks on OK and the
// rows it writes.

// The set-up of one kind of new document.
struct TNewOrderSetup
{
    TDocTypeExt Subtype;
    const char* Caption;
    // The condition put into the order-type list query.
    const char* Condition;
    // The order type filled in from the start ("" for none).
    const char* PrefilledType;
    // The counter of its numbers.
    const char* Counter;
    // The noun in the receiver's and initiator's labels.
    const char* LabelNoun;
    bool ShowNumberPanel;
    bool ShowExecutionPeriod;
    bool ShowPatternName;
    // Only the depository itself may receive it.
    bool DepositoryOnly;
};

// The set-up of the kind; the order's for a kind the dialog does not make.
const TNewOrderSetup& NewOrderSetup(TDocTypeExt subtype);
// The order-type list query of the kind.
QString OrderTypeListSql(TDocTypeExt subtype);
// The receiver lookup of the kind.
QString ReceiverSql(TDocTypeExt subtype);
// True when the order type is a word of the control variable's list (words
// parted by blanks, commas or semicolons, compared without case).
bool IsTypeWithoutExecutionPeriod(const QString& orderType, const QString& list);
// The receiver a chosen order type implies: the clearing depository for the
// settlement-system types, else the depository.
QString ReceiverForType(const QString& orderType);
// The expiry of the type for the execution moment (31.12.2004 23:59:59 for
// "13/0" whatever its period).
QDateTime ExpiryForType(const QString& orderType, const QDateTime& execute, const QTime& expiryTime);

// What the user entered when pressing OK.
struct TNewOrderValues
{
    TDocTypeExt Subtype = dteOrder;
    QString OrderType;
    bool OrderTypeFound = false;
    QString Receiver;
    QString Initiator;
    QString Number;
    QDateTime CreateDate;
    bool ExecutionPeriodShown = true;
    QDateTime ExecuteStart;
    QDateTime ExecuteEnd;
    QString PatternName;
};

// The check text: one line per error ending in CR LF; empty when valid.
QString NewOrderCheck(const TNewOrderValues& values);
// Writes the documents and orders rows in one transaction; the new doc_id.
// Raises, leaving no row, on any failure.
int CreateNewOrderRows(const TNewOrderValues& values);
// Gives the number back to the kind's counter (only while it is still the
// counter's last one); nothing for a kind without a counter.
void RollBackNewOrderNumber(TDocTypeExt subtype, const QString& number);
