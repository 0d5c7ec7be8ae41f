/*
 * Runs the main window: it builds menus, tool bars, status panels and the MDI area and connects
 * actions to the command object. The constructor ends in FormCreate, which registers the window
 * with other parts; the first show runs FormShow, which opens the document list and starts
 * background work. Triggered actions go through RunGuarded to m_commands, which calls back into
 * this window as its host. Closing stops the exchange and the counting thread, then ends the
 * process or lets the window go, and FormDestroy undoes the registrations. Without a database
 * connection the window closes itself.
 */
#include "mainwindow/MainForm.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/settings/SystemFoldersLib.h"
#include "core/startup/Login.h"
#include "coreui/AppFlasherU.h"
#include "coreui/ShellOpen.h"
#include "documents/reference/DatabaseServer.h"
#include "documents/reference/ParticipantLookups.h"
#include "mainwindow/AdditionalConnections.h"
#include "mainwindow/UnhandledExceptions.h"
#include "mainwindow/neworder/NewDocDialogsHost.h"
#include "mainwindow/actions/ActionAvailability.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/DocumentFileSteps.h"
#include "mainwindow/actions/DocumentSteps.h"
#include "mainwindow/actions/MainCommands.h"
#include "mainwindow/actions/MenuLayout.h"
#include "mainwindow/dictupdate/ApplyUpdateForm.h"
#include "mainwindow/availability/AvailabilityActionsManager.h"
#include "mainwindow/doclist/LoadedDocumentText.h"
#include "mainwindow/doclist/UnreadCounter.h"
#include "mainwindow/lifecycle/ClosingRules.h"
#include "mainwindow/lifecycle/CrashReportFiles.h"
#include "mainwindow/lifecycle/DatabaseSizeGuard.h"
#include "mainwindow/lifecycle/ExceptionReport.h"
#include "mainwindow/lifecycle/MainCaption.h"
#include "mainwindow/lifecycle/TempFolders.h"
#include "mainwindow/messages/SystemMessageUtils.h"
#include "mainwindow/ports/ExchangeCommands.h"
#include "mainwindow/ports/ExchangeModes.h"
#include "mainwindow/send/SendDocsDlg.h"
#include "mainwindow/status/StatusColors.h"

#include <QAction>
#include <QTableView>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

// The constructor does not set this pointer; while it is null, CloseMainWindow does nothing.
TfrmMain* frmMain = nullptr;

namespace {

// A load's summary stays in the status line long enough to be read.
constexpr int kLoadedMessageMs = 30000;

bool Connected()
{
    return DU && DU->prior().isOpen();
}

QString Setting(const char* name)
{
    return ParamStore() ? ParamStore()->GetPBNS(QString::fromLatin1(name)) : QString();
}

// Waits the time with the window's events running.
void WaitMs(int ms)
{
    // Clicks, timers and close requests are handled during the wait, so code that calls this can
    // be entered again before it returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Given to the list view and its MDI frame as object name. HasListWindow and, through FActiveForm,
// WorkAllowed recognise the list by it, so a change must reach all of them.
const char kListWindowName[] = "frmMainView";

} // namespace

// m_commands receives references to the action list, the steps and this window, so the first two
// must be created before it and outlive it.
TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
    , m_actions(std::make_unique<TActionList>(this))
    , m_steps(std::make_unique<TDocumentModelSteps>())
    , m_commands(std::make_unique<TMainCommands>(*m_actions, *this, *m_steps))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(MainWindowCaption(GetAppVersionText(), false, QString(), QString(), false));
    for (const TActionList::TItem& item : m_actions->Items()) {
        const TActionDef* def = item.def;
        // The lambda keeps the definition's pointer, so the definitions must live as long as the
        // actions.
        connect(item.action, &QAction::triggered, this,
                [this, def] { RunGuarded([this, def] { m_commands->Execute(*def); }); });
        // A shortcut works only for an action that some widget of the window holds;
        // this reaches the commands that stand in no menu or tool bar too.
        addAction(item.action);
    }

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    BuildMenus();
    BuildToolBars();
    BuildStatusBar();

    SB_Timer = new QTimer(this);
    SB_Timer->setInterval(TStatusTimer::IntervalMs);
    connect(SB_Timer, &QTimer::timeout, this, [this] { RunGuarded([this] { SB_TimerTimer(); }); });

    // Comes after the panels and the timer exist, because the status timer created there works on
    // them through this window.
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

// ---------------------------------------------------------------------------
// Building the window

void TfrmMain::FillMenu(QMenu* menu, const TMenuLayout& layout)
{
    // An entry is a separator, the create submenu or an action name; one starting with '~' adds
    // nothing. The create submenu is filled by a recursive call, so CreateMenu() itself must not
    // contain that entry or the recursion would not end.
    for (const char* entry : layout.entries) {
        if (qstrcmp(entry, kSeparator) == 0) {
            menu->addSeparator();
        } else if (qstrcmp(entry, kCreateSubmenu) == 0) {
            // A copy of every item of the drop-down.
            QMenu* create = menu->addMenu(QString::fromUtf8(kCreateSubmenu));
            create->setObjectName(QStringLiteral("mnuCreate"));
            FillMenu(create, CreateMenu());
        } else if (entry[0] != '~') {
            menu->addAction(m_actions->Action(QString::fromLatin1(entry)));
        }
    }
}

void TfrmMain::BuildMenus()
{
    // Menus and tool bars hold the same QAction objects, so enabling or checking an action shows
    // in each of them.
    ppm_New = new QMenu(QString::fromUtf8(CreateMenu().caption), this);
    ppm_New->setObjectName(QString::fromLatin1(CreateMenu().name));
    FillMenu(ppm_New, CreateMenu());

    for (const TMenuLayout& layout : MainMenus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(layout.caption));
        menu->setObjectName(QString::fromLatin1(layout.name));
        menu->menuAction()->setVisible(layout.visible);
        FillMenu(menu, layout);
        if (qstrcmp(layout.name, "mnuFile") == 0)
            connect(menu, &QMenu::aboutToShow, this, [this] { m_commands->FileMenuOpened(); });
        if (qstrcmp(layout.name, "mnuDirectories") == 0) {
            // A failure is reported once the menu has opened, not while it opens.
            connect(menu, &QMenu::aboutToShow, this, [this] {
                try {
                    UpdateDirectoryActions(true);
                } catch (const Exception& e) {
                    // The caught exception ends with this handler, while the timer's lambda runs
                    // later; it therefore carries its own copy.
                    const Exception copy = e;
                    QTimer::singleShot(0, this, [this, copy] { aeEventHandlerException(copy); });
                }
            });
        }
    }
}

void TfrmMain::BuildToolBars()
{
    for (const TMenuLayout& layout : MainToolBars()) {
        auto* bar = new QToolBar(QString::fromUtf8(layout.caption), this);
        bar->setObjectName(QString::fromLatin1(layout.name));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const char* entry : layout.entries) {
            if (qstrcmp(entry, kSeparator) == 0)
                bar->addSeparator();
            else
                bar->addAction(m_actions->Action(QString::fromLatin1(entry)));
        }
        if (!layout.visible) {
            // Kept aside for the report preview, which docks it while it shows a report form.
            bar->hide();
            continue;
        }
        addToolBar(Qt::TopToolBarArea, bar);
        // A visible bar that is not tbSystem becomes tbDocument. Both must be present in the
        // layout, because later code uses the two pointers without a null test.
        if (qstrcmp(layout.name, "tbSystem") == 0)
            tbSystem = bar;
        else
            tbDocument = bar;
    }
    // The create button drops down the create menu.
    if (auto* button = qobject_cast<QToolButton*>(tbDocument->widgetForAction(m_actions->Action(QStringLiteral("acCreateDoc"))))) {
        button->setMenu(ppm_New);
        button->setPopupMode(QToolButton::InstantPopup);
    }
}

void TfrmMain::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("dxStatusBar"));
    const int widths[4] = {260, 300, 260, 160};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        // The stretch of 1 lets the first panel take the spare width; the other three keep their
        // own size.
        bar->addWidget(m_panels[i], i == 0 ? 1 : 0);
    }
    m_panels[2]->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter catches the mouse release on this panel.
    m_panels[2]->installEventFilter(this);

    pm_StatusBar = new QMenu(this);
    pm_StatusBar->setObjectName(QStringLiteral("pm_StatusBar"));
    UpdateDict_ = pm_StatusBar->addAction(QStringLiteral("Необходимо обновить справочники."));
    UpdateDict_->setObjectName(QStringLiteral("UpdateDict_"));
    UpdateDict_->setVisible(false);
    connect(UpdateDict_, &QAction::triggered, this, [this] { RunGuarded([this] { ShowDictionaryUpdates(); }); });

    img_NeedUpdate = new QToolButton(bar);
    img_NeedUpdate->setObjectName(QStringLiteral("img_NeedUpdate"));
    img_NeedUpdate->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    img_NeedUpdate->setToolTip(QStringLiteral("Необходимо выполнить обновление"));
    img_NeedUpdate->setAutoRaise(true);
    img_NeedUpdate->hide();
    bar->addPermanentWidget(img_NeedUpdate);
    // The menu opens just while the dictionary update item is visible; SetNeedUpdate shows and
    // hides the icon and that item together.
    connect(img_NeedUpdate, &QToolButton::clicked, this, [this] {
        if (UpdateDict_->isVisible())
            pm_StatusBar->popup(img_NeedUpdate->mapToGlobal(QPoint(0, 0)));
    });
}

QWidget* TfrmMain::NewMainView()
{
    // DU is used without a test, so the connection must be open before this is called. The
    // categories load last, after the view has its window and its settings.
    auto* view = new TfrmMainView(DU->prior(), *this);
    view->setObjectName(QString::fromLatin1(kListWindowName));
    QMdiSubWindow* sub = m_mdi->addSubWindow(view);
    sub->setObjectName(QString::fromLatin1(kListWindowName));
    sub->showMaximized();
    view->LoadSettings();
    RunGuarded([view] { view->ShowCategories(); });
    return view;
}

TfrmMainView* TfrmMain::ActiveListView() const
{
    // The active window wins if it is a list; otherwise the first list among the subwindows
    // serves, so commands still reach the list while another window is active. Null when there is
    // no list.
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (sub)
        if (auto* view = qobject_cast<TfrmMainView*>(sub->widget()))
            return view;
    for (QMdiSubWindow* other : m_mdi->subWindowList())
        if (auto* view = qobject_cast<TfrmMainView*>(other->widget()))
            return view;
    return nullptr;
}

int TfrmMain::EditedDocId()
{
    try {
        return m_steps->AssignedEditOrder() ? m_steps->CurrentDocID() : 0;
    } catch (const Exception&) {
        // No edit window keeper installed: no edit window is open.
        return 0;
    }
}

void TfrmMain::SetCountText(const QString& text)
{
    SetPanelText(3, text);
}

QColor TfrmMain::StatusColour(const QString& statusCode)
{
    // m_colors exists after a connected FormCreate; without it the answer is an invalid colour.
    return m_colors ? m_colors->StatusColor(DocStatusFromCode(statusCode)) : QColor();
}

void TfrmMain::OpenCurrentDocument(bool preview)
{
    QAction* action = m_actions->Action(preview ? QStringLiteral("acPreviewDoc") : QStringLiteral("acOpenDoc"));
    // Going through the action keeps the command's own rules: a disabled action does nothing, and
    // an enabled one runs guarded like a menu click.
    if (action->isEnabled())
        action->trigger();
}

void TfrmMain::SetFilterChecked(bool checked)
{
    // setChecked does not emit triggered, so the mark changes without running the filter command.
    m_actions->Action(QStringLiteral("acViewFilters"))->setChecked(checked);
}

QAction* TfrmMain::CommandAction(const QString& name)
{
    for (const TActionList::TItem& item : m_actions->Items())
        if (QLatin1String(item.def->name) == name)
            return item.action;
    return nullptr;
}

int TfrmMain::ListWindowCount()
{
    int count = 0;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (qobject_cast<TfrmMainView*>(sub->widget()))
            ++count;
    return count;
}

// ---------------------------------------------------------------------------
// Life cycle

void TfrmMain::FormCreate()
{
    // These three registrations are made even without a connection, because FormDestroy takes them
    // back in each case.
    SetUnhandledExceptionHandler([this](const std::exception& e) { aeEventHandlerException(e); });
    SetMainWindow(this);
    InstallNewDocDialogs(this);
    if (!Connected())
        return;
    m_created = true;
    m_colors = std::make_unique<TStatusColors>();

    for (const char* name : {"acDirRegistrators", "acDirTrztContragents", "acCreateNewReestrOrder",
                             "acCreateNewReestrOrderRCI", "acDirOwnerList"})
        m_actions->SetVisible(QString::fromLatin1(name), true);
    m_actions->SetVisible(QStringLiteral("acCreateCurrencyControl"), false);

    FAAManager = std::make_unique<TAvailabilityActionsManager>();
    FAAManager->SetActionList(m_actions.get());
    FAAManager->Initialize();
    m_commands->SetAvailability(FAAManager.get());
    m_commands->SetFileSteps(&m_fileSteps);
    F2finish = 0;

    RemoveOldCrashReport(ProfilePath(), GetExeFileName(), Clock::now());

    if (TConnectionCollection* connections = AdditionalConnections()) {
        // The status timer works on a connection of its own, which FormDestroy gives back.
        sbConnection = connections->GetConnection(true);
        m_statusTimer = std::make_unique<TStatusTimer>(*this, sbConnection);
    }
    FActiveForm = QString::fromLatin1(kListWindowName);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again, for example after minimising and restoring. The flag is set before
    // FormShow so that a show event raised inside it cannot start it twice.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmMain::FormShow()
{
    if (!Connected()) {
        if (ParamStore() && ParamStore()->GetPBNB(QStringLiteral("TryLogin")))
            OpenDataLinkFile();
        // The close waits for the event loop, because the window is still inside its show event
        // here.
        QTimer::singleShot(0, this, [] { CloseMainWindow(); });
        return;
    }
    const bool archive = GetControlVar(QStringLiteral("SYS"), QStringLiteral("IS_ARCHIVE"),
                                       QStringLiteral("Архивная база данных"), true, QStringLiteral("NO"))
                             .compare(QLatin1String("yes"), Qt::CaseInsensitive)
                         == 0;
    // The flag is read from the database at each start and marked as not persistent. UpdateCaption
    // reads it from the parameter store, so it must be set before that call.
    ParamStore()->SetPBNB(QStringLiteral("IS_ARCHIVE"), archive);
    ParamStore()->SetPersistent(QStringLiteral("IS_ARCHIVE"), false);
    NewMainView();

    UpdateCaption();
    m_commands->EnableShortcutActions(true);
    // The new list window holds no document yet: nothing selected.
    RefreshDocActions(0, true);
    SetSimpleProcess(ParamStore()->GetPBNB(QStringLiteral("SIMPLE_PROCESS")));
    if (archive)
        LogMsgInfo(QStringLiteral("Вы работаете в архивной базе данных.\rСоздание и изменение документов, по "
                                  "умолчанию, не допускается."));
    LoadToolbarPositions();
    // The size query is passed as a function, so the guard decides whether to run it. If the check
    // fails, the method returns before the counting thread, the exchange and the timer are
    // started.
    if (!CheckDatabaseSize(GetDBSupportInMaxSize(), [] { return GetDatabaseSizeMB(DU->prior()); })) {
        QTimer::singleShot(0, this, [] {
            CloseMainWindow();
            QApplication::quit();
        });
        return;
    }
    const QString timeout = QStringLiteral("SQLCommandTimeout");
    // This part writes to the log and sets nothing. A value that is not a whole number, such as
    // "abc", makes toInt clear ok and is logged as ignored.
    if (ParamStore()->IndexOfName(timeout) >= 0) {
        bool ok = false;
        const int seconds = ParamStore()->GetPBNS(timeout).toInt(&ok);
        if (ok)
            LogMsg(QStringLiteral("Установлен нестандартный таймаут выполнения команды в %1 сек. для подсчёта "
                                  "количества документов")
                       .arg(seconds));
        else
            LogMsg(QStringLiteral("Попытка установить некорректный таймаут выполнения команды в %1 сек. для подсчёта "
                                  "количества документов. Значение игнорируется")
                       .arg(ParamStore()->GetPBNS(timeout)));
    }
    StartUnreadCountThread();
    m_actions->SetVisible(QStringLiteral("acSendAdviceRegister"), ParamStore()->GetPBNB(QStringLiteral("KVB")));
    RunGuarded([] { ExchangeCommands().AutoStartOnlineModeAtLogin(); });
    if (m_statusTimer)
        SB_Timer->start();
}

void TfrmMain::UpdateCaption()
{
    const bool connected = Connected();
    setWindowTitle(MainWindowCaption(GetAppVersionText(), connected, connected ? GetOwnCode() : QString(),
                                     Setting("UserName"), ParamStore() && ParamStore()->GetPBNB(QStringLiteral("IS_ARCHIVE"))));
}

void TfrmMain::LoadToolbarPositions()
{
    try {
        TWindowPositionStore store(objectName());
        const int systemPos = store.GetPBNID(QStringLiteral("tbSystemPos"), 0);
        // Without stored positions the system bar counts as 0 and the document bar as the system
        // bar's width, say 120, so the system bar comes first. With 300 and 0 stored the document
        // bar leads; equal positions keep the system bar first.
        const int documentPos = store.GetPBNID(QStringLiteral("tbDocumentPos"), tbSystem->sizeHint().width());
        tbSystem->hide();
        tbDocument->hide();
        removeToolBar(tbSystem);
        removeToolBar(tbDocument);
        QToolBar* first = documentPos < systemPos ? tbDocument : tbSystem;
        QToolBar* second = first == tbSystem ? tbDocument : tbSystem;
        addToolBar(Qt::TopToolBarArea, first);
        addToolBar(Qt::TopToolBarArea, second);
        // removeToolBar hides a bar, and addToolBar does not show it again, so both are shown
        // explicitly.
        tbSystem->show();
        tbDocument->show();
    } catch (const std::exception&) {
    }
}

void TfrmMain::SaveToolbarPositions()
{
    try {
        TWindowPositionStore store(objectName());
        store.SetPBNI(QStringLiteral("tbDocumentPos"), tbDocument->x());
        store.SetPBNI(QStringLiteral("tbSystemPos"), tbSystem->x());
        store.UpdateFile();
    } catch (const std::exception&) {
    }
}

bool TfrmMain::IsOnlineExchangeActive()
{
    try {
        return ExchangeCommands().OnlineMonitorActive()
               && ExchangeModes().GetOperMode() == TExchangeOperMode::omOnline;
    } catch (const std::exception& e) {
        // An unknown mode counts as not online, so a failing exchange part cannot stop the window
        // from closing.
        LogMsg(QStringLiteral("Режим обмена не определен: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmMain::ExitProgram()
{
    try {
        if (ExchangeModes().GetOperMode() == TExchangeOperMode::omOnline) {
            SetWaitCursor(true);
            ExchangeCommands().StopOnlineExchange();
            ProcessMessages();
            // Gives the exchange a second to wind down while events keep running; the wait cursor
            // is also removed on the failure path.
            WaitMs(1000);
            SetWaitCursor(false);
        }
    } catch (const std::exception& e) {
        SetWaitCursor(false);
        // The program closes whatever the exchange says.
        LogMsg(QStringLiteral("Фоновый режим обмена не остановлен: ") + QString::fromUtf8(e.what()));
    }
    // Raised before close(), so closeEvent finds the counter above 0 and does not call ExitProgram
    // again.
    ++F2finish;
    try {
        close();
    } catch (const std::exception&) {
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool onlineWasRunning = false;
    // The first close request comes here with 0. The exchange state must be read before
    // ExitProgram stops the exchange, since ShouldTerminateOnClose needs it. When ExitProgram was
    // called first, the counter is already 1 and onlineWasRunning stays false.
    if (F2finish == 0) {
        onlineWasRunning = IsOnlineExchangeActive();
        ++F2finish;
        ExitProgram();
    }
    QString ownCode;
    try {
        ownCode = Connected() ? GetOwnCode() : QString();
    } catch (const std::exception&) {
    }
    try {
        ::StopBackgroundModes();
    } catch (const std::exception& e) {
        LogMsg(QString::fromUtf8(e.what()));
    }
    ProcessMessages();
    if (ShouldTerminateOnClose(ownCode, onlineWasRunning)) {
        try {
            SaveToolbarPositions();
            if (ParamStore())
                ParamStore()->UpdateFile();
            LogMsg(QStringLiteral("Zelt killed."));
            GetLogFile()->FlushBuffer();
            ProcessMessages();
        } catch (const std::exception&) {
        }
        // _exit runs no destructors and no exit handlers, so FormDestroy is not reached; that is
        // why the positions, the parameters and the log were written just above.
        _exit(0);
    }
    // No window of the program outlives the main one: a dialog left open
    // would keep the event loop, and so the process, alive with nothing shown.
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != this && other->isVisible())
            other->close();
    event->accept();
    if (OnClosed)
        OnClosed();
}

void TfrmMain::FormDestroy()
{
    // The counting thread reads through the additional connections, which go with the session.
    StopUnreadCountThread();
    // The timer stops before the status timer object and its connection go, so no tick can use
    // either.
    SB_Timer->stop();
    if (m_created)
        SaveToolbarPositions();
    m_statusTimer.reset();
    if (sbConnection.isValid()) {
        if (TConnectionCollection* connections = AdditionalConnections())
            connections->FreeConnection(sbConnection);
    }
    // The commands drop their pointer before the manager it points to is destroyed.
    m_commands->SetAvailability(nullptr);
    FAAManager.reset();
    m_colors.reset();
    if (&MainWindow() == static_cast<IMainWindow*>(this))
        SetMainWindow(nullptr);
    UninstallNewDocDialogs();
    // The handler holds this window's pointer, so it must not stay installed after the window is
    // gone.
    SetUnhandledExceptionHandler({});
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ::StopAppFlasher();
}

bool TfrmMain::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // The tip goes to panel 0. Passing the event on would let QMainWindow show it as a
        // temporary status message, which covers the panels.
        m_panels[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panels[2] && event->type() == QEvent::MouseButtonRelease) {
        RunGuarded([this] { ShowSystemMessages(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// What other parts use

QWidget* TfrmMain::ActiveView() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    // With no active subwindow the first one serves; with none open the method raises instead of
    // returning null.
    if (!sub && !m_mdi->subWindowList().isEmpty())
        sub = m_mdi->subWindowList().constFirst();
    if (!sub)
        throw EAssertionFailed(QStringLiteral("ActiveMDIChild Unassigned!\r"));
    return sub->widget();
}

TIntArray TfrmMain::SelectedDocIds()
{
    return m_commands->SelectedDocIds();
}

void TfrmMain::RefreshDocActions(int docId, bool useGroupSelection)
{
    m_commands->RefreshDocActions(docId, useGroupSelection);
}

void TfrmMain::UpdateDirectoryActions(bool onMenu)
{
    m_commands->UpdateDirectoryActions(onMenu);
}

void TfrmMain::SetSimpleProcess(bool simple)
{
    m_commands->SetSimpleProcess(simple);
}

void TfrmMain::ShowDocInMainView(int docId, int categoryId)
{
    m_commands->ShowDocInMainView(docId, categoryId);
}

void TfrmMain::LoadColors()
{
    if (!m_colors)
        return;
    m_colors->LoadColors(ParamStore()->GetPBNID(QStringLiteral("UserID"), 0));
    RequeryList(false);
}

void TfrmMain::aeEventHandlerException(const std::exception& e)
{
    ReportUnhandledException(e);
    m_commands->AfterAction(true, true);
}

void TfrmMain::SB_TimerTimer()
{
    if (m_statusTimer)
        m_statusTimer->Tick();
}

// ---------------------------------------------------------------------------
// IMainCommandHost

bool TfrmMain::HasListWindow()
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == QLatin1String(kListWindowName))
            return true;
    }
    return false;
}

void TfrmMain::RequeryList(bool locate)
{
    if (TfrmMainView* view = ActiveListView()) {
        view->Requery();
        // No positioning happens for locate: it clears the grid's selection after the requery.
        // RefreshDocList asks for this.
        if (locate)
            view->Grid()->clearSelection();
    }
}

void TfrmMain::FocusList()
{
    if (QMdiSubWindow* sub = m_mdi->activeSubWindow()) {
        if (sub->widget() && sub->widget()->isEnabled() && sub->widget()->isVisible())
            sub->widget()->setFocus();
    }
}

TIntArray TfrmMain::ListSelectedDocIds()
{
    TfrmMainView* view = ActiveListView();
    return view ? view->GetSelectedDocIDs() : TIntArray();
}

void TfrmMain::ShowDocInList(int docId, int categoryId)
{
    if (TfrmMainView* view = ActiveListView())
        view->SetPosition(docId, categoryId);
}

void TfrmMain::ShowLoadedDocuments(const TImportOutcome& outcome)
{
    TLoadedDocumentPlace last;
    if (!outcome.docIds.empty()) {
        // Of several loaded documents just the last is shown in the list: ids 5 and 8 lead to 8.
        // With no ids or no list window, last keeps its default and the text is made from that.
        if (TfrmMainView* view = ActiveListView())
            last = view->ShowLoadedDocument(outcome.docIds.back());
    }
    const QString text = LoadedDocumentText(outcome, last);
    if (!text.isEmpty())
        statusBar()->showMessage(text, kLoadedMessageMs);
}

void TfrmMain::StartRefreshListTimer(bool start)
{
    if (TfrmMainView* view = ActiveListView())
        view->StartRefreshListTimer(start);
}

void TfrmMain::ShowListFilters(bool visible)
{
    if (TfrmMainView* view = ActiveListView())
        view->ShowFilters(visible);
}

void TfrmMain::ShowListPreview(bool visible)
{
    if (TfrmMainView* view = ActiveListView())
        view->ShowPreview(visible, true);
}

void TfrmMain::StartUnreadCountThread()
{
    // Nothing is started while AutomationStart() is true. Otherwise the view passed on can be null
    // when no list window is open.
    if (AutomationStart())
        return;
    ::StartUnreadCountThread(ActiveListView());
}

void TfrmMain::SetWaitCursor(bool on)
{
    // Qt stacks override cursors, so each set needs one restore. The flag absorbs repeated calls:
    // on, on, off sets once and restores once.
    if (on == m_waitCursor)
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmMain::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TfrmMain::ShowSystemMessages()
{
    ::ShowSystemMessages();
}

void TfrmMain::ShowDictionaryUpdates()
{
    TApplyUpdateForm::Execute(this);
}

void TfrmMain::TileWindows(bool horizontally)
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        windows[i]->showNormal();
        // Three windows in an area 600 high get the tops 0, 200 and 400 and a height of 200 each.
        // Multiplying before dividing keeps rounding errors from adding up from window to window.
        if (horizontally)
            windows[i]->setGeometry(0, area.height() * i / count, area.width(), area.height() / count);
        else
            windows[i]->setGeometry(area.width() * i / count, 0, area.width() / count, area.height());
    }
}

void TfrmMain::MinimizeAllWindows()
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        sub->showMinimized();
}

void TfrmMain::OpenDocumentFile(const QString& fileName)
{
    ShellOpenDocument(fileName);
}

void TfrmMain::OpenUrl(const QString& address)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

// ---------------------------------------------------------------------------
// IStatusView

bool TfrmMain::WorkAllowed()
{
    // Answers whether the status work may run now: not while minimised or under a modal dialog,
    // and only if the window in front holds the view named in FActiveForm. A single subwindow
    // counts even when it is not active.
    if (isMinimized() || QApplication::activeModalWidget())
        return false;
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (!sub && m_mdi->subWindowList().size() == 1)
        sub = m_mdi->subWindowList().constFirst();
    return sub && sub->widget() && sub->widget()->objectName() == FActiveForm;
}

void TfrmMain::SetPanelText(int panel, const QString& text)
{
    // panel must be 0 to 3; it indexes the array directly.
    m_panels[panel]->setText(text);
}

void TfrmMain::SetNeedUpdate(bool waiting)
{
    // Offered only to whom the window is open.
    waiting = waiting && MayApplyDictionaryUpdates();
    UpdateDict_->setVisible(waiting);
    img_NeedUpdate->setVisible(waiting);
}

void TfrmMain::SetTimerEnabled(bool enabled)
{
    if (enabled)
        SB_Timer->start();
    else
        SB_Timer->stop();
}

// ---------------------------------------------------------------------------
// IMainWindow

void TfrmMain::ShowSendDocsForm()
{
    TSendDocsForm form(this);
    form.exec();
}

void TfrmMain::RefreshDocList()
{
    RequeryList(true);
}

// ---------------------------------------------------------------------------
// Shutdown routines

void StopBackgroundModes()
{
    // The counting thread stops first, so it is gone even if the exchange calls raise; closeEvent
    // catches such an exception and logs it.
    StopUnreadCountThread();
    if (ExchangeCommands().OnlineMonitorActive())
        ExchangeCommands().StopOnlineExchange();
}

void CloseMainWindow()
{
    if (frmMain)
        frmMain->close();
}

void ShutdownCleanup()
{
    ClearTempFolders();
    if (ParamStore())
        ParamStore()->UpdateFile();
    // The log is flushed last, so that messages from the steps before it reach the file too.
    GetLogFile()->FlushBuffer();
}
