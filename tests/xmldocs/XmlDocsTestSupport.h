#pragma once

#include "../documents/DocumentsTestSupport.h"

#include "ErrorOf.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DBLib.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "unloaders/ISOSourceXML.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <initializer_list>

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

    // An order of the descriptor with its row of orders; its document id.
    int AddOrder(int orderDescId, const QString& num = QStringLiteral("N-1"))
    {
        const int doc = this->AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"), num);
        Bound(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                             "execute_dt) values (?, ?, 'DEP', 'CTR', ?, timestamp '2024-03-01 00:00:00', "
                             "timestamp '2024-03-02 10:20:30')"),
              {doc, orderDescId, num});
        return doc;
    }

    // A transit document of the descriptor: an earlier version and the current
    // one; the document id, and the current version's id in *current.
    int AddTranzit(int orderDescId, int* current = nullptr)
    {
        const int doc = this->AddDocument(QStringLiteral("TRANZIT"));
        const QString insert = QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                              "delivery_timed_out, order_desc_id) values (?, ?, 'N', 'N', 'N', ?) "
                                              "returning tranzit_doc_id");
        Bound(insert, {doc, QStringLiteral("N"), orderDescId});
        const int id = Bound(insert, {doc, QStringLiteral("Y"), orderDescId}).toInt();
        if (current)
            *current = id;
        return doc;
    }

    // A row of files; its id.
    int AddFile(const QString& type, const QByteArray& body, const QByteArray& sign = {})
    {
        return Bound(QStringLiteral("insert into files (file_name, file_type, file_body, file_sign, compressed) "
                                    "values ('f.xml', ?, ?, ?, 'N') returning file_id"),
                     {type, body, sign.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(sign)})
            .toInt();
    }

    // The descriptor's template of the export type becomes one of the test's
    // own (name, format version, text) over a statement of its own.
    void BindDescriptor(int orderDescId, const QString& exportType, const QString& templateName, const QString& version,
                        const QString& templateText, const QString& sqlText)
    {
        const QString sqlId = QStringLiteral("T_") + templateName.left(10);
        AddSql(sqlId, sqlText);
        const int id = AddTemplate(templateName, version, templateText);
        Bound(QStringLiteral("update order_descriptors set %1 = ? where order_desc_id = ?")
                  .arg(exportType == QLatin1String("XML") ? QStringLiteral("xml_template_id")
                                                          : QStringLiteral("xml_print_template_id")),
              {id, orderDescId});
        Bound(QStringLiteral("delete from sql_descriptors where order_desc_id = ? and sql_type = ?"), {orderDescId, exportType});
        Bound(QStringLiteral("insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) values (?, ?, ?, 0)"),
              {orderDescId, sqlId, exportType});
    }

    // The rows of the tables as one text (count and digest of each), to see
    // that a refused load left them as they were.
    QString TablesDigest(std::initializer_list<const char*> tables)
    {
        QStringList digests;
        for (const char* table : tables)
            digests << this->Scalar(QStringLiteral("select count(*) || ':' || coalesce(md5(string_agg(x::text, ',' "
                                                   "order by x::text)), '') from %1 x")
                                        .arg(QLatin1String(table)))
                           .toString();
        return digests.join(QLatin1Char('|'));
    }

    static QByteArray ReadFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }

    // The file's text (decoded from Windows-1251 when it declares it) without
    // the XML declaration and the white space between tags.
    static QString Body(const QString& fileName);
};

template <class Base>
QString TemplatesFixture<Base>::Body(const QString& fileName)
{
    const QByteArray bytes = ReadFile(fileName);
    QString text = bytes.left(100).contains("indows-1251") ? AnsiToUnicode(bytes) : QString::fromUtf8(bytes);
    if (text.startsWith(QLatin1String("<?xml")))
        text = text.mid(text.indexOf(QLatin1String("?>")) + 2);
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    return text.replace(between, QStringLiteral("><")).trimmed();
}

using XmlDocsTest = TemplatesFixture<DocumentsTest>;
using SharedXmlDocsTest = TemplatesFixture<SharedDocumentsTest>;

// The same with the program's counters on the test's database.
class CountersXmlDocsTest : public XmlDocsTest
{
protected:
    // The document as the program's writer writes it, into the file of the name.
    QString Written(int doc, const QString& name = QStringLiteral("written.xml"))
    {
        const QString file = m_dir.file(name);
        DocToXMLFile(doc, file, false, QStringLiteral("XML"));
        return file;
    }
    // The file loaded by the program's loader as a new document; its id.
    static int LoadedAsNew(const QString& file) { return LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()); }

    // The related-order rows of the document in the table, as texts.
    QString RelatedOrderRows(const char* table, int doc)
    {
        return Column(QStringLiteral("select row(deposit_c, contrag_c, contr_d_id, iso_notify_type, order_type_id, "
                                     "createdate)::text from %1 where doc_id = %2")
                          .arg(QLatin1String(table))
                          .arg(doc));
    }

    void SetUp() override
    {
        XmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_connections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_connections.get());
        // The schema cache and the print write their files under the program's temporary folder.
        QDir().mkpath(m_dir.file(QStringLiteral("temp")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), m_dir.file(QStringLiteral("temp")));
    }
    void TearDown() override
    {
        FreeCounterList();
        m_connections.reset();
        XmlDocsTest::TearDown();
    }

private:
    std::unique_ptr<TConnectionCollection> m_connections;
};

// A change of a written file and what the schema says of it: the first
// match of the pattern replaced, and the element the refusal names (empty:
// the changed file is valid).
struct TSchemaCase
{
    const char* name;
    const char* from; // a pattern, or empty: the file as written
    const char* to;
    const char* element;
};

// A depository order's exchange file on the chain's database: written in a
// format, checked against the schema its descriptor names, and the test's own
// files beside it.
class OrderFormatTest : public CountersXmlDocsTest
{
protected:
    explicit OrderFormatTest(int descriptor) : m_descriptor(descriptor) {}

    // The loader takes orders back only in the automatic exchange mode.
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
    }

    // The fixture order of the descriptor's format (tests/fixtures/<name>/<name>.sql,
    // its body and lines for the document "%1"); its document id.
    int AddFixtureOrder(const QString& name)
    {
        const int doc = AddOrder(m_descriptor);
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/%1/%1.sql").arg(name));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        Exec(QString::fromUtf8(fixture.readAll()).arg(doc));
        return doc;
    }

    // The order written in the format (its exchange file or its print data); the file.
    QString WrittenAs(int doc, const QString& type = QStringLiteral("XML"))
    {
        const QString file = m_dir.file(QStringLiteral("order%1_%2.xml").arg(m_descriptor).arg(type));
        DocToXMLFile(doc, file, false, type);
        return file;
    }
    // The file checked against the descriptor's schema (from the schema cache),
    // as text: "(valid)" or the fault's reason.
    QString Checked(const QString& file) const
    {
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, m_descriptor});
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }
    QString WriteText(const QString& name, const QString& text)
    {
        QFile file(m_dir.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return file.fileName();
    }

    // Each case applied to the written text and checked against the schema.
    void ExpectSchemaCases(const QString& written, std::initializer_list<TSchemaCase> cases,
                           QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
    {
        int n = 0;
        for (const TSchemaCase& c : cases) {
            SCOPED_TRACE(c.name);
            QString text = written;
            if (*c.from)
                text.replace(QRegularExpression(QString::fromUtf8(c.from), options), QString::fromUtf8(c.to));
            const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
            if (*c.element)
                EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
            else
                EXPECT_EQ(reason, QStringLiteral("(valid)"));
        }
    }

    const int m_descriptor;
};

// The business header of an ISO 20022 message from the depository's member
// MC0001200000 to the depository, of the service and the message number.
// "(valid)", or the reason the schema of the key in the program's cache
// refuses the file (the cache writes under the program's temporary folder).
// A stored local time as the ISO headers write it: in UTC with milliseconds and "Z".
inline QString Utc(const char* local)
{
    return QDateTime::fromString(QLatin1String(local), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toUTC()
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
}

inline QString SchemaVerdict(const QString& file, int key)
{
    try {
        CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(key, true));
        return QStringLiteral("(valid)");
    } catch (const EValidateErorr& e) {
        return e.Reason;
    }
}

inline QString IsoAppHdr(const QString& service, const QString& number)
{
    return QStringLiteral("<AppHdr><Fr><OrgId><Id><OrgId><Othr><Id>MC0001200000</Id></Othr></OrgId></Id></OrgId></Fr>"
                          "<To><OrgId><Id><OrgId><Othr><Id>NDC000000000</Id></Othr></OrgId></Id></OrgId></To>"
                          "<BizMsgIdr>%1</BizMsgIdr><MsgDefIdr>seev.001.001.06</MsgDefIdr><BizSvc>%2</BizSvc>"
                          "<CreDt>2024-05-20T08:00:00Z</CreDt></AppHdr>")
        .arg(number, service);
}

// The same with the current ISO schema set as the tests know it (the
// meeting notification's header and document, any content), the shared
// validator forgotten before and after each test.
class IsoSchemaXmlDocsTest : public CountersXmlDocsTest
{
protected:
    void SetUp() override
    {
        CountersXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetISOFileValidatorForTest();
        Bound(QStringLiteral("update xml_schemas set xml_schema = ? where xml_schema_id = 24"),
              {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                          "<xs:complexType name=\"Any\"><xs:sequence><xs:any processContents=\"skip\" "
                          "minOccurs=\"0\" maxOccurs=\"unbounded\"/></xs:sequence></xs:complexType>"
                          "<xs:element name=\"MeetingNotification\"><xs:complexType><xs:sequence>"
                          "<xs:element name=\"AppHdr\" type=\"Any\"/><xs:element name=\"Document\" type=\"Any\"/>"
                          "</xs:sequence></xs:complexType></xs:element></xs:schema>")});
    }
    void TearDown() override
    {
        ResetISOFileValidatorForTest();
        CountersXmlDocsTest::TearDown();
    }
};
