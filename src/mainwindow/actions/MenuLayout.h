#pragma once

#include <vector>

// Where the actions stand in the main window's menus, its "create" drop-down
// and its tool bars. An entry is an action's name, "-" for a separator,
// "Создать" (in the Documents menu) for the copy of the drop-down, or an
// action's name after "~" for an item that the menu keeps hidden.
struct TMenuLayout
{
    const char* name;
    const char* caption;
    bool visible;
    std::vector<const char*> entries;
};

inline constexpr const char* kSeparator = "-";
inline constexpr const char* kCreateSubmenu = "Создать";

// The menus of the menu bar, in order.
const std::vector<TMenuLayout>& MainMenus();
// The "create" drop-down ppm_New.
const TMenuLayout& CreateMenu();
// The two docked tool bars and the three hidden ones lent to the report preview.
const std::vector<TMenuLayout>& MainToolBars();
