#pragma once

#include "documents/codes/ZeltUtils.h"
#include "documents/reference/CrediDealStatus.h"

#include <QString>

#include <cstdint>

// The codes of a settlement-REPO credit deal and the small lookups its
// processing shares: the deal's kind, the participant's side in it, the
// numbers of the orders it generates and the links and codes of its documents.

// The kind of deal, as rc_credi_deal.credi_deal_type stores it.
enum TCrediDealType : std::uint8_t { cdtBesp, cdtRated };

// The participant's own side in a deal; dfNone until a settlement agreement tells it.
enum TDeponentFlag : std::uint8_t { dfDebtor, dfCreditor, dfNone };

QString CrediDealStatusToCode(TCrediDealStatus status);
// The state of the code compared exactly; cdsUnknown for a code of no state.
TCrediDealStatus CrediDealStatusFromCode(const QString& code);

QString CrediDealTypeToCode(TCrediDealType type);
// The kind of the code compared exactly; any other code raises
// "Тип сделки не найден \"<code>\"".
TCrediDealType CrediDealTypeFromCode(const QString& code);
// The kind of the deal document; a missing row or code raises as CrediDealTypeFromCode.
TCrediDealType GetCrediDealType(int dealDocId);

// The number of a generated order that no order of today holds. Start -1:
// the next ORDER_NUM values until one is free. Any other start: that number
// and up, the multiples of 1000 stepped over (from 1000 the first is 1001).
QString GetNewOrderNumber(int start);

// Participant codes, account codes and amounts of the deal's documents
// compare without regard to letter case.
bool SameCode(const QString& a, const QString& b);

// True when the deal is linked (CRDL_DOC, deal first) to a document of the
// kind whose current DOC_CODE is the code.
bool HasLinkedDocWithCode(int dealDocId, TDocType kind, const QString& code);
// The document's current DOC_CODE; empty when it has none.
QString GetDocCode(int docId);
// Links the two documents by CRDL_DOC (first to second) unless they are linked so.
void AddCrediDealLink(int doc1Id, int doc2Id);
