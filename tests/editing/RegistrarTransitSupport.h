#pragma once

#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "editing/ports/OpenDocParam.h"

#include "DialogAnswers.h"
#include "EditingTestSupport.h"
#include "ProgramLogCapture.h"

#include <memory>

// A registrar's transit document on the program's copy of the current
// database, made by the test: new rows take their keys from the program's
// counters (which log what they reserve) and the document is the one open in
// the edit window.
class TransitDocumentTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_log.Start();
        m_connections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_connections.get());
    }

    void TearDown() override
    {
        FreeCounterList();
        m_connections.reset();
        m_log.Stop();
        EditingDatabaseTest::TearDown();
    }

    struct TransitDoc
    {
        int docId;
        int tranzitId;
    };

    // A new transit document in edit: its document and transit ids.
    TransitDoc InsertTransitDoc()
    {
        const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                                "10:00:00', 'TRANZIT', '1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                              .toInt();
        const int tranzitId =
            Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                  "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') returning tranzit_doc_id")
                       .arg(docId))
                .toInt();
        return {docId, tranzitId};
    }

private:
    ProgramLogCapture m_log;
    std::unique_ptr<TConnectionCollection> m_connections;
    OpenDocument m_document{QStringLiteral("KVB000000000")};
};

// The lists of a registrar's transit document: the test makes its transit
// documents with their free-format message bodies, and every question is
// answered by the test.
class RegistrarTransitTest : public TransitDocumentTest
{
protected:
    void SetUp() override
    {
        TransitDocumentTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GetOpenDocParam().SetPBNS(QStringLiteral("SchemaType"), QStringLiteral("PARTAD_RCI"));
        GetOpenDocParam().SetPBNS(QStringLiteral("Version"), QStringLiteral("FCDR_17_02"));
    }

    // A new transit document with an empty free-format message body; its transit id.
    int NewTransitDoc()
    {
        const int tranzitId = InsertTransitDoc().tranzitId;
        Exec(QStringLiteral("insert into pg_free_format_message (tranzit_doc_id, message_type) values (%1, '000')")
                 .arg(tranzitId));
        return tranzitId;
    }

    // The rows of a table of the transit documents, in the order of the key,
    // opened in batch mode as the pages open them.
    std::unique_ptr<TKVBBatchQuery> Rows(const QString& table, const QString& key, const QList<int>& tranzitIds)
    {
        QStringList ids;
        for (int id : tranzitIds)
            ids << QString::number(id);
        auto q = std::make_unique<TKVBBatchQuery>(db());
        q->SetLockType(ltBatchOptimistic);
        q->SetKeyFields(key);
        q->SetSQLText(QStringLiteral("select * from %1 where tranzit_doc_id in (%2) order by %3")
                          .arg(table, ids.join(QLatin1Char(',')), key));
        q->Open();
        return q;
    }

    // A field's values over the rows, in their order.
    static QStringList Column(TDataSet& rows, const QString& field)
    {
        QStringList values;
        for (rows.First(); !rows.Eof(); rows.Next())
            values << rows.FieldByName(field).AsString();
        rows.First();
        return values;
    }

    RecordingMessageService messages;

private:
    ScopedMessageService m_messageScope{messages};
};
