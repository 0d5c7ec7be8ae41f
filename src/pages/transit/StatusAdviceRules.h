#pragma once

#include "editing/frames/OrderDocBaseRules.h"

#include <QString>

// The rules of the status processing advice and of its reasons over plain
// values: which of the two forms of the status (a code of the dictionary or
// an extended text) is asked for, and the same pair in a reason.

// How the status code and the extended status are checked.
struct TStatusPairChecks
{
    bool codeRequired = false;
    bool extendedRequired = false;
    bool codeDisabled = false;
    bool extendedDisabled = false;
};
// Neither filled: both asked for. One filled: it is required and the other
// closed. Both filled (a stored or received row): both stay open and
// required, so the user can clear the one that does not belong; closing both
// would lock the row in a state its own check refuses.
TStatusPairChecks StatusPairChecks(const QString& code, const QString& extended);

// How a reason's code and extended text are checked: the one filled closes
// the other; both filled leave both open; a reason with neither is accepted.
struct TReasonPairChecks
{
    bool codeDisabled = false;
    bool extendedDisabled = false;
};
TReasonPairChecks ReasonPairChecks(const QString& code, const QString& extended);

// The reasons of a document with each reason's text from the dictionary
// "RECO" of the document's version and schema type (empty for a code the
// dictionary does not hold); all three values bound.
TBoundSql StatusReasonsSql(int tranzitDocId, const QString& version, const QString& schemaType);
// The text of one reason code in that dictionary.
TBoundSql ReasonNameSql(const QString& code, const QString& version, const QString& schemaType);
