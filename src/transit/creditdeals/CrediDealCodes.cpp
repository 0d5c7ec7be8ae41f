/*
 * Translates the states and kinds of a deal to and from their stored codes, picks numbers for
 * generated orders, and reads or records the links and codes of the deal's documents. The
 * conversions are plain table lookups; the other functions ask the database on every call and
 * cache nothing. GetCrediDealType ties the two together by passing the stored code through the
 * same strict conversion that other callers use.
 */
#include "transit/creditdeals/CrediDealCodes.h"

#include "core/Exceptions.h"
#include "core/locks/CounterList.h"
#include "documents/codes/CodeTable.h"
#include "documents/links/DocLinks.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/reference/ReferenceQuery.h"

#include <QDateTime>

namespace {

const auto kDealTypeCodes = MakeCodeTable(cdtBesp, "BESP", "RATED");
// Holds the table to one code for each value up to cdtRated, so a code added or dropped here alone
// stops the build.
static_assert(kDealTypeCodes.size() == cdtRated + 1);

// True when an order of today already holds the number.
bool NumberTaken(const QString& number)
{
    // The comparison is with today's midnight exactly, so it finds orders whose createdate carries
    // no time of day. A number used on an earlier day is free again.
    return HasRow(QStringLiteral("select 1 from orders where createdate = :P0 and contr_d_id = :P1"),
                  {QDateTime(Today(), QTime(0, 0)), number});
}

} // namespace

QString CrediDealStatusToCode(TCrediDealStatus status)
{
    return CrediDealStatusCodes.Code(status);
}

TCrediDealStatus CrediDealStatusFromCode(const QString& code)
{
    return CrediDealStatusCodes.Value(code);
}

QString CrediDealTypeToCode(TCrediDealType type)
{
    return kDealTypeCodes.Code(type);
}

TCrediDealType CrediDealTypeFromCode(const QString& code)
{
    if (const auto type = kDealTypeCodes.Find(code))
        return *type;
    throw Exception(QStringLiteral("Тип сделки не найден \"%1\"").arg(code));
}

TCrediDealType GetCrediDealType(int dealDocId)
{
    return CrediDealTypeFromCode(
        FirstText(QStringLiteral("select credi_deal_type from rc_credi_deal where doc_id = :P0"), {dealDocId}));
}

QString GetNewOrderNumber(int start)
{
    if (start == -1) {
        QString number;
        do
            number = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
        while (NumberTaken(number));
        return number;
    }
    int candidate = start;
    for (;;) {
        // Checked again after each step up: with 1999 taken the candidate becomes 2000 and moves
        // on to 2001 before the orders are asked. The number found is not reserved, so a second
        // call with the same start returns it again until an order holding it is stored.
        while (candidate % 1000 == 0)
            ++candidate;
        if (!NumberTaken(QString::number(candidate)))
            return QString::number(candidate);
        ++candidate;
    }
}

bool SameCode(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool HasLinkedDocWithCode(int dealDocId, TDocType kind, const QString& code)
{
    return HasRow(QStringLiteral("select dd.doc2_id from doc_doc dd "
                                 "join documents d on d.doc_id = dd.doc2_id "
                                 "join docs_info i on i.last_info = 'Y' and i.info_type = 'DOC_CODE' "
                                 "and i.info_text = :P0 and i.doc_id = d.doc_id "
                                 "where dd.relation_type = 'CRDL_DOC' and d.doc_type = :P1 and dd.doc1_id = :P2"),
                  {code, DocTypeToCode(kind), dealDocId});
}

QString GetDocCode(int docId)
{
    return FirstText(QStringLiteral("select info_text from docs_info "
                                    "where last_info = 'Y' and info_type = 'DOC_CODE' and doc_id = :P0"),
                     {docId});
}

void AddCrediDealLink(int doc1Id, int doc2Id)
{
    AddDocLink(doc1Id, doc2Id, drtCreditDealDocument);
}
