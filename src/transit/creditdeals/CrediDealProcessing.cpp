// The entry points of the deal processing: the import's post-processing of
// every document, the orders of a step on request, and the codes of an
// accepted contract or agreement.

#include "transit/creditdeals/CrediDeal.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/DocumentRows.h"
#include "transit/creditdeals/CrediDealFiles.h"
#include "transit/creditdeals/CrediDealLetters.h"
#include "xml/HtmlMeta.h"

namespace {

// A registration result is tied to the credit letter of its reference.
void LinkRegistrationResult(int docId)
{
    TGarbageScope garbage(QStringLiteral("CREDI_DEAL_RCV"));
    const auto xml = ParsedDealDoc(docId, garbage.Key(), QStringLiteral("Документ типа \"2203\" имеет неизвестный фомат!"));
    // The aggregate yields one row even when nothing matches, and its value is then null. If
    // several current letters share the reference, the one with the lowest doc_id is taken.
    const QVariant letter = GetParamValue(
        QStringLiteral("select min(d.doc_id) from documents d join tranzit_docs td on td.doc_id = d.doc_id "
                       "join rc_credi_letter cl on cl.tranzit_doc_id = td.tranzit_doc_id "
                       "where td.is_current = 'Y' and cl.reference = :P0"),
        {DealText(*xml, QStringLiteral("operation_ref"))});
    // A result whose reference matches no current letter is left unlinked, without an error.
    if (!letter.isNull() && letter.toInt() > 0)
        AddCrediDealLink(letter.toInt(), docId);
}

// A cancelling letter RK8 cancels every deal of its credit letter's reference.
void CancelDealsOfLetter(int docId)
{
    TGarbageScope garbage(QStringLiteral("CREDI_DEAL_RCV"));
    const QString html = LetterFile(docId, garbage.Key());
    // With no letter text there is no reference to search by, so no deal is touched.
    if (html.isEmpty())
        return;
    // The reference leads to the credit letter, the letter to its transit document, and doc_doc
    // from that document (doc2) to the deal (doc1). Distinct is needed because one deal may be
    // linked to several documents with the same reference and would otherwise be processed
    // repeatedly.
    const std::unique_ptr<TKVBQuery> deals = OpenParamQuery(
        QStringLiteral("select distinct cd.doc_id from tranzit_docs td "
                       "join rc_credi_letter cl on cl.tranzit_doc_id = td.tranzit_doc_id "
                       "join doc_doc dd on dd.doc2_id = td.doc_id "
                       "join rc_credi_deal cd on cd.credi_deal_type = 'RATED' and cd.doc_id = dd.doc1_id "
                       "where td.is_current = 'Y' and cl.reference = :P0 order by cd.doc_id"),
        {ReadHtmlMetaValue(html, QStringLiteral("DEAL_REFERENCE")).trimmed()});
    // The ids are gathered first, so the result set has been read to its end before the loop below
    // starts adding links and checking deals.
    QList<int> ids;
    for (deals->First(); !deals->Eof(); deals->Next())
        ids << deals->FieldByName(QStringLiteral("doc_id")).AsInteger();
    for (const int deal : ids) {
        // The link goes in before the status check, so that the check runs with the cancelling
        // letter already tied to the deal.
        AddCrediDealLink(deal, docId);
        TCrediDeal(deal).CheckCrediDealStatus();
    }
}

} // namespace

void AutoProcessCrediDocument(int docId)
{
    const TDocType kind = GetDocType(docId);
    const QString code = kind == dtInfoLetterRepo ? ReadLetterDocCode(docId) : QString();
    // A missing parameter store counts as processing switched off. The null test has to stay
    // first, as the second operand dereferences the store.
    if (!ParamStore() || !ParamStore()->GetPBNB(QStringLiteral("CRDDL_AUTO_PROCESS")))
        return;
    // For a document that is not a transit one the type stays empty, just as the code stays empty
    // for one that is not an information letter. An empty string equals none of the literals
    // below, so a letter cannot fall into a transit branch or the reverse.
    const QString type = kind == dtTranzit ? GetOrderTypeId(docId) : QString();
    if (type == QLatin1String("2203")) {
        LinkRegistrationResult(docId);
    } else if (kind == dtInfoLetterRepo && code == QLatin1String("RK8")) {
        CancelDealsOfLetter(docId);
    } else if (type == QLatin1String("2201") || type == QLatin1String("2202")
               || (kind == dtInfoLetterRepo
                   && (code == QLatin1String("RK10") || code == QLatin1String("DEAL_CNL") || code == QLatin1String("DEAL_REG")))) {
        // The deal object is built without a deal id here, since at this point only the received
        // document's id is known.
        TCrediDeal().ProcessReceiveDoc(docId);
    } else if (kind == dtReport) {
        // The report leads to its order and the order, through a CRDL_DOC link, to the deal. If
        // the order is linked to several deals, the highest id is taken; with no link the value is
        // null and the report is passed over.
        const QVariant deal = GetParamValue(QStringLiteral("select max(dd.doc1_id) from reports r "
                                                           "join doc_doc dd on dd.relation_type = 'CRDL_DOC' "
                                                           "and dd.doc2_id = r.order_doc_id where r.doc_id = :P0"),
                                            {docId}, {ftInteger});
        if (!deal.isNull() && deal.toInt() > 0)
            InThreadTransaction([&] { TCrediDeal(deal.toInt()).CheckCrediDealStatus(); });
    }
}

void MakeCrediDealOrders(int dealDocId, int step)
{
    TCrediDeal(dealDocId).GenerateOrders(step);
}

// Fills info only when it returns true; on every false return the caller's structure is left as it
// was.
bool GetRepoAcceptInfo(int tranzitDocId, TRepoAcceptInfo& info)
{
    const QString own = GetOwnCode();
    // The own code is bound three times: the recipient must be this participant, while the
    // originator and the depositary must both be someone else. A row with a null code fails these
    // comparisons and is not accepted.
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select order_desc_id, originator_code, recipient_code, depositary_code from tranzit_docs td "
                       "where td.tranzit_doc_id = :P0 and td.recipient_code <> td.depositary_code "
                       "and td.recipient_code = :P1 and td.originator_code <> :P2 and td.depositary_code <> :P3 "
                       "and td.is_current = 'Y'"),
        {tranzitDocId, own, own, own}, {ftInteger, ftString, ftString, ftString});
    if (q->Eof())
        return false;
    const int descriptor = q->FieldByName(QStringLiteral("order_desc_id")).AsInteger();
    if (descriptor != 312 && descriptor != 313)
        return false;
    const QString depositary = q->FieldByName(QStringLiteral("depositary_code")).AsString();
    const QString organizer =
        GetControlVar(QStringLiteral("SYS"), QStringLiteral("ORGANIZER_CODE"), QString(), true, QStringLiteral("KVB000MOS000"));
    // The depositary becomes the recipient. The second field depends on the originator: if it
    // equals the organizer's code, ignoring case, the own code is used; otherwise the
    // depositary's. With own code A, depositary D and organizer O, an order from O gives D and A,
    // while one from X gives D and D.
    info.RecipientCode = depositary;
    info.DepositaryCode =
        q->FieldByName(QStringLiteral("originator_code")).AsString().compare(organizer, Qt::CaseInsensitive) == 0
            ? own
            : depositary;
    return true;
}
