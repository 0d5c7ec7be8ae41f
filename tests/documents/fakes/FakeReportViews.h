/*
 * Receives the requests to show or export reports and logs them as text instead of opening a view.
 * Showing a report file also captures its surroundings, the folder's files and the process's
 * current directory, because these may change once the call returns.
 */
#pragma once

#include "documents/ports/ReportViews.h"
#include "ScopedPort.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Records each view opened as "<call> <argument>..." and, for the report
// engine's files, the files of the report's folder at that moment.
class FakeReportViews final : public ScopedPort<IReportViews, SetReportViews>
{
public:
    void ShowReportFile(const QString& reportFile, const QString& title, const QString&, bool preview, QObject* host,
                        bool cr11, bool layout2006) override
    {
        // Lists plain files only, sorted by name so that comparisons do not depend on the file
        // system's order.
        folderFiles = QDir(QFileInfo(reportFile).absolutePath()).entryList(QDir::Files, QDir::Name);
        currentFolder = QDir::currentPath();
        // Flags are logged as 0 or 1, and the host only as present or not, since a pointer value
        // would differ between runs.
        calls << QStringLiteral("ShowReportFile %1 %2 preview=%3 host=%4 cr11=%5 2006=%6")
                     .arg(QFileInfo(reportFile).fileName(), title)
                     .arg(preview)
                     .arg(host != nullptr)
                     .arg(cr11)
                     .arg(layout2006);
    }
    void ExportReportFile(const QString& reportFile, const QString& outputFile, const QString&, bool, bool) override
    {
        // The report is reduced to its bare name, while the output path is logged as given.
        calls << QStringLiteral("ExportReportFile %1 %2").arg(QFileInfo(reportFile).fileName(), outputFile);
    }
    void OpenCA014Report(int docId) override { calls << QStringLiteral("OpenCA014Report %1").arg(docId); }
    void OpenGS642Report(int docId) override { calls << QStringLiteral("OpenGS642Report %1").arg(docId); }
    void OpenIS4A1Report(int docId, const QString&) override { calls << QStringLiteral("OpenIS4A1Report %1").arg(docId); }
    void ShowTradeSessionReport(int docId, const QString&, int mode) override
    {
        calls << QStringLiteral("ShowTradeSessionReport %1 %2").arg(docId).arg(mode);
    }
    void ShowGraphicDoc(const QString& fileName) override
    {
        // Existence is recorded at the time of the call, so exists=1 holds even if the file is
        // removed later.
        calls << QStringLiteral("ShowGraphicDoc %1 exists=%2").arg(QFileInfo(fileName).fileName()).arg(QFileInfo::exists(fileName));
    }
    void ShowReestrReport(int docId) override { calls << QStringLiteral("ShowReestrReport %1").arg(docId); }

    QStringList calls;
    // Overwritten by each ShowReportFile call, so it describes the last report shown; exporting
    // leaves it alone.
    QStringList folderFiles;
    QString currentFolder;
};
