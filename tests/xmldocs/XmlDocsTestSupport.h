#pragma once

#include "../documents/DocumentsTestSupport.h"

#include "ErrorOf.h"
#include "core/text/CodePages.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// Stored templates and statements of a test's own beside the chain's rows,
// and the documents they are written from.
template <class Base>
class TemplatesFixture : public Base
{
protected:
    // Runs a statement with its values bound on the test's connection.
    QVariant Bound(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(this->db());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.next() ? q.value(0) : QVariant();
    }

    // A statement of table sqls (replaced when the id exists).
    void AddSql(const QString& id, const QString& text)
    {
        Bound(QStringLiteral("insert into sqls (sql_id, sql_str) values (?, ?) "
                             "on conflict (sql_id) do update set sql_str = excluded.sql_str"),
              {id, text});
    }

    // A template of table xml_templates; its id.
    int AddTemplate(const QString& name, const QString& xmlVersion, const QString& text, const QString& sqlId = {},
                    int revision = 1)
    {
        return Bound(QStringLiteral("insert into xml_templates (xml_template_name, xml_version, xml_template, "
                                    "xml_template_version, sql_id) values (?, ?, ?, ?, nullif(?, '')) "
                                    "returning xml_template_id"),
                     {name, xmlVersion, text, revision, sqlId})
            .toInt();
    }

    static QByteArray ReadFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }

    // The file's text decoded from Windows-1251, without the XML declaration
    // and the line breaks libxml2 puts between the top-level nodes.
    static QString Body(const QString& fileName);
};

template <class Base>
QString TemplatesFixture<Base>::Body(const QString& fileName)
{
    const QByteArray bytes = ReadFile(fileName);
    QString text = bytes.left(100).contains("indows-1251") ? AnsiToUnicode(bytes) : QString::fromUtf8(bytes);
    if (text.startsWith(QLatin1String("<?xml")))
        text = text.mid(text.indexOf(QLatin1String("?>")) + 2);
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

using XmlDocsTest = TemplatesFixture<DocumentsTest>;
using SharedXmlDocsTest = TemplatesFixture<SharedDocumentsTest>;
