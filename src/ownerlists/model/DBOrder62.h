#pragma once

#include "documents/codes/BankPropUtil.h"
#include "documents/codes/RegDocGroups.h"
#include "ownerlists/model/Order62Kinds.h"
#include "ownerlists/model/Order62Sets.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <limits>
#include <memory>

class TDataSet;
class TDataSetClone;
class TIndexList;
class TKVBADOClientDataSet;
class TINNComparator;
class TKVBClientDataSet;
class TManualEdit;
class TSecurityNamesCash;
class TXMLOrder62FormatCheck;

// The datasets the REESTR08 page hands to the REESTR08 writers: the transit
// header and the account holder's details and documents.
class TRESTRHeader
{
public:
    TDataSet* MainTable = nullptr;
    TDataSet* AccountHolderTable = nullptr;
    TDataSet* AccountHolderDocumentTable = nullptr;
};

// The working copy of one owner-list document (an order 62, the REESTR08 list
// of a transit document, or a corporate action's own list): its sixteen row
// sets (Order62Sets.h) read when the object is made, changed in memory and
// written back whole by UpdateChange. Each detail set shows the rows of its
// master's current row; each set has a clone cursor over all its rows, which
// leaves the user's position and those restrictions alone. New rows take their
// keys from the id counters named like the key columns. Main thread (the
// thread whose connection it was made on).
// A slice of an owner list's shareholders by their ids (after < id <= upTo),
// with what hangs on them: a writer walks a list of any size page by page.
struct TShareholderWindow
{
    int after = std::numeric_limits<int>::min();
    int upTo = std::numeric_limits<int>::max();
};

class TDBOrder62
{
public:
    // Reads the document (the rows of one depo account's lists when one is
    // given; the section is only kept), the shareholders of the window only
    // (the register lists and rests whole). A database error propagates.
    TDBOrder62(int docId, const QString& accountCode = QString(), const QString& sectionCode = QString(),
               TShareholderWindow window = {});
    ~TDBOrder62();
    TDBOrder62(const TDBOrder62&) = delete;
    TDBOrder62& operator=(const TDBOrder62&) = delete;

    // The row set of that index, and a second cursor over all its rows, read
    // again when the rows changed since it was last asked for: take it from
    // here each time it is walked.
    TKVBADOClientDataSet& tbl(int set) const;
    TDataSetClone& tblClone(int set) const;
    TKVBADOClientDataSet& tblRegisterList() const { return tbl(o62RegisterList); }
    TKVBADOClientDataSet& tblShareholders() const { return tbl(o62Shareholders); }
    TKVBADOClientDataSet& tblSecBalances() const { return tbl(o62SecBalances); }
    TKVBADOClientDataSet& tblOrderRest() const { return tbl(o62OrderRest); }
    // The sixteen in index order.
    QList<TKVBClientDataSet*> DataSets() const;

    int DocId() const { return FDocId; }
    const QString& AccountCode() const { return FAccountCode; }
    const QString& SectionCode() const { return FSectionCode; }
    TRegisterListType RegisterListType() const { return FRegisterListType; }
    // The header dataset of the page that owns the object; null when none.
    TDataSet* tblOrder62() const { return FOrder62; }
    void SettblOrder62(TDataSet* header) { FOrder62 = header; }
    TRESTRHeader& RESTRHeader();
    TO62Destination Destination() const { return FDestination; }
    void SetDestination(TO62Destination destination) { FDestination = destination; }
    QString DestinationStr() const { return DestinationToStr(FDestination); }
    void SetDestinationStr(const QString& text) { FDestination = StrToDestination(text); }
    // The document's format version, read once; empty without a document.
    QString XMLVersion();
    // A corporate action's order 62 in a format after 2.
    bool IsModern62Order();
    TRegisterListCategory CurrentRegisterListCategory() const;
    int CorpActionId() const { return FCorpActionId; }
    // An id of 0 or below is no corporate action.
    bool ThereIsCorpAction() const { return FCorpActionId > 0; }
    const QString& CorpActionReference() const { return FCorpActionReference; }
    // "doc_id", and the current shareholder's and balance's ids (-1 for none)
    // under "ol_shareholder_id" and "ol_sec_balance_id".
    TIndexList& IndexList() const { return *FIndexList; }
    TManualEdit& ManualEdit() const { return *FManualEdit; }
    // Restored or re-created shareholders get a code made of their directory
    // code and their new id.
    bool ChangeShareholderCode() const { return FChangeShareholderCode; }
    void SetChangeShareholderCode(bool on) { FChangeShareholderCode = on; }
    // A new currency requisite row is a ruble one ("R") unless set ("C").
    bool CurrencyBankProps() const { return FCurrencyBankProps; }
    void SetCurrencyBankProps(bool on) { FCurrencyBankProps = on; }
    // Fired after a shareholder is added or deleted.
    std::function<void()> OnShareholdersCountChange;

    // Writes every pending change of the sixteen sets in one transaction (the
    // caller's savepoint when one is open): deletions details first, then
    // inserts and updates masters first. A refused row rolls everything back,
    // every change stays pending and "Проблемы с обновлением CDS данных. \n" +
    // the reason is raised. Quantities are decimal texts and go as they are;
    // one longer than its column is such a refused row.
    void UpdateChange();
    // Posts every pending edit and marks the document changed.
    void Post();
    // Discards every pending change.
    void CancelChange();
    bool Modified() const;
    void SetModified(bool modified) { FModified = modified; }
    // The change log position of each set, in set order; restoring undoes every
    // change made after it and keeps those made before.
    QVector<int> SaveDataPoints();
    void RestoreDataToPoints(const QVector<int>& points);
    // Pending edits posted and bound controls left alone for bulk changes; the
    // details keep following their masters. Pair them.
    void DisableControls();
    void EnableControls();

    // A new id of the set's key counter.
    static int NewId(int set);
    // Makes every detail show its master's current row's children again.
    void FollowMasters();

    // --- register lists and shareholders ---
    void AddRegisterList(TRegisterListCategory category);
    void AddShareholder(TShareholderCategory category, bool postData = true);
    // Raises "TDBOrder62.CopyShareholder: Отсутствуе исходная запись" without a
    // current shareholder.
    void CopyShareholder(TShareholderCategory category);
    // The current shareholder with every row under it.
    void DeleteShareholder();
    void DeleteOneRegisterList();
    void DeleteRegisterList();
    // Every list, every rest and the header's rows when a header is attached.
    void DeleteFullOrder();
    // The first list of that category, added when there is none.
    void LocateToDefaultRegisterList(TRegisterListCategory category);
    bool ShareHolderExists();
    // A zero balance of the current shareholder for every rest he has none of
    // (nothing when he has as many balances as there are rests).
    void ShareholderRefreshRest();
    // A zero balance of the rest's security for the current shareholder.
    void AppendOneSecurityToSecBalance(const TDataSet& rest, bool mustPost);

    // --- the corporate action, its rests and the totals (DBOrder62Rests.cpp) ---
    // A new id forgets the corporate action's own list; 0 or -1 is none.
    void SetCorpActionId(int corpActionId);
    void SetCorpActionReference(const QString& reference) { FCorpActionReference = reference; }
    // Off forgets the corporate action; either way the payment from the
    // nominee is taken anew for the current shareholder.
    void SetThereIsCorpAction(bool on);
    // The corporate action's document; -1 without one.
    int CorpActionDocId();
    bool PaymentFromNominee() const { return FPaymentFromNominee; }
    // The corporate action's own list, read on first use; null without one.
    TDBOrder62* CorpActionDB();
    // The security has a rest of type "1" in the corporate action.
    bool SecurityPresentsInCA(const QString& securityCode) const;
    // The account's rest of the security in the corporate action; 0 when none.
    QString GetSecurity61Rest(const QString& securityCode, const QString& accountCode,
                              const QString& sectionCode) const;
    // The condition of the account's frozen positions of the corporate action.
    static QString FrozenRestsCondition(int corpActionId, const QString& accountCode);
    void ClearRestsFromCorpActions();
    // The rests of the account from the corporate action (of the securities of
    // one reference when given), else zero rests of the latest advice's
    // securities; the shareholders then get a balance for every rest. With
    // removeAbsentRest the balances of a security left without a rest go
    // (those of a security with one keep their quantities); without it none.
    void RefreshRestsFromCorpActions(const QString& accountCode, const QString& securityReference, bool clearFrozBlock,
                                     bool removeAbsentRest = true);
    // Without clearFrozBlock the blocked and frozen rows stay; with
    // removeAbsentRest every balance of a security without a rest goes.
    void RefreshSecurityAfterChandeCorpAction(bool removeAbsentRest, bool clearFrozBlock);
    // The four counts of shareholders and the added, deleted and remaining
    // quantity of every rest; a quantity beyond 18 integer digits raises.
    void CalcTotal(int& countAdd, int& countDel, int& countAddWithoutCHN, int& countDelWithoutCHN);
    // "<code> <total>" of every rest, joined by ", ", into the header's
    // total_rest when it differs from what is stored there.
    void RefreshTotalRest();

    // --- rests from the list itself or a DBF file, and finding securities (RestsFromOrder62.cpp) ---
    // The rests made anew, with zero quantities, from the securities of the
    // list's balances (a list read from a file); names from the corporate
    // action's latest advice, else from the securities directory, which also
    // gives the codes of securities known only by registration number, to
    // the rests and to every balance without a code. The totals follow.
    void RefreshRestFromOrder62();
    // The same rests made for a stored order 62 by statements over its stored
    // rows, so that a list of any size is never read into memory: the rests
    // replaced, the codes given to the balances, the totals counted and all
    // of it written at once, as RefreshRestFromOrder62 and UpdateChange leave
    // them (a fresh rest has nothing opened, so the destination changes
    // nothing). A quantity beyond 18 integer digits raises, as does a
    // database error; the caller's transaction keeps or drops the whole.
    static void RefreshStoredRestsFromOrder62(int docId);
    // A rest of zero quantities of a security of a DBF owner list (no date when regDate is null).
    void AddRestFromDBF(const QString& securityCode, const QString& regNum, const QDate& regDate,
                        const QString& secClass, const QString& secCat);
    // Leaves the rests' cursor on the first rest of the security: by code when
    // both have one, else by registration number, class and category.
    bool FindSecurityFromOrderRest(const QString& securityCode, const QString& stateRegNum, const QString& secClass,
                                   const QString& secCat);
    // Leaves the current shareholder's balances on the first of the security:
    // by code alone when a code is given, else by number, class and category.
    bool FindSecurityFromSecBalances(const QString& securityCode, const QString& stateRegNum,
                                     const QString& secClass, const QString& secCat);
    // The short name of a security of the rests (of the corporate action's
    // rests for a corporate action's own list); empty when unknown.
    QString GetSecurityName(const QString& securityCode) const;

    // --- the format's field rules (formatcheck/DBOrder62FormatCheck.cpp, in the
    // owner-lists library with the check framework) ---
    // The rules of the corporate action's latest advice (none without a
    // corporate action), read again only when that advice changes.
    TXMLOrder62FormatCheck& FormatCheck();
    // Empties the fields that the format does not use for the current
    // shareholder's kind; True when one of them held a value.
    bool ClearDisabledFieldListShareholder();
    // The owner-list texts of the required, desired and not-used checks, and
    // the default ones back (see ShareholderErrorMessages.h).
    static void PrepareShareholderErorrMessages();
    static void SetDefaultErrorMessage();

    // --- snapshots (nested value lists, see DBOrder62Snapshots.cpp) ---
    QVariant SaveRegisterList();
    void RestoreRegisterList(const QVariant& lists);
    QVariant SaveShareholder();
    void RestoreSavedShareholder(const QVariant& holder);
    void RestoreSavedShareholderAnket(const QVariant& holder);
    QVariant SaveSecBalances();
    void RestoreSecBalances(const QVariant& balances, int personId);
    QVariant SaveBankProp();
    void RestoreBankProp(const QVariant& bankProp);

    // --- owners copied in from the directory of owners (DBOrder62FromDirectory.cpp) ---
    // The kind of bank requisites the list takes: ruble for a REESTR08 list,
    // else by the corporate action's currency (the document's without one):
    // empty, "RUB" and "RUR" are ruble, any other a currency.
    TBankPropType BankPropType();
    // "RUB" for a REESTR08 list; else the header's trimmed currency_code (the
    // stored one when no open header is attached).
    QString CurrencyCode();
    // False only for a currency list whose current requisite row holds
    // another currency than the document's.
    bool CheckCurrencyCode();
    // The owner's questionnaire, documents, phones and codes into the current
    // shareholder, the fields the format leaves out emptied; whether anything
    // changed (False for an unknown code).
    bool CopyAnketFromDirectory(const QString& personCode);
    void CopyAddInfoFromDirectory(const QString& personCode, bool& disabledAddInfoField);
    // The owner's account data and its tax exemptions into the current
    // shareholder, left in edit for the caller.
    bool CopyAccountFromDirectory(const QString& personCode, const QString& accountType, const QString& accountCode);
    // The owner's requisites of the kind (and, but for ruble ones, of the
    // currency) bound to the account; a currency list keeps exactly one
    // requisite row under the shareholder.
    bool CopyBankPropFromDirectory(const QString& personCode, const QString& accountType, const QString& accountCode,
                                   TBankPropType bankPropType, const QString& currencyCode);
    // The owner of the code into the current shareholder; in a change list
    // only the parts the shareholder asks for.
    void CopyOnePersonIntoDocumentAndUpdateAccounts(const QString& personCode, bool& sameFldChanged,
                                                    bool& anketaProcessed, bool& accountProcessed);
    void CopyOnePersonIntoDocumentAndUpdateAccounts(const QString& personCode);
    // The current shareholder from the directory, an owner or account the
    // directory lacks written into the action protocol (ownerlists/directory).
    void CopyOnePersonIntoDocumentAndUpdateAccountsWithBugMessage();
    // Every shareholder of the codes, the user's positions kept
    // (ownerlists/directory).
    void CopyOwnerListDirectoryIntoDocumentAndUpdateAccounts(const QStringList& personCodes);
    // Whether the payee's INN may stand for the current shareholder; the
    // first call of a corporate action without advice raises.
    bool CheckInnIsEqual();

private:
    class TMasterLink;
    void OpenSets();
    void FollowAll(bool force);
    void KeepCurrentIds();
    int CurrentId(int set) const;
    // Empties the sets under the set's current row; deletes every row the set
    // shows, each with what is under it.
    void DeleteChildren(int set);
    void DeleteRows(int set);
    // Puts saved rows back as the rows the set shows, with new keys, linked to
    // masterId.
    void RestoreRows(int set, const QVariant& rows, int masterId);
    // Appends a row of saved values with a new key linked to masterId, posted;
    // its new key.
    int RestoreRow(int set, const QVariant& values, int masterId);
    void RestoreBalanceTrees(const QVariant& balances, int holderId);
    void RestoreHolderDetails(const QVariantList& holder, int holderId, bool balances);
    QVariant SaveHolderSnapshot();
    QVariant SaveBalanceSnapshot();
    void RenewShareholderCode();
    // Appends a rest linked to the document (the transit document for a
    // REESTR08 list) with a new key; the caller fills and posts it.
    void AppendRest();
    // The registration documents' group ("INDV", "LEGL" or empty) of a
    // document type, from the dictionaries read on first use.
    QString DocGroupOf(const QString& docType);

    int FDocId;
    QString FAccountCode;
    QString FSectionCode;
    TShareholderWindow FWindow;
    TRegisterListType FRegisterListType = rltO62;
    int FTransitDocId = -1;
    TO62Destination FDestination = o62dUnknown;
    int FCorpActionId = -1;
    QString FCorpActionReference;
    QString FXmlVersion;
    bool FXmlVersionRead = false;
    bool FModified = false;
    bool FChangeShareholderCode = false;
    bool FCurrencyBankProps = false;
    bool FFollowing = false;
    TDataSet* FOrder62 = nullptr;
    TRegDocGroups FDocGroups;
    std::unique_ptr<TRESTRHeader> FRESTRHeader;
    std::unique_ptr<TIndexList> FIndexList;
    std::unique_ptr<TKVBADOClientDataSet> FSets[kOrder62SetCount];
    std::unique_ptr<TDataSetClone> FClones[kOrder62SetCount];
    int FFollowed[kOrder62SetCount];
    std::unique_ptr<TMasterLink> FLink;
    std::unique_ptr<TManualEdit> FManualEdit;
    std::unique_ptr<TSecurityNamesCash> FSecurityNames;
    // Shared only to be freed where its type is known.
    std::shared_ptr<TXMLOrder62FormatCheck> FFormatCheck;
    int FCorpActionDocId = -2; // -2: not read yet
    bool FPaymentFromNominee = false;
    std::unique_ptr<TDBOrder62> FCorpActionDB;
    std::unique_ptr<TINNComparator> FINNComparator;
};

// The owner list the pages of the main thread work on; null when none is open.
TDBOrder62* CurrentDBOrder62();
void SetCurrentDBOrder62(TDBOrder62* order);
