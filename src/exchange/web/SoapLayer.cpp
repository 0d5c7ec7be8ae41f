/*
 * Maps a fault detail's namespace and local name to the function that raises its exception; a
 * mutex guards registration and lookup, and lookup returns a copy, so the raiser is run outside
 * the lock.
 */
#include "exchange/web/SoapLayer.h"

#include <QHash>

#include <mutex>

namespace {

struct TFaultRegistry {
    std::mutex mutex;
    QHash<QByteArray, TSoapFaultRaiser> raisers;
};

TFaultRegistry& Registry()
{
    static TFaultRegistry registry;
    return registry;
}

// The line feed keeps "a" + "bc" apart from "ab" + "c".
QByteArray Key(const QByteArray& ns, const QByteArray& name) { return ns + '\n' + name; }

} // namespace

void RegisterSoapFaultType(const QByteArray& ns, const QByteArray& name, TSoapFaultRaiser raiser)
{
    TFaultRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.raisers.insert(Key(ns, name), std::move(raiser));
}

TSoapFaultRaiser SoapFaultRaiser(const QByteArray& ns, const QByteArray& name)
{
    TFaultRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    return registry.raisers.value(Key(ns, name));
}
