#pragma once

#include "editing/forms/BaseDialog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class TParamStore;

// The message texts of the two reminders and their interval parameters.
extern const QString sReminderOwnerListText;
extern const QString sReminderOwnerListParam;
extern const QString sReminderShareholdersText;
extern const QString sReminderShareholdersParam;

// The milliseconds of a stored interval (1 = 10, 2 = 30, 3 = 60 minutes); 0
// for any other value, which counts as undefined.
int ReminderIntervalMs(int storedInterval);

// The timer of a reminder: a window timer in the program, a hand-driven one in tests.
class IReminderTimer
{
public:
    virtual ~IReminderTimer() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual int Interval() const = 0;
    virtual void SetInterval(int ms) = 0;
    // The tick's handler.
    virtual void SetOnTimer(std::function<void()> onTimer) = 0;
};

// The reminder's question: shows the text with the interval choice
// preselected at itemIndex (-1: none); True for OK, and itemIndex then holds
// the choice (0 "Не напоминать", 1..3 the intervals, -1 none).
class IReminderDialog
{
public:
    virtual ~IReminderDialog() = default;
    virtual bool Execute(const QString& text, int& itemIndex) = 0;
};

using TReminderTimerFactory = std::function<std::unique_ptr<IReminderTimer>(QObject* owner)>;
using TReminderDialogFactory = std::function<std::unique_ptr<IReminderDialog>(QWidget* owner)>;

// The run-wide marks of the reminders, name=value lines: "0" under a name
// switches the reminders of that name off until the program ends; a bare
// line with the name records that its dialog was shown in this run.
QStringList& ReminderRunMarks();

// Reminds the user at intervals to save: while armed, its tick shows the
// reminder dialog, whose choice of the next interval is kept in the
// parameter store under ParamName. The first arming in a run is always ten
// minutes. "Не напоминать" or "Отмена" switch the reminders of that name off
// for the run, leaving the stored interval as it was.
class TReminder
{
public:
    // The timer (disabled) and the dialogs are owned by, or shown over, the owner.
    // The factories stand in for the window timer and the dialog when given;
    // the parameter store defaults to the program's.
    explicit TReminder(QWidget* AOwner, TParamStore* params = nullptr, TReminderTimerFactory timerFactory = {},
                       TReminderDialogFactory dialogFactory = {});
    ~TReminder();
    TReminder(const TReminder&) = delete;
    TReminder& operator=(const TReminder&) = delete;

    const QString& ParamName() const { return FParamName; }
    void SetParamName(const QString& name) { FParamName = name; }
    const QString& TextMessage() const { return FTextMessage; }
    void SetTextMessage(const QString& text) { FTextMessage = text; }
    bool FlagRun() const { return FlagRunValue; }
    IReminderTimer& Timer() const { return *FTimer; }

    // Arms the reminder, or, while it is armed, shows it.
    void Start();
    // Disables the timer; the next Start arms again.
    void Stop();

private:
    // The stored interval in milliseconds; 0 when undefined.
    int StoredIntervalMs() const;

    std::unique_ptr<IReminderTimer> FTimer;
    QString FParamName;
    QString FTextMessage;
    QWidget* AOwner;
    bool FlagRunValue = true;
    TParamStore* FParams;
    TReminderDialogFactory FDialogFactory;
};

// The reminder's dialog: the message, "Напоминать каждые" and the choice of
// the next interval.
class TfrmReminder : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmReminder(QWidget* parent = nullptr);
    ~TfrmReminder() override;

    QString TextMessage() const;
    void SetTextMessage(const QString& text);
    int ItemIndex() const;
    void SetItemIndex(int index);

    QLabel* lbMessage = nullptr;
    QLabel* lbInterval = nullptr;
    QComboBox* cbSelectInterval = nullptr;
};
