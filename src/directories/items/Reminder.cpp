/*
 * Asks the user at intervals to save and lets them choose the wait until the next question.
 * TReminder::Start handles both halves of the cycle: with the timer idle it arms it, and on a tick
 * it stops the timer, shows the dialog, then re-arms or switches itself off. Timer and dialog are
 * reached through interfaces, whose window versions serve unless the constructor gets factories.
 * The parameter store keeps the chosen interval, while the process-wide run marks tell which names
 * were shown or switched off. The constructor leaves name and text empty, so set them before the
 * first Start.
 */
#include "directories/items/Reminder.h"

#include "core/settings/ParamStores.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

const QString sReminderOwnerListText =
    QStringLiteral("Во избежание возможной потери введенных данных\r\nрекомендуется сохранить справочник.");
const QString sReminderOwnerListParam = QStringLiteral("IntervalAutoMessageOwnerList");
const QString sReminderShareholdersText =
    QStringLiteral("Во избежание возможной потери введенных данных\r\nрекомендуется сохранить распоряжение.");
const QString sReminderShareholdersParam = QStringLiteral("IntervalAutoMessageShareholders");

namespace {

constexpr int kFirstInterval = 600000;

class TWindowReminderTimer : public IReminderTimer
{
public:
    explicit TWindowReminderTimer(QObject* owner) : m_timer(new QTimer(owner)) {}
    ~TWindowReminderTimer() override
    {
        m_timer->stop();
        delete m_timer;
    }
    bool Enabled() const override { return m_timer->isActive(); }
    void SetEnabled(bool enabled) override
    {
        if (enabled)
            m_timer->start();
        else
            m_timer->stop();
    }
    int Interval() const override { return m_timer->interval(); }
    void SetInterval(int ms) override { m_timer->setInterval(ms); }
    void SetOnTimer(std::function<void()> onTimer) override
    {
        // The timer doubles as the context object, so the connection ends when the timer is
        // deleted.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(onTimer));
    }

private:
    // A child of the owner, yet deleted by this wrapper's destructor, so the wrapper has to be
    // destroyed before the owner deletes its children.
    QTimer* m_timer;
};

class TWindowReminderDialog : public IReminderDialog
{
public:
    explicit TWindowReminderDialog(QWidget* owner) : m_owner(owner) {}
    bool Execute(const QString& text, int& itemIndex) override
    {
        TfrmReminder dialog(m_owner);
        dialog.SetTextMessage(text);
        dialog.SetItemIndex(itemIndex);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // Copied back on cancel too, so callers must test the result before using the index.
        itemIndex = dialog.ItemIndex();
        return ok;
    }

private:
    QWidget* m_owner;
};

// The line of the name's mark ("name=value"), -1 when none.
int MarkLine(const QStringList& marks, const QString& name)
{
    // The "=" keeps bare "shown" lines, and longer names that begin with this one, from matching.
    const QString prefix = name + QLatin1Char('=');
    for (int i = 0; i < marks.size(); ++i)
        if (marks.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    return -1;
}

} // namespace

int ReminderIntervalMs(int storedInterval)
{
    switch (storedInterval) {
    case 1: return 600000;
    case 2: return 1800000;
    case 3: return 3600000;
    default: return 0;
    }
}

QStringList& ReminderRunMarks()
{
    // One list for the whole process, returned by reference so that a change made by one reminder
    // is seen by the others.
    static QStringList marks;
    return marks;
}

TReminder::TReminder(QWidget* owner, TParamStore* params, TReminderTimerFactory timerFactory,
                     TReminderDialogFactory dialogFactory)
    : AOwner(owner), FParams(params ? params : ParamStore()), FDialogFactory(std::move(dialogFactory))
{
    FTimer = timerFactory ? timerFactory(owner) : std::make_unique<TWindowReminderTimer>(owner);
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this] { Start(); });
    if (!FDialogFactory)
        FDialogFactory = [](QWidget* o) { return std::make_unique<TWindowReminderDialog>(o); };
}

// The tick handler captures this, so ticking ends before the members go.
TReminder::~TReminder() { FTimer->SetEnabled(false); }

int TReminder::StoredIntervalMs() const
{
    // A value that is not a whole number counts as no choice made.
    return FParams ? ReminderIntervalMs(FParams->GetPBNID(FParamName, 0)) : 0;
}

void TReminder::Start()
{
    QStringList& marks = ReminderRunMarks();
    if (FlagRunValue && !FTimer->Enabled()) {
        const bool shownInRun = marks.contains(FParamName, Qt::CaseInsensitive);
        const int stored = StoredIntervalMs();
        // With 3 stored, the first arming waits 600000 ms; once the dialog has been shown in this
        // run, a new arming waits 3600000 ms.
        FTimer->SetInterval(shownInRun && stored ? stored : kFirstInterval);
        FTimer->SetEnabled(true);
        return;
    }
    if (!FTimer->Enabled())
        return;
    // exec() runs its own event loop, so a timer left running could tick again while the dialog is
    // open.
    FTimer->SetEnabled(false);
    const int markLine = MarkLine(marks, FParamName);
    // Another reminder with the same name may have been refused since this one was armed. For a
    // name "X" the line "X=0" gives "0" after skipping two characters.
    if (markLine >= 0 && marks.at(markLine).mid(FParamName.size() + 1) == QLatin1String("0")) {
        FlagRunValue = false;
        return;
    }
    int itemIndex = -1;
    if (FParams && FParams->IndexOfName(FParamName) >= 0) {
        const int stored = FParams->GetPBNID(FParamName, -1);
        // Only a value the choice offers can be preselected.
        if (stored >= 0 && stored <= 3)
            itemIndex = stored;
    }
    if (!marks.contains(FParamName, Qt::CaseInsensitive))
        marks.append(FParamName);
    std::unique_ptr<IReminderDialog> dialog = FDialogFactory(AOwner);
    const bool ok = dialog->Execute(FTextMessage, itemIndex);
    // OK without a choice (-1) re-arms with the interval unchanged and stores nothing.
    if (ok && itemIndex != 0) {
        if (itemIndex > 0) {
            if (FParams)
                FParams->SetPBNI(FParamName, itemIndex);
            if (const int ms = ReminderIntervalMs(itemIndex))
                FTimer->SetInterval(ms);
        }
        FTimer->SetEnabled(true);
        return;
    }
    const QString mark = FParamName + QStringLiteral("=0");
    const int line = MarkLine(marks, FParamName);
    if (line >= 0)
        marks[line] = mark;
    else
        marks.append(mark);
    // Nothing sets this back to true, so this object can't be armed again.
    FlagRunValue = false;
}

void TReminder::Stop() { FTimer->SetEnabled(false); }

TfrmReminder::TfrmReminder(QWidget* parent) : TfrmBaseDialog(parent)
{
    setWindowTitle(QStringLiteral(" Напоминание"));
    setWindowFlag(Qt::Tool, true);
    lbMessage = new QLabel(
        QStringLiteral("Во избежание возможной потери введенных данных \r\nрекомендуется сохранить справочник."), pnBody);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setAlignment(Qt::AlignCenter);
    Body()->addWidget(lbMessage);
    auto* row = new QHBoxLayout;
    lbInterval = new QLabel(QStringLiteral("Напоминать каждые"), pnBody);
    cbSelectInterval = new QComboBox(pnBody);
    cbSelectInterval->setObjectName(QStringLiteral("cbSelectInterval"));
    // Item positions are the stored values that ReminderIntervalMs decodes, so the order must
    // match its cases.
    cbSelectInterval->addItems({QStringLiteral("Не напоминать"), QStringLiteral("10 мин"), QStringLiteral("30 мин"),
                                QStringLiteral("60 мин")});
    cbSelectInterval->setCurrentIndex(-1);
    row->addWidget(lbInterval);
    row->addWidget(cbSelectInterval, 1);
    Body()->addLayout(row);
    Prepare();
}

TfrmReminder::~TfrmReminder() = default;

QString TfrmReminder::TextMessage() const { return lbMessage->text(); }

void TfrmReminder::SetTextMessage(const QString& text) { lbMessage->setText(text); }

int TfrmReminder::ItemIndex() const { return cbSelectInterval->currentIndex(); }

void TfrmReminder::SetItemIndex(int index)
{
    cbSelectInterval->setCurrentIndex(index >= 0 && index < cbSelectInterval->count() ? index : -1);
}
