/*
 * Holds rows in memory apart from the database, records what the user changes, and later writes
 * those changes back. TKVBClientDataSet takes its rows from a TDataSetProvider and logs posted and
 * deleted rows, one entry per row, found by bookmark. On apply, the provider's BeginUpdate finds
 * the target table and ApplyRow turns an entry into at most one statement under its own savepoint,
 * inside a TApplyTransaction. Written entries leave the log only after the commit, through
 * MergeApplied, so a rollback keeps them pending. TKVBADOClientDataSet adds its own query and
 * provider, and two free functions apply several datasets as one write.
 */
#include "core/data/KVBClientDataSet.h"

#include "core/text/Bcd.h"
#include "core/data/FieldDefs.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/PgCopy.h"
#include "core/text/StrUtils.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace {

// The row savepoint is set inside the apply's own transaction or savepoint; separate names keep
// the rollback of one row apart from the rollback of the whole apply.
const QString RowSavepoint = QStringLiteral("zelt_cds_row");
const QString ApplySavepoint = QStringLiteral("zelt_cds_apply");
// SQLSTATE of a savepoint statement outside a transaction block.
const QString NoActiveTransaction_KVBClientDataSet = QStringLiteral("25P01");

const QString NoProviderText = QStringLiteral("Нет поставщика данных для набора данных");

// Runs a statement with its values bound to $1, $2 ...; a failure raises ESqlError.
QSqlQuery Run_KVBClientDataSet(const QSqlDatabase& db, const QString& sql, const QVector<QVariant>& binds = {})
{
    AwaitPgCopyInFlight();
    QSqlQuery q(db);
    bool ok = false;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : binds)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok)
        throw SqlErrorOf(q.lastError(), sql);
    return q;
}

void CheckConnection(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen())
        throw EDatabaseError(QStringLiteral("Нет соединения с базой данных"));
}

// One apply's transaction on a connection: its own, or a savepoint when the
// caller has a transaction open there already. Rolled back unless committed.
class TApplyTransaction
{
public:
    explicit TApplyTransaction(const QSqlDatabase& db)
        : m_db(db)
    {
        CheckConnection(db);
        QSqlQuery probe(db);
        // Doubles as the test for an open transaction: PostgreSQL accepts a savepoint only inside
        // one and answers 25P01 otherwise, in which case a transaction is begun here.
        if (probe.exec(QStringLiteral("savepoint ") + ApplySavepoint)) {
            m_nested = true;
        } else {
            const QSqlError error = probe.lastError();
            if (error.nativeErrorCode() != NoActiveTransaction_KVBClientDataSet)
                throw SqlErrorOf(error, QStringLiteral("savepoint ") + ApplySavepoint);
            if (!m_db.transaction())
                throw SqlErrorOf(m_db, QStringLiteral("begin"));
        }
        m_open = true;
    }
    ~TApplyTransaction()
    {
        if (!m_open)
            return;
        try {
            Rollback();
        } catch (...) {
        }
    }
    TApplyTransaction(const TApplyTransaction&) = delete;
    TApplyTransaction& operator=(const TApplyTransaction&) = delete;

    const QSqlDatabase& Connection() const { return m_db; }

    void Commit()
    {
        m_open = false;
        if (m_nested) {
            Run_KVBClientDataSet(m_db, QStringLiteral("release savepoint ") + ApplySavepoint);
        } else if (!m_db.commit()) {
            throw SqlErrorOf(m_db, QStringLiteral("commit"));
        }
    }
    void Rollback()
    {
        m_open = false;
        if (m_nested) {
            Run_KVBClientDataSet(m_db, QStringLiteral("rollback to savepoint ") + ApplySavepoint);
            Run_KVBClientDataSet(m_db, QStringLiteral("release savepoint ") + ApplySavepoint);
        } else {
            m_db.rollback();
        }
    }

private:
    QSqlDatabase m_db;
    bool m_nested = false;
    bool m_open = false;
};

bool HasCyrillic(const QString& text)
{
    static const QString letters = QStringLiteral(
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщьыъэюя");
    return std::any_of(text.begin(), text.end(), [](QChar c) { return letters.contains(c); });
}

QString KindWord(TUpdateKind kind)
{
    switch (kind) {
    case ukInsert: return QStringLiteral("добавление");
    case ukDelete: return QStringLiteral("удаление");
    default: return QStringLiteral("изменение");
    }
}

// Fields that cannot be compared in a WHERE clause.
bool Comparable(const TField& field)
{
    return !field.IsBlob() && field.DataType() != ftMemo && field.DataType() != ftFmtMemo;
}

} // namespace

// --- EReconcileError -----------------------------------------------------------

EReconcileError::EReconcileError(QString message, QString context)
    : EDatabaseError(std::move(message))
    , m_context(std::move(context))
{
}

// --- TDataSetProvider ----------------------------------------------------------

struct TDataSetProvider::TTable
{
    QString sqlName;                 // as the server prints it, quoted where needed
    QString relName;                 // the bare name, as fields report their table
    QHash<QString, QString> columns; // upper-case name -> column name
};

TDataSetProvider::TDataSetProvider() = default;
TDataSetProvider::~TDataSetProvider() = default;

// Names are compared without regard to case or outer blanks. A field that had no flags set is
// written and may be compared, but is not part of the key.
TProviderFlags TDataSetProvider::ProviderFlags(const QString& fieldName) const
{
    return m_flags.value(fieldName.trimmed().toUpper(), pfInUpdate | pfInWhere);
}

void TDataSetProvider::SetProviderFlags(const QString& fieldName, TProviderFlags flags)
{
    m_flags.insert(fieldName.trimmed().toUpper(), flags);
}

void TDataSetProvider::ResetProviderFlags()
{
    m_flags.clear();
}

void TDataSetProvider::SetFieldOrigin(const QString& fieldName, const QString& column)
{
    // The name can be checked only while BeginUpdate runs OnUpdateData, when the dataset is at
    // hand. BeginUpdate also clears the origins before that event, so one set outside it is gone
    // by the time rows are written.
    if (m_updating)
        m_updating->FieldByName(fieldName);
    m_origins.insert(fieldName.trimmed().toUpper(), column.trimmed());
}

QSqlDatabase TDataSetProvider::Connection() const
{
    if (!m_dataSet)
        throw EDBClient(QStringLiteral("У поставщика данных нет запроса"));
    return m_dataSet->Connection();
}

void TDataSetProvider::GetRecords(std::vector<TFieldDef>& defs, std::vector<QVector<QVariant>>& rows)
{
    if (!m_dataSet)
        throw EDBClient(QStringLiteral("У поставщика данных нет запроса"));
    TKVBADOQuery& q = *m_dataSet;
    // A query already open is read as it stands, without running it again; a caller that wants
    // fresh rows must close it first, as RefreshDataWithCancelEdit does. The query stays open
    // afterwards.
    if (!q.Active())
        q.Open();
    defs = FieldDefsOf(q);
    rows.clear();
    const int count = q.FieldCount();
    rows.reserve(size_t(q.RecordCount()));
    for (int r = 0; r < q.RecordCount(); ++r) {
        QVector<QVariant> values(count);
        for (int i = 0; i < count; ++i)
            values[i] = q.ValueAt(r, i);
        rows.push_back(std::move(values));
    }
}

// Must run before ApplyRow, once for each pass over the log. It clears what the last pass left,
// lets OnUpdateData name field origins, then settles the one table that receives the changes.
// m_table is filled only at the end, so after a failure here ApplyRow refuses to work instead of
// writing to the previous table.
void TDataSetProvider::BeginUpdate(TKVBClientDataSet& data)
{
    m_table.reset();
    m_origins.clear();
    m_updating = &data;
    struct TEnd
    {
        TKVBClientDataSet*& updating;
        ~TEnd() { updating = nullptr; }
    } end{m_updating};
    if (OnUpdateData)
        OnUpdateData(*this, data);

    QString name;
    if (m_dataSet && !m_dataSet->UniqueTable().trimmed().isEmpty()) {
        name = m_dataSet->UniqueTable().trimmed();
    } else {
        // Without a unique table the first field that comes from a table decides. Its bare name is
        // quoted because to_regclass reads its text as SQL would and folds unquoted capitals to
        // lower case; UniqueTable is passed on as written, apart from outer blanks.
        for (int i = 0; i < data.FieldCount() && name.isEmpty(); ++i)
            if (!data.Fields(i).Origin().isEmpty())
                name = TSqlDataSet::QuoteIdent(data.Fields(i).Origin());
    }
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("Не определена таблица, в которую записываются изменения"));
    const QSqlDatabase db = Connection();
    CheckConnection(db);
    QSqlQuery q = Run_KVBClientDataSet(db,
                      QStringLiteral("select c.oid::regclass::text, c.relname::text, a.attname::text"
                                     " from pg_class c join pg_attribute a"
                                     " on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
                                     " where c.oid = to_regclass($1) order by a.attnum"),
                      {name});
    auto table = std::make_unique<TTable>();
    while (q.next()) {
        table->sqlName = q.value(0).toString();
        table->relName = q.value(1).toString();
        const QString column = q.value(2).toString();
        table->columns.insert(column.toUpper(), column);
    }
    if (table->sqlName.isEmpty())
        throw EDatabaseError(QStringLiteral("Таблица «%1» не найдена").arg(name));
    m_table = std::move(table);
}

// Gives an empty text for a field that has no column in the target table, and ApplyRow skips such
// fields; this is how columns joined from other tables stay out of the statements. An origin set
// by name goes first and loses whatever stands before its last dot, so "o.title" becomes "title".
QString TDataSetProvider::ColumnOf(const TField& field) const
{
    QString column;
    const auto origin = m_origins.constFind(field.FieldName().toUpper());
    if (origin != m_origins.constEnd()) {
        column = origin.value();
        column = column.mid(column.lastIndexOf(QLatin1Char('.')) + 1);
    } else {
        if (field.Origin() != m_table->relName)
            return {};
        column = field.FieldName();
    }
    return m_table->columns.value(column.toUpper());
}

void TDataSetProvider::ApplyRow(const TKVBClientDataSet& data, const TDeltaRow& row)
{
    if (!m_table)
        throw EDatabaseError(QStringLiteral("Не определена таблица, в которую записываются изменения"));
    const int count = data.FieldCount();
    std::vector<QString> columns(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        columns[size_t(i)] = ColumnOf(data.Fields(i));

    // The row named for messages: its key values, new ones for an insert.
    const QVector<QVariant>& shown = row.kind == ukInsert ? row.values : row.oldValues;
    QStringList keys;
    for (int i = 0; i < count; ++i) {
        if (columns[size_t(i)].isEmpty() || !(ProviderFlags(data.Fields(i).FieldName()) & pfInKey))
            continue;
        const QVariant v = shown.value(i);
        keys << data.Fields(i).FieldName() + QStringLiteral(" = ")
                + (v.isValid() ? v.toString() : QStringLiteral("NULL"));
    }
    QString context = m_table->sqlName + QStringLiteral(", ") + KindWord(row.kind);
    if (!keys.isEmpty())
        context += QStringLiteral(": ") + keys.join(QStringLiteral(", "));

    QVector<QVariant> binds;
    // The value is added before its number is taken, so $n names the n-th bound value. Two changed
    // fields and one key field give "set a = $1, b = $2 where id = $3", with quoted names.
    auto placeholder = [&binds](const QVariant& value) {
        binds << TSqlDataSet::BindValue(value);
        return QLatin1Char('$') + QString::number(binds.size());
    };
    auto whereClause = [&]() {
        QStringList conditions;
        for (int i = 0; i < count; ++i) {
            const TField& f = data.Fields(i);
            if (columns[size_t(i)].isEmpty() || !Comparable(f))
                continue;
            const TProviderFlags flags = ProviderFlags(f.FieldName());
            bool use = false;
            // With upWhereChanged a field under pfInWhere is compared only if this change touched
            // it: two users changing different columns of a row both succeed, while the second to
            // change the same column finds no row once its old value is gone. A deletion in that
            // mode compares the key fields alone.
            switch (m_updateMode) {
            case upWhereKeyOnly: use = flags & pfInKey; break;
            case upWhereAll: use = flags & (pfInKey | pfInWhere); break;
            case upWhereChanged:
                use = (flags & pfInKey) || ((flags & pfInWhere) && row.kind == ukModify && row.changed.value(i));
                break;
            }
            if (!use)
                continue;
            const QVariant old = row.oldValues.value(i);
            const QString column = TSqlDataSet::QuoteIdent(columns[size_t(i)]);
            // In SQL nothing equals NULL, so an old NULL needs its own test.
            if (!old.isValid())
                conditions << column + QStringLiteral(" is null");
            else
                conditions << column + QStringLiteral(" = ") + placeholder(old);
        }
        // Without a condition the statement would reach every row of the table, so the row is
        // refused.
        if (conditions.isEmpty())
            throw EReconcileError(QStringLiteral("Не удалось найти запись: не указаны ключевые поля"), context);
        return conditions.join(QStringLiteral(" and "));
    };

    QString sql;
    switch (row.kind) {
    case ukInsert: {
        QStringList names;
        QStringList values;
        for (int i = 0; i < count; ++i) {
            const TField& f = data.Fields(i);
            if (columns[size_t(i)].isEmpty() || !(ProviderFlags(f.FieldName()) & pfInUpdate))
                continue;
            // A NULL that nobody set is left out, so that the column's default applies; a field
            // set to NULL on purpose has its changed flag and is sent.
            if (!row.changed.value(i) && !row.values.value(i).isValid())
                continue;
            names << TSqlDataSet::QuoteIdent(columns[size_t(i)]);
            values << placeholder(row.values.value(i));
        }
        sql = names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(m_table->sqlName)
                              : QStringLiteral("insert into %1 (%2) values (%3)")
                                    .arg(m_table->sqlName, names.join(QStringLiteral(", ")),
                                         values.join(QStringLiteral(", ")));
        break;
    }
    case ukModify: {
        QStringList sets;
        for (int i = 0; i < count; ++i) {
            const TField& f = data.Fields(i);
            if (columns[size_t(i)].isEmpty() || !(ProviderFlags(f.FieldName()) & pfInUpdate) || !row.changed.value(i))
                continue;
            sets << TSqlDataSet::QuoteIdent(columns[size_t(i)]) + QStringLiteral(" = ") + placeholder(row.values.value(i));
        }
        // Only fields outside the table, or not meant to be written, were changed. Returning
        // normally counts the row as applied, so its entry leaves the log with the others.
        if (sets.isEmpty())
            return;
        const QString assignments = sets.join(QStringLiteral(", "));
        sql = QStringLiteral("update %1 set %2 where %3").arg(m_table->sqlName, assignments, whereClause());
        break;
    }
    case ukDelete:
        sql = QStringLiteral("delete from %1 where %2").arg(m_table->sqlName, whereClause());
        break;
    }

    // The row under a savepoint of its own: a failed statement must not abort the
    // transaction for the rows after it. The statement is kept until the savepoint
    // is rolled back, so that the driver can still free it on the server.
    const QSqlDatabase db = Connection();
    Run_KVBClientDataSet(db, QStringLiteral("savepoint ") + RowSavepoint);
    QSqlQuery q(db);
    QString failure;
    if (!q.prepare(sql)) {
        failure = SqlErrorOf(q.lastError(), sql).message();
    } else {
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            failure = SqlErrorOf(q.lastError(), sql).message();
        } else {
            // An update or delete that hits no row means the old values no longer match, and more
            // than one means the condition does not single out a row. Neither is an error to the
            // server, so they are turned into failures here and undone by the row savepoint.
            const int affected = q.numRowsAffected();
            if (row.kind != ukInsert && affected == 0)
                failure = QStringLiteral("Запись не найдена или изменена другим пользователем");
            else if (affected > 1)
                failure = QStringLiteral("Условию записи соответствует более одной строки");
        }
    }
    if (failure.isEmpty()) {
        Run_KVBClientDataSet(db, QStringLiteral("release savepoint ") + RowSavepoint);
        return;
    }
    Run_KVBClientDataSet(db, QStringLiteral("rollback to savepoint ") + RowSavepoint);
    Run_KVBClientDataSet(db, QStringLiteral("release savepoint ") + RowSavepoint);
    // ApplyPending collects only this type row by row. An error from the savepoint statements
    // themselves is of another type and ends the whole apply.
    throw EReconcileError(failure, context);
}

// --- TKVBClientDataSet ---------------------------------------------------------

struct TKVBClientDataSet::TLogEntry
{
    // One entry stands for a row however often it was changed, and entries lie in the order of the
    // first change. oldValues holds the row before that change and is empty for an insert; values
    // and changed are empty for a deletion.
    TBookmark bookmark = 0;
    TUpdateKind kind = ukModify;
    QVector<QVariant> oldValues;
    QVector<QVariant> values;
    QVector<bool> changed;
};

struct TKVBClientDataSet::TSavedState
{
    // Bookmarks are saved with the rows because the log and m_original refer to rows by bookmark
    // alone.
    std::vector<std::pair<TBookmark, QVector<QVariant>>> rows;
    std::vector<TLogEntry> log;
    std::vector<TBookmark> original;
};

struct TKVBClientDataSet::TBatch
{
    struct TError
    {
        EReconcileError error;
        TUpdateKind kind;
    };
    std::set<TBookmark> applied; // entries written in this batch's transaction
    std::vector<TError> errors;  // failures of the last ApplyPending
};

// Work on the rows that nobody should see as user actions: events stashed,
// observers told once at the end, and (for writing) the change log, read-only
// flags and the empty-text rule off.
class TKVBClientDataSet::TQuietScope
{
public:
    // The fields' read-only flags are put back by index, so the fields must not be made anew
    // inside a writing scope. Writing scopes must not be nested either: the inner one would turn
    // logging on again while the outer is still at work.
    TQuietScope(TKVBClientDataSet& ds, bool writing)
        : m_ds(ds)
        , m_writing(writing)
    {
        for (size_t i = 0; i < std::size(Events); ++i)
            m_saved[i] = std::exchange(m_ds.*Events[i], TDataSetNotifyEvent{});
        m_ds.DisableControls();
        if (!writing)
            return;
        m_ds.m_logging = false;
        m_readOnly = m_ds.ReadOnly();
        m_ds.SetReadOnly(false);
        m_emptyAsNull = m_ds.EmptyStringAsNull();
        // Otherwise an empty text being put back would turn into NULL.
        m_ds.SetEmptyStringAsNull(false);
        for (int i = 0; i < m_ds.FieldCount(); ++i) {
            m_fieldReadOnly.push_back(m_ds.Fields(i).ReadOnly());
            m_ds.Fields(i).SetReadOnly(false);
        }
    }
    ~TQuietScope()
    {
        if (m_writing) {
            for (int i = 0; i < m_ds.FieldCount() && i < int(m_fieldReadOnly.size()); ++i)
                m_ds.Fields(i).SetReadOnly(m_fieldReadOnly[size_t(i)]);
            m_ds.SetEmptyStringAsNull(m_emptyAsNull);
            m_ds.SetReadOnly(m_readOnly);
            m_ds.m_logging = true;
        }
        for (size_t i = 0; i < std::size(Events); ++i)
            m_ds.*Events[i] = std::move(m_saved[i]);
        // Comes last, so that whatever observers do when told finds events, flags and logging
        // already restored.
        m_ds.EnableControls();
    }
    TQuietScope(const TQuietScope&) = delete;
    TQuietScope& operator=(const TQuietScope&) = delete;

private:
    // Pointers to members let one loop take the events away and put them back. An event missing
    // from this list still fires during quiet work.
    static constexpr TDataSetNotifyEvent TDataSet::*Events[] = {
        &TDataSet::AfterOpen,    &TDataSet::BeforeClose, &TDataSet::AfterClose,   &TDataSet::BeforeInsert,
        &TDataSet::AfterInsert,  &TDataSet::OnNewRecord, &TDataSet::BeforeEdit,   &TDataSet::AfterEdit,
        &TDataSet::BeforePost,   &TDataSet::AfterPost,   &TDataSet::BeforeCancel, &TDataSet::AfterCancel,
        &TDataSet::BeforeDelete, &TDataSet::AfterDelete, &TDataSet::AfterScroll,
    };
    TKVBClientDataSet& m_ds;
    bool m_writing;
    TDataSetNotifyEvent m_saved[std::size(Events)];
    bool m_readOnly = false;
    bool m_emptyAsNull = false;
    std::vector<bool> m_fieldReadOnly;
};

TKVBClientDataSet::TKVBClientDataSet()
{
    SetEmptyStringAsNull(true);
}

TKVBClientDataSet::~TKVBClientDataSet() = default;

void TKVBClientDataSet::CreateDataSet()
{
    if (Active())
        Close();
    // Makes InternalOpen use m_fieldDefs and no rows, even when a provider is set. It is cleared
    // on failure too, or the next ordinary open would come up empty.
    m_creating = true;
    try {
        Open();
    } catch (...) {
        m_creating = false;
        throw;
    }
    m_creating = false;
}

QString TKVBClientDataSet::FBNS(const QString& aFieldName) const
{
    return FieldByName(aFieldName).AsString();
}

int TKVBClientDataSet::FBNI(const QString& aFieldName) const
{
    const TField& f = FieldByName(aFieldName);
    return f.IsNull() ? 0 : f.AsInteger();
}

QDateTime TKVBClientDataSet::FBND(const QString& aFieldName) const
{
    return FieldByName(aFieldName).AsDateTime();
}

TBcd TKVBClientDataSet::FBN_BCD(const QString& aFieldName) const
{
    const TField& f = FieldByName(aFieldName);
    return f.IsNull() ? TBcd() : TextToBcd(f.AsString());
}

bool TKVBClientDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    QStringList keys;
    if (keyValues.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& v : keyValues.toList())
            keys << v.toString();
    } else {
        keys << keyValues.toString();
    }
    // Keys with Russian letters are searched for below, row by row, on the fields' text; others go
    // to the base class. In this search loPartialKey accepts the key anywhere in the text, so
    // "ван" finds "Иванов".
    if (!HasCyrillic(keys.join(QString())))
        return TDataSet::Locate(keyFields, keyValues, options);

    CheckActive();
    QStringList fields;
    for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields << FieldByName(name.trimmed()).FieldName();
    if (fields.isEmpty())
        throw EDatabaseError(QStringLiteral("Не указаны поля для поиска"));
    if (keys.size() != 1 && keys.size() != fields.size())
        throw EDatabaseError(QStringLiteral("Число значений не совпадает с числом полей поиска"));
    const bool partial = options & loPartialKey;
    const bool anyCase = options & loCaseInsensitive;
    // The search moves the cursor itself: on success the found row is already current, and after a
    // failure the cursor is at the end rather than where it was.
    First();
    while (!Eof()) {
        bool match = true;
        for (qsizetype i = 0; i < fields.size() && match; ++i) {
            const QString text = FBNS(fields[i]);
            // A single key is compared with each of the fields, and all of them must match;
            // several keys are paired with the fields in order.
            const QString& key = keys.size() == 1 ? keys[0] : keys[i];
            if (partial)
                match = anyCase ? text.toUpper().contains(key.toUpper()) : text.contains(key);
            else
                match = text.compare(key, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
        }
        if (match)
            return true;
        Next();
    }
    return false;
}

int TKVBClientDataSet::ChangeCount() const
{
    return int(m_log.size());
}

TKVBClientDataSet::TLogEntry* TKVBClientDataSet::FindEntry(TBookmark bookmark)
{
    for (TLogEntry& e : m_log)
        if (e.bookmark == bookmark)
            return &e;
    return nullptr;
}

void TKVBClientDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (!active) {
        TDataSet::SetActive(false);
        m_log.clear();
        m_original.clear();
        m_savePoints.clear();
        return;
    }
    // The rows' bookmarks are taken before anyone sees the open dataset.
    TDataSetNotifyEvent afterOpen = std::exchange(AfterOpen, TDataSetNotifyEvent{});
    TDataSetNotifyEvent afterScroll = std::exchange(AfterScroll, TDataSetNotifyEvent{});
    try {
        TDataSet::SetActive(true);
        m_log.clear();
        m_original = RowBookmarks();
    } catch (...) {
        AfterOpen = std::move(afterOpen);
        AfterScroll = std::move(afterScroll);
        throw;
    }
    AfterOpen = std::move(afterOpen);
    AfterScroll = std::move(afterScroll);
    // The base open ran with both handlers taken away, so they are called by hand now that
    // m_original is filled, first for opening, then for scrolling.
    if (AfterOpen)
        AfterOpen(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void TKVBClientDataSet::InternalOpen()
{
    std::vector<TFieldDef> defs;
    std::vector<QVector<QVariant>> rows;
    if (m_creating)
        defs = m_fieldDefs;
    else if (m_provider)
        m_provider->GetRecords(defs, rows);
    else
        throw EDBClient(NoProviderText);
    DefineFields(defs);
    for (auto& values : rows)
        AppendRow(std::move(values));
}

// Nothing reaches the database here; a post only updates the log. A second change to a row keeps
// the first oldValues and the entry's kind: a price going from 10 to 12 and then to 15 is one
// ukModify from 10 to 15, and a new row edited again remains one ukInsert.
void TKVBClientDataSet::InternalPost(TRowChange& change)
{
    if (!m_logging)
        return;
    const TBookmark bookmark = GetBookmark();
    QVector<bool> changed = change.changed;
    changed.resize(FieldCount());
    TLogEntry* entry = change.inserting ? nullptr : FindEntry(bookmark);
    if (!entry) {
        TLogEntry e;
        e.bookmark = bookmark;
        e.kind = change.inserting ? ukInsert : ukModify;
        if (!change.inserting)
            e.oldValues = change.oldValues;
        e.values = change.values;
        e.changed = changed;
        m_log.push_back(std::move(e));
        return;
    }
    entry->values = change.values;
    entry->changed.resize(FieldCount());
    for (int i = 0; i < FieldCount(); ++i)
        entry->changed[i] = entry->changed[i] || changed[i];
}

void TKVBClientDataSet::InternalDelete(const QVector<QVariant>& values)
{
    if (!m_logging)
        return;
    const TBookmark bookmark = GetBookmark();
    TLogEntry* entry = FindEntry(bookmark);
    // A row that was added and deleted again before being written leaves no trace, as the table
    // has no such row.
    if (entry && entry->kind == ukInsert) {
        m_log.erase(m_log.begin() + (entry - m_log.data()));
    } else if (entry) {
        // A changed row becomes a deletion but keeps the oldValues of its first change, since the
        // where clause must match the row as it was read, not as it was edited.
        entry->kind = ukDelete;
        entry->values.clear();
        entry->changed.clear();
    } else {
        TLogEntry e;
        e.bookmark = bookmark;
        e.kind = ukDelete;
        e.oldValues = values;
        m_log.push_back(std::move(e));
    }
}

std::vector<TBookmark> TKVBClientDataSet::RowBookmarks()
{
    std::vector<TBookmark> bookmarks;
    const int count = RecordCount();
    if (count == 0)
        return bookmarks;
    TQuietScope quiet(*this, false);
    const TBookmark here = GetBookmark();
    const bool atStart = Bof();
    const bool atEnd = Eof();
    bookmarks.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        SetRecNo(i);
        bookmarks.push_back(GetBookmark());
    }
    if (here)
        GotoBookmark(here);
    // Bof and Eof are states beyond the position: First on record 1 and Next on the last record
    // bring them back.
    if (atStart && RecNo() == 1)
        First();
    if (atEnd && RecNo() == count)
        Next();
    return bookmarks;
}

void TKVBClientDataSet::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    if (m_log.empty())
        return;
    const TBookmark here = GetBookmark();
    // Undoing uses the ordinary Delete, Edit, Insert and Post; with logging off they add and
    // remove no entries in m_log, which is being walked here.
    TQuietScope quiet(*this, true);
    // Undone newest first, so that each deleted row finds the rows that followed it.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        const TLogEntry& e = *it;
        switch (e.kind) {
        case ukInsert:
            GotoBookmark(e.bookmark);
            Delete();
            break;
        case ukModify:
            GotoBookmark(e.bookmark);
            Edit();
            for (int i = 0; i < FieldCount(); ++i)
                if (e.changed.value(i))
                    Fields(i).SetValue(e.oldValues.value(i));
            Post();
            break;
        case ukDelete: {
            const auto at = std::find(m_original.begin(), m_original.end(), e.bookmark);
            TBookmark next = 0;
            // The row goes back before the nearest later row of m_original that still exists. With
            // A, B, C, D and B then C deleted, C is put back before D, then B before C.
            if (at != m_original.end())
                for (auto n = at + 1; n != m_original.end() && !next; ++n)
                    if (BookmarkValid(*n))
                        next = *n;
            if (next) {
                GotoBookmark(next);
                Insert();
            } else {
                Append();
            }
            for (int i = 0; i < FieldCount(); ++i)
                if (e.oldValues.value(i).isValid())
                    Fields(i).SetValue(e.oldValues.value(i));
            Post();
            // The row has a new bookmark now. Without storing it, rows put back after this one
            // could not find it as their neighbour.
            if (at != m_original.end())
                *at = GetBookmark();
            break;
        }
        }
    }
    m_log.clear();
    m_savePoints.clear();
    if (BookmarkValid(here))
        GotoBookmark(here);
    else
        First();
}

void TKVBClientDataSet::MergeChangeLog()
{
    if (!Active())
        return;
    CheckBrowseMode();
    // Accepts the changes as they stand without writing them: the rows now shown become the state
    // that a later CancelUpdates returns to.
    m_log.clear();
    m_savePoints.clear();
    m_original = RowBookmarks();
}

int TKVBClientDataSet::SavePoint()
{
    CheckActive();
    CheckBrowseMode();
    auto state = std::make_unique<TSavedState>();
    state->rows = HeldRows();
    state->log = m_log;
    state->original = m_original;
    m_savePoints.push_back(std::move(state));
    return int(m_savePoints.size());
}

void TKVBClientDataSet::RestoreSavePoint(int point)
{
    if (point < 1 || point > int(m_savePoints.size()))
        throw EDBClient(QStringLiteral("Точка сохранения %1 набора данных %2 не найдена").arg(point).arg(Name()));
    Cancel();
    const TSavedState& state = *m_savePoints[point - 1];
    // The rows come back under their own bookmarks, which the saved changes name.
    ReplaceRows([&] {
        for (const auto& [bookmark, values] : state.rows)
            AppendRow(values, bookmark);
    });
    m_log = state.log;
    m_original = state.original;
    // The restored point itself stays and can be used again, which is why its state is copied and
    // not moved; later points go. With 4 points, restoring 2 leaves points 1 and 2.
    m_savePoints.resize(point);
}

int TKVBClientDataSet::PendingCount(const TBatch& batch) const
{
    return int(std::count_if(m_log.begin(), m_log.end(),
                             [&](const TLogEntry& e) { return !batch.applied.count(e.bookmark); }));
}

// Writes the entries not yet in batch.applied and marks those that succeed, without removing them
// from m_log, so the caller can still roll back or run another pass over the refused rows alone.
// The caller must have a transaction open, since ApplyRow sets savepoints. A negative maxErrors
// sets no limit on refusals; 0 stops at the first one, as 1 > 0.
void TKVBClientDataSet::ApplyPending(TBatch& batch, int maxErrors, const std::function<bool(TUpdateKind)>& kinds)
{
    batch.errors.clear();
    if (!m_provider)
        throw EDBClient(NoProviderText);
    CheckBrowseMode();
    m_provider->BeginUpdate(*this);
    for (const TLogEntry& e : m_log) {
        if (batch.applied.count(e.bookmark) || (kinds && !kinds(e.kind)))
            continue;
        TDeltaRow row;
        row.kind = e.kind;
        row.oldValues = e.oldValues;
        row.values = e.values;
        row.changed = e.changed;
        try {
            m_provider->ApplyRow(*this, row);
        } catch (const EReconcileError& error) {
            batch.errors.push_back({error, e.kind});
            if (maxErrors >= 0 && int(batch.errors.size()) > maxErrors)
                return;
            continue;
        }
        batch.applied.insert(e.bookmark);
    }
}

// To be called only after the commit, since it forgets what was written. Besides the log it
// rebuilds m_original, which CancelUpdates needs to put rows still pending deletion back in their
// places.
void TKVBClientDataSet::MergeApplied(const TBatch& batch)
{
    if (batch.applied.empty())
        return;
    // A point taken before the write would bring written changes back as pending.
    m_savePoints.clear();
    m_log.erase(std::remove_if(m_log.begin(), m_log.end(),
                               [&](const TLogEntry& e) { return batch.applied.count(e.bookmark) > 0; }),
                m_log.end());
    const std::vector<TBookmark> rows = RowBookmarks();
    if (m_log.empty()) {
        m_original = rows;
        return;
    }
    // The rows as written now: the rows shown, less the inserts still pending, plus
    // the deletions still pending, each after the row it followed.
    std::set<TBookmark> pendingInserts;
    std::set<TBookmark> pendingDeletes;
    for (const TLogEntry& e : m_log) {
        if (e.kind == ukInsert)
            pendingInserts.insert(e.bookmark);
        else if (e.kind == ukDelete)
            pendingDeletes.insert(e.bookmark);
    }
    std::vector<TBookmark> merged;
    for (TBookmark b : rows)
        if (!pendingInserts.count(b))
            merged.push_back(b);
    for (size_t k = 0; k < m_original.size(); ++k) {
        if (!pendingDeletes.count(m_original[k]))
            continue;
        auto place = merged.begin();
        // Looks backwards for the nearest earlier row already in merged. With original A, B, C, a
        // pending deletion of B and a written insert D at the end, merged starts as A, C, D; B
        // goes after A, giving A, B, C, D. With no earlier row found it goes to the front.
        for (size_t j = k; j-- > 0;) {
            const auto found = std::find(merged.begin(), merged.end(), m_original[j]);
            if (found != merged.end()) {
                place = found + 1;
                break;
            }
        }
        merged.insert(place, m_original[k]);
    }
    m_original = std::move(merged);
}

int TKVBClientDataSet::ApplyUpdates(int maxErrors)
{
    if (!Active())
        return 0;
    CheckBrowseMode();
    if (m_log.empty())
        return 0;
    if (!m_provider)
        throw EDBClient(NoProviderText);
    TBatch batch;
    {
        TApplyTransaction transaction(m_provider->Connection());
        ApplyPending(batch, maxErrors);
        // With maxErrors 2, two refused rows stay pending while the others are committed; a third
        // undoes everything. With -1 whatever succeeded is committed.
        if (maxErrors >= 0 && int(batch.errors.size()) > maxErrors) {
            transaction.Rollback();
        } else {
            transaction.Commit();
            MergeApplied(batch);
        }
    }
    // The transaction's block has ended, so handlers run after the outcome is settled. raAbort
    // only ends the reporting.
    if (OnReconcileError) {
        for (const TBatch::TError& e : batch.errors)
            if (OnReconcileError(*this, e.error, e.kind) == raAbort)
                break;
    }
    return int(batch.errors.size());
}

// --- TKVBADOClientDataSet ------------------------------------------------------

TKVBADOClientDataSetProp::TKVBADOClientDataSetProp()
    : FQuery(std::make_unique<TKVBADOQuery>())
    , FProvider(std::make_unique<TDataSetProvider>())
{
    FProvider->SetDataSet(FQuery.get());
    // Rows are found by key alone, so changes and deletions need key fields; without one ApplyRow
    // refuses the row. Other columns changed by someone else in the meantime are not noticed.
    FProvider->SetUpdateMode(upWhereKeyOnly);
}

TKVBADOClientDataSetProp::~TKVBADOClientDataSetProp() = default;

TKVBADOClientDataSet::TKVBADOClientDataSet()
    : m_ownSource(std::make_unique<TKVBADOClientDataSetProp>())
    , FSource(m_ownSource.get())
{
    FSource->Provider().OnUpdateData = [this](TDataSetProvider& provider, TKVBClientDataSet& data) {
        UpdateData(provider, data);
    };
}

TKVBADOClientDataSet::~TKVBADOClientDataSet()
{
    // m_ownSource and its provider are destroyed before the base class, which must not be left
    // pointing at them.
    SetProvider(nullptr);
}

void TKVBADOClientDataSet::SetConnection(const QSqlDatabase& connection)
{
    if (!FSource)
        throw EDBClient(NoProviderText);
    FSource->Query().SetConnection(connection);
}

QStringList TKVBADOClientDataSet::SQL() const
{
    return FSource ? FSource->Query().SQL() : QStringList();
}

void TKVBADOClientDataSet::OpenSQL(const QString& sql, const QSqlDatabase& connection, const QStringList& keyFields)
{
    if (!FSource)
        throw EDBClient(NoProviderText);
    // Rows of another statement must not stay on show under the new one.
    Close();
    TKVBADOQuery& q = FSource->Query();
    q.Close();
    q.SetConnection(connection);
    q.SetSQLText(sql);
    // Set before Open, where SetActive turns the names into key flags.
    FKeyFields = keyFields;
    Open();
}

void TKVBADOClientDataSet::RefreshDataWithCancelEdit()
{
    if (Active())
        CancelUpdates();
    Close();
    // GetRecords would otherwise hand over the rows of the query that is still open.
    if (FSource)
        FSource->Query().Close();
    Open();
}

void TKVBADOClientDataSet::SetActive(bool active)
{
    if (active && !Active()) {
        if (!FSource)
            throw EDBClient(NoProviderText);
        SetProvider(&FSource->Provider());
        TKVBADOQuery& q = FSource->Query();
        // Opened before the base class asks for rows, because the key flags go by the fields of
        // the result. Flags set earlier are cleared on each open, and a key name that the result
        // lacks is passed over silently.
        q.Open();
        TDataSetProvider& provider = FSource->Provider();
        provider.ResetProviderFlags();
        for (int i = 0; i < q.FieldCount(); ++i) {
            const QString name = q.Fields(i).FieldName();
            if (FKeyFields.contains(name, Qt::CaseInsensitive))
                provider.SetProviderFlags(name, pfInUpdate | pfInWhere | pfInKey);
        }
    }
    TKVBClientDataSet::SetActive(active);
}

void TKVBADOClientDataSet::UpdateData(TDataSetProvider& provider, TKVBClientDataSet&)
{
    if (FRenamedFields.isEmpty())
        return;
    if (FRenamedFields.size() % 2 != 0)
        throw Exception(QStringLiteral("В проперти RenamedFields надо указать имя оригинальное, и, переименнование"));
    // The list holds pairs of column name and field name: "name", "client_name" makes changes to
    // the field client_name go to the column name. BeginUpdate calls this just after clearing the
    // origins, so they are set afresh for each pass.
    for (qsizetype i = 0; i + 1 < FRenamedFields.size(); i += 2)
        provider.SetFieldOrigin(FRenamedFields[i + 1], FRenamedFields[i]);
}

// --- applying several datasets -------------------------------------------------

TReconcileAction TForReconcileError::ReconcileErrorHandler(TKVBClientDataSet&, const EReconcileError& error,
                                                           TUpdateKind)
{
    LastErrorText = error.message() + QLatin1Char(' ') + error.Context();
    return raSkip;
}

// One write of several datasets: a transaction per connection, opened when
// its first dataset is applied, the batches applied so far, and the refusals
// reconciled. Committed whole, or rolled back with every dataset keeping all
// its changes.
class TSeveralDataSetsApply
{
public:
    TKVBClientDataSet::TBatch& Join(TKVBClientDataSet& ds)
    {
        if (!ds.Provider())
            throw EDBClient(NoProviderText);
        const QSqlDatabase db = ds.Provider()->Connection();
        // Datasets on the same connection share one transaction, so their rows are committed or
        // rolled back together.
        const bool open = std::any_of(transactions.begin(), transactions.end(), [&](const auto& t) {
            return t->Connection().connectionName() == db.connectionName();
        });
        if (!open)
            transactions.push_back(std::make_unique<TApplyTransaction>(db));
        // std::map does not move its elements, so the reference stays good while other datasets
        // join.
        return batches[&ds];
    }
    // Reconciles the batch's refusals; true when it had none.
    bool Reconciled(TKVBClientDataSet& ds, const TKVBClientDataSet::TBatch& batch)
    {
        for (const auto& e : batch.errors)
            reconcile.ReconcileErrorHandler(ds, e.error, e.kind);
        return batch.errors.empty();
    }
    void Commit()
    {
        for (const auto& t : transactions)
            t->Commit();
        for (auto& [ds, batch] : batches)
            ds->MergeApplied(batch);
    }
    [[noreturn]] void RollBack()
    {
        transactions.clear(); // rolled back: every dataset keeps all its changes
        throw Exception(QStringLiteral("Проблемы с обновлением CDS данных. \n") + reconcile.LastErrorText);
    }
    [[noreturn]] static void OutOfMemory(const EDBClient& e)
    {
        throw EDBClient(QStringLiteral("Недостаточно оперативной памяти для окончания операции.\n") + e.message());
    }

    std::map<TKVBClientDataSet*, TKVBClientDataSet::TBatch> batches;

private:
    std::vector<std::unique_ptr<TApplyTransaction>> transactions;
    TForReconcileError reconcile;
};

// Tries the list up to passes times in one write, so the datasets need not come in order of
// dependence. If detail rows stand before their master, the first pass may have them refused by a
// foreign key but writes the master, and the second pass writes them. The first pass that ends
// without a refusal commits; if none does, everything is rolled back and an exception is thrown.
// With passes of 0 or less nothing is written and no error is raised.
void ApplyClientUpdates(const QList<TKVBClientDataSet*>& dataSets, int passes)
{
    if (passes <= 0)
        return;
    TSeveralDataSetsApply write;
    try {
        for (int pass = 1; pass <= passes; ++pass) {
            const bool last = pass == passes;
            bool failed = false;
            for (TKVBClientDataSet* ds : dataSets) {
                if (!ds || !ds->Active())
                    continue;
                if (ds->PendingCount(write.batches[ds]) == 0)
                    continue;
                TKVBClientDataSet::TBatch& batch = write.Join(*ds);
                // Earlier passes go through all rows, since a refusal may be cured by a dataset
                // further down the list; the last pass stops a dataset at its first refusal.
                ds->ApplyPending(batch, last ? 0 : -1);
                if (!write.Reconciled(*ds, batch))
                    failed = true;
            }
            if (!failed) {
                write.Commit();
                return;
            }
        }
    } catch (const EDBClient& e) {
        // The exception leaves the function with write still uncommitted, and its open
        // transactions roll back as it is destroyed.
        TSeveralDataSetsApply::OutOfMemory(e);
    }
    write.RollBack();
}

// Needs parents ahead of children in the list. Deletions run from the end, so children go before
// the parents they refer to; additions and changes then run from the front, so parents exist
// before their children. There is a single pass, and the first refused row ends it and rolls
// everything back.
void ApplyClientUpdatesInTreeOrder(const QList<TKVBClientDataSet*>& dataSets)
{
    TSeveralDataSetsApply write;
    const auto deletion = [](TUpdateKind kind) { return kind == ukDelete; };
    const auto other = [](TUpdateKind kind) { return kind != ukDelete; };
    // Applies the changes of the kinds of one dataset; false after a refused row.
    const auto apply = [&](TKVBClientDataSet* ds, const std::function<bool(TUpdateKind)>& kinds) {
        if (!ds || !ds->Active() || ds->ChangeCount() == 0)
            return true;
        TKVBClientDataSet::TBatch& batch = write.Join(*ds);
        ds->ApplyPending(batch, 0, kinds);
        return write.Reconciled(*ds, batch);
    };
    try {
        bool refused = false;
        for (auto it = dataSets.crbegin(); it != dataSets.crend() && !refused; ++it)
            refused = !apply(*it, deletion);
        for (auto it = dataSets.cbegin(); it != dataSets.cend() && !refused; ++it)
            refused = !apply(*it, other);
        if (!refused) {
            write.Commit();
            return;
        }
    } catch (const EDBClient& e) {
        TSeveralDataSetsApply::OutOfMemory(e);
    }
    write.RollBack();
}

bool ClientDataSetsModified(const QList<TKVBClientDataSet*>& dataSets)
{
    // Closed datasets count as unmodified because closing empties the log, and an edit not yet
    // posted is not seen.
    return std::any_of(dataSets.begin(), dataSets.end(),
                       [](const TKVBClientDataSet* ds) { return ds && ds->ChangeCount() != 0; });
}
