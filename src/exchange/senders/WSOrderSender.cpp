/*
 * Uploads the packages one by one through the thread's web service client, with a hand-over for
 * each.
 */
#include "exchange/senders/WSOrderSender.h"

#include "exchange/senders/SendAttempts.h"
#include "exchange/web/SoapLayer.h"
#include "exchange/web/WSUtils.h"

TWSOrderSender::TWSOrderSender() : TOrderSender(TZeltTransportType::ttWeb) {}

void TWSOrderSender::Sending(const QStringList& Files)
{
    TOrderSender::Sending(Files);
    for (const QString& package : Files)
        TransmitHandedOver({package}, [&] {
            // The count starts anew for each package, so one that needed three attempts leaves the
            // next its full three.
            SendWithAttempts(QStringLiteral("Попытка отправки по web-каналу %d из %d..."),
                             IsFailureOf<ESOAPHTTPException>, [&] { GetWebService().SendPackage(package); });
        });
}
