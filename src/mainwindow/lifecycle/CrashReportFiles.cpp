#include "mainwindow/lifecycle/CrashReportFiles.h"

#include "core/files/FileUtils.h"

#include <QDir>
#include <QFileInfo>

void RemoveOldCrashReport(const QString& profileFolder, const QString& programName, const QDateTime& now)
{
    const QFileInfo report(QDir(profileFolder).filePath(QFileInfo(programName).completeBaseName() + QStringLiteral(".elf")));
    if (!report.exists() || report.lastModified() >= now.addMonths(-1))
        return;
    if (report.isDir())
        DeleteFileQuiet(report.absoluteFilePath());
    else
        ForceDeleteFile(report.absoluteFilePath());
}
