#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// The path of the table of that name (case ignored) among the entries unpacked
// into the folder; empty when none is there, or when it is reached only through
// an unsafe name or a link leading outside the folder.
QString UnpackedTable(const QString& folder, const QStringList& entries, const QString& name);

// The archive of a received list of sent documents, written as doc_list.zip
// into a folder made for this check alone (MakeRunFolder: below the temporary
// folder, or the user's runtime folder when none is set) and extracted into its
// folder "unzip". An entry that would reach outside the folder (an absolute
// name, "..", a link) is refused before anything is extracted. On destruction,
// whatever happened, the check's folder goes with all it holds; nothing else
// in the temporary folder is read or deleted.
class TReceivedListArchive
{
public:
    // Writes the stored file (as stored, with its signature) and extracts it;
    // raises on failure, after the clean-up. tempDir: the TempDir setting.
    TReceivedListArchive(int fileId, const QString& tempDir);
    ~TReceivedListArchive();
    TReceivedListArchive(const TReceivedListArchive&) = delete;
    TReceivedListArchive& operator=(const TReceivedListArchive&) = delete;

    // The path of the extracted table of that name (case ignored), empty when
    // the archive brought none.
    QString Table(const QString& name) const;

private:
    void CleanUp();

    std::unique_ptr<QTemporaryDir> m_run;
    QString m_folder;
    QStringList m_entries;
};
