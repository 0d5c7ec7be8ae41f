/*
 * Fills the sender registry and finds the channel senders in it again by transport type.
 * InstallChannelSenders has to run before the lookups, which hand out plain pointers to objects
 * the registry owns.
 */
#include "exchange/senders/ChannelSenders.h"

#include "exchange/senders/DirOrderSender.h"
#include "exchange/senders/MapiOrderSender.h"
#include "exchange/senders/SMTPOrderSender.h"
#include "exchange/senders/WSOrderSender.h"

namespace {

// The registry answers with the base class, so the cast restores the channel's own type; it gives
// null when nothing is registered or the sender is of another class.
template <class Sender>
Sender* Registered_ChannelSenders(TZeltTransportType type)
{
    return dynamic_cast<Sender*>(TSenderCollection::Instance().Sender(type));
}

} // namespace

void InstallChannelSenders()
{
    TSenderCollection& registry = TSenderCollection::Instance();
    registry.Register(std::make_unique<TMapiOrderSender>());
    registry.Register(std::make_unique<TDirOrderSender>());
    registry.Register(std::make_unique<TSMTPOrderSender>());
    registry.Register(std::make_unique<TWSOrderSender>());
}

TMapiOrderSender* MapiOrderSender() { return Registered_ChannelSenders<TMapiOrderSender>(TZeltTransportType::ttOutlook); }
TDirOrderSender* DirOrderSender() { return Registered_ChannelSenders<TDirOrderSender>(TZeltTransportType::ttDir); }
TSMTPOrderSender* SMTPOrderSender() { return Registered_ChannelSenders<TSMTPOrderSender>(TZeltTransportType::ttPOP3SMTP); }
TWSOrderSender* WSOrderSender() { return Registered_ChannelSenders<TWSOrderSender>(TZeltTransportType::ttWeb); }
