#pragma once

#include "unloaders/CustomDocUnloader.h"
#include "unloaders/UnloaderRegistration.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

// A registry of unloaders: rows in registration order, each with the factory
// of its class. A lookup walks every row and keeps the last that accepts the
// key (a later registration overrides an earlier one), and hands the caller a
// new unloader made by that row's factory, the caller's for one operation.
// The registry is filled when it is made and only read afterwards, from any
// thread; the tests of the rows are answered by one probe object per row that
// is never used for an operation.
class TUnloaderCollection
{
public:
    explicit TUnloaderCollection(const QVector<TUnloaderRegistration>& rows);
    ~TUnloaderCollection();
    TUnloaderCollection(const TUnloaderCollection&) = delete;
    TUnloaderCollection& operator=(const TUnloaderCollection&) = delete;

    int Count() const { return int(m_rows.size()); }
    // The row at the position (0-based).
    const TUnloaderRegistration& Items(int index) const { return m_rows.at(size_t(index)).registration; }

    // The unloader of the order descriptor (IsMyOrderType); False, leaving the
    // caller's unloader as it was, when none accepts it.
    bool FindByOrderType(int orderDescId, std::unique_ptr<TCustomDocUnloader>& unloader) const;
    // The unloader of the file (IsMyFile); the unloader is emptied first.
    bool FindByFile(const QString& fileName, std::unique_ptr<TCustomDocUnloader>& unloader) const;
    // The unloader of the type name and version (IsMyTypeVersion, which is given
    // the order descriptor id); the unloader is emptied first.
    bool FindByTypeVersion(const QString& typeName, const QString& version, int orderDescId,
                           std::unique_ptr<TCustomDocUnloader>& unloader) const;

private:
    struct TRow
    {
        TUnloaderRegistration registration;
        std::unique_ptr<TCustomDocUnloader> probe; // nullptr: the row accepts nothing
    };
    template <class Test>
    bool FindLast(const Test& accepts, std::unique_ptr<TCustomDocUnloader>& unloader) const;

    std::vector<TRow> m_rows;
};
