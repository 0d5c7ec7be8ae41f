#include "updatelib/IsoPrintFormNames.h"

QString IsoPrintFormVersion(const QString& schemaVersion)
{
    // Only a whole trailing "0" component goes: removing every ".0" would turn
    // "1.05" into "15" and "2.10" into "21", names of other forms.
    QString version = schemaVersion;
    while (version.endsWith(QLatin1String(".0")))
        version.chop(2);
    return version;
}

QString IsoPrintFormResourceName(const QString& typeId, const QString& schemaVersion)
{
    return QStringLiteral("PRINT_FORM_") + typeId + QStringLiteral("_XSD_V") + IsoPrintFormVersion(schemaVersion);
}
