/*
 * Puts a list of rows beside the body of a page and keeps the two in step. The shared base class
 * finds the list frame by name and wraps it in a row list; saving, cancelling and closing then go
 * to the body first and to the rows second. The row list exists only where the frame was found, so
 * the overrides test it before use. The pages derived from it mostly supply the frame's name, the
 * key field and the statement.
 */
#include "pages/orders-operations/Order18CollateralPage.h"

#include "core/data/KVBBatchQuery.h"
#include "directories/requisites/CustomList.h"
#include "editing/forms/PageRowList.h"
#include "pages/orders-operations/Order18BASKCriteriaFrame.h"

TfrmOrder18RowsPage::TfrmOrder18RowsPage(TPageDescription description, const QString& frame, const QString& rowsName,
                                         const QString& keyField, const QString& statement)
    : TfrmDescribedPage(std::move(description))
    , FList(Control<TfrmCustomList>(frame))
{
    if (FList)
        FRows = std::make_unique<TPageRowList>(*FList, rowsName, keyField, statement);
}

TfrmOrder18RowsPage::~TfrmOrder18RowsPage()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // A destructor is noexcept by default, so an exception leaving it would end the program. The
    // call reaches this class's own CloseData, since the derived part is already gone, and FRows
    // is still alive to be closed.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

TKVBBatchQuery& TfrmOrder18RowsPage::Rows() const
{
    // Needs a page whose list frame was found, because FRows is made only then.
    return FRows->Rows();
}

void TfrmOrder18RowsPage::OpenFrames(int ADocID)
{
    if (FRows)
        FRows->Open(ADocID, OrderReadOnly());
}

void TfrmOrder18RowsPage::UpdateEdit()
{
    // The body first, then the rows.
    TfrmDescribedPage::UpdateEdit();
    // An exception from the body's write skips this step, so rows are not saved for a body that
    // failed.
    if (FRows)
        FRows->Save();
}

void TfrmOrder18RowsPage::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (FRows)
        FRows->Cancel();
}

void TfrmOrder18RowsPage::CloseData()
{
    TfrmDescribedPage::CloseData();
    if (FRows)
        FRows->Close();
}

bool TfrmOrder18RowsPage::IsModified()
{
    // The rows are asked only when the body itself reports no change.
    return TfrmDescribedPage::IsModified() || (FRows && FRows->Modified());
}

namespace {

// Each row's names are expressions of the statement: shown, never written.
const QString kCriteriaSql_Order18CollateralPage =
    QStringLiteral("select m.*, cast(null as varchar(254)) as issuer_name, cast(null as varchar(254)) as security_name "
                   "from order18m_markup m where m.doc_id = :doc_id order by m.order_markup_id");
const QString kSecuritiesSql_Order18CollateralPage =
    QStringLiteral("select s.*, cast(null as varchar(254)) as short_name from order18g_sec s "
                   "where s.doc_id = :doc_id order by s.order18g_sec_id");

} // namespace

TfrmOrder18BASKView1::TfrmOrder18BASKView1(TPageDescription description)
    : TfrmOrder18RowsPage(std::move(description), QStringLiteral("CriteriaFrame"), QStringLiteral("CriteriaQuery"),
                          QStringLiteral("order_markup_id"), kCriteriaSql_Order18CollateralPage)
{
}

TfrmOrder18BASKView1::~TfrmOrder18BASKView1() = default;
TfrmOrder18BASKView2::~TfrmOrder18BASKView2() = default;

TfrmOrder18BASKView3::TfrmOrder18BASKView3(TPageDescription description)
    : TfrmOrder18BASKView2(std::move(description))
{
    // The base constructors have run by now, so the frame, if the description has one, can be
    // found and its column set by field name.
    if (auto* criteria = Control<TOrder18BASKCriteriaFrame>(QStringLiteral("CriteriaFrame")))
        criteria->SetColumnWidthPercent(QStringLiteral("price_types_priority"), 8);
}

TfrmOrder18BASKView3::~TfrmOrder18BASKView3() = default;
TfrmOrder18CARView1::~TfrmOrder18CARView1() = default;
TfrmOrder18CARView2::~TfrmOrder18CARView2() = default;

TfrmOrder18GETView1::TfrmOrder18GETView1(TPageDescription description)
    : TfrmOrder18RowsPage(std::move(description), QStringLiteral("SecuritiesFrame"),
                          QStringLiteral("Security18GETQuery"), QStringLiteral("order18g_sec_id"),
                          kSecuritiesSql_Order18CollateralPage)
{
}

TfrmOrder18GETView1::~TfrmOrder18GETView1() = default;
