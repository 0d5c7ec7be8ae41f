#pragma once

#include <QString>
#include <QStringList>

// The archive of a received list of sent documents, written as doc_list.zip
// into the working folder and extracted into its folder "unzip" (made when
// missing, files there overwritten). An entry that would reach outside the
// folder (an absolute name, "..", a link) is refused before anything is
// extracted. On destruction, whatever happened, the entries are deleted from
// the folder, then doc_list.zip with its signature; a name that would lead
// outside the folder is never deleted.
class TReceivedListArchive
{
public:
    // Writes the stored file (as stored, with its signature) and extracts it;
    // raises on failure, after the clean-up.
    TReceivedListArchive(int fileId, const QString& workFolder);
    ~TReceivedListArchive();
    TReceivedListArchive(const TReceivedListArchive&) = delete;
    TReceivedListArchive& operator=(const TReceivedListArchive&) = delete;

    // The path of the extracted table of that name (case ignored), empty when
    // the archive brought none.
    QString Table(const QString& name) const;

private:
    void CleanUp();
    void DeleteEntry(const QString& entryName) const;

    QString m_archive;
    QString m_folder;
    QStringList m_entries;
};
