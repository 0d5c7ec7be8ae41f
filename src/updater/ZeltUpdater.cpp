/*
 * Unpacks a ZIP archive, by default the tail of the running program's own file, and replaces the
 * installed program, library and manuals with its contents. Run builds one updater, which reads
 * the switches, shows the splash unless silent, and calls update; that finds and checks the
 * folder, unpacks into tmp and copies file by file. Failures travel as exceptions up to run, which
 * turns them into a message or, in silent mode, an exit code. The environment supplies the
 * arguments, payload writer, process check and folder dialog, so these can be swapped without
 * touching the sequence.
 */
#include "updater/ZeltUpdater.h"

#include "core/MsgDialogs.h"
#include "core/files/ZipUtils.h"
#include "core/settings/Registry.h"
#include "core/startup/InstallationPath.h"
#include "core/text/FormatText.h"
#include "updater/FormLogo.h"
#include "updater/ZeltUpdateConst.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kProduct = QStringLiteral("ПО \"Талв\"");

QString format(const QString& text, const QVariantList& args)
{
    return FormatText(text, args);
}

QString pathIn(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

bool fileExists(const QString& folder, const QString& name)
{
    return QFileInfo(pathIn(folder, name)).isFile();
}

// Octal 755: the owner may also write, everyone may read and execute. Documents below get 644,
// without the execute bits.
constexpr QFile::Permissions kProgramPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                   | QFile::ExeOther;
constexpr QFile::Permissions kDocumentPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// Copies the file over the target. The copy is written beside the target and
// renamed over it, so that a failed copy leaves the old file whole and a
// running program keeps the file it was started from.
bool copyReplacing(const QString& source, const QString& target, QFile::Permissions permissions)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    // Any return before commit destroys the QSaveFile uncommitted, which discards the partial copy
    // and leaves the target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    if (!out.commit())
        return false;
    // Set last, because the permissions belong to the file that commit has just put in place. A
    // failure here reports false although the new content is already there.
    return QFile::setPermissions(target, permissions);
}

// Empties the updater's temporary folder, so that nothing of an earlier run can
// stand in for a file that the archive failed to deliver.
void clearFolder(const QString& folder)
{
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link to a folder is removed as a link; following it would empty a folder outside tmp.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

quint32 readLe32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    // Each byte is widened to unsigned before the shift, so a high byte of 0x80 or more cannot
    // overflow a signed int. Bytes 50 4B 05 06 give 0x06054B50.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 readLe16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// Where the ZIP archive appended to the file begins; -1 when none is appended.
// The archive's end record closes the file; its central directory's size and
// offset (counted from the archive's start) give the start.
qint64 appendedArchiveStart(QFile& file)
{
    const qint64 size = file.size();
    // The end record has 22 fixed bytes and a comment of at most 65535, so it must begin within
    // this tail. A file shorter than 22 bytes cannot hold one.
    const qint64 tailSize = std::min<qint64>(size, 22 + 0xFFFF);
    if (tailSize < 22 || !file.seek(size - tailSize))
        return -1;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return -1;
    // Searches backwards from the last place where a whole record fits, which also keeps the
    // fixed-offset reads below inside the tail.
    for (qsizetype at = tail.size() - 22; at >= 0; --at) {
        if (tail.at(at) != 'P' || tail.at(at + 1) != 'K' || tail.at(at + 2) != 5 || tail.at(at + 3) != 6)
            continue;
        // The signature may also occur by chance in other data; a record counts only if its
        // comment length, at offset 20, ends exactly at the end of the file.
        if (at + 22 + readLe16(tail, at + 20) != tail.size())
            continue;
        const qint64 endRecord = size - tailSize + at;
        // The directory lies directly before the end record, and its stored offset counts from the
        // archive's start. With the end record at 10000, a directory size of 300 and an offset of
        // 4700, the archive starts at 5000.
        const qint64 start = endRecord - qint64(readLe32(tail, at + 12)) - qint64(readLe32(tail, at + 16));
        // The computed start must carry a local file header. An archive without entries has none,
        // so it is reported as -1 too.
        if (start < 0 || !file.seek(start) || file.read(4) != QByteArray("PK\x03\x04", 4))
            return -1;
        return start;
    }
    return -1;
}

QString browseWithDialog(QWidget* owner, const QString& initialFolder)
{
    const std::unique_ptr<QFileDialog> dialog = CreateFolderDialog(owner, initialFolder);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

} // namespace

std::unique_ptr<QFileDialog> CreateFolderDialog(QWidget* owner, const QString& initialFolder)
{
    auto dialog = std::make_unique<QFileDialog>(owner, QStringLiteral("Обновление ПО \"Талв\""), initialFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The files are shown beside the folders, so that the user sees the workstation.
    dialog->setOption(QFileDialog::ShowDirsOnly, false);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Выберите папку, в которую установлен ПО \"Талв\""));
    return dialog;
}

// Exactly one leading character is dropped before the comparison: "-silent" and "/SILENT" match
// "silent", while "--silent" leaves "-silent" and does not. A lone "-" or "/" is skipped.
bool HasUpdaterSwitch(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments) {
        if (argument.size() < 2 || (argument.at(0) != QLatin1Char('-') && argument.at(0) != QLatin1Char('/')))
            continue;
        if (argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString UpdaterUsageText(const QString& programFileName)
{
    // Only the last extension is cut: "/opt/setup.v2.bin" appears as "SETUP.V2".
    return format(QStringLiteral("Утилита производит обновление ПО \"Талв\".\r\nПараметры запуска:\r\n  %s "
                                 "[/silent]\r\n    silent\tЗапуск в автоматическом режиме."),
                  {QFileInfo(programFileName).completeBaseName().toUpper()});
}

bool IsWorkstationProcessRunning()
{
    const QString name = WorkstationFileName();
    // Linux adds this suffix to the link target once the running file has been unlinked or renamed
    // over, as copyReplacing does, so a workstation started before an update is still recognised.
    const QString deleted = name + QStringLiteral(" (deleted)");
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool isNumber = false;
        pid.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        // The link is empty for processes whose executable cannot be read, such as kernel threads
        // or those of another user; they are passed over and do not count as running.
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (target.isEmpty())
            continue;
        const QString file = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (file == name || file == deleted)
            return true;
    }
    return false;
}

void WriteAppendedArchive(const QString& programFileName, const QString& targetFileName)
{
    QFile program(programFileName);
    if (!program.open(QIODevice::ReadOnly))
        throw EZeltUpdateError(format(QStringLiteral("Не удалось прочитать файл %s"), {programFileName}));
    const qint64 start = appendedArchiveStart(program);
    QSaveFile target(targetFileName);
    if (!target.open(QIODevice::WriteOnly))
        throw EZeltUpdateError(format(QStringLiteral("Не удалось создать файл %s"), {targetFileName}));
    // With no archive found the loop is skipped and the commit below still produces an empty
    // target. Copying runs from the start to the end of the program file in pieces of up to 1 MiB.
    if (start >= 0 && program.seek(start)) {
        while (!program.atEnd()) {
            const QByteArray chunk = program.read(1 << 20);
            // An empty chunk before the end means a read error. Throwing here drops the
            // uncommitted target, so no truncated archive appears under its name.
            if (chunk.isEmpty() || target.write(chunk) != chunk.size())
                throw EZeltUpdateError(format(QStringLiteral("Не удалось создать файл %s"), {targetFileName}));
        }
    }
    if (!target.commit())
        throw EZeltUpdateError(format(QStringLiteral("Не удалось создать файл %s"), {targetFileName}));
}

TZeltUpdateEnvironment TZeltUpdateEnvironment::Default()
{
    TZeltUpdateEnvironment e;
    e.Arguments = QCoreApplication::arguments().mid(1);
    e.ProgramFileName = QCoreApplication::applicationFilePath();
    // The closure captures its own copy of the path, so it stays valid after the environment is
    // moved or copied.
    const QString program = e.ProgramFileName;
    e.WritePayload = [program](const QString& fileName) { WriteAppendedArchive(program, fileName); };
    e.WorkstationRunning = &IsWorkstationProcessRunning;
    e.BrowseForFolder = &browseWithDialog;
    return e;
}

TZeltUpdater::TZeltUpdater(TZeltUpdateEnvironment environment) : FEnvironment(std::move(environment))
{
    // Must precede the creation of the splash form, whose constructor takes its window title from
    // ApplicationTitle().
    SetApplicationTitle(QStringLiteral("Установка ПО \"Талв\""));
}

// Defined here because the header only forward-declares TfrmLogo, and the unique_ptr needs the
// complete type to delete it.
TZeltUpdater::~TZeltUpdater() = default;

int TZeltUpdater::Run(TZeltUpdateEnvironment environment)
{
    TZeltUpdater updater(std::move(environment));
    return updater.run();
}

int TZeltUpdater::run()
{
    try {
        // Help wins over every other switch: nothing is installed, even if "silent" is given as
        // well.
        if (HasUpdaterSwitch(FEnvironment.Arguments, QStringLiteral("?"))
            || HasUpdaterSwitch(FEnvironment.Arguments, QStringLiteral("help"))) {
            MsgBox(UpdaterUsageText(FEnvironment.ProgramFileName), nullptr, MB_OK | MB_ICONINFORMATION);
            return 0;
        }
        FSilentRun = HasUpdaterSwitch(FEnvironment.Arguments, QStringLiteral("silent"));
        if (!FSilentRun) {
            FLogoForm = std::make_unique<TfrmLogo>();
            FLogoForm->show();
            FLogoForm->SlowlyShow(FEnvironment.FadeStepDelayMs);
        }
        update();
    } catch (const std::exception& e) {
        // Silent mode shows no message, so the exit code is the only sign of failure. In dialog
        // mode the user has seen the message and the code stays 0, as it does after a cancel.
        if (FSilentRun)
            return 1;
        // The project's own exceptions hold a QString message; for others only the narrow what()
        // text is available.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MsgBox(ex ? ex->message() : QString::fromLocal8Bit(e.what()), nullptr, MB_OK | MB_ICONWARNING);
    }
    return 0;
}

QString TZeltUpdater::installationFolder()
{
    QString folder;
    {
        // The inner block closes the registry key before any dialog can open.
        TRegistry registry(TRootKey::HKEY_LOCAL_MACHINE);
        if (registry.OpenKeyReadOnly(ZeltAppPathKey()))
            folder = registry.ReadString(QStringLiteral("Path"));
    }
    // Silent mode cannot ask, so the registered path is returned without looking for the program
    // in it; update still rejects an empty path or a folder without the data-link file.
    if (FSilentRun)
        return folder;

    const QString program = WorkstationFileName();
    if (!folder.isEmpty() && fileExists(folder, program))
        return folder;
    if (!folder.isEmpty())
        MsgBox(format(QStringLiteral("Инсталляция %s обнаружена в папке \r\n%s\r\nоднако самой программы там не найдено."),
                      {kProduct, folder}),
               nullptr, MB_OK | MB_ICONWARNING);
    QString chosen = FEnvironment.BrowseForFolder ? FEnvironment.BrowseForFolder(FLogoForm.get(), folder) : QString();
    // A folder without the program is accepted only after a Yes; any other answer turns into an
    // empty result, the same as a cancelled dialog.
    if (!chosen.isEmpty() && !fileExists(chosen, program)) {
        const int answer = MsgBox(
            format(QStringLiteral("В папке %s\r\n%s не обнаружен.\r\nУстановить обновление в эту папку?"), {chosen, kProduct}),
            nullptr, MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES)
            chosen.clear();
    }
    return chosen;
}

bool TZeltUpdater::update()
{
    // Asked in dialog mode only. Cancel is the default button, so a stray Enter does not continue.
    if (!FSilentRun && FEnvironment.WorkstationRunning && FEnvironment.WorkstationRunning()) {
        const int answer = MsgBox(
            format(QStringLiteral("Закройте %s, если приложение запущено, и нажмите кнопку \"OK\" для продолжения обновления."),
                   {kProduct}),
            nullptr, MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2);
        if (answer != IDOK)
            return false;
    }

    const QString folder = installationFolder();
    // Both this check and the next come before any folder is created or file written, so a wrong
    // folder is left untouched.
    if (folder.isEmpty())
        throw EZeltUpdateError(format(QStringLiteral("Обновление %s не установлено"), {kProduct}));
    if (!fileExists(folder, DataLinkFileName()))
        throw EZeltUpdateError(QStringLiteral("Обновление предназначено для Rirod, работающего с MSSQL Server! Для "
                                              "перехода воспользуйтесь мастером Миграции."));

    const QString tmp = pathIn(folder, TmpFolderName());
    const QString doc = pathIn(folder, DocFolderName());
    // The results are ignored because mkdir also returns false when the folder already exists.
    QDir(folder).mkdir(TmpFolderName());
    QDir(folder).mkdir(DocFolderName());

    const QString copyError = format(QStringLiteral("Ошибка копирования файлов в папку\r\n%s"), {folder});
    // Must come before the payload is written, since the archive itself is placed in tmp.
    clearFolder(tmp);
    const QString archive = pathIn(tmp, PayloadFileName());
    if (FEnvironment.WritePayload)
        FEnvironment.WritePayload(archive);
    // A damaged or incomplete archive stops the update here, before anything is replaced.
    if (UnzipToFolder(archive, tmp) != 0)
        throw EZeltUpdateError(copyError);

    const QString library = UpdateLibraryFileName();
    const QString program = WorkstationFileName();
    const QStringList manuals = ManualFileNames();
    // The && chain stops at the first failure: the program is replaced only after its library, and
    // the manuals only after both.
    bool copied = copyReplacing(pathIn(tmp, library), pathIn(folder, library), kProgramPermissions)
                  && copyReplacing(pathIn(tmp, program), pathIn(folder, program), kProgramPermissions);
    for (const QString& manual : manuals)
        copied = copied && copyReplacing(pathIn(tmp, manual), pathIn(doc, manual), kDocumentPermissions);
    // Whatever else the release carries are the runtime libraries the workstation
    // needs: one that is installed already is never replaced.
    QStringList runtimeLibraries = QDir(tmp).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // What remains are top-level files in tmp that are not copied above; the archive must be
    // excluded too, or it would be installed as a library.
    for (const QString& known : QStringList{library, program, PayloadFileName()} + manuals)
        runtimeLibraries.removeAll(known);
    for (const QString& runtime : runtimeLibraries)
        if (copied && !QFileInfo::exists(pathIn(folder, runtime)))
            copied = copyReplacing(pathIn(tmp, runtime), pathIn(folder, runtime), kProgramPermissions);
    if (!copied || !fileExists(folder, program))
        throw EZeltUpdateError(copyError);

    if (!FSilentRun)
        MsgBox(format(QStringLiteral("%s успешно обновлен в папке\r\n%s"), {kProduct, folder}), nullptr,
               MB_OK | MB_ICONINFORMATION);

    // Removes only the names known in advance; unpacked runtime libraries stay in tmp until
    // clearFolder runs in the next update.
    for (const QString& name : QStringList{program, library} + manuals + QStringList{PayloadFileName()})
        QFile::remove(pathIn(tmp, name));
    return true;
}
