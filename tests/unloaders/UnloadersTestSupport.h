#pragma once

#include "../documents/DocumentsTestSupport.h"

#include "unloaders/CustomDocUnloader.h"
#include "unloaders/UnloaderCollection.h"

#include <QVector>

#include <functional>

// Stands in for the format classes that are not built yet: it keeps what the
// base keeps, writes "<class> <doc id> <transit id>" as its file and copies the
// rows of pg_based_info as its body.
class TTestUnloader : public TCustomDocUnloader
{
public:
    using TCustomDocUnloader::TCustomDocUnloader;

    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;
    void CopyBody(int sourceId, int destinationId) override;

    // Runs between keeping the ids and writing the file (a test's meeting point).
    static std::function<void()> BetweenSteps;
};

// The registration table of the program with every row made by TTestUnloader.
QVector<TUnloaderRegistration> TestRegistrations();
