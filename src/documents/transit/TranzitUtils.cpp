/*
 * Holds the shared rules of transit documents: kinds, party roles, envelopes, format versions,
 * dictionary queries, attached files and transfer-agent checks. Kinds, roles and envelope captions
 * come from constant tables indexed by enum value, while the other answers come mainly from
 * database lookups. Several functions leave their reference parameter as it was when they have
 * nothing to give, so the caller must initialise it. Saving files starts from
 * GetCurrentTranzitDocId, which turns a document id into its current version.
 */
#include "documents/transit/TranzitUtils.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/data/SqlDialect.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/reference/ReferenceQuery.h"
#include "documents/signer/FileNameProviders.h"
#include "xml/XMLDocHelper.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"

#include <array>
#include <memory>

namespace {

// A kind of transit document: its codes as an SQL list, the codes recognised
// as it (comma-separated), and its captions.
struct TTranzitKind
{
    // Already quoted, ready to stand inside an SQL "in (...)". Null makes GetTranzitTypeCodes
    // leave its output alone.
    const char* codeList;
    // Null means GetTranzitDocType never returns this kind. The list may be shorter than codeList:
    // 4RESTR47 stands only there, so it is reported as ttNone.
    const char* recognised;
    const char* caption;
    const char* genitive;
};

// The position of an entry is its TTranzitDocType value, so the order must follow the enum and the
// empty ttNone entry has to keep its place. An entry left out at the end would still compile,
// filled with null pointers.
const std::array<TTranzitKind, ttAnketaFATCA + 1> kTranzitKinds = {{
    {"'2LISTRU','2SELL4RU','2SELL4CU'", "2LISTRU,2SELL4RU,2SELL4CU", "Договор/подписной лист",
     "договора/подписного листа"},
    {"'4RESTR01','4RESTR02','4RESTR08','4RESTR39','4RESTR47','4RESTR48'", "4RESTR01,4RESTR02,4RESTR08,4RESTR39",
     "Распоряжение в реестр", "распоряжения в реестр"},
    {"'KVB0STND'", "KVB0STND", "Нетипизированный документ", "нетипизированного документа"},
    {nullptr, nullptr, nullptr, nullptr}, // ttNone
    {"'3FMQ01','3FMQ02','3FMQ03','3FMQ04'", "3FMQ01,3FMQ02,3FMQ03,3FMQ04", "Поручение депо", "поручения депо"},
    {"'2200'", "2200", "Заявка на сделку расчетного РЕПО", "заявки на сделку расчетного РЕПО"},
    {"'2204'", nullptr, nullptr, nullptr},
    {"'2001'", "2001", "Обязательства по сделкам", "обязательства по сделкам"},
    {"'2212'", nullptr, nullptr, nullptr},
    {"'5RESTR10','5RESTR20'", nullptr, nullptr, nullptr},
    {"'4FKOTCH'", "4FKOTCH", "Выписка по депозитным счетам Федерального казначейства",
     "выписки по депозитным счетам Федерального казначейства"},
    {"'FATCA'", "FATCA", "Анкета FATCA/CRS", "анкеты FATCA/CRS"},
}};

// The parties: code, caption in the genitive, tag stem; the last two have no
// code or caption.
struct TRole
{
    const char* code;
    const char* caption;
    const char* tag;
};

// Indexed by TRoleType in the same way. Every entry has a tag, if only an empty one, because
// RoleTypeTag reads it without a null check.
const std::array<TRole, rtBuyerRepr + 1> kRoles = {{
    {"S", "Продавца", "with"},
    {"B", "Покупателя", "dep"},
    {"C", "Клиринговой орг-и", ""},
    {"1", "Стороны 1", "side1"},
    {"2", "Стороны 2", "side2"},
    {"G", "Поручителя Продавца", "with_rep"},
    {"W", "Поручителя Покупателя", "dep_rep"},
    {nullptr, nullptr, "with_repr"},
    {nullptr, nullptr, "dep_repr"},
}};

// The text of the role's column chosen as CaseIIF chooses it: a role without
// one finds no case and raises.
QString RoleText(TRoleType role, const char* TRole::*column)
{
    // Builds condition and text pairs. For the second role the code column gives false, "S", true,
    // "B" and so on, and the true condition picks "B".
    QVariantList pairs;
    for (std::size_t i = 0; i < kRoles.size(); ++i)
        if (const char* text = kRoles[i].*column)
            pairs << (role == TRoleType(i)) << QString::fromUtf8(text);
    return CaseIIF(pairs).toString();
}

// Indexed by the envelope type value, so the order must match the et constants.
const std::array<const char*, 3> kEnvelopeCaptions = {"Закрытый конверт", "Открытый конверт",
                                                      "Указывается в документе"};

// The active-date condition of the transfer-agent lists, on the bound date :P2.
const char kOnDate[] = " and cast(:P2 as timestamp) between coalesce(begin_date, cast(:P2 as timestamp)) "
                       "and coalesce(end_date, cast(:P2 as timestamp))";

// The ids of a transit version's files with their stored names, each name
// checked against the folder before anything is written, then each written
// unpacked.
void SaveFilesOf(const QString& sql, int docId, const QString& folder)
{
    // A document without exactly one current version is looked up as -1; with no row under that id
    // nothing is saved and no error is raised.
    const std::unique_ptr<TKVBQuery> files = OpenParamQuery(sql, {GetCurrentTranzitDocId(docId)}, {ftInteger});
    QList<QPair<int, QString>> targets;
    for (files->First(); !files->Eof(); files->Next())
        targets.append({files->FBNI(QStringLiteral("file_id")),
                        StoredFileTarget(folder, files->FBNS(QStringLiteral("file_name")))});
    for (const auto& [fileId, target] : targets)
        SaveStoredFile(fileId, target, true, false);
}

// libxml2 keeps names in UTF-8 and the namespace prefix apart from them, so a prefixed element
// compares by its bare name. A null node gives an empty string, which lets callers pass Root()
// unchecked.
QString LocalName(xmlNodePtr node)
{
    return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

} // namespace

// --- kinds ---

void GetTranzitTypeCodes(TTranzitDocType kind, QString& codes)
{
    // The array access is not range-checked, so the kind must be a real enum value. A kind without
    // a list leaves codes unchanged.
    if (const char* list = kTranzitKinds[kind].codeList)
        codes = QString::fromLatin1(list);
}

TTranzitDocType GetTranzitDocType(const QString& typeCode)
{
    // Codes are compared whole and with letter case: "220" does not match "2200", nor does "fatca"
    // match "FATCA".
    for (std::size_t i = 0; i < kTranzitKinds.size(); ++i)
        if (const char* recognised = kTranzitKinds[i].recognised)
            if (QString::fromLatin1(recognised).split(QLatin1Char(',')).contains(typeCode))
                return TTranzitDocType(i);
    return ttNone;
}

void GetTranzitDocTypeCaption(TTranzitDocType kind, bool genitive, QString& caption)
{
    const TTranzitKind& entry = kTranzitKinds[kind];
    // A kind without a caption leaves the caller's text unchanged instead of clearing it.
    if (const char* text = genitive ? entry.genitive : entry.caption)
        caption = QString::fromUtf8(text);
}

// --- parties ---

QString RoleTypeToCode(TRoleType role)
{
    return RoleText(role, &TRole::code);
}

QString RoleTypeCaption(TRoleType role)
{
    return RoleText(role, &TRole::caption);
}

QString RoleTypeTag(TRoleType role)
{
    // Read straight from the table and not through RoleText, so the last two roles work here,
    // although their code and caption raise. The clearing role gives an empty tag.
    return QString::fromLatin1(kRoles[role].tag);
}

void FillAgreementContragents(int docId)
{
    // The left join returns a row even when the current version has no trzt_subscrlist entry. Its
    // fields are then null, and the empty agreement code ends the work below.
    const std::unique_ptr<TKVBQuery> sides = OpenParamQuery(
        QStringLiteral("select ts.side1_deponent_code, ts.side2_deponent_code, ts.side1_represent_code, "
                       "ts.side2_represent_code, ts.agrement_code from tranzit_docs td left join trzt_subscrlist ts "
                       "on td.tranzit_doc_id = ts.tranzit_doc_id where td.doc_id = :P0 and td.is_current = 'Y'"),
        {docId}, {ftInteger});
    if (sides->IsEmpty())
        return;
    const QString agreement = sides->FBNS(QStringLiteral("agrement_code")).trimmed();
    // The pair is the table's key: a pair recorded already is passed over by the
    // server, so that no failed statement aborts the caller's transaction; a
    // pair without an agreement code could never be stored.
    if (agreement.isEmpty())
        return;
    const QString ownCode = GetOwnCode();
    // A side is recorded only when it has a deponent, has no representative and is not our own
    // code. With side1 being our own and side2 unrepresented, one row is written, for side2.
    for (const char* side : {"side1", "side2"}) {
        const QString deponentField = QLatin1String(side) + QStringLiteral("_deponent_code");
        if (!sides->FBNIsNull(QLatin1String(side) + QStringLiteral("_represent_code"))
            || sides->FBNIsNull(deponentField))
            continue;
        const QString deponent = sides->FBNS(deponentField).trimmed();
        if (deponent == ownCode)
            continue;
        ExecParamSQL(QStringLiteral("insert into trzt_agr_contragents (agrement_code, person_code) values (:P0, :P1) "
                                    "on conflict do nothing"),
                     {agreement, deponent});
    }
}

int GetTranzitDocDocId(int tranzitDocId)
{
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select doc_id from tranzit_docs where tranzit_doc_id = :P0"),
                                       {tranzitDocId});
    if (query.IsEmpty())
        throw Exception(QStringLiteral("Недействительный tranzit_doc_id=%1").arg(tranzitDocId));
    return query.FBNI(QStringLiteral("doc_id"));
}

bool GetAgreementKind(int tranzitDocId)
{
    // Goes from version to document to order type. The RU codes give false and the CU codes true;
    // any other type raises instead of falling into one of the two, so a new agreement code must
    // be added here.
    const QString type = GetOrderTypeId(GetTranzitDocDocId(tranzitDocId));
    if (type == QLatin1String("2SELL_RU") || type == QLatin1String("2SELL4RU") || type == QLatin1String("2LISTRU"))
        return false;
    if (type == QLatin1String("2SELL_CU") || type == QLatin1String("2SELL4CU"))
        return true;
    throw Exception(QStringLiteral("Не транзитный тип документа \"%1\" /GetCurType").arg(type));
}

// --- envelopes ---

void EnvelopeTypeCaption(int envelopeType, QString& caption)
{
    // A value outside 0 to 2 leaves the caption unchanged.
    if (envelopeType >= 0 && envelopeType < int(kEnvelopeCaptions.size()))
        caption = QString::fromUtf8(kEnvelopeCaptions[std::size_t(envelopeType)]);
}

int EnvelopeTypeFromCode(const QString& code)
{
    if (code == QLatin1String("OPN"))
        return etOpen;
    if (code == QLatin1String("CLS"))
        return etClosed;
    // Any other code, the empty one included, means undecided, and GetEnvelopeType then turns to
    // its next source.
    return etInDocument;
}

int GetTedicEnvelope(const QString& identCode)
{
    bool exists = false;
    // The exact code is tried first so that its own entry wins over a pattern.
    QString envelope =
        FirstText(QStringLiteral("select envelope from tedics where ident_code = :P0 and in_use = 'Y'"), {identCode},
                  &exists);
    // The stored ident_code is the LIKE pattern here and the argument is the text. An underscore
    // in it stands for any one character, so an entry "2SELL_RU" also matches "2SELL4RU".
    if (!exists)
        envelope = FirstText(QStringLiteral("select envelope from tedics where :P0 like ident_code and in_use = 'Y'"),
                             {identCode}, &exists);
    // An entry that exists but names neither OPN nor CLS gives the same etInDocument as no entry
    // at all.
    return exists ? EnvelopeTypeFromCode(envelope) : etInDocument;
}

int GetContragentEnvelope(const QString& personCode)
{
    return EnvelopeTypeFromCode(
        FirstText(QStringLiteral("select encrypted_type from tranzit_contragents where person_code = :P0"), {personCode}));
}

int GetEnvelopeType(const QString& identCode, const QString& personCode)
{
    const int envelope = GetTedicEnvelope(identCode);
    // The order type's entry outranks the participant's setting. The result can still be
    // etInDocument when neither decides, so callers have to handle that value.
    return envelope == etInDocument ? GetContragentEnvelope(personCode) : envelope;
}

// --- format versions ---

TPARTADVersion GetPartadVersionOfDocVersion(int docVersionId)
{
    bool exists = false;
    const QString version = FirstText(QStringLiteral("select xs.version from doc_versions dv inner join xml_schemas xs "
                                                     "on dv.xml_schema_id = xs.xml_schema_id where dv.doc_version_id = :P0"),
                                      {docVersionId}, &exists);
    // The inner join makes a format version without a schema count as missing too, and both cases
    // give pvUnknown.
    return exists ? PartadVersionFromText(version) : pvUnknown;
}

// Tries the known places for a version in a fixed order and stops at the first that exists, even
// if its text is empty. When none exists it raises and leaves version unchanged.
void DetectXmlDocVersion(TXMLDocHelper& document, QString& version)
{
    xmlNodePtr root = document.Root();
    const QString rootName = LocalName(root);
    // This root is version "1" whatever attributes it carries, so the test must stay ahead of the
    // attribute lookup.
    if (root && rootName.compare(QLatin1String("TRANZIT_DOC_AGR_SELL"), Qt::CaseInsensitive) == 0) {
        version = QStringLiteral("1");
        return;
    }
    if (root && document.AttrExists(root, QStringLiteral("version"))) {
        version = document.AttrText(root, QStringLiteral("version"));
        return;
    }
    if (root) {
        if (xmlNodePtr child = document.NodeByName(root, QStringLiteral("version"), 1)) {
            version = NodeText(child);
            return;
        }
        if (xmlNodePtr header = document.NodeByName(root, QStringLiteral("header/Version"), 1)) {
            version = NodeText(header);
            return;
        }
        xmlNodePtr props = document.NodeByName(root, QStringLiteral("doc_props"), 1);
        if (props && document.AttrExists(props, QStringLiteral("doc_ver"))) {
            version = document.AttrText(props, QStringLiteral("doc_ver"));
            return;
        }
        // Such a document may carry no version of its own, so the highest xml_version stored for
        // its template is taken. Without a template the search falls through to the exception.
        if (rootName.compare(QLatin1String("REGISTER_OF_SHAREHOLDERS"), Qt::CaseInsensitive) == 0) {
            bool exists = false;
            const QString newest = FirstText(QStringLiteral("select xml_version from xml_templates "
                                                            "where xml_template_name = :P0 order by xml_version desc"),
                                             {rootName}, &exists);
            if (exists) {
                version = newest;
                return;
            }
        }
    }
    throw EVersionNotFound(QStringLiteral("Не найдена версия документа"));
}

// Appends to versions without clearing it, so a reused list keeps its old entries. Nothing removes
// duplicates: two descriptors of the order type with the same version give it twice.
void GetSchemaVersions(const QString& orderType, QStringList& versions, const QString& schemaType, bool activeOnly)
{
    QString sql = QStringLiteral("select xs.version from order_descriptors od inner join doc_versions dv "
                                 "on od.order_desc_id = dv.order_desc_id inner join xml_schemas xs "
                                 "on dv.xml_schema_id = xs.xml_schema_id where od.order_type_id = :P0 ");
    QVariantList values{orderType};
    if (!schemaType.trimmed().isEmpty()) {
        sql += QStringLiteral("and schema_type = :P1 ");
        values << schemaType;
    }
    // Both the descriptor and the schema must be active; an active schema under a retired
    // descriptor is left out.
    if (activeOnly)
        sql += QStringLiteral("and od.isactive = 'Y' and xs.isactive = 'Y' ");
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql + QStringLiteral("order by xs.version"), values);
    for (query->First(); !query->Eof(); query->Next())
        versions << query->FBNS(QStringLiteral("version"));
}

void GetActiveSchemaVersions(const QString& orderType, QStringList& versions, const QString& schemaType)
{
    GetSchemaVersions(orderType, versions, schemaType, true);
}

QString GetSchemaVersionsText(const QString& orderType)
{
    QStringList versions;
    GetActiveSchemaVersions(orderType, versions);
    return versions.join(QStringLiteral(", "));
}

int GetDocVersionIdByPartadVersion(int orderDescId, TPARTADVersion version)
{
    // The version is matched as text, so PartadVersionToText must yield exactly what
    // xml_schemas.version holds.
    return GetDocVersionIdByVersion(orderDescId, PartadVersionToText(version));
}

int GetDocVersionIdByVersion(int orderDescId, const QString& version)
{
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select dv.doc_version_id from doc_versions dv inner join xml_schemas xs "
                                      "on dv.xml_schema_id = xs.xml_schema_id where dv.order_desc_id = :P0 "
                                      "and xs.version = :P1 limit 2"),
                       {orderDescId, version});
    // Two rows are enough to see that the version is ambiguous, hence the limit. None and several
    // raise the same error, so a returned id is always the only match.
    if (query->RecordCount() != 1)
        throw Exception(
            QStringLiteral("GetDocVersionId: не найдена версия [%1] документа [%2]").arg(version).arg(orderDescId));
    return query->FBNI(QStringLiteral("doc_version_id"));
}

// --- dictionaries ---

QString GetPartadDictView(const QString& schemaType)
{
    const QString type = schemaType.trimmed();
    if (type.compare(QLatin1String("PARTAD_RCI"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("v_partad_dicts_rci");
    if (type.compare(QLatin1String("PARTAD"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("v_partad_dicts_all_version");
    // An empty name means the schema type has no view of its own, and GetPartadDictsSQL then
    // chooses by viewKind.
    return QString();
}

// Picks the source in three steps: the version view when schema type and version are both given,
// else the view of a known schema type, else the one viewKind names. The result is query text
// only, and it is empty when an unknown viewKind is reached. Both lists must have entries, since
// "in ()" and an order by without columns are not valid SQL.
QString GetPartadDictsSQL(const QStringList& dictIds, const QStringList& fieldNames, bool distinct,
                          const QString& extraClause, const QString& version, const QString& schemaType, int viewKind)
{
    const QString selectWord = distinct ? QStringLiteral("distinct") : QStringLiteral(" ");
    QStringList quoted;
    // Only the ids, schema type and version are quoted as values. Field names and extraClause
    // enter the text unchanged, so they must already be valid SQL.
    for (const QString& id : dictIds)
        quoted << TextToSQL(id);
    const QString ids = quoted.join(QStringLiteral(", "));
    const QString fields = fieldNames.join(QStringLiteral(", "));
    const bool hasDescription = fieldNames.contains(QStringLiteral("dict_desc"), Qt::CaseInsensitive);
    const auto fromView = [&](const QString& view) {
        // All pieces go into one arg() call, which replaces the markers in a single pass, so a
        // percent sign inside an id is not taken for a marker.
        return QStringLiteral("select %1 %2 from %3 pd where partad_dict_id in (%4) ").arg(selectWord, fields, view, ids);
    };

    QString sql;
    // This branch does not ask whether the schema type is known: an unknown type with a version
    // still reads the version view and simply matches nothing if no row has it.
    if (!schemaType.trimmed().isEmpty() && !version.trimmed().isEmpty()) {
        sql = QStringLiteral("select %1 %2 from v_partad_dicts_version where schema_type = %3 and version = %4 "
                             "and partad_dict_id in (%5) ")
                  .arg(selectWord, fields, TextToSQL(schemaType), TextToSQL(version), ids);
    } else if (!schemaType.trimmed().isEmpty() && !GetPartadDictView(schemaType).isEmpty()) {
        sql = fromView(GetPartadDictView(schemaType));
    }
    if (sql.isEmpty()) {
        switch (viewKind) {
        case 0: sql = fromView(QStringLiteral("v_partad_dicts_all_version")); break;
        case 1: sql = fromView(QStringLiteral("v_partad_dicts_rci")); break;
        case 2:
            // The union view always returns dict_desc, as an extra last column when it was not
            // asked for. With distinct it then also decides which rows count as equal.
            sql = QStringLiteral("select %1 %2%3 from v_partad_dicts_union where partad_dict_id in (%4) ")
                      .arg(selectWord, fields, hasDescription ? QString() : QStringLiteral(", dict_desc"), ids);
            break;
        case 3: sql = fromView(QStringLiteral("v_partad_dicts_join")); break;
        default: return QString();
        }
    }
    if (!extraClause.isEmpty())
        sql += QLatin1Char(' ') + extraClause + QLatin1Char(' ');
    sql += QStringLiteral(" order by ");
    // A select distinct may sort only by selected columns, so display_order is left out there. For
    // the field dict_desc the ending is "order by display_order, dict_desc", or "order by
    // dict_desc" with distinct.
    if (!distinct)
        sql += QStringLiteral("display_order, ");
    return sql + fields;
}

// --- files ---

void AddTranzitFileDetail(int tranzitDocId, int fileId, const QString& identCode)
{
    // Taken on every call, so adding a file that already has a row gives it a new send name.
    const QString sendName =
        TTypedFileNameProvider::GetNextFileName(QStringLiteral("TRZT"), QStringLiteral("W"), QString(), QStringLiteral("00"));
    // An empty code is written as null, which on update also erases a code stored earlier.
    const QVariant ident = identCode.isEmpty() ? QVariant() : QVariant(identCode);
    // The row is sought by file alone. For a file that has one, the update leaves tranzit_doc_id
    // as it was, even if it differs from the argument.
    if (!ExistsFmt(QStringLiteral("select file_id from tranzit_files_dtl where file_id = :P0"), {fileId}))
        ExecParamSQL(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, SendFileName, Contr_Doc_id, "
                                    "store_in_kvb, ident_code) values (:P0, :P1, :P2, :P3, '?', :P4)"),
                     {tranzitDocId, fileId, sendName, fileId, ident}, {ftInteger, ftInteger, ftString, ftInteger, ftString});
    else
        ExecParamSQL(QStringLiteral("update tranzit_files_dtl set SendFileName = :P0, ident_code = :P1 where File_ID = :P2"),
                     {sendName, ident, fileId}, {ftString, ftString, ftInteger});
}

int GetCurrentTranzitDocId(int docId)
{
    // Two rows marked current would be a damaged document: no version is
    // chosen for it rather than an arbitrary one.
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select tranzit_doc_id from tranzit_docs where is_current = 'Y' and doc_id = :P0 limit 2"), {docId});
    // Asking for at most two rows is enough to tell one from several. The -1 covers both no
    // current version and more than one.
    if (query.RecordCount() != 1)
        return -1;
    return query.FBNI(QStringLiteral("tranzit_doc_id"));
}

void SavePackageFiles(int docId, const QString& folder)
{
    // Takes every file of the import packages that contain at least one file of the version. If
    // file 5 is attached and its package holds 5 and 6, both are saved.
    SaveFilesOf(QStringLiteral("select f.file_id, f.file_name from files as f inner join imp_files as if1 "
                               "on f.file_id = if1.file_id where if1.package_id in (select distinct ifs.package_id "
                               "from tranzit_files_dtl as tfd inner join imp_files as ifs on tfd.file_id = ifs.file_id "
                               "where tfd.tranzit_doc_id = :P0) order by f.file_id"),
                docId, folder);
}

void SaveTranzitFiles(int docId, const QString& folder)
{
    // Takes only the files attached to the version itself, whatever else their package holds.
    SaveFilesOf(QStringLiteral("select f.file_id, f.file_name from files as f inner join tranzit_files_dtl as tfd "
                               "on tfd.file_id = f.file_id where tfd.tranzit_doc_id = :P0 order by f.file_id"),
                docId, folder);
}

// --- transfer agent ---

bool TTAUtils::CheckValidTaIssuer(const QString& issuerCode, const QString& registrarCode, const QDate& date)
{
    // The shared date condition uses :P2, so the date must be bound third, and the registrar goes
    // first although it is the second argument. A null bound is replaced by the date itself and so
    // sets no limit: with no begin_date, 15.06 is tested between 15.06 and end_date.
    return HasRow(QStringLiteral("select 1 from ta_issuers where in_use = 'Y' and person_code = :P0 "
                                 "and fcsm_code = :P1")
                      + QLatin1String(kOnDate),
                  {registrarCode, issuerCode, date});
}

bool TTAUtils::CheckValidTaOperation(const QString& registrarCode, const QString& orderType, const QDate& date)
{
    // Follows the same binding order and date rule as the issuer check, with the order type in
    // place of the issuer code.
    return HasRow(QStringLiteral("select 1 from ta_operations where in_use = 'Y' and person_code = :P0 "
                                 "and order_type_id = :P1")
                      + QLatin1String(kOnDate),
                  {registrarCode, orderType, date});
}

bool TTAUtils::CheckRegistratorInTA(const QString& registrarCode)
{
    // All four flags must be 'Y', and a null in one fails the test. IsRegistrator asks for the
    // first flag alone, so it may be true where this is false.
    return HasRow(QStringLiteral("select 1 from persons where is_registrator = 'Y' and via_ta = 'Y' "
                                 "and ta_agreement = 'Y' and Agr_of_sign = 'Y' and person_code = :P0"),
                  {registrarCode});
}

bool TTAUtils::IsRegistrator(const QString& personCode)
{
    return HasRow(QStringLiteral("select 1 from persons where person_code = :P0 and is_registrator = 'Y'"),
                  {personCode});
}

bool TTAUtils::CheckCorrespondTedicToRoot(const QString& orderType, const QString& rootName)
{
    // The root name is compared with letter case here, unlike the root name tests in
    // DetectXmlDocVersion.
    return HasRow(QStringLiteral("select 1 from order_descriptors od join XML_Templates xt "
                                 "on xt.xml_template_id = od.xml_template_id where od.isactive = 'Y' "
                                 "and od.order_type_id = :P0 and xt.xml_template_name = :P1"),
                  {orderType, rootName});
}

QString TTAUtils::GetIdentCodeCategory(const QString& identCode)
{
    return identCode.left(1);
}

// Checks a whole document, and differs only in letter case from CheckValidTaIssuer, the database
// check it runs for each issuer id. On true issuerNames is empty; on false it lists the issuers'
// names for a message.
bool TTAUtils::CheckValidTAIssuer(const QString& registrarCode, TXMLDocHelper& document, QString& issuerNames,
                                  const QDate& date)
{
    issuerNames.clear();
    QString version;
    // Raises for a document without a root or a version, so root is not null from here on.
    DetectXmlDocVersion(document, version);
    xmlNodePtr root = document.Root();
    const QString rootName = LocalName(root);

    bool exists = false;
    // The root name and the version together find the schema type, which decides where the issuer
    // stands in the document.
    const QString schemaType = FirstText(
        QStringLiteral("select xs.schema_type from order_descriptors od join XML_Templates xt "
                       "on xt.xml_template_id = od.xml_template_id join doc_versions dv on dv.order_desc_id = "
                       "od.order_desc_id join XML_Schemas xs on xs.xml_schema_id = dv.xml_schema_id "
                       "where od.isactive = 'Y' and xs.schema_type in ('PARTAD', 'PARTAD_RCI') "
                       "and xt.xml_template_name = :P0 and xs.version = :P1"),
        {rootName, version}, &exists);
    if (!exists)
        throw Exception(QStringLiteral("Не определен тип схемы документа"));

    QString idPath;
    QString namePath;
    if (schemaType == QLatin1String("PARTAD")) {
        idPath = QStringLiteral("issuer/id/id");
        namePath = QStringLiteral("issuer/name");
    } else if (schemaType == QLatin1String("PARTAD_RCI")) {
        // In this statement the issuer lies one level deeper, under security_transactions, so both
        // paths need the prefix.
        const QString prefix = rootName.compare(QLatin1String("STATEMENT_OF_TRANSACTIONS"), Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("security_transactions/")
                                   : QString();
        idPath = prefix + QStringLiteral("issuer/issuer_name/party_id/id");
        namePath = prefix + QStringLiteral("issuer/issuer_name/party_name");
    } else {
        throw Exception(QStringLiteral("Неизвествная схема данных %1").arg(schemaType));
    }
    // One accepted issuer is enough, even if the document names others that are not on the list.
    for (xmlNodePtr id : SelectNodes(root, idPath))
        if (CheckValidTaIssuer(NodeText(id), registrarCode, date))
            return true;
    QStringList names;
    for (xmlNodePtr name : SelectNodes(root, namePath))
        names << NodeText(name);
    issuerNames = names.join(QStringLiteral(", "));
    return false;
}

// Returns the issuer name and not the message: the text is built only to measure it, and the name
// is shortened when the message would reach 256 characters.
QString FormatTAIssuerError(const QString& issuerCode, const QString& issuerName, const QString& registrarCode)
{
    const auto text = [&](const QString& name) {
        return QStringLiteral("Эмитент %1 (код ФСФР %2) не входит в список допустимых для Регистратора %3 "
                              "при ЭДО через КВБ как трансфер-агента.")
            .arg(name, issuerCode, registrarCode);
    };
    if (text(issuerName).size() < 256)
        return issuerName;
    // If the message without a name takes 140 characters, a name of 115 gives 255 and stays whole,
    // while one of 116 is cut to 107, for 247 in total. The qMax keeps the length from going
    // negative, which left() would take as the entire string.
    return issuerName.left(qMax(0, 247 - int(text(QString()).size())));
}
