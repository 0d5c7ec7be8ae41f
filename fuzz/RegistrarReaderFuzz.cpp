// The registrar document readers: a file from a registrar read into a new
// transit document's body and detail rows by the reader the first byte picks
// (see RegistrarReaderFeed.h). The readers write each block as they read it,
// and read back rows they wrote, so they run on a real database: a copy of
// the program's database at the current version, named by ZELT_FUZZ_PGHOST,
// ZELT_FUZZ_PGPORT, ZELT_FUZZ_PGUSER and ZELT_FUZZ_DATABASE. Every input is
// rolled back. The normal build replays the corpus in a database test instead
// (tests/unloaders), on the test run's database.

#include "FuzzSupport.h"
#include "RegistrarReaderFeed.h"

#include "core/data/DU.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace {

void OpenDatabase()
{
    static TDU* const module = [] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("fuzz"));
        db.setHostName(qEnvironmentVariable("ZELT_FUZZ_PGHOST"));
        db.setPort(qEnvironmentVariableIntValue("ZELT_FUZZ_PGPORT"));
        db.setUserName(qEnvironmentVariable("ZELT_FUZZ_PGUSER"));
        db.setDatabaseName(qEnvironmentVariable("ZELT_FUZZ_DATABASE"));
        if (db.databaseName().isEmpty() || !db.open())
            fuzz::Fail(QStringLiteral("no database to read into (ZELT_FUZZ_*): ") + db.lastError().text());
        auto* made = new TDU(db);
        made->CreateDBObjects();
        return made;
    }();
    DU = module;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OpenDatabase();
    static const QString file = [] {
        const QString folder = fuzz::ProcessFolder() + QStringLiteral("/registrar");
        fuzz::EmptyFolder(folder);
        return folder + QStringLiteral("/in.xml");
    }();
    fuzz::FeedRegistrarReader(fuzz::Bytes(data, size), file);
    return 0;
}
