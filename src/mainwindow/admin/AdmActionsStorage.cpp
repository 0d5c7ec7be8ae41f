/*
 * Reads the settings before and after a settings dialog and writes a journal row for each
 * difference to be recorded. TakeSnapshot fills a TSnapshot from database tables and the functions
 * in TAdmSnapshotSources; the constructor keeps the first one in the F members through
 * InitStorage, and SaveJournalChanges takes a second and compares the two. Settings are compared
 * entry by entry, crypto keys as one text per owner, and the connection string pair by pair. The
 * rows are written through one reused TAdmAction, so its values have to be reset between rows.
 */
#include "mainwindow/admin/AdmActionsStorage.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Dm.h"
#include "documents/ports/CryptoManager.h"
#include "mainwindow/admin/AdmAction.h"
#include "mainwindow/admin/PrintForms.h"

namespace {

// The same text as in AdmObjects.cpp, which hides new values; here it hides old values and
// passwords, so both journal columns read alike.
const QString kHiddenValue = QStringLiteral("значение скрыто");

TDocVerPrintFormLoader& InstalledPrintFormLoader()
{
    static TDocVerPrintFormLoader loader;
    return loader;
}

// The key ids of the query's rows joined by the delimiter.
QString KeyList(const QString& sql, const QVariantList& values, const QString& delimiter)
{
    // The queries sort by key_id, so equal key sets give equal texts and SaveJournalChanges can
    // compare plain strings. Keys 12 and 15 with the delimiter "," give "12,15"; no rows give an
    // empty text.
    QStringList keys;
    std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, values);
    for (query->First(); !query->Eof(); query->Next())
        keys << query->FieldByName(QStringLiteral("key_id")).AsString();
    return keys.join(delimiter);
}

// The pairs of a connection string; blank pieces are no pairs.
void SplitConnectionString(const QString& text, TAdmObjectsList& pairs)
{
    pairs.SetObjectClass(AdmClass<TKeyValueParam>());
    // "Server=a;;Login=b;" gives two pairs. Pieces are not trimmed, so a space after ";" stays in
    // the key name.
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        if (!piece.trimmed().isEmpty())
            pairs.Add(std::make_unique<TKeyValueParam>(piece));
    }
}

} // namespace

struct TAdmActionsStorage::TSnapshot
{
    TAdmObjectsList DbParams{AdmClass<TDbParam>()};
    TAdmObjectsList IniParams{AdmClass<TIniParam>()};
    TAdmObjectsList Counters{AdmClass<TCounterParam>()};
    TAdmObjectsList DocPF{AdmClass<TDocVerPrintForm>()};
    QString KVBCryptKeys;
    QString OwnCryptKeys;
    QString UdlString;
};

// The functions run each time a snapshot is taken, so they give the values of that moment and use
// a print-form loader installed later. With no loader installed LoadDocVerPrintFormRows() reads
// the rows, and without Dm the connection string is empty.
TAdmSnapshotSources DefaultAdmSnapshotSources()
{
    TAdmSnapshotSources sources;
    sources.IniStore = []() -> const TParamStore* { return ParamStore(); };
    sources.KeyListDelimiter = []() { return CryptoManager().KeyListDelimeter(); };
    sources.PrintForms = []() {
        const TDocVerPrintFormLoader& loader = InstalledPrintFormLoader();
        return loader ? loader() : LoadDocVerPrintFormRows();
    };
    sources.ConnectionString = []() { return Dm ? Dm->GetUdlString() : QString(); };
    return sources;
}

QList<TDocVerPrintFormRow> LoadDocVerPrintFormRows()
{
    TDocWithSomePRCollection kinds;
    kinds.LoadData();
    QList<TDocVerPrintFormRow> rows;
    // One row per version of each kind, so a kind without versions gives none. KindIndex is the
    // kind's position in this load, not a stored id.
    for (int k = 0; k < kinds.Count(); ++k) {
        const TDocPrintFormItem& kind = kinds.Items(k);
        for (int v = 0; v < kind.DocVersions.Count(); ++v) {
            const TDocPrintFormVersionItem& version = kind.DocVersions.Items(v);
            TDocVerPrintFormRow row;
            row.KindIndex = k;
            row.VersionID = version.DocVersionId;
            row.KindCaption = kind.DocTypeCaption;
            // The rows without a version show no version text.
            if (version.DocVersionId != 0)
                row.VersionText = kind.VersionList.Texts.value(v);
            row.PrintFormCaption = version.ActivePrintFormCaption();
            rows << row;
        }
    }
    return rows;
}

TDocVerPrintFormLoader SetDocVerPrintFormLoader(TDocVerPrintFormLoader loader)
{
    // The old loader is moved out before the new one moves in, so the caller gets it whole and can
    // install it again later.
    TDocVerPrintFormLoader previous = std::move(InstalledPrintFormLoader());
    InstalledPrintFormLoader() = std::move(loader);
    return previous;
}

TAdmActionsStorage::TAdmActionsStorage(TAdmSnapshotSources sources)
    : FSources(std::move(sources))
    , FDbParamsList(AdmClass<TDbParam>())
    , FIniParamsList(AdmClass<TIniParam>())
    , FCountersList(AdmClass<TCounterParam>())
    , FOldDocPFList(AdmClass<TDocVerPrintForm>())
{
    InitStorage();
}

TAdmActionsStorage::~TAdmActionsStorage() = default;

bool TAdmActionsStorage::IsSecretKey(const QString& key)
{
    // "User Password" and " PWD " both match: "password" may stand anywhere in the name, while
    // "pwd" has to be the whole of it.
    const QString name = key.trimmed();
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive)
           || name.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0;
}

void TAdmActionsStorage::TakeSnapshot(TSnapshot& snapshot) const
{
    {
        // The aliases are the column names that TAdmObject::AssignFromDataSet reads; varvalue and
        // description are read by TDbParam. The block releases this query before the next one
        // opens.
        std::unique_ptr<TKVBQuery> control = OpenParamQuery(
            QStringLiteral("select c.systemid aas_systemid, c.varname aas_varname, c.varvalue, c.description "
                           "from control c"),
            {});
        snapshot.DbParams.Assign(*control);
    }
    // Any source function may be unset. A missing function or a null store leaves the INI list
    // empty, and the delimiter below falls back to a line break.
    if (const TParamStore* store = FSources.IniStore ? FSources.IniStore() : nullptr)
        snapshot.IniParams.Assign(*store);
    {
        // The rows the counter list reads, on this thread's connection.
        std::unique_ptr<TKVBQuery> counters = OpenParamQuery(QStringLiteral("select * from s_counters"), {});
        snapshot.Counters.Assign(*counters);
    }
    const QString delimiter = FSources.KeyListDelimiter ? FSources.KeyListDelimiter() : QStringLiteral("\r\n");
    snapshot.KVBCryptKeys = KeyList(
        QStringLiteral("select key_id from sig_keys where person_code = 'KVB000000000' order by key_id"), {},
        delimiter);
    snapshot.OwnCryptKeys = KeyList(
        QStringLiteral("select key_id from sig_keys where person_code = "
                       "(select c.varvalue from control c where c.systemid = 'SYS' and c.varname = 'OWN_CODE') "
                       "order by key_id"),
        {}, delimiter);
    snapshot.DocPF.Assign(FSources.PrintForms ? FSources.PrintForms() : QList<TDocVerPrintFormRow>());
    snapshot.UdlString = FSources.ConnectionString ? FSources.ConnectionString() : QString();
}

void TAdmActionsStorage::InitStorage()
{
    // Filled aside first, so an exception from a query leaves the kept snapshot as it was.
    TSnapshot snapshot;
    TakeSnapshot(snapshot);
    FDbParamsList.Assign(snapshot.DbParams);
    FIniParamsList.Assign(snapshot.IniParams);
    FCountersList.Assign(snapshot.Counters);
    FOldDocPFList.Assign(snapshot.DocPF);
    FOldKVBCryptKeys = snapshot.KVBCryptKeys;
    FOldOwnCryptKeys = snapshot.OwnCryptKeys;
    FOldUdlString = snapshot.UdlString;
}

namespace {

// True for a value that an absent setting reads as: nothing, or "no" for a
// yes/no setting.
bool ReadsAsAbsent(const TAdmObject& object)
{
    // A control variable that did not exist before and now holds "N", " no " or blanks is
    // therefore not journaled. Other classes give false, so a new counter or print form is
    // written.
    QString value;
    if (const auto* db = dynamic_cast<const TDbParam*>(&object))
        value = db->VarValue.trimmed();
    else if (const auto* ini = dynamic_cast<const TIniParam*>(&object))
        value = ini->VarValue.trimmed();
    else
        return false;
    return value.isEmpty() || value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0
           || value.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TAdmActionsStorage::SaveJournalChanges(bool saved)
{
    TSnapshot fresh;
    TakeSnapshot(fresh);

    // A removed setting is journaled as changed to empty.
    const auto addRemoved = [](const TAdmObjectsList& oldList, TAdmObjectsList& newList) {
        for (int i = 0; i < oldList.Count(); ++i) {
            const TAdmObject& old = oldList.GetAdmObject(i);
            if (newList.IndexOfSame(old) >= 0)
                continue;
            // The clone has the class of the original, which the casts below need, and clearing
            // its value leaves the kept snapshot alone.
            std::unique_ptr<TAdmObject> copy = old.Clone();
            if (auto* db = dynamic_cast<TDbParam*>(copy.get()))
                db->VarValue.clear();
            else if (auto* ini = dynamic_cast<TIniParam*>(copy.get()))
                ini->VarValue.clear();
            newList.Add(std::move(copy));
        }
    };
    // Done before Subtract, so that the emptied copies are compared like the other entries.
    // Counters and print forms get no such step, so one that disappeared is not journaled.
    addRemoved(FDbParamsList, fresh.DbParams);
    addRemoved(FIniParamsList, fresh.IniParams);

    fresh.DbParams.Subtract(FDbParamsList);
    fresh.IniParams.Subtract(FIniParamsList);
    fresh.Counters.Subtract(FCountersList);
    fresh.DocPF.Subtract(FOldDocPFList);

    TAdmAction action;
    // Set once, on the action that the rows below are written with.
    if (!saved)
        action.SetActionResult(QStringLiteral("N"));

    const std::pair<TAdmObjectsList*, TAdmObjectsList*> lists[] = {{&FDbParamsList, &fresh.DbParams},
                                                                     {&FIniParamsList, &fresh.IniParams},
                                                                     {&FCountersList, &fresh.Counters},
                                                                     {&FOldDocPFList, &fresh.DocPF}};
    for (const auto& [snapshotList, newList] : lists) {
        // The journal texts go on a copy: the snapshot stays as read, so that a
        // later save compares like with like and journals only what changed since.
        TAdmObjectsList copy;
        copy.Assign(*snapshotList);
        TAdmObjectsList* oldList = &copy;
        oldList->InitAdmFields();
        newList->InitAdmFields();
        for (int i = 0; i < newList->Count(); ++i) {
            const TAdmObject& changed = newList->GetAdmObject(i);
            // The action still carries the values of the previous row, and TAdmObject::AssignTo
            // skips an empty value. Without this reset a cleared setting would be journaled with
            // its neighbour's value.
            action.SetOldValue(QString());
            action.SetNewValue(QString());
            action.Assign(changed);
            const int old = oldList->IndexOfSame(changed);
            // A setting written with the value it already read as is no change.
            if (old >= 0 ? oldList->GetAdmObject(old).AdmValueString() == changed.AdmValueString()
                         : ReadsAsAbsent(changed))
                continue;
            // Without an old entry the old value stays empty. Otherwise the changed object's
            // AdmStoreValue decides for the old value as well: anything but "Y" hides it.
            if (old >= 0)
                action.SetOldValue(changed.AdmStoreValue == QLatin1String("Y")
                                       ? oldList->GetAdmObject(old).AdmValueString()
                                       : kHiddenValue);
            action.Write();
        }
    }

    // A key change is journaled as a bare fact: both values are blanked, so no key ids get into
    // the row.
    const auto writeKeys = [&action](const QString& object) {
        action.SetTypeID(4);
        action.SetDescription(QStringLiteral("Изменение в разделе Криптозащита"));
        action.SetActionObject(object);
        action.SetOldValue(QString());
        action.SetNewValue(QString());
        action.Write();
    };
    if (fresh.KVBCryptKeys != FOldKVBCryptKeys)
        writeKeys(QStringLiteral("Криптоключи КВБ"));
    if (fresh.OwnCryptKeys != FOldOwnCryptKeys)
        writeKeys(QStringLiteral("Собственные криптоключи"));

    if (fresh.UdlString != FOldUdlString) {
        TAdmObjectsList oldPairs;
        TAdmObjectsList newPairs;
        SplitConnectionString(FOldUdlString, oldPairs);
        SplitConnectionString(fresh.UdlString, newPairs);
        action.SetTypeID(8);
        action.SetDescription(QStringLiteral("Изменение настроек подключение к БД"));
        action.SetActionObject(QStringLiteral("Изменена строка подключения к БД"));
        // A password never reaches the journal: its pair is named, its value hidden.
        const auto shown = [](const TAdmObject& pair) {
            // A changed password still gives a row, with "Password=значение скрыто" on both sides.
            return IsSecretKey(pair.VarName) ? QStringLiteral("%1=%2").arg(pair.VarName, kHiddenValue)
                                             : pair.AdmValueString();
        };
        // Added and changed pairs come first, removed ones in the loop after. From
        // "Server=a;Login=b" to "Server=c;Timeout=5" the rows are "Server=a" to "Server=c", empty
        // to "Timeout=5", and "Login=b" to empty.
        for (int i = 0; i < newPairs.Count(); ++i) {
            const TAdmObject& pair = newPairs.GetAdmObject(i);
            const int old = oldPairs.IndexOfSame(pair);
            if (old >= 0 && oldPairs.GetAdmObject(old).Equals(pair))
                continue;
            action.SetOldValue(old >= 0 ? shown(oldPairs.GetAdmObject(old)) : QString());
            action.SetNewValue(shown(pair));
            action.Write();
        }
        for (int i = 0; i < oldPairs.Count(); ++i) {
            const TAdmObject& pair = oldPairs.GetAdmObject(i);
            if (newPairs.IndexOfSame(pair) >= 0)
                continue;
            action.SetOldValue(shown(pair));
            action.SetNewValue(QString());
            action.Write();
        }
        // The next save compares with this string, so the same pairs are not journaled twice.
        FOldUdlString = fresh.UdlString;
    }
}
