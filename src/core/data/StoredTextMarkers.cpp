/*
 * Decides whether a stored text is nothing but the marker, by trimming it and comparing exactly.
 */
#include "core/data/StoredTextMarkers.h"

#include <QLatin1String>
#include <QString>

bool IsCatalogTextNotWritten(QStringView text)
{
    return text.trimmed() == QLatin1String(kCatalogTextNotWritten);
}

bool IsCatalogTextNotWritten(QByteArrayView bytes)
{
    return bytes.trimmed() == QByteArrayView(kCatalogTextNotWritten);
}
