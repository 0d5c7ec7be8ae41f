#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "documents/codes/ZeltUtils.h"
#include "editing/checks/SyntaxChecker.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the registration pages decide, apart from their widgets: which panels
// a document shows, the rules of saving and of the syntax check, and the
// rules of the ISO and tax registration pages. The pages only bind these to
// their controls.

// The depository's own participant code and the clearing depository's.
inline constexpr const char* kDepositoryCode = "KVB000000000";
inline constexpr const char* kClearingDepositoryCode = "KVBCLR000000";

// The noun after "Получатель " and "Инициатор ": "распоряжения" for
// directions, "уведомления" for advices, otherwise "поручения".
QString RegFormNoun(TDocTypeExt kind);

// True when the order type is one of the words of the list (blanks, commas
// and semicolons separate them).
bool OrderTypeInList(const QString& orderType, const QString& list);

// The panels the document's status shows.
struct TRegStatusPanels
{
    bool RegNums = false;
    bool Rejected = false;
    bool AbortCause = false;
};
// By the status, then a registration number, a rejection reason or a
// non-execution reason the row holds shows its panel whatever the status.
TRegStatusPanels RegStatusPanels(TDocStatus status, bool hasRegN, bool hasRejected, bool hasAbortCause);

// The execution date in the register belongs to the crediting and debiting orders.
bool ShowsRegisterOperDate(const QString& orderType);
// The order status (PREA/NEWM) belongs to the orders 16, 16/1 and 19/x.
bool ShowsOrderStatus(const QString& orderType);
// The status may be changed (through a new order 530) once the order is registered.
bool MayChangeOrderStatus(TDocStatus status);
// The execution information of the depository is read in these statuses.
bool ReadsExecutionInfo(TDocStatus status);
// The line of the execution information: "<dd.MM.yyyy hh:mm> <text>".
QString ExecutionInfoLine(const QDateTime& infoDate, const QString& infoText);

// The values the save test needs.
struct TRegValidValues
{
    bool IsOrder = true;
    QString Number;
    bool PeriodShown = true;
    QDateTime Start;
    QDateTime End;
};
// The text that stops saving, empty when the registration data may be saved.
// numberFree is asked only when the number itself is acceptable.
QString RegValidCheckText(const TRegValidValues& values, const std::function<bool()>& numberFree);

// The controls the syntax check points at.
enum class TRegControl { Number, CreateDate, PatternName, StartDate, EndDate, Receiver, Initiator, OrderStatus };

// One result of the syntax check.
struct TRegFinding
{
    TErrorType Type = etError;
    QString Text;
    TRegControl Control = TRegControl::Number;
    bool operator==(const TRegFinding&) const = default;
};

// The values the syntax check of the registration data needs.
struct TRegSyntaxValues
{
    bool IsOrder = true;
    bool IsPattern = false;
    bool PeriodShown = true;
    QString Number;
    QDate CreateDate;
    QString PatternName;
    QDateTime Start;
    QDateTime End;
    // The order type's longest period in days; 0 or less: no longest period.
    int MaxPeriod = 0;
    QString Receiver;
    QString ReceiverCaption;
    QString Initiator;
    QString InitiatorCaption;
    QString OwnCode;
    QString OrderType;
    QString OrderStatusText;
    QStringList OrderStatusItems;
};
// The results of the registration data, in the order they are reported.
QList<TRegFinding> RegSyntaxFindings(const TRegSyntaxValues& values);

// --- the ISO and tax registration pages ---

// The kinds the ISO registration page is made for.
bool IsIsoRegKind(TDocTypeExt kind);
// An ISO instruction may be replaced while it is executed or accepted for
// processing and before its action date (never without one).
bool MayReplaceIsoInstruction(TDocStatus status, const QDate& today, const QDateTime& actionDate);

// The message types of a tax order: the depository's one and the ISO one.
struct TTaxMessageTypes
{
    QString Kvb;
    QString Iso;
};
// The types of 65/2, 65/3 and 65/3N; none for any other order type.
std::optional<TTaxMessageTypes> TaxMessageTypes(const QString& orderType);
// A tax order may be replaced once executed or accepted.
bool MayReplaceTaxOrder(TDocStatus status);

// The six columns of a related message, in the order of RelatedColumns().
const QStringList& RelatedColumns();
// The indexes of the empty columns of a partly filled related message; none
// when all of them or none of them are filled.
QList<int> MissingRelatedColumns(const QStringList& values);

// The rules of the number and receiver of an order 65/3N (number caption
// given); each is reported against the number or the receiver.
QList<TRegFinding> Order653NFindings(const QString& number, const QString& numberCaption, const QString& receiver);
