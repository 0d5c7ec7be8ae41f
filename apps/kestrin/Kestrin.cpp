// Entry of the update library. The version steps and their engine are not
// built yet, so the entry refuses every request rather than report success.
#include <QSqlDatabase>

extern "C" __attribute__((visibility("default")))
bool UpdateVersion(const char* targetVersion, const char* currentVersion, QSqlDatabase* connection)
{
    (void)targetVersion;
    (void)currentVersion;
    (void)connection;
    return false;
}
