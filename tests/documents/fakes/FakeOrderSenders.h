#pragma once

#include "documents/ports/OrderSenders.h"
#include "documents/rows/DocumentCollection.h"

#include <QList>
#include <QStringList>

#include <functional>

// Installs itself for its life. Answers the configured sender (none by
// default), collects the documents given, and records every send run with
// what it was handed; onSend runs inside the run (a test raises there).
class FakeOrderSenders final : public IOrderSenders
{
public:
    struct SendRun
    {
        QString channel;
        QList<int> docIds;
        QStringList files;
        bool repeatedSending;
        bool createLock;
        bool lockDocuments;
    };

    FakeOrderSenders() : m_previous(SetOrderSenders(this)) {}
    ~FakeOrderSenders() override { SetOrderSenders(m_previous); }

    TFoundSender FindSenderForExchangeMethod() override { return sender; }
    void PrepareSenderAndSend(const QString& channel, TDocumentCollection& DocToSend, const QStringList& FileList,
                              bool RepeatedSending, bool ACreateLock, bool ALockDocuments) override
    {
        SendRun run{channel, {}, FileList, RepeatedSending, ACreateLock, ALockDocuments};
        for (int i = 0; i < DocToSend.Count(); ++i)
            run.docIds << DocToSend[i].DocId();
        runs << run;
        if (onSend)
            onSend();
    }
    void CollectDocsReadyToSend(TDocumentCollection& Docs) override
    {
        Docs.Clear();
        for (const auto& [docId, kind] : readyDocs)
            Docs.Add(docId, kind);
    }

    bool HasPendingHandOvers(const QString&) override { return pendingHandOvers; }

    TFoundSender sender;
    QList<std::pair<int, TDocType>> readyDocs;
    bool pendingHandOvers = false;
    QList<SendRun> runs;
    std::function<void()> onSend;

private:
    IOrderSenders* m_previous;
};
