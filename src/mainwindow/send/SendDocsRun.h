#pragma once

#include "documents/ports/OrderSenders.h"
#include "documents/rows/DocumentCollection.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;
class TKVBQuery;

// The statement of the send window's list: every working document queued
// for sending, the very set the send run is handed, those without an order
// descriptor shown by their kind's code.
QString SendDocsListSQL();
// "Отправка документов в КВБ", a blank, and the channel's name in brackets
// when a sender is found.
QString SendDocsCaption(const TFoundSender& sender);

// What the send window decides, apart from its widgets: the list, the batch
// and the sender read when it opens, and the send run.
class TSendDocsRun
{
public:
    explicit TSendDocsRun(const QSqlDatabase& connection);
    ~TSendDocsRun();

    // Reads SYS/EXT_SIGN_SEND, opens the list, collects the batch and finds
    // the sender of the configured channel.
    void Open();

    TKVBQuery& Orders() { return *qOrders; }
    // The list has a row: the send switch is checked and enabled.
    bool HasOrders() const;
    // The channel holds packages of an earlier run not placed yet: a send
    // with nothing new still runs, to place them.
    bool HasPendingHandOvers() const { return FPendingHandOvers; }
    QString Caption() const { return SendDocsCaption(FSender); }
    TDocumentCollection& DocToSend() { return FDocToSend; }

    // The send run. Without sendOrders the batch is dropped; with nothing to
    // send and no package pending, or no sender for the configured channel, it warns and answers
    // False (the window stays open). Otherwise the sender runs with the lock
    // flag on and document locks off while TestMessages holds testMessage
    // (never written to the settings file), and the answer is True (the
    // window closes). An exception of the run passes on.
    bool Send(bool sendOrders, bool testMessage);

private:
    std::unique_ptr<TKVBQuery> qOrders;
    TDocumentCollection FDocToSend;
    QStringList FFileList;
    TFoundSender FSender;
    bool FPendingHandOvers = false;
};

// The help text of the send window.
QString SendDocsHelpText();
