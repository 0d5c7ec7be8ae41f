#include "updatelib/ClosingSteps.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"
#include "core/text/VersionUtils.h"
#include "documents/iso/ISONotificationManager.h"
#include "updatelib/CatalogCategoryDigests.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/IsoPrintFormNames.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/StatementBatch.h"
#include "updatelib/StoredTexts.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/ZeltSqlStatements.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <map>

namespace {

TPrintFormReader& installedReader()
{
    static TPrintFormReader reader;
    return reader;
}

QByteArray readForm(const QString& name)
{
    if (const TPrintFormReader& reader = installedReader())
        return reader(name);
    try {
        return LoadResourceBytes(QStringLiteral("printforms/") + name);
    } catch (const Exception&) {
        throw Exception(QStringLiteral("Resource %1 not found").arg(name));
    }
}

bool isPlaceholder(const QByteArray& bytes)
{
    return bytes.startsWith(kPrintFormPlaceholderMarker);
}

// The reached version is above the gate; an empty gate is always passed.
bool passed(const char* gate)
{
    return !*gate || CompareVersions(ReachedVersion(), QString::fromLatin1(gate)) > 0;
}

QString literal(const QString& text)
{
    return QLatin1Char('\'') + QuoteSqlText(text, false, false) + QLatin1Char('\'');
}

// The insert of the template catalog's template of that name and version
// (its written text) into a database that has no row of it; empty when the
// catalog has no written text of it.
QString ownPrintTemplateRow(const char* name, const char* version)
{
    static const TXmlTemplates catalog(AnsiToUnicode(LoadResourceBytes(QStringLiteral("catalogs/XML_TEMPLATES"))));
    const QString wanted = QLatin1String(name);
    const int number = QByteArray(version).toInt();
    const TXMLIXmlTemplates records = catalog.Templates();
    for (int i = 0; i < records.Count(); ++i) {
        const TXMLIXmlTemplate record = records.Item(i);
        if (record.Template_name() != wanted || record.Template_version() != number)
            continue;
        if (IsCatalogTextNotWritten(record.RawTemplate()))
            return QString();
        // The text is remembered as the catalog's, as the catalog refresh
        // remembers the texts it finds written, so that a database made in one
        // run and one updated a version at a time keep the same record (and a
        // later refresh still tells the user's changes from its own).
        const QString digest = StoredTextDigest(record.Template().toUtf8());
        return QStringLiteral("insert into xml_templates (xml_template_name, xml_template_version, xml_version, "
                              "xml_template) select %1, %2, %3, %4 where not exists (select from xml_templates "
                              "where xml_template_name = %1 and xml_template_version = %2);"
                              "create table if not exists zelt_stored_texts (kind text not null, record_key text "
                              "not null, digest text not null, primary key (kind, record_key));"
                              "insert into zelt_stored_texts (kind, record_key, digest) select "
                              "'xml_templates.xml_template', lower(xml_template_name || ':' || xml_template_version), "
                              "'%5' from xml_templates where xml_template_name = %1 and xml_template_version = %2 "
                              "and encode(sha256(convert_to(xml_template, 'UTF8')), 'hex') = '%5' "
                              "on conflict (kind, record_key) do nothing;")
            .arg(literal(wanted))
            .arg(number)
            .arg(literal(record.Xml_version()), literal(record.Template()), digest);
    }
    return QString();
}

// The insert of the statement catalog's statement of that key (its written
// text) into a database that has no row of it, remembered as the catalog's
// text as the catalog refresh remembers it; empty when the catalog has no
// written text of it.
QString ownStatementRow(const char* id)
{
    static const TSQLStatements catalog(AnsiToUnicode(LoadResourceBytes(QStringLiteral("catalogs/SQL_STATEMENT"))));
    const QString wanted = QLatin1String(id);
    const TXMLTable_sqls records = catalog.SqlStatements().Table_sqls();
    for (int i = 0; i < records.Count(); ++i) {
        const TXMLTable_sql record = records.Item(i);
        if (record.Sql_id().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = record.Statement();
        if (text.isEmpty() || IsCatalogTextNotWritten(text))
            return QString();
        const QString digest = StoredTextDigest(text.toUtf8());
        // The text goes in as its bytes: its lines stay as the catalog writes them.
        return QStringLiteral("insert into sqls (sql_id, sql_str, description, sec_id) select %1, "
                              "convert_from(decode('%2', 'hex'), 'UTF8'), '', '' "
                              "where not exists (select from sqls where lower(sql_id) = lower(%1));"
                              "create table if not exists zelt_stored_texts (kind text not null, record_key text "
                              "not null, digest text not null, primary key (kind, record_key));"
                              "insert into zelt_stored_texts (kind, record_key, digest) select 'sqls.sql_str', "
                              "lower(sql_id), '%3' from sqls where lower(sql_id) = lower(%1) "
                              "and encode(sha256(convert_to(sql_str, 'UTF8')), 'hex') = '%3' "
                              "on conflict (kind, record_key) do nothing;")
            .arg(literal(wanted), QString::fromLatin1(text.toUtf8().toHex()), digest);
    }
    return QString();
}

// Where one kind of form goes: the table, its key and the columns written.
struct Target
{
    const char* table;
    const char* key;
    const char* blob;
    const char* name; // the column that takes the resource name, or empty
    bool quoted;      // the key is a text

    QString keyLiteral(const QString& key) const { return quoted ? literal(key) : key; }
    // The kind of record a form of the target is among the stored texts.
    QString kind() const { return QStringLiteral("%1.%2").arg(QLatin1String(table), QLatin1String(blob)).toLower(); }
    // The row a form goes into, whatever its column.
    QString row(const QString& key) const { return QLatin1String(table) + QLatin1Char('\n') + key.toLower(); }
};

QString updateText(const Target& target, const QString& key, const QString& hex, const QString& name)
{
    QString sql = QStringLiteral("update %1 set %2 = decode('%3', 'hex')")
                      .arg(QLatin1String(target.table), QLatin1String(target.blob), hex);
    if (!name.isEmpty())
        sql += QStringLiteral(", %1 = %2").arg(QLatin1String(target.name), literal(name));
    return sql + QStringLiteral(" where %1 = %2").arg(QLatin1String(target.key), target.keyLiteral(key));
}

// Writes a form; the statement text goes into the error box without the form's bytes.
void executeFormUpdate(const QString& sql, const QString& hex, const QString& resource)
{
    try {
        ExecuteStatement(sql);
    } catch (const EUpdateSqlError& e) {
        QString message = e.message();
        message.replace(hex, QStringLiteral("<%1>").arg(resource));
        throw EUpdateSqlError(message, e.sqlState());
    }
}

void warnOfPlaceholders(int count)
{
    if (count > 0)
        LogLine(QStringLiteral("[предупреждение] Форм, которых эта сборка ещё не содержит, оставлено в базе как было: %1.")
                    .arg(count));
}

// What the walk over this build's forms (walkForms) hands each form, each
// statement on the row of a form and each row to add to.
class FormSink
{
public:
    virtual ~FormSink() = default;
    // Whether the entries behind the gate are loaded.
    virtual bool passes(const char* gate) { return passed(gate); }
    // The resource into the target's row of that key.
    virtual void load(const Target& target, const QString& key, const QString& resource) = 0;
    // A statement that changes the row of a form, besides its form.
    virtual void rowStatement(const Target& target, const QString& key, const QString& sql) = 0;
    // An insert of a row that is kept when it is there.
    virtual void insertOrKeep(const QString& sql) = 0;
};

// The sink of the walk under way: the ISO forms of a schema go to it.
FormSink* g_sink = nullptr;

// Copies forms into their rows, as every update run does. The row must exist
// whatever the resource holds; a placeholder is not written, only remembered
// for the protocol. What the loader writes is sent together, with one check
// of every key of each table, when something else is to happen (finish, or a
// failure to raise): should that fail, the forms load one by one, each row
// checked before its form is written, so what stays and what is raised is what
// loading them so gives. Once all is written, the digests of the forms are
// stored as the program's texts of their rows.
class FormLoader : public FormSink
{
public:
    void load(const Target& target, const QString& key, const QString& resource) override
    {
        QByteArray bytes;
        try {
            bytes = readForm(resource);
        } catch (...) {
            m_batch.Run();
            throw;
        }
        const bool placeholder = isPlaceholder(bytes);
        if (placeholder && !m_placeholders.contains(resource))
            m_placeholders << resource;
        const QString keyLiteral = target.keyLiteral(key);
        rememberKey(target, keyLiteral);
        const QString hex = placeholder ? QString() : QString::fromLatin1(bytes.toHex());
        const QString sql = placeholder ? QString() : updateText(target, key, hex, *target.name ? resource : QString());
        if (!placeholder)
            m_digests[target.kind()][key] = StoredTextDigest(bytes);
        const Target t = target;
        m_batch.Replayed(sql, [t, keyLiteral, resource, hex, sql] { writeNow(t, keyLiteral, resource, hex, sql); });
    }

    void rowStatement(const Target&, const QString&, const QString& sql) override { m_batch.Statement(sql); }
    void insertOrKeep(const QString& sql) override { m_batch.InsertOrUpdate(sql, QString()); }

    void finish()
    {
        for (const KeyCheck& check : std::as_const(m_checks))
            m_batch.Replayed(check.text(), [] {});
        m_checks.clear();
        m_batch.Run();
        for (auto it = m_digests.cbegin(); it != m_digests.cend(); ++it) {
            TStoredTexts stored(it->first);
            for (auto d = it->second.cbegin(); d != it->second.cend(); ++d)
                stored.Remember(d->first, d->second);
            stored.Save();
        }
        warnOfPlaceholders(int(m_placeholders.size()));
    }

private:
    // The keys looked for in one table, all numbers or all quoted.
    struct KeyCheck
    {
        QString table;
        QString key;
        bool quoted = false;
        QStringList literals;

        QString text() const
        {
            return QStringLiteral("do $zelt_forms$ begin if exists (select from (values (%1)) v(k) where not exists "
                                  "(select from %2 t where t.%3 = v.k)) then raise exception 'row missing'; end if; "
                                  "end $zelt_forms$")
                .arg(literals.join(QStringLiteral("), (")), table, key);
        }
    };

    void rememberKey(const Target& target, const QString& keyLiteral)
    {
        const bool quoted = keyLiteral.startsWith(QLatin1Char('\''));
        for (KeyCheck& check : m_checks)
            if (check.table == QLatin1String(target.table) && check.key == QLatin1String(target.key)
                && check.quoted == quoted) {
                check.literals << keyLiteral;
                return;
            }
        m_checks.push_back({QString::fromLatin1(target.table), QString::fromLatin1(target.key), quoted, {keyLiteral}});
    }

    // One form on its own: its row looked for, then written unless a placeholder (an empty statement).
    static void writeNow(const Target& target, const QString& keyLiteral, const QString& resource, const QString& hex,
                         const QString& sql)
    {
        QSqlQuery& q = OpenQuery(QStringLiteral("select 1 from %1 where %2 = %3")
                                     .arg(QLatin1String(target.table), QLatin1String(target.key), keyLiteral));
        const bool found = q.next();
        CloseQuery();
        if (!found)
            throw Exception(QStringLiteral("Не найдена запись для вставки ресурса <%1>").arg(resource));
        if (!sql.isEmpty())
            executeFormUpdate(sql, hex, resource);
    }

    QStringList m_placeholders;
    std::vector<KeyCheck> m_checks;
    TStatementBatch m_batch;
    // By kind and key, the digest of the last form loaded.
    std::map<QString, std::map<QString, QString>> m_digests;
};

// The closing refresh of the forms: each row takes the last form this build
// loads into it, only when it holds no form or the program's own (see
// TStoredTexts); the row keeps the name the last form of the walk gives it. A
// row that is missing is left missing, a placeholder is not written, and a
// statement on the row of a form runs only when its form was written.
class FormRefresher : public FormSink
{
public:
    void load(const Target& target, const QString& key, const QString& resource) override
    {
        const QString id = target.kind() + QLatin1Char('\n') + key.toLower();
        if (!m_index.contains(id)) {
            m_index.insert(id, m_loads.size());
            m_loads.push_back({target, key, resource});
        } else {
            m_loads[m_index.value(id)].resource = resource;
        }
        if (*target.name)
            m_names.insert(target.row(key), resource);
    }
    void rowStatement(const Target& target, const QString& key, const QString& sql) override
    {
        m_rowStatements.push_back({target.row(key), sql});
    }
    void insertOrKeep(const QString& sql) override { m_inserts << sql; }

    void finish()
    {
        for (const QString& sql : std::as_const(m_inserts))
            ExecuteInsertOrUpdate(sql, QString());
        int kept = 0;
        QStringList placeholders;
        QSet<QString> written;
        std::map<QString, TRowTexts> rows;
        std::map<QString, TStoredTexts> stored;
        for (const Load& load : m_loads) {
            const QByteArray bytes = readForm(load.resource);
            if (isPlaceholder(bytes)) {
                if (!placeholders.contains(load.resource))
                    placeholders << load.resource;
                continue;
            }
            const QString kind = load.target.kind();
            if (!rows.count(kind)) {
                rows.emplace(kind, ReadRowTexts(QLatin1String(load.target.table), QLatin1String(load.target.key),
                                                QLatin1String(load.target.blob)));
                stored.emplace(kind, TStoredTexts(kind, QStringLiteral("printforms")));
            }
            const auto now = rows.at(kind).constFind(load.key.toLower());
            if (now == rows.at(kind).cend()) {
                ++kept;
                continue;
            }
            const QString wanted = StoredTextDigest(bytes);
            TStoredTexts& texts = stored.at(kind);
            switch (texts.Fate(load.key, *now, wanted, load.resource)) {
            case TTextFate::Keep:
                ++kept;
                continue;
            case TTextFate::Write: {
                const QString hex = QString::fromLatin1(bytes.toHex());
                const QString name = *load.target.name ? m_names.value(load.target.row(load.key)) : QString();
                executeFormUpdate(updateText(load.target, load.key, hex, name), hex, load.resource);
                written.insert(load.target.row(load.key));
                break;
            }
            case TTextFate::Same:
                break;
            }
            texts.Remember(load.key, wanted);
        }
        for (const auto& [row, sql] : m_rowStatements)
            if (written.contains(row))
                ExecuteStatement(sql);
        for (auto& [kind, texts] : stored)
            texts.Save();
        warnOfPlaceholders(int(placeholders.size()));
        LogKeptTexts(QStringLiteral("Печатных форм и шаблонов"), kept);
    }

private:
    struct Load
    {
        Target target;
        QString key;
        QString resource;
    };
    std::vector<Load> m_loads;
    QHash<QString, qsizetype> m_index;
    QHash<QString, QString> m_names;
    std::vector<std::pair<QString, QString>> m_rowStatements;
    QStringList m_inserts;
};

// What the forms are made of, at every gate, into a digest: each entry with
// its gate, row and resource, and the digest of each resource's bytes.
class FormHasher : public FormSink
{
public:
    explicit FormHasher(QCryptographicHash& hash) : m_hash(hash) {}

    bool passes(const char* gate) override
    {
        add({QStringLiteral("gate"), QString::fromLatin1(gate)});
        return true;
    }
    void load(const Target& target, const QString& key, const QString& resource) override
    {
        add({QLatin1String(target.table), QLatin1String(target.blob), QLatin1String(target.name), key, resource,
             digestOf(resource)});
    }
    void rowStatement(const Target& target, const QString& key, const QString& sql) override
    {
        add({QLatin1String(target.table), key, sql});
    }
    void insertOrKeep(const QString& sql) override { add({sql}); }

private:
    void add(const QStringList& fields)
    {
        for (const QString& field : fields) {
            m_hash.addData(field.toUtf8());
            m_hash.addData(QByteArrayView("\0", 1));
        }
        m_hash.addData(QByteArrayView("\n"));
    }
    QString digestOf(const QString& resource)
    {
        auto it = m_digests.constFind(resource);
        if (it == m_digests.cend()) {
            QString digest;
            try {
                digest = StoredTextDigest(readForm(resource));
            } catch (const Exception&) {
                digest = QStringLiteral("missing");
            }
            it = m_digests.insert(resource, digest);
        }
        return *it;
    }

    QCryptographicHash& m_hash;
    QHash<QString, QString> m_digests;
};

const Target kForm = {"rpt_templates", "print_form_id", "rpt_template", "print_form", false};
const Target kFormKeptName = {"rpt_templates", "print_form_id", "rpt_template", "", false};
const Target kStyle = {"rpt_templates", "print_form_id", "css_template", "print_form", false};
const Target kStyleKeptName = {"rpt_templates", "print_form_id", "css_template", "", false};
const Target kDbf = {"dbf_templates", "template_id", "dbf_template", "description", false};
const Target kSchema = {"XML_Schemas", "xml_schema_id", "XML_Schema", "description", false};
const Target kHelp = {"help_files", "help_id", "help_file", "", true};
const Target kControl = {"control", "varname", "vardata", "", true};

enum TEntryKind {
    rfForm,     // a form or style sheet into its row
    rfArchived, // the row of the previous entry becomes an archived repository form
    rfBaseXsl,  // the row of the previous entry names the base XSL file
    rfIsoForms, // the ISO 20022 notification forms of the schema `id`
};

struct PrintFormEntry
{
    const char* gate;
    TEntryKind kind;
    const char* resource;
    int id;
    bool style;
    bool nameKept;
};

// In the order they are loaded: a row loaded twice ends with the name of the last.
// A gate is never below the version whose step announces the form's row, so a
// run that stops at any version finds every row it loads: the registrar forms
// (rows from 41), the third account-order formats (36), the registrar forms of
// 1.1 and 2.0 (48) and IF444_3 (51) wait for their steps.
const PrintFormEntry kPrintForms[] = {
    {"", rfForm, "MF010", 1, false, false},
    {"", rfForm, "MF020", 2, false, false},
    {"", rfForm, "MF035", 3, false, false},
    {"", rfForm, "MF036", 4, false, false},
    {"", rfForm, "AF001", 5, false, false},
    {"", rfForm, "AF003", 6, false, false},
    {"", rfForm, "GF070", 7, false, false},
    {"", rfForm, "IF444", 8, false, false},
    {"", rfForm, "MF174", 10, false, false},
    {"", rfForm, "AF005", 11, false, false},
    {"", rfForm, "AF090", 12, false, false},
    {"", rfForm, "IF04C", 13, false, false},
    {"", rfForm, "MF030", 14, false, false},
    {"7", rfForm, "MF170_2", 15, false, false},
    {"16", rfForm, "SELLR", 16, false, false},
    {"16", rfForm, "SELLC", 17, false, false},
    {"16", rfForm, "IF444_2", 18, false, false},
    {"16", rfForm, "MF164", 19, false, false},
    {"16", rfForm, "MF170_3", 20, false, false},
    {"16", rfForm, "MF035_2", 21, false, false},
    {"16", rfForm, "MF036_2", 22, false, false},
    {"24", rfForm, "SELLR2", 23, false, false},
    {"24", rfForm, "SELLC2", 24, false, false},
    {"24", rfForm, "LISTR", 25, false, false},
    // The request 48 prints in the orders' form, under the form's own name.
    {"24", rfForm, "ORDER_FORMS_v2_0", 26, false, true},
    {"25", rfForm, "REDEMPT", 30, false, false},
    {"25", rfForm, "AF001_2", 31, false, false},
    {"25", rfForm, "AF003_2", 32, false, false},
    {"25", rfForm, "AF005_2", 33, false, false},
    {"25", rfForm, "AF090_2", 34, false, false},
    {"28", rfForm, "REDREP", 35, false, false},
    {"28", rfForm, "MF170_4", 36, false, false},
    {"40", rfForm, "RESTR02", 27, false, false},
    {"40", rfForm, "RESTR01", 28, false, false},
    {"40", rfForm, "5RESTR03", 37, false, false},
    {"40", rfForm, "5RESTR04", 38, false, false},
    {"40", rfForm, "5RESTR05", 29, false, false},
    {"40", rfForm, "5RESTR06", 39, false, false},
    {"31", rfForm, "MF035_3", 40, false, false},
    {"35", rfForm, "MF164_2", 41, false, false},
    {"35", rfForm, "AF001_3", 42, false, false},
    {"35", rfForm, "AF003_3", 43, false, false},
    {"35", rfForm, "AF005_3", 44, false, false},
    {"35", rfForm, "AF090_3", 45, false, false},
    {"35", rfForm, "AF007_2", 46, false, false},
    {"39", rfForm, "IF04C_2", 47, false, false},
    {"40", rfForm, "RESTR_FORMS_CSS", 48, true, false},
    {"40", rfForm, "RESTR_FORMS", 48, false, false},
    {"41", rfForm, "RESTR_FORMS_27_CSS", 49, true, false},
    {"41", rfForm, "RESTR_FORMS_27", 49, false, false},
    {"42", rfForm, "MF035_4", 50, false, false},
    {"42", rfForm, "MF036_4", 51, false, false},
    {"42", rfForm, "RESTR_FORMS_CSS_v1_2", 52, true, false},
    {"42", rfForm, "RESTR_FORMS_v1_2", 52, false, false},
    {"42", rfForm, "RESTR_FORMS_27_CSS_v1_2", 53, true, false},
    {"42", rfForm, "RESTR_FORMS_27_v1_2", 53, false, false},
    {"47", rfForm, "RESTR_FORMS_CSS_v1_1", 55, true, false},
    {"47", rfForm, "RESTR_FORMS_v1_1", 55, false, false},
    {"47", rfForm, "RESTR_FORMS_27_CSS_v1_1", 56, true, false},
    {"47", rfForm, "RESTR_FORMS_27_v1_1", 56, false, false},
    {"47", rfForm, "RESTR_FORMS_CSS_v2_0", 57, true, false},
    {"47", rfForm, "RESTR_FORMS_v2_0", 57, false, false},
    {"47", rfForm, "RESTR_FORMS_27_CSS_v2_0", 58, true, false},
    {"47", rfForm, "RESTR_FORMS_27_v2_0", 58, false, false},
    {"48", rfForm, "AF005_62", 59, false, false},
    {"48", rfForm, "FMQXSL", 3000, false, true},
    {"48", rfForm, "FMQCSS", 3000, true, true},
    {"48", rfForm, "FMQXML", 3001, false, true},
    {"48", rfForm, "FMQCSS", 3001, true, true},
    {"50", rfForm, "IF444_3", 60, false, false},
    {"51", rfForm, "GF063", 61, false, false},
    {"51", rfForm, "WINFXSL", 4000, false, false},
    {"60", rfForm, "MF170_3", 20, false, false},
    {"60", rfForm, "SELLR2", 23, false, false},
    {"60", rfForm, "SELLC2", 24, false, false},
    {"68", rfForm, "GF089", 62, false, false},
    {"73", rfForm, "MF035_5", 63, false, false},
    {"73", rfForm, "MF036_5", 64, false, false},
    {"76", rfForm, "IF444_4", 65, false, false},
    {"79", rfForm, "RESTR_FORMS_CSS_vFRD_07_01", 66, true, false},
    {"79", rfForm, "RESTR_FORMS_vFRD_07_01", 66, false, false},
    {"79", rfForm, "RESTR_FORMS_27_CSS_vFRD_07_01", 67, true, false},
    {"79", rfForm, "RESTR_FORMS_27_vFRD_07_01", 67, false, false},
    {"84", rfForm, "RESTR_FORMS_CSS_vFRCI_08_02", 68, true, false},
    {"84", rfForm, "RESTR_FORMS_vFRCI_08_02", 68, false, false},
    {"84", rfForm, "RESTR_FORMS_27_CSS_vFRCI_08_02", 69, true, false},
    {"84", rfForm, "RESTR_FORMS_27_vFRCI_08_02", 69, false, false},
    {"84", rfForm, "RDCCSS", 71, true, false},
    {"84", rfForm, "RDCXSL", 71, false, false},
    {"87", rfForm, "MF035_6", 72, false, false},
    {"87", rfForm, "MF010_2", 73, false, false},
    {"87", rfForm, "MF036_6", 74, false, false},
    {"87", rfForm, "MF170_5", 75, false, false},
    {"87", rfForm, "MF170_6", 76, false, false},
    {"89", rfForm, "RESTR_FORMS_CSS_vFRD_11_01", 81, true, false},
    {"89", rfForm, "RESTR_FORMS_vFRD_11_01", 81, false, false},
    {"89", rfForm, "RESTR_FORMS_27_CSS_vFRD_11_01", 82, true, false},
    {"89", rfForm, "RESTR_FORMS_27_vFRD_11_01", 82, false, false},
    {"89", rfForm, "IF444_5", 83, false, false},
    {"91", rfForm, "MF036_7", 85, false, false},
    {"92", rfForm, "CREDI_DEAL_FORMS_CSS_v1_0", 70, true, false},
    {"92", rfForm, "CREDI_DEAL_FORMS_v1_0", 70, false, false},
    {"92", rfForm, "MF010_3", 77, false, false},
    {"92", rfForm, "MF170_7", 79, false, false},
    {"92", rfForm, "MF020_1", 78, false, false},
    {"94", rfForm, "MF093", 80, false, false},
    {"95", rfForm, "MF093_1", 86, false, false},
    {"98", rfForm, "MF010_3", 77, false, false},
    {"100.1", rfForm, "AF005_4", 87, false, false},
    {"100.1", rfForm, "MF190_1", 88, false, false},
    {"100.1", rfForm, "MF199_1", 89, false, false},
    {"100.1", rfForm, "AF007_3", 90, false, false},
    {"100.1", rfForm, "AF005_5", 92, false, false},
    {"100.1", rfForm, "AF090_4", 93, false, false},
    {"101.2", rfForm, "REPOZIT_FORMS_CSS_v1_0", 91, true, false},
    {"101.2", rfForm, "REPOZIT_FORMS_v1_0", 91, false, false},
    {"102.7", rfForm, "MF018_1", 94, false, false},
    {"102.7", rfForm, "CREDI_DEAL_FORMS_CSS_v2_0", 95, true, false},
    {"102.7", rfForm, "CREDI_DEAL_FORMS_v2_0", 95, false, false},
    {"102.7", rfForm, "MF035_7", 96, false, false},
    {"103", rfForm, "RESTR_FORMS_CSS_vFCDR_12_01", 97, true, false},
    {"103", rfForm, "RESTR_FORMS_vFCDR_12_01", 97, false, false},
    {"103", rfForm, "RESTR_FORMS_CSS_vFRD_12_01", 98, true, false},
    {"103", rfForm, "RESTR_FORMS_vFRD_12_01", 98, false, false},
    {"103", rfForm, "RESTR_FORMS_CSS_vFCDR_12_02", 99, true, false},
    {"103", rfForm, "RESTR_FORMS_vFCDR_12_02", 99, false, false},
    {"103", rfForm, "RESTR_FORMS_CSS_vFRD_12_02", 100, true, false},
    {"103", rfForm, "RESTR_FORMS_vFRD_12_02", 100, false, false},
    {"105.3", rfForm, "IF444_6", 101, false, false},
    {"107", rfForm, "REP62_V2", 102, false, false},
    {"108", rfForm, "IF444_7", 103, false, false},
    {"110.1", rfForm, "REP62_V2", 102, false, false},
    {"111.9", rfForm, "REP62_V3", 105, false, false},
    {"111.9", rfForm, "RESTR_FORMS_CSS_vFCDR_13_01", 104, true, false},
    {"111.9", rfForm, "RESTR_FORMS_vFCDR_13_01", 104, false, false},
    {"111.9", rfForm, "RESTR_FORMS_CSS_vFRD_13_01", 106, true, false},
    {"111.9", rfForm, "RESTR_FORMS_vFRD_13_01", 106, false, false},
    {"111.9", rfForm, "MF035_8", 108, false, false},
    {"111.9", rfForm, "MF036_8", 107, false, false},
    {"110.4", rfForm, "REPOZIT2_FORMS_v3_0", 200, false, false},
    {"111.2", rfArchived, "", 0, false, false},
    {"112.4", rfForm, "MF010_4", 109, false, false},
    {"112", rfForm, "AF090_5", 93, false, false},
    {"114.3", rfForm, "RESTR_FORMS_4FKOTCH_ATTACH_01", 110, false, false},
    {"115.1", rfForm, "AF007_4", 111, false, false},
    {"116", rfForm, "REPOZIT2_FORMS_v3_1", 201, false, false},
    {"116", rfArchived, "", 0, false, false},
    {"116", rfForm, "MF199_2", 84, false, false},
    {"118.1", rfForm, "AF007_5", 112, false, false},
    {"119", rfForm, "MF18M", 113, false, false},
    {"119", rfForm, "MF18P", 114, false, false},
    {"119", rfForm, "REPOZIT2_FORMS_v3_2", 202, false, false},
    {"119", rfArchived, "", 0, false, false},
    {"122", rfForm, "MF035_9", 122, false, false},
    {"122", rfForm, "MF036_9", 115, false, false},
    {"122", rfForm, "IF04C_3", 118, false, false},
    {"122", rfForm, "IF444_8", 117, false, false},
    {"122", rfForm, "GF097", 116, false, false},
    {"124", rfForm, "MF194", 123, false, false},
    {"124", rfForm, "REPOZIT2_FORMS_v3_3", 203, false, false},
    {"124", rfArchived, "", 0, false, false},
    {"124", rfForm, "MF18M_2", 119, false, false},
    {"124", rfForm, "MF18C", 120, false, false},
    {"124", rfForm, "MF18B", 121, false, false},
    {"124.1", rfForm, "REPOZIT2_FORMS_v3_4", 204, false, false},
    {"124.1", rfArchived, "", 0, false, false},
    {"125.2", rfForm, "MF530", 125, false, false},
    {"126", rfForm, "MF035_10", 131, false, false},
    {"126", rfForm, "MF010_5", 132, false, false},
    {"126", rfForm, "MF036_10", 130, false, false},
    {"125.2", rfForm, "MF018_2", 126, false, false},
    {"125.2", rfForm, "MF018_2", 127, false, false},
    {"125.2", rfForm, "MF018_2", 128, false, false},
    {"127.3", rfForm, "FORMS_ISO_20022_v1_0", 54, false, false},
    {"127.3", rfForm, "REPOZIT2_FORMS_v3_5", 205, false, false},
    {"127", rfArchived, "", 0, false, false},
    {"128.6", rfForm, "AF090_6", 134, false, false},
    {"128.6", rfForm, "IF444_9", 133, false, false},
    // The first version of the orders' form, which the later requests' print
    // templates (IF444_print_5, IF04C_print_3) bring: the same page as its
    // successor, so that a request prints alike through either.
    {"129.1", rfForm, "ORDER_FORMS_CSS_v2_0", 135, true, true},
    {"129.1", rfForm, "ORDER_FORMS_v2_0", 135, false, true},
    {"129.7", rfForm, "REPOZIT2_FORMS_v3_6", 206, false, false},
    {"129", rfArchived, "", 0, false, false},
    {"135.1", rfForm, "FORMS_ISO_20022_v2_0", 151, false, false},
    {"131.2", rfForm, "AF007_6", 129, false, false},
    {"131.2", rfForm, "MF199_3", 210, false, false},
    {"132.3", rfForm, "MF010_6", 136, false, false},
    {"132.3", rfForm, "MF170_8", 137, false, false},
    {"132.3", rfForm, "MF020_2", 138, false, false},
    {"132.3", rfForm, "MF018_3", 139, false, false},
    {"132.3", rfForm, "MF035_11", 140, false, false},
    {"132.3", rfForm, "MF036_11", 141, false, false},
    {"132.3", rfForm, "MF18M_3", 142, false, false},
    {"132.3", rfForm, "MF18P_2", 143, false, false},
    {"132.3", rfForm, "MF190_2", 145, false, false},
    {"132.3", rfForm, "MF194_2", 146, false, false},
    {"132.3", rfForm, "MF093_2", 147, false, false},
    {"132.3", rfForm, "ORDER_FORMS_CSS_v2_0", 150, true, false},
    {"132.3", rfForm, "ORDER_FORMS_v2_0", 150, false, false},
    {"132.4", rfForm, "TAX_DISCLOSURE_FORMS_CSS_v1_0", 152, true, false},
    {"132.4", rfForm, "TAX_DISCLOSURE_FORMS_v1_0", 152, false, false},
    {"132.5", rfForm, "MF026", 153, false, false},
    {"133.7", rfForm, "REPOZIT2_FORMS_v3_7", 207, false, false},
    {"133.7", rfArchived, "", 0, false, false},
    {"134.4", rfForm, "GF070_2", 154, false, false},
    {"134.1", rfForm, "MF194_3", 157, false, false},
    {"134.4", rfForm, "MF18B_2", 124, false, false},
    {"135.1", rfForm, "FORMS_ISO_20022_v3_0", 158, false, false},
    {"134.4", rfForm, "MF194_4", 155, false, false},
    {"134.4", rfForm, "ORDERS18_FORMS_v1", 156, false, false},
    {"134.4", rfForm, "ORDERS18_FORMS_CSS_v1", 156, true, false},
    {"135.5", rfForm, "REPOZIT2_FORMS_v4_0", 208, false, false},
    {"135.5", rfArchived, "", 0, false, false},
    {"135.5", rfForm, "ORDERS20_FORMS_v1", 159, false, false},
    {"135.5", rfForm, "ORDERS20_FORMS_CSS_v1", 159, true, false},
    {"135.5", rfForm, "ORDERS30_FORMS_v1", 160, false, false},
    {"135.5", rfForm, "ORDERS30_FORMS_CSS_v1", 160, true, false},
    {"135.5", rfForm, "ORDERS10_FORMS_v1", 161, false, false},
    {"135.5", rfForm, "ORDERS10_FORMS_CSS_v1", 161, true, false},
    {"137", rfForm, "ORDER62_FORMS_v1", 162, false, false},
    {"137", rfForm, "ORDER62_FORMS_CSS_v1", 162, true, false},
    {"137", rfForm, "ORDER63_FORMS_v1", 190, false, false},
    {"137", rfForm, "ORDER63_FORMS_CSS_v1", 190, true, false},
    {"137", rfForm, "REPOZIT2_FORMS_v4_1", 209, false, false},
    {"137", rfArchived, "", 0, false, false},
    {"137", rfIsoForms, "", 23, false, false},
    {"139.4", rfForm, "REPOZIT2_FORMS_v4_2", 211, false, false},
    {"139.4", rfArchived, "", 0, false, false},
    {"139.3", rfForm, "ORDERS18_FORMS_v2", 193, false, false},
    {"139.3", rfForm, "ORDERS18_FORMS_CSS_v1", 193, true, false},
    {"139.3", rfForm, "ORDERS19_FORMS_v1", 194, false, false},
    {"139.3", rfForm, "ORDERS19_FORMS_CSS_v1", 194, true, false},
    {"139.3", rfForm, "ORDERS_BASE_XSL_FORM_v1", 195, false, false},
    {"139.3", rfBaseXsl, "", 0, false, false},
    {"139.3", rfIsoForms, "", 24, false, false},
    // The crediting and debiting orders of the earlier formats print in the
    // style of the newest ones, over the same common layout.
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 3, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 4, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 21, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 22, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 40, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 50, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 51, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 63, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 64, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 72, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 74, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 85, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 96, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 107, true, false},
    {"139.3", rfForm, "ORDERS30_FORMS_CSS_v1", 108, true, false},
    {"140.3", rfForm, "REPOZIT2_FORMS_v4_3", 257, false, false},
    {"140.3", rfArchived, "", 0, false, false},
    {"139.7", rfForm, "MF190_3", 251, false, false},
    {"139.7", rfForm, "ORDERS_BASE_XSL_FORM_v1", 252, false, false},
    {"139.7", rfBaseXsl, "", 0, false, false},
    {"139.7", rfForm, "ORDERS30_FORMS_v2", 250, false, false},
    {"139.7", rfForm, "ORDERS30_FORMS_CSS_v2", 250, true, false},
    {"140.4", rfForm, "ORDERS18_FORMS_v3", 258, false, false},
    {"140.4", rfForm, "ORDERS18_FORMS_CSS_v1", 258, true, false},
    {"142", rfForm, "ORDERS19_FORMS_v2", 253, false, false},
    {"142", rfForm, "ORDERS19_FORMS_CSS_v2", 253, true, false},
    {"142", rfForm, "ORDERS18_FORMS_v4", 255, false, false},
    {"142", rfForm, "ORDERS18_FORMS_CSS_v1", 255, true, false},
    {"142", rfForm, "PRINT_FORM_AC023_CSS_v1_0", 256, true, false},
    {"142", rfForm, "PRINT_FORM_AC023_v1_0", 256, false, false},
    {"142", rfForm, "MF18B_3", 254, false, false},
    {"142.5", rfForm, "ORDERS19_FORMS_v3", 261, false, false},
    {"142.5", rfForm, "ORDERS19_FORMS_CSS_v3", 261, true, false},
    {"142.5", rfForm, "MF190_4", 259, false, false},
    {"142.5", rfForm, "MF190_5", 260, false, false},
    {"142.5", rfForm, "ORDERS10_FORMS_v2", 262, false, false},
    {"142.5", rfForm, "ORDERS10_FORMS_CSS_v2", 262, true, false},
    {"142.5", rfForm, "MF170_9", 263, false, false},
    {"148", rfForm, "ORDERS30_FORMS_v3", 267, false, false},
    {"148", rfForm, "ORDERS30_FORMS_CSS_v2", 267, true, false},
};

struct KeyedEntry
{
    const char* gate;
    const char* resource;
    int id;
};

const KeyedEntry kDbfTemplates[] = {
    {"6", "ORDER142", 2},  {"7", "ORDER170_2", 17}, {"15", "ORDER91", 18}, {"16", "ORDER40", 19},
    {"16", "ORDER164", 20}, {"16", "ORDER170_3", 21}, {"16", "ORDER35", 22}, {"16", "ORDER36", 23},
    // The templates of the account orders' formats, which the descriptors of
    // the current version name.
    {"181", "DBF_TEMPLATE_1", 1}, {"181", "DBF_TEMPLATE_14", 14}, {"181", "DBF_TEMPLATE_15", 15},
};

// The row of the depository orders' schema.
constexpr int kOrdersSchemaId = 1;
// The orders' common layout ("orders_base.xsl") that the newer order forms import.
constexpr int kOrdersBaseLayoutForm = 195;

const KeyedEntry kXmlSchemas[] = {
    {"", "BASEXSD", kOrdersSchemaId},
    {"", "PARTADXSD", 2},
    {"42", "PARTADXSD_v1_2", 3},
    // Row 4 (the bank depository's orders), 5 and 6 come with version 48.
    {"47", "FMQXSD_v1_0", 4},
    {"47", "PARTADXSD_v1_1", 5},
    {"47", "PARTADXSD_v2_0", 6},
    {"79", "PARTADXSD_vFRD_07_01", 7},
    {"84", "PARTADXSD_vFRCI_08_02", 8},
    {"84", "RDCXSD_v1_2", 10},
    {"89", "PARTADXSD_vFRD_11_01", 12},
    {"90", "SPVBREPOXSD_v1_0", 11},
    {"92", "CREDIDEALXSD_v1_0", 9},
    {"101.2", "REPOZITXSD_v1_0", 14},
    {"102.7", "CREDIDEALXSD_v2_0", 15},
    {"103", "PARTADXSD_vFCDR_12_01", 16},
    {"103", "PARTADXSD_vFCDR_12_02", 17},
    {"110.4", "REPOZIT2_XSD_v3_0", 30},
    {"111.9", "PARTADXSD_vFCDR_13_01", 18},
    {"114.3", "XSD_4FKOTCH_ATTACH_01", 31},
    {"116", "REPOZIT2_XSD_v3_1", 32},
    {"119", "REPOZIT2_XSD_v3_2", 33},
    {"124", "REPOZIT2_XSD_v3_3", 34},
    {"124.1", "REPOZIT2_XSD_v3_4", 35},
    {"127.3", "REPOZIT2_XSD_v3_5", 36},
    {"127.3", "ISO_20022_v1_0", 19},
    {"129.7", "REPOZIT2_XSD_v3_6", 37},
    {"135.1", "ISO_20022_v2_0", 20},
    {"132.4", "TAX_DISCLOSURE_v1_0", 21},
    {"133.7", "REPOZIT2_XSD_v3_7", 38},
    {"135.1", "ISO_20022_v3_0", 22},
    {"135.5", "REPOZIT2_XSD_v4_0", 39},
    {"136.2", "ISO_20022_v4_0", 23},
    {"137", "REPOZIT2_XSD_v4_1", 40},
    {"139.3", "ISO_20022_v5_0", 24},
    {"139.4", "REPOZIT2_XSD_v4_2", 41},
    // Format 4.3 is registered without a package of its own: it reads 4.2's.
    {"140.4", "REPOZIT2_XSD_v4_2", 42},
    {"142", "IDENT_VERIF_REQUEST_LEI_v1_0", 43},
    {"168", "PARTADXSD_vFCDR_2017_02", 44},
};

// Help pages: the row's help_id is the resource name.
const KeyedEntry kHelpFiles[] = {
    {"", "REP_GRID", 0},     {"40", "MAIN_VIEW", 0},   {"46", "ORD36_VEXH", 0}, {"52", "ORD35_VEXH", 0},
    {"87", "ORD163_NZP", 0}, {"108.1", "HELP_PERM", 0},  {"118.1", "HELP_UNRG", 0}, {"118.1", "BANK_CLR", 0},
    {"118.1", "REG_CLR", 0}, {"134.4", "O97_ORDER", 0}, {"134.4", "O97_RULE", 0}, {"134.4", "O97_SWIFT", 0},
    {"138", "ORD35_VEXH", 0}, {"138", "ORD36_VEXH", 0}, {"141", "HELP_PERM", 0},
};

// Control templates: the row's varname is the resource name; a non-empty
// insert adds the row first (a row already there is kept).
struct ControlEntry
{
    const char* gate;
    const char* resource;
    const char* insert;
};

const ControlEntry kControlTemplates[] = {
    // The row comes with version 46.
    {"45", "PRINT_TEMPLATE", ""},
    {"102.5", "COMPARE_RPZ_JS",
     "insert into control (systemid, varname, description) values ('SYS', 'COMPARE_RPZ_JS', 'js-файл для ставнения репозитарных анкет')"},
    {"134", "ADM_ACT_PRINT",
     "insert into control (systemid, varname, description) values ('SYS', 'ADM_ACT_PRINT', 'шаблон печати журнала административных действий')"},
    {"138.4", "OWNERLISTDICTTEMPLATE",
     "insert into control (systemid, varname, description) values ('SYS', 'OWNERLISTDICTTEMPLATE', 'Шаблон выгрузки всех владельцев ценных бумаг из справочника в формат xlsx')"},
    {"140.2", "OWNERLISTDICTTEMPLATE", ""},
    {"141", "DOCLISTERRORTEMPLATE",
     "insert into control (systemid, varname, description) values ('SYS', 'DOCLISTERRORTEMPLATE', 'Печатная форма системного сообщения о расхождениях в описи ЭД в формате HTML')"},
};

void walkPrintForms(FormSink& sink)
{
    int row = -1;
    for (const PrintFormEntry& e : kPrintForms) {
        if (!sink.passes(e.gate))
            continue;
        switch (e.kind) {
        case rfForm: {
            const Target& target = e.style ? (e.nameKept ? kStyleKeptName : kStyle) : (e.nameKept ? kFormKeptName : kForm);
            sink.load(target, QString::number(e.id), QString::fromLatin1(e.resource));
            row = e.id;
            break;
        }
        case rfArchived:
            sink.rowStatement(kForm, QString::number(row),
                              QStringLiteral("update rpt_templates set description = 'print_browser.xsl', archived = 'Y' "
                                             "where print_form_id = %1")
                                  .arg(row));
            break;
        case rfBaseXsl:
            sink.rowStatement(kForm, QString::number(row),
                              QStringLiteral("update rpt_templates set rpt_filename = 'orders_base.xsl' "
                                             "where print_form_id = %1")
                                  .arg(row));
            break;
        case rfIsoForms:
            LoadIsoPrintForms(e.id);
            break;
        }
    }
}

void walkKeyed(FormSink& sink, const Target& target, const KeyedEntry* begin, const KeyedEntry* end)
{
    for (const KeyedEntry* e = begin; e != end; ++e)
        if (sink.passes(e->gate))
            sink.load(target, e->id ? QString::number(e->id) : QString::fromLatin1(e->resource),
                      QString::fromLatin1(e->resource));
}

// Every form, style sheet, DBF template, schema, help page and control
// template of this build that the reached version takes, in the order they load.
void walkForms(FormSink& sink)
{
    g_sink = &sink;
    struct Reset
    {
        ~Reset() { g_sink = nullptr; }
    } reset;
    walkPrintForms(sink);
    walkKeyed(sink, kDbf, std::begin(kDbfTemplates), std::end(kDbfTemplates));
    if (sink.passes("40")) {
        walkKeyed(sink, kSchema, std::begin(kXmlSchemas), std::end(kXmlSchemas));
        // Orders made without a schema of their own are described by the
        // orders' schema: a file of their format is checked against its
        // descriptor's schema. A descriptor that was given a schema of its own
        // keeps it; a database whose descriptors have no schema column has
        // nothing to give. By the version that brings the descriptors: the
        // transfer orders of version 132.4's format, the transfers between
        // depositors' sections (26, 26/1), the order changes of both formats
        // (530, versions 126 and 140), the account parameter changes of the
        // third format (93), the disclosure of account sections (94) and the
        // crediting orders: 35/1 (version 103), 35/2 (123), 35 and 37 of
        // format 10 (132.4), 37 of format 11 (140), 35 and 37 of format 12 (149);
        // the debiting orders: 36/2 and 36/35 (123), 36 of formats 10 (132.4),
        // 11 (140) and 12 (149); the crediting orders of page 35_3 (32), the
        // orders 38 and 38/1 of pages 38_4 (43) and 38_5 (74) and the orders 35,
        // 37, 35/1 and 36 of the same formats (pages 35_4 .. 36_4 and 35_5 ..
        // 36_5), whose bodies the schema takes in their earlier order;
        // the deals against payment 19/0, 19/1, 19/4 and 19/5 (143) and the
        // money withdrawal 19/9 (132.3) and of its first format (101); the special-type section opening 90/ECS
        // (129), the account opening 01 and the section operator 03 of the third
        // format (36), the questionnaires 05 and 06 of the fifth format (101)
        // and 06 of the sixth (119), the section opening 90 of the fourth format
        // (101); the obligations of the collateral service: 18/Z and 18/Y (132.4),
        // 18/54 (139.4), 18/4, 18/5, 18/54, 18/Z and 18/Y of format 7 (141),
        // 18/4 and 18/5 of format 8 (142.1) and the marking parameters 18/PAR
        // (132.4); the owner lists of order 62 in their three versions (132.3)
        // and the cancelling of a registered owner list 63 (135);
        // the transfers with a counterparty 16/2 and 16/3 of formats 6 (132.4)
        // and 7 (143) and the 17 family of its second format (29) but for 17/6
        // and 17/7, which move no securities of their own (the schema wants a
        // security in the list); the transfers 16 and 16/1 of format 7 (143);
        // the moves between sections 20 and 20/2 of format 3 (132.4), the
        // intake and withdrawal 30 and 31 (29) and the requests for reports 40
        // of formats 5 (123) and 6 (132.4), the information requests 41 to 44
        // and the request for copies 4C of their later formats, and the change
        // of the way reports are sent 97 (123).
        struct OrdersSchemaGrant
        {
            const char* gate;
            const char* descriptors;
            const char* label;
        };
        static const OrdersSchemaGrant kOrdersSchemaGrants[] = {
            {"132.3", "179, 180, 181", ""}, {"133", "217, 218", "26"}, {"126", "158, 261", "530"},
            {"132.4", "199", "93"},         {"136", "168", "94"},
            {"103", "399", "351"},          {"123", "518", "352"},      {"132.4", "187, 189", "35"},
            {"140", "259", "37"},           {"149", "422, 424", "35_12"},
            {"123", "519, 520", "362"},     {"132.4", "190", "36"},     {"140", "260", "36_12"},
            {"149", "423", "36_13"},
            // The crediting orders of page 35_3 and the debiting orders 38 and 38/1 of pages 38_4 and 38_5.
            {"32", "114, 115, 116", "35_3"}, {"43", "137, 138", "38_4"}, {"74", "154, 155", "38_5"},
            // The crediting orders 35, 37 and 35/1 and the debiting order 36 of pages 35_4 .. 36_4 (43)
            // and 35_5 .. 36_5 (74), in the formats of 38_4 and 38_5.
            {"43", "133, 134, 135, 136", "35_4"}, {"74", "150, 151, 152, 153", "35_5"},
            {"143", "273, 274, 275, 276", "19"}, {"132.3", "211", "199"}, {"101", "353", "199_1"},
            // The payment requisites 07 of format 6 and the money return 16/4.
            {"132.3", "210", "07"}, {"36", "117", "164"},
            // The owner lists of order 62 in their three versions.
            {"132.3", "146, 501, 503", "62"},
            {"132.4", "186, 188", "18_5"}, {"139.4", "246", "18_6"}, {"132.4", "192", "18P"},
            // The resource marking 18/MARK of formats 2 and 3.
            {"132.4", "521, 191", "18M"},
            {"141", "262, 263, 264, 265, 266", "18_7"}, {"142.1", "270, 271", "18_8"},
            {"132.4", "182, 183", "170_6"},      {"143", "279, 280", "170_7"},
            {"29", "102, 103, 104, 105, 108, 109", "17"},
            {"143", "277, 278", "16"},
            {"132.4", "184, 185", "20"}, {"29", "112, 113", "30"},
            {"129", "178", "90ecs"}, {"36", "118", "01"}, {"36", "119", "03"}, {"101", "390, 391", "05"},
            {"119", "511", "06"}, {"101", "392", "90"}, {"150.1", "56", "91"},
            // The cancelling of a registered owner list 63 in its Batch file.
            {"135", "533", "63"},
            // The creditors' baskets 18/BASK, the creditor's questionnaire
            // 18/CAR and the selection of collateral securities 18/GET.
            {"135", "235, 532", "18g"}, {"139.4", "250", "18c"}, {"142.1", "269", "18b"},
            // The requests for reports 40 of the fifth format (123) and the sixth (132.4).
            {"123", "514", "40_5"}, {"132.4", "193", "40"},
            // The information requests 41 to 44 of their later formats and the
            // request for copies 4C of the third.
            {"90", "344, 345", "43_3"}, {"123", "515, 516, 517", "41_5"}, {"129", "531", "42_5"},
            {"132.4", "194", "41_6"},
            // The change of the way reports are sent 97.
            {"123", "513", "97"},
        };
        for (const OrdersSchemaGrant& grant : kOrdersSchemaGrants)
            if (sink.passes(grant.gate))
                sink.rowStatement(kSchema, QString::number(kOrdersSchemaId),
                                  QStringLiteral("do $zelt_schema_key%3$ begin if exists (select from "
                                                 "information_schema.columns where table_schema = current_schema() and "
                                                 "table_name = 'order_descriptors' and column_name = 'xml_schema_id') then "
                                                 "update order_descriptors set xml_schema_id = %1 where order_desc_id in "
                                                 "(%2) and xml_schema_id is null; end if; end $zelt_schema_key%3$")
                                      .arg(kOrdersSchemaId)
                                      .arg(QLatin1String(grant.descriptors), QLatin1String(grant.label)));
    }
    // Orders that print their data in a form of their own, over the print
    // statement that names the parties: orders 26 and 26/1 their exchange
    // data (template MF026), the deals against payment 19/0 and 19/1 the
    // deals' print data in the form they share with 19/4 and 19/5 (which
    // imports the orders' common layout, linked to them as well), the money
    // withdrawal 19/9 its exchange data (the first format's in a form of its own),
    // the transfers with a counterparty
    // 16/2 and 16/3 of formats 6 and 7 theirs, the 17 family of its second format
    // theirs with the deal questionnaire, the payment requisites 07, the money
    // return 16/4, the questionnaire orders 01, 03, 05,
    // 06 (of the fifth format and the sixth, whose questionnaire carries the
    // client's law), 90, 90/ECS and the trustee's 91 their exchange data between the header
    // with the parties' names and the bottom with the registration and the
    // signer (templates "<exchange template>_PRINT"), the intake and
    // withdrawal 30 and 31 the print data of order 85, in forms over the
    // orders' common layout; the marking parameters 18/PAR the print data
    // their converter writes (no print statement: the converter reads the
    // order itself), and so the change of the way reports are sent 97 (its
    // form GF097 over the rules and the addresses its converter writes); the
    // creditors' baskets 18/BASK their exchange data between the header and
    // the bottom with the owner's name, in the form of the collateral
    // service's orders, and the resource marking 18/MARK of
    // its second format the print data of the third over its own print
    // statement (which has no section identifiers), in that form too; the
    // notice of consent its header and reference over its print statement,
    // in its form over the orders' common layout (the notice is written
    // without the orders' batch header, so its print data carries its own).
    // The request 48 its body with the parties' and the deponent's names over
    // a print statement of its own, in its form (both made from the catalogs
    // where the database lacks them).
    // A descriptor given print data of its own keeps it. A database without the print data's tables has nothing
    // to give.
    struct PrintDataGrant
    {
        const char* gate;
        const char* label;
        const char* descriptors; // a list of values: (217), (218)
        const char* templateName;
        const char* templateVersion;
        const char* statement; // none: the template's converter writes the print data
        int form;
        bool commonLayout;
        // The template is the program's own print data, made here from the
        // template catalog where the database has no row of it, and bound in
        // place of the exchange template an earlier run gave as print data.
        bool ownTemplate = false;
        // A part of the print data of its own (version 1), made with it.
        const char* ownPart = nullptr;
        // The print statement is the program's own, made here from the
        // statement catalog where the database has no row of it.
        bool ownStatement = false;
    };
    static const PrintDataGrant kPrintDataGrants[] = {
        {"133", "26", "(217), (218)", "MF026", "1", "report26_1", 153, false},
        {"143", "190", "(273)", "MF190_PRINT", "7", "report190_7", 259, true},
        {"143", "191", "(274)", "MF190_PRINT", "8", "report190_8", 260, true},
        {"132.3", "199", "(211)", "MF199_3", "3", "report199_3", 210, false},
        {"101", "199_1", "(353)", "MF199", "1", "report199_1", 89, false},
        {"132.3", "07", "(210)", "AF005_6_PRINT", "6", "report07_6", 129, true, true},
        {"36", "164", "(117)", "MF164_PRINT", "2", "report164_2", 41, true, true},
        {"143", "170", "(279), (280)", "MF170", "7", "report170_9", 263, false},
        {"132.4", "170_6", "(182), (183)", "MF170", "6", "report170_8", 137, false},
        {"29", "17", "(102), (103), (104), (105), (106), (107), (108), (109)", "MF170", "2", "report170_4", 36, false},
        {"136", "30", "(112), (113)", "MF030_print_1", "1", "report10", 160, true},
        {"36", "01", "(118)", "AF001_PRINT", "3", "report01_v3", 42, true, true},
        {"36", "03", "(119)", "AF003_PRINT", "3", "report03_v3", 43, true, true},
        {"100.1", "05", "(390)", "AF005_PRINT", "5", "report05_v5", 92, true, true},
        {"100.1", "06", "(391)", "AF005_PRINT", "5", "report06_v3", 92, true, true},
        {"119", "06v6", "(511)", "AF005_PRINT", "6", "report06_v3", 92, true, true},
        {"150.1", "90", "(392)", "AF090_PRINT", "5", "report90_v6", 134, true, true},
        {"150.1", "90ecs", "(178)", "AF090_PRINT", "6", "report90_v6", 134, true, true},
        {"150.1", "91", "(56)", "AF090_2_PRINT", "1", "report91_v6", 134, true, true},
        {"132.4", "18p", "(192)", "MF18P", "2", nullptr, 143, false},
        {"132.4", "97", "(513)", "GF097", "1", nullptr, 116, false},
        {"135", "18b2", "(532)", "MF18B_PRINT", "2", "report18b_v2", 124, true, true, "CRITERION18B_PRINT"},
        {"142.1", "18b3", "(269)", "MF18B_PRINT", "2", "report18b_v3", 254, true, true, "CRITERION18B_PRINT"},
        {"135", "18m2", "(521)", "MF18M_print_1", "3", "report18m_2", 119, true},
        {"135.5", "13", "(123), (124)", "MF010_print_1", "1", "report10_5", 161, true, true},
        {"69", "AA", "(202)", "ASADVICE_PRINT", "1", "reportAA", 62, true, true},
        // The crediting and debiting orders of the earlier formats: their
        // exchange body between the header with the parties' names and the
        // bottom with the registration and the signer, in the form of their
        // format over the orders' common layout; the first formats' bodies
        // with their three basis documents, the later ones with the identity
        // and basis documents' lists.
        {"139.3", "35v1", "(77), (78), (79)", "MF035_PRINT", "1", "print35_v1", 21, true, true, nullptr, true},
        {"139.3", "35v2", "(114), (115), (116)", "MF035_PRINT", "2", "print35_v1", 40, true, true, nullptr, true},
        {"139.3", "35v3", "(133), (134), (135)", "MF035_PRINT", "3", "print35_v3", 50, true, true, nullptr, true},
        {"139.3", "35v5", "(150), (151), (152)", "MF035_PRINT", "5", "print35_v3", 63, true, true, nullptr, true},
        {"139.3", "35v6", "(325), (326), (327)", "MF035_PRINT", "6", "print35_v3", 72, true, true, nullptr, true},
        {"139.3", "35v7", "(398), (412)", "MF035_PRINT", "7", "print35_v3", 96, true, true, nullptr, true},
        {"139.3", "35v8", "(505)", "MF035_PRINT", "8", "print35_v3", 108, true, true, nullptr, true},
        {"139.3", "36v1", "(80)", "MF036_PRINT", "1", "print36_v1", 22, true, true, nullptr, true},
        {"139.3", "38v1", "(81), (82)", "MF036_2_PRINT", "1", "print36_v1", 22, true, true, nullptr, true},
        {"139.3", "36v2", "(136), (137), (138)", "MF036_PRINT", "2", "print36_v2", 51, true, true, nullptr, true},
        {"139.3", "36v5", "(153)", "MF036_PRINT", "5", "print36_v2", 64, true, true, nullptr, true},
        {"139.3", "36v6", "(330)", "MF036_PRINT", "6", "print36_v2", 74, true, true, nullptr, true},
        {"139.3", "36v7", "(347), (400)", "MF036_PRINT", "7", "print36_v2", 85, true, true, nullptr, true},
        {"139.3", "36v8", "(504)", "MF036_PRINT", "8", "print36_v2", 107, true, true, nullptr, true},
        {"24", "48", "(65)", "IF048_print_1", "1", "xml_prn_48_1", 26, false, true, nullptr, true},
    };
    for (const PrintDataGrant& grant : kPrintDataGrants) {
        if (!sink.passes(grant.gate))
            continue;
        const QString descriptors = QLatin1String(grant.descriptors);
        const QString layout =
            grant.commonLayout
                ? QStringLiteral(" if to_regclass('rpt_rel_od') is not null and to_regclass('rpt_templates') is not "
                                 "null then insert into rpt_rel_od (order_desc_id, print_form_id, isactive) "
                                 "select d.id, %1, 'Y' from (values %2) d(id) "
                                 "where exists (select from order_descriptors where order_desc_id = d.id) "
                                 "and exists (select from rpt_templates where print_form_id = %1) "
                                 "and not exists (select from rpt_rel_od r where r.order_desc_id = d.id "
                                 "and r.print_form_id = %1); end if;")
                      .arg(kOrdersBaseLayoutForm)
                      .arg(descriptors)
                : QString();
        QString ownTemplate = grant.ownTemplate ? ownPrintTemplateRow(grant.templateName, grant.templateVersion)
                                                : QString();
        if (grant.ownPart)
            ownTemplate += ownPrintTemplateRow(grant.ownPart, "1");
        if (grant.ownStatement && grant.statement)
            ownTemplate += ownStatementRow(grant.statement);
        const QString rebound = grant.ownTemplate
                                    ? QStringLiteral("(od.xml_print_template_id is null or od.xml_print_template_id = "
                                                     "od.xml_template_id)")
                                    : QStringLiteral("od.xml_print_template_id is null");
        const QString statement =
            grant.statement
                ? QStringLiteral("insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) "
                                 "select d.id, '%1', 'X_P', 0 from (values %2) d(id) "
                                 "where exists (select from order_descriptors where order_desc_id = d.id) "
                                 "and not exists (select from sql_descriptors s where s.order_desc_id = d.id "
                                 "and s.sql_type = 'X_P');")
                      .arg(QLatin1String(grant.statement), descriptors)
                : QString();
        sink.rowStatement(
            kForm, QString::number(grant.form),
            QStringLiteral("do $zelt_print%1$ begin if to_regclass('xml_templates') is not null and "
                           "to_regclass('sql_descriptors') is not null and exists (select from "
                           "information_schema.columns where table_schema = current_schema() and "
                           "table_name = 'order_descriptors' and column_name = 'xml_print_template_id') "
                           "then %7"
                           "update order_descriptors od set xml_print_template_id = xt.xml_template_id "
                           "from xml_templates xt where od.order_desc_id in (select id from (values %2) d(id)) and "
                           "%8 and xt.xml_template_name = '%3' and "
                           "xt.xml_version = '%4';%5%6 end if; end $zelt_print%1$")
                .arg(QLatin1String(grant.label), descriptors, QLatin1String(grant.templateName),
                     QLatin1String(grant.templateVersion), statement, layout, ownTemplate, rebound));
    }
    // The crediting and debiting orders of the earlier formats print their body
    // in forms over the orders' common layout: the descriptors linked to those
    // forms are linked to the layout as well, which the forms import.
    if (sink.passes("139.3"))
        sink.rowStatement(kForm, QString::number(kOrdersBaseLayoutForm),
                          QStringLiteral("do $zelt_layout3536$ begin if to_regclass('rpt_rel_od') is not null and "
                                         "to_regclass('rpt_templates') is not null and exists (select from "
                                         "rpt_templates where print_form_id = %1) then insert into rpt_rel_od "
                                         "(order_desc_id, print_form_id, isactive) select distinct r.order_desc_id, %1, "
                                         "'Y' from rpt_rel_od r where r.print_form_id in (%2) and r.isactive = 'Y' "
                                         "and not exists (select from rpt_rel_od l where l.order_desc_id = "
                                         "r.order_desc_id and l.print_form_id = %1); end if; end $zelt_layout3536$")
                              .arg(kOrdersBaseLayoutForm)
                              .arg(QStringLiteral("3, 4, 21, 22, 40, 50, 51, 63, 64, 72, 74, 85, 96, 107, 108")));
    // Version 138 moved the fund-unit acquisition 35/2 to the crediting print
    // data, which has no application; it prints through the fund-unit order's
    // own print data (O_352_print_1, with the application and its owners)
    // over the same print statement. Only that binding is corrected: a
    // descriptor given other print data keeps it. A database without the
    // print data's tables has nothing to correct.
    if (sink.passes("138"))
        sink.rowStatement(kForm, QStringLiteral("160"),
                          QStringLiteral("do $zelt_print352$ begin if to_regclass('xml_templates') is not null and "
                                         "exists (select from information_schema.columns where table_schema = "
                                         "current_schema() and table_name = 'order_descriptors' and column_name = "
                                         "'xml_print_template_id') then "
                                         "update order_descriptors od set xml_print_template_id = xt.xml_template_id "
                                         "from xml_templates xt, xml_templates was where od.order_desc_id = 518 and "
                                         "xt.xml_template_name = 'O_352_print_1' and xt.xml_version = '1' and "
                                         "was.xml_template_id = od.xml_print_template_id and "
                                         "was.xml_template_name = 'MF035_print_1' and was.xml_version = '10'; "
                                         "end if; end $zelt_print352$"));
    // The compensation orders 13/0 and 13/1 (descriptors 123 and 124) were
    // given the template of row 5, which is the payment requisites' 07 and
    // not a transfer's: writing such an order failed on fields its body does
    // not have. They take the transfers' first format, MF010 1, as every
    // order 13 did when they were made from it. They print in the transfers'
    // form over the print data above, in place of the first format's form
    // (1), which has no text. A descriptor given another template or form
    // keeps it.
    if (sink.passes("135.5"))
        sink.rowStatement(kForm, QStringLiteral("161"),
                          QStringLiteral("do $zelt_print13$ begin if to_regclass('xml_templates') is not null and "
                                         "exists (select from information_schema.columns where table_schema = "
                                         "current_schema() and table_name = 'order_descriptors' and column_name = "
                                         "'xml_template_id') then "
                                         "update order_descriptors od set xml_template_id = mf.xml_template_id "
                                         "from xml_templates mf, xml_templates was where od.order_desc_id in (123, 124) "
                                         "and was.xml_template_id = od.xml_template_id and "
                                         "was.xml_template_name = 'AF005_2' and mf.xml_template_name = 'MF010' and "
                                         "mf.xml_template_version = 1; end if; "
                                         "if to_regclass('rpt_rel_od') is not null and to_regclass('rpt_templates') "
                                         "is not null then "
                                         "insert into rpt_rel_od (order_desc_id, print_form_id, isactive) "
                                         "select d.id, 161, 'Y' from (values (123), (124)) d(id) "
                                         "where exists (select from order_descriptors where order_desc_id = d.id) "
                                         "and exists (select from rpt_templates where print_form_id = 161) "
                                         "and not exists (select from rpt_rel_od r where r.order_desc_id = d.id "
                                         "and (r.print_form_id = 161 or (r.isactive = 'Y' and r.print_form_id "
                                         "not in (1, %1)))); "
                                         "update rpt_rel_od o set isactive = 'N' where o.order_desc_id in (123, 124) "
                                         "and o.print_form_id = 1 and exists (select from rpt_rel_od r where "
                                         "r.order_desc_id = o.order_desc_id and r.print_form_id = 161 and "
                                         "r.isactive = 'Y'); end if; end $zelt_print13$")
                              .arg(kOrdersBaseLayoutForm));
    // The intake and withdrawal 30 and 31 print in the form they share with
    // the crediting and debiting orders (160), over the print data above, in
    // place of the form of their first version (14). A descriptor given a
    // form of its own keeps it. A database without the print links has
    // nothing to give.
    if (sink.passes("136"))
        sink.rowStatement(kForm, QStringLiteral("160"),
                          QStringLiteral("do $zelt_print30$ begin if to_regclass('rpt_rel_od') is not null then "
                                         "insert into rpt_rel_od (order_desc_id, print_form_id, isactive) "
                                         "select d.id, 160, 'Y' from (values (112), (113)) d(id) "
                                         "where exists (select from order_descriptors where order_desc_id = d.id) "
                                         "and not exists (select from rpt_rel_od r where r.order_desc_id = d.id "
                                         "and (r.print_form_id = 160 or (r.isactive = 'Y' and r.print_form_id "
                                         "not in (14, %1)))); "
                                         "update rpt_rel_od o set isactive = 'N' where o.order_desc_id in (112, 113) "
                                         "and o.print_form_id = 14 and exists (select from rpt_rel_od r where "
                                         "r.order_desc_id = o.order_desc_id and r.print_form_id = 160 and "
                                         "r.isactive = 'Y'); end if; end $zelt_print30$")
                              .arg(kOrdersBaseLayoutForm));
    if (sink.passes("39"))
        walkKeyed(sink, kHelp, std::begin(kHelpFiles), std::end(kHelpFiles));
    for (const ControlEntry& e : kControlTemplates) {
        if (!sink.passes(e.gate))
            continue;
        if (*e.insert)
            sink.insertOrKeep(QString::fromUtf8(e.insert));
        sink.load(kControl, QString::fromLatin1(e.resource), QString::fromLatin1(e.resource));
    }
}

// The catalog categories whose list query is written, by code.
std::vector<TXMLDoc_category_sql> writtenCategories(int& unwritten)
{
    const TXMLDoc_category_sqls categories = SQLStatements().SqlStatements().Doc_category_sqls();
    std::vector<TXMLDoc_category_sql> written;
    unwritten = 0;
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql record = categories.Item(i);
        // A category whose list query is not written yet keeps what the database
        // has: the marker must never become a category's query.
        if (IsCatalogTextNotWritten(record.Statement()))
            ++unwritten;
        else
            written.push_back(record);
    }
    return written;
}

} // namespace

TPrintFormReader SetPrintFormReader(TPrintFormReader reader)
{
    TPrintFormReader previous = std::move(installedReader());
    installedReader() = std::move(reader);
    return previous;
}

bool PrintFormReaderInstalled()
{
    return bool(installedReader());
}

void FixJetZeroLength()
{
    // Jet refused empty strings in the text columns that versions 9 to 43
    // created until their "allow zero length" property was set; PostgreSQL
    // never refuses them, so the step has nothing to change.
    static const int majors[] = {9, 11, 16, 17, 18, 25, 36, 41, 43};
    for (int major : majors)
        if (IsVersionCrossed(major)) {
            LogLine(QStringLiteral("Разрешение пустых строк в текстовых полях не требуется: "
                                   "PostgreSQL хранит пустые строки в любом текстовом поле."));
            return;
        }
}

void RefreshDocCategories()
{
    LogLine(QStringLiteral("Обновление категорий документов ..."));
    // The catalog's categories are found by their code, which version 109
    // gives them; a database below it has no row the catalog could name.
    if (!ColumnExists(QStringLiteral("doc_categories"), QStringLiteral("code")))
        return;
    int unwritten = 0;
    const std::vector<TXMLDoc_category_sql> records = writtenCategories(unwritten);
    QStringList codes;
    QHash<QString, QString> wanted;
    for (const TXMLDoc_category_sql& record : records) {
        codes << record.Code();
        wanted.insert(record.Code(), CategoryDigest(record, record.Statement()));
    }
    // Every run ends here, a run of one step too: a category that already is
    // as the catalog has it is left alone.
    QStringList toWrite = SQLStatements().DocCategoriesToWrite(codes);
    TStoredTexts stored(QStringLiteral("doc_categories"));
    QSet<QString> kept;
    if (InClosingRefresh()) {
        // The refresh writes a category only where it is missing, holds no
        // list query, or is as the program wrote it.
        const TRowTexts rows = ReadCategoryTexts();
        for (const QString& code : std::as_const(toWrite)) {
            const auto now = rows.constFind(code.toLower());
            if (now != rows.cend() && stored.Fate(code, *now, wanted.value(code)) == TTextFate::Keep)
                kept.insert(code);
        }
        toWrite.removeIf([&kept](const QString& code) { return kept.contains(code); });
    }
    SQLStatements().UpdateDocCategoryList(toWrite, false);
    for (const QString& code : std::as_const(codes))
        if (!kept.contains(code))
            stored.Remember(code, wanted.value(code));
    stored.Save();
    if (unwritten > 0)
        LogLine(QStringLiteral("[предупреждение] Категорий документов, запрос которых ещё не написан, оставлено как было: %1.")
                    .arg(unwritten));
    LogKeptTexts(QStringLiteral("Категорий документов"), int(kept.size()));
}

void ReloadPrintForms()
{
    LogLine(QStringLiteral("Обновление шаблонов ..."));
    if (InClosingRefresh()) {
        FormRefresher refresher;
        walkForms(refresher);
        refresher.finish();
    } else {
        FormLoader loader;
        walkForms(loader);
        loader.finish();
    }
}

void LoadIsoPrintForms(int schemaId)
{
    const IISONotificationManager& manager = TISONotificationManager::GetInstance();
    const IISOSchemaDescriptor* schema = manager.GetSchemaByID(schemaId);
    if (!schema)
        return;
    FormLoader own;
    FormSink& sink = g_sink ? *g_sink : own;
    for (const IISONotificationType* type : manager.GetTypes()) {
        const IISOMessageVersion* version = type->GetVersionBySchemaID(schemaId);
        if (!version)
            continue;
        sink.load(kForm, QString::number(version->GetXSLTemplateID()),
                  IsoPrintFormResourceName(type->GetID(), schema->GetVersion()));
    }
    if (&sink == &own)
        own.finish();
}

void HashPrintForms(QCryptographicHash& hash)
{
    FormHasher hasher(hash);
    walkForms(hasher);
}
