// The main window's settings and maintenance commands reach the program
// settings port with the right arguments, and each ends as a command does.
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/MainCommands.h"
#include "mainwindow/ports/ProgramSettings.h"

#include "TempDir.h"
#include "fakes/FakeCommandHost.h"
#include "fakes/FakeDocumentSteps.h"

#include <QAction>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// Stands in for the settings windows. An override writes its name into calls, with the arguments
// where it has them, so a test can compare the whole list and catch an extra call as well as a
// missing one.
class RecordingProgramSettings final : public IProgramSettings
{
public:
    bool EditProgramSettings() override
    {
        calls << QStringLiteral("EditProgramSettings");
        return answer;
    }
    bool ShowGlobalProps(int pageMask, int pageIndex, bool allowPageSwitching) override
    {
        // The bool goes through arg as a number, so mask 4, page 3 and false give "ShowGlobalProps
        // 4 3 0".
        calls << QStringLiteral("ShowGlobalProps %1 %2 %3").arg(pageMask).arg(pageIndex).arg(allowPageSwitching);
        return answer;
    }
    void ShowCryptoSessions() override { calls << QStringLiteral("ShowCryptoSessions"); }
    void ShowDatabaseDialog() override
    {
        // Recorded before the throw, so the call stays in the list even when the window fails.
        calls << QStringLiteral("ShowDatabaseDialog");
        if (failDatabaseDialog)
            throw Exception(QStringLiteral("сбой окна"));
    }
    void ShowSupportSummary() override { calls << QStringLiteral("ShowSupportSummary"); }
    void ShowAbout() override { calls << QStringLiteral("ShowAbout"); }

    QStringList calls;
    // What the two bool methods return, as if the user had confirmed the window.
    bool answer = true;
    bool failDatabaseDialog = false;
};

class SettingsCommandsTest : public ::testing::Test
{
protected:
    // The log and the parameter store go into the test's own folder. SetProgramSettings hands back
    // the port that was in place, which TearDown needs.
    void SetUp() override
    {
        GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
        SetParamStore(std::make_unique<TZELTParamStore>(dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        previous = SetProgramSettings(&settings);
    }
    // Runs before the members are destroyed, so the global port never points at a dead settings
    // object, and the store and the log are let go before dir, where their files are.
    void TearDown() override
    {
        SetProgramSettings(previous);
        SetParamStore(nullptr);
        FreeLogFile();
    }

    // The name must belong to a known action, because the result of FindActionDef is dereferenced
    // as it stands.
    void Run(const char* name) { commands.Execute(*FindActionDef(name)); }

    TempDir dir;
    QObject owner;
    TActionList actions{&owner};
    FakeCommandHost host;
    FakeDocumentSteps steps;
    // Built from actions, host and steps, so it has to be declared after them: members are
    // initialized in the order of declaration.
    TMainCommands commands{actions, host, steps};
    RecordingMessageService messages;
    // Declared after messages, so it is destroyed first and the recorder outlives its
    // installation.
    ScopedMessageService installed{messages};
    RecordingProgramSettings settings;
    IProgramSettings* previous = nullptr;
};

TEST_F(SettingsCommandsTest, EachCommandOpensItsWindowAndEndsRefreshingTheList)
{
    const struct
    {
        const char* action;
        const char* call;
    } cases[] = {
        {"acProgramProps", "EditProgramSettings"},
        // Only "Ввод - вывод", and the user may not switch to another page.
        {"acKVBDelivery", "ShowGlobalProps 4 3 0"},
        {"acCompactDatabase", "ShowDatabaseDialog"},
        {"acShowCryptoSessions", "ShowCryptoSessions"},
        {"acHelpAbout", "ShowAbout"},
        {"acSendSupportInfo", "ShowSupportSummary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Both recorders are emptied on each pass; otherwise a "Timer on" left by the previous
        // command would satisfy the checks for this one.
        settings.calls.clear();
        host.calls.clear();
        EXPECT_TRUE(actions.Action(QString::fromLatin1(c.action))->isEnabled());
        Run(c.action);
        // Compares the whole list, so the command must make this one call with these arguments and
        // no other.
        EXPECT_EQ(settings.calls, QStringList{QString::fromLatin1(c.call)});
        EXPECT_TRUE(host.calls.contains(QStringLiteral("Requery+locate"))) << host.calls.join('/').toStdString();
        EXPECT_TRUE(host.calls.contains(QStringLiteral("Timer on"))) << host.calls.join('/').toStdString();
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('/').toStdString();
}

// The list must not query while the database is transferred or shrunk, and
// comes back even when the window fails.
TEST_F(SettingsCommandsTest, TheDatabaseDialogRunsWithTheListTimerStoppedAndRestartsItAfterAFailure)
{
    settings.failDatabaseDialog = true;
    // The exception thrown by the fake must not leave Execute. It ends up as one message holding
    // its text, and the timer is switched on all the same.
    Run("acCompactDatabase");
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Timer on"))) << host.calls.join('/').toStdString();
    EXPECT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts().value(0).contains(QStringLiteral("сбой окна"))) << messages.Texts().join('/').toStdString();
}

TEST_F(SettingsCommandsTest, WithoutTheWindowsTheCommandSaysWhatIsMissing)
{
    // The result is ignored on purpose: previous still holds the port from SetUp, and TearDown
    // puts that one back.
    SetProgramSettings(nullptr);
    Run("acHelpAbout");
    // An ASSERT, because the next statement indexes the list and must not run on an empty one.
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].contains(
        QStringLiteral("Окна параметров и обслуживания программы не подключены к программе")))
        << messages.Texts()[0].toStdString();
}

} // namespace
