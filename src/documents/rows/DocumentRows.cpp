/*
 * Reads and writes the documents row of a document, turning its stored codes into enum values and
 * back. Single-column readers go through DocumentColumn, which opens the shared query and raises
 * for a missing document; the enum readers decode what the code readers return. Changes of the two
 * status columns go through ChangeStateColumn, inside a transaction that also covers the journal
 * row. Since the readers share one query per thread, a value must be taken out of it before the
 * next reader runs.
 */
#include "documents/rows/DocumentRows.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "documents/lookups/BoundValues.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/rows/ChangeLog.h"

namespace {

QString YesNo(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// One column of the document's documents row, on the shared reading query.
QVariant DocumentColumn(int docId, const char* column)
{
    // The column name is spliced into the text because a bound parameter can stand only for a
    // value; the callers here pass literals. The id is bound.
    TKVBQuery& query =
        OpenHelperQuery(QStringLiteral("select %1 from documents where doc_id = :P0").arg(QLatin1String(column)),
                        {docId});
    // Checked before the column is read, so a missing document raises instead of coming back as an
    // empty value.
    CheckDocFound(docId);
    return query.FieldValueZ(QLatin1String(column));
}

// Journals the change of a state column from the old code to the new one and
// writes the column; the caller's transaction makes it all or nothing.
void ChangeStateColumn(int docId, const char* column, const QString& oldCode, const QString& newCode,
                       const char* event)
{
    AddChangeLog(docId, LoggedInUserId(), QLatin1String(event), oldCode, newCode);
    ExecParamSQL(QStringLiteral("update documents set %1 = :P0 where doc_id = :P1").arg(QLatin1String(column)),
                 {newCode, docId});
}

} // namespace

int CreateDocument(const QDateTime& docDate, TDocType kind, const QString& docNum, TDocStatus status,
                   bool docRead, bool userCreated)
{
    TKVBQuery query(ThreadDU().prior());
    query.SetSQLText(QStringLiteral(
        "insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read, user_created) "
        "values (:p_doc_date, :p_doc_type, :p_doc_num, :p_doc_status, 'WORK', :p_doc_read, :p_user_created) "
        "returning doc_id"));
    query.ParamByName(QStringLiteral("p_doc_date")).Value = DateTimeOrNull(docDate);
    query.ParamByName(QStringLiteral("p_doc_type")).Value = DocTypeToCode(kind);
    query.ParamByName(QStringLiteral("p_doc_num")).Value = docNum;
    query.ParamByName(QStringLiteral("p_doc_status")).Value = DocStatusToCode(status);
    query.ParamByName(QStringLiteral("p_doc_read")).Value = YesNo(docRead);
    query.ParamByName(QStringLiteral("p_user_created")).Value = YesNo(userCreated);
    // The returning clause makes the insert yield a row, which is why the query is opened like a
    // select and then read for the new id.
    query.Open();
    return query.FBNI(QStringLiteral("doc_id"));
}

void SetDocStatus(int docId, TDocStatus status)
{
    InThreadTransaction([&] {
        // The old code is read while the arguments are built, before ChangeStateColumn writes;
        // after the update it would equal the new one. For a missing document this read raises
        // first, so no journal row is written.
        ChangeStateColumn(docId, "doc_status", GetDocStatusCode(docId), DocStatusToCode(status),
                          ChangeLogEvent::ChangeStatus);
    });
}

void SetDocKeepStatus(int docId, TDocKeepStatus keepStatus)
{
    InThreadTransaction([&] {
        ChangeStateColumn(docId, "keep_status", GetDocKeepStatusCode(docId), DocKeepStatusToCode(keepStatus),
                          ChangeLogEvent::ChangeKeepStatus);
    });
}

void SetDocRead(int docId, bool read)
{
    // A missing document is refused before anything is written: a journal row
    // about a document that does not exist would be a lie.
    const QString stored = DocumentColumn(docId, "doc_read").toString();
    const QString wanted = YesNo(read);
    // The stored text is compared: "Y" with read = true ends here without a journal row. A null
    // mark reads as an empty text, equals neither code and is therefore written.
    if (stored == wanted)
        return;
    InThreadTransaction([&] {
        ExecParamSQL(QStringLiteral("update documents set doc_read = :P0 where doc_id = :P1"), {wanted, docId});
        AddChangeLog(docId, LoggedInUserId(), QLatin1String(ChangeLogEvent::ChangeDocRead), wanted);
    });
}

void DeleteDocumentRows(int docId)
{
    // documents stands last, so the rows carrying its doc_id go before the row itself. A table
    // without rows for the id simply deletes nothing, so the list needs no check of the document's
    // kind.
    static const char* const tables[] = {"tax_deduction_change_order", "orders", "tranzit_docs", "repozit_docs",
                                         "rpz2_docs", "doc_file", "documents"};
    InThreadTransaction([&] {
        for (const char* table : tables)
            ExecParamSQL(QStringLiteral("delete from %1 where doc_id = :P0").arg(QLatin1String(table)), {docId});
    });
}

TDocState GetDocState(int docId)
{
    // One statement fetches the three columns, so they come from the same reading of the row; with
    // three separate readers a change could fall in between.
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select doc_type, doc_status, keep_status from documents where doc_id = :P0"), {docId});
    CheckDocFound(docId);
    TDocState state;
    state.doc_type = DocTypeFromCode(query.FBNS(QStringLiteral("doc_type")));
    state.doc_status = DocStatusFromCode(query.FBNS(QStringLiteral("doc_status")));
    state.doc_keep_status = DocKeepStatusFromCode(query.FBNS(QStringLiteral("keep_status")));
    return state;
}

QString GetDocTypeCode(int docId)
{
    return DocumentColumn(docId, "doc_type").toString();
}

TDocType GetDocType(int docId)
{
    return DocTypeFromCode(GetDocTypeCode(docId));
}

QString GetDocStatusCode(int docId)
{
    return DocumentColumn(docId, "doc_status").toString();
}

TDocStatus GetDocStatus(int docId)
{
    return DocStatusFromCode(GetDocStatusCode(docId));
}

QString GetDocKeepStatusCode(int docId)
{
    return DocumentColumn(docId, "keep_status").toString();
}

TDocKeepStatus GetDocKeepStatus(int docId)
{
    return DocKeepStatusFromCode(GetDocKeepStatusCode(docId));
}

QString GetDocStatusDescription(int docId)
{
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select ds.description from documents as d "
                                                      "inner join doc_status as ds on d.doc_status = ds.doc_status "
                                                      "where d.doc_id = :P0"),
                                       {docId});
    CheckDocFound(docId);
    return query.FBNS(QStringLiteral("description"));
}

QString GetDocTypeDescription(TDocType kind)
{
    TKVBQuery& query =
        OpenHelperQuery(QStringLiteral("select description from doc_types where doc_type = :P0"), {DocTypeToCode(kind)});
    return query.IsEmpty() ? QStringLiteral("-1") : query.FBNS(QStringLiteral("description"));
}

QString GetDocNum(int docId)
{
    return DocumentColumn(docId, "doc_num").toString();
}

QDateTime GetDocDate(int docId)
{
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select doc_date from documents where doc_id = :P0"), {docId});
    CheckDocFound(docId);
    return query.FBND(QStringLiteral("doc_date"));
}

QString GetTranzitDocCode(int docId)
{
    // Only the first row is read, so the sort order picks the version: of the ids 5, 6 and 7 with
    // 6 current it is 6, and with none current it is 7, the highest id.
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select doc_code from tranzit_docs where doc_id = :P0 "
                                                      "order by is_current desc, tranzit_doc_id desc"),
                                       {docId});
    CheckDocFound(docId);
    return query.FBNS(QStringLiteral("doc_code"));
}
