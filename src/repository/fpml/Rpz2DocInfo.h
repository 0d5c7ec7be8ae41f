#pragma once

#include "documents/reference/RepozitCheckInfo.h"

#include <QString>

// The description of a schema-driven repository document as its mapping is
// built from it.

// Fills DocId, OrderDescId, OrderType, the product fields, RootName,
// ProductType, EventModel and NonStandardTerms. A document attached to a
// client questionnaire (RM005 under an "RPZA_DOC" link) takes the format of
// the questionnaire's type, a CM010 questionnaire terminating its master
// agreement that of CM011; any other its own format. Without a product name
// the product is the events model, then the one its message type implies.
// A document without a row gets empty texts, OrderDescId -1 and no
// non-standard terms. A prefix other than fpml, fpmlext and kvbext raises
// "Неизвестный префикс <prefix>".
void ReadRpz2DocInfo(int docId, TRpz2DocInfo& info);

// The product fields of the info from its product name: the node name after
// the first ":", the namespace of the prefix before it, the type name.
void SplitRpz2ProductName(TRpz2DocInfo& info);

// What kind of report a CM001 acknowledgement answers.
enum TAnswerDocAnketaType {
    adatAny,
    adatTransfersAndExecution,
    adatTransfersAndExecutionEd,
    adatMarkToMarketValuation,
    adatMarkToMarketValuationEd
};

// The kind of report the document's stored message answers: the first of the
// four original-message paths found in it. A document without a stored
// message, or one that does not parse, gives adatAny. The work file (made
// unique in "TempDir") and its ".SGN" are deleted whatever happens.
TAnswerDocAnketaType GetAnswerDocAnketaType(int docId);
