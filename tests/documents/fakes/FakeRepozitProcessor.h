/*
 * Logs signing, retrieving and restoring by document id, and lets a test supply the restored files
 * through a callback. It serves as the installed processor until destroyed, then puts the
 * displaced one back.
 */
#pragma once

#include "documents/ports/RepozitProcessor.h"

#include <QStringList>

#include <functional>

// Records "Sign <id>", "Retrieve <id>" and "Restore <id>"; restoring answers
// what onRestore gives (nothing without it).
class FakeRepozitProcessor final : public IRepozitProcessor
{
public:
    FakeRepozitProcessor() : m_previous(SetRepozitProcessor(this)) {}
    ~FakeRepozitProcessor() override { SetRepozitProcessor(m_previous); }

    void SignDoc(int docId) override { calls << QStringLiteral("Sign %1").arg(docId); }
    void Retrieve(int docId) override { calls << QStringLiteral("Retrieve %1").arg(docId); }

    TStoredFileList RestoreDocFiles(int docId, const QString& folder) override
    {
        calls << QStringLiteral("Restore %1").arg(docId);
        // The callback is tested first because calling an empty std::function throws; without one
        // the result is an empty list.
        return onRestore ? onRestore(docId, folder) : TStoredFileList();
    }

    std::function<TStoredFileList(int, const QString&)> onRestore;
    QStringList calls;

private:
    IRepozitProcessor* m_previous;
};
