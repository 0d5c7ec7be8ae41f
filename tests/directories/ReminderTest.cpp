// The save reminder driven by a hand-moved timer and a scripted dialog.
#include "directories/items/Reminder.h"

#include "../testsupport/QStringPrinter.h"

#include "core/settings/ParamStores.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Drives TReminder without real time or windows. Make hands the reminder a fake timer and a
// scripted dialog; Tick runs the reminder's handler, which takes the next queued answer when it
// opens the dialog, and the tests then look at the timer, the stored parameter and FlagRun. An
// answer must be queued before each tick that is expected to show the dialog. The parameter store
// is shared by the reminders of one test, and the run marks by all reminders, so both carry state
// from one reminder to the next.
class TFakeTimer : public IReminderTimer
{
public:
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    int Interval() const override { return interval; }
    void SetInterval(int ms) override { interval = ms; }
    void SetOnTimer(std::function<void()> handler) override { onTimer = std::move(handler); }
    void Tick()
    {
        // A tick on a stopped timer fails the test. The assertion leaves only this method, so the
        // handler is not run but the test body goes on.
        ASSERT_TRUE(enabled);
        onTimer();
    }

    bool enabled = false;
    int interval = 0;
    std::function<void()> onTimer;
};

// What the scripted user does: ok is what Execute returns, and itemIndex is the choice handed
// back, with -1 for none.
struct TDialogAnswer
{
    bool ok;
    int itemIndex;
};

// One reminder over its own parameter store with the timer and the dialog
// in the test's hands; the run's marks start empty.
class ReminderTest : public ::testing::Test
{
protected:
    // The marks outlive a single reminder, so they are cleared on both sides to keep one test's
    // first arming from affecting another's.
    void SetUp() override { ReminderRunMarks().clear(); }
    void TearDown() override { ReminderRunMarks().clear(); }

    // The timer comes back through the reference, but the reminder owns it: the pointer is good
    // only as long as the returned reminder lives.
    std::unique_ptr<TReminder> Make(TFakeTimer*& timer)
    {
        auto reminder = std::make_unique<TReminder>(
            nullptr, &params,
            [&timer](QObject*) {
                auto fake = std::make_unique<TFakeTimer>();
                timer = fake.get();
                return fake;
            },
            [this](QWidget*) {
                struct TScripted : IReminderDialog
                {
                    ReminderTest* test;
                    // On entry itemIndex is the preselected interval, which is recorded; on return
                    // it is the scripted choice. An unexpected call would read from an empty
                    // queue.
                    bool Execute(const QString& text, int& itemIndex) override
                    {
                        test->shownTexts << text;
                        test->preselected.push_back(itemIndex);
                        const TDialogAnswer answer = test->answers.front();
                        test->answers.pop_front();
                        itemIndex = answer.itemIndex;
                        return answer.ok;
                    }
                };
                auto dialog = std::make_unique<TScripted>();
                dialog->test = this;
                return dialog;
            });
        // The name selects both the stored parameter and the run mark, so a test wanting another
        // name sets it before Start.
        reminder->SetParamName(sReminderOwnerListParam);
        reminder->SetTextMessage(sReminderOwnerListText);
        return reminder;
    }

    TParamStore params;
    std::deque<TDialogAnswer> answers;
    QStringList shownTexts;
    std::vector<int> preselected;
};

TEST_F(ReminderTest, TheFirstArmingOfARunIsTenMinutesAndLaterOnesTheStoredInterval)
{
    // The stored 3 means an hour, yet the first arming must still be ten minutes, 600000 ms.
    params.SetPBNI(sReminderOwnerListParam, 3);
    TFakeTimer* timer = nullptr;
    auto reminder = Make(timer);
    EXPECT_FALSE(timer->enabled);
    reminder->Start();
    EXPECT_TRUE(timer->enabled);
    EXPECT_EQ(timer->interval, 600000);
    // OK with no choice keeps the interval and re-arms.
    answers.push_back({true, -1});
    timer->Tick();
    EXPECT_EQ(preselected, std::vector<int>{3});
    EXPECT_EQ(shownTexts, QStringList{sReminderOwnerListText});
    EXPECT_TRUE(timer->enabled);
    EXPECT_EQ(timer->interval, 600000);
    // Stopped by the caller, the next arming takes the stored hour.
    reminder->Stop();
    // The name has been armed before in this run, so the stored 3 now counts: 3600000 ms.
    reminder->Start();
    EXPECT_TRUE(timer->enabled);
    EXPECT_EQ(timer->interval, 3600000);
}

TEST_F(ReminderTest, ChoosingAnIntervalStoresItAndReArmsWithIt)
{
    const struct
    {
        int item;
        int ms;
    } cases[] = {{1, 600000}, {2, 1800000}, {3, 3600000}};
    // The marks are not cleared between passes, so only the first reminder is armed as the first
    // of the run. The interval after the tick depends on the choice alone.
    for (const auto& c : cases) {
        TFakeTimer* timer = nullptr;
        auto reminder = Make(timer);
        reminder->Start();
        answers.push_back({true, c.item});
        timer->Tick();
        EXPECT_EQ(params.GetPBNS(sReminderOwnerListParam), QString::number(c.item));
        EXPECT_TRUE(timer->enabled);
        EXPECT_EQ(timer->interval, c.ms);
        EXPECT_TRUE(reminder->FlagRun());
    }
}

TEST_F(ReminderTest, NotRemindingOrCancelSwitchesTheNameOffForTheRunKeepingTheStoredInterval)
{
    // Item 0 confirmed with OK, and a cancel whose item 2 must be ignored. Both have the same
    // outcome.
    for (const TDialogAnswer answer : {TDialogAnswer{true, 0}, TDialogAnswer{false, 2}}) {
        ReminderRunMarks().clear();
        params.SetPBNI(sReminderOwnerListParam, 2);
        TFakeTimer* timer = nullptr;
        auto reminder = Make(timer);
        reminder->Start();
        answers.push_back(answer);
        timer->Tick();
        EXPECT_FALSE(timer->enabled);
        EXPECT_FALSE(reminder->FlagRun());
        EXPECT_EQ(params.GetPBNS(sReminderOwnerListParam), QStringLiteral("2"));
        // Start does nothing once switched off.
        reminder->Start();
        EXPECT_FALSE(timer->enabled);

        // Another reminder of the same name in the same run shows nothing.
        const qsizetype shown = shownTexts.size();
        TFakeTimer* otherTimer = nullptr;
        auto other = Make(otherTimer);
        other->Start();
        EXPECT_EQ(otherTimer->interval, 1800000);
        // No answer is queued here: the tick must find the name switched off and stop the timer
        // without opening the dialog.
        otherTimer->Tick();
        EXPECT_EQ(shownTexts.size(), shown);
        EXPECT_FALSE(other->FlagRun());
        EXPECT_FALSE(otherTimer->enabled);

        // A reminder of another name is not affected.
        TFakeTimer* thirdTimer = nullptr;
        auto third = Make(thirdTimer);
        third->SetParamName(sReminderShareholdersParam);
        third->Start();
        answers.push_back({true, 1});
        thirdTimer->Tick();
        EXPECT_EQ(shownTexts.size(), shown + 1);
        EXPECT_TRUE(third->FlagRun());
    }
}

TEST_F(ReminderTest, AStoredIntervalThatIsNotAnIntervalCountsAsUnset)
{
    // Not a number, outside the intervals 1 to 3, and not a whole number.
    for (const char* stored : {"x", "7", "2.5"}) {
        ReminderRunMarks().clear();
        // Without this mark the ten minutes would come from the first arming and prove nothing
        // about the stored value.
        ReminderRunMarks().append(sReminderOwnerListParam); // shown before in this run
        params.SetPBNS(sReminderOwnerListParam, QString::fromLatin1(stored));
        TFakeTimer* timer = nullptr;
        auto reminder = Make(timer);
        reminder->Start();
        EXPECT_EQ(timer->interval, 600000) << stored;
        answers.push_back({true, -1});
        timer->Tick();
        EXPECT_EQ(preselected.back(), -1) << stored;
        EXPECT_TRUE(timer->enabled);
    }
}

TEST(ReminderDialog, OffersTheIntervalsAndShowsTheMessage)
{
    TfrmReminder dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Напоминание"));
    ASSERT_EQ(dialog.cbSelectInterval->count(), 4);
    EXPECT_EQ(dialog.cbSelectInterval->itemText(0), QStringLiteral("Не напоминать"));
    EXPECT_EQ(dialog.cbSelectInterval->itemText(2), QStringLiteral("30 мин"));
    dialog.SetTextMessage(sReminderShareholdersText);
    EXPECT_EQ(dialog.TextMessage(), sReminderShareholdersText);
    dialog.SetItemIndex(2);
    EXPECT_EQ(dialog.ItemIndex(), 2);
    // The items run from 0 to 3, so 9 leaves nothing selected.
    dialog.SetItemIndex(9);
    EXPECT_EQ(dialog.ItemIndex(), -1);
}

} // namespace
