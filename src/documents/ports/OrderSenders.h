#pragma once

#include "core/Exceptions.h"

#include <QString>
#include <QStringList>

class TDocumentCollection;

// A registered sender: its channel and the channel's name shown to the user
// ("по электронной почте", "через папки", "через веб-канал"); empty when none.
struct TFoundSender
{
    QString channel;
    QString displayName;
    bool Found() const { return !channel.isEmpty(); }
};

// A send run that committed (its documents count as sent) while a package
// could not be delivered after the commit: the message names each such
// package and why; the next run delivers it once the obstacle is gone.
class EDeliveryError : public Exception
{
public:
    using Exception::Exception;
};

// The exchange's send run as the send window and the document manager use
// it, so that they never include a channel. A sender is named by its channel
// ("MAPI", "pop3smtp", "CommFolders", "web"). The exchange installs it at
// start; until then no sender is found and every other call fails naming what
// is missing.
class IOrderSenders
{
public:
    virtual ~IOrderSenders() = default;
    // The registered sender whose channel the setting ExchangeMethod names
    // (ignoring case); not found when there is none.
    virtual TFoundSender FindSenderForExchangeMethod() = 0;
    // One send run of the channel's sender: DocToSend keeps the documents
    // sent; FileList is sent as it is with RepeatedSending; ACreateLock takes
    // the sender lock for the run, ALockDocuments a lock on every document.
    // Raises after rolling its transaction back; raises EDeliveryError after
    // its commit when a package could not be delivered.
    virtual void PrepareSenderAndSend(const QString& channel, TDocumentCollection& DocToSend,
                                      const QStringList& FileList, bool RepeatedSending, bool ACreateLock,
                                      bool ALockDocuments) = 0;
    // Empties the collection and fills it with every document in SEND kept in
    // WORK, of any kind, each with its kind.
    virtual void CollectDocsReadyToSend(TDocumentCollection& Docs) = 0;
    // Whether the channel holds hand-overs of committed runs not settled yet
    // (a package that could not be placed, say): the channel's next run
    // places or settles them, even with nothing new to send.
    virtual bool HasPendingHandOvers(const QString& channel) = 0;
};

// The warning when no sender is registered for the setting ExchangeMethod,
// naming the setting's value.
QString NoSenderForExchangeMethodText();

// The installed senders, or the stand-in that fails.
IOrderSenders& OrderSenders();
// Installs the senders (null: none) and returns the ones installed before.
// The caller keeps ownership and keeps them alive while they are installed.
IOrderSenders* SetOrderSenders(IOrderSenders* senders);
