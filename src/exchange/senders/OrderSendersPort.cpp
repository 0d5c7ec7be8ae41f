/*
 * Serves the document side's sender port from the channel registry, so callers name a channel by
 * text and never hold a sender. The adapter keeps no state and forwards each call;
 * InstallOrderSendersPort has to run before the port is used.
 */
#include "exchange/senders/OrderSendersPort.h"

#include "core/Exceptions.h"
#include "documents/ports/OrderSenders.h"
#include "exchange/senders/DocSenders.h"
#include "exchange/senders/SendHandOver.h"

namespace {

class TRegistryOrderSenders final : public IOrderSenders
{
public:
    TFoundSender FindSenderForExchangeMethod() override
    {
        const TOrderSender* sender = ::FindSenderForExchangeMethod();
        if (!sender)
            return {};
        return {TransportTypeValue(sender->TransportType()), TransportTypeName(sender->TransportType())};
    }

    void PrepareSenderAndSend(const QString& channel, TDocumentCollection& DocToSend, const QStringList& FileList,
                              bool RepeatedSending, bool ACreateLock, bool ALockDocuments) override
    {
        SenderOfChannel(channel).PrepareSenderAndSend(DocToSend, FileList, RepeatedSending, ACreateLock,
                                                      ALockDocuments);
    }

    // The leading :: picks the free function; without it the method would call itself endlessly.
    void CollectDocsReadyToSend(TDocumentCollection& Docs) override { ::CollectDocsReadyToSend(Docs); }

    bool HasPendingHandOvers(const QString& channel) override { return HasHandOversOf(channel); }

private:
    static TOrderSender& SenderOfChannel(const QString& channel)
    {
        // Letter case is ignored. A channel whose name matches but has no registered sender ends
        // in the exception too, so callers always get a live reference.
        for (TZeltTransportType type : TSenderCollection::RegistrationOrder())
            if (TransportTypeValue(type).compare(channel, Qt::CaseInsensitive) == 0)
                if (TOrderSender* sender = TSenderCollection::Instance().Sender(type))
                    return *sender;
        throw Exception(QStringLiteral("Не найден отправитель для канала \"%1\"").arg(channel));
    }
};

} // namespace

void InstallOrderSendersPort()
{
    // Static because the port keeps a pointer to it after this function returns.
    static TRegistryOrderSenders senders;
    SetOrderSenders(&senders);
}
