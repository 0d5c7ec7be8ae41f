/*
 * Holds one owner list as a tree of client datasets, loaded by document id, and keeps the detail
 * sets on their masters' current rows. The constructor first settles the transit document and the
 * corporate action, then opens the sets, whose queries depend on the former. Afterwards a change
 * in a master set reaches FollowAll through TMasterLink, which records the master's key in
 * FFollowed and refilters the detail on it. Edits stay in the sets until UpdateChange applies them
 * or CancelChange drops them; save points allow a partial way back.
 */
#include "ownerlists/model/DBOrder62.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSetClone.h"
#include "core/data/IndexList.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/reference/CorpActionOrders.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"
#include "ownerlists/model/INNComparator.h"
#include "ownerlists/model/ManualEdit.h"
#include "ownerlists/model/SecurityNames.h"
#include "ownerlists/services/CorpActionQueries.h"

namespace {

// Not owned. The destructor resets it when the current list itself is destroyed, so the pointer
// does not outlive its object.
TDBOrder62* gCurrent = nullptr;

const QString kDocGroup = QStringLiteral("doc_group");

} // namespace

// Makes the details follow their masters' current rows, also while bound
// controls are disabled for a bulk change (the bulk changes walk details).
class TDBOrder62::TMasterLink : public IDataSetObserver
{
public:
    explicit TMasterLink(TDBOrder62& owner) : m_owner(owner) {}
    // All three events pass false, so a notification that leaves a master's key as it was
    // refilters nothing.
    void CurrentRowChanged(TDataSet&, int) override { m_owner.FollowAll(false); }
    void RowChanged(TDataSet&, int) override { m_owner.FollowAll(false); }
    void DataSetReset(TDataSet&) override { m_owner.FollowAll(false); }
    bool FollowsWhileControlsDisabled() const override { return true; }

private:
    TDBOrder62& m_owner;
};

TDBOrder62::TDBOrder62(int docId, const QString& accountCode, const QString& sectionCode, TShareholderWindow window)
    : FDocId(docId), FAccountCode(accountCode), FSectionCode(sectionCode), FWindow(window),
      FIndexList(std::make_unique<TIndexList>()), FLink(std::make_unique<TMasterLink>(*this))
{
    // CurrentId gives -1 for "no row", so -2 stands for "never followed" and differs from that
    // answer as well.
    std::fill(std::begin(FFollowed), std::end(FFollowed), -2);
    if (FDocId > 0) {
        // This has to precede OpenSets, which picks the rests' query and its document id by the
        // register list type.
        FTransitDocId = GetCurrentTranzitDocId(FDocId);
        if (FTransitDocId > 0)
            FRegisterListType = rltRestr08;
    }
    FIndexList->SetIndex(QStringLiteral("doc_id"), FDocId);
    if (FDocId > 0) {
        // The document may itself be the corporate action; otherwise the id and reference are
        // looked up through the order.
        if (GetDocType(FDocId) == dtOLCorpActions) {
            FCorpActionId = GetCorpActionIdByDocId(FDocId);
            FCorpActionReference = GetCorpActionReferenceByDocId(FDocId);
        } else {
            FCorpActionId = GetOrder62CorpActionId(FDocId);
            FCorpActionReference = GetOrder62CorpActionReference(FDocId);
        }
    }
    OpenSets();
    FManualEdit = std::make_unique<TManualEdit>(*this);
    // The names of the rests' securities follow every change of a rest.
    FSecurityNames = std::make_unique<TSecurityNamesCash>();
    FSecurityNames->Initialize(FDocId, tblOrderRest());
    tblOrderRest().AfterPost = [this](TDataSet& rests) { FSecurityNames->Initialize(FDocId, rests); };
}

TDBOrder62::~TDBOrder62()
{
    if (gCurrent == this)
        gCurrent = nullptr;
    // The names' cache goes before the rests.
    if (FSets[o62OrderRest])
        FSets[o62OrderRest]->AfterPost = nullptr;
    // The clones are built on references to the sets, so they are released while the sets still
    // exist.
    for (auto& clone : FClones)
        clone.reset();
    for (auto& set : FSets)
        if (set)
            set->RemoveObserver(FLink.get());
}

void TDBOrder62::OpenSets()
{
    const QSqlDatabase connection = ThreadDU().prior();
    for (int i = 0; i < kOrder62SetCount; ++i) {
        const TOrder62SetDef& def = Order62SetDef(i);
        auto set = std::make_unique<TKVBADOClientDataSet>();
        set->SetName(QLatin1String(def.name));
        TKVBADOQuery& query = set->Source()->Query();
        query.SetConnection(connection);
        // Only the rests switch to the transit document; the other sets of such a list are still
        // read by FDocId.
        const bool transitRests = i == o62OrderRest && FRegisterListType == rltRestr08;
        query.SetSQLText(QLatin1String(transitRests ? kOrder62TransitRestSql : def.sql));
        query.ParamByName(QStringLiteral("doc")).Value = transitRests ? FTransitDocId : FDocId;
        // The account and window parameters are looked up with FindParam because not every set's
        // query has to contain them.
        if (TParam* account = query.Params().FindParam(QStringLiteral("acc")))
            account->Value = FAccountCode;
        if (TParam* after = query.Params().FindParam(QStringLiteral("after")))
            after->Value = FWindow.after;
        if (TParam* upTo = query.Params().FindParam(QStringLiteral("upto")))
            upTo->Value = FWindow.upTo;
        query.SetUniqueTable(QLatin1String(def.table));
        set->SetKeyFields({QLatin1String(def.key)});
        if (def.storedLink)
            set->SetRenamedFields({QLatin1String(def.storedLink), QLatin1String(def.link)});
        set->Open();
        // Assigned after Open, because KeepCurrentIds reads the shareholder and balance sets
        // through FSets, and those slots may still be null while the sets are being opened.
        set->AfterScroll = [this](TDataSet&) { KeepCurrentIds(); };
        FSets[i] = std::move(set);
    }
    tbl(o62Blocked).OnNewRecord = [](TDataSet& d) {
        d.FieldByName(QStringLiteral("blocked_category")).SetValue(QStringLiteral("BLK"));
    };
    tbl(o62Frozen).OnNewRecord = [](TDataSet& d) {
        d.FieldByName(QStringLiteral("blocked_category")).SetValue(QStringLiteral("FRZ"));
    };
    // A shareholder's requisites are no directory person's: the directory's
    // requisite code stays an empty text, which the column must hold.
    tbl(o62BankProps).SetEmptyStringAsNull(false);
    tbl(o62BankProps).OnNewRecord = [this](TDataSet& d) {
        d.FieldByName(QStringLiteral("bank_prop_id")).SetValue(NewId(o62BankProps));
        d.FieldByName(QStringLiteral("person_type")).SetValue(QStringLiteral("O2"));
        d.FieldByName(QStringLiteral("prop_curr")).SetValue(FCurrencyBankProps ? QStringLiteral("C") : QStringLiteral("R"));
        d.FieldByName(QStringLiteral("proper_cod")).SetValue(QString(QLatin1String("")));
    };
    // The group of a registration document follows its type: read with the
    // rows, kept in step when a row is posted.
    tbl(o62PersonRegDocs).FieldByName(kDocGroup).OnGetText = [](const TField& field, bool) {
        return TRegDocGroups::Text(field.AsString());
    };
    tbl(o62PersonRegDocs).BeforePost = [this](TDataSet& d) {
        TField& group = d.FieldByName(kDocGroup);
        const QString now = DocGroupOf(d.FieldByName(QStringLiteral("doc_type")).AsString().trimmed());
        // Written only when it differs from the group the type now gives; a type without a group
        // stores null.
        if (group.AsString() != now)
            group.SetValue(now.isEmpty() ? QVariant() : QVariant(now));
    };
    // A detail shows the rows whose link holds its master's current key.
    for (int set = 0; set < kOrder62SetCount; ++set) {
        const TOrder62SetDef& def = Order62SetDef(set);
        if (def.master < 0)
            continue;
        // The column index is found once here, since the filter runs for every row.
        const int link = tbl(set).FieldByName(QLatin1String(def.link)).Index();
        // FFollowed is read when the filter runs, so storing a new key and refiltering is enough
        // to move the detail. With 57 stored, rows linked to 57 are shown; a row with a null link
        // is hidden whatever the key.
        tbl(set).OnFilterRecord = [this, set, link](const TDataSet&, const QVector<QVariant>& values) {
            const QVariant& value = values.at(link);
            return !value.isNull() && value.isValid() && value.toInt() == FFollowed[set];
        };
    }
    // Moves in these sets trigger the following. A set that becomes a master must be added here,
    // or its details would stay on the old row until some other event.
    for (int set : {o62RegisterList, o62Shareholders, o62SecBalances, o62Blocked, o62BlockType})
        tbl(set).AddObserver(FLink.get());
    // Forced, so that every detail gets its filter switched on before the clones are made.
    FollowAll(true);
    for (int i = 0; i < kOrder62SetCount; ++i)
        FClones[i] = std::make_unique<TDataSetClone>(*FSets[i], TCloneRows::Held, TCloneFollow::OnSync);
    FClones[o62Shareholders]->SetIndex(QStringLiteral("fs"),
                                       QStringLiteral("sh_dtl_code;account_code;shareholder_category"));
}

QString TDBOrder62::DocGroupOf(const QString& docType)
{
    return FDocGroups.GroupOf(docType);
}

TKVBADOClientDataSet& TDBOrder62::tbl(int set) const
{
    return *FSets[set];
}

TDataSetClone& TDBOrder62::tblClone(int set) const
{
    // The clones are made to follow only on a sync, so readers should come through here and not
    // use FClones directly.
    return FClones[set]->Sync();
}

QList<TKVBClientDataSet*> TDBOrder62::DataSets() const
{
    QList<TKVBClientDataSet*> sets;
    for (const auto& set : FSets)
        sets << set.get();
    return sets;
}

TRESTRHeader& TDBOrder62::RESTRHeader()
{
    if (!FRESTRHeader)
        FRESTRHeader = std::make_unique<TRESTRHeader>();
    return *FRESTRHeader;
}

QString TDBOrder62::XMLVersion()
{
    // A separate flag is kept because an empty version is a valid answer and must not cause
    // another lookup on each call.
    if (!FXmlVersionRead) {
        FXmlVersion = FDocId > 0 ? GetDocXmlVersion(FDocId) : QString();
        FXmlVersionRead = true;
    }
    return FXmlVersion;
}

bool TDBOrder62::IsModern62Order()
{
    if (!ThereIsCorpAction() || FRegisterListType != rltO62)
        return false;
    const QString version = XMLVersion();
    // The texts are compared exactly: an empty version, "1", "1.0" and "2" are not modern, while
    // "3" is.
    return !(version.isEmpty() || version == QLatin1String("1") || version == QLatin1String("1.0")
             || version == QLatin1String("2"));
}

TRegisterListCategory TDBOrder62::CurrentRegisterListCategory() const
{
    return StrToRegisterListCategory(tblRegisterList().FBNS(QStringLiteral("register_list_category")));
}

int TDBOrder62::NewId(int set)
{
    // The counter is named after the key column, so sets whose key columns share a name draw from
    // the same sequence.
    return GetCounterList()->GetNextID(QLatin1String(Order62SetDef(set).key));
}

int TDBOrder62::CurrentId(int set) const
{
    const TKVBADOClientDataSet& data = tbl(set);
    // A closed set, an empty one and a null key all give -1, which as a followed key makes a
    // detail of that set look for links of -1.
    if (!data.Active() || data.IsEmpty())
        return -1;
    const TField& key = data.FieldByName(QLatin1String(Order62SetDef(set).key));
    return key.IsNull() ? -1 : key.AsInteger();
}

void TDBOrder62::KeepCurrentIds()
{
    FIndexList->SetIndex(QStringLiteral("ol_shareholder_id"), CurrentId(o62Shareholders));
    FIndexList->SetIndex(QStringLiteral("ol_sec_balance_id"), CurrentId(o62SecBalances));
}

void TDBOrder62::FollowMasters()
{
    FollowAll(true);
}

void TDBOrder62::FollowAll(bool force)
{
    // Refiltering a detail that is itself a master calls back here.
    if (FFollowing)
        return;
    FFollowing = true;
    try {
        // Masters have to come before their details in this order. Refiltering a master can change
        // its current row, and the detail reads that row only when its turn comes. In reverse it
        // would keep the old key, since the nested call is turned away by FFollowing.
        for (int set : kOrder62TreeOrder) {
            const TOrder62SetDef& def = Order62SetDef(set);
            if (def.master < 0 || !FSets[set])
                continue;
            const int id = CurrentId(def.master);
            // If the master moves from key 10 to 11, the detail holding 10 takes 11 and refilters;
            // a second call finds 11 on both sides and leaves the detail alone. Force is for
            // callers that may have changed rows under an unchanged key.
            if (!force && id == FFollowed[set])
                continue;
            // Stored before the refilter below, because the filter compares against it.
            FFollowed[set] = id;
            TKVBADOClientDataSet& detail = tbl(set);
            // An empty filter text shows the rows again by OnFilterRecord.
            if (detail.Filtered())
                detail.SetFilter(QString());
            else
                detail.SetFiltered(true);
        }
        KeepCurrentIds();
    } catch (...) {
        // If the flag stayed set after a failure, every later call would return at once and the
        // details would stop following.
        FFollowing = false;
        throw;
    }
    FFollowing = false;
}

void TDBOrder62::UpdateChange()
{
    // Built separately because DataSets() lists the sets by index, not in tree order.
    QList<TKVBClientDataSet*> sets;
    for (int set : kOrder62TreeOrder)
        sets << FSets[set].get();
    ApplyClientUpdatesInTreeOrder(sets);
    // Reached only when the apply did not raise, so a failed save leaves the list marked as
    // modified.
    FModified = false;
    FollowAll(false);
}

void TDBOrder62::Post()
{
    ApplyClientUpdatesAll(DataSets());
    // Keeps Modified() true whatever the sets themselves report, until UpdateChange or
    // CancelChange clears the flag.
    FModified = true;
}

void TDBOrder62::CancelChange()
{
    for (const auto& set : FSets)
        if (set->Active())
            set->CancelUpdates();
    FModified = false;
    // Forced because the rows may have changed although the masters' keys are the same.
    FollowAll(true);
}

bool TDBOrder62::Modified() const
{
    return FModified || ClientDataSetsModified(DataSets());
}

QVector<int> TDBOrder62::SaveDataPoints()
{
    QVector<int> points;
    // One point per set in index order; RestoreDataToPoints pairs them by the same index, so the
    // vector must be passed back unsorted and from the same list.
    for (const auto& set : FSets)
        points << set->SavePoint();
    return points;
}

void TDBOrder62::RestoreDataToPoints(const QVector<int>& points)
{
    for (int i = 0; i < kOrder62SetCount && i < points.size(); ++i)
        FSets[i]->RestoreSavePoint(points[i]);
    FollowAll(true);
}

void TDBOrder62::DisableControls()
{
    for (const auto& set : FSets) {
        // Each set is brought to browse state before its controls are disabled, so no row is left
        // in the middle of an edit.
        set->CheckBrowseMode();
        set->DisableControls();
    }
}

void TDBOrder62::EnableControls()
{
    for (const auto& set : FSets)
        set->EnableControls();
}

TDBOrder62* CurrentDBOrder62()
{
    return gCurrent;
}

void SetCurrentDBOrder62(TDBOrder62* order)
{
    gCurrent = order;
}
