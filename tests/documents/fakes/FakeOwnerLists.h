#pragma once

#include "documents/ports/OwnerLists.h"

#include <QStringList>

// Records "DeleteFullOrder <id>", "DeleteRegisterLists <id>" and "MoveRegisterList <from> -> <to>".
class FakeOwnerLists final : public IOwnerLists
{
public:
    FakeOwnerLists() : m_previous(SetOwnerLists(this)) {}
    ~FakeOwnerLists() override { SetOwnerLists(m_previous); }

    void DeleteFullOrder(int docId) override { calls << QStringLiteral("DeleteFullOrder %1").arg(docId); }
    void DeleteRegisterLists(int docId) override { calls << QStringLiteral("DeleteRegisterLists %1").arg(docId); }
    void MoveRegisterList(int sourceId, int targetId) override
    {
        calls << QStringLiteral("MoveRegisterList %1 -> %2").arg(sourceId).arg(targetId);
    }

    QStringList calls;

private:
    IOwnerLists* m_previous;
};
