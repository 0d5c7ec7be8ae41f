#pragma once

#include <QSet>
#include <QString>

// What a check run has learnt of the descriptors' field rules (table
// order_checks): which descriptor and variant have no rules at all, so that
// the other pages of the document do not ask again. It is keyed by descriptor
// and variant, so a page with another variant still gets its rules checked,
// and it forgets everything when a new check run begins (BeginChecking).
class TDescriptorRuleMemo
{
public:
    // False only when, in this check run, the descriptor's rules of the
    // variant (letter case does not count; empty is "1") were found empty.
    bool NeedsEvaluation(int orderDescId, const QString& variant);
    // Records what an evaluation met.
    void Evaluated(int orderDescId, const QString& variant, bool rowsMet);

private:
    static QString Key(int orderDescId, const QString& variant);
    // Forgets what an earlier check run learnt.
    void FollowRun();

    quint64 FRun = 0;
    bool FRunKnown = false;
    QSet<QString> FWithoutRules;
};

// The memo of the main thread's check runs.
TDescriptorRuleMemo& DescriptorRuleMemo();
