// What the crediting and debiting pages reach on the chain's database: for
// every page of their registration table, the descriptors that open it, and
// for those and the descriptors of the earlier formats, every statement,
// template (with the templates it inserts and the statement it names), active
// print form and schema they reach holds a text, never the marker of a text
// not written or a placeholder.

#include "XmlDocsTestSupport.h"

#include "core/data/StoredTextMarkers.h"
#include "documents/lookups/StoredTexts.h"
#include "xml/docs/TemplateTags.h"
#include "xml/docs/XmlTemplateStore.h"

#include <QSet>

namespace {

class CreditingFormatsReachTest : public CountersXmlDocsTest
{
protected:
    QStringList Values(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        QStringList result;
        if (!q.exec()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return result;
        }
        while (q.next())
            result << q.value(0).toString();
        return result;
    }

    // Why a stored text is none: missing, empty, the marker or a placeholder; empty when it is written.
    static QString Lack(const QStringList& texts)
    {
        if (texts.isEmpty())
            return QStringLiteral("missing");
        const QString text = texts.first().trimmed();
        if (text.isEmpty())
            return QStringLiteral("empty");
        if (text == QLatin1String(kCatalogTextNotWritten))
            return QStringLiteral("not written");
        if (text.startsWith(QLatin1String(kPrintFormPlaceholderMarker)))
            return QStringLiteral("a placeholder");
        return QString();
    }

    void Statement(const QString& id, QStringList& lacks)
    {
        const QString lack = Lack(Values(QStringLiteral("select sql_str from sqls where sql_id = ?"), {id}));
        if (!lack.isEmpty())
            lacks << QStringLiteral("statement %1 %2").arg(id, lack);
    }

    void Template(const QString& name, const QString& version, QStringList& lacks, QSet<QString>& seen)
    {
        if (seen.contains(name.toLower()))
            return;
        seen.insert(name.toLower());
        TStoredXmlTemplate found;
        try {
            if (!FindXmlTemplate(name, version, found)) {
                lacks << QStringLiteral("template %1 of version %2 missing").arg(name, version);
                return;
            }
        } catch (const EStoredTextNotWritten&) {
            lacks << QStringLiteral("template %1 of version %2 not written").arg(name, version);
            return;
        }
        if (!found.SqlId.isEmpty())
            Statement(found.SqlId, lacks);
        for (const TTemplateTag& tag : ScanTemplateTags(found.Text))
            if (tag.name.compare(QLatin1String("TEMPLATE"), Qt::CaseInsensitive) == 0)
                Template(tag.Value(QStringLiteral("name")), version, lacks, seen);
    }

    void TemplateById(int descriptor, const char* column, QStringList& lacks)
    {
        const QStringList row = Values(QStringLiteral("select t.xml_template_name || '|' || t.xml_version from "
                                                      "order_descriptors od join xml_templates t on t.xml_template_id = "
                                                      "od.%1 where od.order_desc_id = ?")
                                           .arg(QLatin1String(column)),
                                       {descriptor});
        if (row.isEmpty())
            return;
        QSet<QString> seen;
        Template(row.first().section(QLatin1Char('|'), 0, 0), row.first().section(QLatin1Char('|'), 1), lacks, seen);
    }

    // What the descriptor reaches that is not there or not written.
    QStringList Lacks(int descriptor)
    {
        QStringList lacks;
        for (const QString& id : Values(QStringLiteral("select distinct sql_id from sql_descriptors where "
                                                       "order_desc_id = ? order by 1"),
                                        {descriptor}))
            Statement(id, lacks);
        TemplateById(descriptor, "xml_template_id", lacks);
        TemplateById(descriptor, "xml_print_template_id", lacks);
        for (const QString& form : Values(QStringLiteral("select print_form_id from rpt_rel_od where order_desc_id = ? "
                                                         "and isactive = 'Y'"),
                                          {descriptor})) {
            const QString lack = Lack(Values(
                QStringLiteral("select encode(rpt_template, 'escape') from rpt_templates where print_form_id = ?"), {form}));
            if (!lack.isEmpty())
                lacks << QStringLiteral("print form %1 %2").arg(form, lack);
        }
        for (const QString& schema : Values(QStringLiteral("select xml_schema_id from order_descriptors where "
                                                           "order_desc_id = ? and xml_schema_id is not null"),
                                            {descriptor})) {
            const QString lack =
                Lack(Values(QStringLiteral("select xml_schema::text from xml_schemas where xml_schema_id = ?"), {schema}));
            if (!lack.isEmpty())
                lacks << QStringLiteral("schema %1 %2").arg(schema, lack);
        }
        return lacks;
    }
};

TEST_F(CreditingFormatsReachTest, EachPagesDescriptorsAndTheEarlierFormatsReachOnlyWrittenTexts)
{
    // The registration table's pages and the descriptors that open them; a
    // page of a format no descriptor of this version names opens none.
    const std::pair<const char*, const char*> pages[] = {
        {"35_1", ""},        {"35_2", ""},    {"35_3", ""},     {"35_11", "422"}, {"351_1", ""},
        {"351_3", ""},       {"37_1", ""},    {"37_2", ""},     {"37_3", ""},     {"37_11", "424"},
        {"36_1", ""},        {"36_2", ""},    {"36_12", "260"}, {"36_13", "423"}, {"38_1", ""},
        {"38_2", ""},        {"38_4", "137,138"}, {"38_5", "154,155"}, {"381_1", ""},
    };
    QSet<int> descriptors;
    for (const auto& [page, opening] : pages) {
        const QStringList found = Values(QStringLiteral("select order_desc_id from order_views where editor_uid = ? "
                                                        "order by 1"),
                                         {QString::fromLatin1(page)});
        EXPECT_EQ(found.join(QLatin1Char(',')), QLatin1String(opening)) << page;
        for (const QString& d : found)
            descriptors.insert(d.toInt());
    }
    // The earlier formats of orders 35, 35/1, 37, 36, 38 and 38/1: formats 1 and 2 and those of 38_4 and 38_5.
    for (int d : {77, 78, 79, 80, 81, 82, 114, 115, 116, 133, 134, 135, 136, 150, 151, 152, 153})
        descriptors.insert(d);
    QList<int> sorted(descriptors.begin(), descriptors.end());
    std::sort(sorted.begin(), sorted.end());
    for (int d : sorted)
        EXPECT_EQ(Lacks(d).join(QStringLiteral("; ")).toStdString(), std::string()) << "descriptor " << d;
}

} // namespace
