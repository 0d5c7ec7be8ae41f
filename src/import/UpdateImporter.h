#pragma once

#include "import/DocumentImporters.h"

#include <QDateTime>

// A received directory update (an XML file whose root element is "update",
// whatever its name): queued for the directory updater as an s_update_log
// row, with the session flag RECEIVE_DICT_UPDATER set. The file stays in
// the import journal's store.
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
