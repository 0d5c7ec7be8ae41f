#pragma once

#include "editing/frames/OrderDocBaseRules.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the pages of the owner-list order 62, of order 63 and of the notice of
// consent decide, over plain values: the lookups of corporate actions with
// their values bound, the refusals before the owner-list editor opens, the
// findings of their checks with their texts, the values saved and the locks
// of their edits.

// A finding of a check: a warning or an error, its text and the control it
// points at (an object name of the page).
struct TOwnerListFinding
{
    bool warning = false;
    QString text;
    QString control;

    bool operator==(const TOwnerListFinding&) const = default;
};

inline const QString kPurposeNewList = QStringLiteral("NEWM");
inline const QString kPurposeChanges = QStringLiteral("AMND");
// The status of a corporate action whose primary list is not registered yet.
inline const QString kCorpActionAwaitingList = QStringLiteral("OLNEW");
// The account-type group whose accounts have sub-accounts.
inline const QString kSubAccountGroup = QStringLiteral("HHHH");
// The account-type group an order 63's account belongs to.
inline const QString kOrder63AccountGroup = QStringLiteral("LACP");
// The currency of an order 62 without a corporate action.
inline const QString kDefaultCurrency = QStringLiteral("RUB");
// The incoming number an order 62 is saved with when it has none.
inline const QString kUnknownInDocNum = QStringLiteral("UKWN");
// The workstation as the texts name it.
inline const QString kWorkstationName = QStringLiteral("ПО \"Талв\"");

// --- lookups ---

// The corporate actions known to the workstation and the security-level
// references of their notifications, each row with its type: 'DIRECT' or
// 'SECURITY'. The type names of order 62 are those of the document's format
// version; those of order 63 of any version.
TBoundSql Order62ReferenceLookup(const QString& formatVersion);
TBoundSql Order63ReferenceLookup();
// The corporate actions with their list types, for the notice of consent.
TBoundSql AsAdviceReferenceLookup();
// The notifications of the reference; nothing for an empty one.
TBoundSql NotificationLookup(const QString& reference);
// Every account of the depositor and its principals.
TBoundSql AllAccountsLookup();
// The accounts with declared, disclosable rests in the corporate action; of
// a security-level reference only those of the securities it names.
TBoundSql CorpActionAccountsLookup(int corpActionId, const QString& securityReference);
// The sub-accounts of the account.
TBoundSql AccountSectionsLookup(const QString& account);
// The sub-accounts of the account's declared, disclosable rests in the corporate action.
TBoundSql CorpActionSectionsLookup(int corpActionId, const QString& account, const QString& securityReference);
// The corporate action of the reference (or of a security-level reference
// as 'DSCL') with its record date and type, as order 63's check reads it.
TBoundSql Order63CorpActionOfReference(const QString& reference);
// The securities of v_kvb_securities among the codes and those whose whole
// security is among them.
TBoundSql SecuritiesAmongLookup(const QStringList& codes);
// The codes of a quoted, comma-separated list as the corporate-action
// services give it ("'A','B'").
QStringList UnquotedCodes(const QString& quotedList);

// --- order 62 ---

// What the order-62 page knows when it checks or opens the owner list.
struct TOrder62Facts
{
    QString purpose;          // message_function
    QString reference;        // the reference typed
    bool referenceFound = false;
    int corpActionId = -1;    // -1 without a corporate action
    QString corpActionStatus; // the keep status of the corporate action's document
    bool gs161Mode = false;
    bool registerListForAccount = false; // the corporate action has a register list of the account
    bool executedNewmExists = false;     // another executed NEWM order 62 of the reference and account
    QString account;
    QString answeredNum;      // out_doc_num
    QString newestAdviceNum;  // the number of the corporate action's newest notification
    QDate newestAdviceDate;
    int restCount = 0;
};

// Why the owner-list editor does not open; a question (OK/Cancel) goes on
// when answered OK.
struct TOwnerListRefusal
{
    QString text;
    QString control;
    bool question = false;

    bool operator==(const TOwnerListRefusal&) const = default;
};
std::optional<TOwnerListRefusal> OwnerListRefusal(const TOrder62Facts& facts);

// The findings of the order-62 check after the declared checks, in order;
// the important message, when one is due, in important.
QList<TOwnerListFinding> Order62Findings(const TOrder62Facts& facts, QString* important = nullptr);

// The question before another reference is accepted: the document's
// securities missing from the new corporate action (empty: none missing).
QStringList MissingSecurities(const QStringList& documentSecurities, const QStringList& corpActionSecurities);
QString MissingSecuritiesQuestion(const QStringList& missing);
extern const QString kFrozenBlockedQuestion;
// The question before the list is built over an archived corporate action.
QString ArchivedCorpActionQuestion(const QString& reference);

// The body columns cleared when the reference names no corporate action;
// the currency becomes kDefaultCurrency.
extern const QStringList kClearedWithoutCorpAction;

// What saving writes: the initiator as owner, "UKWN" for an empty incoming
// number, and the security of the only rest (nothing with other counts).
struct TOrder62Saved
{
    QString ownerCode;
    QString inDocNum;
    std::optional<QString> codeRest;
};
TOrder62Saved Order62Saved(const QString& initiator, const QString& inDocNum, const QStringList& restSecurities);

// The edits' locks: the reference is read-only outside NEWM once the list
// holds additions or deletions; the purpose is read-only as AMND with deletions.
struct TOrder62Locks
{
    bool referenceReadOnly = false;
    bool purposeReadOnly = false;
};
TOrder62Locks Order62Locks(const QString& purpose, int countAdd, int countDel);

// "Прием распоряжений до" is red when its date (its first ten characters;
// unreadable: five days ago) lies from today to two days on.
bool EndDateUrgent(const QString& text, const QDate& today);

// The sub-account is edited only for an account of the group HHHH.
bool SubAccountEditable(const QString& account, const QString& accountGroup);

// --- order 63 ---

struct TOrder63Facts
{
    bool corpActionFound = false;
    QDateTime corpActionDate; // the corporate action's record date
    QString corpActionType;
    QDateTime fixingDate;     // the order's, null when not set
    QString typeCode;         // corp_type_code
    QString typeName;         // the type edit's found name
    QString security;         // security_code
    bool securityAmongRests = false;
    bool notificationOfOneNonShare = false; // GetCorpActionSecurityCode not empty
    QString accountGroup;     // the account's group among LACP
};
QList<TOwnerListFinding> Order63Findings(const TOrder63Facts& facts);

// --- the notice of consent ---

// Empty when the list type is VOLU; else the text of the refusal.
std::optional<QString> AsAdviceRefusal(const QString& listType);
