#include "mainwindow/actions/CreateCommands.h"

#include "mainwindow/actions/CommandHost.h"
#include "mainwindow/actions/CreateCommandRights.h"
#include "mainwindow/actions/DocumentSteps.h"
#include "mainwindow/actions/MainCommands.h"

#include <cstring>

namespace {

const TCreateCommand kCommands[] = {
    {"acCreateNewOrder", dtOrder, ttNone, dteOrder},
    {"acCreateNewPattern", dtPattern, ttNone, dteOrder},
    {"acCreateNewDirection", dtOrder, ttNone, dteDirection},
    {"acCreateNewAsAdvice", dtOrder, ttNone, dteAsAdvice},
    {"acCreateNewFile", dtFiles, ttNone, dteOrder},
    {"acCreateNewFMQDoc", dtTranzit, ttFMQ, dteOrder},
    {"caCreateTaxDisclosureOrder", dtOrder, ttNone, dteIsoOrderDocument},
    {"caCreateIdentVerifRequest", dtOrder, ttNone, dteIdentVerifRequestDocument},
};

} // namespace

const TCreateCommand* FindCreateCommand(const char* actionName)
{
    for (const TCreateCommand& command : kCommands)
        if (std::strcmp(command.Action, actionName) == 0)
            return &command;
    return nullptr;
}

void TMainCommands::CreateByAction(const char* actionName)
{
    const QString right = CreateCommandCategoryRight(QLatin1String(actionName));
    if (!right.isEmpty() && !m_steps.HasDocCategoryRight(right)) {
        NoRights();
        return;
    }
    const TCreateCommand* command = FindCreateCommand(actionName);
    AfterAction(m_steps.CreateNewDoc(command->Kind, command->Tranzit, command->Ext), true);
}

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

void TMainCommands::acCopyToNewDocExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.CopyDoc(doc); });
}

void TMainCommands::acCancelOrderExecute(int)
{
    RunOnCurrentDoc(true, [this](int doc) { return m_steps.CancelOrder(doc); });
}
