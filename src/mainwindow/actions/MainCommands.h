#pragma once

#include "documents/codes/ZeltUtils.h"
#include "mainwindow/actions/ActionTable.h"

#include <functional>

class Exception;
class IActionAvailability;
class IDocumentFileSteps;
class IDocumentSteps;
class IMainCommandHost;
class TActionList;

// What the main window's commands do, apart from the window: the command
// frame (ALExecute, AfterAction, RunOnCurrentDoc, RunOnSelectedDocs), the
// visibility and enabled rules of the action list, and one handler per
// command of the action table.
class TMainCommands
{
public:
    TMainCommands(TActionList& actions, IMainCommandHost& host, IDocumentSteps& steps);

    // The rules that enable the document commands for a selection (none: the commands stay as they are).
    void SetAvailability(IActionAvailability* availability) { m_availability = availability; }
    // The steps of the commands that open, print, load, save, erase and export documents.
    void SetFileSteps(IDocumentFileSteps* steps) { m_fileSteps = steps; }

    // ALExecute: the active list's refresh timer stopped, the hourglass shown,
    // the manager's last reason forgotten, the action's handler run, the
    // cursor restored. A failure of the handler (an Exception) is shown naming
    // the command's documents and the reason, and the command ends with
    // AfterAction(false) unless it had come to its own; EAbort stays silent.
    // Any other exception passes on.
    void Execute(const TActionDef& action);
    // The common tail of a command: after a failure the list is requeried
    // (with refresh) and the manager's last reason, when there is one and the
    // failure has not been shown yet, shown naming the command's documents;
    // after success the list is requeried and positioned on the current
    // document (with refresh); then the list is focused and, with refresh, its
    // timer and the unread count restarted. Nothing for an automation server
    // without a list.
    void AfterAction(bool ok, bool refresh);
    // Runs the step on the current document and ends with AfterAction of its
    // answer; a failure of the step is shown naming the document and ends with
    // AfterAction(false).
    void RunOnCurrentDoc(bool refresh, const std::function<bool(int docId)>& step);
    // The same with the selected documents.
    void RunOnSelectedDocs(bool refresh, const std::function<bool(const TIntArray& docIds)>& step);
    // The edited document while an edit window is open, else the list's selection.
    TIntArray SelectedDocIds();

    // Hands the selected ids of the active list (with useGroupSelection), or
    // else the one document, to the availability rules.
    void RefreshDocActions(int docId, bool useGroupSelection);
    // Every directory command is visible exactly when the login user may use
    // its directory; "Обновление справочников" only on the menu and with the
    // right "rootUpdateDictionaries".
    void UpdateDirectoryActions(bool onMenu);
    // Enables (or disables) every action that has a shortcut.
    void EnableShortcutActions(bool value);
    // The simple scheme shows "Закончить обработку" and hides the three
    // separate steps; the full scheme the reverse.
    void SetSimpleProcess(bool simple);
    // Makes the document current and lets the list show it.
    void ShowDocInMainView(int docId, int categoryId);
    // The File menu opens: the automatic export/import item shows from the first time on.
    void FileMenuOpened();

    // The handlers of the action table.
    void NoCommand(int) {}
    // The filter pane of the list follows the command's check mark.
    void acViewFiltersExecute(int);
    void acViewPreviewExecute(int);
    void acEditDoneExecute(int);
    void acSyntaxCheckExecute(int);
    void acCheckDoneExecute(int);
    void acSignDocExecute(int);
    void acRollbackExecute(int);
    void acConfirmExecExecute(int);
    void acConfirmNotExecExecute(int);
    void acConfirmDeliveryExecute(int);
    void acConfirmAcceptExecute(int);
    void acConfirmNotAcceptExecute(int);
    void acDeleteDocExecute(int);
    void acUndoDeletetionExecute(int);
    void acMoveToArchiveExecute(int);
    void acUndoArchiveExecute(int);
    void acArchiveAllProccessedDocsExecute(int);
    void acProcessingDoneExecute(int);
    void acMarkAsPrintedExecute(int);
    void acMarkAsnotPrintedExecute(int);
    void acMarkDocumentReadExecute(int);
    void acMarkDocumentUnReadExecute(int);
    void acAgreeAgrementExecute(int);
    void acCheckInnerSignExecute(int);
    void acLoadFromRTSExecute(int);
    void acRecheckDocumentListExecute(int);
    void acEditAgrementExecute(int);
    void acAgreementSettletdExecute(int);
    void acSignAllReadyOrdersExecute(int);
    // Answering the current transit document.
    void acAcceptDepoExecute(int);
    void acCancelDepoExecute(int);
    void acAgreeTrztExecute(int);
    void acSendAdviceRegisterExecute(int);
    void acProcessPostmanOrderPackageExecute(int);

    // Opening, printing, loading, saving, erasing and exporting documents.
    void acOpenDocExecute(int);
    void acPrintDocExecute(int);
    void acPreviewDocExecute(int);
    void acSaveToFileExecute(int);
    void acLoadFromFileExecute(int);
    void acEraseDocExecute(int);
    void acExportToXMLExecute(int);
    void acReportToOrderExecute(int);
    void acIsoTranzitToIsoTranzitAdmiExecute(int);
    void acRdNonPaymentReportExecute(int);

    void acSendDocExecute(int);
    void acReceiveDocsExecute(int);
    void acRepeatedSendingExecute(int);
    void acSendRequestExecute(int);
    // The create commands of the "Создать" drop-down (CreateCommands.h), the copy and the cancelling order.
    void acCreateNewOrderExecute(int);
    void acCreateNewPatternExecute(int);
    void acCreateNewDirectionExecute(int);
    void acCreateNewAsAdviceExecute(int);
    void caCreateTaxDisclosureOrderExecute(int);
    void caCreateIdentVerifRequestExecute(int);
    void acCreateNewFileExecute(int);
    void acCreateNewFMQDocExecute(int);
    void acCreateRepoDealExecute(int);
    void acCreateCrediFormExecute(int);
    void acCreateDealsInfoExecute(int);
    void acCreateNewReestrOrderExecute(int);
    void acCreateRegMessageExecute(int);
    void acCreateNewVotingDocExecute(int);
    void acCreateNewReestrOrderRCIExecute(int);
    void acCreateNewTranzitFileExecute(int);
    void acCreateNewExtractForFKExecute(int);
    void acCreateAnketaFATCAExecute(int);
    void acCopyToNewDocExecute(int);
    void acCancelOrderExecute(int);
    // Documents made from the current one (DerivedDocCommands.cpp).
    void acAddAttachmentExecute(int);
    void acCreateCurrencyControlExecute(int);
    void acCreate5Restr10Execute(int);
    void acCreateOrder653Execute(int);
    void acAutoExportImportExecute(int);
    void acDeliveryEventsExecute(int);
    void acStartStopOnlineModeExecute(int);
    void acSystemMessagesExecute(int);

    void acDirExecute(int directoryType);

    // The users, groups and permissions windows (AdminRightsCommands.cpp).
    void acGroupListExecute(int);
    void acUserListExecute(int);
    void acPermissionsExecute(int);

    void acCryptoInitExecute(int);
    void acSignFileExecute(int);
    void acCheckFileSignExecute(int);
    void acAttachSignExecute(int);
    void acDetachSignExecute(int);
    void acEncryptFileExecute(int);
    void acDecryptFileExecute(int);
    void acCryptoKeyDictExecute(int);
    void acCryptoParamsExecute(int);

    // The administrator journal (AdminJournalCommands.cpp).
    void acAdmActionsExecute(int);
    // The settings and maintenance windows (SettingsCommands.cpp).
    void acProgramPropsExecute(int);
    void acKVBDeliveryExecute(int);
    void acCompactDatabaseExecute(int);
    void acShowCryptoSessionsExecute(int);
    void acHelpAboutExecute(int);
    void acSendSupportInfoExecute(int);

    void acExitExecute(int);
    void acHelpContentExecute(int);
    void HelpDocumentExecute(int document);
    void KVBSiteExecute(int);
    void acWindowTileHorizontalExecute(int);
    void acWindowTileVerticalExecute(int);
    void acWindowMinimizeAllExecute(int);
    // The directory-update window (DirectoryUpdateCommands.cpp).
    void acUpdateDictionariesExecute(int);
    // The online information windows over the depository's web service (OnlineInfoCommands.cpp).
    void acSecurityRemainsExecute(int);
    void acInfoAssetsRepoExecute(int);
    void acGetDepoClientsExecute(int);

    // The lock list, for a user holding SHOWLOCKS (LockListCommands.cpp).
    void acShowLockListExecute(int);

private:
    // The current document and the selection, each kept as the documents the
    // running command works on, which its failure names.
    int Cur();
    TIntArray Sel();
    // Runs the work, then AfterAction of its answer; a failure as in Execute.
    void RunStep(bool refresh, const std::function<bool()>& work);
    // Shows the failure of the running command (the reason after the command's
    // documents, EAbort not at all) and ends it with AfterAction(false) unless
    // it has ended already.
    void Failed(const Exception& failure, bool refresh);
    // The warning of a failure: the command's documents (by their titles), then the reason.
    void ShowFailure(const QString& reason);
    // Runs the create command of the action after its category right.
    void CreateByAction(const char* actionName);
    // The missing-right warning; false.
    bool NoRights();
    // True when the login user holds the permission; otherwise the warning.
    bool Require(const QString& permission);
    // The edit-window steps of "Закончить ввод" and "Закончить проверку".
    void FinishStep(const std::function<bool(int docId)>& step);
    // The file steps; raises when the program has not given them.
    IDocumentFileSteps& FileSteps();
    // Runs the work with the action disabled, enabled again however it ends.
    void WhileDisabled(const char* action, const std::function<void()>& work);

    TActionList& m_actions;
    IMainCommandHost& m_host;
    IDocumentSteps& m_steps;
    IActionAvailability* m_availability = nullptr;
    IDocumentFileSteps* m_fileSteps = nullptr;
    bool m_fileMenuOpened = false;
    // The command that runs: its documents, whether its failure was shown,
    // whether it has come to AfterAction. A command run from within another
    // (a modal window's) has its own; outside Execute each AfterAction ends one.
    struct TRun
    {
        bool running = false;
        TIntArray subject;
        bool failureShown = false;
        bool ended = false;
    };
    TRun m_run;
};
