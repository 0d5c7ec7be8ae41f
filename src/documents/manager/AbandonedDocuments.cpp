/*
 * Erases a document that was created and then abandoned, and gives its number back to the counter,
 * in one transaction. EraseAbandonedDocument first reads what it needs to name the counter, then
 * empties the detail tables by kind of document, then the common rows, and last returns the
 * number. Deletes from detail tables mostly go through TolerantDelete, so a failure there is
 * logged and the work goes on; links and files are deleted directly, and an error there ends the
 * erasure. For transit documents the foreign keys in the database catalog are followed as well as
 * the fixed list.
 */
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/RepozitTables.h"
#include "documents/manager/DocNumberCounters.h"
#include "documents/ports/OwnerLists.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitUtils.h"

#include <QStringList>

#include <memory>

namespace {

// The detail tables of each kind of document, emptied by the document's id
// (transit documents by their current version's id).
const char* const kOrderTables[] = {
    "order_sec", "ankets", "o90_sections", "o07_payment_req", "o07_pay_req_sec", "order_doc_bases", "order18m_agr",
    "order18m_markup", "order3536_request_owner", "order3536_request", "order_emails", "order97_change_rule",
    "order97_swift_report", "encumbrances_bases", "encumbrances_reg_docs", "encumbrances", "iso_voting_details",
    "iso_address", "iso_rights_holder", "iso_instructions", "iso_related_instructions", "tax_order_details",
    "tax_related_orders", "order26_sec", "order18g_sec", "order94_depo_account_section", "order94_depo_account",
    "beneficiary_order_intermediaries", "beneficiary_order_beneficiaries", "order530_param_value_rel"};
// These are emptied by tranzit_doc_id, each after the rows that refer to it by foreign key.
const char* const kTranzitTables[] = {
    "trzt_agr_c_prop", "trzt_agr_r_prop", "tranzit_doc_agr_sell", "trzt_SubscrList", "pg_client_info",
    "pg_person_dtl_info", "pg_based_info", "pg_InstToDeliver", "pg_ReqForStatement", "ol_order62_rest",
    "pg_register_of_shareholders", "rd_payments", "rd_owners", "rc_credi_letter", "clc_di_liability",
    "clc_di_header", "rc_state_regime", "rc_rate", "rc_discount", "rc_resource", "rc_buyer_limit",
    "rc_credi_sec_code", "rc_max_sec_part", "rc_max_emit_part", "rc_credi_form", "rc_credi_mark",
    "rc_credi_mark_header", "pg_spa_reason", "pg_status_processing_advice", "pg_owners", "pg_ffm_issuer",
    "pg_ffm_email", "pg_ffm_phone", "pg_ffm_entity_reg_details", "pg_free_format_message",
    "tranzit_4fkotch_account_operations", "tranzit_4fkotch"};
const char* const kSpvbRepoTables[] = {"clc_rmm_basket_liability", "clc_basket_calc"};
// A fixed-format repository document's tables, and the table of the
// schema-driven generation's header.
QStringList RepozitTables()
{
    return RpzDocTables() + QStringList{QStringLiteral("rpz2_docs")};
}

// A delete whose failure (a table this database lacks, a row still referred
// to) is logged and passed over; the savepoint keeps the erasure's
// transaction usable after it.
void TolerantDelete(const QString& sql, const QVariantList& values)
{
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, wholly or to a savepoint. Setting one before each delete limits the loss to that
    // delete.
    ExecuteSQL(QStringLiteral("savepoint erase_detail"));
    try {
        // One integer type is declared, so the statement must take exactly one parameter, an
        // integer id, though it may use :P0 more than once.
        ExecParamSQL(sql, values, {ftInteger});
        ExecuteSQL(QStringLiteral("release savepoint erase_detail"));
    } catch (const Exception& e) {
        ExecuteSQL(QStringLiteral("rollback to savepoint erase_detail"));
        // Rolling back to a savepoint keeps it defined, so it is released as well; otherwise each
        // failed delete would leave one more behind until the transaction ends.
        ExecuteSQL(QStringLiteral("release savepoint erase_detail"));
        LogMsg(QStringLiteral("Удаление брошенного документа: ") + e.message());
    }
}

void EmptyTables(const QStringList& tables, const char* key, int id)
{
    for (const QString& table : tables)
        TolerantDelete(QStringLiteral("delete from %1 where %2 = :P0").arg(table, QLatin1String(key)), {id});
}

// The same work for the fixed arrays above, whose length is taken from their type.
template <std::size_t N>
void EmptyTables(const char* const (&tables)[N], const char* key, int id)
{
    for (const char* table : tables)
        TolerantDelete(QStringLiteral("delete from %1 where %2 = :P0").arg(QLatin1String(table), QLatin1String(key)),
                       {id});
}

// The foreign keys of one column that refer to the table, with the
// referring table and column and the column referred to.
struct TReferringKey
{
    QString table;
    QString column;
    QString referred;
};

QList<TReferringKey> ReferringKeys(const QString& table)
{
    QList<TReferringKey> keys;
    // Reads the PostgreSQL catalog. to_regclass yields NULL for a table that does not exist, so
    // such a table simply has no referring keys and raises nothing. Keys from a table to itself
    // are left out, which keeps the walk from entering the same table again at once, and keys of
    // several columns are left out because the condition built from them compares a single column.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select c.conrelid::regclass::text as child, a.attname as child_col, pa.attname as parent_col "
                       "from pg_constraint c "
                       "join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1] "
                       "join pg_attribute pa on pa.attrelid = c.confrelid and pa.attnum = c.confkey[1] "
                       "where c.contype = 'f' and c.confrelid = to_regclass(:P0) and c.conrelid <> c.confrelid "
                       "and cardinality(c.conkey) = 1 order by 1, 2"),
        {table});
    for (rows->First(); !rows->Eof(); rows->Next())
        keys.append({rows->FBNS(QStringLiteral("child")), rows->FBNS(QStringLiteral("child_col")),
                     rows->FBNS(QStringLiteral("parent_col"))});
    return keys;
}

// Empties, deepest first, every row that refers by a foreign key to the
// table's rows the condition selects (its one parameter the id), so that
// those rows can go: the formats add detail tables of their own, and a
// list kept by hand would miss the next one.
void EraseReferringRows(const QString& table, const QString& condition, int id, int depth = 0)
{
    // Tables may refer to each other in a circle, and this limit is what ends the walk then.
    // Levels 0 to 8 are handled; rows further down are left alone.
    if (depth > 8)
        return;
    for (const TReferringKey& key : ReferringKeys(table)) {
        // The condition nests one level deeper at each step but keeps its single :P0. From
        // tranzit_docs with "doc_id = :P0", a child that refers to it by tranzit_doc_id gets
        // "tranzit_doc_id in (select tranzit_doc_id from tranzit_docs where doc_id = :P0)", and
        // the child's own children get that whole text inside their subselect.
        const QString childCondition =
            QStringLiteral("%1 in (select %2 from %3 where %4)").arg(key.column, key.referred, table, condition);
        // The recursion must come before the delete: the children's rows are selected through this
        // table's rows, so once those are gone the subselect would find nothing.
        EraseReferringRows(key.table, childCondition, id, depth + 1);
        TolerantDelete(QStringLiteral("delete from %1 where %2").arg(key.table, childCondition), {id});
    }
}

void DeleteLinks(int docId)
{
    // The document may stand on either side of a link, so both columns are tested against the same
    // parameter.
    ExecParamSQL(QStringLiteral("delete from doc_doc where doc1_id = :P0 or doc2_id = :P0"), {docId}, {ftInteger});
}

// The document's files with their doc_file rows.
void DeleteDocFiles(int docId)
{
    // The ids are collected first and the query is closed with its block, so the deletes below do
    // not run while doc_file is still being read.
    QList<int> files;
    {
        const std::unique_ptr<TKVBQuery> rows =
            OpenParamQuery(QStringLiteral("select file_id from doc_file where doc_id = :P0"), {docId}, {ftInteger});
        for (rows->First(); !rows->Eof(); rows->Next())
            files << rows->FieldByName(QStringLiteral("file_id")).AsInteger();
    }
    for (int fileId : files) {
        // The link goes before the file, because it holds the file's id and would otherwise point
        // at a row already deleted.
        ExecParamSQL(QStringLiteral("delete from doc_file where doc_id = :P0 and file_id = :P1"), {docId, fileId},
                     {ftInteger, ftInteger});
        ExecParamSQL(QStringLiteral("delete from files where file_id = :P0"), {fileId}, {ftInteger});
    }
}

void EraseOrder(int docId)
{
    OwnerLists().DeleteFullOrder(docId);
    // The name of the table with the order's body is stored in the order's descriptor. It has to
    // be looked up while the orders row still exists, as that row leads to the descriptor.
    const std::unique_ptr<TKVBQuery> body = OpenParamQuery(
        QStringLiteral("select od.body_table from order_descriptors od, orders o "
                       "where o.doc_id = :P0 and od.order_desc_id = o.order_desc_id"),
        {docId}, {ftInteger});
    const QString bodyTable = body->Eof() ? QString() : body->FBNS(QStringLiteral("body_table")).trimmed();
    // An order without a descriptor or without a body table skips this step and goes on to the
    // shared detail tables.
    if (!bodyTable.isEmpty())
        TolerantDelete(QStringLiteral("delete from %1 where doc_id = :P0").arg(bodyTable), {docId});
    EmptyTables(kOrderTables, "doc_id", docId);
    DeleteLinks(docId);
}

void EraseTranzit(int docId)
{
    // Two ids are in use from here on: docId for the document as a whole and version for its
    // current version. The tables in kTranzitTables know only the version.
    const int version = GetCurrentTranzitDocId(docId);
    // The file's id is kept only in tranzit_doc_agr_sell for this purpose, and that table is
    // emptied further down, so it is read now.
    const QVariant agreementFile = GetParamValue(
        QStringLiteral("select file_id from tranzit_doc_agr_sell where tranzit_doc_id = :P0"), {version}, {ftInteger});
    if (!agreementFile.isNull())
        ExecParamSQL(QStringLiteral("delete from files where file_id = :P0"), {agreementFile}, {ftInteger});
    DeleteDocFiles(docId);
    OwnerLists().DeleteRegisterLists(docId);
    DeleteLinks(docId);
    ExecParamSQL(QStringLiteral("delete from person_reg_docs where person_id = :P0 and person_type in "
                                "('S', 'D', 'R', 'P')"),
                 {docId}, {ftInteger});
    // The registrar formats' addresses and contacts hang on the persons by
    // their ids alone.
    for (const char* table : {"pg_address", "pg_contact"})
        TolerantDelete(QStringLiteral("delete from %1 where person_dtl_id in (select person_dtl_id from "
                                      "pg_person_dtl_info where tranzit_doc_id = :P0)")
                           .arg(QLatin1String(table)),
                       {version});
    // Selecting by doc_id covers all versions of the document, not just the current one. The rows
    // of tranzit_docs themselves are not deleted by this call.
    EraseReferringRows(QStringLiteral("tranzit_docs"), QStringLiteral("doc_id = :P0"), docId);
    // The walk above reaches tables through declared foreign keys; this list also covers a table
    // that holds tranzit_doc_id without one. Rows already gone cost an empty delete.
    for (const char* table : kTranzitTables) {
        const QString name = QLatin1String(table);
        EraseReferringRows(name, QStringLiteral("tranzit_doc_id = :P0"), version);
        TolerantDelete(QStringLiteral("delete from %1 where tranzit_doc_id = :P0").arg(name), {version});
    }
}

} // namespace

void TDocManager::EraseAbandonedDocument(int DocId)
{
    InThreadTransaction([&] {
        // The number, kind and format are read before anything is deleted, since they are found
        // through the document's own rows and are needed at the end to name the counter.
        const QString number = GetDocNum(DocId);
        const TDocType kind = GetDocType(DocId);
        // Every kind's format, through the view that knows them all.
        const std::unique_ptr<TKVBQuery> format = OpenParamQuery(
            QStringLiteral("select d.order_desc_id, od.order_type_id from doc_order_desc d "
                           "left join order_descriptors od on od.order_desc_id = d.order_desc_id where d.doc_id = :P0"),
            {DocId}, {ftInteger});
        const QString orderType = format->FBNS(QStringLiteral("order_type_id"));
        const int descId = format->FieldByName(QStringLiteral("order_desc_id")).AsInteger();
        // The extended type depends on both the kind and the order type, and it helps to choose
        // the counter below.
        const TDocTypeExt ext = GetDocTypeExt(kind, orderType);
        switch (kind) {
        case dtOrder:
        // A pattern is stored in the same tables as an order and is erased in the same way.
        case dtPattern:
            EraseOrder(DocId);
            break;
        case dtTranzit:
            EraseTranzit(DocId);
            break;
        case dtSpvbRepo:
            EmptyTables(kSpvbRepoTables, "doc_id", DocId);
            break;
        case dtRepozit:
        case dtRepozit2:
            DeleteDocFiles(DocId);
            EmptyTables(RepozitTables(), "doc_id", DocId);
            break;
        // Other kinds have no detail tables to empty here and go straight on to the common rows.
        default:
            break;
        }
        // The common rows go after the details, which are found by the document's id.
        DeleteDocumentRows(DocId);
        const QString counter = DocNumberCounter(TNumberUse::GiveBack, kind, ext, descId);
        // Without a counter the number cannot be returned. The exception leaves the transaction's
        // body, so the deletes above do not stand while the number stays used.
        if (counter.isEmpty())
            throw Exception(QStringLiteral("Не удалось откатить нумератор для документа [%1, %2]")
                                .arg(DocTypeToCode(kind), orderType));
        GetCounterList()->RollbackCounter(counter, number);
    });
}
