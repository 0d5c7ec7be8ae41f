/*
 * Fills the caller's journal record from one entry and writes it; clearing first keeps values of
 * the previous entry out of this one.
 */
#include "mainwindow/admin/RightsJournal.h"

#include "mainwindow/admin/AdmAction.h"

void WriteAdmEntry(TAdmAction& record, const TAdmEntry& entry)
{
    record.Clear();
    record.SetTypeID(entry.typeId);
    record.SetDescription(entry.description);
    record.SetActionObject(entry.object);
    record.SetOldValue(entry.oldValue);
    record.SetNewValue(entry.newValue);
    record.SetActionResult(entry.ok ? QStringLiteral("Y") : QStringLiteral("N"));
    record.Write();
}
