/*
 * Duplicates a document's rows under another document id by running insert-select statements built
 * from the column names the catalogue reports. The constructor asks for the columns of the listed
 * tables in one query, makes a description per table and has each prepare its statement, so a
 * later copy only binds ids. TrpzDocCopier::CopyTable finds the description by name and leaves the
 * work to its virtual CopyTable: one statement for a plain table, one per row for a detail table.
 * The descriptions do not change after construction. The shared copier is created and dropped
 * under a mutex, while the copying itself runs outside it.
 */
#include "unloaders/repository/RpzDocCopier.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "documents/lookups/RepozitTables.h"

#include <QMap>

#include <mutex>

namespace {

const QString kRpzCopierDocId = QStringLiteral("doc_id");

// Guards the pointer below, not the use of the copier it points to.
std::mutex g_copierMutex;
std::unique_ptr<TrpzDocCopier> g_copier;

QString RpzCopierNotFound(const QString& tableName)
{
    return QStringLiteral("Информация о таблице %1 не найдена.").arg(tableName);
}

// The columns of each table of the lists in the database's own schema, by the
// table's name in lower case, in their ordinal order.
QMap<QString, QStringList> RpzCatalogueColumns(const QStringList& tables)
{
    // Each marker takes its number from the size of the list before the value is added, so marker
    // and value stay in step: two tables give ":P0, :P1" with values 0 and 1.
    QStringList markers;
    QVariantList values;
    for (const QString& table : tables) {
        markers << QStringLiteral(":P%1").arg(values.size());
        values << table.toLower();
    }
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select lower(table_name) as table_name, lower(column_name) as column_name "
                       "from information_schema.columns "
                       "where table_schema = current_schema() and lower(table_name) in (%1) "
                       "order by table_name, ordinal_position")
            .arg(markers.join(QStringLiteral(", "))),
        values);
    // The keys are lower-case names, so a lookup must lower its table name first. A table the
    // catalogue does not list has no entry, and value() then yields an empty list.
    QMap<QString, QStringList> columns;
    for (query->First(); !query->Eof(); query->Next())
        columns[query->FBNS(QStringLiteral("table_name"))] << query->FBNS(QStringLiteral("column_name"));
    return columns;
}

} // namespace

// --- whole-document tables ---

TrpzDocCopier::TrpzDocTableInfo::TrpzDocTableInfo(const QString& tableName, const QString& idFieldName,
                                                  const QStringList& columns)
    : FTableName(tableName)
    , FIDFieldName(idFieldName)
{
    // Thrown while the copier's constructor runs, this abandons the whole copier, not just one
    // table.
    if (columns.isEmpty())
        throw ErpzDocCopyException(RpzCopierNotFound(tableName));
}

TrpzDocCopier::TrpzDocTableInfo::~TrpzDocTableInfo() = default;

bool TrpzDocCopier::TrpzDocTableInfo::IsCopiedColumn(const QString& columnName) const
{
    return columnName.compare(kRpzCopierDocId, Qt::CaseInsensitive) != 0;
}

// The filter is the virtual IsCopiedColumn, so a detail table drops its key here too. That holds
// only once the object is fully built: called from the base constructor, it would apply the base
// filter.
QStringList TrpzDocCopier::TrpzDocTableInfo::CopiedColumns(const QStringList& columns) const
{
    QStringList copied;
    for (const QString& column : columns)
        if (IsCopiedColumn(column))
            copied << column;
    return copied;
}

void TrpzDocCopier::TrpzDocTableInfo::PrepareCopyQuery(const QStringList& columns)
{
    const QStringList copied = CopiedColumns(columns);
    const QString list = copied.join(QStringLiteral(",\n  "));
    // With no column left besides doc_id, the general form would end its list in a stray comma,
    // hence the short form. For a table t with doc_id, a and b the general form reads: insert into
    // t (doc_id, a, b) select :P1, a, b from t where doc_id = :P0. Using one list on both sides
    // keeps the columns aligned.
    FCopyRecordQuery = copied.isEmpty()
                           ? QStringLiteral("insert into %1 (%2) select :P1 from %1 where %2 = :P0").arg(FTableName, kRpzCopierDocId)
                           : QStringLiteral("insert into %1\n  (%2,\n  %3)\nselect\n  :P1,\n  %3\nfrom\n  %1\nwhere\n  %2 = :P0")
                                 .arg(FTableName, kRpzCopierDocId, list);
}

void TrpzDocCopier::TrpzDocTableInfo::CopyTable(int sourceDocId, int destDocId)
{
    // The values go by position: the source is :P0, the destination :P1. A source without rows
    // inserts nothing.
    ExecParamSQL(FCopyRecordQuery, {sourceDocId, destDocId}, {ftInteger, ftInteger});
}

// --- detail tables ---

TrpzDocCopier::TrpzDetailDocTableInfo::TrpzDetailDocTableInfo(const QString& tableName, const QString& counterName,
                                                              const QString& idFieldName, const QStringList& columns)
    : TrpzDocTableInfo(tableName, idFieldName, columns)
    , FCounterName(counterName)
{
}

bool TrpzDocCopier::TrpzDetailDocTableInfo::IsCopiedColumn(const QString& columnName) const
{
    return TrpzDocTableInfo::IsCopiedColumn(columnName) && columnName.compare(FIDFieldName, Qt::CaseInsensitive) != 0;
}

void TrpzDocCopier::TrpzDetailDocTableInfo::PrepareCopyQuery(const QStringList& columns)
{
    const QStringList copied = CopiedColumns(columns);
    const QString head = QStringLiteral("insert into %1\n  (%2,\n  %3").arg(FTableName, kRpzCopierDocId, FIDFieldName);
    const QString select = QStringLiteral("select\n  :P1,\n  :P2");
    // Here :P0 is the key of one source row, not a document id as in the base statement; :P1 is
    // the destination document and :P2 the new key.
    const QString from = QStringLiteral("from\n  %1\nwhere\n  %2 = :P0").arg(FTableName, FIDFieldName);
    // When the table has just doc_id and its key, the column list closes right after the key. With
    // a further column a and key k the result is: insert into t (doc_id, k, a) select :P1, :P2, a
    // from t where k = :P0.
    if (copied.isEmpty()) {
        FCopyRecordQuery = head + QStringLiteral(")\n") + select + QStringLiteral("\n") + from;
        return;
    }
    const QString list = copied.join(QStringLiteral(",\n  "));
    FCopyRecordQuery = head + QStringLiteral(",\n  ") + list + QStringLiteral(")\n") + select + QStringLiteral(",\n  ")
                       + list + QStringLiteral("\n") + from;
}

void TrpzDocCopier::TrpzDetailDocTableInfo::CopyTable(int sourceDocId, int destDocId)
{
    const std::unique_ptr<TKVBQuery> keys =
        OpenParamQuery(QStringLiteral("select %1 from %2 where %3 = :P0 order by %1").arg(FIDFieldName, FTableName, kRpzCopierDocId),
                       {sourceDocId}, {ftInteger});
    // The keys are gathered before the first insert, so rows the copy adds are not picked up as
    // sources.
    QList<int> sourceKeys;
    for (keys->First(); !keys->Eof(); keys->Next())
        sourceKeys << keys->FBNI(FIDFieldName);
    for (int sourceKey : sourceKeys) {
        // The key is a bound value, so one statement over several rows would give them all the
        // same one; each row therefore takes its own number and its own insert.
        const int newKey = GetCounterList()->GetNextID(FCounterName);
        ExecParamSQL(FCopyRecordQuery, {sourceKey, destDocId, newKey}, {ftInteger, ftInteger, ftInteger});
    }
}

// --- the copier ---

TrpzDocCopier::TrpzDocCopier()
{
    QStringList tables = RpzSingleRowTables();
    for (const TRpzDetailDocTableInfoRec& detail : RpzDetailTables())
        tables << detail.Table;
    const QMap<QString, QStringList> columns = RpzCatalogueColumns(tables);
    for (const QString& table : RpzSingleRowTables()) {
        const QStringList tableColumns = columns.value(table.toLower());
        // The key field stays empty because the base statement selects by doc_id alone.
        auto info = std::make_unique<TrpzDocTableInfo>(table, QString(), tableColumns);
        // Kept apart from the constructor because it relies on virtual calls reaching the final
        // class.
        info->PrepareCopyQuery(tableColumns);
        FInfoList.push_back(std::move(info));
    }
    for (const TRpzDetailDocTableInfoRec& detail : RpzDetailTables()) {
        const QStringList tableColumns = columns.value(detail.Table.toLower());
        auto info = std::make_unique<TrpzDetailDocTableInfo>(detail.Table, detail.CounterName, detail.KeyField,
                                                             tableColumns);
        info->PrepareCopyQuery(tableColumns);
        FInfoList.push_back(std::move(info));
    }
}

TrpzDocCopier& TrpzDocCopier::Instance()
{
    // The lock is held through the catalogue query, so threads arriving together wait for one
    // copier instead of building several.
    const std::lock_guard<std::mutex> lock(g_copierMutex);
    if (!g_copier)
        g_copier.reset(new TrpzDocCopier());
    return *g_copier;
}

void TrpzDocCopier::Forget()
{
    const std::lock_guard<std::mutex> lock(g_copierMutex);
    // Destroys the copier, so references from Instance and pointers from Find must not be used
    // after this call.
    g_copier.reset();
}

const TrpzDocCopier::TrpzDocTableInfo* TrpzDocCopier::Find(const QString& tableName) const
{
    for (const auto& info : FInfoList)
        if (info->TableName().compare(tableName, Qt::CaseInsensitive) == 0)
            return info.get();
    return nullptr;
}

void TrpzDocCopier::CopyTable(const QString& tableName, int sourceDocId, int destDocId)
{
    // The loop has no break; the test of info keeps the first match.
    TrpzDocTableInfo* info = nullptr;
    for (const auto& candidate : FInfoList)
        if (!info && candidate->TableName().compare(tableName, Qt::CaseInsensitive) == 0)
            info = candidate.get();
    if (!info)
        throw ErpzDocCopyException(RpzCopierNotFound(tableName));
    info->CopyTable(sourceDocId, destDocId);
}
