#pragma once

#include <QString>

// What the owner-list subsystem knows of a corporate action that a new order
// 63 takes over. The program installs the lookups at start; until then every
// call fails naming what is missing.
class ICorpActionLookups
{
public:
    virtual ~ICorpActionLookups() = default;
    // The one depo account of the corporate action's rests of type '1' whose
    // second character is L or D; empty when there is none or several.
    virtual QString GetCorpActionSingleAccount(int corpActionId) = 0;
    // The one security of the corporate action's newest notification when it
    // is no share; empty otherwise.
    virtual QString GetCorpActionSecurityCode(int corpActionId) = 0;
};

// The installed lookups, or the stand-in that fails.
ICorpActionLookups& CorpActionLookups();
// Installs the lookups (null: none) and returns the ones installed before.
ICorpActionLookups* SetCorpActionLookups(ICorpActionLookups* lookups);
