/*
 * Maps stored credit deal states to the enum and reads one deal's state through that table.
 */
#include "documents/reference/CrediDealStatus.h"

#include "documents/reference/ReferenceQuery.h"

// The codes stand in enum order, so a new state needs its code at the same position.
const TCodeTable<TCrediDealStatus, CrediDealStatusCount> CrediDealStatusCodes = MakeCodeTable(
    cdsUnknown, "UNK", "NEW", "REG", "CNL", "FRM", "CT1", "CT2", "DLY", "DFL", "PLG");

TCrediDealStatus GetCrediDealStatus(int docId)
{
    return CrediDealStatusCodes.Value(
        FirstText(QStringLiteral("select status_code from rc_credi_deal where doc_id = :P0"), {docId}));
}
