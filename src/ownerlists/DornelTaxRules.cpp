/*
 * Decides by a small table whether a taxpayer category fits an owner's kind and residence, and
 * words the error for one that does not. Both functions derive residence through the same helper,
 * so the verdict and the message cannot disagree about it.
 */
#include "ownerlists/DornelTaxRules.h"

#include <QStringList>

namespace {

struct TCategoryRule
{
    const char* kind;
    bool resident;
    QStringList categories;
};

// Only "2" means non-resident, so a blank or unknown status is judged as resident.
bool Resident(const QString& taxStatus)
{
    return taxStatus.trimmed() != QLatin1String("2");
}

} // namespace

bool DornelTaxCategorySuits(const QString& kind, const QString& taxStatus, const QString& category)
{
    static const TCategoryRule rules[] = {
        {"LEGL", true, {QStringLiteral("1"), QStringLiteral("7")}},
        {"LEGL", false, {QStringLiteral("2")}},
        {"INDV", true, {QStringLiteral("5")}},
        {"INDV", false, {QStringLiteral("6")}},
    };
    const QString code = category.trimmed();
    if (code.isEmpty())
        return true;
    // The first rule that matches both kind and residence decides. For "LEGL" with status "2" that
    // is the second rule, which accepts "2" and refuses "1". A kind without a rule falls through
    // to true.
    for (const TCategoryRule& rule : rules)
        if (kind.trimmed() == QLatin1String(rule.kind) && Resident(taxStatus) == rule.resident)
            return rule.categories.contains(code);
    return true;
}

QString DornelTaxCategoryError(const QString& taxStatus)
{
    return QStringLiteral("Заполнение поля \"Категория налогоплательщика\" не соотвествует указанному "
                          "\"Статусу налогоплательщика\" ") +
           (Resident(taxStatus) ? QStringLiteral("Налоговый резидент") : QStringLiteral("Налоговый нерезидент"));
}
