#pragma once

#include "core/log/SystemMessageType.h"

#include <QString>

// The journal of system messages (the user sees them later in the main
// window's list), as the document model writes to it. The main window's
// journal is installed at start; until then every call fails naming what is
// missing.
class ISystemMessageJournal
{
public:
    virtual ~ISystemMessageJournal() = default;
    // A message of the session's user and computer, as HTML or as plain text.
    virtual void AddSystemMessage(const QString& description, TSystemMessageType type, bool html) = 0;
};

ISystemMessageJournal& SystemMessageJournal();
// Installs the journal (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
ISystemMessageJournal* SetSystemMessageJournal(ISystemMessageJournal* journal);
