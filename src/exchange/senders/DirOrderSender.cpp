/*
 * Delivers packages by copying them into the export folder under hidden temporary names and
 * renaming them after the run's commit. Sending makes the copies and records a hand-over row for
 * each in the run's transaction; the action queued for after the commit renames the file and
 * forgets the row. If the run fails instead, RunRolledBack deletes the copies. Reconcile finishes
 * or removes what a stopped run left behind, judging by whether a row exists. Initialize must have
 * accepted the folder before files are sent.
 */
#include "exchange/senders/DirOrderSender.h"

#include "core/CrashPoint.h"
#include "core/data/DataSet.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "exchange/senders/SendAttempts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kExportDirParam = QStringLiteral("COMMFOLDERS_EXPORTDIR");
const QString kTemporarySuffix = QStringLiteral(".part");

// The session in a temporary file's name (".<name>.<session>.part"); 0 when none.
int SessionOf(const QString& temporary)
{
    // ".a.CRY.4711.part" loses its suffix, and the text after the last dot, "4711", gives 4711.
    // For ".a.part" that text is "a", which converts to 0.
    const QString stem = temporary.chopped(kTemporarySuffix.size());
    return stem.mid(stem.lastIndexOf(QLatin1Char('.')) + 1).toInt();
}

// Why a file could not take its name, in the user's words.
struct TRenameReason {
    int error;
    const char* text;
};
// A name held by a folder can be reported under different codes, hence the repeated text. Codes
// not listed here get the system's own message from RenameReason.
const TRenameReason kRenameReasons[] = {
    {EISDIR, "имя занято папкой"},
    {ENOTEMPTY, "имя занято папкой"},
    {EEXIST, "имя занято папкой"},
    {EACCES, "нет права записи в папку"},
    {EPERM, "нет права записи в папку"},
    {EROFS, "папка доступна только для чтения"},
    {ENOENT, "файл пакета или папка не найдены"},
    {ENOSPC, "нет места на диске"},
};

QString RenameReason(int error)
{
    for (const TRenameReason& row : kRenameReasons)
        if (row.error == error)
            return QString::fromUtf8(row.text);
    return QString::fromLocal8Bit(std::strerror(error));
}

// Gives the file its own name, replacing a file of that name (atomically: the
// depository sees the old file or the new one, never a part). Answers why it
// could not; empty when done.
QString PutInPlace(const QString& temporary, const QString& target)
{
    // QFile::rename would refuse an existing target, while std::rename replaces it. Both names lie
    // in the same folder, so the file never has to cross to another disk. The error number is read
    // at once, before another call can change it.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        return RenameReason(errno);
    return QString();
}

QString NotPlacedLine(const QString& package, const QString& folder, const QString& reason)
{
    return QStringLiteral("Пакет %1 не помещён в папку %2: %3. Его документы считаются отправленными; пакет будет "
                          "помещён в папку при следующей отправке")
        .arg(package, folder, reason);
}

} // namespace

TDirOrderSender::TDirOrderSender() : TOrderSender(TZeltTransportType::ttDir) {}

void TDirOrderSender::SetExportDir(const QString& value)
{
    // The trailing delimiter matters because paths are built by plain concatenation, FExportDir +
    // name.
    FExportDir = AddPathDelimiter(value);
}

void TDirOrderSender::LoadParams()
{
    TOrderSender::LoadParams();
    SetExportDir(ParamStore()->GetPBNS(kExportDirParam));
}

void TDirOrderSender::Initialize()
{
    TOrderSender::Initialize();
    if (FExportDir.isEmpty()) {
        LogMsgWarning(QStringLiteral("Не указана папка для исходящих документов"));
        throw EAbort(QString());
    }
    if (!QDir().mkpath(FExportDir))
        throw Exception(QStringLiteral("Не удалось создать папку для исходящих документов %1").arg(FExportDir));
}

void TDirOrderSender::PermanentSaveParams()
{
    ParamStore()->SetPBNS(kExportDirParam, FExportDir);
    ParamStore()->SetPersistent(kExportDirParam, true);
}

void TDirOrderSender::Sending(const QStringList& Files)
{
    TOrderSender::Sending(Files);
    FTemporaryFiles.clear();
    for (const QString& file : CryFiles(Files)) {
        const QString name = QFileInfo(file).fileName();
        THandOver handOver = RunHandOver(name);
        handOver.folder = FExportDir;
        handOver.tempName = TemporaryName(name, handOver.sessionPid);
        const QString temporary = FExportDir + handOver.tempName;
        // QFile::copy does not overwrite, so a leftover of the same name and session number would
        // make the copy fail.
        QFile::remove(temporary);
        if (!QFile::copy(file, temporary))
            throw Exception(QStringLiteral("Не удалось скопировать файл %1 в папку %2").arg(file, FExportDir));
        FTemporaryFiles << temporary;
        const int id = RecordHandOverInRun(handOver);
        FHandedOver = true;
        const QString target = FExportDir + name;
        // The names are captured by value, since the loop's variables are gone when the commit
        // comes; the sender itself must still exist then.
        ThreadTransaction().AfterCommit([this, id, name, temporary, target] {
            CrashPoint("send.committed");
            // The file now belongs to a committed run, so a later RunRolledBack must not find it
            // in the list and delete it.
            FTemporaryFiles.removeAll(temporary);
            // The hand-over's row stays for the next run's reconciliation.
            if (const QString reason = PutInPlace(temporary, target); !reason.isEmpty()) {
                DeliveryFailed(NotPlacedLine(name, FExportDir, reason));
                return;
            }
            // The row goes after the rename. A stop in between leaves a row without a temporary
            // file, which Reconcile forgets.
            ForgetHandOver(id);
        });
    }
}

void TDirOrderSender::RunRolledBack()
{
    for (const QString& file : FTemporaryFiles)
        QFile::remove(file);
    FTemporaryFiles.clear();
}

QString TDirOrderSender::TemporaryName(const QString& fileName, int sessionPid)
{
    return QStringLiteral(".%1.%2%3").arg(fileName).arg(sessionPid).arg(kTemporarySuffix);
}

void TDirOrderSender::Reconcile()
{
    TOrderSender::Reconcile();
    const QString channel = TransportTypeValue(FTransportType);
    const QList<THandOver> rows = HandOversOf(channel, FExportDir);
    // The names begin with a dot, so without the Hidden filter the search would miss them.
    const QStringList temporaries =
        QDir(FExportDir).entryList({QStringLiteral(".*") + kTemporarySuffix}, QDir::Files | QDir::Hidden);
    for (const QString& temporary : temporaries) {
        const int sessionPid = SessionOf(temporary);
        // That session may still be copying or about to rename. A name without a readable session
        // gives 0 and is treated as left over.
        if (sessionPid > 0 && HandOverInProgress(sessionPid))
            continue;
        // The row was written in the run's own transaction, so finding it proves that the run
        // committed and the file has to be delivered.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const THandOver& h) { return h.tempName == temporary; });
        if (row == rows.end()) {
            QFile::remove(FExportDir + temporary);
            LogMsg(QStringLiteral("Удалён файл %1 отправки, прерванной до её завершения").arg(temporary));
            continue;
        }
        if (const QString reason = PutInPlace(FExportDir + temporary, FExportDir + row->messageId);
            !reason.isEmpty()) {
            DeliveryFailed(NotPlacedLine(row->messageId, FExportDir, reason));
            continue;
        }
        LogStr(QStringLiteral("Пакет %1, отправка которого была прервана после её завершения, помещён в папку %2")
                   .arg(row->messageId, FExportDir));
    }
    // The rows of files put in place: by this reconciliation, or by their run
    // that was stopped before it forgot them.
    for (const THandOver& row : rows)
        if (!QFileInfo::exists(FExportDir + row.tempName) && !HandOverInProgress(row.sessionPid))
            ForgetHandOver(row.id);
}
