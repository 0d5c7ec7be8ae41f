/*
 * Applies a directory update, an XML document with one section per table, to the local database.
 * ApplyReceivedUpdate starts from a row of s_update_log: it checks the recorded signature, copies
 * the stored file to a temporary one and runs a TUpdater inside one transaction;
 * ApplyDictionaryUpdateFile does the same work for a file given by its path. The updater must be
 * loaded and told its centre before it applies, because the release date and the centre decide
 * which sections are accepted. Each accepted section is turned into SQL texts once, then its
 * records are bound to them one by one. Report codes inserted on the way are collected and handled
 * after the commit.
 */
#include "mainwindow/dictupdate/Updater.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/BlobUtil.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"
#include "core/data/ZeltTrans.h"
#include "core/log/SystemMessageType.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "core/text/VersionUtils.h"
#include "documents/files/StoredFiles.h"
#include "mainwindow/messages/SystemMessageUtils.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryFile>

#include <libxml/tree.h>

using UpdateXml::Attr;
using UpdateXml::FindDescendant;
using UpdateXml::SiblingRun;

namespace {

// Stands for the centre wherever the recorded one is empty, and is the one centre let through for
// kDepositoryOnlyTables.
const QString kDepository = QStringLiteral("KVB");
// The depository's participant code: its signatures are recorded under it.
const QString kDepositoryPersonCode = QStringLiteral("KVB000000000");

// Tables no update may write, whatever distr_center_tables says: who may do
// what, the program's own settings and journals, documents and their files,
// the update bookkeeping and the centres' own rules, and every text the
// program runs or shows as its own (stored SQL, templates, descriptors,
// categories, transforms, print forms).
const char* const kProtectedTables[] = {
    "control", "global_var", "global_var_values", "locks", "lock_types", "lock_rel", "licence", "user_props",
    "user_activity", "dictionaries", "adm_actions", "adm_actions_strings", "adm_actions_translate_rules",
    "adm_actions_types", "system_messages", "system_message_types", "documents", "doc_doc", "doc_file",
    "doc_versions", "docs_info", "document_file", "out_docs", "files", "files_arh", "file_file", "file_types",
    "confirm_files", "confirm_messages", "confirm_packages", "send_handovers", "send_handover_files",
    "zelt_stored_texts", "distr_center_tables", "distribution_centers", "sqls", "sql_descriptors", "doc_categories",
    "doc_category_doc_type_codes", "doc_type_categories", "doc_filters", "doc_list_columns", "order_views",
    "xml_templates", "dbf_templates", "rpt_templates", "rpt_rel_od", "xml_schemas", "xml_schema_types", "help_files",
    "order_descriptors", "transforms"};
// Whole families: users, groups, rights, counters and the update log ("s_"),
// the import journal ("imp_"), and the bodies of the registrar documents ("pg_").
const char* const kProtectedPrefixes[] = {"s_", "imp_", "pg_"};
// Keys and certificates decide whose signature is the depository's: only the
// depository itself sends them.
const char* const kDepositoryOnlyTables[] = {"sig_keys", "certificates", "crl"};

// The centre as the user knows it: its name in distribution_centers, its code
// when the table names it not.
QString CentreName(const QString& code)
{
    // A missing row and a blank name both end as an empty string here, so both fall back to the
    // code.
    const QString name =
        GetParamValue(QStringLiteral("select name from distribution_centers where distribution_center = :P0"), {code})
            .toString()
            .trimmed();
    return name.isEmpty() ? code : name;
}

// The comparison is exact and case-sensitive, and the lists are in lower case, so the caller must
// lower-case the name first. The array length is deduced, so an entry can be added to a list
// without touching a count.
template <size_t N>
bool Listed(const QString& name, const char* const (&list)[N])
{
    for (const char* entry : list)
        if (name == QLatin1String(entry))
            return true;
    return false;
}

// A bare name as the schema keeps it: letters, digits and underscores, not
// beginning with a digit; anything qualified or quoted is no name of ours.
bool IsPlainName(const QString& name)
{
    // The emptiness test has to come first, since at(0) needs a character. isLetterOrNumber alone
    // would accept Cyrillic letters; the limit of 128 keeps the name to ASCII. "s_1" passes, while
    // "1s", "public.t" and a quoted name fail.
    bool ok = !name.isEmpty() && !name.at(0).isDigit();
    for (const QChar c : name)
        ok = ok && c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    return ok;
}

// True when the name is a relation of one of the kinds ("r", "v" ...) in the
// program's own schema, never one the server keeps for itself.
bool OwnRelation(const QString& name, const QStringList& kinds)
{
    if (!IsPlainName(name))
        return false;
    // The kinds travel as one string: {"r", "p"} becomes "r,p" and string_to_array splits it again
    // on the server. The name is lower-cased because PostgreSQL folds unquoted names that way in
    // its catalogue. A relation name is unique within a schema, so a match counts exactly 1.
    const QVariant found = GetParamValue(
        QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                       "where n.nspname = current_schema() and n.nspname not in ('pg_catalog', 'information_schema') "
                       "and c.relname = :P0 and cast(c.relkind as text) = any(string_to_array(:P1, ','))"),
        {name.toLower(), kinds.join(QLatin1Char(','))}, {ftString, ftString});
    return found.toInt() == 1;
}

// A table that holds documents, their files or SQL texts, by its columns.
bool HoldsDocumentsFilesOrSql(const QString& table)
{
    // The name is compared as it comes, so it must already be in lower case, as CanUpdateFromDC
    // passes it. One matching column is enough, and "sql" counts anywhere in a column name.
    const QVariant found = GetParamValue(
        QStringLiteral("select count(*) from information_schema.columns where table_schema = current_schema() "
                       "and table_name = :P0 and (column_name in ('doc_id', 'tranzit_doc_id', 'file_id', 'file_body') "
                       "or column_name like '%sql%')"),
        {table}, {ftString});
    return found.toInt() > 0;
}

// The database version this build knows; an update that needs a later one waits.
const QString kKnownSchemaVersion = QStringLiteral("181.1");
const QString kCertDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");

QString NodeXml(xmlNode* node)
{
    // The text must be copied before the buffer is freed, because xmlBufferContent points into it.
    // Level 0 and format 0 keep libxml2 from adding indentation, and the dump is UTF-8 whatever
    // encoding the source declared.
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return text;
}

// A new query for each call, owned by the caller. The text is set but not run, so the parameters
// can be filled before Open or ExecSQL.
std::unique_ptr<TKVBQuery> Query(const QString& sql)
{
    auto query = std::make_unique<TKVBQuery>(ThreadDU().prior());
    query->SetSQLText(sql);
    return query;
}

// PostgreSQL takes a quoted name literally, so it is lower-cased to match columns created without
// quotes: Name becomes "name". Nothing is escaped here; ApplyData passes names that
// CheckUpdateIdentifier has accepted.
QString Quoted(const QString& name)
{
    return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
}

// The key of a directory in s_update_dtl: its display name on one line.
QString DictKey(const QString& name)
{
    // The pair is replaced before its single characters, so "A\r\nB" gives "A B" with one space,
    // not two. Saving and looking up must both go through this function or the key will not match.
    QString key = name;
    key.replace(QLatin1String("\r\n"), QLatin1String(" "));
    key.replace(QLatin1Char('\r'), QLatin1Char(' '));
    key.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return key;
}

// Reads a fixed-width number out of a longer text. mid() returns fewer characters near the end, so
// the size test catches a text that is too short; the exception quotes the whole text, not the
// part. Signs, spaces and non-ASCII digits are refused, so toInt cannot fail afterwards.
int Digits(const QString& text, int from, int count)
{
    const QString part = text.mid(from, count);
    bool ok = part.size() == count;
    for (const QChar c : part)
        ok = ok && c.isDigit() && c.unicode() < 128;
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return part.toInt();
}

// The order is day, month, year without separators: "31122024" is 31 December 2024. Characters
// after the eighth are not looked at, which lets ConvertUpdateValue pass a whole date-time text.
// Digits that form no real date, such as "31022024", throw.
QDate DateOf(const QString& text)
{
    const QDate date(Digits(text, 4, 4), Digits(text, 2, 2), Digits(text, 0, 2));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

// Hours, minutes and seconds, two digits each, starting at the given position: 0 for a plain time,
// 8 when a date stands in front.
QTime TimeOf(const QString& text, int from)
{
    const QTime time(Digits(text, from, 2), Digits(text, from + 2, 2), Digits(text, from + 4, 2));
    if (!time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return time;
}

// Must agree with ConvertUpdateValue, which makes the value for the same type: bind sets both on
// one parameter. Text is the default case in both.
TFieldType ParamTypeOf(TUpdateFieldType type)
{
    switch (type) {
    case uftDate:
        return ftDate;
    case uftTime:
        return ftTime;
    case uftDateTime:
        return ftDateTime;
    case uftFloat:
        return ftFloat;
    case uftBlob:
        return ftBlob;
    default:
        return ftString;
    }
}

// Two hexadecimal digits per byte; a pair that is not hexadecimal gives 0.
QByteArray HexBytes(const QString& text)
{
    // "4A6F" gives the two bytes 4A and 6F. A last digit without a partner is dropped, so "4A6"
    // gives one byte.
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (int i = 0; i + 1 < text.size(); i += 2) {
        bool ok = false;
        const int value = text.mid(i, 2).toInt(&ok, 16);
        bytes.append(char(ok ? value : 0));
    }
    return bytes;
}

} // namespace

namespace UpdateXml {

// Searches depth first in document order and does not test the starting node itself. A match
// nested inside an early child therefore wins over a direct child that comes later.
xmlNode* FindDescendant(const xmlNode* node, const char* name)
{
    for (xmlNode* child = FirstChildElement(node); child; child = NextElement(child)) {
        if (xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            return child;
        if (xmlNode* found = FindDescendant(child, name))
            return found;
    }
    return nullptr;
}

// Siblings with other names are passed over and do not end the run: from the first "a" of a, b, a
// the result holds both "a" nodes. Siblings before the first node are not seen, and a null start
// gives an empty list.
QList<xmlNode*> SiblingRun(xmlNode* first)
{
    QList<xmlNode*> nodes;
    for (xmlNode* node = first; node; node = NextElement(node))
        if (xmlStrcmp(node->name, first->name) == 0)
            nodes << node;
    return nodes;
}

QString Attr(const xmlNode* node, const char* name)
{
    // xmlGetProp hands over an allocated copy, which has to be freed after the conversion. A
    // missing attribute gives a null string; callers here test with isEmpty or compare text, so it
    // counts the same as an empty one.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

} // namespace UpdateXml


// The case of the attribute does not matter. A missing or unknown type is taken as text, so such a
// column is still written.
TUpdateFieldType UpdateFieldTypeOf(const QString& attribute)
{
    const QString type = attribute.toLower();
    if (type == QLatin1String("ft_date"))
        return uftDate;
    if (type == QLatin1String("ft_time"))
        return uftTime;
    if (type == QLatin1String("ft_date_time"))
        return uftDateTime;
    if (type == QLatin1String("ft_float"))
        return uftFloat;
    if (type == QLatin1String("ft_blob"))
        return uftBlob;
    return uftText;
}

// Column names are pasted into SQL texts and also become parameter names such as :p_code, so they
// must be plain ASCII identifiers. The exception leaves ApplyData and makes the caller roll back
// the whole update, unlike a refused table, which costs just its own section.
void CheckUpdateIdentifier(const QString& name)
{
    bool ok = !name.isEmpty() && !name.at(0).isDigit();
    for (const QChar c : name)
        ok = ok && c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    if (!ok)
        throw EConvertError(QStringLiteral("Недопустимое имя таблицы или поля в обновлении: «%1»").arg(name));
}

// Parameters beginning :p_ carry key values for the condition, those beginning :p1_ carry values
// to store. For table t with key column code, column name and both in_use and dc present, K is
// "code = :p_code and dc = :update_dc", V is ":p1_code , :p1_name" and SET is "name" = :p1_name.
// ApplyData's bind relies on these prefixes, so they must change together.
TSectionStatements BuildSectionStatements(const QString& table, const QString& subject,
                                          const QList<TUpdateColumn>& columns, int blobColumn, bool hasInUse,
                                          bool hasDc)
{
    TSectionStatements s;
    QStringList keys;
    int keyCount = 0;
    for (const TUpdateColumn& c : columns)
        if (c.Key) {
            keys << QStringLiteral(" %1 = :p_%1").arg(c.Name);
            ++keyCount;
        }
    // Each part begins with its own space, so joining with " and" and no trailing space still
    // separates the words.
    s.K = keys.join(QLatin1String(" and"));
    // With a dc column the condition also names the centre, so an update matches rows of its own
    // centre and leaves those of another centre with the same key alone.
    if (hasDc)
        s.K += keys.isEmpty() ? QStringLiteral(" dc = :update_dc") : QStringLiteral(" and dc = :update_dc");

    QStringList list;
    QStringList values;
    QStringList all;
    // L and V must stay in step, because the insert pairs them by position. Blob columns are left
    // out of both, as the body is written by a separate statement once the row exists; BlobSelect
    // still takes the full list.
    for (int i = 0; i < columns.size(); ++i) {
        all << Quoted(columns[i].Name);
        if (i == blobColumn || columns[i].Type == uftBlob)
            continue;
        list << QLatin1Char(' ') + Quoted(columns[i].Name);
        values << QStringLiteral(":p1_") + columns[i].Name;
    }
    s.L = list.join(QLatin1Char(','));
    s.V = values.isEmpty() ? QString() : QLatin1Char(' ') + values.join(QLatin1String(" , "));

    // A table made of key columns alone would leave nothing to set. In that case the keys are set
    // to their own values, for example set "code" = :p1_code where code = :p_code, so the update
    // stays valid SQL and its row count still tells whether the row exists.
    const bool allKeys = keyCount == columns.size();
    QStringList set;
    for (int i = 0; i < columns.size(); ++i) {
        const bool blob = i == blobColumn || columns[i].Type == uftBlob;
        if (!allKeys && (columns[i].Key || blob))
            continue;
        QString name = columns[i].Name;
        name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        set << Quoted(name) + QStringLiteral(" = :p1_") + columns[i].Name;
    }
    s.SET = set.isEmpty() ? QString() : QLatin1Char(' ') + set.join(QLatin1String(" , "));

    QString firstKey;
    for (const TUpdateColumn& c : columns)
        if (c.Key) {
            firstKey = c.Name;
            break;
        }
    // For this table ApplyData reads the stored key values and the certificates column out of the
    // result, so it needs the columns and every matching row. Elsewhere the question is just
    // whether a row exists, and one key column with a limit of 1 answers it.
    if (table == QLatin1String("tranzit_contragents"))
        s.Exists = QStringLiteral("select %1 from %2 where %3").arg(s.L, subject, s.K);
    else
        s.Exists = QStringLiteral("select %1 from %2 where %3 limit 1").arg(firstKey, subject, s.K);
    // The arguments go into one arg() call, which replaces all places in a single pass; chained
    // calls could replace a "%1" inside an inserted text. The optional in_use and dc parts appear
    // both in the column list and in the values, and must keep the same order there.
    s.Insert = QStringLiteral("insert into %1 (%2%3%4)values(%5%6%7)")
                   .arg(table, s.L, hasInUse ? QStringLiteral(", in_use") : QString(),
                        hasDc ? QStringLiteral(", dc") : QString(), s.V,
                        hasInUse ? QStringLiteral(", 'Y'") : QString(),
                        hasDc ? QStringLiteral(", :update_dc") : QString());
    // Sets in_use back to 'Y', so a row withdrawn by an earlier update returns when a later one
    // sends it again.
    s.Update = QStringLiteral("update ") + table + QStringLiteral(" set ") + s.SET +
               (hasInUse ? QStringLiteral(", in_use = 'Y'") : QString()) + QStringLiteral(" where ") + s.K;
    // A withdrawn row is marked, not deleted, so whatever refers to it keeps its target. The text
    // is built for each table, but ApplyData runs it just where in_use exists.
    s.Withdraw = QStringLiteral("update ") + table + QStringLiteral(" set in_use = 'N' ") + QStringLiteral(" where ") + s.K;
    s.BlobSelect = QStringLiteral("select %1 from %2 where %3").arg(all.join(QLatin1String(", ")), subject, s.K);
    return s;
}

// Turns the text of one field_value into the value to bind. Empty dates and times become null, but
// an empty number throws. A date-time is 14 digits: "31122024093000" is 31 December 2024,
// 09:30:00. Errors are thrown as EConvertError and end the update.
QVariant ConvertUpdateValue(const QString& text, TUpdateFieldType type)
{
    switch (type) {
    case uftDate:
        return text.isEmpty() ? QVariant() : QVariant(DateOf(text));
    case uftTime:
        return text.isEmpty() ? QVariant() : QVariant(TimeOf(text, 0));
    case uftDateTime:
        return text.isEmpty() ? QVariant() : QVariant(QDateTime(DateOf(text), TimeOf(text, 8)));
    case uftFloat: {
        bool ok = false;
        // The sender writes "." whatever this computer's settings say.
        QLocale c = QLocale::c();
        // Without this option the comma would be read as a thousands separator and "1,234" would
        // quietly become 1234. With it such a text is refused, while "1234.5" is accepted.
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        const double value = c.toDouble(text.trimmed(), &ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return value;
    }
    case uftBlob:
        return HexBytes(text);
    default:
        return XmlUnescape(text);
    }
}

// The incoming list decides which certificates remain and in what order; for a name both lists
// hold, the stored entry is kept. Stored A1, B1 and incoming A2, C2 give A1, C2: B is dropped. An
// empty incoming list therefore clears the stored one. If either text cannot be read as a "certs"
// document, the incoming text is returned unchanged.
QString MergeCertificateLists(const QString& stored, const QString& incoming)
{
    if (stored.isEmpty() || incoming.isEmpty())
        return incoming;
    // Adds the declaration when this exact text is not found, so a list stored without it is
    // parsed the same way as one that has it.
    const auto declared = [](const QString& text) {
        return text.contains(kCertDeclaration) ? text : kCertDeclaration + text;
    };
    TXMLDocHelper current;
    TXMLDocHelper fresh;
    current.SetValidateOnParse(false);
    fresh.SetValidateOnParse(false);
    current.LoadFromString(declared(stored));
    fresh.LoadFromString(declared(incoming));
    // The order matters: Root() is asked for after both documents have loaded without errors,
    // since the conditions are evaluated left to right.
    if (!current.LoadWithoutErrors() || !fresh.LoadWithoutErrors() || NodeName(current.Root()) != QLatin1String("certs")
        || NodeName(fresh.Root()) != QLatin1String("certs"))
        return incoming;
    // Looks at direct children alone. An entry without a name gives an empty string, so an unnamed
    // incoming entry matches the first unnamed stored one.
    const auto nameOf = [](xmlNode* cert) {
        for (xmlNode* child = FirstChildElement(cert); child; child = NextElement(child))
            if (NodeName(child) == QLatin1String("name"))
                return NodeText(child);
        return QString();
    };
    QString result = QStringLiteral("<certs>");
    for (xmlNode* cert = FirstChildElement(fresh.Root()); cert; cert = NextElement(cert)) {
        // The chosen node may belong to either document, so both helpers have to stay alive until
        // it has been written out. Of several stored entries with the same name the first is
        // taken.
        xmlNode* chosen = cert;
        const QString name = nameOf(cert);
        for (xmlNode* kept = FirstChildElement(current.Root()); kept; kept = NextElement(kept))
            if (nameOf(kept) == name) {
                chosen = kept;
                break;
            }
        result += NodeXml(chosen);
    }
    result += QStringLiteral("</certs>");
    // Removes just the pair of carriage return and line feed, and tabs; a line feed alone stays in
    // the text.
    result.remove(QLatin1String("\r\n"));
    result.remove(QLatin1Char('\t'));
    return result;
}

// ---------------------------------------------------------------------------

TUpdater::TUpdater() = default;
TUpdater::~TUpdater() = default;

// The index chooses the line: -2 appends, -1 replaces the last line, and 0 or more replaces that
// line if it exists. Where there is nothing to replace, the text is appended. ApplyData writes its
// record lines with -1, so they overwrite each other and show as one running line. The program's
// own log receives each text, even when no FLog is set.
void TUpdater::WriteLog(const QString& text, int index)
{
    LogMsg(text);
    if (!FLog)
        return;
    QStringList& lines = FLog->Lines;
    if (index == -2 || (index == -1 && lines.isEmpty()))
        lines << text;
    else if (index == -1)
        lines.last() = text;
    else if (index >= 0 && index < lines.size())
        lines[index] = text;
    else
        lines << text;
    // Changed is an optional callback; it is told after the line is in place, so a view that
    // redraws from it sees the new text.
    if (FLog->Changed)
        FLog->Changed();
}

void TUpdater::WriteLogFmt(const QString& format, const QVariantList& args, int index)
{
    WriteLog(FormatText(format, args), index);
}

// Reads the document and its header; nothing is written to the database. The release date found
// here becomes the date of each directory the update touches, and the schema version is left for
// the caller to compare. A second call reuses the same document object.
void TUpdater::LoadFromFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw EUpdaterError(QStringLiteral("Файл «%1» не найден").arg(fileName));
    if (!FScript)
        FScript = std::make_unique<TXMLDocHelper>();
    FScript->SetValidateOnParse(false);
    FScript->LoadFromFile(fileName, true);
    FFileName = fileName;
    xmlNode* root = FScript->Root();
    // A date without a time is 8 or 10 characters long, such as "31.12.24" or "31.12.2024", and
    // gets midnight added so that both forms go through one conversion. A date with a time is
    // longer than 10 and stays as it is.
    QString released = NodeText(FindDescendant(root, "release_date")).trimmed();
    if (released.size() < 11)
        released += QStringLiteral(" 00:00:00");
    FUpdateDate = StdTextToDateTime(QStringLiteral("dd.mm.yy"), released);
    xmlNode* version = FindDescendant(root, "schema_version");
    // An update that names no version gets "-1", so the caller always has something to compare.
    FRequiredSchemaVersion = version ? NodeText(version).trimmed() : QStringLiteral("-1");
    FDescr = NodeText(FindDescendant(root, "description"));
}

void TUpdater::ApplyUpdate(TUpdateKind kind)
{
    // Other kinds are accepted and do nothing, without an error.
    if (kind == ukData)
        ApplyData();
}

bool TUpdater::HasColumn(const QString& tableName, const QString& columnName)
{
    // The condition 1=0 returns no rows but still describes the columns. The table name goes into
    // the text as it is, so it must have been checked already; ApplyData calls this after
    // CanUpdateFromDC.
    auto query = Query(QStringLiteral("select * from %1 where 1=0").arg(tableName));
    query->Open();
    for (const QString& field : query->FieldNames())
        if (field.compare(columnName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Decides by the date last saved for the directory. No row or no date means it was never updated,
// so the answer is yes. An earlier stored date is outdated; an equal one is not: stored 10 May
// against a release of 10 May is skipped, stored 9 May is updated.
bool TUpdater::IsDictOutdated(const QString& dictName, const QDateTime& updateDate)
{
    auto query = Query(QStringLiteral("select dict_name, dict_date from s_update_dtl where dict_name = :name"));
    query->ParamByName(QStringLiteral("name")).Value = DictKey(dictName);
    query->Open();
    if (query->IsEmpty() || query->FBNIsNull(QStringLiteral("dict_date")))
        return true;
    const QDateTime stored = query->FBND(QStringLiteral("dict_date"));
    if (stored < updateDate)
        return true;
    const QDateTime now = Clock::now();
    // Reached when the stored date is not earlier than the update's. If it also lies ahead of this
    // computer's clock, one of the two is wrong and the code cannot tell which, so the user
    // decides.
    if (stored > now)
        return MsgYesNo(FormatText(QStringLiteral("Текущая дата, установленная на вашем компьютере %s. Дата последнего "
                                                  "обновления справочника <%s> %s еще не наступила. Считать дату "
                                                  "последнего обновления справочника некорректной и обновить "
                                                  "справочник?"),
                                   {now.toString(QStringLiteral("dd.MM.yyyy")), query->FBNS(QStringLiteral("dict_name")),
                                    stored.toString(QStringLiteral("dd.MM.yyyy"))}));
    return false;
}

bool TUpdater::CanUpdateFromDC(const QString& tableName)
{
    // One rule for every centre, the depository included: a table of the
    // program's own schema, outside the protected ones, that the centre's
    // rows in distr_center_tables name.
    const QString table = tableName.toLower();
    // "r" is an ordinary table and "p" a partitioned one. Views are refused as a target, though
    // ApplyData lets them serve as the alternative that is read.
    if (!OwnRelation(table, {QStringLiteral("r"), QStringLiteral("p")}))
        return false;
    if (Listed(table, kProtectedTables))
        return false;
    for (const char* prefix : kProtectedPrefixes)
        if (table.startsWith(QLatin1String(prefix)))
            return false;
    // Being listed for the centre in distr_center_tables is not enough for these tables. FDC has
    // to be set before this point, as the query below also depends on it.
    if (Listed(table, kDepositoryOnlyTables) && FDC != kDepository)
        return false;
    if (HoldsDocumentsFilesOrSql(table))
        return false;
    auto query = Query(QStringLiteral("select self_record from distr_center_tables where dc = :dc and lower(table_name) = :t"));
    query->ParamByName(QStringLiteral("dc")).Value = FDC;
    query->ParamByName(QStringLiteral("t")).Value = table;
    query->Open();
    // The value of self_record is not looked at; the existence of a row for the centre and table
    // is the permission.
    return query->RecordCount() >= 1;
}

// Updates the directory's row or creates it on first use. Both statements take the same value list
// of update, date and key, which is why the insert names :P2 before :P1: the numbers refer to the
// list, not to the place in the text.
void TUpdater::SaveDictDate(const QString& dictName)
{
    const QString key = DictKey(dictName);
    const QVariant exists = GetParamValue(QStringLiteral("select count(*) from s_update_dtl where dict_name = :P0"), {key});
    if (exists.toInt() > 0)
        ExecParamSQL(QStringLiteral("update s_update_dtl set update_id = :P0, dict_date = :P1 where dict_name = :P2"),
                     {FUpdateID, FUpdateDate, key}, {ftInteger, ftDateTime, ftString});
    else
        ExecParamSQL(QStringLiteral("insert into s_update_dtl (update_id, dict_name, dict_date) values (:P0, :P2, :P1)"),
                     {FUpdateID, FUpdateDate, key}, {ftInteger, ftDateTime, ftString});
}

// Goes through the sections in document order, each in the same steps: permission, columns, age,
// SQL texts, records, saved date. It opens no transaction itself, so an exception from any record
// leaves the undoing of earlier sections to the caller. A document without data_update changes
// nothing.
void TUpdater::ApplyData()
{
    xmlNode* data = FScript ? FindDescendant(FScript->Root(), "data_update") : nullptr;
    if (!data)
        return;
    for (xmlNode* section = FirstChildElement(data); section; section = NextElement(section)) {
        xmlNode* tableNode = FindDescendant(section, "table_name");
        const QString table = NodeText(tableNode).trimmed();
        // The alternative name is what gets read when checking for existing rows; writes still go
        // to the table itself. The comments attribute is more than a label: it is also the key
        // under which the directory's date is kept.
        const QString alternative = tableNode ? Attr(tableNode, "alternative_name").trimmed() : QString();
        const QString comments = tableNode ? Attr(tableNode, "comments") : QString();
        const QString shown = comments.isEmpty() ? table : comments;
        // Settled before anything reads the table: a section outside the rule
        // is skipped with its line, and the rest of the update goes on. The
        // name read in its place must be a table or view of our own as well.
        const bool alternativeOurs =
            alternative.isEmpty()
            || OwnRelation(alternative, {QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("v"), QStringLiteral("m")});
        if (!alternativeOurs || !CanUpdateFromDC(table)) {
            QString refused =
                FormatText(QStringLiteral("Справочник «%s» не может быть обновлён центром распостранения данных «%s»"),
                           {shown, CentreName(FDC)});
            if (!comments.isEmpty())
                refused += QStringLiteral(" (таблица «%1»%2)")
                               .arg(table, alternative.isEmpty() ? QString() : QStringLiteral(", «%1»").arg(alternative));
            WriteLog(refused);
            WriteLog(QStringLiteral(" "));
            continue;
        }
        const QString subject = alternative.isEmpty() ? table : alternative;

        QList<TUpdateColumn> columns;
        // The order of the fields is the contract with the records: column i takes the i-th
        // field_value. Nothing may sort or drop columns after this.
        if (xmlNode* first = FindDescendant(section, "field"))
            for (xmlNode* field : SiblingRun(first)) {
                TUpdateColumn column;
                column.Name = NodeText(field).trimmed();
                column.Key = Attr(field, "iskey") == QLatin1String("Y");
                column.Type = UpdateFieldTypeOf(Attr(field, "field_type"));
                CheckUpdateIdentifier(column.Name);
                columns << column;
            }

        // Not every directory has these columns. The answers shape the SQL texts, and in_use also
        // decides whether a withdrawal can be carried out.
        const bool hasInUse = HasColumn(table, QStringLiteral("in_use"));
        const bool hasDc = HasColumn(table, QStringLiteral("dc"));

        // A section that is current is skipped whole, and its saved date stays untouched.
        if (!IsDictOutdated(comments, FUpdateDate)) {
            WriteLogFmt(QStringLiteral("%s содержит свежие данные и не подлежит обновлению"), {comments});
            WriteLog(QStringLiteral(" "));
            continue;
        }
        // Kept as text because date_u is compared with it as a string further down. With year
        // first and fixed width, text order equals time order: after "20240510093000" a row dated
        // "20240509120000" is old. A directory without a date gets zeros, which sort before any
        // real date. This must be read before SaveDictDate moves the date.
        const QVariant last = GetParamValue(QStringLiteral("select max(dict_date) from s_update_dtl where dict_name = :P0"),
                                            {DictKey(comments)});
        const QString lastDate = last.toDateTime().isValid() ? last.toDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                                                             : QStringLiteral("00000000000000");
        if (table == QLatin1String("certificates")) {
            // For this run only: the update list asks to reload the crypto library once it is done.
            ParamStore()->SetPBNS(QStringLiteral("DictCertsApply"), QStringLiteral("yes"));
            ParamStore()->SetPersistent(QStringLiteral("DictCertsApply"), false);
        }
        WriteLog(QStringLiteral("Обновление «") + shown + QStringLiteral("»"));
        WriteLog(QStringLiteral(" "));

        // Both indexes stay -1 when there is no such column, and the code below tests for that.
        // The first key is the value shown in the log for each record.
        int blobColumn = -1;
        int keyCount = 0;
        int firstKey = -1;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].Type == uftBlob)
                blobColumn = i;
            if (columns[i].Key) {
                ++keyCount;
                if (firstKey < 0)
                    firstKey = i;
            }
        }
        const TSectionStatements st = BuildSectionStatements(table, subject, columns, blobColumn, hasInUse, hasDc);
        // This flag concerns the column "certificates" of tranzit_contragents, whose contents are
        // merged with what is stored. It is not the table "certificates" handled just above.
        const bool certificates = table == QLatin1String("tranzit_contragents");
        const bool denominatorRule = table.compare(QLatin1String("SECURITIES"), Qt::CaseInsensitive) == 0;

        // Binds the record's values to the parameters the statement has.
        const auto bind = [&](TKVBQuery& q, const QStringList& texts, const QString& certs) {
            // One binder serves all the statements: each holds a different part of the parameters,
            // and those it lacks are not found and passed over. Values are taken by position, so
            // readValues must have checked their number first.
            for (int i = 0; i < columns.size(); ++i) {
                const TUpdateColumn& c = columns[i];
                if (TParam* p = q.Params().FindParam(QStringLiteral("p_") + c.Name)) {
                    p->DataType = ParamTypeOf(c.Type);
                    p->Value = ConvertUpdateValue(texts[i], c.Type);
                }
                if (TParam* p = q.Params().FindParam(QStringLiteral("p1_") + c.Name)) {
                    if (c.Type == uftBlob)
                        continue;
                    p->DataType = ParamTypeOf(c.Type);
                    // The merged list replaces the record's own text. An empty denominator in the
                    // securities table is bound as null, because converting an empty number would
                    // throw and stop the update.
                    if (certificates && c.Name == QLatin1String("certificates"))
                        p->Value = certs;
                    else if (denominatorRule && c.Name.compare(QLatin1String("DENOMINATOR"), Qt::CaseInsensitive) == 0
                             && texts[i].isEmpty())
                        p->Value = QVariant();
                    else
                        p->Value = ConvertUpdateValue(texts[i], c.Type);
                }
            }
            // Present just where the table has a dc column; the value comes from the updater, not
            // from the record.
            if (TParam* p = q.Params().FindParam(QStringLiteral("update_dc")))
                p->Value = FDC;
        };

        // read counts the records met, applied those acted on. With ten records of which seven
        // were already held, the closing line reports 3 of 10.
        int applied = 0;
        int read = 0;
        xmlNode* firstRecord = FindDescendant(section, "table_record");
        const QList<xmlNode*> records = firstRecord ? SiblingRun(firstRecord) : QList<xmlNode*>();
        for (xmlNode* record : records) {
            ++read;
            QStringList texts;
            if (xmlNode* value = FindDescendant(record, "field_value"))
                for (xmlNode* v : SiblingRun(value))
                    texts << NodeText(v);
            const bool withdrawn = Attr(record, "deleted").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            const QString dateU = Attr(record, "date_u");
            // Called before any value is used, so a short record stops the update with a clear
            // message instead of an index out of range. Extra values are ignored. Records that are
            // skipped are not checked.
            const auto readValues = [&] {
                if (texts.size() < columns.size())
                    throw EConvertError(QStringLiteral("В записи %1 справочника «%2» меньше значений, чем полей")
                                            .arg(read)
                                            .arg(shown));
                WriteLogFmt(QStringLiteral("\tЗапись %d \"%s\""), {read, firstKey >= 0 ? texts[firstKey] : QString()}, -1);
            };
            if (withdrawn) {
                // Without in_use there is no way to mark the row, so it stays as it is and is not
                // counted as applied. The record's date_u plays no part in a withdrawal.
                if (hasInUse) {
                    readValues();
                    auto q = Query(st.Withdraw);
                    bind(*q, texts, QString());
                    q->ExecSQL();
                    ++applied;
                }
            } else if (!dateU.isEmpty() && dateU <= lastDate) {
                // the directory already holds this row's state
            } else {
                readValues();
                QString certs;
                if (certificates) {
                    const int certColumn = [&] {
                        for (int i = 0; i < columns.size(); ++i)
                            if (columns[i].Name == QLatin1String("certificates"))
                                return i;
                        return -1;
                    }();
                    // The stored list has to be read before the update below overwrites it. The
                    // statement already selects by key; the keys are then compared again as text,
                    // with the incoming side trimmed. If several rows match, each merge takes the
                    // result of the one before as its incoming list.
                    if (certColumn >= 0) {
                        certs = ConvertUpdateValue(texts[certColumn], uftText).toString();
                        auto q = Query(st.Exists);
                        bind(*q, texts, certs);
                        q->Open();
                        for (q->First(); !q->Eof(); q->Next()) {
                            bool same = true;
                            for (int i = 0; i < columns.size(); ++i)
                                if (columns[i].Key && q->FBNS(columns[i].Name.toLower()) != texts[i].trimmed())
                                    same = false;
                            if (same)
                                certs = MergeCertificateLists(q->FBNS(QStringLiteral("certificates")), certs);
                        }
                    }
                }
                bool exists = false;
                // When all columns outside the key are blobs, for example a key "code" and a body,
                // there is nothing to set and an update could not be written, so the row is looked
                // up instead.
                if (keyCount < columns.size() && st.SET.isEmpty()) {
                    auto q = Query(st.Exists);
                    bind(*q, texts, certs);
                    q->Open();
                    exists = !q->IsEmpty();
                } else {
                    // Updating first saves a separate lookup: PostgreSQL counts matched rows even
                    // if their values do not change, so a count of 0 means the row is not there
                    // and must be inserted.
                    auto q = Query(st.Update);
                    bind(*q, texts, certs);
                    exists = q->ExecSQL() > 0;
                }
                if (!exists) {
                    auto q = Query(st.Insert);
                    bind(*q, texts, certs);
                    q->ExecSQL();
                    // Remembers each newly inserted code once, for
                    // ShowNewReportCodesAddedByUpdate. The number of codes in this list enters the
                    // count made there, so repeats would spoil it.
                    if (table == QLatin1String("doc_type_code_reference") && firstKey >= 0
                        && !FInsertedReports.contains(texts[firstKey]))
                        FInsertedReports << texts[firstKey];
                }
                if (blobColumn >= 0) {
                    // The column is loaded from its file, as every stored body is.
                    // Unique, and gone with the section's record whatever happens.
                    const QString folder = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
                    QDir().mkpath(folder);
                    QTemporaryFile out(QDir(folder).filePath(QStringLiteral("zelt_dictXXXXXX.tmp")));
                    if (!out.open())
                        throw Exception(QStringLiteral("Не удалось создать временный файл в папке «%1»").arg(folder));
                    out.write(HexBytes(texts[blobColumn]));
                    // Closing flushes the bytes so that they can be read back by name.
                    // QTemporaryFile keeps the file after close() and deletes it when the object
                    // goes out of scope.
                    out.close();
                    const QString file = out.fileName();
                    auto select = Query(st.BlobSelect);
                    bind(*select, texts, certs);
                    select->Open();
                    // The row has been inserted or updated by now, so it is normally found; if the
                    // alternative source does not show it, no body is written. The :blob parameter
                    // has its own name because bind passes over blob values meant for storing.
                    if (!select->IsEmpty()) {
                        auto q = Query(QStringLiteral("update %1 set %2 = :blob where %3")
                                           .arg(table, Quoted(columns[blobColumn].Name), st.K));
                        bind(*q, texts, certs);
                        q->ParamByName(QStringLiteral("blob")).DataType = ftBlob;
                        q->ParamByName(QStringLiteral("blob")).Value = ReadFileBytes(file);
                        q->ExecSQL();
                    }
                }
                ++applied;
            }
            // Keeps the window alive during a long run. Event handlers can therefore run while the
            // caller's transaction is still open.
            QCoreApplication::processEvents();
        }
        // Saved after the last record, so an exception on the way leaves the old date. It is saved
        // even when no record needed applying, since the directory is then known to be current for
        // this release.
        SaveDictDate(comments);
        // Replaces the running record line with the totals.
        WriteLogFmt(QStringLiteral("Обновлено %d из %d записей"), {applied, read}, -1);
        WriteLog(QStringLiteral("Готово!"));
        WriteLog(QString());
    }
}

// Runs after the commit, because it counts the codes in the database with the new ones among them.
// It tells the user about the new report types, passes rights on to those who had the full set,
// and files the codes under their categories. Without new codes it does nothing.
void TUpdater::ShowNewReportCodesAddedByUpdate()
{
    if (FInsertedReports.isEmpty())
        return;
    const QString codes = FInsertedReports.join(QLatin1String(", "));
    const QString text = FormatText(QStringLiteral("Добавлены новые типы отчетов %s. Они не будут видны некоторым "
                                                   "пользователям, пока не будет выдано соответствующее разрешение."),
                                    {codes});
    LogMsgWarning(text);
    // The message is stored on one line, so the same line-break clean-up is used as for directory
    // keys.
    AddSystemMessage(DictKey(text), smtWarning);
    QStringList quoted;
    for (const QString& code : FInsertedReports)
        quoted << TextToSQL(code);
    // Gives the new codes to each pair of user and group that held rights to all REPORT codes
    // before the update. The test compares the number of their rights with the total less the new
    // ones: with 40 codes of which 2 are new, a pair holding 38 receives both, and one holding 37
    // receives nothing.
    ExecuteSQLFmt(
        QStringLiteral(
            "insert into\r\n  s_users_doc_rights (user_id, group_id, doc_type_code_rec_id)\r\nselect\r\n  "
            "users_and_groups.user_id, users_and_groups.group_id, doc_type_code_reference.rec_id\r\nfrom\r\n  "
            "doc_type_code_reference,\r\n  (select\r\n    DocTypeRecordCount.user_id, DocTypeRecordCount.group_id\r\n  "
            "from\r\n    (select\r\n       user_id, group_id, doc_type, count(*) as cnt\r\n     from\r\n       "
            "s_users_doc_rights\r\n       join doc_type_code_reference on s_users_doc_rights.doc_type_code_rec_id = "
            "doc_type_code_reference.rec_id\r\n     where\r\n       doc_type_code_reference.doc_type = '%0:s'\r\n     "
            "group by user_id, group_id, doc_type) DocTypeRecordCount\r\n  where\r\n    DocTypeRecordCount.cnt = "
            "(select count(*)\r\n                              from\r\n                                "
            "doc_type_code_reference\r\n                              where\r\n                                "
            "doc_type_code_reference.doc_type = '%0:s') - %1:d) users_and_groups\r\nwhere\r\n  "
            "doc_type_code_reference.doc_type = '%0:s'\r\n  and doc_type_code_reference.order_type_id in (%2:s)"),
        {QStringLiteral("REPORT"), int(FInsertedReports.size()), quoted.join(QLatin1String(", "))});
    // The ranges compare text, not numbers: "36" lies between '0' and '4', "47" between '4' and
    // '5', "61" between '5' and '9Z'. The first category works by exclusion, so a code may belong
    // to it and to one of the others.
    const struct {
        const char* category;
        const char* condition;
    } categories[] = {
        {"kvbReports", "r.order_type_id not in ('INV', 'ALK', 'ACN', 'ALR', 'HLD', 'DCR', 'CCK', 'LST')"},
        {"kvbReportDepoOrders", "(r.order_type_id between '0' and '4' or r.order_type_id between '5' and '9Z')"},
        {"kvbReportInfoRequests", "r.order_type_id between '4' and '5'"},
    };
    // Covers all REPORT codes that meet the condition, not just the new ones, and leaves out those
    // already in the category, so running it again adds nothing. The "is not null" part is needed
    // because a single null in a "not in" list would make the condition fail for every row.
    for (const auto& c : categories)
        ExecuteSQL(QStringLiteral("insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) "
                                  "select dc.doc_category_id, r.rec_id from doc_categories dc, doc_type_code_reference r "
                                  "where dc.code = '%1' and r.doc_type = 'REPORT' and %2 and r.rec_id not in "
                                  "(select x.doc_type_code_rec_id from doc_category_doc_type_codes x "
                                  "where x.doc_category_id = dc.doc_category_id and x.doc_type_code_rec_id is not null)")
                       .arg(QLatin1String(c.category), QLatin1String(c.condition)));
}

// ---------------------------------------------------------------------------

namespace {

// Makes an error message fit one line of s_update_log: "a\r\nb" becomes "a b".
QString ErrorText(const QString& message)
{
    QString text = message;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

namespace {

// Why the update may not be applied: its file carries no valid signature of
// its centre's participant as the receive run recorded it; empty when it does.
QString UnsignedUpdateRefusal(int updateId)
{
    // The left join keeps an update whose import journal row is gone, so that it gets its own
    // message below instead of being reported as not found.
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        QStringLiteral("select ul.dc, ul.release_date, imf.file_id from s_update_log ul "
                       "left join imp_files imf on imf.imp_file_id = ul.imp_file_id where ul.update_id = :P0"),
        {updateId}, {ftInteger});
    if (row->RecordCount() != 1)
        return QStringLiteral("Обновление справочников №%1 не найдено.").arg(updateId);
    // Must read an empty dc the same way as ApplyReceivedUpdate does, so that the centre whose
    // signature is checked is the one whose permissions are applied.
    QString centre = row->FBNS(QStringLiteral("dc")).trimmed();
    if (centre.isEmpty())
        centre = kDepository;
    const QString named = QStringLiteral("Обновление справочников №%1 от %2 [%3] не выполнено: ")
                              .arg(updateId)
                              .arg(row->FBND(QStringLiteral("release_date")).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                                   CentreName(centre));
    if (row->FBNIsNull(QStringLiteral("file_id")))
        return named + QStringLiteral("файл обновления не найден в журнале полученных файлов.");
    // The centre's participant: the depository's own code, or the one its row
    // of distribution_centers names (exactly one).
    QString signer = kDepositoryPersonCode;
    if (centre != kDepository) {
        const std::unique_ptr<TKVBQuery> dc = OpenParamQuery(
            QStringLiteral("select person_code from distribution_centers where distribution_center = :P0"), {centre},
            {ftString});
        signer = dc->RecordCount() == 1 ? dc->FBNS(QStringLiteral("person_code")).trimmed() : QString();
        if (signer.isEmpty())
            return named + QStringLiteral("центр распространения данных «%1» не найден.").arg(centre);
    }
    // No signature is computed here: it counts the results recorded for this file under the
    // centre's participant code. One with result 0 is enough; signatures by other participants do
    // not count.
    const QVariant signs = GetParamValue(
        QStringLiteral("select count(*) from imp_files_signs where file_id = :P0 and trim(person_code) = :P1 "
                       "and sign_result = 0"),
        {row->FBNI(QStringLiteral("file_id")), signer}, {ftInteger, ftString});
    if (signs.toInt() > 0)
        return QString();
    return named + QStringLiteral("при получении файла не проверена подпись центра распространения данных «%1» "
                                  "(участник %2), или она неверна.")
                       .arg(CentreName(centre), signer);
}

} // namespace

// On success the log row is marked 'Y' in the same transaction as the data. On a failure the data
// is rolled back, the row is marked 'E' with the error text, and the exception goes on to the
// caller, who must expect it.
void ApplyReceivedUpdate(int updateId, TUpdateLogLines* log)
{
    TUpdater updater;
    updater.SetLog(log);
    TZeltTransaction& transaction = ThreadTransaction();
    // Unique for this run, removed however it ends.
    std::unique_ptr<QTemporaryFile> temporary;
    struct TCleanUp
    {
        // Called on a normal return and on an exception alike, including one thrown by the error
        // handler itself. It is declared after the temporary file, so it runs before that file is
        // removed.
        ~TCleanUp() { ThreadTransaction().CheckOpenTransaction(); }
    } cleanUp;
    // Tells the handler whether there is something to roll back, as the steps before
    // BeginTransaction fail through the same handler.
    bool began = false;
    try {
        // What no centre signed is not applied, whoever registered it.
        const QString refusal = UnsignedUpdateRefusal(updateId);
        // Thrown inside the try block on purpose of the handler: a refusal is recorded in the log
        // row and shown like any other failure.
        if (!refusal.isEmpty())
            throw EUpdaterError(refusal);
        const QString folder = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
        QDir().mkpath(folder);
        temporary = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("updateXXXXXX.xml")));
        if (!temporary->open())
            throw EUpdaterError(QStringLiteral("Не удалось создать временный файл в папке «%1»").arg(folder));
        // Opening creates the file and fixes its unique name; closing keeps it on disk, so the
        // stored body can be written to that path and read again. It disappears with the object.
        temporary->close();
        const QString tempFile = temporary->fileName();
        const QVariant fileId = GetParamValue(
            QStringLiteral("select f.file_id from files f, imp_files imf, s_update_log ul where imf.file_id = f.file_id "
                           "and ul.imp_file_id = imf.imp_file_id and ul.update_id = :P0"),
            {updateId}, {ftInteger});
        if (!fileId.isNull())
            SaveStoredFile(fileId.toInt(), tempFile, true, false);
        auto dcQuery = Query(QStringLiteral("select dc from s_update_log where update_id = :id"));
        dcQuery->ParamByName(QStringLiteral("id")).Value = updateId;
        dcQuery->Open();
        QString centre = QStringLiteral("Не определен");
        if (dcQuery->RecordCount() == 1) {
            centre = dcQuery->FBNS(QStringLiteral("dc")).trimmed();
            if (centre.isEmpty())
                centre = kDepository;
        }

        // From here to the commit everything is one unit: a single bad record undoes all sections,
        // their saved dates and the 'Y' mark together.
        transaction.BeginTransaction();
        began = true;
        updater.LoadFromFile(tempFile);
        updater.SetDistributionCenter(centre);
        updater.WriteLogFmt(QStringLiteral("Обновление справочников от %s[%s]"),
                            {updater.UpdateDate().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), CentreName(centre)});
        // An update that needs exactly the known version is applied; just a later one has to wait.
        const QString required = updater.RequiredSchemaVersion();
        if (CompareVersions(required, kKnownSchemaVersion) < 1) {
            if (!updater.Description().isEmpty())
                updater.WriteLog(QStringLiteral("\t") + updater.Description());
            updater.WriteLog(QString());
            // Needed before ApplyUpdate, since SaveDictDate writes this number beside each
            // directory's date.
            updater.SetUpdateID(updateId);
            updater.ApplyUpdate();
            ExecParamSQL(QStringLiteral("update s_update_log set user_id = :P0, applied = 'Y', apply_date = now(), "
                                        "error_str = null where update_id = :P1"),
                         {ParamStore()->GetPBNI(QStringLiteral("UserID")), updateId}, {ftInteger, ftInteger});
        } else {
            // Nothing is written for an update that has to wait: its row in s_update_log keeps its
            // state, and the commit below has no changes to store.
            updater.WriteLogFmt(QStringLiteral("Необходмо обновление базы данных до версии %s"), {required}, -1);
            MsgWarningFmt(QStringLiteral("Для корректного выполнения обновления необходимо \rобновить базу данных до "
                                         "версии %s или выше.\rОбновление можно загрузить с сайта НКО АО КВБ "),
                          {required});
        }
        transaction.CommitTransaction();
        // After a successful commit there is nothing left to roll back. If the commit itself
        // throws, the flag is still set and the handler rolls back.
        began = false;
    } catch (const Exception& e) {
        // The rollback has to come before the 'E' mark is written; otherwise the mark would be
        // undone along with the data.
        if (began)
            transaction.RollbackTransaction();
        const QString message = ErrorText(e.message());
        ExecParamSQL(QStringLiteral("update s_update_log set applied = 'E', error_str = :P0 where update_id = :P1"),
                     {message, updateId}, {ftString, ftInteger});
        // The log area gets the message with its line breaks, while the table keeps the flattened
        // one.
        updater.WriteLog(QStringLiteral("Обновление не выполнено:"));
        updater.WriteLog(e.message());
        throw;
    }
    // Outside the try block, so an error here does not turn an update already committed into a
    // failed one.
    updater.ShowNewReportCodesAddedByUpdate();
}

// Works without a row in s_update_log: nothing there is read or marked, no log is attached, and a
// failure is reported by the exception alone. An empty centre means the depository.
void ApplyDictionaryUpdateFile(const QString& fileName, const QString& centre)
{
    TUpdater updater;
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    try {
        updater.LoadFromFile(fileName);
        updater.SetDistributionCenter(centre.isEmpty() ? kDepository : centre);
        updater.ApplyUpdate();
        transaction.CommitTransaction();
    } catch (...) {
        // Catches exceptions of any type, so the transaction cannot stay open after a failure, and
        // passes the same exception on.
        transaction.RollbackTransaction();
        throw;
    }
    updater.ShowNewReportCodesAddedByUpdate();
}
