/*
 * Maps a relation to its stored code through one table.
 */
#include "documents/files/FileRelations.h"

#include "documents/codes/CodeTable.h"

namespace {

// Codes stand in the order of the enum; the assertion below catches a missing one, not two
// swapped.
const auto kRelationCodes = MakeCodeTable(frtAnsOrder, "ANS_ORDER", "CVR_L_IN", "CVR_LET", "DOC_BINARY", "ORDER_DBF",
                                          "ORDER_XML", "REPORT", "TRNZT_FILE", "TRNZT_OLD", "FILES", "REPOZIT_FILE");
static_assert(kRelationCodes.size() == frtRepozitFile + 1);

} // namespace

QString FileRelationTypeToCode(TFileRelationType relation)
{
    return kRelationCodes.Code(relation);
}
