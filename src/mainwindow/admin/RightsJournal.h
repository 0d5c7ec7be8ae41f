#pragma once

#include <QString>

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

// Writes the entry through the journal record (on the journal's own
// connection, so that it survives whatever the main connection does next).
void WriteAdmEntry(const TAdmEntry& entry);
