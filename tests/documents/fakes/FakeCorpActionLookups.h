#pragma once

#include "documents/ports/CorpActionLookups.h"
#include "ScopedPort.h"

#include <QMap>

// Answers from its maps (empty for a corporate action not in them).
class FakeCorpActionLookups final : public ScopedPort<ICorpActionLookups, SetCorpActionLookups>
{
public:
    QString GetCorpActionSingleAccount(int corpActionId) override { return accounts.value(corpActionId); }
    QString GetCorpActionSecurityCode(int corpActionId) override { return securities.value(corpActionId); }

    QMap<int, QString> accounts;
    QMap<int, QString> securities;
};
