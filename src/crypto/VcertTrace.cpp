/*
 * Fills the format and hands the line on as the argument of "%s", so percent signs in it are not
 * formatted twice; on EConvertError the raw format is traced.
 */
#include "crypto/VcertTrace.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"

void VcertTrace(int level, const QString& format, const QVariantList& args)
{
    QString line;
    try {
        line = FormatText(format, args);
    } catch (const EConvertError&) {
        line = QStringLiteral("Ошибка форматирования: ") + format;
    }
    TraceFmt(QStringLiteral("VCERT"), level, QStringLiteral("VcertWrapper"), QString(), {line}, QStringLiteral("%s"));
}
