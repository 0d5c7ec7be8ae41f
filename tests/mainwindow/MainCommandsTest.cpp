/*
 * Runs the main window's commands by action name against fake steps, a fake host and a fake
 * exchange, then compares the recorded calls and message boxes with the expected ones. Two plain
 * tests check the static tables of actions and menus; the others share a fixture with its own
 * settings, log and fakes. The fakes record calls as text, and most checks compare whole lists, so
 * the order of calls counts. A test steers a command beforehand through fields such as answer,
 * reason, raiseIn and rights, and empties the call lists between runs. The messages are not
 * emptied, so later checks build on the earlier count.
 */
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/actions/ActionAvailability.h"
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/MainCommands.h"
#include "mainwindow/actions/MenuLayout.h"

#include "../core/DmTestSupport.h"
#include "TempDir.h"
#include "fakes/FakeCommandHost.h"
#include "fakes/FakeDocumentFileSteps.h"
#include "fakes/FakeDocumentSteps.h"
#include "fakes/FakeExchange.h"

#include <QAction>
#include <QObject>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The box text when a right is missing, compared whole. The directory commands answer with a
// different text, which has its own test.
const QString kNoRights = QStringLiteral("У Вас нет прав для совершения этой операции.");

// GoogleTest builds a new fixture object for each test, so recorded calls, rights and boxes do not
// carry over. The log file and the parameter store are global, which is why SetUp and TearDown
// have to handle them.
class MainCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Log and settings live in the test's own temporary directory, so a value one test stores
        // with SetPBNS or SetPBNB is not there for the next.
        GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
        SetParamStore(std::make_unique<TZELTParamStore>(dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        commands.SetAvailability(&availability);
    }
    void TearDown() override
    {
        // Both globals use files under dir. TearDown runs before the fixture's members are
        // destroyed, so they are let go while the directory still exists.
        SetParamStore(nullptr);
        FreeLogFile();
    }

    // The result of the lookup is dereferenced unchecked, so name must be in the action table.
    // Execute is called directly and the QAction is not triggered, so a checkable action does not
    // toggle its mark here.
    void Run(const char* name) { commands.Execute(*FindActionDef(name)); }
    QAction* Action(const char* name) { return actions.Action(QString::fromLatin1(name)); }
    // All boxes since the start of the test, oldest first; last() is the newest.
    QStringList Texts() const
    {
        return messages.Texts();
    }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The action list needs owner, commands needs actions, host and steps, and the scoped
    // installer needs messages, so each must stand above its user.
    TempDir dir;
    QObject owner;
    TActionList actions{&owner};
    FakeCommandHost host;
    FakeDocumentSteps steps;
    FakeExchange exchange;
    TMainCommands commands{actions, host, steps};
    TSelectionAvailability availability{actions};
    RecordingMessageService messages;
    ScopedMessageService installed{messages};
};

// Ties the tags of the document actions to their position in a fixed list, and checks that names
// and directory tags do not repeat.
TEST(ActionTable, NamesAreUniqueAndTheDocumentTagsFollowTheAvailabilityOrder)
{
    // The order is the data here: the name at index i must carry tag i + 1, so "acOpenDoc" has 1,
    // "acDeleteDoc" at index 11 has 12 and "acExportToXML" at index 36 has 37. A name inserted in
    // the middle shifts the expected tag of all that follow.
    const char* const governed[] = {
        "acOpenDoc", "acPrintDoc", "acEditDone", "acSyntaxCheck", "acCheckDone", "acSignDoc", "acCopyToNewDoc",
        "acRollback", "acSaveToFile", "acConfirmExec", "acConfirmNotExec", "acDeleteDoc", "acUndoDeletetion",
        "acMoveToArchive", "acUndoArchive", "acProcessingDone", "acReportToOrder", "acCancelOrder", "acMarkAsPrinted",
        "acMarkAsnotPrinted", "acPreviewDoc", "acAgreeAgrement", "acEditAgrement", "acAgreementSettletd",
        "acCreateAgrOrder", "acAcceptDepo", "acCancelDepo", "acMarkDocumentRead", "acMarkDocumentUnRead", "acAgreeTrzt",
        "acSendAdviceRegister", "acRecheckDocumentList", "acProcessPostmanOrderPackage", "acIsoTranzitToIsoTranzitAdmi",
        "acEraseDoc", "acAddAttachment", "acExportToXML"};
    ASSERT_EQ(std::size(governed), 37u);
    for (std::size_t i = 0; i < std::size(governed); ++i) {
        const TActionDef* def = FindActionDef(governed[i]);
        // Must be an ASSERT, since the next lines read through the pointer.
        ASSERT_NE(def, nullptr) << governed[i];
        EXPECT_EQ(def->category, catDocRelated) << governed[i];
        EXPECT_EQ(def->tag, int(i) + 1) << governed[i];
    }

    std::set<std::string> names;
    std::set<int> directoryTypes;
    int governedCount = 0;
    for (const TActionDef& def : MainActionTable()) {
        // insert answers false in second when the name is already in the set, so the message gives
        // the repeated name.
        EXPECT_TRUE(names.insert(def.name).second) << "twice: " << def.name;
        // The loop above proves only that the listed names are in the table. Counting from the
        // table's side also catches a tagged document action that the list lacks. Actions with tag
        // 0 or less are not counted.
        if (def.category == catDocRelated && def.tag > 0)
            ++governedCount;
        // A directory's tag serves as its number: with tag 1, "acDirSecurity" asks for the right
        // "Dir1" and opens directory 1. Two actions with one tag would therefore lead to the same
        // directory.
        if (def.category == catDirectory && def.tag > 0) {
            EXPECT_TRUE(directoryTypes.insert(def.tag).second) << def.name;
        }
    }
    EXPECT_EQ(governedCount, 37);
    EXPECT_EQ(FindActionDef("acDirSecurity")->tag, 1);
    EXPECT_EQ(FindActionDef("acIntermediaries")->tag, 30);
    // The caption is pinned to the letter, including the two spaces before the last word.
    EXPECT_STREQ(FindActionDef("acCancelOrder")->caption, "Создать поручение  на отмену");
}

// Checks the order of the menu captions, and that the entries of the menus, the toolbars and the
// create menu lead to known actions.
TEST(MenuLayout, TheMenusInOrderAndEveryEntryAnAction)
{
    QStringList captions;
    for (const TMenuLayout& menu : MainMenus())
        captions << QString::fromUtf8(menu.caption);
    EXPECT_EQ(captions, QStringList({QStringLiteral("Файл"), QStringLiteral("Документы"), QStringLiteral("Справочники"),
                                     QStringLiteral("Крипто"), QStringLiteral("Администрирование"),
                                     QStringLiteral("On-line"), QStringLiteral("Окно"), QStringLiteral("Справка")}));
    // Holds pointers into the layout tables, so MainMenus, MainToolBars and CreateMenu have to
    // return references to lasting objects; pointers into a temporary copy would dangle by the
    // second loop.
    std::vector<const TMenuLayout*> all;
    for (const TMenuLayout& m : MainMenus())
        all.push_back(&m);
    for (const TMenuLayout& m : MainToolBars())
        all.push_back(&m);
    all.push_back(&CreateMenu());
    for (const TMenuLayout* layout : all) {
        for (const char* entry : layout->entries) {
            // These two markers stand among the entries but are not action names. They are
            // compared by content, not by pointer.
            if (qstrcmp(entry, kSeparator) == 0 || qstrcmp(entry, kCreateSubmenu) == 0)
                continue;
            // An entry may carry a leading '~' that is not part of the action's name, so "~acX" is
            // looked up as "acX".
            EXPECT_NE(FindActionDef(entry[0] == '~' ? entry + 1 : entry), nullptr) << layout->name << ": " << entry;
        }
    }
    EXPECT_EQ(CreateMenu().entries.size(), 25u);
    EXPECT_STREQ(MainToolBars()[1].entries[0], "acCreateDoc");
}

// Calls the after-step directly with three pairs of arguments. The second argument decides on the
// refresh: with true the list is requeried, the timer starts again and the unread counts are
// renewed; with false only the focus returns to the list.
TEST_F(MainCommandsTest, AfterActionShowsTheLastErrorOnlyWhenThereIsOne)
{
    commands.AfterAction(false, true);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("Requery"), QStringLiteral("FocusList"),
                                       QStringLiteral("Timer on"), QStringLiteral("UnreadCounts")}));

    host.calls.clear();
    steps.lastError = QStringLiteral("Операция неприменима");
    commands.AfterAction(false, false);
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("Операция неприменима")}));
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("FocusList")}));

    host.calls.clear();
    // With the first argument true the requery also locates, and no second box appears although
    // lastError was set above.
    commands.AfterAction(true, true);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(host.calls.first(), QStringLiteral("Requery+locate"));
}

// Goes through the outcomes of one step on the current document, which is 7 in the fake: an
// exception, a refusal with a reason, a refusal without one, and success.
TEST_F(MainCommandsTest, RunOnCurrentDocShowsTheStepsFailureOnceNamingTheDocument)
{
    // The exception's text, not the reason the step left behind.
    steps.raiseIn = QStringLiteral("AgreeAgrement");
    steps.reason = QStringLiteral("Договор уже акцептован");
    Run("acAgreeAgrement");
    EXPECT_EQ(steps.calls, QStringList({QStringLiteral("AgreeAgrement 7")}));
    // The box puts the document's name first, then "\r", then the reason; here the reason is the
    // text of the fake's exception.
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("Поручение № 7:\rсбой шага")}));
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    // The timer is stopped before the step and has to start again even when the step throws. After
    // a failure the requery is the plain one, without locating.
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("Timer off"), QStringLiteral("Requery"), QStringLiteral("FocusList"),
                                       QStringLiteral("Timer on"), QStringLiteral("UnreadCounts")}));

    // An answer of False shows the reason the step gave.
    steps.raiseIn.clear();
    steps.answer = false;
    steps.reason = QStringLiteral("Операция неприменима");
    host.calls.clear();
    Run("acAgreeAgrement");
    EXPECT_EQ(Texts().last(), QStringLiteral("Поручение № 7:\rОперация неприменима"));
    EXPECT_FALSE(host.calls.contains(QStringLiteral("Requery+locate")));

    // Without a reason nothing is shown, not even the last command's.
    steps.reason.clear();
    steps.lastError = QStringLiteral("Операция неприменима");
    Run("acAgreeAgrement");
    // The two boxes are the exception and the refusal above; the run without a reason added none.
    EXPECT_EQ(messages.Messages().size(), 2u);

    steps.answer = true;
    host.calls.clear();
    Run("acAgreeAgrement");
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Requery+locate")));
}

// Whatever the shape of its handler, a command whose step fails shows one box
// that names its documents (the current one, the selection, none for a command
// without one) and the reason, and still ends with its after-step.
TEST_F(MainCommandsTest, AFailingStepShowsOneBoxNamingTheDocumentsAndTheCommandStillEnds)
{
    // At most five documents are named and the rest are counted: with 1 to 7 selected, five names
    // are followed by "и ещё 2", because 7 - 5 = 2.
    const QString many = QStringLiteral("Поручение № 1, Поручение № 2, Поручение № 3, Поручение № 4, "
                                        "Поручение № 5 и ещё 2:\rсбой шага");
    const struct
    {
        const char* action;
        // The step in which the fake throws, spelled as the fake names it. "SyntaxCheck+view" and
        // "SyntaxCheck" are different steps: "acSyntaxCheck" runs the first, "acEditDone" the
        // second.
        const char* step;
        // What the list reports as selected. It is left empty for the commands that work on the
        // current document 7 or on no document at all.
        TIntArray selection;
        QString text;
    } cases[] = {
        {"acProcessingDone", "ProcessingDoneAll", {3, 4}, QStringLiteral("Поручение № 3, Поручение № 4:\rсбой шага")},
        {"acProcessingDone", "ProcessingDoneAll", {1, 2, 3, 4, 5, 6, 7}, many},
        {"acSignDoc", "SigningAll", {3}, QStringLiteral("Поручение № 3:\rсбой шага")},
        {"acDeleteDoc", "DeleteDoc", {3}, QStringLiteral("Поручение № 3:\rсбой шага")},
        {"acSyntaxCheck", "SyntaxCheck+view", {}, QStringLiteral("Поручение № 7:\rсбой шага")},
        {"acEditDone", "SyntaxCheck", {}, QStringLiteral("Поручение № 7:\rсбой шага")},
        {"acRollback", "Retrieve", {}, QStringLiteral("Поручение № 7:\rсбой шага")},
        {"acCopyToNewDoc", "CopyDoc", {}, QStringLiteral("Поручение № 7:\rсбой шага")},
        {"acCancelOrder", "CancelOrder", {}, QStringLiteral("Поручение № 7:\rсбой шага")},
        {"acCreateNewOrder", "CreateNewDoc ORDER/3/1", {}, QStringLiteral("сбой шага")},
        {"acArchiveAllProccessedDocs", "ArchiveAllProccessedDocs", {}, QStringLiteral("сбой шага")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Boxes of the earlier cases are still in the list, so the number before the run is kept
        // and exactly one more is expected.
        const std::size_t shown = messages.Messages().size();
        host.calls.clear();
        host.selection = c.selection;
        steps.raiseIn = QString::fromLatin1(c.step);
        Run(c.action);
        ASSERT_EQ(messages.Messages().size(), shown + 1);
        EXPECT_EQ(messages.Messages().back().text, c.text);
        // The first call is left out; the four that follow must be the same after-step for all
        // these commands, with the plain requery.
        EXPECT_EQ(host.calls.mid(1), QStringList({QStringLiteral("Requery"), QStringLiteral("FocusList"),
                                                  QStringLiteral("Timer on"), QStringLiteral("UnreadCounts")}));
    }
}

// "acCheckInnerSign" refreshes and locates even when its step answers false, while the import and
// the recheck do so only after true. That is why the last two appear with both answers.
TEST_F(MainCommandsTest, TheInnerSignatureCheckTheTradingSystemImportAndTheListRecheckRunOnTheCurrentDocument)
{
    const struct
    {
        const char* action;
        QString step;
        bool answer;
        bool requeryAndLocate;
    } cases[] = {
        {"acCheckInnerSign", QStringLiteral("CheckInnerSign 7"), false, true},
        {"acLoadFromRTS", QStringLiteral("ImportFromRTS 7"), true, true},
        {"acLoadFromRTS", QStringLiteral("ImportFromRTS 7"), false, false},
        {"acRecheckDocumentList", QStringLiteral("CheckReportDocumentList by hand 7"), true, true},
        {"acRecheckDocumentList", QStringLiteral("CheckReportDocumentList by hand 7"), false, false},
    };
    for (const auto& c : cases) {
        steps.calls.clear();
        host.calls.clear();
        steps.answer = c.answer;
        Run(c.action);
        EXPECT_EQ(steps.calls, QStringList{c.step}) << c.action;
        EXPECT_EQ(host.calls.contains(QStringLiteral("Requery+locate")), c.requeryAndLocate) << c.action;
    }
}

TEST_F(MainCommandsTest, TheTransitAnswersRunOnTheCurrentDocumentAndShowTheManagersErrorOnFailure)
{
    const struct
    {
        const char* action;
        QString step;
    } cases[] = {
        {"acAcceptDepo", QStringLiteral("AcceptDepo")},
        {"acCancelDepo", QStringLiteral("CancelDepo")},
        {"acAgreeTrzt", QStringLiteral("CopyTrzt")},
        {"acSendAdviceRegister", QStringLiteral("SendAdviceRegister")},
        {"acProcessPostmanOrderPackage", QStringLiteral("ProcessPostmanOrderPackage")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        steps.calls.clear();
        host.calls.clear();
        steps.raiseIn.clear();
        steps.lastError.clear();
        steps.answer = true;
        Run(c.action);
        // The bare step name in the table gets the current document's number appended, as in
        // "AcceptDepo 7".
        EXPECT_EQ(steps.calls, QStringList{c.step + QStringLiteral(" 7")});
        EXPECT_TRUE(host.calls.contains(QStringLiteral("Requery+locate")));
    }
    // A refusal shows the reason the step gave, a failure its exception, each naming the document.
    const int shown = int(messages.Messages().size());
    steps.reason = QStringLiteral("Операция неприменима");
    steps.answer = false;
    Run("acCancelDepo");
    // answer is still false and reason still set from the refusal, so the expected second box also
    // shows that the exception's text wins over a reason left behind.
    steps.raiseIn = QStringLiteral("AcceptDepo");
    Run("acAcceptDepo");
    EXPECT_EQ(Texts().mid(shown), QStringList({QStringLiteral("Поручение № 7:\rОперация неприменима"),
                                               QStringLiteral("Поручение № 7:\rсбой шага")}));
}

// A failed quiet check ends the command at once: no further step, no requery, no change of focus
// and no box.
TEST_F(MainCommandsTest, EditDoneDoesNothingWhenTheQuietCheckFails)
{
    steps.syntaxOk = false;
    Run("acEditDone");
    EXPECT_EQ(steps.calls, QStringList({QStringLiteral("SyntaxCheck 7")}));
    EXPECT_EQ(host.calls, QStringList({QStringLiteral("Timer off")}));
    EXPECT_TRUE(messages.Messages().empty());

    steps.calls.clear();
    // syntaxOk is still false, yet "acCheckDone" goes on, so this command does not depend on the
    // quiet check. An open edit window is saved and closed before the checking step, and the
    // comparison fixes that order.
    steps.editWindowOpen = true;
    Run("acCheckDone");
    EXPECT_EQ(steps.calls, QStringList({QStringLiteral("SaveAndCloseEditForm"), QStringLiteral("DoneChecking 7")}));
}

// Without an edit window the whole selection 3, 4, 5 goes to one signing step. With a window open
// the same selection is ignored and only the current document 7 is signed.
TEST_F(MainCommandsTest, SignWithAnEditWindowOpenSignsTheEditedDocumentOnly)
{
    host.selection = {3, 4, 5};
    Run("acSignDoc");
    steps.editWindowOpen = true;
    Run("acSignDoc");
    EXPECT_EQ(steps.calls, QStringList({QStringLiteral("SigningAll 3,4,5"), QStringLiteral("SigningAll 7")}));
}

// The request needs "kvbOtherDocs" whatever the channel. With ExchangeMethod set to "web" it also
// needs "SENDRECIEVEDOCS", and the rights are granted one by one to show each refusal.
TEST_F(MainCommandsTest, SendRequestAsksForTheSendRightOnlyOverTheWebChannel)
{
    Run("acSendRequest");
    EXPECT_EQ(Texts(), QStringList({kNoRights}));

    steps.rights = QStringList({QStringLiteral("kvbOtherDocs")});
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("MAPI"));
    Run("acSendRequest");
    EXPECT_TRUE(exchange.calls.contains(QStringLiteral("SendOrderStateRequest")));

    exchange.calls.clear();
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("web"));
    Run("acSendRequest");
    // The refusal comes before anything reaches the exchange, so not even the mode check is
    // recorded.
    EXPECT_TRUE(exchange.calls.isEmpty());
    EXPECT_EQ(Texts(), QStringList({kNoRights, kNoRights}));

    steps.rights << QStringLiteral("SENDRECIEVEDOCS");
    Run("acSendRequest");
    // The operating mode is checked before the request goes out; the comparison fixes this order.
    EXPECT_EQ(exchange.calls, QStringList({QStringLiteral("CheckOperMode 0"), QStringLiteral("SendOrderStateRequest")}));
}

// Two conditions are tested in turn. Without the right a command shows the refusal box; with the
// right but in mode omAutoIE, sending and receiving by hand do nothing, while the automatic
// exchange still starts.
TEST_F(MainCommandsTest, ExchangeCommandsNeedTheirRightAndTheirMode)
{
    Run("acSendDoc");
    EXPECT_EQ(Texts(), QStringList({kNoRights}));
    steps.rights = QStringList({QStringLiteral("SENDRECIEVEDOCS")});
    exchange.mode = TExchangeOperMode::omAutoIE;
    Run("acSendDoc");
    Run("acReceiveDocs");
    EXPECT_TRUE(steps.calls.isEmpty());
    EXPECT_FALSE(exchange.calls.contains(QStringLiteral("ReceiveDocs")));
    Run("acAutoExportImport");
    EXPECT_TRUE(exchange.calls.contains(QStringLiteral("AutoExportImport")));

    exchange.mode = TExchangeOperMode::omUser;
    Run("acSendDoc");
    Run("acReceiveDocs");
    EXPECT_EQ(steps.calls, QStringList({QStringLiteral("SendDocuments")}));
    EXPECT_TRUE(exchange.calls.contains(QStringLiteral("ReceiveDocs")));
    // The receive action must be enabled once the command has returned.
    EXPECT_TRUE(Action("acReceiveDocs")->isEnabled());
}

// Answering No brings a second box, which says that the update can still be applied, and receiving
// again does not repeat the question.
TEST_F(MainCommandsTest, AReceivedDirectoryUpdateIsOfferedOnce)
{
    steps.rights = QStringList({QStringLiteral("SENDRECIEVEDOCS"), QStringLiteral("rootUpdateDictionaries")});
    ParamStore()->SetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"), true);
    // The answer has to be set before Run, because the question is asked while the command is
    // still running.
    messages.Answer(IDNO);
    Run("acReceiveDocs");
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Получено обновление справочников. Выполнить его сейчас ?"));
    EXPECT_TRUE(messages.Messages()[1].text.startsWith(QStringLiteral("Вы можете применить данное обновление")));
    Run("acReceiveDocs");
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_FALSE(host.calls.contains(QStringLiteral("ShowDictionaryUpdates")));
}

// The question leads to the update window: a user who may not open it is not asked.
TEST_F(MainCommandsTest, AReceivedDirectoryUpdateIsNotOfferedWithoutTheRightToApplyIt)
{
    steps.rights = QStringList({QStringLiteral("SENDRECIEVEDOCS")});
    ParamStore()->SetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"), true);
    // Yes is prepared on purpose: if the question were asked after all, the update window would be
    // requested and the checks below would fail.
    messages.Answer(IDYES);
    Run("acReceiveDocs");
    EXPECT_TRUE(messages.Messages().empty()) << Texts().join('/').toStdString();
    EXPECT_FALSE(host.calls.contains(QStringLiteral("ShowDictionaryUpdates")));
    // The flag is cleared even though nobody was asked, so this update is not offered at a later
    // receive.
    EXPECT_FALSE(ParamStore()->GetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER")));
}

TEST_F(MainCommandsTest, ADirectoryWithoutTheRightGivesItsText)
{
    Run("acDirSecurity");
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("У вас нет полномочий для просмотра справочника.")}));
    EXPECT_TRUE(exchange.calls.isEmpty());

    // The right's name is "Dir" followed by the action's tag, here 1, and the same number goes to
    // ShowDirectory.
    steps.rights = QStringList({QStringLiteral("Dir1")});
    Run("acDirSecurity");
    EXPECT_EQ(exchange.calls, QStringList({QStringLiteral("ShowDirectory 1")}));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Requery+locate")));

    host.calls.clear();
    // While an edit window is open, the command must not requery the list and move to another row.
    steps.editWindowOpen = true;
    Run("acDirSecurity");
    EXPECT_FALSE(host.calls.contains(QStringLiteral("Requery+locate")));
}

// The box replaces the directory, yet the command still ends with its refresh of the list.
TEST_F(MainCommandsTest, WithoutTheCryptoSubsystemTheKeyDirectoryCommandPointsToTheCertificateProgram)
{
    Run("acCryptoKeyDict");
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Для просмотра справочника сертификатов воспользуйтесь\r"
                                                  "ПО «Справочник Сертификатов»")});
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Requery+locate")));
}

// The single processing action and the three separate ones exclude each other: switching the mode
// shows one side and hides the other, in both directions.
TEST_F(MainCommandsTest, SimpleProcessShowsOneStepOrTheThree)
{
    commands.SetSimpleProcess(true);
    EXPECT_TRUE(Action("acProcessingDone")->isVisible());
    for (const char* name : {"acEditDone", "acCheckDone", "acSignDoc"})
        EXPECT_FALSE(Action(name)->isVisible()) << name;
    commands.SetSimpleProcess(false);
    EXPECT_FALSE(Action("acProcessingDone")->isVisible());
    for (const char* name : {"acEditDone", "acCheckDone", "acSignDoc"})
        EXPECT_TRUE(Action(name)->isVisible()) << name;
}

TEST_F(MainCommandsTest, DirectoryCommandsFollowTheAllowedDirectories)
{
    // The lower-case "dir1" must still open the directory with tag 1, so case does not count in
    // these names.
    steps.rights = QStringList({QStringLiteral("dir1"), QStringLiteral("Dir24")});
    commands.UpdateDirectoryActions(true);
    EXPECT_TRUE(Action("acDirSecurity")->isVisible());
    EXPECT_TRUE(Action("acDirTrztContragents")->isVisible());
    EXPECT_FALSE(Action("acDirCountries")->isVisible());
    EXPECT_FALSE(Action("acUpdateDictionaries")->isVisible());

    steps.rights << QStringLiteral("rootUpdateDictionaries") << QStringLiteral("Dir27");
    // "acUpdateDictionaries" needs both its right and a true argument: before this it lacked the
    // right, now it lacks the argument. "acDirXSDTemplates" shows that false does not hide the
    // directories themselves.
    commands.UpdateDirectoryActions(false);
    EXPECT_FALSE(Action("acUpdateDictionaries")->isVisible());
    EXPECT_TRUE(Action("acDirXSDTemplates")->isVisible());
    commands.UpdateDirectoryActions(true);
    EXPECT_TRUE(Action("acUpdateDictionaries")->isVisible());
}

TEST_F(MainCommandsTest, TheAutoExportImportItemShowsOnceTheFileMenuWasOpened)
{
    EXPECT_FALSE(Action("acAutoExportImport")->isVisible());
    commands.FileMenuOpened();
    EXPECT_TRUE(Action("acAutoExportImport")->isVisible());
    // Hidden by hand so that a second opening which showed it again would be noticed.
    Action("acAutoExportImport")->setVisible(false);
    commands.FileMenuOpened();
    EXPECT_FALSE(Action("acAutoExportImport")->isVisible()); // only the first opening shows it
}

TEST_F(MainCommandsTest, CommandsOfLaterPartsStayDisabled)
{
    commands.EnableShortcutActions(true);
    EXPECT_TRUE(Action("acDeleteDoc")->isEnabled());
    EXPECT_TRUE(Action("acSendDoc")->isEnabled());
    EXPECT_TRUE(Action("acPrintDoc")->isEnabled());
    EXPECT_FALSE(Action("acNewMainView")->isEnabled());

    // The first argument is the current document, with 0 for none. Deleting depends on the list's
    // selection and "acEditDone" on the current document, so with 0 the former stays enabled until
    // the selection is emptied.
    commands.RefreshDocActions(0, true);
    EXPECT_TRUE(Action("acDeleteDoc")->isEnabled()); // the list's two selected documents
    host.selection.clear();
    commands.RefreshDocActions(0, true);
    EXPECT_FALSE(Action("acDeleteDoc")->isEnabled());
    EXPECT_FALSE(Action("acEditDone")->isEnabled());
    EXPECT_TRUE(Action("acSendDoc")->isEnabled()); // not governed by the table
    // A current document is enough for these two, although the selection is still empty.
    commands.RefreshDocActions(9, true);
    EXPECT_TRUE(Action("acEditDone")->isEnabled());
    EXPECT_TRUE(Action("acAddAttachment")->isEnabled());
}

TEST_F(MainCommandsTest, AGuideOpensFromTheDocFolderBesideTheProgramAndAMissingOneIsNamed)
{
    // Gives the test a program folder of its own, so the guide is looked for there and is missing
    // until the test writes it.
    const dmtest::ProgramFolder program;
    const QString guide = program.dir().file(QStringLiteral("bin/doc/corp_action.docx"));

    Run("acHelpCorpActions");
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_TRUE(Texts()[0].startsWith(QStringLiteral("Руководство не найдено: нет файла «%1».").arg(guide)))
        << Texts()[0].toStdString();
    EXPECT_TRUE(host.calls.filter(QStringLiteral("Open ")).isEmpty());

    // Two bytes are enough, because the command only has to find the file. The same command object
    // finds it on the next run, so the earlier miss is not remembered.
    program.dir().write(QStringLiteral("bin/doc/corp_action.docx"), QByteArray("PK"));
    Run("acHelpCorpActions");
    EXPECT_EQ(host.calls.last(), QStringLiteral("Open ") + guide);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(MainCommandsTest, TheSiteOpensFromItsSettingAndWithoutOneTheBoxSaysWhereToSetIt)
{
    Run("acKVBSite");
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    // The setting's name, its section and the file it is kept in.
    for (const QString& part : {QStringLiteral("Адрес сайта КВБ не задан."), QStringLiteral("KVB_SITE_URL"),
                                QStringLiteral("[Params]"), dir.file(QStringLiteral("zelt.ini"))})
        EXPECT_TRUE(Texts()[0].contains(part)) << part.toStdString() << " in " << Texts()[0].toStdString();
    EXPECT_TRUE(host.calls.filter(QStringLiteral("Url ")).isEmpty());

    // The setting is read on each run: the new value works without building the commands anew.
    ParamStore()->SetPBNS(QStringLiteral("KVB_SITE_URL"), QStringLiteral("https://kvb.example"));
    Run("acKVBSite");
    EXPECT_EQ(host.calls.last(), QStringLiteral("Url https://kvb.example"));
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(MainCommandsTest, TheFilterAndPreviewCommandsShowOrHideTheirListPanesByTheirCheckMarks)
{
    // The test sets the mark itself, because Run does not trigger the action. The command only
    // reads the mark and passes it on as 1 or 0.
    Action("acViewFilters")->setChecked(true);
    Run("acViewFilters");
    Action("acViewFilters")->setChecked(false);
    Run("acViewFilters");
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Filters 1")));
    // Hiding the filters must be the last thing the host is asked to do, so no other host call may
    // follow it.
    EXPECT_EQ(host.calls.lastIndexOf(QStringLiteral("Filters 0")), host.calls.size() - 1);

    Action("acViewPreview")->setChecked(true);
    Run("acViewPreview");
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Preview 1")));
    Action("acViewPreview")->setChecked(false);
    Run("acViewPreview");
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Preview 0")));
}

TEST_F(MainCommandsTest, CreateCommandsMakeTheirKindAfterTheirCategoryRight)
{
    struct Case
    {
        const char* action;
        // Null means that the command needs no right; it then runs with an empty list of rights.
        const char* right;
        const char* call;
    };
    const Case cases[] = {
        {"acCreateNewOrder", nullptr, "CreateNewDoc ORDER/3/1"},
        {"acCreateNewPattern", nullptr, "CreateNewDoc PATTERN/3/1"},
        {"acCreateNewDirection", nullptr, "CreateNewDoc ORDER/3/37"},
        {"acCreateNewAsAdvice", "kvbCorpActions", "CreateNewDoc ORDER/3/38"},
        {"acCreateNewFile", nullptr, "CreateNewDoc FILES/3/1"},
        {"acCreateNewFMQDoc", nullptr, "CreateNewDoc TRANZIT/4/1"},
        {"acCreateRepoDeal", "edoMarvetREPOEstimated", "CreateNewDoc TRANZIT/5/1"},
        {"acCreateCrediForm", "edoMarvetREPOEstimated", "CreateNewDoc TRANZIT/6/1"},
        {"acCreateDealsInfo", "edoMarvetREPOEstimated", "CreateNewDoc TRANZIT/7/1"},
        {"acCreateNewReestrOrder", "edoMarvetRegDocFlow", "CreateNewDoc TRANZIT/1/1"},
        {"acCreateRegMessage", "edoMarvetRegDocFlow", "CreateNewDoc TRANZIT/9/1"},
        {"acCreateNewVotingDoc", "edoUntypedDocs", "CreateNewDoc TRANZIT/2/47"},
        {"acCreateNewReestrOrderRCI", nullptr, "CreateNewDoc TRANZIT/1/39"},
        {"acCreateNewTranzitFile", "edoUntypedDocs", "CreateNewDoc TRANZIT/2/1"},
        {"acCreateNewExtractForFK", "edoExtractsForFK", "CreateNewDoc TRANZIT/10/45"},
        {"acCreateAnketaFATCA", "kvbFATCA", "CreateNewDoc TRANZIT/11/46"},
        {"caCreateTaxDisclosureOrder", "kvbCorpTaxOrders", "CreateNewDoc ORDER/3/48"},
        {"caCreateIdentVerifRequest", "kvbCorpTaxOrders", "CreateNewDoc ORDER/3/49"},
        {"acCopyToNewDoc", nullptr, "CopyDoc 7"},
        {"acCancelOrder", nullptr, "CancelOrder 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        steps.calls.clear();
        // Neighbouring cases share a right, such as "acCreateRepoDeal" and "acCreateCrediForm".
        // Without clearing, the second would already hold it and its refusal could not be seen.
        steps.rights.clear();
        if (c.right) {
            Run(c.action);
            EXPECT_TRUE(steps.calls.isEmpty());
            EXPECT_EQ(Texts().last(), kNoRights);
            steps.rights << QLatin1String(c.right);
        }
        // The same command again, now with its right. Exactly one step is expected, which also
        // shows that the refused run left nothing behind.
        Run(c.action);
        EXPECT_EQ(steps.calls, QStringList{QLatin1String(c.call)});
    }
}

// The commands that make a document from the current one: what each runs,
// whether the list is refreshed, and what happens to the new document.
TEST_F(MainCommandsTest, DerivedDocumentCommandsRunOnTheCurrentDocumentAndOpenWhatTheyMake)
{
    FakeDocumentFileSteps fileSteps;
    // The fixture leaves the file steps unset; "acCreateCurrencyControl" needs them here because
    // its new document 50 is opened through ViewDoc.
    commands.SetFileSteps(&fileSteps);
    steps.rights << QStringLiteral("TRANZIT/KVB0STND");
    const QStringList refreshed{QStringLiteral("Timer off"), QStringLiteral("Requery+locate"), QStringLiteral("FocusList"),
                                QStringLiteral("Timer on"), QStringLiteral("UnreadCounts")};
    // The four commands end differently. Two refresh the list in full, the attachment only returns
    // the focus, and "acCreate5Restr10" queues document 50 for opening and closes its tool bar
    // form without touching the list.
    const struct
    {
        const char* action;
        QStringList steps;
        QStringList fileSteps;
        QStringList host;
    } cases[] = {
        {"acAddAttachment", {QStringLiteral("AddND004Attach 7")}, {}, {QStringLiteral("Timer off"), QStringLiteral("FocusList")}},
        {"acCreateCurrencyControl", {QStringLiteral("CreateCurrencyControlDoc -1")}, {QStringLiteral("ViewDoc 50")}, refreshed},
        {"acCreate5Restr10",
         {QStringLiteral("Create5Restr10 7"), QStringLiteral("OpenDocAfterViewing 50 delete"),
          QStringLiteral("CloseToolBarForm tb5RESTR10")},
         {},
         {QStringLiteral("Timer off")}},
        {"acCreateOrder653", {QStringLiteral("CreateOrder653 7")}, {}, refreshed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        steps.calls.clear();
        // Set again for each case, so that a command which leaves another document current cannot
        // affect the next one.
        steps.currentDoc = 7;
        fileSteps.calls.clear();
        host.calls.clear();
        Run(c.action);
        EXPECT_EQ(steps.calls, c.steps);
        EXPECT_EQ(fileSteps.calls, c.fileSteps);
        EXPECT_EQ(host.calls, c.host);
    }
    EXPECT_TRUE(messages.Messages().empty()) << Texts().join(QLatin1Char('/')).toStdString();

    // Without the right to the currency-control kind nothing is made.
    steps.rights.clear();
    steps.calls.clear();
    Run("acCreateCurrencyControl");
    EXPECT_TRUE(steps.calls.isEmpty());
    EXPECT_EQ(Texts(), QStringList{kNoRights});

    // A reply that cannot be made is shown naming the registrar's document;
    // nothing is queued and the preview stays.
    steps.calls.clear();
    steps.currentDoc = 7;
    steps.raiseIn = QStringLiteral("Create5Restr10");
    Run("acCreate5Restr10");
    EXPECT_EQ(steps.calls, QStringList{QStringLiteral("Create5Restr10 7")});
    EXPECT_EQ(Texts().last(), QStringLiteral("Поручение № 7:\rсбой шага"));
}

} // namespace
