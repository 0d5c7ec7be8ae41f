/*
 * Lists the reports that belong to one order in a read-only grid and opens or prints the one the
 * user double-clicks. The constructor ties the grid to the query; OpenBodyOrder then picks the
 * statement by the order's kind and fills the list. A double click takes doc_id from the query's
 * current row and passes it to the document manager through two virtual methods. The editing
 * methods have nothing to check, save or report as changed.
 */
#include "pages/orders-accounts/ReportFrame.h"

#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "coreui/ZeltStartup.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/manager/DocManager.h"
#include "documents/rows/DocumentRows.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/orders-accounts/InfoPageLists.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <exception>

bool IsIsoOrderKind(TDocTypeExt kind)
{
    // Both ends are included, and the test relies on the order of the enumerators: a kind declared
    // between these two counts as an ISO order as well.
    return kind >= dteIsoOrderDocument && kind <= dteIsoUneditableOrderDocumentWithAdd;
}

QString ReportListSQL(TDocTypeExt kind)
{
    // Number and date are the report's own: its documents row, not the order's.
    if (IsIsoOrderKind(kind))
        return QStringLiteral("select d.doc_num, d.doc_date, r.out_form, r.doc_id, r.order_doc_id, dd.doc1_id\n"
                              "from doc_doc dd\n"
                              "join reports r on r.doc_id = dd.doc2_id\n"
                              "join documents d on d.doc_id = r.doc_id\n"
                              "where dd.doc1_id = :OrderDocID\n"
                              "union\n"
                              "select d.doc_num, d.doc_date, r.out_form, r.doc_id, r.order_doc_id, null\n"
                              "from documents d\n"
                              "join reports r on r.doc_id = d.doc_id\n"
                              "where r.order_doc_id = :OrderDocID");
    // Other kinds are tied to their reports by order_doc_id alone, so doc_doc is not consulted.
    return QStringLiteral("select d.doc_num, d.doc_date, r.out_form, r.doc_id\n"
                          "from documents d, reports r\n"
                          "where d.doc_id = r.doc_id\n"
                          "  and r.order_doc_id = :OrderDocID");
}

TReportFrame::TReportFrame(QWidget* parent)
    : TfrmBaseOrderView(parent)
    , FQuery(std::make_unique<TKVBQuery>())
    , FGrid(new TFiltereddxDBGrid(RzPanel1()))
{
    FQuery->SetName(QStringLiteral("qryReports"));
    SetUpReadOnlyList(*FGrid, QStringLiteral("grdReportList"), *FQuery, RzPanel1());
    // The exception is caught inside the slot because Qt does not support exceptions passing
    // through its signal delivery.
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this] {
        try {
            grdReportListDblClick();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    });
    ShowListFilled(*FGrid, false);
}

TReportFrame::~TReportFrame()
{
    // The grid is a child widget and is destroyed after the members, so it must let go of FQuery
    // before FQuery is freed.
    FGrid->SetDataSet(nullptr);
}

bool TReportFrame::VisibleForThisDoc(int DocID)
{
    return GetDocType(DocID) != dtPattern;
}

void TReportFrame::OpenBodyOrder(int ADocID)
{
    // The page has no body: only the reports of the order are read.
    TabName = QStringLiteral("Отчеты");
    // Set before the list is opened, because the lambda below reads DocID both for the order's
    // kind and for the parameter.
    DocID = ADocID;
    OpenReadOnlyList(
        *FQuery, *FGrid,
        {
            {"doc_num", "Рег. номер"},
            {"doc_date", "Дата регистрации"},
            {"out_form", "Форма"},
        },
        [&](TKVBQuery& q) {
            q.SetSQLText(ReportListSQL(GetDocTypeExt(dtOrder, GetOrderTypeId(DocID))));
            q.ParamByName(QStringLiteral("OrderDocID")).Value = DocID;
        },
        /*disableWhenEmpty=*/true);
}

TErrorType TReportFrame::SyntaxCheck(int)
{
    return etSuccess;
}

void TReportFrame::UpdateEdit() {}

bool TReportFrame::IsModified()
{
    return false;
}

void TReportFrame::grdReportListDblClick()
{
    const TKVBQuery& query = *FQuery;
    // A double click can come while the list is closed or empty; there is no current row to take
    // doc_id from then.
    if (!query.Active() || query.IsEmpty())
        return;
    const int reportDocId = query.FBNI(QStringLiteral("doc_id"));
    if (ParamStore() && ParamStore()->GetPBNB(QStringLiteral("OpenReportOnGrid")))
        ViewReportDoc(reportDocId);
    else
        PreviewReportDoc(reportDocId);
}

void TReportFrame::ViewReportDoc(int reportDocId)
{
    DocManager().ViewDoc(reportDocId, false, false);
}

void TReportFrame::PreviewReportDoc(int reportDocId)
{
    DocManager().PrintDoc(reportDocId, true, true);
}
