/*
 * Works out, from plain values of one owner row, the tax type, the document kind, the residency
 * and birth date errors and the derived short name. The functions keep no state and touch no
 * dataset, so the order of calls doesn't matter. The two error functions return the text to show,
 * and an empty text means that the values pass.
 */
#include "directories/items/OwnerAnketRules.h"

#include "documents/reference/TextUtils.h"

namespace {

const QString kRussia = QStringLiteral("RU");

} // namespace

bool IsTaxNonResident(const QString& taxCategory)
{
    return taxCategory.trimmed() == QLatin1String(kTaxNonResident);
}

bool CorrespondenceRequired(const QString& receiver, const QString& postCountry, const QString& postAddress)
{
    // The texts are joined before trimming, so blanks alone count as nothing: " " and "  "
    // together still trim to an empty text.
    return !(receiver + postCountry + postAddress).trimmed().isEmpty();
}

QString OwnerTaxType(bool legalEntity, bool nonResident, const QString& current)
{
    if (!legalEntity)
        return nonResident ? QStringLiteral("6") : QStringLiteral("5");
    if (nonResident)
        return QStringLiteral("2");
    // A resident entity holding " 7 " keeps "7", trimmed; one left with "2" from a non-resident
    // status goes back to "1".
    const QString kept = current.trimmed();
    if (kept == QLatin1String("1") || kept == QLatin1String("7"))
        return kept;
    return QStringLiteral("1");
}

QString OwnerRegDocType(const QString& personType, const QString& individualType)
{
    const QString kind = personType.trimmed() == QLatin1String("INDV") ? individualType.trimmed() : personType.trimmed();
    if (kind == QLatin1String("LEGL") || kind == QLatin1String("INDV"))
        return kind;
    return QStringLiteral("MIXD");
}

QString ResidencyCountry(const QString& personType, const QString& regCountry, const QString& nationality)
{
    return (personType.trimmed() == QLatin1String("INDV") ? nationality : regCountry).trimmed();
}

QString TaxResidencyError(const QString& taxCategory, const QString& country, const QString& nonresidentType)
{
    const bool russian = country.trimmed() == kRussia;
    if (!IsTaxNonResident(taxCategory)) {
        // An empty country differs from RU as well, so a resident without one gets this error too.
        if (!russian)
            return QStringLiteral("Для налогового резидента указано гражданство / страна регистрации, отличная от RU");
    } else if (russian && nonresidentType.trimmed() != QLatin1String("00")) {
        return QStringLiteral("Для налогового нерезидента указано гражданство / страна регистрации RU");
    }
    return QString();
}

QString BirthDateError(const QDate& birthday, const QDate& today)
{
    if (!birthday.isValid())
        return QString();
    if (birthday > today)
        return QStringLiteral("Значение поля \"Дата рождения\" не может быть больше текущей даты.");
    // With today 10.05.2024 the limit is 10.05.1924: that birthday passes, 09.05.1924 gets the
    // warning.
    if (birthday < today.addMonths(-1200))
        return QStringLiteral("Возможно, значение поля \"Дата рождения\" указано неверно.");
    return QString();
}

QString DerivedShortName(bool legalEntity, const QString& fullName)
{
    return legalEntity ? AbbreviateLegalForms(fullName) : fullName;
}

bool ShortNameFollowsName(bool legalEntity, const QString& shortName, const QString& fullName)
{
    // The comparison is exact: one extra blank and the short name no longer follows.
    return shortName.isEmpty() || shortName == DerivedShortName(legalEntity, fullName);
}
