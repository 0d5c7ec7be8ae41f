#pragma once

#include "core/Exceptions.h"
#include "documents/ports/OwnerLists.h"

#include <QMap>
#include <QStringList>

#include <optional>

// Records "DeleteFullOrder <id>", "DeleteRegisterLists <id>",
// "MoveRegisterList <from> -> <to> [<account>/<section>]" and, for a copy of
// shareholders, "AddRegisterList <to>" then per code "AddShareholder <to>
// <code>" when the source's list holds it and "UpdateChange <to>". The
// shareholder codes of each order's list are kept in `shareholders`. A move
// reports its four stages, raising after the stage `failAt` when one is set.
class FakeOwnerLists final : public IOwnerLists
{
public:
    FakeOwnerLists() : m_previous(SetOwnerLists(this)) {}
    ~FakeOwnerLists() override { SetOwnerLists(m_previous); }

    void DeleteFullOrder(int docId) override { calls << QStringLiteral("DeleteFullOrder %1").arg(docId); }
    void DeleteRegisterLists(int docId) override { calls << QStringLiteral("DeleteRegisterLists %1").arg(docId); }
    void MoveRegisterList(int sourceId, int targetId, const QString& accountCode, const QString& sectionCode,
                          const TRegisterListMoveStage& onStage) override
    {
        calls << QStringLiteral("MoveRegisterList %1 -> %2 [%3/%4]").arg(sourceId).arg(targetId).arg(accountCode, sectionCode);
        for (TRegisterListMove stage : {TRegisterListMove::OpenSource, TRegisterListMove::LoadSource,
                                        TRegisterListMove::Transfer, TRegisterListMove::SaveTarget}) {
            if (onStage)
                onStage(stage);
            if (failAt == stage)
                throw Exception(QStringLiteral("сбой переноса списка"));
        }
    }
    void CopyOwnerListDirectoryIntoDocument(int docId, const QStringList& clientCodes) override
    {
        calls << QStringLiteral("CopyOwnerListDirectoryIntoDocument %1 %2").arg(docId).arg(clientCodes.join(QLatin1Char(',')));
    }
    void AddShareholdersFromOrder(int sourceId, int targetId, const QStringList& shareholderCodes) override
    {
        calls << QStringLiteral("AddRegisterList %1").arg(targetId);
        for (const QString& code : shareholderCodes) {
            if (shareholders.value(sourceId).contains(code)) {
                calls << QStringLiteral("AddShareholder %1 %2").arg(targetId).arg(code);
                shareholders[targetId] << code;
            }
            calls << QStringLiteral("UpdateChange %1").arg(targetId);
        }
    }

    QStringList calls;
    QMap<int, QStringList> shareholders;
    std::optional<TRegisterListMove> failAt;

private:
    IOwnerLists* m_previous;
};
