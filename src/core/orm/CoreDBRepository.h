#pragma once

#include "core/orm/CoreDB.h"

#include <deque>

class QSqlDatabase;

// Loads objects of mapped classes by key, with their references and one-to-many
// collections, and saves a whole object graph in one transaction (joining the
// caller's when one is open), inserting or updating each object and carrying new
// identities into the foreign keys of the objects saved after it.
class TRepository
{
public:
    // Over a context of its own on the connection (not owned).
    explicit TRepository(const QSqlDatabase& connection);
    // Over the context given.
    explicit TRepository(std::unique_ptr<IDBContext> context);
    ~TRepository();
    TRepository(const TRepository&) = delete;
    TRepository& operator=(const TRepository&) = delete;

    // New objects of the class, one per row that the enabled filters select, each
    // with its relations loaded; the caller owns them.
    std::vector<std::unique_ptr<TOrmObject>> FindByKeys(const TRttiClass& type, const TDBCommandFilters& filters);
    // The first object FindByKeys finds, or nullptr.
    std::unique_ptr<TOrmObject> First(const TRttiClass& type, const TDBCommandFilters& filters);
    template <class T>
    std::unique_ptr<T> First(const TDBCommandFilters& filters)
    {
        return std::unique_ptr<T>(static_cast<T*>(First(T::StaticClass(), filters).release()));
    }
    // Saves the object and everything reachable from it in one transaction; only
    // identity and foreign-key values are written into the graph.
    void Save(TOrmObject& object);

    IDBContext& DBContext() { return *FDBContext; }

private:
    using TSaveList = std::deque<TOrmObject*>;

    void LoadProperties(const TRttiClass& type, const IDBDataReader& row, TOrmObject* object);
    void LoadRelations(TOrmObject* object, TOrmObject& owner);
    void LoadReference(const TRttiProperty& property, TOrmObject& object, TOrmObject& owner);
    void LoadCollection(const TRttiProperty& property, TOrmObject& object, TOrmObject& owner);
    void CollectGraph(TOrmObject* object, TSaveList& list);
    void CollectChildren(TOrmObject& object, TSaveList& list);
    QVariant SaveObject(TOrmObject& object);
    bool Exists(const TRttiClass& type, const TDBCommandFilters& filters);
    void UpdateObject(TOrmObject& object, const TDBCommandFilters& keys);
    QVariant InsertObject(TOrmObject& object);
    void AssignIdentity(TOrmObject& object, const QString& identity, const TSaveList& remaining);

    std::unique_ptr<IDBContext> FDBContext;
};
