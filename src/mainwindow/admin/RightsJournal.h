#pragma once

#include <QString>

class TAdmAction;

// One row of the administrator journal as the user, group and rights windows
// describe it: the type, the description, the changed object, the values
// before and after and whether the statement behind it succeeded.
struct TAdmEntry
{
    int typeId = 0;
    QString description;
    QString object;
    QString oldValue;
    QString newValue;
    bool ok = true;
};

// Writes the entry through the record (cleared first); the record, kept by
// the caller for the whole operation, holds the journal's own connection, so
// the rows stay whatever the main connection does next.
void WriteAdmEntry(TAdmAction& record, const TAdmEntry& entry);
