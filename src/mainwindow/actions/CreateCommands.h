#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/transit/TranzitUtils.h"

// What each command of the "Создать" drop-down makes: the kind, the transit
// type and the refined kind handed to the document manager.
struct TCreateCommand
{
    const char* Action;
    TDocType Kind;
    TTranzitDocType Tranzit;
    TDocTypeExt Ext;
};

// The command of the action; nullptr for an action that makes nothing.
const TCreateCommand* FindCreateCommand(const char* actionName);
