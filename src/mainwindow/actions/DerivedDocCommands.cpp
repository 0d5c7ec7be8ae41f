// The main window's commands that make a document from the current one
// (handlers of the action table).
#include "mainwindow/actions/MainCommands.h"

#include "mainwindow/actions/DocumentFileSteps.h"
#include "mainwindow/actions/DocumentSteps.h"

void TMainCommands::acAddAttachmentExecute(int)
{
    // The list shows nothing of an attachment: it is not refreshed.
    RunOnCurrentDoc(false, [this](int doc) {
        m_steps.AddND004Attach(doc);
        return true;
    });
}

void TMainCommands::acCreateCurrencyControlExecute(int)
{
    if (!m_steps.HasDocTypeCodeRight(QStringLiteral("TRANZIT"), QStringLiteral("KVB0STND"))) {
        NoRights();
        return;
    }
    m_steps.CreateCurrencyControlDoc(-1);
    FileSteps().ViewDoc(Cur());
    AfterAction(true, true);
}

// The button of a registrar's document shown in the report preview: the
// reply opens for editing once the preview, closed here, is gone, and goes
// again when that editing is cancelled.
void TMainCommands::acCreate5Restr10Execute(int)
{
    m_steps.Create5Restr10(Cur());
    m_steps.OpenDocAfterViewing(m_steps.CurrentDocID(), true);
    m_steps.CloseToolBarForm(QStringLiteral("tb5RESTR10"));
}

void TMainCommands::acCreateOrder653Execute(int)
{
    m_steps.CreateOrder653(Cur());
    AfterAction(true, true);
}
