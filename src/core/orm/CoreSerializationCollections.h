#pragma once

#include "core/orm/CoreDB.h"

#include <functional>

// Lists of mapped objects that own their items. The repository treats a property
// holding one as a one-to-many relation (ISerializableCollection); a class lists it
// as a property over the member: .Property("Items", &TDocument::Items).

// An enumerator over a copy of a list's items taken when it was made.
class TEnumerator : public IObjectEnumerator
{
public:
    explicit TEnumerator(std::vector<TOrmObject*> items);
    // False once the index has reached the item count; else moves on and answers
    // whether it is on an item.
    bool MoveNext() override;
    // Back before the first item.
    void Reset() override;
    TOrmObject* GetCurrent() const override;

private:
    std::vector<TOrmObject*> FArray;
    int FIndex = -1;
};

// The list of items of one class, owned.
class TObjectListBase : public TOrmObject, public ISerializableCollection
{
public:
    explicit TObjectListBase(TRttiClassGetter itemClass);
    ~TObjectListBase() override;

    int Count() const { return int(FItems.size()); }
    TOrmObject* Item(int index) const { return FItems.at(size_t(index)).get(); }

    std::unique_ptr<IObjectEnumerator> GetEnumerator() const override;
    void Clear() override;
    // An item of another class than the list's raises EAssertionFailed.
    void Add(std::unique_ptr<TOrmObject> item) override;
    const TRttiClass& GetItemClass() const override { return FItemClass(); }
    // Frees the items the predicate accepts; the others keep their order.
    void RemoveIf(const std::function<bool(const TOrmObject&)>& accepts);

private:
    TRttiClassGetter FItemClass;
    std::vector<std::unique_ptr<TOrmObject>> FItems;
};

// The list of items of class T (a mapped class).
template <class T>
class TObjectList : public TObjectListBase
{
public:
    TObjectList() : TObjectListBase(&T::StaticClass) {}
    T* operator[](int index) const { return static_cast<T*>(Item(index)); }
    // Appends the item and answers it.
    T* Add(std::unique_ptr<T> item)
    {
        T* added = item.get();
        TObjectListBase::Add(std::move(item));
        return added;
    }
    using TObjectListBase::Add;
};
