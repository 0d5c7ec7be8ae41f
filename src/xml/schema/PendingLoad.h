#pragma once

#include <QStringList>

#include <memory>
#include <vector>

class TDataMapping;
struct _xmlNode;

// One child element tentatively given to a mapping while its parent is read.
class TPendingLoad
{
public:
    TPendingLoad(_xmlNode* element, TDataMapping* mapping, int mappingIndex, int skipCount)
        : FElement(element), FMapping(mapping), FMappingIndex(mappingIndex), FSkipCount(skipCount)
    {
    }
    // Copies mapping, element and messages of another pending load.
    explicit TPendingLoad(const TPendingLoad& other)
        : FElement(other.FElement), FErrors(other.FErrors), FMapping(other.FMapping),
          FMappingIndex(other.FMappingIndex), FSkipCount(other.FSkipCount)
    {
    }

    _xmlNode* Element() const { return FElement; }
    QStringList& Errors() { return FErrors; }
    TDataMapping* Mapping() const { return FMapping; }
    // Where, among the XML items of the element being read, the next child may be matched.
    int MappingIndex() const { return FMappingIndex; }
    // XML items passed over before this match.
    int SkipCount() const { return FSkipCount; }

private:
    _xmlNode* FElement;
    QStringList FErrors;
    TDataMapping* FMapping;
    int FMappingIndex;
    int FSkipCount;
};

// One interpretation of the children of the element being read, with its cost.
class TPendingList
{
public:
    TPendingList() = default;
    // Copies messages, each pending load and the cost.
    explicit TPendingList(const TPendingList& other)
        : FErrors(other.FErrors), FMappingIndex(other.FMappingIndex), FSkipCount(other.FSkipCount)
    {
        for (const auto& load : other.FLoads)
            FLoads.push_back(std::make_unique<TPendingLoad>(*load));
    }

    QStringList& Errors() { return FErrors; }
    int MappingIndex() const { return FMappingIndex; }
    void SetMappingIndex(int value) { FMappingIndex = value; }
    std::vector<std::unique_ptr<TPendingLoad>>& Loads() { return FLoads; }
    int SkipCount() const { return FSkipCount; }
    void AddSkip(int count) { FSkipCount += count; }

private:
    QStringList FErrors;
    int FMappingIndex = 0;
    std::vector<std::unique_ptr<TPendingLoad>> FLoads;
    int FSkipCount = 0;
};
