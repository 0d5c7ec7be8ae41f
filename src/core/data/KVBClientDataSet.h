#pragma once

#include "core/data/DataSet.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QSqlDatabase;
class TBcd;
class TKVBADOQuery;
class TKVBClientDataSet;

// In-memory client datasets: rows held in memory with a change log of pending
// inserts, updates and deletes, written back through a provider when the caller
// applies them (one transaction per apply, each row under a savepoint of its own)
// or discarded whole.

enum TUpdateKind { ukModify, ukInsert, ukDelete };
// What a reconcile-error handler decides for a row that failed: leave it pending
// (raSkip) or also stop handling the errors that follow (raAbort).
enum TReconcileAction { raSkip, raAbort };
// Which old values the WHERE clause of an update or delete compares.
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
// How the provider uses a field: written (pfInUpdate), compared in the WHERE clause
// under upWhereAll and upWhereChanged (pfInWhere), part of the key (pfInKey).
enum : int { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4 };
using TProviderFlags = int;

// A failure of the client-dataset engine itself (no provider to read from or write to).
ZELT_DECLARE_EXCEPTION(EDBClient, EDatabaseError);

// A pending row that could not be written: the server's (or the provider's) message
// and the row it concerns (table, kind of change and key values).
class EReconcileError : public EDatabaseError
{
public:
    EReconcileError(QString message, QString context);
    const QString& Context() const { return m_context; }

private:
    QString m_context;
};

// One pending change as the provider writes it; values in field order.
struct TDeltaRow
{
    TUpdateKind kind = ukModify;
    QVector<QVariant> oldValues; // the row as read (modify, delete)
    QVector<QVariant> values;    // the row to write (insert, modify)
    QVector<bool> changed;       // fields assigned (insert, modify)
};

// Reads the rows of its query for a client dataset and writes the client's
// changes to the query's table: UniqueTable of the query, or else the table of
// the first field that comes from a table. Only fields that are columns of that
// table are written (a field shown under another name gets its column through
// SetFieldOrigin); every value is bound as a parameter.
class TDataSetProvider
{
public:
    TDataSetProvider();
    ~TDataSetProvider();
    TDataSetProvider(const TDataSetProvider&) = delete;
    TDataSetProvider& operator=(const TDataSetProvider&) = delete;

    TKVBADOQuery* DataSet() const { return m_dataSet; }
    void SetDataSet(TKVBADOQuery* dataSet) { m_dataSet = dataSet; }
    TUpdateMode UpdateMode() const { return m_updateMode; }
    void SetUpdateMode(TUpdateMode mode) { m_updateMode = mode; }
    // Flags of a field by name (pfInUpdate | pfInWhere unless set).
    TProviderFlags ProviderFlags(const QString& fieldName) const;
    void SetProviderFlags(const QString& fieldName, TProviderFlags flags);
    // Every field back to pfInUpdate | pfInWhere.
    void ResetProviderFlags();
    // While OnUpdateData runs: the table column that a field of the client is written
    // to. Raises EDatabaseError "Поле '<name>' не найдено" for a name that is not a field.
    void SetFieldOrigin(const QString& fieldName, const QString& column);
    // Called at every apply before the first row is written, with the client dataset.
    std::function<void(TDataSetProvider& provider, TKVBClientDataSet& data)> OnUpdateData;

    // The connection the changes are written on.
    QSqlDatabase Connection() const;
    // The fields and all rows of the query (opened when closed).
    void GetRecords(std::vector<TFieldDef>& defs, std::vector<QVector<QVariant>>& rows);
    // Starts writing the changes of a client: OnUpdateData, then the update table.
    void BeginUpdate(TKVBClientDataSet& data);
    // Writes one row under a savepoint of its own; a row that cannot be written is
    // rolled back to it and raises EReconcileError.
    void ApplyRow(const TKVBClientDataSet& data, const TDeltaRow& row);

private:
    struct TTable;
    QString ColumnOf(const TField& field) const;

    TKVBADOQuery* m_dataSet = nullptr;
    TUpdateMode m_updateMode = upWhereAll;
    QHash<QString, TProviderFlags> m_flags;    // upper-case field name -> flags
    QHash<QString, QString> m_origins;        // upper-case field name -> column
    TKVBClientDataSet* m_updating = nullptr;
    std::unique_ptr<TTable> m_table;
};

// The program's client dataset: typed readers that never fail on NULL, a locate
// that compares Cyrillic keys as texts, and a change log. Rows come from a
// provider when it opens, or CreateDataSet makes it empty with the FieldDefs.
// An empty text written to a text field is stored as NULL.
class TKVBClientDataSet : public TDataSet
{
public:
    TKVBClientDataSet();
    ~TKVBClientDataSet() override;

    // The fields CreateDataSet makes.
    std::vector<TFieldDef>& FieldDefs() { return m_fieldDefs; }
    // Opens the dataset empty with the FieldDefs (no provider needed).
    void CreateDataSet();
    // Where rows are read from and changes written to (not owned).
    TDataSetProvider* Provider() const { return m_provider; }
    void SetProvider(TDataSetProvider* provider) { m_provider = provider; }

    // Typed readers; a name that is not a field raises EDatabaseError.
    // The field's text (empty for NULL).
    QString FBNS(const QString& aFieldName) const;
    // 0 for NULL.
    int FBNI(const QString& aFieldName) const;
    // An invalid date-time for NULL.
    QDateTime FBND(const QString& aFieldName) const;
    // TextToBcd of the field's text: zero for NULL and for a text that is not a number.
    TBcd FBN_BCD(const QString& aFieldName) const;

    // A key whose text holds no Cyrillic letter is located as TDataSet::Locate does.
    // Otherwise the rows are scanned from the first: a row matches when the text of
    // each key field equals the key value of the same position (or the one value),
    // with loPartialKey contains it anywhere, with loCaseInsensitive ignoring case.
    // The first matching row becomes current (True); without one the dataset stands
    // at its end (Eof) and the answer is False. (Called through a TDataSet, the
    // dataset's own locate runs.)
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);

    // Number of pending changes (one per changed row).
    int ChangeCount() const;
    // Drops a pending edit and every pending change: inserted rows go, deleted rows
    // come back in their places, changed rows get their values back.
    void CancelUpdates();
    // Takes the pending changes as the dataset's own rows (nothing is written).
    void MergeChangeLog();
    // A save point: the rows and the pending changes as they stand (a pending
    // edit is posted first); answers its number, from 1. RestoreSavePoint puts
    // the dataset back to that point: every change made after it is undone,
    // those made before it stay pending, and the later points are forgotten.
    // Writing, merging or discarding the pending changes, and closing, forget
    // every point; restoring a point that is not held raises EDBClient.
    int SavePoint();
    void RestoreSavePoint(int point);
    // Writes the pending changes (a pending edit is posted first) in the order they
    // were made, in one transaction (a savepoint when one is open on the connection).
    // With more failed rows than maxErrors (-1: any number) nothing is written and
    // every change stays pending; otherwise the written changes leave the log and the
    // failed ones stay. Each failure then goes to OnReconcileError. Answers the
    // number of failed rows.
    int ApplyUpdates(int maxErrors);
    using TReconcileErrorEvent =
        std::function<TReconcileAction(TKVBClientDataSet& dataSet, const EReconcileError& error, TUpdateKind kind)>;
    TReconcileErrorEvent OnReconcileError;

    // Opening reads the rows from the provider; closing discards pending changes.
    void SetActive(bool active) override;

protected:
    void InternalOpen() override;
    void InternalPost(TRowChange& change) override;
    void InternalDelete(const QVector<QVariant>& values) override;

private:
    friend void ApplyClientUpdates(const QList<TKVBClientDataSet*>& dataSets, int passes);
    friend void ApplyClientUpdatesInTreeOrder(const QList<TKVBClientDataSet*>& dataSets);
    friend class TSeveralDataSetsApply;
    struct TLogEntry;
    struct TBatch;
    struct TSavedState;
    class TQuietScope;

    TLogEntry* FindEntry(TBookmark bookmark);
    // The bookmarks of all rows in their order (moves the cursor quietly and back).
    std::vector<TBookmark> RowBookmarks();
    // Applies the entries not yet in batch.applied (of the kinds that pass, all
    // when none is given); failures go to batch.errors. Stops after more than
    // maxErrors failures (-1: never).
    void ApplyPending(TBatch& batch, int maxErrors, const std::function<bool(TUpdateKind)>& kinds = {});
    // Removes the written entries from the log after their transaction committed.
    void MergeApplied(const TBatch& batch);
    int PendingCount(const TBatch& batch) const;

    std::vector<TFieldDef> m_fieldDefs;
    TDataSetProvider* m_provider = nullptr;
    bool m_creating = false;
    bool m_logging = true;
    std::vector<TLogEntry> m_log;
    // The rows as read (or last merged), in their order, by bookmark: deleted rows
    // are put back before the next of them that is still there.
    std::vector<TBookmark> m_original;
    std::vector<std::unique_ptr<TSavedState>> m_savePoints;
};

// The client dataset of the workstation's own query: OpenSQL runs a statement on a
// connection and holds its rows; changes go back to the statement's table, found
// by KeyFields (update mode where-key-only).
class TKVBADOClientDataSetProp
{
public:
    TKVBADOClientDataSetProp();
    ~TKVBADOClientDataSetProp();
    TKVBADOClientDataSetProp(const TKVBADOClientDataSetProp&) = delete;
    TKVBADOClientDataSetProp& operator=(const TKVBADOClientDataSetProp&) = delete;

    TDataSetProvider& Provider() { return *FProvider; }
    TKVBADOQuery& Query() { return *FQuery; }

private:
    std::unique_ptr<TKVBADOQuery> FQuery;
    std::unique_ptr<TDataSetProvider> FProvider;
};

class TKVBADOClientDataSet : public TKVBClientDataSet
{
public:
    TKVBADOClientDataSet();
    ~TKVBADOClientDataSet() override;

    // The query and provider in use. The dataset owns and frees only the one it
    // made; assigning another only replaces the reference.
    TKVBADOClientDataSetProp* Source() const { return FSource; }
    void SetSource(TKVBADOClientDataSetProp* source) { FSource = source; }
    // Names of the query fields that form the key of the update statements.
    const QStringList& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QStringList& names) { FKeyFields = names; }
    // Pairs: the column name in the table, then the name of the field that shows it.
    const QStringList& RenamedFields() const { return FRenamedFields; }
    void SetRenamedFields(const QStringList& names) { FRenamedFields = names; }
    void SetConnection(const QSqlDatabase& connection);
    QStringList SQL() const;

    // Closes the query, gives it the connection and the text, takes the key field
    // names and opens the dataset.
    void OpenSQL(const QString& sql, const QSqlDatabase& connection, const QStringList& keyFields);
    // Cancels all pending changes, closes the dataset and the query and opens again.
    void RefreshDataWithCancelEdit();

    // Opening: the source's provider is the dataset's, the query is opened, its
    // KeyFields are marked as key, WHERE and update fields, then the rows are read.
    void SetActive(bool active) override;

private:
    void UpdateData(TDataSetProvider& provider, TKVBClientDataSet& data);

    std::unique_ptr<TKVBADOClientDataSetProp> m_ownSource;
    TKVBADOClientDataSetProp* FSource = nullptr;
    QStringList FKeyFields;
    QStringList FRenamedFields;
};

// Collects the reconcile errors of ApplyClientUpdates: the last one's message, a
// blank and its context.
class TForReconcileError
{
public:
    QString LastErrorText;
    TReconcileAction ReconcileErrorHandler(TKVBClientDataSet& dataSet, const EReconcileError& error,
                                           TUpdateKind kind);
};

// Applies the pending changes of several client datasets, in the order given, in
// up to passes passes, all in one transaction per connection (a savepoint when one
// is open already): rows that fail in a pass stay pending and are tried again in
// the next (so a detail row given before its master succeeds a pass later); failed
// rows are tolerated in every pass but the last. A pass without failures commits
// and ends. When the last pass still fails, everything is rolled back, every
// dataset keeps all its changes and Exception "Проблемы с обновлением CDS данных. \n"
// + the last error text is raised. An EDBClient gets "Недостаточно оперативной
// памяти для окончания операции.\n" put in front of its message. passes <= 0 does nothing.
void ApplyClientUpdates(const QList<TKVBClientDataSet*>& dataSets, int passes);
// Applies the pending changes of datasets that form a tree, each master before
// its details in the list, in one transaction per connection (a savepoint when
// one is open already): first the deletions, from the last dataset to the
// first, so that details go before their masters; then the inserts and
// updates, from the first to the last, so that masters come before their
// details. The first row refused rolls everything back: every dataset keeps
// all its changes and Exception "Проблемы с обновлением CDS данных. \n" + the
// error's message and context is raised. An EDBClient is passed on as
// ApplyClientUpdates passes it.
void ApplyClientUpdatesInTreeOrder(const QList<TKVBClientDataSet*>& dataSets);
// True when any of the datasets has pending changes.
bool ClientDataSetsModified(const QList<TKVBClientDataSet*>& dataSets);
