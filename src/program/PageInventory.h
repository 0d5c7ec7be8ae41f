#pragma once

#include <vector>

// Every page identifier that the order descriptors of the update chain list in
// `order_views`, for the documents a user can open in the edit window: whether
// a page class is registered under it at start, and, while it is not, who
// writes the page. A document whose descriptor names an unbuilt identifier
// opens with a stand-in tab in its place and never passes its check. The
// README's list of what the workstation does not do yet names these pages
// from this table, and a test on the chain's database holds it true.
struct TPageEntry
{
    const char* uid;   // the editor identifier as order_views spells it: "07_1"
    const char* owner; // the page class and the area that write it: "TfrmOrder07View, orders-accounts"
    bool built;        // a page class is registered under the identifier
};

// The rows, by area and identifier.
const std::vector<TPageEntry>& PageInventory();
