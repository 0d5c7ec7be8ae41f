#pragma once

#include <QString>

// The journal of system messages as the exchange runs write to it. The
// program installs the main window's journal; until then every call fails
// naming what is missing.
class ISystemMessages
{
public:
    virtual ~ISystemMessages() = default;
    // Writes a plain-text message (type "M") of the session's user and
    // computer; a message that cannot be written never disturbs the caller.
    virtual void AddMessage(const QString& text) = 0;
};

// The installed journal, or the stand-in that fails.
ISystemMessages& SystemMessages();
// Installs the journal (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
ISystemMessages* SetSystemMessages(ISystemMessages* messages);
