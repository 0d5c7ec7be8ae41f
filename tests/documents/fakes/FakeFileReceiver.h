/*
 * Takes files handed over for receiving, logs them and raises an exception for those the test has
 * listed as refused.
 */
#pragma once

#include "core/Exceptions.h"
#include "documents/ports/FileReceiver.h"
#include "ScopedPort.h"

#include <QFileInfo>
#include <QStringList>

// Records "Receive <file name> import=<0|1>"; refuses the files named.
class FakeFileReceiver final : public ScopedPort<IFileReceiver, SetFileReceiver>
{
public:
    void ReceiveFile(const QString& fileName, bool import) override
    {
        calls << QStringLiteral("Receive %1 import=%2").arg(QFileInfo(fileName).fileName()).arg(import);
        // The entry is already logged, so refused files appear in calls too; matching uses the
        // bare name, whatever the folder.
        if (refused.contains(QFileInfo(fileName).fileName()))
            throw Exception(QStringLiteral("Пакет не принят"));
    }

    QStringList refused;
    QStringList calls;
};
