#pragma once

#include "core/text/Bcd.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>

class TDataSet;

// What the meeting instruction pages, their lists and their editors decide,
// over plain values and the chain's tables: the three kinds of instruction
// list and the six page versions, the storage place and the proxy, the checks
// of an instruction and of a rights holder, address lines of 70 characters,
// the rights holders a registered owner gives, the registered owners' lookup,
// the bulletin's questions in label order and the vote rules.

// --- the members ---

// The list a page version embeds.
enum class TInstructionList { Instructions, NotVotedOwners, UnopenedList };

struct TMeetingInstructionMember
{
    const char* uid;
    const char* notifyType;
    int version;
    TInstructionList list;
    const char* tabCaption;
    // The text when the page holds no entry.
    const char* minEntriesMessage;
};

// The six page versions, CA041_1 .. CA043_2.
std::span<const TMeetingInstructionMember> MeetingInstructionMembers();
// The member of the page identifier; none for another one.
const TMeetingInstructionMember* MeetingInstructionMember(const QString& uid);
// The page version that shows a document of the ISO set with the schema key
// schemaId (0: none known): the second, with the foreign nominee holder, for
// the current set 5.0 (key 24) and any later one, as for a document of no
// known set; the first for the earlier sets.
int MeetingPageVersionOfSchema(int schemaId);
// The list keeps rights holders with their addresses (instructions, not voted owners).
bool ListHasRightsHolders(TInstructionList list);
// The list keeps voting details (instructions only).
bool ListHasVotingDetails(TInstructionList list);
// The name of the list's query ("InstructionsQuery", "NotVotedOwnersQuery", "UnopenedListQuery").
QString InstructionsQueryName(TInstructionList list);

// "Необходимо указать детали голосования": an instruction without voting details.
QString VotingDetailsMinimumMessage();
// "Должен быть указан Адрес": a named rights holder without an address line.
QString AddressMinimumMessage();

// --- the storage place, the proxy and several answers ---

// The storage codes offered, the empty one first.
QStringList StorageCodes();
// The BIC of the storage place is required for a central depository's code ("NCSD", "ICSD").
bool StorageBicRequired(const QString& storageCode);
// The proxies offered, the empty one first.
QStringList ProxyItems();
// Several answers to a question are allowed for a holder's proxy ("HLDR") or
// depositary receipts' owners ("DR").
bool SeveralAnswersAllowed(const QString& proxy, const QString& ownerIdent);

// --- the checks of an entry ---

// A fault found in an entry: its text and the names of the controls at fault.
struct TRuleFault
{
    QString message;
    QStringList controls;

    bool operator==(const TRuleFault&) const = default;
};

// The texts of an instruction's editor that its rules look at.
struct TInstructionEntry
{
    QString ownerIdent;
    QString orgIssuer;
    QString proxy;
    QString storageCode;
    int rightsHolders = 0;
};
// The faults of an instruction of the list, in the order they are reported.
QList<TRuleFault> InstructionFaults(TInstructionList list, const TInstructionEntry& entry);

// The texts of a rights holder's editor.
struct TRightsHolderEntry
{
    QString bic;
    QString ident;
    QString issuer;
    QString name;
    QString country;
    QString postCode;
    int addressLines = 0;
};
// The faults of a rights holder, in the order they are reported.
QList<TRuleFault> RightsHolderFaults(const TRightsHolderEntry& entry);
// The issuer of the holder's identifier is required once an identifier is given.
bool HolderIssuerRequired(const QString& ident);
// A named holder needs its country and at least one address line.
bool HolderNeedsAddress(const QString& name);

// --- addresses ---

inline constexpr int kAddressLineLength = 70;
inline constexpr int kMaxAddressLines = 5;

// The address cut into lines of 70 characters, the last one shorter; none for an empty text.
QStringList SplitAddress(const QString& address);

// --- the rights holders of a registered owner ---

// A registered owner as the account lookup gives it.
struct TRegisteredOwner
{
    int shareholderId = 0;
    QString name;
    QString address;
    QString postCode;
    QString country;
};
// One code of an owner (ol_codes): the identifier and who assigned it.
struct TOwnerCode
{
    QString id;
    QString issuer;
};
// A rights holder to be added.
struct TRightsHolderRow
{
    QString ident;
    QString issuer;
    QString name;
    QString country;
    QString postCode;
    QStringList addressLines;

    bool operator==(const TRightsHolderRow&) const = default;
};
// One holder per code with its identifier and issuer; without codes one
// holder with the owner's name (whole), country, post code and address lines,
// or none for an owner without a name.
QList<TRightsHolderRow> RightsHoldersOfOwner(const TRegisteredOwner& owner, const QList<TOwnerCode>& codes);
// The owner's codes in ol_codes, in their order.
QList<TOwnerCode> OwnerCodes(int shareholderId);

// --- the registered owners' lookup ---

// The statement and its values listing the shareholders of the owner lists of
// the meeting's corporate action: owners' accounts (type 01) for the
// instruction and not-voted lists, every other type for the undisclosed
// nominee holders; their balances of the ISIN when one is given.
QString RegisteredOwnersSql(TInstructionList list, const QString& actionIdent, const QString& isin,
                            QList<QVariant>& values);

// --- the bulletin's questions ---

struct TMeetingQuestion
{
    QString label;
    QString description;
    QString cumulative;
    QString factor;
};
// The labels' order: the part before the first point, then the part after it
// ("0" for a question), each compared as text.
bool QuestionLabelLess(const QString& a, const QString& b);
// The bulletin's questions in label order; a null cumulative mark reads "N".
QList<TMeetingQuestion> BulletinQuestions(int bulletinDocId);
// Whether the bulletin admits the ISIN to the question: the question is bound
// to it, or the bulletin binds no question to any security.
bool SecurityAdmittedToQuestion(int bulletinDocId, const QString& label, const QString& isin);
// The instruction's voting details made from the answered bulletin's
// questions, each posted with the next key, the document and the
// instruction; none when the meeting has no bulletin. The number of rows made.
int AppendVotingDetails(TDataSet& details, int docId, int instructionsId, const QString& actionIdent);

// --- the votes ---

// A voting-details row as its texts stand.
struct TVote
{
    QString label;
    bool cumulative = false;
    QString factor;
    QString forCount;
    QString againstCount;
    QString abstainCount;
};
// The sum of the three counts (a text that is no number counts 0).
TBcd VoteTotal(const TVote& vote);

// What a vote check found.
struct TVoteVerdict
{
    QStringList errors;
    // A question (or cumulative group) without a single vote.
    bool nullVote = false;
};

// The vote of the row against the rules: its admission (known by the caller),
// one answer per ordinary question unless several are allowed, the count
// against the securities on the account (0: not compared), and for a
// cumulative row the rules of its group over the instruction's rows.
// currentVote: the row is the one being edited (its group's count is checked
// on every row of the group, not only on the question's own).
TVoteVerdict CheckVote(const TVote& vote, std::span<const TVote> rows, bool several, bool currentVote,
                       const TBcd& securityCount, bool admitted);
// The cumulative rules for the current label over the instruction's rows (the
// rows that are not cumulative are passed over).
TVoteVerdict CheckCumulativeVotes(const QString& currentLabel, std::span<const TVote> rows, bool several,
                                  bool currentVote, const TBcd& securityCount);

// The vote rules on the current row of a voting-details dataset, its siblings
// the rows the dataset shows; errors go into the program's error list.
class TVotingDetailSyntaxChecker
{
public:
    // The row's vote checked (the bulletin found by the meeting identifier);
    // True when the check added no error. IsNullVote: the row (or its
    // cumulative group) has no vote.
    static bool SyntaxCheckVote(TDataSet* DataSet, bool IsAvailableSeveral, bool& IsNullVote, bool IsCurrentVote,
                                const QString& ISIN, const QString& ActionIdent, const TBcd& SecurityCount);
    // The cumulative rules on the current row, posted first when it is being edited.
    static void CheckCumulativeVote(TDataSet* DataSet, bool IsAvailableSeveral, bool& IsNullVote, bool IsCurrentVote,
                                    const TBcd& SecurityCount);
};
