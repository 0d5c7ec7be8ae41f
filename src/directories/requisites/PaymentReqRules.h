#pragma once

#include "editing/frames/OrderDocBaseRules.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The decisions of the payment requisite dialogs of order 07 over plain
// values: what OK finds in a ruble or a currency set, the question that
// offers to correct it, the fixing date and KPP the destination "05" keeps in
// the additional information, the lookup that makes the KPP required, the
// section lookup of a securities line and what a securities line lacks.

// The destination whose ruble sets carry the register fixing date and the KPP.
inline const QString kFixingDateDestination = QStringLiteral("05");
// The issuer whose securities make the KPP of a ruble set required.
inline const QString kKppIssuer = QStringLiteral("MS0093900000");
// The width of a KPP.
constexpr int kKppLength = 9;

// The texts of a ruble set as OK reads them (untrimmed, as the edits hold them).
struct TRublePaymentReqTexts
{
    QString bankName, bankBic, bankCorr, inn, payName, payAccount;
    // The fixing date edit is shown, required and empty.
    bool fixingDateMissing = false;
    // The KPP is required (a security of kKppIssuer) and its text.
    bool kppRequired = false;
    QString kpp;
};
// One finding per line, in the dialog's order; empty when the set passes.
QStringList RublePaymentReqFindings(const TRublePaymentReqTexts& set);

// The texts of a currency set as OK reads them.
struct TCurrencyPaymentReqTexts
{
    QString currency, account, inn, iin, bankBic, intermediaryBic;
};
QStringList CurrencyPaymentReqFindings(const TCurrencyPaymentReqTexts& set);

// The question of OK with findings: their list trimmed, a blank line and
// "Исправить?".
QString PaymentReqCorrectQuestion(const QStringList& findings);

// Whether the set keeps the fixing date and the KPP in add_info.
bool KeepsFixingDate(const QString& destination, bool ruble);
// "dd.mm.yyyy" + "КПП:" + the KPP.
QString FixingAddInfo(const QDate& date, const QString& kpp);
// What add_info holds for the fixing-date edits.
struct TFixingAddInfo
{
    enum TKind { Empty, Dated, Unreadable } kind = Empty;
    // The date read, or today's for an empty add_info; invalid when unreadable.
    QDate date;
    QString kpp;
};
// add_info empty gives today's date and no KPP; a text beginning with a date
// "dd.mm.yyyy" gives that date and the text from its 15th character as KPP;
// any other text is unreadable (the dialog decides what becomes of it).
TFixingAddInfo ParseFixingAddInfo(const QString& addInfo, const QDate& today);
// The warning of a read-only dialog whose add_info holds no date.
QString FixingDateUnreadableWarning();

// The count of the securities issued by kKppIssuer among the codes (any
// makes the KPP required); the codes are bound. No statement for a set
// without securities.
std::optional<TBoundSql> KppRequiredLookup(const QStringList& securityCodes);

// The section lookup of a securities line: the sections of the entered
// account, or every allowed section with its account when none is entered.
struct TSectionLookup
{
    TBoundSql sql;
    QString caption;
    // Whether the dialog shows the account column (and a chosen section
    // writes its account into the line).
    bool withAccount = false;
};
TSectionLookup PaymentReqSectionLookup(const QString& account);

// One finding of a securities line: its text and the field it is shown on
// (empty: the dialog as a whole).
struct TPaymentReqSecFinding
{
    QString text;
    QString field;
};
std::vector<TPaymentReqSecFinding> PaymentReqSecFindings(const QString& security, const QString& account,
                                                         const QString& section);
