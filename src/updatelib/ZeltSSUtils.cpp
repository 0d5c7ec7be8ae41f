/*
 * Writes the records of two parsed catalogs into the tables SQLs and XML_Templates, and holds the
 * pair of catalogs that an update run works from. CreateUpdateCatalogs reads both resources into
 * two static holders, SQLStatements and XmlTemplates hand out what is there or raise, and
 * FreeUpdateCatalogs empties them. A write keeps one order: the text is checked, a row with only
 * its key is inserted when none exists, then an update sets the other columns. So a record whose
 * text is still the marker raises before its own first SQL statement.
 */
#include "updatelib/ZeltSSUtils.h"

#include "core/text/CodePages.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"

#include <QSqlQuery>
#include <QStringList>

#include <memory>

namespace {

const char kStatementResource[] = "catalogs/SQL_STATEMENT";
const char kTemplateResource[] = "catalogs/XML_TEMPLATES";

// The holder is a local static returned by reference, so the functions at the end test, fill and
// reset one and the same pointer. It is empty until CreateUpdateCatalogs has succeeded.
std::unique_ptr<TSQLStatements>& statementCatalog()
{
    static std::unique_ptr<TSQLStatements> catalog;
    return catalog;
}

std::unique_ptr<TXmlTemplates>& templateCatalog()
{
    static std::unique_ptr<TXmlTemplates> catalog;
    return catalog;
}

QString statementSubject(const QString& sqlId)
{
    return QStringLiteral("Запрос выгрузки с кодом \"%1\"").arg(sqlId);
}

[[noreturn]] void raiseNoStatementNode(const QString& sqlId)
{
    throw Exception(QStringLiteral("Не найден узел <statement>; sql_id: \"%1\".").arg(sqlId));
}

// The statement of the record as it is written: present, not empty and written.
QString writableStatement(const TXMLTable_sql& record)
{
    const QString sqlId = record.Sql_id();
    const TXmlBoundNode node = record.StatementNode();
    // A missing element and an empty one are refused alike, so that a gap in the catalog cannot
    // overwrite a stored statement with an empty text.
    if (node.IsNull() || node.Text().isEmpty())
        raiseNoStatementNode(sqlId);
    const QString text = record.Statement();
    CheckCatalogTextWritten(text, statementSubject(sqlId));
    return text;
}

// True when the select returns a row; the query is closed afterwards.
bool rowExists(const QString& format, const QVariantList& args)
{
    // The first row decides, so several matching rows count as found just as one does.
    const bool found = OpenQueryFmt(format, args).next();
    CloseQuery();
    return found;
}

TSQLStatements* loadStatementCatalog()
{
    return new TSQLStatements(AnsiToUnicode(LoadResourceBytes(QLatin1String(kStatementResource))));
}

TXmlTemplates* loadTemplateCatalog()
{
    return new TXmlTemplates(AnsiToUnicode(LoadResourceBytes(QLatin1String(kTemplateResource))));
}

} // namespace

void CheckCatalogTextWritten(const QString& text, const QString& subject)
{
    if (IsCatalogTextNotWritten(text))
        throw ECatalogTextNotWritten(QStringLiteral("%1 в файле описаний ещё не написан (заглушка).").arg(subject));
}

// --- TSQLStatements, statements ---

TSQLStatements::TSQLStatements(const QString& XmlText)
    : FSqlStatements(GetZelt_sql_statements(XmlText))
{
}

TSQLStatements::~TSQLStatements() = default;

QString TSQLStatements::GetSqls(const QString& SqlId, TDBSupport DBType) const
{
    (void)DBType;
    const TXMLTable_sqls records = FSqlStatements.Table_sqls();
    const int count = records.Count();
    for (int i = 0; i < count; ++i) {
        const TXMLTable_sql record = records.Item(i);
        // The first match settles the call: when it raises below, a later record with the same id
        // is not tried.
        if (record.Sql_id().compare(SqlId, Qt::CaseInsensitive) != 0)
            continue;
        const TXmlBoundNode node = record.StatementNode();
        const QString text = node.Text();
        if (node.IsNull() || text.isEmpty())
            raiseNoStatementNode(SqlId);
        CheckCatalogTextWritten(text, statementSubject(record.Sql_id()));
        return text;
    }
    // A matched record either returns a text that is not empty or raises, so an empty result can
    // only mean that no record has the id.
    return QString();
}

void TSQLStatements::UpdateDocSQL(const QString& Code)
{
    const TXMLTable_sqls records = FSqlStatements.Table_sqls();
    const int count = records.Count();
    for (int i = 0; i < count; ++i) {
        const TXMLTable_sql record = records.Item(i);
        // Letter case counts here, unlike in GetSqls: "XML26_1" finds the record "xml26_1" there
        // but not here. Of several records with the same id only the first is written.
        if (record.Sql_id() == Code) {
            WriteSqlRecord(record);
            return;
        }
    }
    throw Exception(QStringLiteral("Запрос выгрузки с кодом \"%1\" не найден в файле описаний.").arg(Code));
}

// Of two records with the same id the later one wins, as it finds the row already made and updates
// it. A record that raises ends the loop after the statements of the earlier ones have been
// issued.
void TSQLStatements::UpdateDocSQLs()
{
    const TXMLTable_sqls records = FSqlStatements.Table_sqls();
    const int count = records.Count();
    for (int i = 0; i < count; ++i)
        WriteSqlRecord(records.Item(i));
}

// Both values go in through one arg call, which fills the places in a single pass, so a "%2"
// inside a statement's text stays text. The entries are updates only: an id without a row in SQLs
// gets none from them. Entries added before a record that raises stay in aList.
void TSQLStatements::LoadSqlList(QStringList& aList)
{
    const TXMLTable_sqls records = FSqlStatements.Table_sqls();
    const int count = records.Count();
    for (int i = 0; i < count; ++i) {
        const TXMLTable_sql record = records.Item(i);
        const QString sqlId = record.Sql_id();
        const TXmlBoundNode node = record.StatementNode();
        const QString text = node.Text();
        if (node.IsNull() || text.isEmpty())
            raiseNoStatementNode(sqlId);
        CheckCatalogTextWritten(text, statementSubject(sqlId));
        // The key is quoted like the text, so that no key can end the literal.
        aList << QStringLiteral("update SQLs set SQL_STR = '%1' where SQL_ID = '%2'")
                     .arg(QuoteSqlText(text, false, false), QuoteSqlText(sqlId, false, false));
    }
    LoadDocCatSql(aList);
}

void TSQLStatements::WriteSqlRecord(const TXMLTable_sql& record)
{
    const QString sqlId = record.Sql_id();
    const QString statement = writableStatement(record);
    const QString key = SqlLiteral(sqlId);
    // The row has to exist before the update below, which changes nothing when no row bears the
    // id.
    if (!rowExists(QStringLiteral("select\r\n  1\r\nfrom\r\n  SQLs\r\nwhere\r\n  SQL_ID = %s"), {key}))
        ExecuteStatementFmt(QStringLiteral("insert into SQLs(SQL_ID) values(%s)"), {key});
    // Every value goes in as a literal of its own: the statement text unchanged,
    // an absent description or sec_id as an empty text, never NULL.
    ExecuteStatementFmt(QStringLiteral("update\r\n  SQLs\r\nset\r\n  SQL_str = %s,\r\n  Description = %s,\r\n"
                                       "  SEC_ID = %s\r\nwhere\r\n  SQL_ID = %s"),
                        {SqlLiteral(statement), SqlLiteral(record.Description()), SqlLiteral(record.Sec_id()), key});
}

// --- TXmlTemplates ---

TXmlTemplates::TXmlTemplates(const QString& XmlText)
    : FXmlTemplates(GetXmlTemplates(XmlText))
{
}

TXmlTemplates::~TXmlTemplates() = default;

void TXmlTemplates::UpdateTemplate(const QString& Name, int TemplateVersion)
{
    WriteTemplate(FindTemplate(Name, TemplateVersion));
}

void TXmlTemplates::UpdateTemplates()
{
    const int count = FXmlTemplates.Count();
    for (int i = 0; i < count; ++i)
        WriteTemplate(FXmlTemplates.Item(i));
}

TXMLIXmlTemplate TXmlTemplates::FindTemplate(const QString& Name, int TemplateVersion) const
{
    const int count = FXmlTemplates.Count();
    for (int i = 0; i < count; ++i) {
        const TXMLIXmlTemplate item = FXmlTemplates.Item(i);
        // The version was cut to 16 bits when read, so a catalog value of 65541 is found as 5, and
        // a TemplateVersion outside 0 .. 65535 never matches.
        if (item.Template_name() == Name && int(item.Template_version()) == TemplateVersion)
            return item;
    }
    throw Exception(QStringLiteral("Шаблон с кодом \"%1\" и версией %2 не найден в файле описаний.")
                        .arg(Name)
                        .arg(TemplateVersion));
}

void TXmlTemplates::WriteTemplate(const TXMLIXmlTemplate& item)
{
    const QString name = item.Template_name();
    const int version = item.Template_version();
    // The marker is looked for in the raw text, before Template() normalises it, and before any
    // statement is issued for the item.
    CheckCatalogTextWritten(item.RawTemplate(),
                            QStringLiteral("Шаблон с кодом \"%1\" и версией %2").arg(name).arg(version));
    const QString nameLiteral = SqlLiteral(name);
    if (!rowExists(QStringLiteral("select\r\n  xml_template_id\r\nfrom\r\n  XML_Templates\r\nwhere\r\n"
                                  "  xml_template_name = %0:s\r\n  and xml_template_version = %1:d"),
                   {nameLiteral, version}))
        ExecuteStatementFmt(QStringLiteral("insert into XML_Templates (xml_template_name, xml_template_version)\r\n"
                                           "  values (%0:s, %1:d)"),
                            {nameLiteral, version});
    // A database from before the template's statement (version 26) or its
    // format version (43) takes what its table has room for; the step that
    // adds the column fills it.
    QString columns = QStringLiteral("  xml_template = %0:s");
    // The places are numbered, so the argument list below stays the same whichever columns the
    // table has; without sql_id, %1 is just not used. An empty sql_id is stored as NULL, an empty
    // xml_version as an empty text.
    if (ColumnExists(QStringLiteral("XML_Templates"), QStringLiteral("sql_id")))
        columns += QStringLiteral(",\r\n  sql_id = nullif(%1:s, '')");
    if (ColumnExists(QStringLiteral("XML_Templates"), QStringLiteral("xml_version")))
        columns += QStringLiteral(",\r\n  xml_version = %2:s");
    ExecuteStatementFmt(QStringLiteral("update\r\n  XML_Templates\r\nset\r\n") + columns +
                            QStringLiteral("\r\nwhere\r\n  xml_template_name = %3:s\r\n  and xml_template_version = %4:d"),
                        {SqlLiteral(item.Template()), SqlLiteral(item.Sql_id()), SqlLiteral(item.Xml_version()),
                         nameLiteral, version});
}

// --- the run's catalogs ---

TSQLStatements& SQLStatements()
{
    if (!statementCatalog())
        throw EAssertionFailed(QStringLiteral("Каталог запросов не открыт: нет начатого обновления."));
    return *statementCatalog();
}

TXmlTemplates& XmlTemplates()
{
    if (!templateCatalog())
        throw EAssertionFailed(QStringLiteral("Каталог шаблонов XML не открыт: нет начатого обновления."));
    return *templateCatalog();
}

void CreateUpdateCatalogs()
{
    // The old pair goes first, so a failed reload does not leave it in use. The new catalogs stay
    // in local pointers until both are loaded: if the template catalog raises, the statement
    // catalog is destroyed with its local pointer and both holders stay empty.
    FreeUpdateCatalogs();
    std::unique_ptr<TSQLStatements> statements(loadStatementCatalog());
    std::unique_ptr<TXmlTemplates> templates(loadTemplateCatalog());
    statementCatalog() = std::move(statements);
    templateCatalog() = std::move(templates);
}

// References obtained earlier from SQLStatements() or XmlTemplates() dangle after this call, so
// they must not be kept across runs.
void FreeUpdateCatalogs()
{
    statementCatalog().reset();
    templateCatalog().reset();
}

void UpdateDocSqlFromCatalog(const QString& Code)
{
    SQLStatements().UpdateDocSQL(Code);
}
