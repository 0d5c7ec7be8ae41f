#pragma once

#include <vector>

class TMainCommands;

// What an action's Tag means depends on its category: for catDocRelated the
// column of the availability table (Tag - 1 is its position there; 0: never
// disabled by the table), for catDirectory the directory type to open.
enum TActionCategory {
    catDocRelated, catSystem, catDirectory, catCrypto, catAdministration, catView, catWindowRelated,
    catFileRelated, catHelpRelated
};

// The handler of an action, given the action's Tag.
using TCommandHandler = void (TMainCommands::*)(int tag);

// One command of the main window. Texts are UTF-8.
struct TActionDef
{
    const char* name;
    const char* caption;
    // The text of its menu item when it differs from the caption; nullptr otherwise.
    const char* menuCaption;
    // Portable key text ("Ctrl+P"); nullptr for none.
    const char* shortcut;
    TActionCategory category;
    int tag;
    const char* hint;
    bool visible;   // at creation
    bool enabled;   // at creation
    bool checkable; // a toggle button
    // nullptr: the command comes with a later part of the program; the action
    // stays disabled whatever else would enable it.
    TCommandHandler handler;
};

// Every command of the main window, one row each.
const std::vector<TActionDef>& MainActionTable();
// The row of the name; nullptr when there is none.
const TActionDef* FindActionDef(const char* name);
