/*
 * The dialog runs the automatic import and export and shows their state, counters and errors.
 * Start checks the choice, prepares the monitor and starts it; the monitor's events come back to
 * the Handle methods, which ask FLogic what follows from them and apply the answer to the labels
 * and the error list. Whether the monitor is active decides which buttons work and whether the
 * window may close. The handlers touch widgets, so the events must arrive in the GUI thread.
 * Closing stores the two check boxes, and the constructor reads them back the next time.
 */
#include "exchange/windows/AutoExportImportForm.h"

#include "core/Exceptions.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/DocExporters.h"
#include "documents/ports/MainWindow.h"
#include "exchange/autoie/AutoExport.h"
#include "exchange/autoie/AutoImport.h"
#include "exchange/autoie/AutoIEWindowLogic.h"
#include "exchange/background/OnlineMonitor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The constructor reads these parameters and Closing writes them, so a changed name loses the
// choice users have stored.
const QString kImportParam = QStringLiteral("AUTOIE_IMPORT");
const QString kExportParam = QStringLiteral("AUTOIE_EXPORT");

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// font() gives a read-only reference, so a copy is changed and set back; family and size stay as
// they were.
void SetBold(QLabel* label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

// WindowText is the palette role a label draws its text with; the other colours of the palette are
// kept.
void SetColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Lets changed labels appear without waiting for the return to the main event loop. User input is
// held back, not lost: a click on Stop in the middle of a handler is delivered later instead of
// running inside it. Other events, such as timers, are still delivered here.
void Repaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// The widgets have Qt parents and are deleted by them, while the monitor and the logic are owned
// by smart pointers. ApplyButtonStates comes last because it needs both the buttons and the
// monitor.
TAutoExportImportForm::TAutoExportImportForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AutoExportImportForm"));
    setWindowTitle(QStringLiteral("Автоматический импорт / экспорт"));
    setWindowFlag(Qt::Tool);

    FTopPanel = new QWidget(this);
    auto* grid = new QGridLayout(FTopPanel);
    auto* label3 = new QLabel(QStringLiteral("Старт"), FTopPanel);
    label3->setObjectName(QStringLiteral("Label3"));
    lbStartDate = BoldLabel(QStringLiteral("-"), FTopPanel);
    lbStartDate->setObjectName(QStringLiteral("lbStartDate"));
    auto* label4 = new QLabel(QStringLiteral("Обработано пакетов"), FTopPanel);
    label4->setObjectName(QStringLiteral("Label4"));

    cbAutoImport = new QCheckBox(FTopPanel);
    cbAutoImport->setObjectName(QStringLiteral("cbAutoImport"));
    lbAutoImportState = new QLabel(QStringLiteral("Автоматический импорт"), FTopPanel);
    lbAutoImportState->setObjectName(QStringLiteral("lbAutoImportState"));
    lbAutoImportState->setToolTip(QStringLiteral("Отправить в КВБ"));
    lbAutoImportState->setBuddy(cbAutoImport);
    lbAutoImportCount = BoldLabel(QStringLiteral("0"), FTopPanel);
    lbAutoImportCount->setObjectName(QStringLiteral("lbAutoImportCount"));

    cbAutoExport = new QCheckBox(FTopPanel);
    cbAutoExport->setObjectName(QStringLiteral("cbAutoExport"));
    lbAutoExportState = new QLabel(QStringLiteral("Автоматический экспорт"), FTopPanel);
    lbAutoExportState->setObjectName(QStringLiteral("lbAutoExportState"));
    lbAutoExportState->setToolTip(QStringLiteral("Получить из КВБ"));
    lbAutoExportState->setBuddy(cbAutoExport);
    lbAutoExportCount = BoldLabel(QStringLiteral("0"), FTopPanel);
    lbAutoExportCount->setObjectName(QStringLiteral("lbAutoExportCount"));

    grid->addWidget(label3, 0, 0, 1, 2);
    grid->addWidget(lbStartDate, 0, 2);
    grid->addWidget(label4, 1, 2);
    grid->addWidget(cbAutoImport, 2, 0);
    grid->addWidget(lbAutoImportState, 2, 1);
    grid->addWidget(lbAutoImportCount, 2, 2);
    grid->addWidget(cbAutoExport, 3, 0);
    grid->addWidget(lbAutoExportState, 3, 1);
    grid->addWidget(lbAutoExportCount, 3, 2);
    grid->setColumnStretch(1, 1);

    reErrorLog = new QTextEdit(this);
    reErrorLog->setObjectName(QStringLiteral("reErrorLog"));
    reErrorLog->setReadOnly(true);
    reErrorLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = reErrorLog->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    reErrorLog->setPalette(palette);
    // The list stays hidden until HandleError is told to show it. A new start clears it but does
    // not hide it again.
    reErrorLog->hide();

    btnStart = new QPushButton(QStringLiteral("Старт"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStop = new QPushButton(QStringLiteral("Стоп"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them even with the focus elsewhere, starting or stopping a run by accident.
    for (QPushButton* b : {btnStart, btnStop, btnClose})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTopPanel);
    // The stretch factor gives the list the extra height that HandleError adds to the window.
    layout->addWidget(reErrorLog, 1);
    layout->addLayout(buttons);
    // The hidden error list takes no room.
    resize(sizeHint().width() + 120, sizeHint().height());

    connect(btnStart, &QPushButton::clicked, this, &TAutoExportImportForm::Start);
    connect(btnStop, &QPushButton::clicked, this, &TAutoExportImportForm::Stop);
    connect(btnClose, &QPushButton::clicked, this, &TAutoExportImportForm::reject);

    FAutoIEMonitor = std::make_unique<TAutoIEMonitor>();
    // This is a reference, so the handlers land in the monitor's own event set. They capture this,
    // so no event may be raised once the form is gone; the destructor stops an active monitor for
    // that reason too.
    TExchangerEvents& events = FAutoIEMonitor->Events();
    events.OnStart = [this](TExchangeReporter* s) { HandleStart(s); };
    events.OnStop = [this](TExchangeReporter* s) { HandleStop(s); };
    events.OnError = [this](TExchangeReporter* s, const QString& t) { HandleError(s, t); };
    events.OnProcessed = [this](TExchangeReporter* s, int n) { HandleProcessed(s, n); };
    events.OnLog = [this](TExchangeReporter* s, const QString& t) { HandleLog(s, t); };

    FLogic = std::make_unique<TAutoIEWindowLogic>(AutoIELogRoot());

    // The stored choice only presets the boxes; nothing runs until Start.
    cbAutoImport->setChecked(ParamStore()->GetPBNB(kImportParam));
    cbAutoExport->setChecked(ParamStore()->GetPBNB(kExportParam));
    ApplyButtonStates();
}

TAutoExportImportForm::~TAutoExportImportForm()
{
    // A window freed without closing (its owner went first) still ends the
    // run and keeps the choice; nothing may escape a destructor.
    try {
        // The run ends before Closing, so that whatever the handlers log while it stops is still
        // flushed.
        if (FAutoIEMonitor && FAutoIEMonitor->Active())
            FAutoIEMonitor->StopOnlineMode();
        // After an ordinary close FClosed is already set and this call does nothing.
        Closing();
    } catch (const std::exception& e) {
        LogMsg(QString::fromUtf8(e.what()));
    }
}

// Everything follows from the monitor's Active state, so this has to be called after each step
// that may change it.
void TAutoExportImportForm::ApplyButtonStates()
{
    const TAutoIEButtonStates s = AutoIEButtonStates(FAutoIEMonitor && FAutoIEMonitor->Active());
    btnStart->setEnabled(s.Start);
    btnStop->setEnabled(s.Stop);
    btnClose->setEnabled(s.Close);
    cbAutoImport->setEnabled(s.CheckBoxes);
    cbAutoExport->setEnabled(s.CheckBoxes);
}

// The buttons are refreshed on every way out, whether the run started, the user declined or an
// exception was shown, so they match what the monitor really does.
void TAutoExportImportForm::Start()
{
    try {
        StartChecked();
    } catch (const std::exception& e) {
        LogMsgWarning(QString::fromUtf8(e.what()), this);
    }
    ApplyButtonStates();
}

void TAutoExportImportForm::StartChecked()
{
    // No result is looked at, so only an exception can refuse the choice. Nothing has been changed
    // by then: the counters and errors of the previous run stay on screen.
    CheckAutoIETasks(cbAutoImport->isChecked(), cbAutoExport->isChecked());
    // The question is asked only when the checks are incomplete, and a yes abandons the start; any
    // other answer goes on despite them.
    if (AutoIETransferAgentChecksIncomplete() && LogMsgYesNo(AutoIETransferAgentQuestion(), this))
        return;
    // Loading at each start, not once in the constructor, lets settings changed between two runs
    // take effect.
    LoadSettings(*FAutoIEMonitor);
    FLogic->BeginRun();
    AppFlasher().StopAppFlasher();
    // The names cross over: export means receiving from the depository and import means sending to
    // it, as the tooltips of the two labels say. Swapping these lines would run the wrong side.
    FAutoIEMonitor->SetReceiverActive(cbAutoExport->isChecked());
    FAutoIEMonitor->SetSenderActive(cbAutoImport->isChecked());
    // The label text is itself the running count, since HandleProcessed and HandleError pass it to
    // FLogic as the current value. Setting "0" therefore resets the counter, not just the display.
    lbAutoImportCount->setText(QStringLiteral("0"));
    lbAutoExportCount->setText(QStringLiteral("0"));
    lbStartDate->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    reErrorLog->clear();
    // This comes last because events may follow at once; clearing the counters or the list
    // afterwards would wipe what they had shown.
    FAutoIEMonitor->StartOnlineMode();
}

// The flasher is stopped after the monitor, so a flash started by an error during the stop ends as
// well. The buttons come last, when Active has its new value.
void TAutoExportImportForm::Stop()
{
    FAutoIEMonitor->StopOnlineMode();
    AppFlasher().StopAppFlasher();
    ApplyButtonStates();
}

bool TAutoExportImportForm::CanClose() const
{
    return !(FAutoIEMonitor && FAutoIEMonitor->Active());
}

// The Close button arrives here. During a run the request is dropped without a message; the run
// has to be stopped first.
void TAutoExportImportForm::reject()
{
    if (!CanClose())
        return;
    Closing();
    QDialog::reject();
}

void TAutoExportImportForm::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject while the window is visible, so Closing is reached twice on
    // this way; FClosed makes the second call do nothing.
    Closing();
    QDialog::closeEvent(event);
}

void TAutoExportImportForm::Closing()
{
    if (FClosed)
        return;
    // Set before the work, so neither a nested call nor the destructor repeats the steps, even if
    // one of them throws.
    FClosed = true;
    AppFlasher().StopAppFlasher();
    if (FLogic)
        FLogic->Flush();
    // The choice is stored only here, so ticking a box or starting a run does not save it yet.
    ParamStore()->SetPBNB(kImportParam, cbAutoImport->isChecked());
    ParamStore()->SetPBNB(kExportParam, cbAutoExport->isChecked());
}

void TAutoExportImportForm::keyPressEvent(QKeyEvent* event)
{
    // Plain Esc presses whichever button AutoIEEscTarget picks from the enabled ones. It is not
    // passed on, because QDialog would answer it with reject; the event counts as handled even
    // when no button is picked.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        TAutoIEButtonStates states;
        states.Close = btnClose->isEnabled();
        states.Start = btnStart->isEnabled();
        states.Stop = btnStop->isEnabled();
        switch (AutoIEEscTarget(states)) {
        case TAutoIEEscTarget::Close: btnClose->click(); break;
        case TAutoIEEscTarget::Start: btnStart->click(); break;
        case TAutoIEEscTarget::Stop: btnStop->click(); break;
        case TAutoIEEscTarget::None: break;
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Any sender that is not a TAutoImport counts as export, null included, so a new kind of reporter
// would show up on the export side unless it is added here.
TAutoIESide TAutoExportImportForm::SideOf(TExchangeReporter* sender) const
{
    return dynamic_cast<TAutoImport*>(sender) ? TAutoIESide::Import : TAutoIESide::Export;
}

QLabel* TAutoExportImportForm::StateLabel(TAutoIESide side) const
{
    return side == TAutoIESide::Import ? lbAutoImportState : lbAutoExportState;
}

QLabel* TAutoExportImportForm::CountLabel(TAutoIESide side) const
{
    return side == TAutoIESide::Import ? lbAutoImportCount : lbAutoExportCount;
}

// Despite its name this asks whichever exchanger sent the event, the importing one too. A sender
// that is not a TCustomExchanger counts as inactive.
bool TAutoExportImportForm::ExporterActive(TExchangeReporter* sender) const
{
    auto* exchanger = dynamic_cast<TCustomExchanger*>(sender);
    return exchanger && exchanger->Active();
}

void TAutoExportImportForm::HandleStart(TExchangeReporter* sender)
{
    const TAutoIESide side = SideOf(sender);
    SetBold(StateLabel(side), true);
    // Black takes away the red that an error of an earlier run left on the label.
    SetColour(StateLabel(side), Qt::black);
    FLogic->Started(side);
    Repaint();
}

void TAutoExportImportForm::HandleStop(TExchangeReporter* sender)
{
    const TAutoIESide side = SideOf(sender);
    SetBold(StateLabel(side), false);
    FLogic->Stopped(side);
    Repaint();
}

// Collects what is known about the error, lets FLogic decide and then carries out the flags of its
// answer one by one. The label and counter texts are passed as they stand before this error
// changes them.
void TAutoExportImportForm::HandleError(TExchangeReporter* sender, const QString& text)
{
    const TAutoIESide side = SideOf(sender);
    QString packageName;
    QString packageHash;
    bool stopOnError = side == TAutoIESide::Import ? FAutoIEMonitor->StopImportOnError : FAutoIEMonitor->StopExportOnError;
    // Only a TOnlineReceiver knows its last package; for other senders the name and hash stay
    // empty.
    if (auto* receiver = dynamic_cast<TOnlineReceiver*>(sender)) {
        packageName = receiver->LastProcessedPackageInfo().PackageName;
        packageHash = receiver->LastProcessedPackageInfo().ReceivedHash;
    }
    const TAutoIEErrorView view = FLogic->Error(side, text, StateLabel(side)->text(), CountLabel(side)->text(),
                                                stopOnError, ExporterActive(sender), packageName, packageHash);
    if (view.ShowList) {
        // The window grows by one and a half times the top panel before the list appears: with a
        // panel of 100 pixels, a window 160 high becomes 310. The growth is added to the current
        // height, so it happens anew with each ShowList.
        resize(width(), height() + int(std::lround(FTopPanel->height() * 1.5)));
        reErrorLog->show();
    }
    SetColour(StateLabel(side), Qt::red);
    if (view.CounterChanged)
        CountLabel(side)->setText(view.Counter);
    if (view.Flash)
        AppFlasher().StartAppFlasher(false);
    if (view.DeactivateImport)
        if (auto* exchanger = dynamic_cast<TCustomExchanger*>(sender))
            exchanger->SetActive(false);
    if (view.AddEntry) {
        // A separate cursor writes at the end of the document without moving the user's own cursor
        // or selection in the list.
        QTextCursor cursor(reErrorLog->document());
        cursor.movePosition(QTextCursor::End);
        QTextBlockFormat headingBlock;
        headingBlock.setTextIndent(0);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextBlockFormat textBlock;
        textBlock.setTextIndent(10);
        QTextCharFormat regular;
        regular.setFontWeight(QFont::Normal);
        // Must be read before the separator goes in, since inserting a block makes the document
        // non-empty.
        const bool empty = reErrorLog->document()->isEmpty();
        if (view.Separator)
            cursor.insertBlock(QTextBlockFormat(), regular);
        // An empty document already holds one block, and the first heading reuses it; inserting
        // another would leave a blank line on top. So a first entry without a separator takes two
        // blocks, heading and text, and a later one with a separator takes three.
        if (empty)
            cursor.setBlockFormat(headingBlock);
        else
            cursor.insertBlock(headingBlock);
        cursor.insertText(view.Heading, bold);
        cursor.insertBlock(textBlock);
        cursor.insertText(view.Text, regular);
        reErrorLog->verticalScrollBar()->setValue(reErrorLog->verticalScrollBar()->maximum());
    }
    Repaint();
}

void TAutoExportImportForm::HandleProcessed(TExchangeReporter* sender, int count)
{
    const TAutoIESide side = SideOf(sender);
    // FLogic works out the new text from the old one and the count. No Repaint follows, so the
    // number appears when events are next processed.
    CountLabel(side)->setText(FLogic->Processed(side, count, CountLabel(side)->text(), ExporterActive(sender)));
}

void TAutoExportImportForm::HandleLog(TExchangeReporter* sender, const QString& text)
{
    FLogic->Log(SideOf(sender), text);
}

// Blocks until the window is closed. The form lives inside the try block, so its destructor has
// stopped the run and stored the choice before the running flag is cleared.
void ShowAutoExportImportForm(QWidget* owner)
{
    SetAutoExportImportRunning(true);
    try {
        TAutoExportImportForm form(owner);
        form.exec();
    } catch (...) {
        // The flag must fall on this way too, or the program would go on believing that a run is
        // active; the rethrow then skips the refresh of the list.
        SetAutoExportImportRunning(false);
        throw;
    }
    SetAutoExportImportRunning(false);
    // The run may have changed documents the main window lists.
    MainWindow().RefreshDocList();
}
