/*
 * Collects system messages in memory in the order they are added, keeping text, type and the HTML
 * flag together so that a test can check them as one entry.
 */
#pragma once

#include "documents/ports/SystemMessageJournal.h"

#include "ScopedPort.h"

#include <QList>

// Records every system message with its type and format.
class FakeSystemMessageJournal final : public ScopedPort<ISystemMessageJournal, SetSystemMessageJournal>
{
public:
    struct Message
    {
        QString description;
        TSystemMessageType type;
        bool html;
    };
    void AddSystemMessage(const QString& description, TSystemMessageType type, bool html) override
    {
        messages.append({description, type, html});
    }
    QList<Message> messages;
};
