#pragma once

#include "documents/ports/AgreementOrders.h"

#include <QList>

// Answers the agreement's id plus 1000 as the new order; records the agreements.
class FakeAgreementOrders final : public IAgreementOrders
{
public:
    FakeAgreementOrders() : m_previous(SetAgreementOrders(this)) {}
    ~FakeAgreementOrders() override { SetAgreementOrders(m_previous); }

    int CreateOrderFromAgreement(int agreementDocId) override
    {
        agreements << agreementDocId;
        return agreementDocId + 1000;
    }

    QList<int> agreements;

private:
    IAgreementOrders* m_previous;
};
