/*
 * Stacks three list frames in one panel and passes document binding, view mode and checking on to
 * each of them. SetDBOrder62 gives the lists one shared index list and their own tables of the
 * same document, so the lists stay tied through the current balance's key. The frame holds no rows
 * itself.
 */
#include "ownerlists/editor/OlAllSecBalances.h"

#include "core/data/KVBClientDataSet.h"
#include "ownerlists/editor/OlBlocked.h"
#include "ownerlists/editor/OlFrozen.h"
#include "ownerlists/editor/OlSecBalances.h"
#include "ownerlists/model/DBOrder62.h"

#include <QVBoxLayout>

TframeOlAllSecBalancesF::TframeOlAllSecBalancesF(QWidget* parent)
    : TFrameBaseTypeF(parent)
{
    setObjectName(QStringLiteral("frameOlAllSecBalancesF"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnQuantity = new QWidget(this);
    pnQuantity->setObjectName(QStringLiteral("pnQuantity"));
    auto* stack = new QVBoxLayout(pnQuantity);
    stack->setContentsMargins(0, 0, 0, 0);
    frmOlSecBalances = new TfrmOlSecBalances(pnQuantity);
    frmOlBlocked = new TfrmOlBlocked(pnQuantity);
    frmOlFrozen = new TfrmOlFrozen(pnQuantity);
    // The casts give the three different frame types one common type, which a braced list in a
    // range loop needs.
    for (QWidget* frame : {static_cast<QWidget*>(frmOlSecBalances), static_cast<QWidget*>(frmOlBlocked),
                           static_cast<QWidget*>(frmOlFrozen)}) {
        frame->setMinimumHeight(110);
        stack->addWidget(frame);
    }
    outer->addWidget(pnQuantity);
}

void TframeOlAllSecBalancesF::SetDBOrder62(TDBOrder62& doc)
{
    // The balance being edited is the key its encumbrances and deliveries are kept under.
    for (TfrmCustomList* list : {static_cast<TfrmCustomList*>(frmOlSecBalances), static_cast<TfrmCustomList*>(frmOlBlocked),
                                 static_cast<TfrmCustomList*>(frmOlFrozen)})
        list->SetIndexList(&doc.IndexList());
    // The two dependent lists get their rows first and the balances come last.
    frmOlBlocked->SetDataSet(&doc.tbl(o62Blocked));
    frmOlFrozen->SetDataSet(&doc.tbl(o62Frozen));
    frmOlSecBalances->SetDataSet(&doc.tblSecBalances());
}

void TframeOlAllSecBalancesF::SetViewOnly(bool value)
{
    FViewOnly = value;
    frmOlSecBalances->SetViewOnly(value);
    frmOlBlocked->SetViewOnly(value);
    frmOlFrozen->SetViewOnly(value);
}

bool TframeOlAllSecBalancesF::SyntaxCheck()
{
    // Each result is kept before they are combined, since joining the calls with && would leave
    // the later lists unchecked after a first failure.
    const bool balances = frmOlSecBalances->SyntaxCheck();
    const bool blocked = frmOlBlocked->SyntaxCheck();
    const bool frozen = frmOlFrozen->SyntaxCheck();
    return balances && blocked && frozen;
}
