#include "core/Singleton.h"

#include "core/Exceptions.h"

#include <mutex>
#include <typeindex>
#include <vector>

namespace {

struct Entry
{
    std::type_index type;
    std::unique_ptr<TSingleton> object;
};

// The process-wide list. The mutex is recursive because a constructor may ask
// for the instance of another class; nobody holds it while an object is freed.
struct SingletonList
{
    std::recursive_mutex mutex;
    std::vector<Entry> entries;
    // Classes whose Instance is constructing on the thread holding the mutex.
    std::vector<std::type_index> constructing;

    ~SingletonList()
    {
        // Termination without ReleaseAll: still newest first.
        while (!entries.empty()) {
            std::unique_ptr<TSingleton> last = std::move(entries.back().object);
            entries.pop_back();
            last.reset();
        }
    }
};

SingletonList& singletonList()
{
    static SingletonList list;
    return list;
}

bool contains(const std::vector<std::type_index>& types, const std::type_index& type)
{
    for (const auto& t : types)
        if (t == type)
            return true;
    return false;
}

void erase(std::vector<std::type_index>& types, const std::type_index& type)
{
    for (auto it = types.begin(); it != types.end(); ++it)
        if (*it == type) {
            types.erase(it);
            return;
        }
}

} // namespace

TSingleton::~TSingleton() = default;

TSingleton& TSingleton::instanceOf(const std::type_info& type, Factory make)
{
    SingletonList& list = singletonList();
    const std::lock_guard lock(list.mutex);
    const std::type_index index(type);
    for (const Entry& entry : list.entries)
        if (entry.type == index)
            return *entry.object;

    // Without this the constructor would recurse until the stack runs out.
    if (contains(list.constructing, index))
        throw EAssertionFailed(QStringLiteral("Повторный запрос экземпляра %1 во время его создания")
                                   .arg(QString::fromLatin1(type.name())));
    list.constructing.push_back(index);
    std::unique_ptr<TSingleton> object;
    try {
        object.reset(make());
    } catch (...) {
        erase(list.constructing, index);
        throw;
    }
    erase(list.constructing, index);
    TSingleton& result = *object;
    adopt(std::move(object));
    return result;
}

void TSingleton::adopt(std::unique_ptr<TSingleton> object)
{
    SingletonList& list = singletonList();
    const TSingleton& instance = *object;
    const std::type_index type(typeid(instance));
    const std::lock_guard lock(list.mutex);
    list.entries.push_back(Entry{type, std::move(object)});
}

void TSingleton::ReleaseAll()
{
    SingletonList& list = singletonList();
    for (;;) {
        std::unique_ptr<TSingleton> last;
        {
            const std::lock_guard lock(list.mutex);
            if (list.entries.empty())
                return;
            last = std::move(list.entries.back().object);
            list.entries.pop_back();
        }
        // Freed outside the lock: a destructor may wait for a thread that asks for an instance.
        last.reset();
    }
}
