/*
 * Fills the shared receiver collection with the four channel receivers and finds them again by
 * transport type as their concrete classes. The accessors search that same collection, so
 * InstallChannelReceivers has to run before they can find these receivers.
 */
#include "exchange/receivers/ChannelReceivers.h"

#include "exchange/receivers/DirOrderReceiver.h"
#include "exchange/receivers/MailOrderReceiver.h"
#include "exchange/receivers/POP3OrderReceiver.h"
#include "exchange/receivers/WSReceiver.h"

namespace {

// Null when the collection answers null or holds a receiver of another class under the type.
template <class Receiver>
Receiver* Registered(TZeltTransportType type)
{
    return dynamic_cast<Receiver*>(TReceiverCollection::Instance().Receiver(type));
}

} // namespace

void InstallChannelReceivers()
{
    TReceiverCollection& registry = TReceiverCollection::Instance();
    // Ownership moves into the collection; the accessors below return plain pointers that callers
    // must not delete.
    registry.Register(std::make_unique<TMailOrderReceiver>());
    registry.Register(std::make_unique<TDirOrderReceiver>());
    registry.Register(std::make_unique<TPOP3OrderReceiver>());
    registry.Register(std::make_unique<TWSReceiver>());
}

TMailOrderReceiver* MailOrderReceiver() { return Registered<TMailOrderReceiver>(TZeltTransportType::ttOutlook); }
TDirOrderReceiver* DirOrderReceiver() { return Registered<TDirOrderReceiver>(TZeltTransportType::ttDir); }
TPOP3OrderReceiver* POP3OrderReceiver() { return Registered<TPOP3OrderReceiver>(TZeltTransportType::ttPOP3SMTP); }
TWSReceiver* WSReceiver() { return Registered<TWSReceiver>(TZeltTransportType::ttWeb); }
