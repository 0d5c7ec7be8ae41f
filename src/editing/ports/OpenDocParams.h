#pragma once

class TParamStore;

// The parameters of the document open in the edit window (its "Initiator":
// the participant code of the order's initiator), as the checks of the
// editing framework read them. The edit window installs it; until then no
// document counts as open.
class IOpenDocParams
{
public:
    virtual ~IOpenDocParams() = default;
    // The open document's parameter store; null when no document is open.
    virtual TParamStore* GetOpenDocParamStore() = 0;
};

// The installed provider, or the stand-in that knows of no open document.
IOpenDocParams& OpenDocParams();
// Installs the provider (null: none) and returns the one installed before.
// The caller keeps it alive while it is installed.
IOpenDocParams* SetOpenDocParams(IOpenDocParams* params);

// The open document's parameter store; null when none is open.
TParamStore* GetOpenDocParamStore();
