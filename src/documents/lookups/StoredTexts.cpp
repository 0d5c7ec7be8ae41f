/*
 * Looks up a stored text by its kind and key, and lets it through only when it has been written.
 * One table of rows, one per kind, supplies the names for the select and the wording of the
 * refusal, so a kind is described in a single place. ReadStoredText builds its query from that row
 * and passes the body to CheckStoredTextWritten, which asks IsStoredTextNotWritten and either
 * returns the body or raises. The caller's choice of what an empty body means travels unchanged
 * through all three.
 */
#include "documents/lookups/StoredTexts.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/StoredTextMarkers.h"

#include <memory>

namespace {

struct TKindRow
{
    TStoredTextKind kind;
    const char* what;          // what the error calls the text
    const char* table;
    const char* keyColumn;
    TFieldType keyType;
    const char* bodyColumn;
    const char* nameColumn;    // what names the row in the error
    const char* versionColumn; // empty: the row has no version
};

// The names here are pasted into the SQL as they stand, so they must be plain identifiers fixed in
// the code; the caller's key goes in as a parameter instead.
const TKindRow kKinds[] = {
    {TStoredTextKind::Statement, "запрос", "sqls", "sql_id", ftString, "sql_str", "sql_id", ""},
    {TStoredTextKind::XmlTemplate, "шаблон", "xml_templates", "xml_template_id", ftInteger, "xml_template",
     "xml_template_name", "xml_version"},
    {TStoredTextKind::PrintForm, "печатная форма", "rpt_templates", "print_form_id", ftInteger, "rpt_template",
     "print_form_id", ""},
    {TStoredTextKind::StyleSheet, "таблица стилей", "rpt_templates", "print_form_id", ftInteger, "css_template",
     "print_form_id", ""},
    {TStoredTextKind::XmlSchema, "схема", "xml_schemas", "xml_schema_id", ftInteger, "xml_schema", "xml_schema_id",
     "version"},
    {TStoredTextKind::DbfTemplate, "dbf-шаблон", "dbf_templates", "template_id", ftInteger, "dbf_template",
     "template_id", ""},
    {TStoredTextKind::ListQuery, "запрос категории", "doc_categories", "code", ftString, "sql_str", "code", ""},
};

// A kind added to the enum without a row in kKinds raises here on its first use, before a query is
// built.
const TKindRow& RowOf(TStoredTextKind kind)
{
    for (const TKindRow& row : kKinds)
        if (row.kind == kind)
            return row;
    throw EAssertionFailed(QStringLiteral("Неизвестный вид хранимого текста %1").arg(int(kind)));
}

// One test for both string and byte bodies. Blanks are trimmed first, so a marker with line ends
// around it is still recognised.
template <class View, class Marker>
bool IsUnwritten(View text, Marker placeholder, TStoredTextEmpty empty)
{
    const View trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return empty == TStoredTextEmpty::NotWritten;
    // The placeholder is compared as a prefix, so text may follow it, and the body still counts as
    // unwritten.
    return IsCatalogTextNotWritten(trimmed) || trimmed.startsWith(placeholder);
}

} // namespace

bool IsStoredTextNotWritten(const QVariant& body, TStoredTextEmpty empty)
{
    if (!body.isValid() || body.isNull())
        return empty == TStoredTextEmpty::NotWritten;
    // Bytes are tested as bytes, without a conversion to text. The temporary array lives until the
    // return expression ends, so the view on it stays valid during the test.
    if (body.typeId() == QMetaType::QByteArray)
        return IsUnwritten(QByteArrayView(body.toByteArray()), QByteArrayView(kPrintFormPlaceholderMarker), empty);
    return IsUnwritten(QStringView(body.toString()), QLatin1String(kPrintFormPlaceholderMarker), empty);
}

QVariant CheckStoredTextWritten(const TStoredTextName& name, const QVariant& body, TStoredTextEmpty empty)
{
    if (!IsStoredTextNotWritten(body, empty))
        return body;
    const TKindRow& row = RowOf(name.Kind);
    QString where = QStringLiteral("%1 в %2").arg(QString::fromUtf8(row.what), QLatin1String(row.table));
    if (!name.Version.trimmed().isEmpty())
        where += QStringLiteral(", версия %1").arg(name.Version.trimmed());
    throw EStoredTextNotWritten(
        QStringLiteral("Текст «%1» (%2) в этой сборке ещё не написан").arg(name.Key.trimmed(), where));
}

bool ReadStoredText(TStoredTextKind kind, const QVariant& key, QVariant& body, TStoredTextEmpty empty)
{
    const TKindRow& row = RowOf(kind);
    // A kind without a version still selects a third column, so the name and version are read
    // below in the same way for both cases.
    const QString version =
        *row.versionColumn ? QLatin1String(row.versionColumn) + QStringLiteral("::text") : QStringLiteral("''");
    // For XmlTemplate this gives "select xml_template as body, xml_template_name::text as name,
    // xml_version::text as version from xml_templates where xml_template_id = :P0".
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select %1 as body, %2::text as name, %3 as version from %4 where %5 = :P0")
            .arg(QLatin1String(row.bodyColumn), QLatin1String(row.nameColumn), version, QLatin1String(row.table),
                 QLatin1String(row.keyColumn)),
        {key}, {row.keyType});
    if (query->IsEmpty())
        return false;
    // The assignment happens after the check returns, so a refusal leaves the caller's body as it
    // was.
    body = CheckStoredTextWritten({kind, query->FBNS(QStringLiteral("name")), query->FBNS(QStringLiteral("version"))},
                                  query->FieldByName(QStringLiteral("body")).Value(), empty);
    return true;
}
