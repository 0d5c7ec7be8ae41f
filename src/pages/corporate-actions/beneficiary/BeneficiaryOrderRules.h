#pragma once

#include "core/text/Bcd.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

// The rules of the corporate-action instructions that disclose beneficiaries
// and their intermediaries (the answer to the depository's CA313 request, and
// the tax deduction change that shares its tables), over plain values: the
// event and option type lists, how the section identifier, account and section
// constrain each other, the chain of intermediaries, the quantities' total,
// what a request fills in and what the page must agree with it on.

// A row of a fixed code list: the code and "Russian name / ISO 20022 name".
struct TCodeNameRow
{
    const char* code;
    const char* name;
};

// Table A: the 64 corporate-action event types.
std::span<const TCodeNameRow> CorporateActionEventTypes();
// Table B: the 25 option types.
std::span<const TCodeNameRow> CorporateActionOptionTypes();
// The lookup statement of a list: one select of constant rows (code, name)
// joined by union all, ordered by code.
QString CodeNameListSql(std::span<const TCodeNameRow> rows);

// --- the account: a section identifier, or an account with or without a section ---

inline constexpr int kSectionIdLength = 8;
inline constexpr int kAccountLength = 12;
inline constexpr int kSectionLength = 17;

// Which of the three must stay empty, given which are filled.
struct TBeneficiaryAccountRules
{
    bool sectionIdDisabled = false;
    bool accountDisabled = false;
    bool sectionDisabled = false;
    // Both are filled (a stored or loaded order; the page keeps the user from
    // typing both): a disabled edit is emptied, so neither is disabled and
    // the check reports each filled one that must stay empty.
    bool conflict = false;
};
TBeneficiaryAccountRules BeneficiaryAccountRules(bool accountFilled, bool sectionIdFilled);

// The text of a field that must stay empty (the disabled check's).
QString NotToBeFilledMessage(const QString& caption);
// "Необходимо указать "Идентификатор раздела" или "Номер счета депо"".
QString IdentifierOrAccountMessage();
QString SectionIdNotOwnMessage(const QString& sectionId);
QString AccountNotOwnMessage(const QString& account);
QString ClearingAccountMessage(const QString& account);
// The group code of the clearing accounts.
inline const QString kClearingAccountGroup = QStringLiteral("HHHH");

// --- the chain of intermediaries ---

// What is wrong with a chain: its numbers, read as texts sorted, must run
// 1, 2, 3 ... without gaps; its codes must be unique. An empty chain is sound.
struct TChainFaults
{
    bool numbering = false;
    bool duplicateCodes = false;
};
TChainFaults IntermediaryChainFaults(const QStringList& numbers, const QStringList& codes);
QString ChainNumberingMessage();
QString ChainUniquenessMessage();

// --- quantities ---

// The sum of the quantities' texts as exact decimals (a text that is no number counts 0).
TBcd SumOfQuantities(const QStringList& quantities);
// The largest total: as many nines as the total's edit takes digits (18).
inline constexpr int kTotalQuantityDigits = 18;
TBcd MaxTotalQuantity();
// The total's text is above the largest total.
bool TotalQuantityTooLarge(const QString& total);
// The total's text differs from the sum (as exact decimals; an empty text is 0).
bool TotalQuantityDiffers(const QString& total, const TBcd& sum);
QString TotalQuantityMismatchMessage();
QString TotalQuantityTooLargeMessage();
QString NoBeneficiariesMessage();

// --- the request being answered ---

// A date of the old zero day (30.12.1899) or none: no date.
std::optional<QDate> MeaningfulDate(const QDateTime& value);

// The twelve fields the request fills in, in the body's order.
struct TDisclosureRequestFill
{
    QString deponent;
    QString sectionId;
    QString account;
    QString section;
    QString accountEuroclear;
    QString actionType;
    QString reference;
    std::optional<QDate> fixationDate;
    QString securityCode;
    QString isin;
    QString optionNumber;
    QString optionType;
};
// The body's columns the fill sets, in its order.
QStringList DisclosureFillColumns();
// The values of the request's stored row (doc_id of a CA313 report); the
// deponent is the holder of the request's account, else of its section
// identifier. None when the request has no row.
std::optional<TDisclosureRequestFill> ReadDisclosureRequestFill(int requestDocId);

// What the page must agree with the request on.
struct TDisclosureRequestHead
{
    QString receiver;
    QString reference;
    QString actionType;
    QString account;
    QString accountEuroclear;
    std::optional<QDate> fixationDate;
};
std::optional<TDisclosureRequestHead> ReadDisclosureRequestHead(int requestDocId);

// The page's values weighed against the request, and what differs.
enum class TRequestField { Deponent, Account, AccountEuroclear, ActionType, Reference, FixationDate };
struct TRequestMismatch
{
    TRequestField field;
    QString text;
};
std::vector<TRequestMismatch> CompareWithRequest(const TDisclosureRequestHead& page,
                                                 const TDisclosureRequestHead& request);
QString RequestNotFoundMessage(const QString& number);
