/*
 * Logs requests to open a file without launching anything, keeping the paths as given in one list
 * and bare names in the other.
 */
#pragma once

#include "documents/ports/DesktopOpener.h"
#include "ScopedPort.h"

#include <QFileInfo>
#include <QStringList>

// Records the files opened, with whether each existed.
class FakeDesktopOpener final : public ScopedPort<IDesktopOpener, SetDesktopOpener>
{
public:
    void Open(const QString& fileName) override
    {
        opened << fileName;
        // Existence is tested during the call, so a temporary file deleted afterwards still reads
        // exists=1.
        calls << QStringLiteral("Open %1 exists=%2").arg(QFileInfo(fileName).fileName()).arg(QFileInfo::exists(fileName));
    }
    QStringList opened;
    QStringList calls;
};
