/*
 * Remembers, for one check run, the descriptor and variant pairs whose rules came up empty; both
 * public calls first compare run numbers and drop the set when a new run has begun.
 */
#include "editing/window/DescriptorRuleMemo.h"

#include "editing/checks/SyntaxChecker.h"

bool TDescriptorRuleMemo::NeedsEvaluation(int orderDescId, const QString& variant)
{
    FollowRun();
    return !FWithoutRules.contains(Key(orderDescId, variant));
}

void TDescriptorRuleMemo::Evaluated(int orderDescId, const QString& variant, bool rowsMet)
{
    FollowRun();
    if (rowsMet)
        FWithoutRules.remove(Key(orderDescId, variant));
    else
        FWithoutRules.insert(Key(orderDescId, variant));
}

QString TDescriptorRuleMemo::Key(int orderDescId, const QString& variant)
{
    // Descriptor 7 with an empty variant gives "7/1", the same key as with "1".
    const QString shown = variant.isEmpty() ? QStringLiteral("1") : variant.toLower();
    return QString::number(orderDescId) + QLatin1Char('/') + shown;
}

void TDescriptorRuleMemo::FollowRun()
{
    const quint64 run = OrderSyntaxChecker().RunNumber();
    if (FRunKnown && run == FRun)
        return;
    FRun = run;
    FRunKnown = true;
    FWithoutRules.clear();
}

TDescriptorRuleMemo& DescriptorRuleMemo()
{
    static TDescriptorRuleMemo memo;
    return memo;
}
