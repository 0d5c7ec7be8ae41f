#pragma once

#include <QString>

// Names of the print forms of ISO 20022 notification types.

// The version text of a notification schema as it appears in print-form names:
// a trailing ".0" minor is dropped ("1.0" gives "1", "3.0.0" gives "3"), any
// other text is kept as it is ("2.10", "1.05").
QString IsoPrintFormVersion(const QString& schemaVersion);
// "PRINT_FORM_<typeId>_XSD_V<IsoPrintFormVersion(schemaVersion)>".
QString IsoPrintFormResourceName(const QString& typeId, const QString& schemaVersion);
