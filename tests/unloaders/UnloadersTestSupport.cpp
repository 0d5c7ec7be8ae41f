/*
 * Gives the tests an unloader that writes its ids as text, and a table whose rows it makes.
 */
#include "UnloadersTestSupport.h"

#include "unloaders/UnloaderTable.h"

#include <QFile>

std::function<void()> TTestUnloader::BetweenSteps;

void TTestUnloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    // The base call stores the ids that the file text below is made of.
    TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
    // Calling an empty std::function would throw.
    if (BetweenSteps)
        BetweenSteps();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("cannot write ") + fileName);
    file.write(QStringLiteral("%1 %2 %3").arg(ClassName()).arg(FDocId).arg(FTranzitDocId).toUtf8());
}

void TTestUnloader::CopyBody(int sourceId, int destinationId)
{
    CopyTableRows(sourceId, destinationId, QStringLiteral("pg_based_info"), QStringLiteral("based_info_id"));
}

QVector<TUnloaderRegistration> TestRegistrations()
{
    // A copy, so the program's own table keeps its factories.
    QVector<TUnloaderRegistration> rows = UnloaderRegistrationTable();
    for (TUnloaderRegistration& row : rows)
        row.Factory = MakeUnloader<TTestUnloader>;
    return rows;
}
