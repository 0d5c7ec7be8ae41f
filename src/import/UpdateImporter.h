#pragma once

#include "import/DocumentImporters.h"

#include <QDateTime>

class TXMLDocHelper;

// True when the loaded document is a directory update (root "update" in any case).
bool IsDirectoryUpdate(const TXMLDocHelper& xml);
// The update's release date, header/release_date as "dd.mm.yy hh:nn:ss" or a
// date alone read at 00:00:00; a missing or unreadable date raises.
QDateTime UpdateReleaseDate(TXMLDocHelper& xml);
// Marks, for the running program only, that a directory update came in.
void SetDictUpdateReceived();

// True when the receive run recorded a valid signature of the participant on
// the stored file (files.file_id), as it keeps the checks it made.
bool HasVerifiedSignature(int fileId, const QString& personCode);

// A received directory update (an XML file whose root element is "update",
// whatever its name): queued for the directory updater as an s_update_log
// row, with the session flag RECEIVE_DICT_UPDATER set. The file stays in
// the import journal's store. Only a file on which the receive run verified
// the depository's signature is registered; any other is refused in the
// receive protocol.
class TUpdateImporter : public TDocImporter
{
public:
    bool ItsMyDocs(TFileList& Files) override;
    void ImportDoc(TFileList& Files) override;
    QString GetDocTypeName() override;

private:
    int FUpdateNo = 1;
    QDateTime FReleaseDate;
};
