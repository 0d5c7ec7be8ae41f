#pragma once

#include "documents/ports/AttorneyOrders.h"

#include <QList>

#include <functional>

// Installs itself for its life; answers the switch and code set, records the
// transit documents processed, and runs onProcess for each (a test raises there).
class FakeAttorneyOrders final : public IAttorneyOrders
{
public:
    FakeAttorneyOrders() : m_previous(SetAttorneyOrders(this)) {}
    ~FakeAttorneyOrders() override { SetAttorneyOrders(m_previous); }

    bool Active() override { return active; }
    QString PostmanCode() override { return postmanCode; }
    void ProcessTrztDoc(int DocId) override
    {
        processed << DocId;
        if (onProcess)
            onProcess(DocId);
    }

    bool active = false;
    QString postmanCode;
    QList<int> processed;
    std::function<void(int)> onProcess;

private:
    IAttorneyOrders* m_previous;
};
