#pragma once

#include "editing/frames/OrderDocBaseRules.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the registrar's owner-list pages decide over plain values: when the
// manual entry stands aside for the files of the transit page, the checks
// of the linked messages, the issuer and the fund, and the lookups.

// The manual entry is neither checked nor editable when the document has
// no transit file page or that page holds files: the list then travels as
// those files.
bool ManualEntryStandsAside(bool hasTransitFilePage, bool transitPageHoldsFiles);

// The page's state on entering it: disabled while the transit page holds
// files, enabled otherwise; unchanged (nullopt) for a read-only document or
// one without a transit file page.
std::optional<bool> PageEnabledOnEnter(bool readOnly, bool hasTransitFilePage, bool transitPageHoldsFiles);

// An issue of a page: its text and the field it is shown on.
struct TRegisterPageIssue
{
    QString text;
    QString field;

    bool operator==(const TRegisterPageIssue&) const = default;
};

// Exactly one of the linked numbers empty names that one.
std::optional<TRegisterPageIssue> LinkedMessageIssue(const QString& linkedOutDocNum, const QString& linkedInDocNum);

// "Список / изменения" on an editable document wants the message function first.
bool NeedsDestination(bool readOnly, const QString& messageFunction);
extern const QString kNeedDestinationText;

// The issuer lookup: the issuers of the receiver's transfer-agent contracts
// and securities when the document names a receiver, else every issuer.
TBoundSql IssuerLookupSql(const QString& receiver);
// The message functions a registrar's list may have.
extern const QString kMessageFunctionSql;

// The transfer-agent error, the issuer's name shortened to keep it within
// 255 characters.
QString TransferAgentIssuerText(const QString& issuerCode, const QString& issuerName, const QString& registrarCode);

extern const QString kAccountHolderRole;
extern const QString kAccountHolderDocsText;

// --- the second version ---

// The fund units of the issuer or management company named by its FCSM code
// and its OGRN, either of them when only one is given.
TBoundSql FundLookupSql(const QString& fcsmCode, const QString& ogrn);

// The first rest whose rules number is not the fund's, -1 when all are; no
// rules number entered checks nothing.
int FirstRestWithOtherRules(const QStringList& restRulesNumbers, const QString& fundRulesNumber);
extern const QString kRulesNumberMismatchText;

// The issuer or management company needs its FCSM code or its OGRN.
std::optional<TRegisterPageIssue> IssuerIdentityIssue(const QString& fcsmCode, const QString& ogrn);
