#pragma once

#include <QString>
#include <QVector>

#include <memory>

class TCustomDocUnloader;
struct TUnloaderRegistration;

// Makes a new unloader of one class for one registration row.
using TUnloaderFactory = std::unique_ptr<TCustomDocUnloader> (*)(const TUnloaderRegistration&);

// One row of the unloader registry: what the unloader's constructor is given,
// and the factory of its class.
struct TUnloaderRegistration
{
    int No = 0;           // position in the registry, from 1
    QString ClassName;
    QString DocType;      // the root element of the exchange file
    QString Version;      // the format version
    QVector<int> OrderDescIds;
    QString FormCode;     // compared instead of the root element by the families that carry one
    bool VersionInRootAttr = false;
    // nullptr while the class is not built (or its hook not filled): the row accepts nothing.
    TUnloaderFactory Factory = nullptr;
    // The hook of another subsystem that fills the row; empty for this library's own rows.
    QString Hook;
};

// The factory of class T (constructed from the registration row).
template <class T>
std::unique_ptr<TCustomDocUnloader> MakeUnloader(const TUnloaderRegistration& registration)
{
    return std::make_unique<T>(registration);
}
