#pragma once

// What an order descriptor reaches on a database, for the tests that check
// every text the program would use for it is written: its statements, its
// templates (with the templates they insert and the statements they name),
// its active print forms and its schema, none of them missing, empty, the
// marker of a text not written or a placeholder.
#include "core/data/StoredTextMarkers.h"
#include "documents/lookups/StoredTexts.h"
#include "xml/docs/TemplateTags.h"
#include "xml/docs/XmlTemplateStore.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

class TDescriptorReach
{
public:
    explicit TDescriptorReach(const QSqlDatabase& db) : m_db(db) {}

    QStringList Values(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(m_db);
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

    // What the descriptor's texts lack, one line each.
    QStringList TextLacks(int descriptor)
    {
        QStringList lacks;
        // The shared sign statement "header" is linked by 16/4 and 91 but held
        // by no database: the signer reads the statements it finds, so their
        // signatures have always covered the order without it, and writing it
        // now would make every earlier signature fail to verify.
        for (const QString& id : Values(QStringLiteral("select distinct sql_id from sql_descriptors where order_desc_id = ? "
                                                       "and not (sql_type = 'SGN' and sql_id = 'header') order by 1"),
                                        {descriptor}))
            Statement(id, lacks);
        TemplateById(descriptor, "xml_template_id", lacks);
        TemplateById(descriptor, "xml_print_template_id", lacks);
        for (const QString& form : Values(QStringLiteral("select print_form_id from rpt_rel_od where order_desc_id = ? and "
                                                         "isactive = 'Y'"),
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

private:
    QSqlDatabase m_db;
};
