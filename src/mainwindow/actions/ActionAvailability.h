#pragma once

#include "documents/codes/ZeltUtils.h"

class TActionList;

// Decides which of the document commands governed by the availability table
// (category catDocRelated, Tag above 0) may be used for the selected documents.
class IActionAvailability
{
public:
    virtual ~IActionAvailability() = default;
    virtual void RefreshActions(const TIntArray& docIds) = 0;
};

// Until the rule table is there: with no document every governed command is
// disabled, with documents every governed command that has its handler is enabled.
class TSelectionAvailability final : public IActionAvailability
{
public:
    explicit TSelectionAvailability(const TActionList& actions) : m_actions(actions) {}
    void RefreshActions(const TIntArray& docIds) override;

private:
    const TActionList& m_actions;
};
