#pragma once

#include "documents/reference/DatabaseServer.h"

#include <functional>

// What the size of the database means for the program at its start.
enum class TDatabaseSizeVerdict { Ok, Warn, Close };

// The verdict for a server edition and a size in MB: above the edition's
// limit the program closes, above its warning level the user is warned; both
// comparisons strict. An edition without a limit (the full server, which is
// what PostgreSQL counts as) is always Ok.
TDatabaseSizeVerdict DatabaseSizeVerdict(TDBSupportInMaxSize edition, int sizeMB);

// The size guard of the main window's show handler: the edition decides
// whether the size is read at all (readSizeMB is called only for an edition
// with a limit). Above the limit the user is told, the help page BIG_SIZE
// shown and false answered (the window closes); above the warning level the
// user is warned. True when the program goes on.
bool CheckDatabaseSize(TDBSupportInMaxSize edition, const std::function<int()>& readSizeMB);
