// The orders of a deal's steps: which contract each is made from, with what
// values, and how the orders of one step are loaded, linked and signed.

#include "transit/creditdeals/CrediDeal.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/log/ZeltLogFile.h"
#include "core/text/CodePages.h"
#include "core/text/MiscUtil.h"
#include "documents/manager/DocManager.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/ports/DocLoader.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/WorkingDayCalendar.h"
#include "transit/creditdeals/CrediDealFiles.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString kBasis = QStringLiteral("Договор сделки РЕПО");

// One of the deal's REPO contracts, parsed.
struct TContract
{
    // Null until BuildOrders has found the contract. The Text functions and AddSecurities
    // dereference it, so they may be used only on a contract that was filled.
    std::unique_ptr<TXMLDocHelper> xml;
    QString number;
    QDateTime date;

    QString Text(const QString& path) const { return DealText(*xml, path); }
    QString Text(const char* path) const { return Text(QLatin1String(path)); }
    // Keeps only the day of the contract's date and replaces its time.
    QDateTime At(const QTime& time) const { return QDateTime(date.date(), time); }
    // Reads the direct "security" children of the securities element and skips other nodes, such
    // as the white space between them. Without that element the order's list stays as it was.
    void AddSecurities(TOrderBase& order) const
    {
        if (const xmlNodePtr securities = xml->NodeByName(xml->Root(), QStringLiteral("securities")))
            for (xmlNodePtr s = securities->children; s; s = s->next)
                if (s->type == XML_ELEMENT_NODE && xmlStrcmp(s->name, BAD_CAST "security") == 0)
                    order.SecurityList().emplace_back(xml->GetText(s, QStringLiteral("dep_code")),
                                                      xml->GetText(s, QStringLiteral("qty")));
    }
};

const QTime kDayEnd(23, 59, 59, 999);

// A transfer from the contract; the first part moves from the seller to the
// buyer, the second back.
std::unique_ptr<TOrderMF010> Transfer(const TContract& c, const QString& type, bool back, const QDateTime& execute,
                                      const QString& reference)
{
    // Builds the order in memory only; nothing is stored until LoadOrder receives its XML. The
    // number, however, is already drawn from the counter here.
    auto o = std::make_unique<TOrderMF010>();
    o->FContrDId = GetNewOrderNumber(-1);
    o->FOrderTypeId = type;
    o->FExecuteDate = execute;
    // The order lapses at the end of its execution day whatever the execution time: one for 18:30
    // is good until 23:59:59.999 of the same day.
    o->FExpiratDate = QDateTime(execute.date(), kDayEnd);
    // The delivering side fills the C fields and the receiving side the Corr fields. With back
    // false FDepAccC is seller/account and FCorrAccC buyer/account; with back true the two change
    // places.
    const char* from = back ? "buyer" : "seller";
    const char* to = back ? "seller" : "buyer";
    auto at = [&](const char* side, const char* name) {
        return c.Text(QLatin1String(side) + QLatin1Char('/') + QLatin1String(name));
    };
    o->FDepAccC = at(from, "account");
    o->FSecC = at(from, "section");
    o->FDeponentC = at(from, "dep_code");
    o->FCorrAccC = at(to, "account");
    o->FCorrSecC = at(to, "section");
    o->FCorrCode = at(to, "dep_code");
    c.AddSecurities(*o);
    o->FBaseOn = kBasis;
    o->FBasedNumb = c.number;
    o->FBasedDate = c.date;
    o->FDealReference = reference;
    o->FDateDeal = c.date;
    return o;
}

// Marks one order of a pair. The count is fixed at 2, so both orders need the same reference and
// the numbers 1 and 2.
void Pack(TOrderMF010& o, const QString& reference, const char* num)
{
    o.FPackReference = reference;
    o.FPackOrderNum = QLatin1String(num);
    o.FPackOrderCount = QStringLiteral("2");
}

// The order loaded from its batch as a new document, set to SIGN, linked to
// the deal and signed.
void LoadOrder(const QString& text, int dealId)
{
    // Every order uses this one file name, and DealTempFile deletes the earlier file, so each
    // order has to be loaded before the next is written. The key is the one whose scope
    // GenerateOrders holds.
    const QString file = DealTempFile(QStringLiteral("~cdorder.xml"), QStringLiteral("CREDI_DEAL_CDO"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(UnicodeToAnsi(text)) < 0)
        throw Exception(QStringLiteral("Не удалось записать файл «%1»").arg(file));
    // Closed before the loader opens the file by name, so that the buffered text is on disk by
    // then.
    out.close();
    // The deal's own order: it loads in every exchange mode, as the deal is
    // followed in every mode (a receive run of the user's mode as well).
    const int order = DocLoader().LoadOwnOrderFromXMLFile(file);
    SetDocStatus(order, TDocStatus::dsSign);
    // Inserted without the look for an existing link that AddCrediDealLink makes: the order
    // document was created just above, so it cannot be linked yet.
    ExecParamSQL(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (:P0, :P1, 'CRDL_DOC')"),
                 {dealId, order}, {ftInteger, ftInteger});
    DocManager().ProcessingDone(order);
}

} // namespace

bool TCrediDeal::CheckOrder(int crediDealId, const QString& orderTypeId, const QString& depoAccCode,
                            const QString& sectionCode, const QString& corDepoAccCode, const QString& corSectionCode,
                            TOrderInfo& orderInfo)
{
    // Cleared first, so a caller that reuses its structure does not see the previous order when
    // nothing is found or an error is raised.
    orderInfo = TOrderInfo();
    bool exists = false;
    // The accounts and sections of an order are in a body table that depends on its type, so the
    // table's name is looked up first. Since coalesce turns a missing name into an empty text, a
    // null here means that no active descriptor exists, which is reported as a different error.
    const QVariant table = GetParamValue(
        QStringLiteral("select coalesce(od.body_table, '') from order_descriptors od "
                       "where od.order_type_id = :P0 and od.isactive = 'Y' order by od.order_desc_id limit 1"),
        {orderTypeId});
    exists = table.isValid() && !table.isNull();
    if (!exists)
        throw Exception(QStringLiteral("Неизвестный тип поручения %1").arg(orderTypeId));
    const QString bodyTable = table.toString().trimmed();
    // The table's name reaches the statement's text: only a plain name does.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (bodyTable.isEmpty() || !plain.match(bodyTable).hasMatch())
        throw Exception(QStringLiteral("Неопределена body_table для поручения %1").arg(orderTypeId));
    // Only the table's name is put into the text; the compared values go as parameters. Accounts
    // and sections must match in this order and direction, so a transfer and its return are told
    // apart. Of several matches the one with the lowest doc_id is returned.
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select d.doc_id, d.doc_status, o.reg_n, o.reg_dt from doc_doc dd "
                       "join documents d on d.doc_id = dd.doc2_id "
                       "join orders o on o.doc_id = d.doc_id "
                       "join order_descriptors od on od.order_desc_id = o.order_desc_id "
                       "join %1 dtl on dtl.doc_id = o.doc_id "
                       "where dd.doc1_id = :P0 and od.order_type_id = :P1 "
                       "and dtl.dep_acc_c = :P2 and dtl.sec_c = :P3 and dtl.cor_acc_c = :P4 and dtl.cor_sec_c = :P5 "
                       "order by d.doc_id")
            .arg(bodyTable),
        {crediDealId, orderTypeId, depoAccCode, sectionCode, corDepoAccCode, corSectionCode},
        {ftInteger, ftString, ftString, ftString, ftString, ftString});
    if (q->Eof())
        return false;
    orderInfo.DocId = q->FieldByName(QStringLiteral("doc_id")).AsInteger();
    orderInfo.Status = DocStatusFromCode(q->FieldByName(QStringLiteral("doc_status")).AsString());
    orderInfo.RegN = q->FieldByName(QStringLiteral("reg_n")).AsString();
    orderInfo.RegDt = q->FieldByName(QStringLiteral("reg_dt")).AsDateTime();
    return true;
}

bool TCrediDeal::FindOrder(const QString& orderTypeId, const QString& depoAccCode, const QString& sectionCode,
                           const QString& corDepoAccCode, const QString& corSectionCode, TOrderInfo& orderInfo) const
{
    return CheckOrder(FDocId, orderTypeId, depoAccCode, sectionCode, corDepoAccCode, corSectionCode, orderInfo);
}

bool TCrediDeal::IsOrderExecuted(const QString& orderTypeId, const QString& depoAccCode, const QString& sectionCode,
                                 const QString& corDepoAccCode, const QString& corSectionCode) const
{
    // An order that does not exist counts as not executed, as does one in any other status. An
    // unknown order type still raises from CheckOrder.
    TOrderInfo info;
    return FindOrder(orderTypeId, depoAccCode, sectionCode, corDepoAccCode, corSectionCode, info)
           && info.Status == TDocStatus::dsExecute;
}

// Parses the deal's contracts, sorts them into collateral and asset by the participant's role in
// each, and fills the orders of the step from them. No order document is created here, so an error
// leaves none behind. A step other than 0, 1 or 2 gives an empty list.
std::vector<std::unique_ptr<TOrderBase>> TCrediDeal::BuildOrders(int step)
{
    // Whoever is not the debtor is handled as the creditor from here on, which is why
    // GenerateOrders turns dfNone away first.
    const bool debtor = FDeponentFlag == dfDebtor;
    // Must be the same text as the key of the scope in GenerateOrders, or the exported contracts
    // would not be deleted with it.
    const QString key = QStringLiteral("CREDI_DEAL_CDO");
    TContract collateral, asset;
    const std::unique_ptr<TKVBQuery> contracts = OpenParamQuery(
        QStringLiteral("select d.doc_id, d.doc_num, d.doc_date from doc_doc dd "
                       "join documents d on d.doc_id = dd.doc2_id "
                       "join tranzit_docs td on td.doc_id = d.doc_id "
                       "join order_descriptors od on od.order_desc_id = td.order_desc_id "
                       "where dd.relation_type = 'CRDL_DOC' and td.is_current = 'Y' and od.order_type_id = '2201' "
                       "and dd.doc1_id = :P0 order by d.doc_id"),
        {FDocId}, {ftInteger});
    for (contracts->First(); !contracts->Eof(); contracts->Next()) {
        TContract c;
        c.xml = ParsedDealDoc(contracts->FieldByName(QStringLiteral("doc_id")).AsInteger(), key,
                              QStringLiteral("Документ \"Договор сделки РЕПО\" имеет неизвестный фомат!"));
        c.number = contracts->FieldByName(QStringLiteral("doc_num")).AsString();
        c.date = contracts->FieldByName(QStringLiteral("doc_date")).AsDateTime();
        const QString party = debtor ? FDebtorCode : FCreditorCode;
        // The role and the side together choose the contract. A selling debtor (true == true) and
        // a buying creditor (false == false) give the collateral; a buying debtor and a selling
        // creditor give the asset. A contract that names the participant on neither side stops the
        // step.
        const bool seller = SameCode(c.Text("seller/dep_code"), party);
        const bool buyer = !seller && SameCode(c.Text("buyer/dep_code"), party);
        if (!seller && !buyer)
            throw Exception(QStringLiteral("Невозможно определить тип договора РЕПО!"));
        // The debtor sells the collateral, the creditor the settlement asset.
        ((seller == debtor) ? collateral : asset) = std::move(c);
    }
    // Both contracts are required for every step, even for step 2, which takes its values from the
    // asset contract alone.
    if (!collateral.xml)
        throw Exception(QStringLiteral("Не найден договор по активы обеспечению"));
    if (!asset.xml)
        throw Exception(QStringLiteral("Не найден договор по расчетному активы"));

    // With the letter put before it, a pack reference has at most 16 characters. Deal 4711 uses
    // F4711 for the first part and S4711 for the second, so the two pairs stay distinct.
    const QString packId = QString::number(FDocId).right(15);
    std::vector<std::unique_ptr<TOrderBase>> orders;
    if (step == 0) {
        // In these transfers type 16 goes with the participant who delivers the securities and
        // 16/1 with the one who receives them. In the first part the debtor delivers the
        // collateral, so the debtor gets 16 and the creditor 16/1.
        auto transfer = Transfer(collateral, debtor ? QStringLiteral("16") : QStringLiteral("16/1"), false,
                                 collateral.At(QTime(0, 0)), FReference);
        transfer->FExpiratDate = collateral.At(kDayEnd);
        if (debtor)
            Pack(*transfer, QStringLiteral("F") + packId, "1");
        orders.push_back(std::move(transfer));

        auto payment = std::make_unique<TOrderMF170>();
        payment->FOrderTypeId = debtor ? QStringLiteral("16/3") : QStringLiteral("16/2");
        payment->FExecuteDate = asset.At(QTime(0, 0));
        payment->FExpiratDate = asset.At(kDayEnd);
        // The securities go from the asset contract's seller to its buyer, whichever side the
        // participant is on, so these four fields do not depend on the role.
        payment->FDepAccC = asset.Text("seller/account");
        payment->FSecC = asset.Text("seller/section");
        payment->FCorrAccC = asset.Text("buyer/account");
        payment->FCorrSecC = asset.Text("buyer/section");
        payment->FDealNum = FReference;
        payment->FDealDate = asset.date;
        // Names the other party: the seller when the participant is the debtor, who buys the
        // asset, and the buyer when it is the creditor.
        payment->FConCode = asset.Text(debtor ? "seller/dep_code" : "buyer/dep_code");
        // Money runs against the securities, so the buyer's account is the sending one and the
        // seller's the receiving one.
        payment->FSenAcc = asset.Text("payment/buyer_acc");
        payment->FSenBic = asset.Text("payment/buyer_bank_bik");
        payment->FRecAcc = asset.Text("payment/seller_acc");
        payment->FRecBic = asset.Text("payment/seller_bank_bik");
        // The sum and currency come from the deal's own fields, not from the contract parsed here.
        payment->FPaySum = FloatToStrDot(FDealPaySum);
        payment->FPayCurr = FDealPayCurr;
        asset.AddSecurities(*payment);
        if (debtor) {
            // Searches upward from 1001 instead of drawing from the counter, so the debtor's
            // payment orders take the lowest free number of the day.
            payment->FContrDId = GetNewOrderNumber(1000);
            payment->FFInstruction = QStringLiteral("Y");
            payment->FAddInfo = QStringLiteral("/NZP Выполнение 1 части расчетного РЕПО");
            // Has to equal the reference packed into the transfer above, since the two orders form
            // one pair.
            payment->FPackReference = QStringLiteral("F") + packId;
            payment->FPackOrderNum = QStringLiteral("2");
            payment->FPackOrderCount = QStringLiteral("2");
        } else {
            payment->FContrDId = GetNewOrderNumber(-1);
        }
        orders.push_back(std::move(payment));
    } else if (step == 1) {
        // Each contract gets its own return day, worked out from its own date, so the two
        // transfers fall on different days when the dates differ.
        const QDateTime assetDay(NextWorkingDay(asset.date.date()), QTime(18, 30));
        // The return reverses the roles of the first part: the debtor now delivers the asset (16)
        // and receives the collateral (16/1), and the creditor has the opposite types.
        auto first = Transfer(asset, debtor ? QStringLiteral("16") : QStringLiteral("16/1"), true, assetDay, FReference);
        const QDateTime collateralDay(NextWorkingDay(collateral.date.date()), QTime(18, 30));
        auto second =
            Transfer(collateral, debtor ? QStringLiteral("16/1") : QStringLiteral("16"), true, collateralDay, FReference);
        if (debtor) {
            Pack(*first, QStringLiteral("S") + packId, "1");
            first->FAutoBorr = QStringLiteral("Y");
            Pack(*second, QStringLiteral("S") + packId, "2");
        }
        orders.push_back(std::move(first));
        orders.push_back(std::move(second));
    } else if (step == 2) {
        auto cancel = std::make_unique<TOrderGF070>();
        cancel->FOrderTypeId = QStringLiteral("70");
        cancel->FExecuteDate = QDateTime(Today(), QTime(0, 0));
        cancel->FExpiratDate = QDateTime(Today(), kDayEnd);
        // Type and accounts must repeat those of the asset's return in step 1, buyer to seller,
        // because the order to cancel is found by them. A change to that transfer has to be made
        // here as well.
        cancel->undo_type = debtor ? QStringLiteral("16") : QStringLiteral("16/1");
        const QString codes[] = {asset.Text("buyer/account"), asset.Text("buyer/section"), asset.Text("seller/account"),
                                 asset.Text("seller/section")};
        TOrderInfo info;
        if (!FindOrder(cancel->undo_type, codes[0], codes[1], codes[2], codes[3], info)) {
            // The searched values are logged before raising, as the message itself does not tell
            // which order was missing.
            LogFmt(QStringLiteral("CheckOrder(%s, %s, %s, %s, %s)"),
                   {cancel->undo_type, codes[0], codes[1], codes[2], codes[3]});
            throw EInfoException(QStringLiteral("Не найдено поручение для отмены"));
        }
        if (info.Status == TDocStatus::dsNExecute)
            throw EInfoException(QStringLiteral("Поручение было отменено ранее"));
        // The cancelling order refers to its target by registration number and date, not by
        // document id.
        cancel->undo_reg_n = info.RegN;
        cancel->undo_date = info.RegDt;
        orders.push_back(std::move(cancel));
    }
    return orders;
}

void TCrediDeal::GenerateOrders(int step)
{
    if (FDeponentFlag == dfNone)
        throw Exception(QStringLiteral("Тип депонента не определен!"));
    // Declared before the orders are built, so it covers both the exported contracts and the order
    // file, and deletes them only after the transaction has ended.
    TGarbageScope garbage(QStringLiteral("CREDI_DEAL_CDO"));
    const std::vector<std::unique_ptr<TOrderBase>> orders = BuildOrders(step);
    // All orders are complete before the transaction opens, so a missing contract or an unknown
    // role is found before the first one is loaded. They load in the order built, which keeps
    // number 1 of a pair ahead of number 2.
    InThreadTransaction([&] {
        for (const auto& order : orders)
            LoadOrder(order->CreateXML(), FDocId);
    });
}
