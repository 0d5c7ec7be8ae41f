/*
 * Gives access to the installed send subsystem and builds the warning for an exchange method
 * without a sender. With nothing installed, the two queries give harmless empty answers, while
 * sending and collecting throw.
 */
#include "documents/ports/OrderSenders.h"

#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingOrderSenders final : public IOrderSenders
{
public:
    // Without the exchange no sender is registered.
    TFoundSender FindSenderForExchangeMethod() override { return {}; }
    void PrepareSenderAndSend(const QString&, TDocumentCollection&, const QStringList&, bool, bool, bool) override
    {
        // The method name fills %1 in the message, so the error tells which call was attempted.
        Missing(QStringLiteral("PrepareSenderAndSend"));
    }
    void CollectDocsReadyToSend(TDocumentCollection&) override { Missing(QStringLiteral("CollectDocsReadyToSend")); }
    // Without the exchange nothing was ever handed over.
    bool HasPendingHandOvers(const QString&) override { return false; }

private:
    [[noreturn]] static void Missing(const QString& what)
    {
        throw Exception(QStringLiteral("Отправка документов (%1) не подключена к программе").arg(what));
    }
};

MissingOrderSenders gMissing_OrderSenders;
TPortSlot<IOrderSenders> gSlot_OrderSenders(gMissing_OrderSenders);

} // namespace

QString NoSenderForExchangeMethodText()
{
    // The setting is read at each call, so the text shows its current value, for example "web"
    // between the quotes.
    return QStringLiteral("Не найден канал отправки для способа обмена \"%1\"")
        .arg(ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")));
}

IOrderSenders& OrderSenders()
{
    return gSlot_OrderSenders.Get();
}

IOrderSenders* SetOrderSenders(IOrderSenders* senders)
{
    return gSlot_OrderSenders.Set(senders);
}
