/*
 * Keeps one probe per registration and answers each lookup by running a test over the probes. The
 * lookups hand their own test to FindLast, which makes the caller's unloader from the winning
 * row's factory, so the probe itself is never given away.
 */
#include "unloaders/UnloaderCollection.h"

TUnloaderCollection::TUnloaderCollection(const QVector<TUnloaderRegistration>& rows)
{
    m_rows.reserve(size_t(rows.size()));
    // A row without a factory still gets its place, so positions match the registration list.
    for (const TUnloaderRegistration& registration : rows)
        m_rows.push_back(TRow{registration, registration.Factory ? registration.Factory(registration) : nullptr});
}

TUnloaderCollection::~TUnloaderCollection() = default;

template <class Test>
bool TUnloaderCollection::FindLast(const Test& accepts, std::unique_ptr<TCustomDocUnloader>& unloader) const
{
    // The walk has no early exit: if rows 1 and 4 both accept, row 4 is left. A miss returns
    // before the caller's pointer is touched.
    const TRow* found = nullptr;
    for (const TRow& row : m_rows)
        if (row.probe && accepts(*row.probe))
            found = &row;
    if (!found)
        return false;
    unloader = found->registration.Factory(found->registration);
    return true;
}

bool TUnloaderCollection::FindByOrderType(int orderDescId, std::unique_ptr<TCustomDocUnloader>& unloader) const
{
    return FindLast([&](const TCustomDocUnloader& probe) { return probe.IsMyOrderType(orderDescId); }, unloader);
}

bool TUnloaderCollection::FindByFile(const QString& fileName, std::unique_ptr<TCustomDocUnloader>& unloader) const
{
    unloader.reset();
    return FindLast([&](const TCustomDocUnloader& probe) { return probe.IsMyFile(fileName); }, unloader);
}

bool TUnloaderCollection::FindByTypeVersion(const QString& typeName, const QString& version, int orderDescId,
                                            std::unique_ptr<TCustomDocUnloader>& unloader) const
{
    unloader.reset();
    return FindLast(
        [&](const TCustomDocUnloader& probe) { return probe.IsMyTypeVersion(typeName, version, orderDescId); },
        unloader);
}
