/*
 * Collects the ids and checked target paths of a document's attachments first and then has
 * SaveStoredFile write each one.
 */
#include "documents/files/RepozitFiles.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/files/StoredFiles.h"

#include <utility>
#include <vector>

void SaveRepozitFiles(int docId, const QString& folder)
{
    const std::unique_ptr<TKVBQuery> files = OpenParamQuery(
        QStringLiteral("select f.file_id, f.file_name from doc_file as df join files as f on df.file_id = f.file_id "
                       "where df.doc_id = :P0 and df.relation_type = 'REPOZIT_FILE' order by f.file_id"),
        {docId});
    // Every name is checked before the first file is written.
    std::vector<std::pair<int, QString>> targets;
    for (files->First(); !files->Eof(); files->Next())
        targets.emplace_back(files->FBNI(QStringLiteral("file_id")),
                             StoredFileTarget(folder, files->FBNS(QStringLiteral("file_name"))));
    // Unpacked and with signatures. A failure here ends the loop and leaves the files already
    // written in the folder.
    for (const auto& [fileId, target] : targets)
        SaveStoredFile(fileId, target, true, true);
}
