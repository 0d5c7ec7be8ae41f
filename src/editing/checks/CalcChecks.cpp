/*
 * Keeps a list of check procedures and rebuilds a component's checks with them. UpdateChecksOf
 * sets the order: old checks go first, so none is declared twice, and the marking comes last, when
 * all are declared.
 */
#include "editing/checks/CalcChecks.h"

int TCalcChecksList::Add(const TCalcChecksProc& proc)
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].CalcChecksProc.Code() == proc.Code())
            return int(i);
    FItems.push_back({proc});
    return int(FItems.size()) - 1;
}

void TCalcChecksList::Execute(ISetChecksInterface& component, const QStringList& fieldNames) const
{
    // A procedure may register others meanwhile: they run in this pass too.
    for (size_t i = 0; i < FItems.size(); ++i) {
        // A copy, because a procedure that registers another may make the vector reallocate during
        // the call; the size is read anew each round for the same reason.
        const TCalcChecksProc proc = FItems[i].CalcChecksProc;
        if (proc.IsSet())
            proc(component, fieldNames);
    }
}

bool CheckListContains(const QStringList& fieldNames, const QString& name)
{
    return fieldNames.isEmpty() || fieldNames.contains(name, Qt::CaseSensitive);
}

void CheckNamesGiven(const QStringList& fieldNames)
{
    for (const QString& name : fieldNames)
        if (name.isEmpty())
            throw ECalcChecksException(QStringLiteral("Пустое имя \"чека\""));
}

void UpdateChecksOf(ISetChecksInterface& component, const TCalcChecksList& procs, const QStringList& fieldNames)
{
    component.DeleteChecksOfFields(fieldNames);
    component.SetChecksForFields(fieldNames);
    procs.Execute(component, fieldNames);
    component.MarkEdits();
}
