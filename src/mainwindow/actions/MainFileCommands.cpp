// The main window's commands that open, print, load, save, erase and export
// documents (handlers of the action table).
#include "mainwindow/actions/MainCommands.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/CommandHost.h"
#include "mainwindow/actions/DocumentFileSteps.h"
#include "mainwindow/actions/DocumentSteps.h"

#include <QAction>

IDocumentFileSteps& TMainCommands::FileSteps()
{
    // The pointer is null until SetFileSteps is called, so every handler here comes through this
    // check, and a missing object ends as an Exception that Execute can show.
    if (!m_fileSteps)
        throw Exception(QStringLiteral("Команды работы с файлами документов не подключены к главному окну"));
    return *m_fileSteps;
}

void TMainCommands::WhileDisabled(const char* action, const std::function<void()>& work)
{
    QAction* item = m_actions.Action(QString::fromLatin1(action));
    if (item)
        item->setEnabled(false);
    // The destructor runs on a normal return and while an exception from the work unwinds, so the
    // exception still reaches the caller. With no such action, item is null and only the work
    // runs.
    struct TEnableAgain
    {
        QAction* item;
        ~TEnableAgain()
        {
            if (item)
                item->setEnabled(true);
        }
    } again{item};
    work();
}

void TMainCommands::acOpenDocExecute(int)
{
    FileSteps().ViewDoc(Cur());
    AfterAction(true, true);
}

void TMainCommands::acPrintDocExecute(int)
{
    // Sel() is called inside the work, so a failure to read the selection also restores the
    // action. An exception skips the AfterAction below and leaves the ending to Execute.
    WhileDisabled("acPrintDoc", [this] { FileSteps().PrintDoc(Sel()); });
    AfterAction(true, true);
}

void TMainCommands::acPreviewDocExecute(int)
{
    FileSteps().PrintDoc(Cur(), true, true);
    AfterAction(true, true);
}

void TMainCommands::acSaveToFileExecute(int)
{
    // Read once, so the document marked as exported is the one downloaded; a false answer skips
    // the mark but still ends as a success.
    const int docId = Cur();
    if (FileSteps().DownloadDoc(docId))
        FileSteps().MarkExportedWhenSet(docId);
    AfterAction(true, true);
}

void TMainCommands::acLoadFromFileExecute(int)
{
    if (!Require(QStringLiteral("IMPORT")))
        return;
    // What was loaded is shown also when the last file failed; its error follows.
    auto showLoaded = [this] {
        // Valid only after ImportDoc has run, since it reads the outcome that call left behind.
        const TImportOutcome outcome = FileSteps().LastImport();
        if (outcome.files > 0)
            m_host.ShowLoadedDocuments(outcome);
    };
    try {
        AfterAction(FileSteps().ImportDoc(Cur()), true);
    } catch (...) {
        // The exception skipped the usual requery, so it is done here. A second std::exception is
        // dropped so that the rethrow below still carries the import's own error.
        try {
            m_host.RequeryList(false);
            showLoaded();
        } catch (const std::exception&) {
        }
        throw;
    }
    showLoaded();
}

void TMainCommands::acEraseDocExecute(int)
{
    if (!Require(QStringLiteral("ERASEDOC")))
        return;
    RunOnSelectedDocs(true, [this](const TIntArray& docs) {
        // EraseDocs gives no answer to pass on, so only an exception makes this command end as
        // failed.
        FileSteps().EraseDocs(docs);
        return true;
    });
}

void TMainCommands::acExportToXMLExecute(int)
{
    WhileDisabled("acExportToXML", [this] { FileSteps().ExportToXML(Sel()); });
    AfterAction(true, true);
}

void TMainCommands::acReportToOrderExecute(int)
{
    const int order = FileSteps().ReportOrderDocId(Cur());
    if (order != 0) {
        // Opening it fails for the order, not for the report.
        m_run.subject = {order};
        FileSteps().ViewDoc(order);
    } else
        LogMsgInfo(QStringLiteral("Отчет не связан ни с одним поручением."));
    AfterAction(true, true);
}

void TMainCommands::acIsoTranzitToIsoTranzitAdmiExecute(int)
{
    const int related = FileSteps().RelatedIsoMessageDocId(Cur());
    if (related != 0) {
        // Cur() has made the current document the subject; replacing it before printing makes a
        // failure name the related message.
        m_run.subject = {related};
        FileSteps().PrintDoc(related, true, true);
    } else
        LogMsgInfo(QStringLiteral("Сообщение не имеет связи с другими сообщениями."));
    AfterAction(true, true);
}

void TMainCommands::acRdNonPaymentReportExecute(int)
{
    FileSteps().RdNonPaymentReport(Cur());
    AfterAction(true, true);
}
