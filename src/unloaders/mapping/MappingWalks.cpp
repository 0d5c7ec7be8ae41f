/*
 * Moves rows between database tables and XML elements by walking a mapping tree recursively. Each
 * walk handles one mapping's rows or elements, works out the key its children need and calls
 * itself for every child with that key. Unload and copy read through TMappingRows and
 * MappingSelectSQL, while load and copy collect column values first and store them through
 * InsertRow. A row is inserted before its children are visited, because the children take their
 * parent key from the values just collected.
 */
#include "unloaders/mapping/MappingWalks.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "unloaders/mapping/Mapping.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"

#include <utility>

namespace {

// Column names and values in the order collected.
using TMappingValues = QVector<std::pair<QString, QVariant>>;

// Gives the position of the column or -1. The comparison is exact, so names that differ in case
// count as two columns.
qsizetype IndexOf(const TMappingValues& values, const QString& column)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values[i].first == column)
            return i;
    return -1;
}

// Reads the values of one new row from the element. Lookup fields are left out because they are no
// columns of this table. Two fields on the same column raise EListError, since either could hold
// the wanted value.
TMappingValues ValuesFromXML(const TMapping& mapping, int parentKey, _xmlNode* node)
{
    TMappingValues values;
    for (const IMappedFieldPtr& field : mapping.FFields) {
        if (field->IsLookup())
            continue;
        const QString column = field->GetFieldName();
        if (IndexOf(values, column) >= 0)
            throw EListError(QStringLiteral("Поле %1 таблицы %2 сопоставлено дважды").arg(column, mapping.FTableName));
        values.append({column, field->GetXMLValue(parentKey, node)});
    }
    return values;
}

// Builds the row to insert from a source row. Unlike ValuesFromXML, a column mapped twice is
// accepted: the later field replaces the value but the column keeps its first position, so the
// insert names it once.
TMappingValues ValuesFromDataSet(const TMapping& mapping, const TDataSet& row, int destParentKey)
{
    TMappingValues values;
    for (const IMappedFieldPtr& field : mapping.FFields) {
        if (field->IsLookup())
            continue;
        const QString column = field->GetFieldName();
        const QVariant value = field->GetDBValue(row, destParentKey);
        const qsizetype at = IndexOf(values, column);
        if (at >= 0)
            values[at].second = value;
        else
            values.append({column, value});
    }
    return values;
}

// Columns and placeholders are built in the same order, and the values are then bound by index.
// Columns ID and NAME of table T give "insert into T (ID, NAME) values(:p1, :p2)", with
// Params()[0] holding the ID. Changing the order in one loop alone would put values into the wrong
// columns.
void InsertRow(const TMapping& mapping, const TMappingValues& values)
{
    QStringList columns;
    QStringList params;
    for (qsizetype i = 0; i < values.size(); ++i) {
        columns << values[i].first;
        params << QStringLiteral(":p%1").arg(i + 1);
    }
    TKVBQuery query(ThreadDU().prior());
    query.SetSQLText(QStringLiteral("insert into %1 (%2) values(%3)")
                         .arg(mapping.FTableName, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < values.size(); ++i)
        query.Params()[int(i)].Value = values[i].second;
    query.ExecSQL();
}

// The value collected for the primary-key column as a key.
int CollectedKey(const TMapping& mapping, const TMappingValues& values)
{
    // A primary key that is a lookup field is not among the values; its text is then empty, toInt
    // fails and the walk stops with EConvertError instead of handing the children a wrong key.
    const qsizetype at = IndexOf(values, mapping.FPrimaryKey->GetFieldName());
    const QString text = at >= 0 ? values[at].second.toString() : QString();
    bool ok = false;
    const int key = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Ключ «%1» таблицы %2 не является целым числом").arg(text, mapping.FTableName));
    return key;
}

// The rows of the mapping for the key, on a pooled query given back with the scope.
class TMappingRows
{
public:
    TMappingRows(const TMapping& mapping, int key) : m_query(m_pool.Query())
    {
        // The query comes from a pool and may carry the state of an earlier use, so it is closed
        // before its connection and text are replaced. Each recursion level holds its own, which
        // keeps the outer cursor on its row while the children are read.
        m_query.Close();
        m_query.SetConnection(ThreadDU().prior());
        m_query.SetSQLText(MappingSelectSQL(mapping));
        m_query.ParamByName(QStringLiteral("P0")).Value = key;
        m_query.Open();
    }
    ~TMappingRows() { m_query.Close(); }
    TKVBQuery& Query() { return m_query; }

private:
    // Must stay declared before m_query, which is a reference obtained from it during
    // construction.
    TPooledQuery m_pool;
    TKVBQuery& m_query;
};

} // namespace

QString MappingSelectSQL(const TMapping& mapping)
{
    QStringList items;
    for (const IMappedFieldPtr& field : mapping.FFields)
        if (!field->IsLookup())
            items << QStringLiteral("r.%1 as %1").arg(field->GetFieldName());
    QString condition;
    // With both a foreign key and a parent primary key the rows are reached by a join, for example
    // "join P d on d.ID=r.P_ID where d.ID=:P0". With the foreign key alone it is compared
    // directly, and without one the mapping is selected by its own primary key.
    if (mapping.FForeignKey && mapping.FParent && mapping.FParent->FPrimaryKey) {
        const QString parentKey = mapping.FParent->FPrimaryKey->GetFieldName();
        condition = QStringLiteral("join %1 d on d.%2=r.%3 where d.%2=:P0")
                        .arg(mapping.FParent->FTableName, parentKey, mapping.FForeignKey->GetFieldName());
    } else if (mapping.FForeignKey) {
        condition = QStringLiteral("where r.%1=:P0").arg(mapping.FForeignKey->GetFieldName());
    } else {
        if (!mapping.FPrimaryKey)
            throw EAssertionFailed(QStringLiteral("The mapping of table %1 has no primary key").arg(mapping.FTableName));
        condition = QStringLiteral("where r.%1=:P0").arg(mapping.FPrimaryKey->GetFieldName());
    }
    return QStringLiteral("select %1 from %2 r %3").arg(items.join(QStringLiteral(", ")), mapping.FTableName, condition);
}

// --- unload ---

_xmlNode* CreateMappingNode(TXMLDocHelper& doc, const TMapping& mapping, _xmlNode* parentNode)
{
    if (!parentNode) {
        doc.PrepareBlank(mapping.FXMLPath, false, false);
        return doc.Root();
    }
    if (mapping.FXMLPath.isEmpty())
        return parentNode;
    QStringList parts = mapping.FXMLPath.split(QLatin1Char('\\'));
    const QString last = parts.takeLast();
    // An empty first part (a leading "\") is the parent node itself.
    parts.removeAll(QString());
    _xmlNode* node = parentNode;
    // Counted on the whole path, before empty parts were dropped. For a multiple mapping "Name" is
    // one part and shares its element between rows, while "\Name" counts as two and gets a new
    // element per row. In "List\Item" the List is shared and only Item repeats.
    const bool onePart = mapping.FXMLPath.count(QLatin1Char('\\')) == 0;
    if (!parts.isEmpty())
        node = ForceNodesBefore(doc, node, parts, true, mapping.FFollowingNames);
    return ForceNodesBefore(doc, node, {last}, onePart || !mapping.IsMultiple(), mapping.FFollowingNames);
}

void WriteMapping(TXMLDocHelper& doc, TMapping& mapping, _xmlNode* parentNode, int key)
{
    if (mapping.FFields.isEmpty())
        return;
    TMappingRows rows(mapping, key);
    TKVBQuery& query = rows.Query();
    for (query.First(); !query.Eof(); query.Next()) {
        _xmlNode* node = CreateMappingNode(doc, mapping, parentNode);
        for (const IMappedFieldPtr& field : mapping.FFields)
            field->WriteXML(query, node);
        if (mapping.FChildren.empty())
            continue;
        // With both keys present, many rows can answer to one parent, so the children need this
        // row's own primary key. Without a foreign key the row was selected by its primary key,
        // and the incoming key is already the right one.
        const int childKey = mapping.FForeignKey && mapping.FPrimaryKey
                                 ? query.FieldByName(mapping.FPrimaryKey->GetFieldName()).AsInteger()
                                 : key;
        for (const std::unique_ptr<TMapping>& child : mapping.FChildren)
            WriteMapping(doc, *child, node, childKey);
    }
}

// --- load ---

void LoadMappingNode(TMapping& mapping, int key, _xmlNode* node)
{
    // The path becomes an XPath expression. Its leading slash must go, since XPath would otherwise
    // start at the document root instead of this node: "\Item" becomes "Item".
    QString path = QString(mapping.FXMLPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty() || path == NodeName(node)) {
        LoadMappingRow(node, mapping, key);
        return;
    }
    for (_xmlNode* found : SelectNodes(node, path))
        LoadMappingRow(found, mapping, key);
}

void LoadMappingRow(_xmlNode* node, TMapping& mapping, int key)
{
    int childKey = key;
    // A navigation mapping has no row: reading its fields would only spend
    // key numbers and stop a load on values never stored.
    if (!mapping.IsNavigation()) {
        const TMappingValues values = ValuesFromXML(mapping, key, node);
        if (!values.isEmpty())
            InsertRow(mapping, values);
        // The key is converted only when there are children, so a leaf table may have a primary
        // key that is no integer. Without a primary key the children receive the incoming key.
        if (mapping.FPrimaryKey && !mapping.FChildren.empty())
            childKey = CollectedKey(mapping, values);
    }
    for (const std::unique_ptr<TMapping>& child : mapping.FChildren)
        LoadMappingNode(*child, childKey, node);
}

// --- copy ---

void CopyMapping(TMapping& mapping, int sourceKey, int destKey)
{
    if (mapping.FFields.isEmpty() || !mapping.FCopyable)
        return;
    TMappingRows rows(mapping, sourceKey);
    TKVBQuery& query = rows.Query();
    for (query.First(); !query.Eof(); query.Next()) {
        // Two keys go down side by side: the source key selects the rows to read, and the
        // destination key is what the new rows are tied to. For a navigation mapping the
        // destination key passes through unchanged.
        int childDestKey = destKey;
        if (!mapping.IsNavigation()) {
            const TMappingValues values = ValuesFromDataSet(mapping, query, destKey);
            if (!values.isEmpty())
                InsertRow(mapping, values);
            if (mapping.FPrimaryKey && !mapping.FChildren.empty())
                childDestKey = CollectedKey(mapping, values);
        }
        if (mapping.FChildren.empty())
            continue;
        const int childSourceKey = mapping.FForeignKey && mapping.FPrimaryKey
                                       ? query.FieldByName(mapping.FPrimaryKey->GetFieldName()).AsInteger()
                                       : sourceKey;
        for (const std::unique_ptr<TMapping>& child : mapping.FChildren)
            CopyMapping(*child, childSourceKey, childDestKey);
    }
}
