#pragma once

#include "core/text/Bcd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

// The decisions of the Federal Treasury extract's pages, kept apart from the
// windows: the amounts (stored as texts, computed as exact decimals), the
// totals of the operations, the filling of an operation from its type, the
// defaults of a new extract and its file name.
namespace FkExtractRules {

// --- workstation settings that carry values from one extract to the next ---
inline constexpr char kLastAccount[] = "4FKOTCHLastAccount";
inline constexpr char kLastAccountName[] = "4FKOTCHLastAccountName";
inline constexpr char kLastExecutorName[] = "4FKOTCHLastExecutorName";
inline constexpr char kLastExecutorPhone[] = "4FKOTCHLastExecutorPhone";
inline constexpr char kLastCorrAccount[] = "4FKOTCHLastCorrAccount";
inline constexpr char kLastOperationType[] = "4FKOTCHLastOperationType";
inline constexpr char kLastSeparateAccount[] = "4FKOTCHLastSeparateAccount";
inline constexpr char kLastDepositDocNum[] = "4FKOTCHLastDepositDocNum";
inline constexpr char kLastDepositDocDate[] = "4FKOTCHLastDepositDocDate";

// The receiver every extract goes to.
inline constexpr char kReceiverId[] = "TRROSKAZNA01";
inline constexpr char kReceiverName[] = "Казначейство России";

// --- amounts ---
// The stored text as a decimal: group separators and blanks dropped, the last
// "," or "." taken as the decimal point; none for an empty or non-numeric text.
std::optional<TBcd> AmountOf(const QString& text);
// The text an amount is stored as: "." and two decimals ("1400.00", "-5.10").
QString StoredAmount(const TBcd& value);
// The text an amount edit shows: the stored value in groups of three digits
// (FormatThousands) with two decimals; empty for a text that is no number.
QString ShownAmount(const QString& stored);

// --- operations and totals ---
struct TOperation
{
    QString lineCode; // "KA" placement, "DR" return
    QString operSum;  // the stored text
};

struct TTotals
{
    int records = 0;
    TBcd debit;      // the returns (DR)
    TBcd credit;     // the placements (KA)
    TBcd outBalance; // incoming + credit - debit
};

// Every operation counts; a sum that is no number, or an operation of another
// code, counts in neither total. An incoming balance that is no number is 0.
TTotals Totals(const QString& inBalance, const QVector<TOperation>& operations);

// A non-empty outgoing balance below zero.
bool NegativeBalance(const QString& outBalance);

// --- operation types ---
struct TOperationType
{
    const char* item;     // the drop-down's text
    const char* lineType; // what line_type stores
    const char* code;     // line_code
    const char* kbk;      // the standard budget classification code
    const char* purpose;  // template: %1 the contract date as shown, %2 its number
};

// The two types, placement first.
const QVector<TOperationType>& OperationTypes();
// The type line_type stores (or the drop-down's item text); nullptr when none.
const TOperationType* OperationTypeOf(const QString& lineTypeOrItem);

// What choosing a type does to the operation's fields.
struct TOperationFill
{
    QString lineCode;
    QString kbk;
    // Set only when the purpose is to be written.
    std::optional<QString> purpose;
};

// The state of an operation the type selection starts from.
struct TOperationState
{
    QString lineCode;
    QString kbk;
    QString depDocNum;
    QString depDocDateShown; // the contract date as its edit shows it
    bool purposeEdited = false; // the purpose belongs to the user
};

// The code is the type's; the classification code becomes the type's when it
// is empty or a standard one (a hand-typed one stays); the purpose is filled
// from the template unless the user owns it. A null type changes nothing.
TOperationFill FillForType(const TOperationType* type, const TOperationState& state);
// The purpose of the type's template for the contract; empty for no type.
QString Purpose(const TOperationType* type, const QString& depDocDateShown, const QString& depDocNum);

// --- the extract row ---
// The settings a new extract takes from the previous one.
struct TCarried
{
    QString account;
    QString accName;
    QString executorName;
    QString executorPhone;
};

// The file name: sender name, select date (yyyy_mm_dd) and document date and
// time (yyyy_mm_dd_hh_nn) joined by "_", without \ / : * ? " < > |, blanks
// as "_", cut to 92 characters, then ".xml".
QString FileName(const QString& senderName, const QDate& selectDate, const QDateTime& docDate);
// The name saved: ".xml" appended unless it already ends so (exact case).
QString NameOnSave(const QString& docName);
// A name holding any of \ / : * ? " < > |.
bool HasForbiddenChars(const QString& name);
// A non-empty value of another length than the field's.
bool WrongLength(const QString& value, int length);

// The columns and values of a new extract row, in the order they are set.
QList<QPair<QString, QVariant>> NewExtractRow(int tranzitDocId, const QDateTime& now, const QString& ownCode,
                                              const QString& ownName, const TCarried& carried);

// A document made of ready files needs exactly one.
inline constexpr char kOneFileRequired[] = "Документ должен содержать один файл.";
// False when the file table is in use and does not hold exactly one file.
bool FileCountValid(bool fileTableInUse, int fileCount);

} // namespace FkExtractRules
