/*
 * Builds a new current version of a transit document from an existing one, for the same document
 * or another. The header row goes in first because its generated id keys the rest: the agreement
 * row, a copy of its file, and the detail rows that depend on the order type. Nothing here opens a
 * transaction, so a caller that needs all or nothing has to provide one.
 */
#include "documents/manager/TranzitVersions.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDataSet.h"
#include "documents/files/StoredFiles.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/transit/TranzitUtils.h"

#include <QStringList>

#include <memory>

namespace {

// The columns of the table that a copied row takes over.
QStringList CopiedColumns(const QString& tableName)
{
    // The version id is left out because the insert supplies the new one; licence_id is left to
    // the table. The name is lowered since callers pass mixed case such as "trzt_SubscrList".
    const std::unique_ptr<TKVBQuery> columns = OpenParamQuery(
        QStringLiteral("select column_name from information_schema.columns "
                       "where table_schema = current_schema() and table_name = lower(:P0) "
                       "and column_name not in ('tranzit_doc_id', 'licence_id') order by ordinal_position"),
        {tableName});
    QStringList names;
    for (columns->First(); !columns->Eof(); columns->Next())
        names << TSqlDataSet::QuoteIdent(columns->FBNS(QStringLiteral("column_name")));
    return names;
}

// The agreement row of the new version points at a copy of the old row's file.
void CopyAgreementFile(const QString& agreementTable, int oldTranzitDocId, int newTranzitDocId)
{
    const QVariant fileId = GetParamValue(
        QStringLiteral("select file_id from %1 where tranzit_doc_id = :P0").arg(agreementTable), {oldTranzitDocId});
    // Null stands both for no agreement row and for a row without a file; in either case there is
    // nothing to copy.
    if (fileId.isNull())
        return;
    const int copyId = CopyStoredFile(fileId.toInt(), true);
    // The new row must already exist and still holds the old file's id, so this has to follow
    // CopyTranzitRows.
    ExecParamSQL(QStringLiteral("update %1 set file_id = :P0 where tranzit_doc_id = :P1").arg(agreementTable),
                 {copyId, newTranzitDocId});
}

} // namespace

void CopyTranzitRows(const QString& tableName, int oldTranzitDocId, int newTranzitDocId)
{
    const QString columns = CopiedColumns(tableName).join(QStringLiteral(", "));
    // The same column string serves the insert and the select, so values cannot shift between
    // columns. The table name is spliced in and not bound, so it must come from the program. A
    // version without rows in the table adds none.
    ExecParamSQL(QStringLiteral("insert into %1 (tranzit_doc_id, %2) select :P0, %2 from %1 where tranzit_doc_id = :P1")
                     .arg(tableName, columns),
                 {newTranzitDocId, oldTranzitDocId});
}

int NewTranzitVersion(int SourceDocId, int TargetDocId, bool SwapSides)
{
    const int oldTranzitDocId = GetCurrentTranzitDocId(SourceDocId);
    // Raised before the first write.
    if (oldTranzitDocId < 0)
        throw Exception(QStringLiteral("Нет текущей версии транзитного документа (DocID=%1)").arg(SourceDocId));
    const QString orderType = GetOrderTypeId(SourceDocId);
    const QString agreementTable = GetAgreementTableByType(orderType);

    // Only the select list changes order; the insert list stays originator, recipient. When
    // swapping, a row from A to B therefore becomes one from B to A.
    const QString sides = SwapSides ? QStringLiteral("recipient_code, originator_code")
                                    : QStringLiteral("originator_code, recipient_code");
    // The statement inserts and returns the new id in one go, so the id need not be looked up
    // while two versions may be current.
    const int newTranzitDocId =
        GetParamValue(QStringLiteral("insert into tranzit_docs (doc_id, is_current, originator_code, recipient_code, "
                                     "contragent_code, mail_address, mail_type, store_in_kvb, encrypted, "
                                     "max_delivery_time, delivery_timed_out, order_desc_id, conversation_id, "
                                     "doc_version_id, transfer_agent_contract, doc_code) "
                                     "select :P0, 'Y', %1, contragent_code, null, null, 'Y', encrypted, "
                                     "max_delivery_time, delivery_timed_out, order_desc_id, conversation_id, "
                                     "doc_version_id, transfer_agent_contract, doc_code "
                                     "from tranzit_docs where tranzit_doc_id = :P1 returning tranzit_doc_id")
                          .arg(sides),
                      {TargetDocId, oldTranzitDocId}, {ftInteger, ftInteger}, true)
            .toInt();

    CopyTranzitRows(agreementTable, oldTranzitDocId, newTranzitDocId);
    CopyAgreementFile(agreementTable, oldTranzitDocId, newTranzitDocId);

    QStringList details;
    if (orderType == QLatin1String("4DLOTCH")) {
        details << QStringLiteral("rd_payments") << QStringLiteral("rd_owners");
    } else {
        details << QStringLiteral("trzt_agr_r_prop") << QStringLiteral("trzt_agr_c_prop");
        // Licences are copied for this agreement table alone, compared without case.
        if (agreementTable.compare(QLatin1String("trzt_SubscrList"), Qt::CaseInsensitive) == 0)
            details << QStringLiteral("licence");
    }
    for (const QString& table : details)
        CopyTranzitRows(table, oldTranzitDocId, newTranzitDocId);

    // A version made for another document leaves the source's version current; within one document
    // the old one is retired once everything has been copied.
    if (SourceDocId == TargetDocId)
        ExecParamSQL(QStringLiteral("update tranzit_docs set is_current = 'N' where tranzit_doc_id = :P0"),
                     {oldTranzitDocId});
    return newTranzitDocId;
}
