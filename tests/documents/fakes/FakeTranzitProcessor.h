#pragma once

#include "documents/ports/TranzitProcessor.h"

#include <QFile>
#include <QStringList>

#include <functional>

// Records "Sign <id> <leave>", "Retrieve <id>", "Restore <id>" and "Cover
// <id> <test>"; runs the work given for each call first (a test's own
// statements, or a failure). Restoring answers what onRestore gives (nothing
// without it); the covering letter is a small XML file unless onCover writes it.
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

    TStoredFileList RestoreTranzitFiles(int docId, const QString& folder) override
    {
        calls << QStringLiteral("Restore %1").arg(docId);
        return onRestore ? onRestore(docId, folder) : TStoredFileList();
    }
    void CreateCoveringLetter(int docId, bool testMode, const QString& path) override
    {
        calls << QStringLiteral("Cover %1 %2").arg(docId).arg(testMode);
        if (onCover) {
            onCover(docId, path);
            return;
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("<COVERING_LETTER><DOC_ID>%1</DOC_ID></COVERING_LETTER>").arg(docId).toUtf8());
    }

    std::function<void(int)> onSign;
    std::function<TStoredFileList(int, const QString&)> onRestore;
    std::function<void(int, const QString&)> onCover;
    std::function<void(int)> onRetrieve;
    QStringList calls;

private:
    ITranzitProcessor* m_previous;
};
