/*
 * Fixes the order in which channels are tried and tests one against the ExchangeMethod parameter.
 * The parameter is asked for at every test, so no earlier answer is kept here.
 */
#include "exchange/ChannelSlots.h"

#include "core/settings/ParamStores.h"

const std::array<TZeltTransportType, kTransportTypeCount>& ChannelRegistrationOrder()
{
    static const std::array<TZeltTransportType, kTransportTypeCount> order = {
        TZeltTransportType::ttOutlook, TZeltTransportType::ttDir, TZeltTransportType::ttPOP3SMTP,
        TZeltTransportType::ttWeb};
    return order;
}

bool IsConfiguredExchangeMethod(TZeltTransportType type)
{
    return TransportTypeValue(type).compare(ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")),
                                            Qt::CaseInsensitive)
           == 0;
}
