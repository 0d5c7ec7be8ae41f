// The automatic export/import window offscreen: its controls idle and while
// the mode runs, the refused close, the Esc key, the refused start and the
// check boxes kept in the parameter store.
#include "OnlineTestSupport.h"
#include "TempDir.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/ports/AppFlasher.h"
#include "documents/ports/DocExporters.h"
#include "documents/ports/MainWindow.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/AutoIEWindowLogic.h"
#include "exchange/background/Exchangers.h"
#include "exchange/background/OnlineMonitor.h"
#include "exchange/windows/AutoExportImportForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

// Makes the participant (its own code holding an apostrophe) a transfer agent.
inline void MakeOwnTransferAgent()
{
    const QString code = QStringLiteral("TA'000000001");
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), code);
    // The code travels as the bound value :P0, so its apostrophe cannot end a string literal in
    // the statement. The id is one above the highest present: with ids up to 41 the new row gets
    // 42, and in an empty table coalesce turns the null maximum into 0, which gives 1.
    ExecParamSQL(QStringLiteral("insert into persons (person_id, person_code, is_registrator, ta_agreement, Agr_of_sign) "
                                "select coalesce(max(person_id), 0) + 1, :P0, 'Y', 'Y', 'Y' from persons"),
                 {code});
}

// Does nothing on either call, so a mode started by a test has no effect on a real flasher while
// this one is installed.
class TQuietFlasher final : public IAppFlasher
{
public:
    void StartAppFlasher(bool) override {}
    void StopAppFlasher() override {}
};

// Counts the list refreshes asked of the main window, so that a test can check the exact number
// after the form has closed.
class TRefreshedList final : public IMainWindow
{
public:
    void ShowSendDocsForm() override {}
    void RefreshDocList() override { ++refreshes; }
    int refreshes = 0;
};

// Records the text of each message and returns the preset answer at once, so no message box waits
// for a user. The answer is IDNO unless a test changes it before the question comes up.
class TAnsweringMessages final : public IMessageService
{
public:
    int ShowMessage(TMessageKind, const QString&, const QString& text, int, QObject*) override
    {
        shown << text;
        return answer;
    }
    QStringList shown;
    int answer = IDNO;
};

// Gives each test its own folders, a recording sender and a silent flasher. The two folders are
// declared before the objects that use them, so they are destroyed after them.
class AutoExportImportFormTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // A return from here leaves only SetUp. Each test body therefore checks IsSkipped() again,
        // and TearDown has to cope with registered being null and the flasher never having been
        // installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sender records into the kept folder, apart from root where the mode works. Ownership
        // passes to ScopedSender, which TearDown destroys before the base class tears down.
        auto owned = std::make_unique<TRecordingSender>(TZeltTransportType::ttDir, kept.path());
        registered = std::make_unique<ScopedSender>(std::move(owned));
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
        const QString sys = QStringLiteral("SYS");
        // The root and both semaphore files lie in this test's temporary folder, so runs do not
        // share locks or documents.
        SetControlVar(sys, QStringLiteral("AUTOIEROOT"), root.path());
        SetControlVar(sys, QStringLiteral("AUTOIMPORTSEMAPHOREFILE"), root.file(QStringLiteral("SemaphoreImport.lck")));
        SetControlVar(sys, QStringLiteral("AUTOEXPORTSEMAPHOREFILE"), root.file(QStringLiteral("SemaphoreExport.lck")));
        root.write(QStringLiteral("OUTBOX/.keep"), "");
        m_previousFlasher = SetAppFlasher(&flasher);
    }
    void TearDown() override
    {
        // The engine is reached through a global function, so file names under root must not stay
        // on it once this test's folder is gone.
        GetAutoIEEngine().SetSemaphoreFileName(aetImport, QString());
        GetAutoIEEngine().SetSemaphoreFileName(aetExport, QString());
        registered.reset();
        // The address of the test's own flasher marks "nothing was replaced", the state left by an
        // early return from SetUp. A null previous flasher differs from that mark and is still put
        // back.
        if (m_previousFlasher != &flasher)
            SetAppFlasher(m_previousFlasher);
        OnlineTest::TearDown();
    }

    template <typename T>
    static T* Child(QWidget& form, const char* name)
    {
        // The search goes by object name through all levels of children. EXPECT is used because
        // ASSERT cannot stand in a function that returns a value; a wrong name is thus reported
        // before the caller uses the pointer.
        T* w = form.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    struct States
    {
        bool start, stop, close, import, exportBox;
    };
    static States StatesOf(QWidget& form)
    {
        // The values fill States by position, so this order must match its fields: start, stop,
        // close, import, exportBox.
        return {Child<QPushButton>(form, "btnStart")->isEnabled(), Child<QPushButton>(form, "btnStop")->isEnabled(),
                Child<QPushButton>(form, "btnClose")->isEnabled(), Child<QCheckBox>(form, "cbAutoImport")->isEnabled(),
                Child<QCheckBox>(form, "cbAutoExport")->isEnabled()};
    }
    static void Esc(QWidget& form)
    {
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack and the caller can check the result at once.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &press);
    }

    TempDir root;
    TempDir kept;
    std::unique_ptr<ScopedSender> registered;
    TAnsweringMessages messages;
    TQuietFlasher flasher;
    IAppFlasher* m_previousFlasher = &flasher;
};

TEST_F(AutoExportImportFormTest, ControlsIdleAndRunningAndTheCloseRefusedWhileRunning)
{
    if (IsSkipped())
        GTEST_SKIP();
    ScopedMessageService scoped(messages);
    // Stored before the form is built, since the boxes are expected to show these values from the
    // start. The two differ, so boxes wired to each other's parameter would be noticed.
    ParamStore()->SetPBNB(QStringLiteral("AUTOIE_IMPORT"), true);
    ParamStore()->SetPBNB(QStringLiteral("AUTOIE_EXPORT"), false);
    TAutoExportImportForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Автоматический импорт / экспорт"));
    EXPECT_TRUE(Child<QCheckBox>(form, "cbAutoImport")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(form, "cbAutoExport")->isChecked());
    EXPECT_FALSE(Child<QTextEdit>(form, "reErrorLog")->isVisible());
    States idle = StatesOf(form);
    EXPECT_TRUE(idle.start && idle.close && idle.import && idle.exportBox);
    EXPECT_FALSE(idle.stop);

    Child<QPushButton>(form, "btnStart")->click();
    ASSERT_TRUE(form.Monitor().Active()) << messages.shown.join(QLatin1Char('\n')).toStdString();
    States running = StatesOf(form);
    EXPECT_TRUE(running.stop);
    EXPECT_FALSE(running.start || running.close || running.import || running.exportBox);
    EXPECT_NE(Child<QLabel>(form, "lbStartDate")->text(), QStringLiteral("-"));

    // Neither the window's closing nor Esc ends a running mode's window; Esc presses Stop.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    Esc(form);
    EXPECT_FALSE(form.Monitor().Active());
    EXPECT_TRUE(form.isVisible());
    idle = StatesOf(form);
    EXPECT_TRUE(idle.start && idle.close && idle.import && idle.exportBox);
    EXPECT_FALSE(idle.stop);
    WaitUntil([] { return true; });
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(QLatin1Char('\n')).toStdString();

    // Idle, Esc acts on Close.
    Esc(form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
}

TEST_F(AutoExportImportFormTest, RefusedStartsShowTheirTextAndLeaveTheModeStopped)
{
    if (IsSkipped())
        GTEST_SKIP();
    ScopedMessageService scoped(messages);
    struct Case
    {
        bool import;
        bool exportBox;
        const char* period;
        const char* separate;
        // Null leaves the wording unchecked. The third case, with both boxes set, period "60" and
        // separate mode "YES", only has to produce exactly one message and leave the mode stopped.
        const char* text;
    } cases[] = {
        {false, false, "60", "NO", "Должна быть выбрана хотя бы одна задача !"},
        {true, false, "abc", "NO", "'abc' is not a valid integer value"},
        {true, true, "60", "YES", nullptr}, // the monitor's refusal of both sides in the separate mode
    };
    for (const Case& c : cases) {
        // The messages object serves all the cases, so without clearing it the check for exactly
        // one message would fail from the second case on.
        messages.shown.clear();
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEPERIOD"), QString::fromUtf8(c.period));
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIESEPARATEMODE"), QString::fromUtf8(c.separate));
        TAutoExportImportForm form;
        // Both boxes are set explicitly, so the case does not depend on what the parameter store
        // held when the form was built.
        Child<QCheckBox>(form, "cbAutoImport")->setChecked(c.import);
        Child<QCheckBox>(form, "cbAutoExport")->setChecked(c.exportBox);
        form.Start();
        EXPECT_FALSE(form.Monitor().Active()) << c.period << c.separate;
        ASSERT_EQ(messages.shown.size(), 1) << messages.shown.join(QLatin1Char('\n')).toStdString();
        if (c.text)
            EXPECT_EQ(messages.shown.first(), QString::fromUtf8(c.text));
        EXPECT_TRUE(Child<QPushButton>(form, "btnStart")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(form, "btnStop")->isEnabled());
    }
}

TEST_F(AutoExportImportFormTest, TheTransferAgentQuestionAnsweredYesStartsNothing)
{
    if (IsSkipped())
        GTEST_SKIP();
    ScopedMessageService scoped(messages);
    MakeOwnTransferAgent();
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("CHECK_SENDER_SIGN"), QStringLiteral("NO"));
    // Yes is the answer that calls the start off here. The default IDNO would not exercise this
    // path, so it is replaced before Start().
    messages.answer = IDYES;
    TAutoExportImportForm form;
    Child<QCheckBox>(form, "cbAutoImport")->setChecked(true);
    form.Start();
    EXPECT_FALSE(form.Monitor().Active());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first(), AutoIETransferAgentQuestion());
    EXPECT_TRUE(Child<QPushButton>(form, "btnStart")->isEnabled());
}

TEST_F(AutoExportImportFormTest, TheBoxesAreKeptAtClosingAndTheFlagFollowsTheWindow)
{
    if (IsSkipped())
        GTEST_SKIP();
    ScopedMessageService scoped(messages);
    ParamStore()->SetPBNB(QStringLiteral("AUTOIE_IMPORT"), false);
    ParamStore()->SetPBNB(QStringLiteral("AUTOIE_EXPORT"), false);
    TRefreshedList list;
    // The list is a local object, so the previous main window has to be put back before the test
    // returns.
    IMainWindow* previous = SetMainWindow(&list);
    bool shownFlag = false;
    // ShowAutoExportImportForm does not return until the window closes, so the steps are queued
    // beforehand and run inside its event loop. Capturing by reference works because the locals
    // outlive that call.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TAutoExportImportForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Taken while the window is open and checked after it has closed, when
        // AutoExportImportRunning() must be false again.
        shownFlag = AutoExportImportRunning();
        // Only the export box is changed. Afterwards AUTOIE_EXPORT must read true and
        // AUTOIE_IMPORT still false, which shows that each box is saved under its own name.
        form->findChild<QCheckBox*>(QStringLiteral("cbAutoExport"))->setChecked(true);
        form->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    });
    ShowAutoExportImportForm(nullptr);
    SetMainWindow(previous);
    EXPECT_EQ(list.refreshes, 1);
    EXPECT_TRUE(shownFlag);
    EXPECT_FALSE(AutoExportImportRunning());
    EXPECT_FALSE(ParamStore()->GetPBNB(QStringLiteral("AUTOIE_IMPORT")));
    EXPECT_TRUE(ParamStore()->GetPBNB(QStringLiteral("AUTOIE_EXPORT")));
}

TEST_F(AutoExportImportFormTest, AnImportErrorStopsTheImportSideAndShowsTheListOnce)
{
    if (IsSkipped())
        GTEST_SKIP();
    ScopedMessageService scoped(messages);
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIMPORTSTOPONERROR"), QStringLiteral("YES"));
    ParamStore()->SetPBNB(QStringLiteral("AUTOIE_IMPORT"), true);
    ParamStore()->SetPBNB(QStringLiteral("AUTOIE_EXPORT"), false);
    TAutoExportImportForm form;
    form.show();
    form.Start();
    ASSERT_TRUE(form.Monitor().Active()) << messages.shown.join(QLatin1Char('\n')).toStdString();
    TCustomExchanger* importer = form.Monitor().OnlineThread()->Sender();
    ASSERT_NE(importer, nullptr);
    // The import side must be seen active first; otherwise finding it inactive at the end would
    // not show that the error stopped it.
    ASSERT_TRUE(WaitUntil([&] { return importer->Active(); }));
    const int before = form.height();

    // The error handler is called directly, with the importer as the source, so no failing
    // document is needed. The second call comes after the first error and must still be listed,
    // but without making the window any taller.
    form.Monitor().Events().OnError(importer, QStringLiteral("first"));
    const int grown = form.height();
    form.Monitor().Events().OnError(importer, QStringLiteral("second"));

    EXPECT_GT(grown, before);
    EXPECT_EQ(form.height(), grown);
    EXPECT_TRUE(Child<QTextEdit>(form, "reErrorLog")->isVisible());
    const QString list = Child<QTextEdit>(form, "reErrorLog")->toPlainText();
    // One heading is expected for each error, so two calls give two.
    EXPECT_EQ(list.count(QStringLiteral("ERROR: Автоматический импорт")), 2);
    EXPECT_TRUE(list.contains(QStringLiteral("second")));
    EXPECT_TRUE(Child<QLabel>(form, "lbAutoImportCount")->text().endsWith(QStringLiteral(") Стоп")));
    EXPECT_FALSE(importer->Active());
    // The mode itself goes on until Stop.
    EXPECT_TRUE(form.Monitor().Active());
    // Ends the mode explicitly, so the form is not destroyed with its monitor still active.
    form.Stop();
}

} // namespace
