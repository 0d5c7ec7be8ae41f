#include "editing/window/BaseOrderTabsView.h"

#include "core/data/DU.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/DataSource.h"
#include "editing/window/TabsList.h"

TfrmBaseOrderTabsView::TfrmBaseOrderTabsView(QWidget* parent)
    : TfrmBaseOrderView(parent)
    , FTblTabs(std::make_unique<TKVBBatchQuery>())
    , FDsTabs(std::make_unique<TDataSource>(FTblTabs.get()))
{
    FTblTabs->SetName(QStringLiteral("tblTabs"));
}

TfrmBaseOrderTabsView::~TfrmBaseOrderTabsView()
{
    try {
        CloseData();
    } catch (const std::exception&) {
        // Lines that cannot be closed cleanly go with the page all the same.
    }
}

void TfrmBaseOrderTabsView::OpenTabs(int docId)
{
    TKVBBatchQuery& tabs = tblTabs();
    // Only this document's lines: new keys come from the counter, not from the
    // other documents' lines.
    tabs.SetConnection(ThreadDU().prior());
    tabs.SetSQLText(QStringLiteral("select * from o84_tabs where doc_id = :doc_id order by tab_id"));
    tabs.ParamByName(QStringLiteral("doc_id")).Value = docId;
    tabs.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    tabs.Open();
}

void TfrmBaseOrderTabsView::EditTabs(TTabType aTabType)
{
    const int docId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("DocID"), DocID) : DocID;
    TKVBBatchQuery& tabs = tblTabs();
    if (!tabs.Active())
        OpenTabs(docId);
    tabs.SetFilter(QStringLiteral("doc_id=%1 and tab_type='%2'").arg(docId).arg(TabTypeCodes.Code(aTabType)));
    tabs.SetFiltered(true);
    if (ShowTabsList(docId, tabs, aTabType, OrderReadOnly()))
        Modified = true;
}

void TfrmBaseOrderTabsView::UpdateEdit()
{
    if (tblTabs().Active()) {
        tblTabs().SetFiltered(false);
        tblTabs().UpdateBatch(arAll);
    }
    TfrmBaseOrderView::UpdateEdit();
}

void TfrmBaseOrderTabsView::CancelEdit()
{
    if (tblTabs().Active())
        tblTabs().CancelBatch();
    TfrmBaseOrderView::CancelEdit();
}

void TfrmBaseOrderTabsView::CloseData()
{
    if (FTblTabs && FTblTabs->Active())
        FTblTabs->Close();
    TfrmBaseOrderView::CloseData();
}

bool TfrmBaseOrderTabsView::IsModified()
{
    const TKVBBatchQuery& tabs = tblTabs();
    const bool unsaved = tabs.Active() && (((tabs.State() == dsEdit || tabs.State() == dsInsert) && tabs.Modified())
                                           || tabs.HasPendingChanges());
    return TfrmBaseOrderView::IsModified() || unsaved;
}
