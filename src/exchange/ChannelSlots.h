#pragma once

#include "exchange/ZELTTransportType.h"

#include <array>
#include <memory>

// The channels in the order in which the setting ExchangeMethod is matched:
// MAPI, CommFolders, pop3smtp, web.
const std::array<TZeltTransportType, kTransportTypeCount>& ChannelRegistrationOrder();
// The channel's setting value equals the parameter ExchangeMethod, ignoring case.
bool IsConfiguredExchangeMethod(TZeltTransportType type);

// One object per channel (a sender, a receiver), put in place by the channels
// at start-up and only read afterwards.
template <class T>
class TChannelSlots
{
public:
    // Puts the object in its channel's place (replacing and answering the one there).
    std::unique_ptr<T> Register(std::unique_ptr<T> item)
    {
        std::swap(m_items[size_t(item->TransportType())], item);
        return item;
    }
    // Takes the channel's object out (null when none).
    std::unique_ptr<T> Unregister(TZeltTransportType type) { return std::move(m_items[size_t(type)]); }
    // The channel's object, or null.
    T* Get(TZeltTransportType type) const { return m_items[size_t(type)].get(); }
    // The object of the configured exchange method, scanning in registration order; null when none.
    T* ForExchangeMethod() const
    {
        for (TZeltTransportType type : ChannelRegistrationOrder())
            if (T* item = Get(type); item && IsConfiguredExchangeMethod(type))
                return item;
        return nullptr;
    }

private:
    std::array<std::unique_ptr<T>, kTransportTypeCount> m_items;
};
