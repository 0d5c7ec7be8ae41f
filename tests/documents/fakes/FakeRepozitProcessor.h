#pragma once

#include "documents/ports/RepozitProcessor.h"

#include <QStringList>

// Records "Sign <id>" and "Retrieve <id>".
class FakeRepozitProcessor final : public IRepozitProcessor
{
public:
    FakeRepozitProcessor() : m_previous(SetRepozitProcessor(this)) {}
    ~FakeRepozitProcessor() override { SetRepozitProcessor(m_previous); }

    void SignDoc(int docId) override { calls << QStringLiteral("Sign %1").arg(docId); }
    void Retrieve(int docId) override { calls << QStringLiteral("Retrieve %1").arg(docId); }

    QStringList calls;

private:
    IRepozitProcessor* m_previous;
};
