/*
 * Turns the stored baskets of one calculation into signed orders, using SQL reads, pure rules and
 * document calls in turn. MakeOrders reads the lines through StoredLines, splits them with
 * GroupBasketLines, then writes each group with BasketOrderXml to a temporary file that is loaded
 * back as a document. HasRights and HasUnfilledLiabilities are questions for the caller to ask
 * first; MakeOrders itself checks neither. It reads stored rows, so edits still in the page's work
 * tables must be committed beforehand.
 */
#include "pages/transit/basket/BasketOrderMaker.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/links/DocLinks.h"
#include "documents/lookups/OrderLookups.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/manager/DocManager.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rights/DocRights.h"
#include "documents/rows/DocumentRows.h"
#include "xml/GarbageFileList.h"
#include "xml/XMLDocHelper.h"
#include "xml/docs/OrderLoader.h"

#include <memory>

namespace {

// Files are registered and deleted under this one key, so ReplaceGarbageFile and
// DeleteGarbageFiles must keep using the same value.
const QString kGarbageKey_BasketOrders = QStringLiteral("SPVBREPO");
const QString kOrderType_BasketOrders = QStringLiteral("20");

// The liabilities of the calculation's deals information, its current version.
const char kLiabilitiesOfBasket[] =
    "from clc_basket_calc clc join tranzit_docs trn on trn.is_current = 'Y' and trn.doc_id = clc.doc_id_deals_info "
    "join clc_di_liability lbl on lbl.tranzit_doc_id = trn.tranzit_doc_id where clc.doc_id = cast(:P0 as integer)";

} // namespace

TBasketOrderMaker::TBasketOrderMaker(int basketDocId)
    : FBasketDocId(basketDocId), FSign([](int orderDocId) { DocManager().ProcessingDone(orderDocId); })
{
}

bool TBasketOrderMaker::HasRights()
{
    for (const char* right : {"CREATE", "DONEEDIT", "DONECHECKING", "SIGNING"})
        if (!HasPermission(QString::fromLatin1(right)))
            return false;
    return true;
}

bool TBasketOrderMaker::HasUnfilledLiabilities() const
{
    // The query yields at most one row, and only for a liability without a stored line; a null
    // value therefore means that every liability is covered.
    return !GetParamValue(QStringLiteral("select lbl.id %1 and not exists (select 1 from clc_rmm_basket_liability rmm "
                                         "where rmm.link_di_liability = lbl.id and rmm.doc_id = clc.doc_id) limit 1")
                              .arg(QString::fromLatin1(kLiabilitiesOfBasket)),
                          {FBasketDocId})
                .isNull();
}

std::vector<TBasketLine> TBasketOrderMaker::StoredLines() const
{
    // The sort must match the comparison in GroupBasketLines, which joins neighbours only: the
    // three key columns are ordered through upper() because the groups ignore case. Sorted
    // otherwise, one account and section could be split over several orders.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select lbl.depo_acc_code, rmm.section_code, lbl.section_code as cor_section_code, "
                       "rmm.security_code, f_dec_to_str(rmm.quantity) as quantity, di.doc_num as based_numb, "
                       "di.doc_date as based_date from clc_basket_calc clc "
                       "join clc_rmm_basket_liability rmm on rmm.doc_id = clc.doc_id "
                       "join clc_di_liability lbl on lbl.id = rmm.link_di_liability "
                       "join clc_di_header hdr on hdr.tranzit_doc_id = lbl.tranzit_doc_id "
                       "join tranzit_docs trn on trn.tranzit_doc_id = lbl.tranzit_doc_id "
                       "join documents di on di.doc_id = trn.doc_id where clc.doc_id = cast(:P0 as integer) "
                       "order by upper(lbl.depo_acc_code), upper(rmm.section_code), upper(lbl.section_code), "
                       "rmm.security_code"),
        {FBasketDocId});
    std::vector<TBasketLine> lines;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const auto text = [&](const char* field) { return rows->FieldByName(QString::fromLatin1(field)).AsString(); };
        lines.push_back(TBasketLine{text("depo_acc_code"), text("section_code"), text("cor_section_code"),
                                    text("security_code"), text("quantity"), text("based_numb"),
                                    rows->FieldByName(QStringLiteral("based_date")).AsDateTime().date()});
    }
    return lines;
}

QList<int> TBasketOrderMaker::MakeOrders(const QDate& today)
{
    const std::vector<std::vector<TBasketLine>> groups = GroupBasketLines(StoredLines());
    if (groups.empty())
        return {};
    // Built once before the loop, so all orders of a run share the same date, period and XML
    // version.
    const TBasketOrderCommon common{GetOwnCode(), today, GetOrderPeriod(kOrderType_BasketOrders),
                                    GetActiveXmlVersion(kOrderType_BasketOrders)};
    const QString file = StoreTempDir() + QStringLiteral("~cdorder.xml");
    QList<int> orders;
    InThreadTransaction([&] {
        for (const std::vector<TBasketLine>& group : groups) {
            // One number is drawn per group, since each group becomes its own order: three groups
            // take three numbers.
            const QString number = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
            TXMLDocHelper xml;
            xml.LoadFromString(BasketOrderXml(common, number, group));
            // The file name is the same for every group, so the previous registration is replaced
            // before the new batch is written.
            ReplaceGarbageFile(file, kGarbageKey_BasketOrders);
            try {
                xml.SaveToFile(file);
                const int order = LoadOwnOrderFromXMLFile(file);
                SetDocStatus(order, TDocStatus::dsSign);
                AddDocLink(FBasketDocId, order, drtBasketOrder);
                FSign(order);
                orders << order;
            } catch (...) {
                // The temporary file is removed on failure too; the rethrow then carries the error
                // out of the transaction body, so no later group is processed.
                DeleteGarbageFiles(kGarbageKey_BasketOrders);
                throw;
            }
            DeleteGarbageFiles(kGarbageKey_BasketOrders);
        }
        // Reached only after every group has been loaded, linked and signed.
        SetDocStatus(FBasketDocId, TDocStatus::dsPRCSD);
    });
    return orders;
}
