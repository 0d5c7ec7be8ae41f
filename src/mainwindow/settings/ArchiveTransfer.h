#pragma once

#include "core/Exceptions.h"
#include "documents/reference/DatabaseServer.h"

#include <QList>
#include <QString>

#include <functional>

// Loading the stored bodies kept in the disk archive back into the database,
// and what the transfer and the database page measure of folders.

enum TDirectionFileMove { dfmBDToFile, dfmFileToBD };

// Progress: the count done, the number listed, the abort flag the handler may
// set, a text.
using TEventUnloadFile = std::function<void(int position, int total, bool& abort, const QString& text)>;
using TEventErrorFileNotFound = std::function<void(int fileId, bool& abort)>;
using TEventError = std::function<void(int fileId, const Exception& error, bool& abort)>;
using TGetArhFileName = std::function<void(int fileId, QString& path)>;

// The total size in bytes of every file under the folder and its sub-folders;
// 0 when the folder does not exist.
qint64 GetFolderSize(const QString& folder);
// Bytes as whole megabytes of 1024 × 1024, rounded.
unsigned BytesToMebibytes(qint64 bytes);

// The loader of the disk archive's bodies back into files_arh, on the calling
// thread's connection. It lives for one run; the disk files stay in place.
class TUnloadFilesDataBase
{
public:
    explicit TUnloadFilesDataBase(const QString& dirArhiv);

    const QString& DirArhiv() const { return FDirArhiv; }
    // The archive folder's size in MB, computed on first use and kept.
    unsigned ArhivSize();

    // Every row with move_hdd 'Y', in query order: its disk file into the
    // row's body and the row marked 'N'; progress for every tenth count from
    // 0. True when every listed body was loaded back; False when an event
    // stopped the run, the user declined the size warning, or a disk file was
    // missing (its id is then in MissingFileIds and in the program log) — the
    // bodies on disk are then still needed.
    bool Run();
    // The ids of the run whose disk file was missing.
    const QList<int>& MissingFileIds() const { return FMissing; }

    TEventUnloadFile OnEventProgressUnloadFile;
    TEventErrorFileNotFound OnEventFileNotFound;
    TEventError OnEventError;
    // The disk file of an id; the disk archive's naming when not set.
    TGetArhFileName GetArhFileName;

    // The server edition (the size warning concerns capped editions only),
    // the database's data size and the free space in MB; the server's when not set.
    TDBSupportInMaxSize Edition;
    std::function<int()> DatabaseSizeMB;
    std::function<qint64()> FreeSpaceMB;

private:
    // The capped editions' warning and the space check; False when the user declines.
    bool CheckRoom();
    void LoadOne(int fileId, bool& abort);

    QString FDirArhiv;
    unsigned FArhivSize = 0;
    bool FCalcArhivSize = false;
    QList<int> FMissing;
};
