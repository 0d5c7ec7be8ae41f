#pragma once

#include "documents/ports/MainWindow.h"
#include "mainwindow/actions/CommandHost.h"
#include "mainwindow/actions/DocumentFileSteps.h"
#include "mainwindow/doclist/MainView.h"
#include "mainwindow/status/StatusTimer.h"

#include <QMainWindow>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TActionList;
class TDocumentModelSteps;
class TMainCommands;
class TAvailabilityActionsManager;
class TStatusColors;

// The program's one main window: an MDI frame around the document list
// windows, with the main menu, the "create" drop-down, the system and
// document tool bars, the status bar with its timer, and the action list of
// every user command. It is made only after a successful start-up, and stays
// hidden when the program serves automation clients. What its commands and
// its status bar decide lives in TMainCommands and TStatusTimer.
class TfrmMain : public QMainWindow, public IMainCommandHost, public IStatusView, public IMainWindow, public IDocListHost
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    TActionList& AL() { return *m_actions; }
    TMainCommands& Commands() { return *m_commands; }
    // The active document list window; EAssertionFailed when none exists.
    QWidget* ActiveView() const;
    TIntArray SelectedDocIds();
    void RefreshDocActions(int docId, bool useGroupSelection) override;
    void UpdateDirectoryActions(bool onMenu);
    void SetSimpleProcess(bool simple);
    void ShowDocInMainView(int docId, int categoryId);
    // Re-reads the status colours.
    void LoadColors();
    const TStatusColors& StatusColors() const { return *m_colors; }
    // Builds the caption again.
    void UpdateCaption();
    // Called once the window has closed for good, every background mode
    // stopped and every other window of the program closed: the program ends
    // its event loop here, whatever window a late event may still show.
    std::function<void()> OnClosed;

    // The handler of exceptions that escape commands, buttons and timers.
    void aeEventHandlerException(const std::exception& e);
    // One tick of the status timer (the timer calls it every 3000 ms).
    void SB_TimerTimer();

    // IMainCommandHost
    bool HasListWindow() override;
    void RequeryList(bool locate) override;
    void FocusList() override;
    TIntArray ListSelectedDocIds() override;
    void ShowDocInList(int docId, int categoryId) override;
    void ShowLoadedDocuments(const TImportOutcome& outcome) override;
    void StartRefreshListTimer(bool start) override;
    void StartUnreadCountThread() override;
    void ShowListFilters(bool visible) override;
    void ShowListPreview(bool visible) override;
    void SetWaitCursor(bool on) override;
    void ProcessMessages() override;
    void ShowSystemMessages() override;
    void ShowDictionaryUpdates() override;
    void TileWindows(bool horizontally) override;
    void MinimizeAllWindows() override;
    void OpenDocumentFile(const QString& fileName) override;
    void OpenUrl(const QString& address) override;
    void ExitProgram() override;

    // IStatusView
    bool WorkAllowed() override;
    void SetPanelText(int panel, const QString& text) override;
    void SetNeedUpdate(bool waiting) override;
    void SetTimerEnabled(bool enabled) override;

    // IMainWindow (the document model's view of the window)
    void ShowSendDocsForm() override;
    void RefreshDocList() override;

    // IDocListHost (the list window's view of the window)
    int EditedDocId() override;
    void SetCountText(const QString& text) override;
    QColor StatusColour(const QString& statusCode) override;
    void OpenCurrentDocument(bool preview) override;
    void SetFilterChecked(bool checked) override;
    int ListWindowCount() override;
    void StartUnreadCount() override { StartUnreadCountThread(); }
    QAction* CommandAction(const QString& name) override;
    void ReloadStatusColours() override { LoadColors(); }
    // The active list window; nullptr when none.
    TfrmMainView* ActiveListView() const;

    QMdiArea* MdiArea() const { return m_mdi; }
    QToolBar* tbSystem = nullptr;
    QToolBar* tbDocument = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void BuildMenus();
    void BuildToolBars();
    void BuildStatusBar();
    void FillMenu(QMenu* menu, const struct TMenuLayout& layout);
    QWidget* NewMainView();
    void LoadToolbarPositions();
    void SaveToolbarPositions();
    bool IsOnlineExchangeActive();

    std::unique_ptr<TActionList> m_actions;
    std::unique_ptr<TDocumentModelSteps> m_steps;
    TDocumentModelFileSteps m_fileSteps;
    std::unique_ptr<TMainCommands> m_commands;
    std::unique_ptr<TAvailabilityActionsManager> FAAManager;
    std::unique_ptr<TStatusColors> m_colors;
    std::unique_ptr<TStatusTimer> m_statusTimer;
    QMdiArea* m_mdi = nullptr;
    QMenu* ppm_New = nullptr;
    QMenu* pm_StatusBar = nullptr;
    QAction* UpdateDict_ = nullptr;
    QToolButton* img_NeedUpdate = nullptr;
    QLabel* m_panels[4] = {};
    QTimer* SB_Timer = nullptr;
    QSqlDatabase sbConnection;
    QString FActiveForm;
    int F2finish = 0;
    bool m_shown = false;
    bool m_waitCursor = false;
    bool m_created = false;
};

// The main window while it exists, else nullptr.
extern TfrmMain* frmMain;

// Ends the background work before the program closes: the unread counts and,
// when its monitor is active, the background exchange mode.
void StopBackgroundModes();
// Closes the main window.
void CloseMainWindow();
// The last step of shutdown: the temporary folders cleared, the settings
// written back and the program log closed.
void ShutdownCleanup();
