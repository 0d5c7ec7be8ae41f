/*
 * Runs the main window's commands. Execute opens a record of the run in m_run, calls the action's
 * handler and turns an Exception into a warning. A handler takes its documents through Cur or Sel,
 * which also record them for the warning, and asks the steps, a port or the host to do the work.
 * AfterAction then ends the command: it requeries the list, shows the reason of a failed step and
 * restarts the timer. The rest keeps the visibility and enabled state of the actions.
 */
#include "mainwindow/actions/MainCommands.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "documents/ports/CryptoManager.h"
#include "documents/reference/HelpFiles.h"
#include "mainwindow/actions/ActionAvailability.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/CommandHost.h"
#include "mainwindow/actions/DocumentSteps.h"
#include "mainwindow/ports/CryptoCommands.h"
#include "mainwindow/ports/Directories.h"
#include "mainwindow/ports/ExchangeCommands.h"
#include "mainwindow/ports/ExchangeModes.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>

#include <utility>

namespace {

const QString kSendReceiveRight = QStringLiteral("SENDRECIEVEDOCS");

// The user guides of the Help menu by their Tag, in the folder "doc" beside the program.
const char* const kHelpDocuments[] = {"zelt.docx", "directory.docx", "corp_action.docx", "install.docx"};

// Before the parameter store exists the setting reads as empty, which KVBSiteExecute treats as not
// set.
QString Setting_MainCommands(const char* name)
{
    return ParamStore() ? ParamStore()->GetPBNS(QString::fromLatin1(name)) : QString();
}

// The file the program's settings are kept in.
QString SettingsFileName()
{
    return ParamStore() ? ParamStore()->IniFileName() : GetIniFileName();
}

// The setting that holds the address of the depository's web site.
const char kSiteSetting[] = "KVB_SITE_URL";

} // namespace

// The host and the steps are abstract, so they are held by reference and must outlive this object.
TMainCommands::TMainCommands(TActionList& actions, IMainCommandHost& host, IDocumentSteps& steps)
    : m_actions(actions)
    , m_host(host)
    , m_steps(steps)
{
}

// ---------------------------------------------------------------------------
// The command frame

void TMainCommands::Execute(const TActionDef& action)
{
    // The list must not refresh itself while the handler runs. AfterAction starts the timer again
    // when it is called with refresh.
    m_host.StartRefreshListTimer(false);
    m_host.SetWaitCursor(true);
    // A command can start while another is still running, for example from a dialog. It gets a
    // fresh record, and the destructor puts the outer one back on a normal end as well as on an
    // exception, so the inner command's documents and flags do not leak into the outer one.
    struct TOwnRun
    {
        TRun& run;
        TRun outer;
        ~TOwnRun() { run = std::move(outer); }
    } own{m_run, std::exchange(m_run, TRun{true, {}, false, false})};
    m_steps.ClearLastError();
    try {
        // An action without a handler passes through the frame and does nothing.
        if (action.handler)
            (this->*action.handler)(action.tag);
    } catch (const Exception& e) {
        // The handler may have stopped before its AfterAction, so Failed ends the command in its
        // place, with a refresh.
        Failed(e, true);
    } catch (...) {
        // Anything that is not an Exception is left to the caller; here the wait cursor is taken
        // back first.
        m_host.SetWaitCursor(false);
        throw;
    }
    // Handlers that return early, for instance on a missing right, do not reach AfterAction, so
    // the cursor is reset here too.
    m_host.SetWaitCursor(false);
}

// Ends a command. On success the list is requeried when refresh is set; on failure the last error
// is shown as well, unless this run has already shown one. The cursor and the focus then go back
// to the list.
void TMainCommands::AfterAction(bool ok, bool refresh)
{
    // Set before anything else, so that an exception raised later in the command makes Failed
    // report it without ending the command a second time.
    m_run.ended = true;
    // Outside a command frame this call is the whole command.
    struct TEndRun
    {
        TRun& run;
        ~TEndRun()
        {
            // Inside Execute the record is left alone, since TOwnRun restores it. Outside, it is
            // cleared so that the documents and flags do not carry over to the next call.
            if (!run.running)
                run = TRun{};
        }
    } end{m_run};
    // A program started for automation without a list window has nothing to requery or focus, and
    // no warning is shown here.
    if (AutomationStart() && !m_host.HasListWindow())
        return;
    if (!ok) {
        if (refresh) {
            // A failing requery is dropped, so that it does not hide the reason of the step that
            // failed first.
            try {
                m_host.RequeryList(false);
            } catch (const std::exception&) {
            }
        }
        const QString error = m_steps.LastError();
        // After Failed the flag is already set, so the user does not get a second warning for the
        // same failure.
        if (!error.isEmpty() && !m_run.failureShown)
            ShowFailure(error);
    } else if (refresh) {
        // The step itself has succeeded, so a failing requery does not turn it into a failed
        // command.
        try {
            m_host.RequeryList(true);
        } catch (const std::exception&) {
        }
    }
    m_host.SetWaitCursor(false);
    m_host.FocusList();
    if (refresh) {
        m_host.StartRefreshListTimer(true);
        m_host.StartUnreadCountThread();
    }
}

// Cur is called inside the guarded work. A failure to read the current document is thus reported
// like one of the step, and the document is recorded before the step starts.
void TMainCommands::RunOnCurrentDoc(bool refresh, const std::function<bool(int)>& step)
{
    RunStep(refresh, [&] { return step(Cur()); });
}

// Does the same for a list of documents: Sel records the selection, then the step gets that same
// list.
void TMainCommands::RunOnSelectedDocs(bool refresh, const std::function<bool(const TIntArray&)>& step)
{
    RunStep(refresh, [&] { return step(Sel()); });
}

// Differs from the catch in Execute in that the caller's refresh choice is kept:
// acAddAttachmentExecute passes false, and its failure does not requery the list either.
void TMainCommands::RunStep(bool refresh, const std::function<bool()>& work)
{
    bool ok = false;
    try {
        ok = work();
    } catch (const Exception& e) {
        Failed(e, refresh);
        // Failed has already ended the command, so AfterAction must not run again.
        return;
    }
    AfterAction(ok, refresh);
}

// Reports an exception and ends the command if that has not happened yet. An EAbort shows nothing
// but still counts as a failure.
void TMainCommands::Failed(const Exception& failure, bool refresh)
{
    // An abort has been told already, or is the user's own.
    if (!dynamic_cast<const EAbort*>(&failure))
        ShowFailure(failure.message());
    // Set for the silent abort too; otherwise AfterAction would go on to show the last error.
    m_run.failureShown = true;
    if (!m_run.ended)
        AfterAction(false, refresh);
}

// Without recorded documents the reason stands alone; otherwise the titles come first and the
// reason follows on a new line.
void TMainCommands::ShowFailure(const QString& reason)
{
    m_run.failureShown = true;
    const TIntArray& docs = m_run.subject;
    if (docs.isEmpty()) {
        LogMsgWarning(reason);
        return;
    }
    // A long selection is named by its first few documents.
    constexpr int kNamed = 5;
    QStringList titles;
    for (int i = 0; i < docs.size() && i < kNamed; ++i)
        titles << m_steps.DocumentTitle(docs.at(i));
    QString names = titles.join(QStringLiteral(", "));
    // With 7 documents the first five are named and " и ещё 2" follows; with exactly five nothing
    // is added.
    if (docs.size() > kNamed)
        names += QStringLiteral(" и ещё %1").arg(docs.size() - kNamed);
    LogMsgWarning(names + QStringLiteral(":\r") + reason);
}

// An id of 0 or below is returned as it is, but the recorded list stays empty, so a warning does
// not name a document that is not there.
int TMainCommands::Cur()
{
    const int docId = m_steps.CurrentDocID();
    m_run.subject = docId > 0 ? TIntArray{docId} : TIntArray{};
    return docId;
}

// The recorded list and the returned one are the same, so a warning names the documents the step
// was given.
TIntArray TMainCommands::Sel()
{
    m_run.subject = SelectedDocIds();
    return m_run.subject;
}

// While an edit window is open its document alone is taken, whatever is selected in the list.
// Nothing is recorded here; that is left to Sel.
TIntArray TMainCommands::SelectedDocIds()
{
    if (m_steps.AssignedEditOrder())
        return {m_steps.CurrentDocID()};
    return m_host.ListSelectedDocIds();
}

// ---------------------------------------------------------------------------
// Visibility and enabled rules

void TMainCommands::RefreshDocActions(int docId, bool useGroupSelection)
{
    // The list's selection comes first, when asked for and not empty; otherwise docId is used.
    // With docId 0 and no selection the availability rules get an empty list, so they can still
    // set the actions for no document.
    TIntArray ids;
    if (m_host.HasListWindow() && useGroupSelection)
        ids = m_host.ListSelectedDocIds();
    if (ids.isEmpty() && docId != 0)
        ids = {docId};
    if (m_availability)
        m_availability->RefreshActions(ids);
}

// A directory action with a positive tag is shown when its directory type is among the allowed
// names. The update action, which has no type, needs its own name in that list and onMenu as well.
void TMainCommands::UpdateDirectoryActions(bool onMenu)
{
    const QStringList allowed = m_steps.GetAllowedDictionaries();
    for (const TActionList::TItem& item : m_actions.Items()) {
        if (item.def->category != catDirectory)
            continue;
        if (item.def->tag > 0)
            item.action->setVisible(
                allowed.contains(Directories().DirectoryTypeToStr(item.def->tag), Qt::CaseInsensitive));
        else
            item.action->setVisible(onMenu && allowed.contains(QStringLiteral("rootUpdateDictionaries"),
                                                               Qt::CaseInsensitive));
    }
}

// Actions without a shortcut keep their state, so they can still be used while the shortcuts are
// switched off.
void TMainCommands::EnableShortcutActions(bool value)
{
    for (const TActionList::TItem& item : m_actions.Items()) {
        if (!item.action->shortcut().isEmpty())
            TActionList::SetEnabled(item, value);
    }
}

// The two ways of working exclude each other: with simple set, the three separate steps are hidden
// and acProcessingDone is shown; without it, the reverse.
void TMainCommands::SetSimpleProcess(bool simple)
{
    for (const char* name : {"acEditDone", "acCheckDone", "acSignDoc"})
        m_actions.SetVisible(QString::fromLatin1(name), !simple);
    m_actions.SetVisible(QStringLiteral("acProcessingDone"), simple);
}

// The current document is set even without a list window, so later commands work on it either way.
void TMainCommands::ShowDocInMainView(int docId, int categoryId)
{
    m_steps.SetCurrentDocID(docId);
    if (m_host.HasListWindow())
        m_host.ShowDocInList(docId, categoryId);
}

// Acts on the first opening alone. The flag stays set, so a later change of this action's
// visibility is not undone when the menu opens again.
void TMainCommands::FileMenuOpened()
{
    if (m_fileMenuOpened)
        return;
    m_fileMenuOpened = true;
    m_actions.SetVisible(QStringLiteral("acAutoExportImport"), true);
}

// The false result lets Require join it to the permission test with ||, so the warning appears
// only when the permission is missing.
bool TMainCommands::NoRights()
{
    LogMsgWarning(QStringLiteral("У Вас нет прав для совершения этой операции."));
    return false;
}

bool TMainCommands::Require(const QString& permission)
{
    return m_steps.HasPermission(permission) || NoRights();
}

// ---------------------------------------------------------------------------
// Document commands

void TMainCommands::FinishStep(const std::function<bool(int)>& step)
{
    // The id is read once, before the edit form is closed, so the check and the step get the same
    // document.
    const int doc = Cur();
    // With an edit window open the syntax check is not called here; without one it must succeed
    // first. In both cases SaveAndCloseEditForm must agree, or the step does not run.
    if ((m_steps.AssignedEditOrder() || m_steps.SyntaxCheck(doc, false)) && m_steps.SaveAndCloseEditForm(true))
        AfterAction(step(doc), true);
}

void TMainCommands::acEditDoneExecute(int)
{
    FinishStep([this](int doc) { return m_steps.DoneEdit(doc); });
}

void TMainCommands::acCheckDoneExecute(int)
{
    FinishStep([this](int doc) { return m_steps.DoneChecking(doc); });
}

// Here the check itself is the command, run with messageView set. Its result is not passed on, so
// errors found in the document do not count as a failed command.
void TMainCommands::acSyntaxCheckExecute(int)
{
    m_steps.SyntaxCheck(Cur(), true);
    AfterAction(true, true);
}

// The argument is evaluated first: Sel records the documents, the step runs, then AfterAction gets
// the result. An exception skips AfterAction and is handled in Execute. The one-line handlers
// below work the same way, with Cur where the step takes a single document.
void TMainCommands::acSignDocExecute(int) { AfterAction(m_steps.SigningAll(Sel()), true); }
void TMainCommands::acRollbackExecute(int) { AfterAction(m_steps.Retrieve(Cur()), true); }
void TMainCommands::acConfirmExecExecute(int) { AfterAction(m_steps.ConfirmExecution(Cur()), true); }
void TMainCommands::acConfirmNotExecExecute(int) { AfterAction(m_steps.ConfirmNotExecution(Cur()), true); }
void TMainCommands::acConfirmDeliveryExecute(int) { AfterAction(m_steps.ConfirmDelivery(Cur()), true); }
void TMainCommands::acConfirmAcceptExecute(int) { AfterAction(m_steps.ConfirmAccept(Cur()), true); }
void TMainCommands::acConfirmNotAcceptExecute(int) { AfterAction(m_steps.ConfirmNotAccept(Cur()), true); }
void TMainCommands::acDeleteDocExecute(int) { AfterAction(m_steps.DeleteDoc(Sel()), true); }
void TMainCommands::acUndoDeletetionExecute(int) { AfterAction(m_steps.UnDeleteDoc(Sel()), true); }
void TMainCommands::acMoveToArchiveExecute(int) { AfterAction(m_steps.ArchiveDoc(Sel()), true); }
void TMainCommands::acUndoArchiveExecute(int) { AfterAction(m_steps.UnArchiveDoc(Sel()), true); }
// Takes no selection, so no documents are recorded and a warning shows the reason alone.
void TMainCommands::acArchiveAllProccessedDocsExecute(int) { AfterAction(m_steps.ArchiveAllProccessedDocs(), true); }
void TMainCommands::acMarkAsPrintedExecute(int) { AfterAction(m_steps.MarkReportAsPrinted(Sel()), true); }
void TMainCommands::acMarkAsnotPrintedExecute(int) { AfterAction(m_steps.MarkReportAsNotPrinted(Sel()), true); }
void TMainCommands::acMarkDocumentReadExecute(int) { AfterAction(m_steps.MarkDocumentRead(Sel()), true); }
void TMainCommands::acMarkDocumentUnReadExecute(int) { AfterAction(m_steps.MarkDocumentUnRead(Sel()), true); }
void TMainCommands::acEditAgrementExecute(int) { AfterAction(m_steps.EditAgrement(Cur()), true); }
void TMainCommands::acAgreementSettletdExecute(int) { AfterAction(m_steps.AgreementSettled(Cur()), true); }
void TMainCommands::acSignAllReadyOrdersExecute(int) { AfterAction(m_steps.SignAllReadyOrders(), true); }

// Goes through RunStep, so an exception of the step is handled there and does not reach Execute.
void TMainCommands::acProcessingDoneExecute(int)
{
    RunOnSelectedDocs(true, [this](const TIntArray& docs) { return m_steps.ProcessingDoneAll(docs); });
}

void TMainCommands::acAgreeAgrementExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.AgreeAgrement(doc); });
}

// As with the syntax check, the result is not passed to AfterAction and the command ends as done.
void TMainCommands::acCheckInnerSignExecute(int)
{
    m_steps.CheckInnerSign(Cur());
    AfterAction(true, true);
}

void TMainCommands::acLoadFromRTSExecute(int) { AfterAction(m_steps.ImportFromRTS(Cur()), true); }

void TMainCommands::acRecheckDocumentListExecute(int)
{
    // The true is isManual: the check was asked for by the user.
    AfterAction(m_steps.CheckReportDocumentList(Cur(), true), true);
}

void TMainCommands::acAcceptDepoExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.AcceptDepo(doc); });
}

void TMainCommands::acCancelDepoExecute(int) { AfterAction(m_steps.CancelDepo(Cur()), true); }

void TMainCommands::acAgreeTrztExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.CopyTrzt(doc); });
}

void TMainCommands::acSendAdviceRegisterExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.SendAdviceRegister(doc); });
}

void TMainCommands::acProcessPostmanOrderPackageExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.ProcessPostmanOrderPackage(doc); });
}

// ---------------------------------------------------------------------------
// Exchange and system commands

void TMainCommands::acSendDocExecute(int)
{
    // The right is tested before the mode, so a user without it gets the warning and CheckOperMode
    // is not called.
    if (!Require(kSendReceiveRight) || !ExchangeModes().CheckOperMode(TExchangeOperMode::omUser))
        return;
    m_steps.SendDocuments();
    AfterAction(true, true);
}

void TMainCommands::acReceiveDocsExecute(int)
{
    if (!Require(kSendReceiveRight) || !ExchangeModes().CheckOperMode(TExchangeOperMode::omUser))
        return;
    // The action is disabled while documents are being received, so it cannot be started a second
    // time meanwhile.
    QAction* self = m_actions.Action(QStringLiteral("acReceiveDocs"));
    self->setEnabled(false);
    try {
        m_host.SetWaitCursor(true);
        ExchangeCommands().ReceiveDocs();
    } catch (...) {
        // Enabled again before the exception goes on to Execute; otherwise the action would stay
        // disabled after a failure.
        self->setEnabled(true);
        throw;
    }
    self->setEnabled(true);
    AfterAction(true, true);

    const QString updater = QStringLiteral("RECEIVE_DICT_UPDATER");
    if (!ParamStore()->GetPBNB(updater))
        return;
    // Cleared before the right is checked and the question asked, so neither a missing right nor
    // the answer "no" makes the same question come up after the next receipt.
    ParamStore()->SetPBNS(updater, QString());
    // Only a user who may apply updates (the right of the menu item) is asked to apply one.
    if (!m_steps.GetAllowedDictionaries().contains(QStringLiteral("rootUpdateDictionaries"), Qt::CaseInsensitive))
        return;
    if (LogMsgYesNo(QStringLiteral("Получено обновление справочников. Выполнить его сейчас ?"))) {
        m_host.ShowDictionaryUpdates();
        // AfterAction ran before the updates window was shown, so the list is requeried once more.
        m_host.RequeryList(false);
    } else {
        LogMsgInfo(QStringLiteral(
            "Вы можете применить данное обновление справочников позднее через пункт меню \"Справочники\" -> "
            "\"Обновление справочников\". В форме \"Обновление справочников\" нужно нажать кнопку \"Применить "
            "обновление справочников\""));
    }
}

void TMainCommands::acRepeatedSendingExecute(int)
{
    if (!Require(kSendReceiveRight) || !ExchangeModes().CheckOperMode(TExchangeOperMode::omUser))
        return;
    // The result is passed on here, so a false one makes AfterAction show the last error.
    AfterAction(m_steps.RepeatedSendingDocuments(), true);
}

void TMainCommands::acSendRequestExecute(int)
{
    if (!m_steps.HasDocCategoryRight(QStringLiteral("kvbOtherDocs"))) {
        NoRights();
        return;
    }
    // The send and receive right is asked for only when ExchangeMethod is "web", in upper or lower
    // case; for other values the category right above is enough.
    if (Setting_MainCommands("ExchangeMethod").compare(QLatin1String("web"), Qt::CaseInsensitive) == 0
        && !Require(kSendReceiveRight))
        return;
    if (!ExchangeModes().CheckOperMode(TExchangeOperMode::omUser))
        return;
    ExchangeCommands().SendOrderStateRequest();
    AfterAction(true, true);
}

void TMainCommands::acAutoExportImportExecute(int)
{
    // The mode is tested before the right, the other way round from sending: in the wrong mode the
    // missing-right warning does not appear.
    if (!ExchangeModes().CheckOperMode(TExchangeOperMode::omAutoIE) || !Require(kSendReceiveRight))
        return;
    ExchangeCommands().ShowAutoExportImportForm();
}

void TMainCommands::acDeliveryEventsExecute(int)
{
    ExchangeCommands().ShowDeliveryConfirmations();
}

void TMainCommands::acStartStopOnlineModeExecute(int)
{
    if (!Require(kSendReceiveRight) || !ExchangeModes().CheckOperMode(TExchangeOperMode::omOnline))
        return;
    ExchangeCommands().StartStopOnlineMode();
}

void TMainCommands::acSystemMessagesExecute(int)
{
    m_host.ShowSystemMessages();
}

// ---------------------------------------------------------------------------
// Directories

void TMainCommands::acDirExecute(int directoryType)
{
    // The type is the tag of the action. It is turned into the directory's name because the right
    // is kept under that name.
    if (!m_steps.HasDictionaryRight(Directories().DirectoryTypeToStr(directoryType))) {
        LogMsgWarning(QStringLiteral("У вас нет полномочий для просмотра справочника."));
        return;
    }
    Directories().ShowDirectory(directoryType);
    // With an edit window open the list is not requeried, and its timer is not started.
    AfterAction(true, !m_steps.AssignedEditOrder());
}

// ---------------------------------------------------------------------------
// Crypto

void TMainCommands::acCryptoInitExecute(int)
{
    // The crypto commands end as done once the call returns; an Exception they raise is shown by
    // Execute.
    CryptoManager().Initialize(true, true);
    AfterAction(true, true);
}

void TMainCommands::acSignFileExecute(int)
{
    CryptoManager().SignFile(QString(), true);
    AfterAction(true, true);
}

void TMainCommands::acCheckFileSignExecute(int)
{
    CryptoManager().CheckFileSign();
    AfterAction(true, true);
}

void TMainCommands::acAttachSignExecute(int)
{
    CryptoManager().AttachSignDialog();
    AfterAction(true, true);
}

void TMainCommands::acDetachSignExecute(int)
{
    CryptoManager().DetachSignDialog();
    AfterAction(true, true);
}

void TMainCommands::acEncryptFileExecute(int)
{
    CryptoManager().EncryptFile();
    AfterAction(true, true);
}

void TMainCommands::acDecryptFileExecute(int)
{
    CryptoManager().DecryptFile();
    AfterAction(true, true);
}

void TMainCommands::acCryptoKeyDictExecute(int)
{
    // Without the certificate program the user is only told about it; with it, the program is
    // started after a "yes". The command ends the same way in all three cases.
    if (!CryptoCommands().MCSFound())
        MsgInfo(QStringLiteral("Для просмотра справочника сертификатов воспользуйтесь\rПО «Справочник Сертификатов»"));
    else if (MsgYesNo(QStringLiteral("Для просмотра справочника сертификатов используйте\rПО «Справочник Сертификатов»\r"
                                     "Запустить «Справочник Сертификатов» сейчас?")))
        CryptoCommands().FireMCS();
    AfterAction(true, true);
}

void TMainCommands::acCryptoParamsExecute(int)
{
    // A false result shows a warning only if the steps hold a last error, so closing the window
    // without one stays silent.
    AfterAction(CryptoCommands().EditParams(), true);
}

// ---------------------------------------------------------------------------
// File, help and window commands

void TMainCommands::acExitExecute(int)
{
    m_host.ExitProgram();
}

void TMainCommands::acHelpContentExecute(int)
{
    ShowHelpFile(QStringLiteral("MAIN_VIEW"));
}

void TMainCommands::HelpDocumentExecute(int document)
{
    // The tag indexes the table of four guides, so 0 to 3 are valid: 1 gives "doc/directory.docx".
    // Other values do nothing.
    if (document < 0 || document >= int(std::size(kHelpDocuments)))
        return;
    // Built from the program's own folder, so the current working directory does not matter.
    const QString file = QFileInfo(GetExeFileName()).dir().filePath(QStringLiteral("doc/") +
                                                                    QString::fromLatin1(kHelpDocuments[document]));
    // The desktop's own refusal of a missing file would be in its language and
    // would not say where the guides belong.
    if (!QFileInfo::exists(file)) {
        MsgWarning(QStringLiteral("Руководство не найдено: нет файла «%1».\r"
                                  "Руководства устанавливаются вместе с программой в папку «doc» рядом с ней.")
                       .arg(QDir::toNativeSeparators(file)));
        return;
    }
    m_host.OpenDocumentFile(file);
}

void TMainCommands::KVBSiteExecute(int)
{
    const QString address = Setting_MainCommands(kSiteSetting);
    if (address.isEmpty()) {
        // The settings file is written back when the program ends, so an edit
        // made while it runs would be lost.
        MsgWarning(QStringLiteral("Адрес сайта КВБ не задан.\rУкажите его в параметре %1 раздела [Params] "
                                  "файла настроек «%2», закрыв программу перед правкой файла.")
                       .arg(QString::fromLatin1(kSiteSetting), QDir::toNativeSeparators(SettingsFileName())));
        return;
    }
    // The address is passed on as it stands in the settings, without a check of its form.
    m_host.OpenUrl(address);
}

void TMainCommands::acWindowTileHorizontalExecute(int)
{
    // The flag picks the direction: true for horizontal, false for vertical.
    m_host.TileWindows(true);
    AfterAction(true, true);
}

void TMainCommands::acWindowTileVerticalExecute(int)
{
    m_host.TileWindows(false);
    AfterAction(true, true);
}

void TMainCommands::acWindowMinimizeAllExecute(int)
{
    m_host.MinimizeAllWindows();
    AfterAction(true, true);
}

void TMainCommands::acViewFiltersExecute(int)
{
    // The action's check mark is the state that is passed on, so the menu and the filter panel
    // agree.
    m_host.ShowListFilters(m_actions.Action(QStringLiteral("acViewFilters"))->isChecked());
}

void TMainCommands::acViewPreviewExecute(int)
{
    // Works like the filters, but also ends through AfterAction, so the list is requeried and gets
    // the focus.
    m_host.ShowListPreview(m_actions.Action(QStringLiteral("acViewPreview"))->isChecked());
    AfterAction(true, true);
}
