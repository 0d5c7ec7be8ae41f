/*
 * Clears the program's temporary folders with two degrees of strictness: under report_templates
 * only directories whose names match the program's own pattern go, while TempDir is emptied almost
 * completely. A missing parameter store or an unset setting gives an empty path, which skips that
 * part.
 */
#include "mainwindow/lifecycle/TempFolders.h"

#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QString Folder(const char* setting)
{
    const QString folder = ParamStore() ? ParamStore()->GetPBNS(QString::fromLatin1(setting)) : QString();
    return folder.isEmpty() ? QString() : AddPathDelimiter(folder);
}

void DeleteEntry(const QFileInfo& entry)
{
    // A link to a directory also answers isDir, so it is sorted out here and handled as a file.
    if (entry.isDir() && !entry.isSymLink())
        DeleteFileQuiet(entry.absoluteFilePath());
    else
        ForceDeleteFile(entry.absoluteFilePath());
}

} // namespace

bool IsReportWorkingFolderName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^(tmp_\\d+(_\\d+)?|GS642(-\\d+)?)$"));
    return pattern.match(name).hasMatch();
}

void ClearTempFolders()
{
    const QString tempDir = Folder("TempDir");
    const QString reports = Folder("report_templates");

    if (!reports.isEmpty()) {
        for (const QFileInfo& entry : QDir(reports).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (IsReportWorkingFolderName(entry.fileName()))
                DeleteEntry(entry);
        }
    }

    // An empty path has to stop here, because QDir would take it as the current directory.
    if (tempDir.isEmpty() || IsProtectedFolder(tempDir))
        return;
    for (const QFileInfo& entry : QDir(tempDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                              | QDir::System)) {
        if (entry.isFile() && entry.fileName() == QLatin1String("offer.xsl"))
            continue;
        DeleteEntry(entry);
    }
}
