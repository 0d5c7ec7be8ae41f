/*
 * Keeps the promise_ch mark of an order and its encumbrances list in step. Open loads the list for
 * a document and derives a mark that holds neither known value; Clicked then reacts to the user's
 * change, which the box has already written to the order's row. Clearing the mark over existing
 * rows needs a Yes, otherwise the mark is put back. Check gathers the list's errors and adds one
 * for a set mark with an empty list.
 */
#include "editing/frames/EncumbrancesFlag.h"

#include "core/MsgDialogs.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/window/BaseOrderView.h"

namespace {

const QString kPromiseColumn = QStringLiteral("promise_ch");
const QString kPromiseSet = QStringLiteral("Y");
const QString kPromiseCleared = QStringLiteral(" ");

} // namespace

TEncumbrancesFlag::TEncumbrancesFlag(TfrmBaseOrderView& page, TDBCheckBox& box, TEncumbrancesListFrame& list)
    : FPage(page), FBox(box), FList(list)
{
}

bool TEncumbrancesFlag::Set() const
{
    const TKVBBatchQuery& body = FPage.tblOrder();
    return body.Active() && !body.IsEmpty() && body.FieldByName(kPromiseColumn).AsString() == kPromiseSet;
}

void TEncumbrancesFlag::Open(int docId)
{
    // The id must be in the index list before SetDataSet, which reads it from there. The read-only
    // state also goes first, because the list sets a query's lock type only while that query is
    // closed.
    FList.IndexList()->SetIndex(QStringLiteral("doc_id"), docId);
    FList.SetReadOnly(FPage.OrderReadOnly());
    FList.SetDataSet(nullptr);
    if (FPage.CanEditBody()) {
        TField& promise = FPage.tblOrder().FieldByName(kPromiseColumn);
        // Any value other than "Y" or a single space counts as never set: an empty mark becomes
        // "Y" with two encumbrances and a space with none.
        if (promise.AsString() != kPromiseSet && promise.AsString() != kPromiseCleared)
            promise.SetAsString(FList.EncumCount() > 0 ? kPromiseSet : kPromiseCleared);
    }
    // The queries are open now, so this changes the list's flag but not their lock type. Setting
    // the mark later can therefore make the list editable without reopening it.
    FList.SetReadOnly(FPage.OrderReadOnly() || !Set());
}

void TEncumbrancesFlag::Clicked()
{
    if (FPage.State() != ovsPresent || FPage.OrderReadOnly())
        return;
    if (Set()) {
        FList.SetReadOnly(false);
        return;
    }
    if (FList.EncumCount() == 0) {
        FList.SetReadOnly(true);
        return;
    }
    // The second button, No, is the default, so pressing Enter straight away keeps the
    // encumbrances.
    if (MsgBox(QStringLiteral("Снятие флага приведет к удалению всех обременений.\r\nСнять флаг?"), &FBox,
               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        == IDYES) {
        FList.Clear();
        FList.SetReadOnly(true);
        return;
    }
    if (FPage.BeginEditBody())
        FPage.tblOrder().FieldByName(kPromiseColumn).SetAsString(kPromiseSet);
    // The box wrote the cleared mark itself and takes the field's value for
    // what it shows already: it is shown the mark again.
    FBox.DataChange();
}

void TEncumbrancesFlag::Check()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The list reports its errors without a page. The remembered position brackets them so that
    // ChangePageIndex can give them this page's index before the position is forgotten.
    checker.RememberErrorIndex();
    FList.SyntaxCheck();
    checker.ChangePageIndex(FPage.PageIndex);
    checker.ForgetErrorIndex();
    if (Set() && FList.EncumCount() == 0)
        FPage.AddError(QStringLiteral("Не создано ни одного обременения ценной бумаги"), FList.GetGrid());
}
