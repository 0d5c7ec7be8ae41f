/*
 * Ties one TOrderTabLines object, created with the page, into the page's save, cancel, close and
 * modified steps, so the list lines share the fate of the order body.
 */
#include "editing/window/BaseOrderTabsView.h"

#include "core/settings/ParamStores.h"
#include "editing/window/OrderTabLines.h"

TfrmBaseOrderTabsView::TfrmBaseOrderTabsView(QWidget* parent)
    : TfrmBaseOrderView(parent)
    , FTabs(std::make_unique<TOrderTabLines>())
{
}

TfrmBaseOrderTabsView::~TfrmBaseOrderTabsView()
{
    // The base destructor can no longer reach this class's CloseData, so the lines must be closed
    // here. The body closes here too, and the base destructor's later call finds it inactive.
    try {
        CloseData();
    } catch (const std::exception&) {
        // Lines that cannot be closed cleanly go with the page all the same.
    }
}

TKVBBatchQuery& TfrmBaseOrderTabsView::tblTabs() const
{
    return FTabs->Lines();
}

TDataSource& TfrmBaseOrderTabsView::dsTabs() const
{
    return FTabs->Source();
}

void TfrmBaseOrderTabsView::EditTabs(TTabType aTabType)
{
    // Without a parameter store the page's own DocID is used.
    const int docId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("DocID"), DocID) : DocID;
    if (FTabs->Edit(docId, aTabType, OrderReadOnly()))
        Modified = true;
}

void TfrmBaseOrderTabsView::UpdateEdit()
{
    FTabs->Save();
    TfrmBaseOrderView::UpdateEdit();
}

void TfrmBaseOrderTabsView::CancelEdit()
{
    FTabs->Cancel();
    TfrmBaseOrderView::CancelEdit();
}

void TfrmBaseOrderTabsView::CloseData()
{
    if (FTabs)
        FTabs->Close();
    TfrmBaseOrderView::CloseData();
}

bool TfrmBaseOrderTabsView::IsModified()
{
    return TfrmBaseOrderView::IsModified() || FTabs->HasUnsaved();
}
