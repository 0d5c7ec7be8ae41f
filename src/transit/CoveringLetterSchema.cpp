/*
 * Reads the letter's schema from Qt resources, registered first so static linking keeps them.
 */
#include "transit/CoveringLetterSchema.h"

#include <QFile>

QByteArray CoveringLetterSchema()
{
    Q_INIT_RESOURCE(transit);
    QFile schema(QStringLiteral(":/transit/COVERING_LETTER"));
    schema.open(QIODevice::ReadOnly);
    return schema.readAll();
}
