#pragma once

#include "documents/reference/CorpActionAdvice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Lookups and marks of a corporate action (ol_corp_actions with its
// notifications, rests and reports) on the calling thread's connection. Every
// value is bound; the statements take part in the caller's transaction.

// The one depo account among the corporate action's rests of type '1' whose
// second character is L or D; empty when there is none or more than one.
QString GetCorpActionSingleAccount(int corpActionId);
// The security of the corporate action's newest notification when that
// notification names exactly one security and it is not a share (issue type
// SHAR, or unknown among the depository's securities); empty otherwise, also
// without a notification.
QString GetCorpActionSecurityCode(int corpActionId);
// Stores GetCorpActionSecurityCode as the corporate action's security_code.
void SetCorpActionSecurityCode(int corpActionId);

// The corporate action with the depository's reference; -1 when there is none.
int GetCorpActionIdByReference(const QString& reference);
// The corporate action's own document; "Недействительный DocID (<id>)" with
// the corporate action's id when there is no such corporate action.
int GetCorpActionDocId(int corpActionId);
// The corporate action's reference; empty when there is none.
QString GetCorpActionReference(int corpActionId);

// Adds (add true) or removes the mark CALC_ACC with the account on the
// corporate action's document: the accounts whose registered list is to be
// loaded from their newest register report.
void SetCorpActionCalcAcc(int corpActionId, const QString& accountCode, bool add);
// Stores the number and date of the report the corporate action was last
// brought up to date from; a null date is stored as NULL.
void SetCorpActionReportNum(int corpActionId, const QString& reportNum, const QDateTime& reportDate);


// Where a report stands among the reports of the corporate action for the
// account (all accounts when empty): those answering its owner-list orders
// (order 62 and 63), those naming its reference with a form of GS610, MA101 or
// a registered-list form, and its notifications; forms GS001, GE062 and GS610
// do not count.
enum TLastReportAnswer {
    lrKnownButNewerExists = 0, // a newer report is stored and this one is among them
    lrNewerExists = 1,         // a newer report is stored and this one is not
    lrNewest = 2               // no report newer than this one is stored
};
int GetLastReportId(int corpActionId, const QString& accountCode, qint64 reportId);

// The report forms whose reports carry the registered owner list as XML.
class TReportWithXmlRegister
{
public:
    // "GS062", "IS062" and "GS070", in this order.
    static const QStringList& Forms();
    // The forms, each in single quotes, joined by "," without blanks.
    static QString ListReport();
    // True for one of the forms (exact comparison).
    static bool IsReportWithXmlRegister(const QString& reportForm);
};

// --- the corporate action of a document and of an order 62 ---

// The reference of a corporate-action document; "Недействительный DocID
// (<id>)" when the document is no corporate action.
QString GetCorpActionReferenceByDocId(int docId);
// The depository's reference an order 62 answers; empty when none.
QString GetOrder62CorpActionReference(int docId);
// The corporate action an order 62 answers; -1 when none.
int GetOrder62CorpActionId(int docId);
// True when the document has an order-62 header row.
bool IsOrder62Document(int docId);
// The corporate action's payment currency, trimmed; the DocID error with the
// corporate action's id when there is no such corporate action.
QString GetCorpActionCurrencyCode(int corpActionId);
// True when the corporate action's document carries a CALC_ACC mark.
bool CorpActionHasCalcAcc(int corpActionId);

// --- the newest notification of a corporate-action document ---

// True when the newest notification came with a report of form GS161.
bool IsCorpActionAdviceGS161(int corpActionDocId);
QString GetCorpActionAdviceNum(int corpActionDocId);
QDateTime GetCorpActionAdviceDate(int corpActionDocId);

// --- rests and register lists of a corporate action ---

// True when the corporate action's document has a register list of the account.
bool CorpActionHasRegisterList(int corpActionId, const QString& accountCode);
// The security codes of the corporate action's rests, each in single quotes,
// joined by "," without blanks, repeats kept; empty when none.
QString GetCorpActionRestSecurities(int corpActionId);
// True when one of the corporate action's rests is of exactly that security.
bool CorpActionHasRestSecurity(int corpActionId, const QString& securityCode);
// True when the account has a declared rest (type '1') whose disclosure is
// not waived (provision other than 'N').
bool CorpActionAccountHasRests(int corpActionId, const QString& accountCode);
// As GetCorpActionSingleAccount, among the declared rests of the securities
// that the notification names with that security reference.
QString GetCorpActionSingleAdviceAccount(int corpActionId, const QString& securityReference);
// The number and date of the report the corporate action was last brought up
// to date from: True, with both, when the corporate action has one of them;
// False, the outputs untouched, otherwise.
bool GetCorpActionReportNum(int corpActionId, QString& reportNum, QDateTime& reportDate);

// --- orders 62 ---

// True when another order 62 for the same reference and account as this one,
// with message function NEWM, has been executed.
bool ExistsExecutedOrder62(int docId, const QString& accountCode);
