#include "ImportTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "documents/files/StoredFiles.h"
#include "exchange/receivers/ImportJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ImporterTest::Received(const QString& name, const QByteArray& body)
{
    return received.write(name, body);
}

TFileList ImporterTest::Journaled(const QStringList& paths)
{
    const int importId = ImportJournal::StartImport(userId);
    TFileList files;
    files.PackageID = ImportJournal::AddPackage(importId);
    for (const QString& path : paths) {
        const bool signedFile = QFileInfo::exists(ExistingSignFileName(path));
        const int fileId = AddToFiles(path, QStringLiteral("IMP_DOC"), signedFile, true);
        files.Add(path);
        files.IDs(files.Count() - 1) = TIDs{fileId, ImportJournal::AddFile(files.PackageID, fileId)};
    }
    return files;
}

void ImporterTest::Import(TDocImporter& importer, TFileList& files)
{
    importer.SetDocReceiver(&receiver);
    importer.ImportDoc(files);
    EXPECT_EQ(receiver.PerformQueuedFiles(), QStringList());
}

std::vector<TImporterRow> TableWithFakes(const QList<int>& rows, std::function<bool(TFileList&)> accepts)
{
    std::vector<TImporterRow> table = ImporterTable();
    for (int row : rows)
        table[size_t(row - 1)].Make = [row, accepts] {
            return std::unique_ptr<TDocImporter>(std::make_unique<TFakeDocImporter>(row, accepts));
        };
    return table;
}
