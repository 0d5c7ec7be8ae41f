/*
 * Converts a person's kind to its text and back through one pair of constants, so both directions
 * agree.
 */
#include "directories/requisites/PersonKinds.h"

namespace {

const QString kLegl = QStringLiteral("LEGL");
const QString kIndv = QStringLiteral("INDV");

} // namespace

TRegDocType StrToRegDocType(const QString& text)
{
    if (text == kLegl)
        return rdtLegl;
    if (text == kIndv)
        return rdtIndv;
    return rdtUnknow;
}

QString RegDocTypeToStr(TRegDocType kind)
{
    switch (kind) {
    case rdtLegl: return kLegl;
    case rdtIndv: return kIndv;
    // Named in place of a default label, so a compiler can warn about a kind added later.
    case rdtUnknow: break;
    }
    return QString();
}
