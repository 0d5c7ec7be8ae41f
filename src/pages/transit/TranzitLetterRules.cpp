/*
 * Sorts a covering letter into its package slot by direction and delivery time, and derives from
 * the slot the file name offered for saving.
 */
#include "pages/transit/TranzitLetterRules.h"

TLetterSlot LetterSlot(const QString& state, bool hasDeliveryTime)
{
    if (state == QLatin1String("KVB_TO_RECIP") || state == QLatin1String("ORIG_TO_KVB"))
        return TLetterSlot::Package;
    if (state == QLatin1String("KVB_TO_ORIG") && !hasDeliveryTime)
        return TLetterSlot::DepositoryNotice;
    // KVB_TO_ORIG without a time has already returned above; RECIP_TO_KVB without one falls
    // through to None.
    if ((state == QLatin1String("KVB_TO_ORIG") || state == QLatin1String("RECIP_TO_KVB")) && hasDeliveryTime)
        return TLetterSlot::RecipientNotice;
    return TLetterSlot::None;
}

bool ShowsPackageGrid(int orderDescId)
{
    return orderDescId >= 85 && orderDescId <= 87;
}

QString LetterSaveName(TLetterSlot slot, const QString& packageFileName)
{
    switch (slot) {
    case TLetterSlot::Package: return packageFileName;
    case TLetterSlot::DepositoryNotice:
    case TLetterSlot::RecipientNotice: return QStringLiteral("Winf.xml");
    case TLetterSlot::None: break;
    }
    return QString();
}
