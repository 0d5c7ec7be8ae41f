#pragma once

#include <QString>

// Whether an issuer's taxpayer category suits the owner's kind ("LEGL",
// "INDV") and tax status ("2" non-resident, anything else resident): a
// resident legal entity "1" or "7", a non-resident one "2", a resident
// individual "5", a non-resident one "6". An empty category and any other
// kind are not checked.
bool DornelTaxCategorySuits(const QString& kind, const QString& taxStatus, const QString& category);

// The error of a category that does not suit the tax status.
QString DornelTaxCategoryError(const QString& taxStatus);
