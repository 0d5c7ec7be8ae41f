#pragma once

#include "editing/CheckToDestination.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;

// The rules of the securities lines of one payment requisite of order 07 (a
// depo account, its section, a security, an income-payment group, an issuer
// per line) that do not need a window: how many lines a destination takes,
// the statements of the line editor's lookups with the values quoted as
// literals, the state of the section edit and the texts of the line checks.

// The participant code of the depository: an order sent to it registers the
// requisites of its clients' accounts.
inline const QString kDepositoryParticipant = QStringLiteral("KVB000000000");

// --- lines of a requisite ---

// The most lines a requisite of the destination takes: 1 for "08", else 0 (no limit).
int PayReqSecMaxEntries(const QString& destination);
// Whether one more line may be added to count lines under the limit (0: none).
bool PayReqSecCanAdd(int maxEntries, int count);
// Why the lines cannot be saved: for "08" with more than one line its text, else empty.
QString PayReqSecValidText(const QString& destination, int count);
// Whether a line's section is given without its depo account.
bool IsSectionWithoutAccount(const QString& depoAccount, const QString& section);
// The number for a new line of the requisite: one above both the highest
// number used so far and the highest pay_req_sec_id among the dataset's rows
// (as filtered) of that requisite, so that a list whose owner did not say
// what it used never repeats a line's key.
int NextPayReqSecId(int usedSoFar, const TDataSet& lines, int payReqId);

// --- lookups of the line editor ---

// The income-payment groups of the destination's securities kinds; only the
// groups and kinds in use unless the dialog is read-only.
QString SecType07LookupSQL(const QString& destination, bool readOnly);
// The depo accounts with their owners and f_payment: of the clients when the
// order goes to another receiver than the depository, of the participant's
// own branches and principals (q_contrag) when it goes to the depository.
QString DepoAccountLookupSQL(const QString& receiver);
// The sections of accounts whose type provides for payments, of the depo
// account when one is given.
QString SectionLookupSQL(const QString& depoAccount);
// The extra condition of the securities lookup: the face currency of rouble or
// of other requisites, the securities of the group when it is one of the
// destination's kinds, those of the issuer.
QString PaymentSecuritiesFilter(bool rubleRequisitions, const QString& group, const QString& destination,
                                const QString& issuer);
// The issuers of the group's securities.
QString IssuersOfGroupSQL(const QString& group);

// --- the section edit ---

enum TSectionEditState {
    sesFree,     // editable, window colour
    sesRequired, // editable, aqua
    sesReadOnly  // read-only, out of the tab order, button colour
};
// What happens to a section already entered.
enum TSectionClearing {
    sclKeep,
    sclWhileEditing, // cleared when the row is being edited or inserted
    sclClear         // cleared, the row put into edit
};
struct TSectionDecision
{
    TSectionEditState state;
    TSectionClearing clearing;
};
// Whether the section's state depends on the type of the depo account:
// destinations "06" and "07" with an account entered, a section allowed.
bool SectionNeedsAccountType(TCheckUsual sectionState, const QString& depoAccount, const QString& destination);
// The section edit by the checker's state of section_co and, where the
// account type counts, by its f_payment (an invalid value: no such account).
TSectionDecision DecideSectionState(TCheckUsual sectionState, const QString& depoAccount,
                                    const QString& destination, const QVariant& fPayment);

// --- the line editor's check ---

// A section given whose length (blanks at its ends left out) is not 17.
bool IsSectionLengthWrong(const QString& section);
// The errors of the group for the destination, the issuer given or not.
QStringList PayReqSecGroupErrors(const QString& destination, const QString& group, const QString& issuer);
