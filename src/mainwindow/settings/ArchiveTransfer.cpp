/*
 * Moves file bodies from the disk archive back into files_arh and measures folders for the size
 * checks. Run first lets CheckRoom compare the database, the archive and the free disk space, then
 * lists the marked rows and passes them one by one to LoadOne. Handlers steer the run through a
 * shared abort flag, which is tested after the progress call and after each row. Files not found
 * are gathered in FMissing and make the run answer false at the end.
 */
#include "mainwindow/settings/ArchiveTransfer.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "documents/files/DiskArchive.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>

namespace {

// Past this the capped edition's database would reach its limit of 4 GB.
constexpr int kExpressCriticalMB = 3584;

} // namespace

qint64 GetFolderSize(const QString& folder)
{
    qint64 size = 0;
    // Hidden and system files are counted too. Linked sub-folders are not entered, because the
    // iterator is not told to follow links.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

unsigned BytesToMebibytes(qint64 bytes)
{
    // Rounds to the nearest whole number, halves upwards: 1572864 bytes are 1.5 and give 2, while
    // 500000 bytes give 0.
    return unsigned(std::llround(double(bytes) / (1024.0 * 1024.0)));
}

TUnloadFilesDataBase::TUnloadFilesDataBase(const QString& dirArhiv)
    : Edition(GetDBSupportInMaxSize())
    , FDirArhiv(dirArhiv)
{
}

unsigned TUnloadFilesDataBase::ArhivSize()
{
    // A separate flag marks the size as computed, since 0 is a valid result for an empty folder
    // and must not cause another walk through it.
    if (!FCalcArhivSize) {
        FArhivSize = BytesToMebibytes(GetFolderSize(FDirArhiv));
        FCalcArhivSize = true;
    }
    return FArhivSize;
}

bool TUnloadFilesDataBase::CheckRoom()
{
    // For other editions neither the size nor the free space is checked, and the folder is not
    // measured.
    if (Edition != dbssMSDE && Edition != dbssSQLExpress && Edition != dbssSQLExpress2008R2)
        return true;
    const int dataMB = DatabaseSizeMB ? DatabaseSizeMB() : GetDatabaseSizeMB(ThreadDU().prior());
    const qint64 freeMB =
        FreeSpaceMB ? FreeSpaceMB() : QStorageInfo(FDirArhiv).bytesAvailable() / (1024 * 1024);
    LogMsg(QStringLiteral("Размер файлов БД - [%1] ; Архива файлов - [%2] ; Свободное место на диске - [%3]")
               .arg(dataMB)
               .arg(ArhivSize())
               .arg(freeMB));
    // The sum is made in 64 bits. A database of 3000 MB and an archive of 600 MB give 3600, which
    // is over 3584 and brings the question; 584 MB of archive would just pass.
    if (qint64(dataMB) + ArhivSize() > kExpressCriticalMB
        && GetMessageService()->ShowMessage(
               TMessageKind::YesNo, QStringLiteral("Предупреждение"),
               QStringLiteral("SQL Express не поддерживает базы данных размером более 4 Гб. После загрузки файлов в БД "
                              "она достигнет критического размера. Продолжить загрузку файлов?"),
               MB_YESNO | MB_ICONWARNING, nullptr)
               != IDYES)
        return false;
    // Asks for 30 per cent more than the archive's size: 1000 MB need 1300 MB free. Too little
    // space throws before any row is touched, and outside the loop's handler, so OnEventError is
    // not called for it.
    const double needed = ArhivSize() * 1.3;
    LogMsg(QStringLiteral("Расчетное место для переноса файлов БД - [%1] ").arg(needed, 0, 'f', 6));
    if (needed > double(freeMB))
        throw Exception(QStringLiteral(
            "Недостаточно дискового пространства для копирования файлов в базу данных. Файлы не будут перемещены. \n\r"
            "Рекомендуется создать базу данных на другом диске и повторить процесс миграции сначала"));
    return true;
}

void TUnloadFilesDataBase::LoadOne(int fileId, bool& abort)
{
    // The mark is read again because the list of ids was made before the loop, and a row may have
    // lost its mark since.
    const QString moveHdd = GetParamValue(QStringLiteral("select move_hdd from files_arh where file_id = :P0"),
                                          {fileId}, {ftInteger})
                                .toString();
    if (moveHdd != QLatin1String("Y"))
        return;
    QString path;
    if (GetArhFileName)
        GetArhFileName(fileId, path);
    else
        path = GetDiskArchiveFileName(fileId);
    QFile file(path);
    if (!file.exists()) {
        // The row keeps its 'Y' and its body is still looked for on disk. A missing file is noted
        // and is not an exception, so the run goes on unless the handler sets abort.
        FMissing << fileId;
        if (OnEventFileNotFound)
            OnEventFileNotFound(fileId, abort);
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    const QByteArray body = file.readAll();
    // The body and its mark change together: a row is either loaded or still on disk.
    ExecParamSQL(QStringLiteral("update files_arh set file_body = :P0, move_hdd = 'N' where file_id = :P1"),
                 {body, fileId}, {ftBlob, ftInteger});
}

bool TUnloadFilesDataBase::Run()
{
    FMissing.clear();
    if (!CheckRoom())
        return false;
    // The ids are collected first and the query is released at the end of the block, so no cursor
    // is open on files_arh while its rows are updated.
    QList<int> ids;
    {
        const std::unique_ptr<TKVBQuery> query =
            OpenParamQuery(QStringLiteral("select file_id from files_arh where move_hdd='Y' order by file_id"), {});
        for (query->First(); !query->Eof(); query->Next())
            ids << query->FBNI(QStringLiteral("file_id"));
    }
    bool abort = false;
    for (int count = 0; count < ids.size(); ++count) {
        const int fileId = ids.at(count);
        // With 25 ids the handler is called at 0, 10 and 20; there is no closing call at 25.
        if (count % 10 == 0 && OnEventProgressUnloadFile)
            OnEventProgressUnloadFile(count, int(ids.size()), abort, QString());
        if (abort)
            return false;
        try {
            LoadOne(fileId, abort);
        } catch (const Exception& e) {
            // Without an error handler the first failure ends the run with its exception. With
            // one, the run goes on to the next id unless the handler sets abort.
            if (!OnEventError)
                throw;
            OnEventError(fileId, e, abort);
        }
        if (abort)
            return false;
    }
    if (!FMissing.isEmpty()) {
        QStringList missing;
        for (const int id : FMissing)
            missing << QString::number(id);
        LogMsg(QStringLiteral("Не найдены файлы дискового архива для file_id: %1; они остаются на диске")
                   .arg(missing.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}
