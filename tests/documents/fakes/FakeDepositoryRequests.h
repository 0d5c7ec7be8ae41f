#pragma once

#include "documents/ports/DepositoryRequests.h"

#include <QList>

// Installs itself for its life and records every request with its missing packages.
class FakeDepositoryRequests final : public IDepositoryRequests
{
public:
    FakeDepositoryRequests() : m_previous(SetDepositoryRequests(this)) {}
    ~FakeDepositoryRequests() override { SetDepositoryRequests(m_previous); }

    void SendDepositoryRequest(TZeltRequestType type, const TMissedHashes& missed) override
    {
        requests.append({type, missed});
    }

    QList<std::pair<TZeltRequestType, TMissedHashes>> requests;

private:
    IDepositoryRequests* m_previous;
};
