/*
 * Shows one document's matching rows in a read-only grid and opens the report behind a
 * double-clicked row. The constructor prepares the statement and an empty-looking grid,
 * OpenBodyOrder binds the document and fills it, and CloseData closes the query before the base
 * class closes its own data. The editing overrides report success or no changes, because nothing
 * here can be edited.
 */
#include "pages/orders-accounts/MatchingViewFrame.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "coreui/ZeltStartup.h"
#include "documents/manager/DocManager.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/orders-accounts/InfoPageLists.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <exception>

TMatchingViewFrame::TMatchingViewFrame(QWidget* parent)
    : TfrmBaseOrderView(parent)
    , FQuery(std::make_unique<TKVBQuery>())
    , FGrid(new TFiltereddxDBGrid(RzPanel1()))
{
    FQuery->SetName(QStringLiteral("qryMatching"));
    // The grid shows the rows in the order of the potential counter-order.
    FQuery->SetSQLText(QStringLiteral("select *\n"
                                      "from matching\n"
                                      "where doc_id = :doc_id\n"
                                      "order by potential nulls first, matching_id"));
    SetUpReadOnlyList(*FGrid, QStringLiteral("MatchingListGrid"), *FQuery, RzPanel1());
    // An exception must not travel out of a slot into Qt's event loop, so it is caught and
    // reported here.
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this] {
        try {
            MatchingListGridDblClick();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    });
    ShowListFilled(*FGrid, false);
}

TMatchingViewFrame::~TMatchingViewFrame()
{
    // The unique_ptr frees the query before the base class deletes its child widgets, so the grid
    // outlives its dataset and has to let go of it first.
    FGrid->SetDataSet(nullptr);
}

void TMatchingViewFrame::OpenBodyOrder(int ADocID)
{
    // The page has no body: only the matching rows are read.
    TabName = QStringLiteral("Мэтчинг");
    DocID = ADocID;
    OpenReadOnlyList(
        *FQuery, *FGrid,
        {
            {"order_status", "Статус поручения"},
            {"assign_ord_reg", "Присвоен поручением рег. №"},
            {"counter_ord_reg", "Рег. № встречного поручения"},
            {"message", "Уведомления о статусах"},
            {"report_number", "Номер отчета"},
            {"report_form", "Форма отчета"},
            {"potential", "Потенциальное встречное поручение"},
            {"divergence", "Расхождение в потенциальном встречном"},
            {"relevance", "Признак релевантности"},
        },
        [&](TKVBQuery& q) {
            // Reads the member, so DocID must be assigned before the list is opened.
            q.ParamByName(QStringLiteral("doc_id")).Value = DocID;
        },
        /*disableWhenEmpty=*/true);
}

TErrorType TMatchingViewFrame::SyntaxCheck(int)
{
    return etSuccess;
}

void TMatchingViewFrame::UpdateEdit() {}

bool TMatchingViewFrame::IsModified()
{
    return false;
}

void TMatchingViewFrame::CloseData()
{
    FQuery->Close();
    TfrmBaseOrderView::CloseData();
}

// Works on the query's current record, not on the clicked index, so a closed or empty query has to
// be ruled out before any field is read. A null report_doc_id is tested separately because there
// is then no document to open.
void TMatchingViewFrame::MatchingListGridDblClick()
{
    const TKVBQuery& query = *FQuery;
    if (!query.Active() || query.IsEmpty())
        return;
    if (query.FBNIsNull(QStringLiteral("report_doc_id"))) {
        MsgInfo(QStringLiteral("Просмотр этого отчёта доступен на закладке \"Отчёты\""));
        return;
    }
    ViewReportDoc(query.FBNI(QStringLiteral("report_doc_id")));
}

void TMatchingViewFrame::ViewReportDoc(int reportDocId)
{
    DocManager().ViewDoc(reportDocId, false, false);
}
