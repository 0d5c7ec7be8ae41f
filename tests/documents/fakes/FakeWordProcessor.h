/*
 * Logs each request to open or print a document by bare file name, so the entries do not depend on
 * the test's folder.
 */
#pragma once

#include "documents/ports/WordProcessor.h"
#include "ScopedPort.h"

#include <QFileInfo>
#include <QStringList>

// Records "Open <file name> print=<0|1>".
class FakeWordProcessor final : public ScopedPort<IWordProcessor, SetWordProcessor>
{
public:
    void OpenDocument(const QString& fileName, bool print) override
    {
        calls << QStringLiteral("Open %1 print=%2").arg(QFileInfo(fileName).fileName()).arg(print);
    }
    QStringList calls;
};
