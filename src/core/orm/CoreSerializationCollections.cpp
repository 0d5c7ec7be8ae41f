/*
 * Keeps owned objects of one item class and walks them through enumerators. The list holds unique
 * pointers, while an enumerator gets bare pointers copied when it is made. Later additions
 * therefore do not show in it, and items freed by Clear or RemoveIf must not be read through it.
 */
#include "core/orm/CoreSerializationCollections.h"

#include "core/Exceptions.h"

#include <vector>

TEnumerator::TEnumerator(std::vector<TOrmObject*> items) : FArray(std::move(items))
{
}

bool TEnumerator::MoveNext()
{
    // Stops the index at the count, so further calls keep answering false: two items give true,
    // true, false.
    if (FIndex >= int(FArray.size()))
        return false;
    ++FIndex;
    return FIndex < int(FArray.size());
}

void TEnumerator::Reset()
{
    FIndex = -1;
}

TOrmObject* TEnumerator::GetCurrent() const
{
    if (FIndex < 0 || FIndex >= int(FArray.size()))
        throw EAssertionFailed(QStringLiteral("TEnumerator: no current item"));
    return FArray[size_t(FIndex)];
}

TObjectListBase::TObjectListBase(TRttiClassGetter itemClass) : FItemClass(itemClass)
{
}

TObjectListBase::~TObjectListBase() = default;

std::unique_ptr<IObjectEnumerator> TObjectListBase::GetEnumerator() const
{
    std::vector<TOrmObject*> items;
    items.reserve(FItems.size());
    for (const auto& item : FItems)
        items.push_back(item.get());
    return std::make_unique<TEnumerator>(std::move(items));
}

void TObjectListBase::Clear()
{
    FItems.clear();
}

void TObjectListBase::Add(std::unique_ptr<TOrmObject> item)
{
    // A null item skips the class check and is stored, which is why RemoveIf tests for null.
    if (item && !item->ClassType().InheritsFrom(GetItemClass()))
        throw EAssertionFailed(QStringLiteral("%1 is not an item of a list of %2")
                                   .arg(item->ClassType().Name, GetItemClass().Name));
    FItems.push_back(std::move(item));
}

void TObjectListBase::RemoveIf(const std::function<bool(const TOrmObject&)>& accepts)
{
    std::erase_if(FItems, [&accepts](const std::unique_ptr<TOrmObject>& item) { return item && accepts(*item); });
}
