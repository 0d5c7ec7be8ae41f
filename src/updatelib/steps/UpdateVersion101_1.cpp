// Version 101.1: the database objects would be gathered under one owner.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(101, 1)
{
    SetSchemaVersion(QStringLiteral("101.1"), true);
    // Tables, views and routines already live together in the database's own
    // schema, so there is nothing to move under another owner.
    LogLine(QStringLiteral("Перенос объектов базы данных к владельцу dbo не требуется: все объекты уже находятся в схеме "
                           "базы данных."));
}
