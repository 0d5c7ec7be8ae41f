/*
 * Fills the database rows of a copied document whose target id the caller has already chosen. For
 * an order the orders row is cloned first, then given its new number and dates, and the body
 * follows, either through the registered unloader or through stored statements, detail routines
 * and the securities. A transit document instead gets a new version, and its body is copied
 * between version ids and not document ids. The steps build on rows written by earlier ones, so
 * they rely on the caller's transaction to succeed or vanish together.
 */
#include "documents/manager/OrderCopies.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/text/MiscUtil.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/lookups/StoredTexts.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/manager/OrderDetailCopies.h"
#include "documents/manager/TranzitVersions.h"
#include "documents/ports/UnloaderRegistry.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/transit/TranzitUtils.h"

#include <memory>

namespace {

// The copy's orders row takes the number, today and the type's expiry.
void RestampOrder(int target, const QString& number, const QString& orderType)
{
    // Creation and execution both take today's midnight; only the expiry carries the end of a day.
    const QDateTime today(Today(), QTime(0, 0));
    ExecParamSQL(QStringLiteral("update orders set contr_d_id = :P0, createdate = :P1, execute_dt = :P2, "
                                "expirat_dt = :P3 where doc_id = :P4"),
                 {number, today, today, NewOrderExpiry(orderType), target},
                 {ftString, ftDateTime, ftDateTime, ftDateTime, ftInteger});
}

// The descriptor's copy statements in their order: the first names the body
// table and both documents, every later one the two documents.
void RunCopyStatements(int source, int target, int orderDescId)
{
    struct TStatement
    {
        QString Text;
        QString BodyTable;
    };
    QList<TStatement> statements;
    {
        // The statements are gathered in a list and the query is closed at the end of this block,
        // before the first of them runs.
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
            QStringLiteral("select sqls.sql_id, sqls.sql_str, od.body_table from sqls, sql_descriptors sd, order_descriptors od "
                           "where od.order_desc_id = :P0 and sd.order_desc_id = od.order_desc_id "
                           "and sd.sql_type = 'CPY' and sd.sql_id = sqls.sql_id order by sd.num"),
            {orderDescId}, {ftInteger});
        // Every copy statement is checked before the first of them runs.
        for (rows->First(); !rows->Eof(); rows->Next())
            statements << TStatement{CheckStoredTextWritten({TStoredTextKind::Statement, rows->FBNS(QStringLiteral("sql_id"))},
                                                            rows->FieldByName(QStringLiteral("sql_str")).Value())
                                         .toString(),
                                     rows->FBNS(QStringLiteral("body_table"))};
    }
    // With source 5, target 9 and body table "b", the first statement is filled with b, 9, b, 5
    // and each later one with 9, 5. The order by sd.num therefore decides which statement gets the
    // table name.
    bool first = true;
    for (const TStatement& statement : statements) {
        // The ids are numbers and the body table a name from the descriptor.
        const QVariantList args = first ? QVariantList{statement.BodyTable, target, statement.BodyTable, source}
                                        : QVariantList{target, source};
        ExecuteSQLFmt(statement.Text, args);
        first = false;
    }
}

} // namespace

// The descriptor is the caller's, not the source row's, and created_by becomes the logged-in user.
void CopyOrderRowAsNew(int source, int target, const QString& number, const QString& orderType, int orderDescId)
{
    ExecParamSQL(QStringLiteral("insert into orders (doc_id, deposit_c, contrag_c, contr_d_id, createdate, execute_dt, "
                                "expirat_dt, ord_stat, order_desc_id, created_by) select :P0, deposit_c, contrag_c, "
                                "contr_d_id, createdate, execute_dt, expirat_dt, ord_stat, :P1, :P2 "
                                "from orders where doc_id = :P3"),
                 {target, orderDescId, LoggedInUserId(), source}, {ftInteger, ftInteger, ftInteger, ftInteger});
    // The insert carried over the source's number and dates; this replaces them, so it has to
    // follow the insert.
    RestampOrder(target, number, orderType);
    UnloaderRegistry().CopyBody(orderDescId, source, source, target);
}

void CopyOrderBody(int source, int target, const QString& number, const QString& orderType, int orderDescId)
{
    ExecParamSQL(QStringLiteral("insert into orders (doc_id, deposit_c, contrag_c, contr_d_id, createdate, execute_dt, "
                                "expirat_dt, ord_stat, order_desc_id) select :P0, deposit_c, contrag_c, contr_d_id, "
                                "createdate, execute_dt, expirat_dt, ord_stat, :P1 from orders where doc_id = :P2"),
                 {target, orderDescId, source}, {ftInteger, ftInteger, ftInteger});
    RestampOrder(target, number, orderType);
    // Type 62 skips the unloader even when one is registered, and takes the statements and its own
    // detail routine. For other types a found unloader copies the whole body, and the return keeps
    // the detail and order_sec rows from being copied here as well.
    if (orderType != QLatin1String("62") && UnloaderRegistry().FindByOrderType(orderDescId, source)) {
        UnloaderRegistry().CopyBody(orderDescId, source, source, target);
        return;
    }
    RunCopyStatements(source, target, orderDescId);
    CopyOrderDetails(orderType, source, target);
    // The key order_sec_id is not among the inserted columns; sorting by it puts the copies in
    // following the source's order.
    ExecParamSQL(QStringLiteral("insert into order_sec (doc_id, sec_dir, sec_code, quantity, depo_acc_c, discount_i, "
                                "discount_o, max_cost, section_code, sec_id, sec_section_id, certificate, field_value, "
                                "field_code, sec_exposure_num, discount, sec_reg_no, sec_obligation_type, "
                                "price_types_priority) select :P0, sec_dir, sec_code, quantity, depo_acc_c, "
                                "discount_i, discount_o, max_cost, section_code, sec_id, sec_section_id, certificate, "
                                "field_value, field_code, sec_exposure_num, discount, sec_reg_no, sec_obligation_type, "
                                "price_types_priority from order_sec where doc_id = :P1 order by order_sec_id"),
                 {target, source}, {ftInteger, ftInteger});
}

void CopyTranzitDoc(int source, int target, const QString& orderType, int orderDescId)
{
    const QString originator =
        GetParamValue(QStringLiteral("select originator_code from tranzit_docs where is_current = 'Y' and doc_id = :P0"),
                      {source}, {ftInteger})
            .toString();
    // A document of our own keeps its sides, and so does any of type ttFMQ. Without a current
    // version the originator reads as empty, which differs from a non-empty own code and so asks
    // for a swap.
    const bool swap = originator != GetOwnCode() && GetTranzitDocType(orderType) != ttFMQ;
    // Has to come first: the updates below and the lookup of the target's current version work on
    // the row it makes.
    NewTranzitVersion(source, target, swap);

    // The deadline keeps its distance from the document's date, counted from today.
    QVariant deadline;
    {
        const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
            QStringLiteral("select t.max_delivery_time, d.doc_date from tranzit_docs t, documents d "
                           "where d.doc_id = t.doc_id and d.doc_id = :P0 and t.is_current = 'Y'"),
            {source}, {ftInteger});
        // No current version of the source: the deadline becomes today at midnight.
        if (row->Eof()) {
            deadline = QDateTime(Today(), QTime(0, 0));
        } else if (!row->FieldByName(QStringLiteral("max_delivery_time")).Value().isNull()) {
            const QDate until = row->FieldByName(QStringLiteral("max_delivery_time")).Value().toDateTime().date();
            const QDate from = row->FieldByName(QStringLiteral("doc_date")).Value().toDateTime().date();
            // A document of 1 March due on 4 March, copied on 10 March, is due on 13 March. A
            // deadline before the document's date keeps its negative distance, and a null document
            // date counts as distance 0, which gives today.
            deadline = QDateTime(Today().addDays(from.daysTo(until)), QTime(0, 0));
        } else {
            // A source without a deadline passes that on: a null that still has the date-time type
            // for the binding.
            deadline = QVariant(QMetaType::fromType<QDateTime>());
        }
    }
    ExecParamSQL(QStringLiteral("update tranzit_docs set conversation_id = :P0 where doc_id = :P1"),
                 {NewGuidString(), target}, {ftString, ftInteger});
    ExecParamSQL(QStringLiteral("update tranzit_docs set max_delivery_time = :P0 where doc_id = :P1"),
                 {deadline, target}, {ftDateTime, ftInteger});

    // The agreement table and the body are keyed by the version, not by the document, so both
    // current version ids are needed.
    const int sourceVersion = GetCurrentTranzitDocId(source);
    const int targetVersion = GetCurrentTranzitDocId(target);
    ExecParamSQL(QStringLiteral("update %1 set agreed = 'N' where tranzit_doc_id = :P0")
                     .arg(GetAgreementTableByType(orderType)),
                 {targetVersion}, {ftInteger});
    // The descriptor is looked up with the source's document id, while the rows are copied from
    // version to version.
    UnloaderRegistry().CopyBody(orderDescId, source, sourceVersion, targetVersion);
}
