// The closing step that brings the statement catalog's statements and the
// template catalog's templates into the rows the version steps made for them,
// where a row still holds no text (the marker of a text not written when the
// step ran) or the program's own earlier text.
#include "updatelib/ClosingSteps.h"

#include "updatelib/ClosingRefresh.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/StoredTexts.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QSet>
#include <QSqlQuery>

#include <functional>
#include <vector>

namespace {

// A text of a catalog and how the catalog writes it into its row.
struct CatalogText
{
    QString key;
    QString text;
    std::function<void()> write;
    // A row holding this text holds the record too: a template as the record
    // carries it, which a step may store before the white space between its
    // tags is dropped.
    QString alike;
};

// Writes each text whose row may take it; the rows are those the version
// steps made, none is added. Counts what was written and what was kept.
void refreshTexts(const QString& kind, const TRowTexts& rows, const std::vector<CatalogText>& texts, int& written,
                  int& kept)
{
    TStoredTexts stored(kind);
    for (const CatalogText& t : texts) {
        const auto now = rows.constFind(t.key.toLower());
        if (now == rows.cend())
            continue;
        const QString wanted = StoredTextDigest(t.text.toUtf8());
        if (!t.alike.isNull() && t.alike != t.text && now->digest == StoredTextDigest(t.alike.toUtf8())) {
            stored.Remember(t.key, now->digest);
            continue;
        }
        switch (stored.Fate(t.key, *now, wanted)) {
        case TTextFate::Keep:
            ++kept;
            continue;
        case TTextFate::Write:
            t.write();
            ++written;
            break;
        case TTextFate::Same:
            break;
        }
        stored.Remember(t.key, wanted);
    }
    stored.Save();
}

// The written statements of the catalog, the first record of each key.
std::vector<CatalogText> catalogStatements()
{
    std::vector<CatalogText> texts;
    QSet<QString> seen;
    const TXMLTable_sqls records = SQLStatements().SqlStatements().Table_sqls();
    for (int i = 0; i < records.Count(); ++i) {
        const TXMLTable_sql record = records.Item(i);
        const QString id = record.Sql_id();
        const QString text = record.Statement();
        if (seen.contains(id.toLower()))
            continue;
        seen.insert(id.toLower());
        if (text.isEmpty() || IsCatalogTextNotWritten(text))
            continue;
        texts.push_back({id, text, [id] { SQLStatements().UpdateDocSQL(id); }});
    }
    return texts;
}

// The written templates of the catalog, the first record of each name and version.
std::vector<CatalogText> catalogTemplates()
{
    std::vector<CatalogText> texts;
    QSet<QString> seen;
    const TXMLIXmlTemplates records = XmlTemplates().Templates();
    for (int i = 0; i < records.Count(); ++i) {
        const TXMLIXmlTemplate record = records.Item(i);
        const QString name = record.Template_name();
        const int version = record.Template_version();
        const QString key = QStringLiteral("%1:%2").arg(name).arg(version);
        if (seen.contains(key.toLower()))
            continue;
        seen.insert(key.toLower());
        if (IsCatalogTextNotWritten(record.RawTemplate()))
            continue;
        texts.push_back({key, record.Template(), [name, version] { XmlTemplates().UpdateTemplate(name, version); },
                         record.RawTemplate()});
    }
    return texts;
}

// The statements descriptors link that no step gave a row: the steps of
// the creditors' baskets 18/BASK link their earlier format's statements and
// the copy of both formats without taking them from the catalog, so that
// such an order could be neither written nor copied. Each gets its row from
// the catalog where the catalog has its text; the refresh then knows it as
// its own.
void addLinkedStatements(const std::vector<CatalogText>& texts)
{
    if (!TableExists(QStringLiteral("SQL_descriptors")))
        return;
    QSet<QString> missing;
    QSqlQuery& query = OpenQuery(QStringLiteral("select distinct lower(d.sql_id) from sql_descriptors d where not exists "
                                                "(select from sqls s where lower(s.sql_id) = lower(d.sql_id))"));
    while (query.next())
        missing.insert(query.value(0).toString());
    CloseQuery();
    for (const CatalogText& t : texts)
        if (missing.contains(t.key.toLower()))
            t.write();
}

} // namespace

void RefreshCatalogTexts()
{
    int written = 0;
    int kept = 0;
    if (TableExists(QStringLiteral("SQLs")))
        addLinkedStatements(catalogStatements());
    if (TableExists(QStringLiteral("SQLs")))
        refreshTexts(QStringLiteral("sqls.sql_str"),
                     ReadRowTexts(QStringLiteral("SQLs"), QStringLiteral("SQL_ID"), QStringLiteral("convert_to(SQL_str, 'UTF8')")),
                     catalogStatements(), written, kept);
    if (TableExists(QStringLiteral("XML_Templates")))
        refreshTexts(QStringLiteral("xml_templates.xml_template"),
                     ReadRowTexts(QStringLiteral("XML_Templates"),
                                  QStringLiteral("xml_template_name || ':' || xml_template_version"),
                                  QStringLiteral("convert_to(xml_template, 'UTF8')")),
                     catalogTemplates(), written, kept);
    if (written > 0)
        LogLine(QStringLiteral("Записано запросов и шаблонов выгрузки, текст которых написан после создания их записей: %1.")
                    .arg(written));
    // An update run leaves the texts its steps wrote of their own as they are,
    // and says nothing of them.
    if (InClosingRefresh())
        LogKeptTexts(QStringLiteral("Запросов и шаблонов выгрузки"), kept);
}
