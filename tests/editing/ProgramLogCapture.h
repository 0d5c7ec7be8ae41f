#pragma once

#include "TempDir.h"
#include "core/log/ZeltLogFile.h"

#include <QFile>
#include <QString>

// The program log written into a folder of the test's own, so that a test can
// read what the code under test logged.
class ProgramLogCapture
{
public:
    void Start() { GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log"))); }
    void Stop() { FreeLogFile(); }

    QString Text() const
    {
        GetLogFile()->FlushBuffer();
        QFile log(m_dir.file(QStringLiteral("zelt.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    TempDir m_dir;
};
