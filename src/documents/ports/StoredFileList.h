#pragma once

#include <QList>
#include <QString>

// A file written from the store for exchange: its full path and the files
// row it came from (0: none).
struct TStoredFileEntry {
    QString path;
    int fileId = 0;
};
using TStoredFileList = QList<TStoredFileEntry>;
