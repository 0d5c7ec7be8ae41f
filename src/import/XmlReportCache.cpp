/*
 * Holds at most one parsed report and its path behind a mutex that each function takes for its
 * whole body; Find hands out a shared_ptr, so a document already given out outlives a later Keep
 * or Clear.
 */
#include "import/XmlReportCache.h"

#include "xml/XMLDocHelper.h"

#include <QMutex>
#include <QMutexLocker>

namespace XmlReportCache {

namespace {

struct TCache {
    QMutex mutex;
    QString path;
    std::shared_ptr<TXMLDocHelper> document;
};

TCache& Cache()
{
    // Built on first use, which the language makes thread-safe.
    static TCache cache;
    return cache;
}

} // namespace

std::shared_ptr<TXMLDocHelper> Find(const QString& path)
{
    const QMutexLocker lock(&Cache().mutex);
    return Cache().path == path ? Cache().document : nullptr;
}

void Keep(const QString& path, std::shared_ptr<TXMLDocHelper> document)
{
    const QMutexLocker lock(&Cache().mutex);
    Cache().path = path;
    Cache().document = std::move(document);
}

void Clear()
{
    const QMutexLocker lock(&Cache().mutex);
    Cache().path.clear();
    Cache().document.reset();
}

bool IsEmpty()
{
    const QMutexLocker lock(&Cache().mutex);
    return Cache().document == nullptr && Cache().path.isEmpty();
}

} // namespace XmlReportCache
