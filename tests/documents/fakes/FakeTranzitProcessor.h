#pragma once

#include "documents/ports/TranzitProcessor.h"

#include <QStringList>

#include <functional>

// Records "Sign <id> <leave>" and "Retrieve <id>"; runs the work given for
// each call first (a test's own statements, or a failure).
class FakeTranzitProcessor final : public ITranzitProcessor
{
public:
    FakeTranzitProcessor() : m_previous(SetTranzitProcessor(this)) {}
    ~FakeTranzitProcessor() override { SetTranzitProcessor(m_previous); }

    void SignTranzitDoc(int docId, bool leaveSignature) override
    {
        calls << QStringLiteral("Sign %1 %2").arg(docId).arg(leaveSignature);
        if (onSign)
            onSign(docId);
    }
    void Retrieve(int docId) override
    {
        calls << QStringLiteral("Retrieve %1").arg(docId);
        if (onRetrieve)
            onRetrieve(docId);
    }

    std::function<void(int)> onSign;
    std::function<void(int)> onRetrieve;
    QStringList calls;

private:
    ITranzitProcessor* m_previous;
};
