// Version 104: the registrar's processing-status message, the types of
// document information, the currency-control mark of transit documents and
// the counterparty column of the document lists (run again by the next minor
// version, with the same result).
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrarStatusAndCurrencyControl.h"

ZELT_VERSION_STEP(104)
{
    SetSchemaVersion(QStringLiteral("104"), true);
    UpdateRegistrarStatusAndCurrencyControl();
}
