#pragma once

#include "core/data/DU.h"
#include "core/orm/CoreDBFilter.h"
#include "core/orm/CoreDBRepository.h"

#include <memory>
#include <vector>

// Typed lookups of the object-relational mapper on the calling thread's
// connection, for any mapped class T (document descriptors, attached-file
// descriptors, schemas, report templates ...).

// The first object of class T whose columns match the filters, with its
// relations loaded; nullptr when none does.
template <class T>
std::unique_ptr<T> First(const TDBCommandFilters& filters)
{
    TRepository repository(ThreadDU().prior());
    return repository.template First<T>(filters);
}

// Every object of class T that the filters select, owned by the caller.
template <class T>
std::vector<std::unique_ptr<T>> FindByKeys(const TDBCommandFilters& filters)
{
    TRepository repository(ThreadDU().prior());
    std::vector<std::unique_ptr<T>> found;
    for (std::unique_ptr<TOrmObject>& object : repository.FindByKeys(T::StaticClass(), filters))
        found.emplace_back(static_cast<T*>(object.release()));
    return found;
}
