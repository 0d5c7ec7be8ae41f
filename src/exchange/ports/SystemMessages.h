#pragma once

#include "core/log/SystemMessageType.h"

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
    // The same of the type given; a journal that keeps no types takes it as
    // a plain message.
    virtual void AddTypedMessage(const QString& text, TSystemMessageType type)
    {
        (void)type;
        AddMessage(text);
    }
};

// The installed journal, or the stand-in that fails.
ISystemMessages& SystemMessages();
// Installs the journal (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
ISystemMessages* SetSystemMessages(ISystemMessages* messages);
