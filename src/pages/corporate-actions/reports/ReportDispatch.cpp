/*
 * Runs a report's print form in one of two generations. The open, print and export functions
 * differ only in the action and the flags they pass: each builds a request and hands it to one
 * dispatcher. That one makes the report's folder current, reads the version from the folder's
 * header table, converts and checks where the newer generation applies, and then calls the
 * renderer. Errors leave as exceptions, except from the embedded preview, which shows them to the
 * user and returns null.
 */
#include "pages/corporate-actions/reports/ReportDispatch.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/dbf/DbfCodePage.h"
#include "documents/manager/ReportArchive.h"
#include "pages/corporate-actions/reports/ReportFormRenderer.h"
#include "pages/corporate-actions/reports/ReportViewRules.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Only PrepareEmbedded yields a widget, and only Export uses the target file.
enum class TReportAction { ShowModal, PrepareEmbedded, Print, Export };

// An empty path stands for the current directory. It has to be resolved before Dispatch changes
// that directory.
QString ReportFolder(const QString& reportFile)
{
    return reportFile.isEmpty() ? QDir::currentPath() : QFileInfo(reportFile).absolutePath();
}

// Chooses the generation, converts the tables when that is called for, and
// runs the action in the report's folder.
QWidget* Dispatch(TReportAction action, TReportFormRequest request, bool force, const QString& targetFile = QString())
{
    const QString folder = ReportFolder(request.reportFile);
    // A named object, so that it lives until the function ends: the renderer call in the switch
    // still runs inside the report's folder.
    const TCurrentFolder current(folder);
    const int version = GetReportCrystalVersion(QDir(folder).filePath(QStringLiteral("reporth.dbf")), force);
    IReportFormRenderer& renderer = ReportFormRenderer();
    if (UsesNewerGeneration(version, force)) {
        // The tables are converted before the renderer is called, so it reads them already in the
        // Windows page.
        if (NeedsAnsiConversion(version, force))
            ConvertReportDbfsToAnsi(folder);
        if (!QFileInfo::exists(request.reportFile))
            throw Exception(QStringLiteral("Не найден файл с отчетом: ") + request.reportFile);
        if (!renderer.IsAvailable(kNewerReportGeneration))
            throw Exception(QStringLiteral("Не установлен необходимый компонент для просмотра отчетов Crystal Reports 11!"));
        // The entry points fill in the older generation only as a starting value. One of the two
        // branches sets the real one before the renderer sees the request.
        request.generation = kNewerReportGeneration;
    } else {
        if (action == TReportAction::Export)
            throw Exception(QStringLiteral("Версия Crystal Report не поддерживается!"));
        request.generation = kOlderReportGeneration;
    }
    switch (action) {
    case TReportAction::ShowModal:
        renderer.ShowModal(request);
        break;
    case TReportAction::PrepareEmbedded:
        return renderer.PrepareEmbedded(request);
    case TReportAction::Print:
        renderer.Print(request);
        break;
    case TReportAction::Export:
        renderer.ExportXml(request, targetFile);
        break;
    }
    return nullptr;
}

} // namespace

void OpenReportPreviewModal(const QString& reportFile, const QString& title, const QString& note, bool force,
                            bool groupTree, bool verify)
{
    // The braces fill TReportFormRequest by position, so reordering its fields would silently swap
    // the title with the note or the two flags.
    Dispatch(TReportAction::ShowModal, {reportFile, title, note, kOlderReportGeneration, groupTree, verify}, force);
}

QWidget* OpenReportPreview(const QString& reportFile, const QString& title, bool force, bool groupTree, bool verify,
                           const QString& note)
{
    // The caller docks what comes back; a preview that could not be prepared
    // is told to the user here rather than leaving an empty place unexplained.
    try {
        return Dispatch(TReportAction::PrepareEmbedded, {reportFile, title, note, kOlderReportGeneration, groupTree, verify},
                        force);
    } catch (const std::exception& e) {
        MsgWarning(QString::fromUtf8(e.what()));
        return nullptr;
    }
}

void PrintReportFile(const QString& reportFile, const QString& title, const QString&, bool force, bool verify)
{
    Dispatch(TReportAction::Print, {reportFile, title, QString(), kOlderReportGeneration, false, verify}, force);
}

// An export either runs in the newer generation or ends in an exception, as Dispatch refuses the
// older one before it reaches the renderer.
void ExportReportFile(const QString& reportFile, const QString& targetFile, const QString&, bool force, bool,
                      const QString&)
{
    Dispatch(TReportAction::Export, {reportFile, QString(), QString(), kOlderReportGeneration, false, false}, force,
             targetFile);
}

void ConvertReportDbfsToAnsi(const QString& folder)
{
    const QDir dir(folder);
    // The names are listed once, before the first table is rewritten. An exception stops the loop
    // at the failing table, and the tables handled before it stay converted.
    for (const QString& name : dir.entryList(QDir::Files)) {
        // The suffix is compared without case, so REPORTH.DBF is taken as well as reporth.dbf.
        if (!name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            continue;
        const QString path = dir.filePath(name);
        // The order's print tables are written in the Windows page, and a
        // folder opened a second time was converted the first time.
        if (IsDbfMarkedAnsi(path))
            continue;
        if (!DbfOemToAnsi(path, path))
            throw Exception(QStringLiteral("Не удалось перекодировать таблицу %1").arg(QDir::toNativeSeparators(path)));
    }
}
