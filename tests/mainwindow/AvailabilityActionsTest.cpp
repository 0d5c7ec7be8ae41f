/*
 * Checks how the states of the selected documents decide which main window commands are enabled.
 * The rules are asked in three ways: Allowed answers for a whole selection as a bitset, Cell for
 * one state, amount and command, and RefreshActions puts the answer on the QAction objects. Bit
 * positions are turned back into command names through the action table, so expectations can be
 * written as names. The manager gets document states from a function given to its constructor,
 * which lets the rules be tested on made-up states; the last test reads real rows from the
 * database instead.
 */
#include "mainwindow/actions/ActionList.h"
#include "mainwindow/actions/ActionTable.h"
#include "mainwindow/availability/AvailabilityActionsManager.h"

#include "MainWindowTestSupport.h"

#include <QAction>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using S = TDocStatus;

// The governed commands by position: the document commands whose Tag is above 0, in Tag order.
std::vector<std::string> Governed()
{
    // A command with Tag 1 goes to position 0, Tag 2 to position 1. A Tag above ZELTActionCount
    // makes at() throw instead of writing past the end, and a position that no command claims
    // keeps an empty name.
    std::vector<std::string> names(ZELTActionCount);
    for (const TActionDef& def : MainActionTable())
        if (def.category == catDocRelated && def.tag > 0)
            names.at(std::size_t(def.tag - 1)) = def.name;
    return names;
}

// Bit i stands for the command at position i of Governed(). A set bit at an unclaimed position
// shows up as an empty name, so it still breaks a comparison with the expected set.
std::set<std::string> Names(const std::bitset<ZELTActionCount>& allowed)
{
    std::set<std::string> names;
    for (std::size_t i = 0; i < ZELTActionCount; ++i)
        if (allowed.test(i))
            names.insert(Governed()[i]);
    return names;
}

TAvailabilityActionsManager Initialized()
{
    // The reader gives no states because the tests that use this manager pass theirs straight to
    // Allowed or Cell.
    TAvailabilityActionsManager manager([](const TIntArray&) { return std::vector<TDocStateExt>(); });
    manager.Initialize();
    return manager;
}

// The rows are filled by position, so the order of these fields must match the order of the values
// in the table of cases.
struct SelectionCase
{
    const char* name;
    std::vector<TDocStateExt> states;
    std::set<std::string> enabled;
};

// The sets are compared for equality: a command that is enabled but not listed fails a row just as
// a missing one does. A changed rule therefore needs its rows changed too.
TEST(AvailabilityActions, EachSelectionEnablesExactlyTheCommandsTheOrderedRulesLeaveOn)
{
    const TDocStateExt workEditOrder{dteOrder, S::dsEdit, dksWork};
    const TDocStateExt workSignOrder{dteOrder, S::dsSign, dksWork};
    const std::set<std::string> readMarks = {"acMarkDocumentRead", "acMarkDocumentUnRead"};
    // Adds the two read marks, which are expected for any non-empty selection here. The row with
    // nothing selected does without this helper, because it expects no command at all.
    auto with = [&](std::set<std::string> names) {
        names.insert(readMarks.begin(), readMarks.end());
        return names;
    };
    // Amount matters as well as state: no row with two documents expects acOpenDoc, acSaveToFile
    // or acPreviewDoc. In the mixed row neither acMoveToArchive, expected for the working order
    // alone, nor acEraseDoc, expected for the deleted one, remains.
    const SelectionCase cases[] = {
        {"one working order being edited", {workEditOrder},
         with({"acEditDone", "acProcessingDone", "acPrintDoc", "acMoveToArchive", "acDeleteDoc", "acOpenDoc",
               "acSaveToFile", "acPreviewDoc", "acSyntaxCheck", "acCopyToNewDoc"})},
        {"two working orders to sign", {workSignOrder, workSignOrder},
         with({"acSignDoc", "acRollback", "acProcessingDone", "acPrintDoc", "acMoveToArchive", "acDeleteDoc"})},
        {"one report: previewed, not opened", {{dteReport, S::dsRCVD, dksWork}},
         with({"acPrintDoc", "acMoveToArchive", "acSaveToFile", "acPreviewDoc", "acMarkAsPrinted", "acReportToOrder",
               "acExportToXML"})},
        {"a template is neither printed nor archived", {{dtePattern, S::dsEdit, dksWork}},
         with({"acOpenDoc", "acSaveToFile", "acPreviewDoc", "acDeleteDoc", "acSyntaxCheck", "acCopyToNewDoc"})},
        {"a deleted order: restored and erased", {{dteOrder, S::dsEdit, dksDel}},
         with({"acPrintDoc", "acOpenDoc", "acSaveToFile", "acPreviewDoc", "acUndoDeletetion", "acSyntaxCheck",
               "acCopyToNewDoc", "acEraseDoc"})},
        {"a deleted report: erased, not restored", {{dteReport, S::dsRCVD, dksDel}, {dteReport, S::dsRCVD, dksDel}},
         with({"acPrintDoc", "acMarkAsPrinted", "acMarkAsnotPrinted", "acEraseDoc", "acExportToXML"})},
        {"working and deleted mixed", {workEditOrder, {dteOrder, S::dsEdit, dksDel}}, with({"acPrintDoc"})},
        {"an archived order delivered long ago", {{dteOrder, S::dsAccept, dksArchive}},
         with({"acPrintDoc", "acDeleteDoc", "acUndoArchive", "acOpenDoc", "acSaveToFile", "acPreviewDoc",
               "acCancelOrder", "acSyntaxCheck", "acCopyToNewDoc"})},
        {"an unknown kind meets only the rules for all", {{dteUnknown, S::dsUnknown, dksUnknown}},
         with({"acPrintDoc", "acOpenDoc", "acSaveToFile", "acPreviewDoc"})},
        {"several reports of a kind never printed", {{dteReestrReport, S::dsRCVD, dksWork}, {dteReestrReport, S::dsPRCSD, dksWork}},
         with({"acMoveToArchive", "acMarkAsPrinted", "acMarkAsnotPrinted"})},
        {"an FMQ document received", {{dteFMQDoc, S::dsReceived, dksWork}},
         with({"acPrintDoc", "acMoveToArchive", "acOpenDoc", "acSaveToFile", "acPreviewDoc", "acSyntaxCheck",
               "acCopyToNewDoc", "acDeleteDoc", "acAcceptDepo", "acCancelDepo"})},
        {"several repository documents to sign are not signed together",
         {{dteRepozitDoc, S::dsSign, dksWork}, {dteRepozitDoc, S::dsSign, dksWork}},
         with({"acPrintDoc", "acMoveToArchive", "acDeleteDoc", "acRollback", "acProcessingDone"})},
        {"nothing selected", {}, {}},
    };
    const TAvailabilityActionsManager manager = Initialized();
    for (const SelectionCase& c : cases)
        EXPECT_EQ(Names(manager.Allowed(c.states)), c.enabled) << c.name;
}

TEST(AvailabilityActions, ALaterRuleOverwritesAnEarlierOne)
{
    const TAvailabilityActionsManager manager = Initialized();
    // Rule 2 enables printing for all, rule 19 takes it from templates, rule 26 from standard documents.
    EXPECT_TRUE(manager.Cell({dteOrder, S::dsEdit, dksWork}, adMany, uaPrintDoc));
    // Differs from the order checked above only in its kind, so the different answer can come from
    // nothing else.
    EXPECT_FALSE(manager.Cell({dtePattern, S::dsEdit, dksWork}, adMany, uaPrintDoc));
    EXPECT_FALSE(manager.Cell({dteStnd, S::dsEdit, dksWork}, adOne, uaPrintDoc));
    // Rule 37 gives printing back to FMQ documents, but only one at a time.
    EXPECT_TRUE(manager.Cell({dteFMQDoc, S::dsEdit, dksWork}, adOne, uaPrintDoc));
    EXPECT_TRUE(manager.Cell({dteFMQDoc, S::dsEdit, dksWork}, adMany, uaPrintDoc));
    // Pins the number of rules, so adding or dropping one fails here even if the cells checked
    // above keep their values.
    EXPECT_EQ(AvailabilityRules().size(), 54u);
}

TEST(AvailabilityActions, TheGovernedActionsFollowTheSelectionAndOthersAreLeftAlone)
{
    // Declared before the list that receives it, so it is destroyed after the list.
    QObject owner;
    TActionList actions(&owner);
    int reads = 0;
    std::vector<TDocStateExt> states;
    // The reader captures by reference: assigning to states later changes what the next evaluation
    // sees. It ignores the ids, so the 1 passed to RefreshActions below need not be a real
    // document.
    TAvailabilityActionsManager manager([&](const TIntArray&) {
        ++reads;
        return states;
    });
    manager.SetActionList(&actions);
    manager.Initialize();
    QAction* other = actions.Action(QStringLiteral("acCreateDoc"));
    // acCreateDoc is not among the governed commands. Its state is remembered rather than assumed,
    // since the test only requires that refreshing does not change it.
    const bool otherBefore = other->isEnabled();

    states = {{dteOrder, S::dsEdit, dksWork}};
    manager.RefreshActions({1});
    EXPECT_TRUE(actions.Action(QStringLiteral("acEditDone"))->isEnabled());
    EXPECT_FALSE(actions.Action(QStringLiteral("acSignDoc"))->isEnabled());

    states = {};
    manager.RefreshActions({});
    for (const std::string& name : Governed())
        EXPECT_FALSE(actions.Action(QString::fromStdString(name))->isEnabled()) << name;
    EXPECT_EQ(other->isEnabled(), otherBefore);
    // One read for {1} and one for the empty selection make 2, so setting the list and
    // initializing must not read any states.
    EXPECT_EQ(reads, 2) << "one read of the states per evaluation";
}

class AvailabilityStatesTest : public MainWindowDbTest
{
};

TEST_F(AvailabilityStatesTest, TheStatesOfTheWholeSelectionComeFromOneStatementAndMissingIdsGiveNone)
{
    const int order = AddDocument(QStringLiteral("ORDER"), QStringLiteral("SIGN"), QStringLiteral("WORK"));
    const int report = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QStringLiteral("ARCHIVE"));
    Exec(QStringLiteral("insert into reports (doc_id, out_form) values (%1, 'IS401')").arg(report));
    // The last id is meant to match no document. Three ids give two states, with no placeholder
    // for the missing one, so a result cannot be matched to its id by position.
    const std::vector<TDocStateExt> states = ReadDocStates({order, report, 999999});
    ASSERT_EQ(states.size(), 2u);
    // A set of plain tuples makes the comparison independent of the order in which the rows come
    // back.
    std::set<std::tuple<int, int, int>> got;
    for (const TDocStateExt& s : states)
        got.insert({int(s.kind), int(s.status), int(s.keep)});
    // The report's kind depends on more than its document type, so the expected kind comes from
    // DocStateOfRow given the same texts. This checks that both ways of reading agree; the status
    // and keep values are still named outright.
    const TDocStateExt reportState = DocStateOfRow(QStringLiteral("REPORT"), QStringLiteral("RCVD"),
                                                   QStringLiteral("ARCHIVE"), QString(), QStringLiteral("IS401"));
    EXPECT_EQ(got, (std::set<std::tuple<int, int, int>>{{int(dteOrder), int(S::dsSign), int(dksWork)},
                                                         {int(reportState.kind), int(S::dsRCVD), int(dksArchive)}}));
    EXPECT_TRUE(ReadDocStates({}).empty());
}

} // namespace
