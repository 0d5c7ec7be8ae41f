/*
 * Turns the create commands into calls of CreateNewDoc. A handler passes its own action name to
 * CreateByAction, which asks the rights table first, then takes the three kinds from kCommands,
 * hands them to the document steps and ends the command through AfterAction. The copy and cancel
 * handlers need a source document, so they go through RunOnCurrentDoc instead.
 */
#include "mainwindow/actions/CreateCommands.h"

#include "mainwindow/actions/CommandHost.h"
#include "mainwindow/actions/CreateCommandRights.h"
#include "mainwindow/actions/DocumentSteps.h"
#include "mainwindow/actions/MainCommands.h"

#include <cstring>

namespace {

// Each CreateByAction handler below has its row here, matched by the exact text of the action
// name. Rows may differ in one column alone: acCreateNewReestrOrder and acCreateNewReestrOrderRCI
// share dtTranzit and ttReestrOrder and are told apart by dteOrder and dteRCI.
const TCreateCommand kCommands[] = {
    {"acCreateNewOrder", dtOrder, ttNone, dteOrder},
    {"acCreateNewPattern", dtPattern, ttNone, dteOrder},
    {"acCreateNewDirection", dtOrder, ttNone, dteDirection},
    {"acCreateNewAsAdvice", dtOrder, ttNone, dteAsAdvice},
    {"acCreateNewFile", dtFiles, ttNone, dteOrder},
    {"acCreateNewFMQDoc", dtTranzit, ttFMQ, dteOrder},
    {"acCreateRepoDeal", dtTranzit, ttCrediLetter, dteOrder},
    {"acCreateCrediForm", dtTranzit, ttCrediForm, dteOrder},
    {"acCreateDealsInfo", dtTranzit, ttDealsInfo, dteOrder},
    {"acCreateNewReestrOrder", dtTranzit, ttReestrOrder, dteOrder},
    {"acCreateRegMessage", dtTranzit, ttRegMessage, dteOrder},
    {"acCreateNewVotingDoc", dtTranzit, ttTranzitFile, dteStndVotingDoc},
    {"acCreateNewReestrOrderRCI", dtTranzit, ttReestrOrder, dteRCI},
    {"acCreateNewTranzitFile", dtTranzit, ttTranzitFile, dteOrder},
    {"acCreateNewExtractForFK", dtTranzit, ttExtractForFK, dteExtractForFK},
    {"acCreateAnketaFATCA", dtTranzit, ttAnketaFATCA, dteAnketaFATCA},
    {"caCreateTaxDisclosureOrder", dtOrder, ttNone, dteIsoOrderDocument},
    {"caCreateIdentVerifRequest", dtOrder, ttNone, dteIdentVerifRequestDocument},
};

} // namespace

// The result points into the constant table, so it stays valid while the program runs and the
// caller does not own it. The name goes to strcmp and must not be null.
const TCreateCommand* FindCreateCommand(const char* actionName)
{
    for (const TCreateCommand& command : kCommands)
        if (std::strcmp(command.Action, actionName) == 0)
            return &command;
    return nullptr;
}

// For acCreateNewVotingDoc this asks for the right edoUntypedDocs and then calls
// CreateNewDoc(dtTranzit, ttTranzitFile, dteStndVotingDoc). The name must have a row in kCommands,
// because the row found is used directly.
void TMainCommands::CreateByAction(const char* actionName)
{
    const QString right = CreateCommandCategoryRight(QLatin1String(actionName));
    // An empty category ends the test early, so acCreateNewOrder, which has no row in the rights
    // table, goes on without asking the steps for a right.
    if (!right.isEmpty() && !m_steps.HasDocCategoryRight(right)) {
        NoRights();
        return;
    }
    const TCreateCommand* command = FindCreateCommand(actionName);
    // A false result makes AfterAction show the last error; an exception leaves this method and is
    // reported by the frame in Execute.
    AfterAction(m_steps.CreateNewDoc(command->Kind, command->Tranzit, command->Ext), true);
}

// The action's tag is ignored here and in the handlers below: the name alone picks the row.
void TMainCommands::acCreateNewOrderExecute(int)
{
    CreateByAction("acCreateNewOrder");
}

void TMainCommands::acCreateNewPatternExecute(int)
{
    CreateByAction("acCreateNewPattern");
}

void TMainCommands::acCreateNewDirectionExecute(int)
{
    CreateByAction("acCreateNewDirection");
}

void TMainCommands::acCreateNewAsAdviceExecute(int)
{
    CreateByAction("acCreateNewAsAdvice");
}

void TMainCommands::caCreateTaxDisclosureOrderExecute(int)
{
    CreateByAction("caCreateTaxDisclosureOrder");
}

void TMainCommands::caCreateIdentVerifRequestExecute(int)
{
    CreateByAction("caCreateIdentVerifRequest");
}

void TMainCommands::acCreateNewFileExecute(int)
{
    CreateByAction("acCreateNewFile");
}

void TMainCommands::acCreateNewFMQDocExecute(int)
{
    CreateByAction("acCreateNewFMQDoc");
}

void TMainCommands::acCreateRepoDealExecute(int)
{
    CreateByAction("acCreateRepoDeal");
}

void TMainCommands::acCreateCrediFormExecute(int)
{
    CreateByAction("acCreateCrediForm");
}

void TMainCommands::acCreateDealsInfoExecute(int)
{
    CreateByAction("acCreateDealsInfo");
}

void TMainCommands::acCreateNewReestrOrderExecute(int)
{
    CreateByAction("acCreateNewReestrOrder");
}

void TMainCommands::acCreateRegMessageExecute(int)
{
    CreateByAction("acCreateRegMessage");
}

void TMainCommands::acCreateNewVotingDocExecute(int)
{
    CreateByAction("acCreateNewVotingDoc");
}

void TMainCommands::acCreateNewReestrOrderRCIExecute(int)
{
    CreateByAction("acCreateNewReestrOrderRCI");
}

void TMainCommands::acCreateNewTranzitFileExecute(int)
{
    CreateByAction("acCreateNewTranzitFile");
}

void TMainCommands::acCreateNewExtractForFKExecute(int)
{
    CreateByAction("acCreateNewExtractForFK");
}

void TMainCommands::acCreateAnketaFATCAExecute(int)
{
    CreateByAction("acCreateAnketaFATCA");
}

// RunOnCurrentDoc records the source document, so a failure warning names it. The create commands
// above record none, and their warnings show the reason alone.
void TMainCommands::acCopyToNewDocExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.CopyDoc(doc); });
}

void TMainCommands::acCancelOrderExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.CancelOrder(doc); });
}
