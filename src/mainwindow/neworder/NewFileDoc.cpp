/*
 * Carries one new file document from its number to its rows and back. Start takes the number and
 * date, Create writes the rows with them and keeps the two ids, and Rollback uses those ids and
 * the number to undo it all. The calls depend on that order; RollBackCount alone is enough while
 * Create has written nothing.
 */
#include "mainwindow/neworder/NewFileDoc.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"

#include <memory>

namespace {

const char kCounter[] = "FILES_NUM";

} // namespace

void TNewFileDoc::Start()
{
    FDocId = -1;
    FDescId = -1;
    FDate = Clock::now().date();
    FNumber = GetCounterList()->GetCounter(QLatin1String(kCounter));
}

QString TNewFileDoc::TypeListSql()
{
    return QStringLiteral("select\r\n  oc.order_type_id,\r\n  oc.order_name\r\nfrom\r\n  order_codes as oc\r\n"
                          "  inner join order_descriptors as od on oc.order_type_id = od.order_type_id\r\n"
                          "  join v_users_doc_rights doc_rights on doc_rights.order_type_id = od.order_type_id "
                          "and doc_rights.doc_type = oc.doc_type\r\nwhere\r\n  od.isactive = 'Y' \r\n"
                          "  and oc.doc_type = 'FILES' \r\norder by oc.order_type_id");
}

QString TNewFileDoc::FirstType()
{
    const std::unique_ptr<TKVBQuery> types = OpenParamQuery(TypeListSql(), {});
    return types->Eof() ? QString() : types->Fields(0).AsString().trimmed();
}

void TNewFileDoc::Create(const QString& orderType)
{
    int docId = -1;
    int descId = -1;
    InThreadTransaction([&] {
        docId = CreateDocument(QDateTime(FDate, QTime(0, 0)), dtFiles, FNumber, TDocStatus::dsEdit, false, true);
        descId = GetActiveOrderDescId(orderType);
        ExecParamSQL(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (:P0, :P1)"),
                     {docId, descId});
    });
    // The ids reach the fields after the transaction has ended, so a Create that raises leaves
    // both at the -1 set by Start.
    FDocId = docId;
    FDescId = descId;
}

void TNewFileDoc::RollBackCount()
{
    GetCounterList()->RollbackCounter(QLatin1String(kCounter), FNumber);
}

void TNewFileDoc::Rollback()
{
    InThreadTransaction([&] {
        // The tie goes before the document it refers to, in the same transaction.
        ExecParamSQL(QStringLiteral("delete from document_file where doc_id = :P0 and order_desc_id = :P1"),
                     {FDocId, FDescId});
        DeleteDocumentRows(FDocId);
    });
    // Runs after the deletes have gone through, so a failed delete does not free a number whose
    // document remains.
    RollBackCount();
}
