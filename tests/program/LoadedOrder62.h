#pragma once

// An order 62 file taken in as a user loads one, by the document manager, with
// its header row opened as the owner-list editor reads it.

#include "TestDatabase.h"
#include "core/Exceptions.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "documents/manager/DocManager.h"

#include <QString>

#include <memory>

struct TLoadedOrder62
{
    int doc = 0;      // the new document; 0 when the file was refused
    QString failure;  // the manager's refusal
    std::unique_ptr<TKVBADOQuery> header; // the document's row of ol_order62
};

// The file loaded; the document is found by its number among the orders 62
// (descriptor 503).
inline TLoadedOrder62 LoadOrder62(const QSqlDatabase& db, const QString& file, const char* docNum)
{
    TLoadedOrder62 loaded;
    try {
        DocManager().LoadOrderFile(file);
    } catch (const Exception& e) {
        loaded.failure = e.message();
        return loaded;
    }
    loaded.doc = DatabaseTest::Scalar(db, QStringLiteral("select d.doc_id from documents d join orders o on "
                                                         "o.doc_id = d.doc_id where d.doc_num = '%1' and "
                                                         "o.order_desc_id = 503")
                                              .arg(QLatin1String(docNum)))
                     .toInt();
    if (loaded.doc != 0) {
        loaded.header = std::make_unique<TKVBADOQuery>(ThreadDU().prior());
        loaded.header->SetSQLText(QStringLiteral("select * from ol_order62 where doc_id = %1").arg(loaded.doc));
        loaded.header->Open();
    }
    return loaded;
}
