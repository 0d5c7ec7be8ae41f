#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The rules of the later obligation and deal orders over plain values: the
// deal group of the collateral service (looked up in two directories), the
// deal's registration number that may stand for the obligation's reference
// and group, the pool of deal orders, the deal's UTI and who made it, and the
// period of a money withdrawal with its amount. The pages gather the values,
// declare and report what these answer on their controls.

// --- the deal group ---

// The dialog of the deal-group edit: the active groups of the collateral service.
inline constexpr const char* kObligationDealGroupSql =
    "select agreem_rule_code code, agreem_rule_name name, 'Группы сделок СУО' ref_name\nfrom suo_agreem_rule\n"
    "where in_use = 'Y'\norder by agreem_rule_code";
inline const QString kObligationDealGroupCaption =
    QStringLiteral("Группа сделок СУО (код способа обслуживания ГС в КВБ)");
inline const QString kObligationNotFound = QStringLiteral("Значение не найдено в справочнике");

// The name of an active general-agreement type of the code, which the group
// edit also takes; empty when there is none. The code is bound, never written
// into the statement, so any text typed finds at most its own row.
QString ObligationAgreementName(const QString& code);
// An active code of either directory: a general-agreement type or a deal group.
bool ObligationDealGroupKnown(const QString& code);

// --- the deal's registration number ---

// Digits only; an empty number passes.
bool ObligationRegNoValid(const QString& regNo);

// The versions whose obligation may be named by the registration number.
enum class TObligationIdent { Change185, Creditor1854, Replace18Z };

// The checks declared by the values: which of the group and the reference are required.
struct TObligationIdentChecks
{
    bool groupRequired = false;
    bool referenceRequired = false;
};
TObligationIdentChecks ObligationIdentChecks(TObligationIdent version, const QString& regNo,
                                             const QString& reference);

// One error of a check with the fields at fault, named by their columns.
struct TObligationError
{
    QString text;
    QStringList columns;
};
// The errors naming the obligation, in the order they are reported; the
// group's caption names it in the creditor's text, groupKnown tells whether
// a given group is in either directory.
std::vector<TObligationError> ObligationIdentErrors(TObligationIdent version, const QString& regNo,
                                                    const QString& reference, const QString& group,
                                                    bool groupKnown);

// 18/Y: a securities line's group that neither directory knows.
QString ObligationLineGroupError(const QString& security, const QString& group);

// --- the pool of deal orders ---

struct TDealPool
{
    QString reference = QString();
    // The pool type's shown text (empty, "DCR" or "RCD").
    QString type = QString();
    QString orderNum = QString();
    QString orderCount = QString();
};
// The pool's errors in the order they are reported; the columns are pool_reference,
// pool_type, pool_order_num and pool_order_count.
std::vector<TObligationError> DealPoolErrors(const TDealPool& pool);

// --- the deal's UTI ---

struct TDealUti
{
    QString uti = QString();
    QString genCode = QString();
    QString genLei = QString();
    QString genName = QString();
};
struct TDealUtiRequired
{
    bool uti = false;
    bool genCode = false;
    bool genLei = false;
    bool genName = false;
};
TDealUtiRequired DealUtiRequired(const TDealUti& values);

// --- the money withdrawal's period ---

// What the period leaves of the amount: given for a single withdrawal of an
// editable order only; a daily one has neither amount nor currency and is
// always at the end of the day.
struct TWithdrawalPeriodState
{
    bool amountEnabled = false;
    // The amount and currency emptied and on_finish set 'Y' (the body being edited).
    bool clearAmount = false;
};
TWithdrawalPeriodState WithdrawalPeriodState(const QString& period, bool editable, bool editing);

// The amount and its currency go together: which of them is required.
struct TWithdrawalAmountChecks
{
    bool amountRequired = false;
    bool currencyRequired = false;
};
TWithdrawalAmountChecks WithdrawalAmountChecks(const QString& amount, const QString& currency);

// The amount's typing: no signs, 13 digits before the separator and 2 after.
inline constexpr int kWithdrawalAmountDigits = 13;
inline constexpr int kWithdrawalAmountDecimals = 2;
bool WithdrawalAmountKeyIgnored(const QString& keyText);
