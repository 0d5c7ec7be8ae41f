/*
 * Registers the repository messages and documents in the database: schema versions, message sets,
 * document types, event models, rights and product types. A numbered set is a list of codes with
 * their order descriptors; RegisterSet gives them consecutive version ids and passes them to
 * RegisterRepozitDocVersions, which sends one PL/pgSQL block and falls back to
 * RegisterRepozitDocVersion per message. Whether a message is added or removed depends on its
 * descriptor being active when the statements run, so descriptors have to be switched on or off
 * before their set is registered. The writes are built to be repeated: rows already there are kept
 * or updated.
 */
#include "updatelib/RepozitDocuments.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/KeptPlpgsql.h"
#include "updatelib/StatementBatch.h"
#include "updatelib/UpdateContext.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariantList>

namespace {

// Prepares text for use inside a literal. The SQL patterns here carry the surrounding quotes
// themselves, so a value put into '%s' without this call would break the statement at an
// apostrophe.
QString Txt(const QString& text)
{
    return QuoteSqlText(text, false, false);
}

// Each code is paired with its order_desc_id in order_descriptors. The ids follow no order that
// could be computed from the codes (CM003 is 842, CM004 is 809), so each pair has to be looked up
// here and not derived.
const TRepozitDocumentTypeDescription kCM001{"CM001", 807}, kCM002{"CM002", 808}, kCM003{"CM003", 842},
    kCM004{"CM004", 809}, kCM010{"CM010", 800}, kCM011{"CM011", 818}, kCM015{"CM015", 221}, kCM016{"CM016", 238},
    kCM017{"CM017", 239}, kCM021{"CM021", 801}, kCM022{"CM022", 819}, kCM023{"CM023", 820}, kCM024{"CM024", 821},
    kCM031{"CM031", 822}, kCM032{"CM032", 823}, kCM033{"CM033", 824}, kCM034{"CM034", 825}, kCM041{"CM041", 802},
    kCM042{"CM042", 826}, kCM043{"CM043", 827}, kCM044{"CM044", 828}, kCM045{"CM045", 829}, kCM046{"CM046", 830},
    kCM047{"CM047", 831}, kCM048{"CM048", 832}, kCM051{"CM051", 833}, kCM052{"CM052", 834}, kCM053{"CM053", 835},
    kCM054{"CM054", 836}, kCM061{"CM061", 837}, kCM062{"CM062", 838}, kCM071{"CM071", 839}, kCM072{"CM072", 840},
    kCM081{"CM081", 841}, kCM091{"CM091", 803}, kCM092{"CM092", 804}, kCM093{"CM093", 805}, kCM094{"CM094", 806},
    kRM001{"RM001", 810}, kRM002{"RM002", 811}, kRM003{"RM003", 812}, kRM004{"RM004", 813}, kRM005{"RM005", 814},
    kRM006{"RM006", 815}, kRM007{"RM007", 816}, kRM009{"RM009", 222}, kRM010{"RM010", 849};

// The base list of 41 messages that sets 1 to 5 start from. Its order is part of the result,
// because RegisterSet hands out version ids by position: a code inserted in the middle would shift
// the ids of all that follow it.
QList<TRepozitDocumentTypeDescription> Set1()
{
    return {kCM001, kCM002, kCM003, kCM004, kCM010, kCM011, kCM021, kCM022, kCM023, kCM024, kCM031,
            kCM032, kCM033, kCM034, kCM041, kCM042, kCM043, kCM044, kCM045, kCM046, kCM047, kCM048,
            kCM051, kCM052, kCM053, kCM054, kCM061, kCM062, kCM071, kCM072, kCM081, kCM091, kCM092,
            kCM093, kRM001, kRM002, kRM003, kRM004, kRM005, kRM006, kRM007};
}

// Sets 6 and 7 have a list of their own instead of extending Set1: CM091 is left out, and CM094
// stands right after CM093 and not at the end. That gives 43 messages without CM015 to CM017 and
// 46 with them.
QList<TRepozitDocumentTypeDescription> Set6(bool withCM015to017)
{
    QList<TRepozitDocumentTypeDescription> codes{kCM001, kCM002, kCM003, kCM004, kCM010, kCM011};
    // These three go in the middle, so the later ids differ between the two sets: with a first id
    // of 100, CM021 gets 106 in set 6 and 109 in set 7.
    if (withCM015to017)
        codes << kCM015 << kCM016 << kCM017;
    codes << kCM021 << kCM022 << kCM023 << kCM024 << kCM031 << kCM032 << kCM033 << kCM034 << kCM041 << kCM042
          << kCM043 << kCM044 << kCM045 << kCM046 << kCM047 << kCM048 << kCM051 << kCM052 << kCM053 << kCM054
          << kCM061 << kCM062 << kCM071 << kCM072 << kCM081 << kCM092 << kCM093 << kCM094 << kRM001 << kRM002
          << kRM003 << kRM004 << kRM005 << kRM006 << kRM007 << kRM009 << kRM010;
    return codes;
}

// The statements of RegisterRepozitDocVersion: for an active descriptor the
// version, its print form and (for a CM message) its two pages, each insert or
// keep; for an inactive one the removal of its versions for the schema.
// The query that tells whether the descriptor is active (a count of 1).
QString activeCountSql(int orderDescId)
{
    // Gives 0 both for an inactive descriptor and for one that does not exist, so the two are
    // treated alike.
    return FormatText(QStringLiteral("select count(*) from order_descriptors where isactive = 'Y' and order_desc_id = %d"),
                      {orderDescId});
}

// The SQL for one message, built for both outcomes at once; the caller runs either the inserts or
// the removal, depending on the descriptor's state.
struct DocVersionStatements
{
    QString activeCount;
    QStringList inserts;
    QString removal;
};

// Builds the text without touching the database. In the removal the links and pages go before the
// versions, because their subqueries find the version ids in doc_versions; with the versions
// deleted first, rows under other version ids would no longer be found. The same rules stand a
// second time in setPlpgsql, so a change here has to be made there too.
DocVersionStatements docVersionStatements(const QString& code, int orderDescId, int docVersionId, int xmlSchemaId,
                                          int printFormId)
{
    DocVersionStatements s;
    s.activeCount = activeCountSql(orderDescId);
    // The version comes first, since the print form link and the pages carry its doc_version_id.
    s.inserts << FormatText(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values(%d, %d, %d)"),
                            {docVersionId, orderDescId, xmlSchemaId})
              << FormatText(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, "
                                           "doc_version_id) values(%d, %d, '%s', %d)"),
                            {orderDescId, printFormId, QStringLiteral("Y"), docVersionId});
    // Codes starting with "RM" get no rows in order_views; they have just the version and the
    // print form link.
    if (code.startsWith(QLatin1String("CM"))) {
        const QString page = QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, "
                                            "doc_version_id) values(%d, '%s', %d, %d)");
        s.inserts << FormatText(page, {orderDescId, QStringLiteral("rpz2_gen_editor"), 0, docVersionId})
                  << FormatText(page, {orderDescId, QStringLiteral("history"), 3, docVersionId});
    }
    // The links and pages of every version of the descriptor for the schema go
    // with the versions themselves, also those an earlier run registered under
    // other version ids; a version row must never be left referenced.
    s.removal = FormatText(QStringLiteral("delete from rpt_rel_od where order_desc_id = %0:d and (doc_version_id = %2:d"
                                          " or doc_version_id in (select doc_version_id from doc_versions"
                                          " where order_desc_id = %0:d and xml_schema_id = %1:d));\r\n"
                                          "delete from order_views where order_desc_id = %0:d and (doc_version_id = %2:d"
                                          " or doc_version_id in (select doc_version_id from doc_versions"
                                          " where order_desc_id = %0:d and xml_schema_id = %1:d));\r\n"
                                          "delete from doc_versions where order_desc_id = %0:d and xml_schema_id = %1:d;"),
                           {orderDescId, xmlSchemaId, docVersionId});
    return s;
}

// The whole set as one PL/pgSQL loop over its messages, in their order: per
// message what RegisterRepozitDocVersion does, the inserts keeping a row that
// is there already (no unique key of these tables is deferred, nor has any of
// them a trigger, so "on conflict do nothing" keeps exactly the rows that a
// caught unique violation keeps). The statements are prepared once for the
// set, not parsed once per message.
QString setPlpgsql(const QList<TRepozitDocVersion>& versions, int xmlSchemaId, int printFormId)
{
    // One tuple per message: position, descriptor, version id and whether it is a CM message.
    // CM001 as the first message with version id 100 becomes (0, 807, 100, true).
    QStringList rows;
    for (const TRepozitDocVersion& v : versions)
        rows << QStringLiteral("(%1, %2, %3, %4)")
                    .arg(rows.size())
                    .arg(v.orderDescId)
                    .arg(v.docVersionId)
                    .arg(QLatin1String(v.code).startsWith(QLatin1String("CM")) ? QStringLiteral("true")
                                                                               : QStringLiteral("false"));
    // The position n is there for the "order by", since a values list by itself promises no order.
    // The descriptor's state is read inside the loop, when the block runs and not when its text is
    // built, so a deactivation executed earlier in the same run is seen. A count other than 1
    // takes the removal branch.
    return FormatText(
        QStringLiteral(
            "declare\nm record;\nbegin\n"
            "for m in select * from (values %0:s) as v (n, od, dv, cm) order by v.n loop\n"
            "if (select count(*) from order_descriptors where isactive = 'Y' and order_desc_id = m.od) = 1 then\n"
            "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (m.dv, m.od, %1:d) "
            "on conflict do nothing;\n"
            "insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) values (m.od, %2:d, 'Y', m.dv) "
            "on conflict do nothing;\n"
            "if m.cm then\n"
            "insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
            "values (m.od, 'rpz2_gen_editor', 0, m.dv) on conflict do nothing;\n"
            "insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
            "values (m.od, 'history', 3, m.dv) on conflict do nothing;\n"
            "end if;\n"
            "else\n"
            "delete from rpt_rel_od where order_desc_id = m.od and (doc_version_id = m.dv or doc_version_id in "
            "(select doc_version_id from doc_versions where order_desc_id = m.od and xml_schema_id = %1:d));\n"
            "delete from order_views where order_desc_id = m.od and (doc_version_id = m.dv or doc_version_id in "
            "(select doc_version_id from doc_versions where order_desc_id = m.od and xml_schema_id = %1:d));\n"
            "delete from doc_versions where order_desc_id = m.od and xml_schema_id = %1:d;\n"
            "end if;\n"
            "end loop;\n"
            "end;\n"),
        {rows.join(QStringLiteral(", ")), xmlSchemaId, printFormId});
}

// The set's codes with consecutive version ids from docVersionId; returns the
// next unused id.
int RegisterSet(const QList<TRepozitDocumentTypeDescription>& codes, int xmlSchemaId, int printFormId, int docVersionId)
{
    // An id is used up for every code, also for one whose descriptor turns out to be inactive. The
    // numbering therefore depends on the list alone and not on the state of the database.
    QList<TRepozitDocVersion> versions;
    for (const TRepozitDocumentTypeDescription& d : codes)
        versions.append({d.code, d.orderDescId, docVersionId++});
    RegisterRepozitDocVersions(versions, xmlSchemaId, printFormId);
    // With 100 as the first id and 41 codes, the messages get 100 to 140 and 141 is returned.
    return docVersionId;
}

} // namespace

// Sets 1 to 5 grow by appending, so the earlier messages keep their positions: 41 codes in set 1,
// 42 in sets 2 and 3, 43 in set 4 and 44 in set 5. Sets 6 and 7 are ordered anew.
QList<TRepozitDocumentTypeDescription> RepozitMessageSet(int setNumber)
{
    switch (setNumber) {
    case 1:
        return Set1();
    case 2:
    // Both sets have the same codes; what sets 3 apart is the deactivation that
    // RegisterRepozitMessageSet3 does first.
    case 3:
        return Set1() << kRM010;
    case 4:
        return Set1() << kRM010 << kCM094;
    case 5:
        return Set1() << kRM010 << kCM094 << kRM009;
    case 6:
        return Set6(false);
    case 7:
        return Set6(true);
    // An unknown number raises an error, as an empty list would pass for a set without messages.
    default:
        throw Exception(QStringLiteral("Неизвестный набор сообщений репозитария: %1").arg(setNumber));
    }
}

// Returns the first id after the set, so that a caller can number further versions from there
// without overlap.
int RegisterRepozitMessageSet1(int xmlSchemaId, int printFormId, int firstDocVersionId)
{
    return RegisterSet(RepozitMessageSet(1), xmlSchemaId, printFormId, firstDocVersionId);
}

int RegisterRepozitMessageSet2(int xmlSchemaId, int printFormId, int firstDocVersionId)
{
    return RegisterSet(RepozitMessageSet(2), xmlSchemaId, printFormId, firstDocVersionId);
}

// Set 3 still lists CM091, although its descriptor is switched off here. That is what makes the
// registration remove the versions, links and pages CM091 has for this schema; it also uses up an
// id, the first one plus 31.
int RegisterRepozitMessageSet3(int xmlSchemaId, int printFormId, int firstDocVersionId)
{
    // Has to run before RegisterSet: with the descriptor still active, CM091 would be registered
    // instead of removed.
    ExecuteStatementFmt(QStringLiteral("update\r\n  order_descriptors\r\nset\r\n  isactive = '%s'\r\nwhere\r\n  order_desc_id = %d"),
                        {QStringLiteral("N"), kCM091.orderDescId});
    return RegisterSet(RepozitMessageSet(3), xmlSchemaId, printFormId, firstDocVersionId);
}

// CM091 is in this list too and follows the state its descriptor has by now: if still inactive,
// its rows for the schema are removed and not added.
int RegisterRepozitMessageSet4(int xmlSchemaId, int printFormId, int firstDocVersionId)
{
    return RegisterSet(RepozitMessageSet(4), xmlSchemaId, printFormId, firstDocVersionId);
}

int RegisterRepozitMessageSet5(int xmlSchemaId, int printFormId, int firstDocVersionId)
{
    return RegisterSet(RepozitMessageSet(5), xmlSchemaId, printFormId, firstDocVersionId);
}

// Since CM091 is not in this list, its descriptor's rows are neither added nor removed here. No
// next id is returned, unlike in sets 1 to 5.
void RegisterRepozitMessageSet6(int xmlSchemaId, int printFormId, int firstDocVersionId)
{
    RegisterSet(RepozitMessageSet(6), xmlSchemaId, printFormId, firstDocVersionId);
}

void RegisterRepozitMessageSet7(int xmlSchemaId, int printFormId, int firstDocVersionId)
{
    RegisterSet(RepozitMessageSet(7), xmlSchemaId, printFormId, firstDocVersionId);
}

void RegisterRepozitDocVersions(const QList<TRepozitDocVersion>& versions, int xmlSchemaId, int printFormId)
{
    // Built before the call, and the lambda below captures by value, so the block and its fallback
    // hold their own copies and do not depend on this function's arguments.
    const QString plpgsql = setPlpgsql(versions, xmlSchemaId, printFormId);
    // While statements are kept, the whole list travels with them; else it
    // goes in one round trip of its own. Should that fail, it is undone whole
    // and the messages are registered one by one, which raises exactly what
    // registering them so raises.
    ExecuteOrKeepBlock(plpgsql, [=] {
        const TExactStatements exact;
        // A statement error leads on to the single registrations; an exception of another type
        // passes straight through. Without the return after success each message would be
        // registered a second time.
        try {
            ExecuteStatement(PlpgsqlUnit(plpgsql));
            return;
        } catch (const EUpdateSqlError&) {
            // The messages one by one tell what went wrong.
        }
        // Goes in list order, so the error that comes out belongs to the first message that fails.
        for (const TRepozitDocVersion& v : versions)
            RegisterRepozitDocVersion(QString::fromLatin1(v.code), v.orderDescId, v.docVersionId, xmlSchemaId, printFormId);
    });
}

// Does for one message what a pass of the setPlpgsql loop does, but asks for the descriptor's
// state in a query of its own and picks the statements on the client.
void RegisterRepozitDocVersion(const QString& code, int orderDescId, int docVersionId, int xmlSchemaId, int printFormId)
{
    const DocVersionStatements s = docVersionStatements(code, orderDescId, docVersionId, xmlSchemaId, printFormId);
    // The empty update text means that a row already there is kept as it is, which matches "on
    // conflict do nothing" in the block.
    if (IsOrderDescriptorActive(orderDescId)) {
        for (const QString& insert : s.inserts)
            ExecuteInsertOrUpdate(insert, QString());
        return;
    }
    // Three statements in one text, hence a script and not a single statement.
    ExecuteScript(s.removal);
}

// True when exactly one row with this id has isactive 'Y'; a missing descriptor gives false and no
// error.
bool IsOrderDescriptorActive(int orderDescId)
{
    // The query is a reference to one that CloseQuery ends, so the value has to be read before
    // closing, and each way out has to close it.
    QSqlQuery& q = OpenQuery(activeCountSql(orderDescId));
    bool active = false;
    try {
        active = q.next() && q.value(0).toInt() == 1;
    } catch (...) {
        // Closes the query also when reading fails, then passes the same exception on.
        CloseQuery();
        throw;
    }
    CloseQuery();
    return active;
}

// Prepares what the message registrations refer to by id: the schema row that doc_versions names
// and the print form that rpt_rel_od names. The replaced schema is marked inactive and not
// deleted, so its versions stay in place.
void RegisterXmlSchemaVersion(int xmlSchemaId, int previousXmlSchemaId, const QString& schemaType,
                              const QString& version, int printFormId)
{
    // For a schema id that exists already the version alone is updated; its schema_type stays as
    // stored.
    ExecuteInsertOrUpdateFmt(
        QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (%d, '%s', '%s')"),
        {xmlSchemaId, Txt(schemaType), Txt(version)},
        QStringLiteral("update xml_schemas set version = '%s' where xml_schema_id = %d"), {Txt(version), xmlSchemaId});
    // An id that matches no row changes nothing and raises no error.
    ExecuteStatementFmt(QStringLiteral("update xml_schemas set isactive = '%s' where xml_schema_id = %d"),
                        {QStringLiteral("N"), previousXmlSchemaId});
    // Makes a bare row with just the id when the print form is missing; an existing one keeps its
    // contents.
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into rpt_templates (print_form_id) values (%d)"), {printFormId},
                             QString(), {});
}

// Registers one document type from the outside in: the order code, its descriptor, its category
// and its XML template, then the event models. Later rows use the order_type_id and order_desc_id
// of earlier ones, so the order of the steps matters.
void RegisterRepozitDocument(const QString& orderTypeId, const QString& orderName, const QString& xmlTemplateName,
                             const QString& outForm, const QString& docTcId, int orderDescId,
                             const QStringList& eventModelCodes)
{
    // On a repeated run the name and out_form are refreshed, while doc_type, the periods and
    // in_use keep what the database has.
    ExecuteInsertOrUpdateSameArgs(QStringLiteral("insert into order_codes (\r\n  order_type_id,\r\n  order_name,\r\n"
                                                 "  out_form,\r\n  doc_type,\r\n  hde_def_period,\r\n  hde_max_period,\r\n"
                                                 "  in_use)\r\nvalues (\r\n  '%0:s',\r\n  '%1:s',\r\n  '%2:s',\r\n"
                                                 "  '%3:s',\r\n  0,\r\n  0,\r\n  'Y')"),
                                  QStringLiteral("update\r\n  order_codes\r\nset\r\n  order_name = '%1:s',\r\n"
                                                 "  out_form = '%2:s'\r\nwhere\r\n  order_type_id = '%0:s'"),
                                  {Txt(orderTypeId), Txt(orderName), Txt(outForm), QStringLiteral("REPOZIT2")});
    // A descriptor that exists is left alone, so one that was deactivated does not become active
    // again by registering its document.
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into order_descriptors (\r\n  order_desc_id,\r\n  order_type_id,\r\n"
                                            "  template_id,\r\n  print_form_id,\r\n  editor_version,\r\n  isactive,\r\n"
                                            "  xml_template_id)\r\nvalues (\r\n  %1:d,\r\n  '%0:s',\r\n  -1,\r\n"
                                            "  null,\r\n  1,\r\n  'Y',\r\n  -1)"),
                             {Txt(orderTypeId), orderDescId}, QString(), {});
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into doc_type_categories (\r\n  doc_tc_id,\r\n  order_type_id)\r\n"
                                            "values (\r\n  '%1:s',\r\n  '%0:s')"),
                             {Txt(orderTypeId), Txt(docTcId)}, QString(), {});
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into xml_templates (\r\n  xml_template_name,\r\n"
                                            "  xml_template_version,\r\n  xml_version)\r\nvalues (\r\n  '%0:s',\r\n"
                                            "  1,\r\n  '1')"),
                             {Txt(xmlTemplateName)}, QString(), {});
    // The "1" is the xml_version stored by the insert just above, so the template row has to be
    // there before this call.
    SetDescriptorXmlTemplateByXmlVersion(xmlTemplateName, QStringLiteral("1"), orderDescId);

    // Clearing first makes eventModelCodes the complete list: a model dropped from it loses its
    // link, and an empty list leaves the descriptor with none.
    ExecuteStatementFmt(QStringLiteral("delete from\r\n  rpz2_ref_events_model\r\nwhere\r\n  order_desc_id = %0:d"),
                        {orderDescId});
    // The id is looked up by code in rpz2_events_model. A code unknown there selects no rows and
    // adds no link, without an error, so the models have to be added with AddRepozitEventsModel
    // beforehand.
    for (const QString& code : eventModelCodes)
        ExecuteInsertOrUpdateFmt(QStringLiteral("insert into rpz2_ref_events_model (\r\n  events_model_id,\r\n"
                                                "  order_desc_id)\r\nselect\r\n  id, \r\n  %0:d as order_desc_id\r\n"
                                                "from\r\n  rpz2_events_model\r\nwhere\r\n  code = '%1:s'"),
                                 {orderDescId, Txt(code)}, QString(), {});
}

// The code identifies the model: calling again with the same code replaces the name and leaves the
// row's id, which the descriptors' links hold, as it was.
void AddRepozitEventsModel(const QString& code, const QString& name)
{
    ExecuteInsertOrUpdateSameArgs(QStringLiteral("insert into rpz2_events_model (code, name) values ('%0:s', '%1:s')"),
                                  QStringLiteral("update rpz2_events_model set name = '%1:s' where code ='%0:s'"),
                                  {Txt(code), Txt(name)});
}

// Names a category id, the kind of value RegisterRepozitDocument stores as doc_tc_id. A second
// call for the same id replaces its name.
void AddDtcDesc(const QString& docTcId, const QString& name)
{
    ExecuteInsertOrUpdateSameArgs(QStringLiteral("insert into dtc_desc (doc_tc_id, name) values('%0:s', '%1:s')"),
                                  QStringLiteral("update dtc_desc set name = '%1:s' where doc_tc_id = '%0:s'"),
                                  {Txt(docTcId), Txt(name)});
}

// One procedure call per category, each for the document type 'REPOZIT2' that
// RegisterRepozitDocument writes to order_codes. An empty list makes no call, and categories left
// out of the list are not revoked here.
void AddRepozitRights(const QString& orderTypeId, const QStringList& categoryCodes)
{
    for (const QString& category : categoryCodes)
        ExecuteKeptCall(FormatText(QStringLiteral("call p_add_rights(p_doc_type => '%0:s', p_order_type_id => '%s', "
                                                  "p_doc_category_code => '%s')"),
                                   {QStringLiteral("REPOZIT2"), Txt(orderTypeId), Txt(category)}));
}

// Makes the list the descriptor's products in use. The list is flat, code and name in turn: {"A",
// "Shares", "B", "Bonds"} gives A and B. A product no longer listed keeps its row with in_use 'N',
// so what refers to it still finds its name.
void SetRepozitProductTypes(const QString& documentName, int orderDescId, const QStringList& products)
{
    // Checked before any SQL, as an odd count means a code without a name and would leave the
    // pairs after a gap shifted.
    if (products.size() % 2 != 0)
        throw Exception(FormatText(QStringLiteral("Неверно задан перечень продуктов для документа %s"), {documentName}));
    // Has to run ahead of the products: run after them, it would switch off the ones just listed.
    const QString unused =
        FormatText(QStringLiteral("update rpz2_product_type set in_use = 'N' where order_desc_id = %d "), {orderDescId});
    // Complete in itself, with the marking included, so it can stand in for the whole block.
    const auto oneByOne = [=] {
        ExecuteStatement(unused);
        // The insert does not write in_use, so a new row takes the column's default; an existing
        // one is set back to 'Y'. For a code listed twice the later name remains: "A", "x", "A",
        // "y" ends with y.
        for (qsizetype i = 0; i + 1 < products.size(); i += 2)
            ExecuteInsertOrUpdateFmt(
                QStringLiteral("insert into rpz2_product_type (order_desc_id, code, name) values (%d, '%s', '%s')"),
                {orderDescId, Txt(products[i]), Txt(products[i + 1])},
                QStringLiteral("update rpz2_product_type set name = '%s', in_use = 'Y' where order_desc_id = %d and code = '%s' "),
                {Txt(products[i + 1]), orderDescId, Txt(products[i])});
    };
    // Every product in one insert, which meets a product the descriptor has
    // on the key of descriptor and code and updates it instead, as the
    // product's own insert and update do; each proposed row draws its id as
    // each insert did. A code listed twice would be updated by its own
    // insert, which one insert cannot do: such a list goes one by one.
    QStringList rows;
    QSet<QString> codes;
    for (qsizetype i = 0; i + 1 < products.size(); i += 2) {
        // Emptying the rows is the signal for the one by one path below.
        if (codes.contains(products[i])) {
            rows.clear();
            break;
        }
        codes.insert(products[i]);
        rows << FormatText(QStringLiteral("(%d, '%s', '%s')"), {orderDescId, Txt(products[i]), Txt(products[i + 1])});
    }
    // An empty product list arrives here as well; the one by one path then does just the marking,
    // where the single insert would have no values.
    if (rows.isEmpty() || !ConflictClauseSkipsDuplicates()) {
        oneByOne();
        return;
    }
    // The marking and the insert travel as one block, in that order, so the listed products end up
    // with 'Y' and the others with 'N'.
    ExecuteOrKeepBlock(unused + QStringLiteral(";\ninsert into rpz2_product_type (order_desc_id, code, name) values ") +
                           rows.join(QStringLiteral(", ")) +
                           QStringLiteral(" on conflict (order_desc_id, code) do update set name = excluded.name, in_use = 'Y';"),
                       oneByOne);
}
