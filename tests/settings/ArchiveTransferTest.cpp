// Loading the disk archive's bodies back into the database, alone and through
// the transfer window.
#include "core/locks/ZeltLocks.h"
#include "mainwindow/settings/ArchiveTransfer.h"
#include "mainwindow/settings/DialogArhToHDD.h"

#include "SettingsTestSupport.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

class ArchiveTransferTest : public SettingsDbTest
{
protected:
    // Gives one "body:flag" entry per row in file order, such as "body 1:N,:Y". The coalesce
    // matters because in SQL a null body would turn the whole concatenation into null, and the
    // row's flag would be lost with it.
    QString Loaded() const
    {
        return Column(QStringLiteral("select coalesce(convert_from(file_body, 'UTF8'), '') || ':' || move_hdd from files_arh "
                                     "order by file_id"));
    }
};

TEST_F(ArchiveTransferTest, LoadingBackReportsEveryTenthCountAndLoadsEveryBody)
{
    AddBodiesOnDisk(120);
    TUnloadFilesDataBase loader(Root());
    QList<int> positions;
    loader.OnEventProgressUnloadFile = [&](int position, int total, bool&, const QString&) {
        positions << position;
        EXPECT_EQ(total, 120);
    };
    EXPECT_TRUE(loader.Run());
    // A position is the number of bodies already dealt with, so the first report is 0 and the last
    // is 110. The final 120 is not reported, and a listener cannot wait for position to reach
    // total.
    EXPECT_EQ(positions, (QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}));
    // Each body is compared with the number in its own file's name: substr from 2 drops the first
    // character of the name. A body loaded into the wrong row would be missing from the count,
    // even with its flag set to N.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files_arh where move_hdd = 'N' "
                                    "and convert_from(file_body, 'UTF8') = 'body ' || substr(("
                                    "select file_name from files f where f.file_id = files_arh.file_id), 2)"))
                  .toInt(),
              120);
    // The disk files stay where they were.
    EXPECT_TRUE(QFile::exists(GetDiskArchiveFileName(
        Scalar(QStringLiteral("select min(file_id) from files_arh")).toInt())));
}

// A body whose disk file is gone cannot be loaded: the run must not claim the
// archive is empty, or the storage mode would leave the other rows pointing nowhere.
TEST_F(ArchiveTransferTest, AMissingDiskFileIsNamedAndTheRunAnswersFalse)
{
    const QList<int> ids = AddBodiesOnDisk(3);
    QFile::remove(GetDiskArchiveFileName(ids[1]));
    TUnloadFilesDataBase loader(Root());
    QList<int> notFound;
    // The handler leaves its abort flag alone, so the run goes on past the gap. That is why body 3
    // is loaded below although the second file is missing.
    loader.OnEventFileNotFound = [&](int fileId, bool&) { notFound << fileId; };
    EXPECT_FALSE(loader.Run());
    EXPECT_EQ(notFound, QList<int>{ids[1]});
    EXPECT_EQ(loader.MissingFileIds(), QList<int>{ids[1]});
    // The row without a file keeps an empty body and the flag Y, so it still counts as stored on
    // disk and a later run can pick it up.
    EXPECT_EQ(Loaded(), QStringLiteral("body 1:N,:Y,body 3:N"));
    EXPECT_TRUE(LogText().contains(QString::number(ids[1]))) << LogText().toStdString();
}

TEST_F(ArchiveTransferTest, AnAbortFromAnEventStopsTheRunWhereItIs)
{
    AddBodiesOnDisk(25);
    TUnloadFilesDataBase loader(Root());
    // The flag is assigned at every report and becomes true only at position 10. By then ten
    // bodies are in the database, and they stay there: an abort does not undo the rows already
    // loaded.
    loader.OnEventProgressUnloadFile = [&](int position, int, bool& abort, const QString&) { abort = position == 10; };
    EXPECT_FALSE(loader.Run());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files_arh where move_hdd = 'N'")).toInt(), 10);

    // Without an error event a body that cannot be read ends the run; with one the event decides.
    Exec(QStringLiteral("delete from files_arh"));
    const QList<int> ids = AddBodiesOnDisk(2);
    QFile::remove(GetDiskArchiveFileName(ids[0]));
    // A folder under that name exists but cannot be read as a file. This leads to the error path,
    // not to the file-not-found path of the test above.
    QDir().mkpath(GetDiskArchiveFileName(ids[0])); // a folder where the file should be
    TUnloadFilesDataBase failing(Root());
    EXPECT_THROW(failing.Run(), Exception);
    TUnloadFilesDataBase tolerant(Root());
    QList<int> errors;
    // Having a handler replaces the exception. As this one does not set the abort flag, the run
    // carries on with the second file.
    tolerant.OnEventError = [&](int fileId, const Exception&, bool&) { errors << fileId; };
    EXPECT_TRUE(tolerant.Run());
    EXPECT_EQ(errors, QList<int>{ids[0]});
}

// A capped edition would outgrow its limit: the user is warned before
// anything is loaded, and too little disk room stops the load.
TEST_F(ArchiveTransferTest, OnACappedEditionTheSizeIsWeighedBeforeAnythingIsLoaded)
{
    AddBodiesOnDisk(2);
    QFile filler(Root() + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // The two bodies are only a few bytes long, so this one mebibyte is what makes the archive's
    // size come out as 1 once it is rounded.
    filler.write(QByteArray(1024 * 1024, 'x'));
    filler.close();
    const QString warning = QStringLiteral("SQL Express не поддерживает базы данных размером более 4 Гб. После загрузки "
                                           "файлов в БД она достигнет критического размера. Продолжить загрузку файлов?");
    {
        TUnloadFilesDataBase loader(Root());
        loader.Edition = dbssSQLExpress;
        // The database's 3584 MB and the archive's 1 MB are enough to bring up the warning. The
        // 100 MB of free space keep the disk check out of this case, so the refusal comes from the
        // answer No.
        loader.DatabaseSizeMB = [] { return 3584; };
        loader.FreeSpaceMB = [] { return qint64(100); };
        messages.Answer(IDNO);
        EXPECT_FALSE(loader.Run());
        EXPECT_EQ(MessageTexts(), QStringList{warning});
        EXPECT_EQ(messages.Messages()[0].caption, QStringLiteral("Предупреждение"));
        EXPECT_EQ(loader.ArhivSize(), 1u);
    }
    // Both rows still being on disk shows that the question comes before the first body is loaded.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files_arh where move_hdd = 'Y'")).toInt(), 2);
    {
        TUnloadFilesDataBase loader(Root());
        loader.Edition = dbssSQLExpress;
        // At 100 MB the database is far from the limit and no question is due, which leaves the
        // free space as the only obstacle.
        loader.DatabaseSizeMB = [] { return 100; };
        loader.FreeSpaceMB = [] { return qint64(1); };
        // The archive takes 1 MB and 1 MB is free: room that is merely equal does not suffice, and
        // the run throws instead of answering false.
        EXPECT_THROW(loader.Run(), Exception);
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files_arh where move_hdd = 'Y'")).toInt(), 2);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Размер файлов БД - [100] ; Архива файлов - [1] ; Свободное место на диске - [1]")));
    // The server without a limit is not asked about.
    TUnloadFilesDataBase server(Root());
    // Not even zero free space stops this edition, so the size checks belong to the capped
    // editions alone.
    server.Edition = dbssSQLServer;
    server.FreeSpaceMB = [] { return qint64(0); };
    EXPECT_TRUE(server.Run());
}

TEST_F(ArchiveTransferTest, TheFolderSizeCountsSubFoldersAndRoundsToMegabytes)
{
    // A folder that does not exist counts as empty and is not an error.
    EXPECT_EQ(GetFolderSize(m_dir.file(QStringLiteral("none"))), 0);
    const QString folder = m_dir.file(QStringLiteral("sized"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    QFile a(folder + QStringLiteral("/a"));
    a.open(QIODevice::WriteOnly);
    a.write(QByteArray(1000, 'a'));
    a.close();
    QFile b(folder + QStringLiteral("/sub/b"));
    b.open(QIODevice::WriteOnly);
    b.write(QByteArray(24, 'b'));
    b.close();
    // The result is in bytes: 1000 from the folder itself and 24 from its subfolder. Rounding to
    // megabytes is a separate step, checked below.
    EXPECT_EQ(GetFolderSize(folder), 1024);
    const struct
    {
        qint64 bytes;
        // Rounding goes to the nearest mebibyte with halves going up: 524287 bytes is one short of
        // half and gives 0, while 524288 gives 1.
        unsigned mb;
    } cases[] = {{0, 0}, {524287, 0}, {524288, 1}, {3 * 1048576 - 1, 3}, {700LL * 1048576, 700}};
    for (const auto& c : cases)
        EXPECT_EQ(BytesToMebibytes(c.bytes), c.mb) << c.bytes;
}

TEST_F(ArchiveTransferTest, TheWindowSwitchesTheModeOnlyWhenEveryBodyCameBack)
{
    // The mode starts as storage on disk, so that a switch to NO at the end can be told apart from
    // a mode that was never touched.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ARHIVEHDD"), QStringLiteral("YES"));
    const QList<int> ids = AddBodiesOnDisk(3);
    QFile::remove(GetDiskArchiveFileName(ids[2]));
    {
        TfrmDialogArhToHDD window(dfmFileToBD);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Перенос файлов в Базу Данных"));
        EXPECT_FALSE(window.edBackup->isEnabled());
        EXPECT_EQ(window.edFolder->text(), Root());
        window.btStartClick();
        // The window is accepted even though one body did not come back. The result only says that
        // the run reached its end; whether the transfer was complete shows in the storage mode.
        EXPECT_EQ(window.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(ArchiveMode(), QStringLiteral("YES"));
    EXPECT_EQ(Loaded(), QStringLiteral("body 1:N,body 2:N,:Y"));

    // Once the file is back, the next transfer ends with the bodies in the database.
    QFile file(GetDiskArchiveFileName(ids[2]));
    file.open(QIODevice::WriteOnly);
    file.write("body 3");
    file.close();
    TfrmDialogArhToHDD again(dfmFileToBD);
    // The two bodies loaded by the first window are kept, and only the third was still
    // outstanding. With no row left on disk the mode may now change.
    again.btStartClick();
    EXPECT_EQ(ArchiveMode(), QStringLiteral("NO"));
    EXPECT_EQ(Loaded(), QStringLiteral("body 1:N,body 2:N,body 3:N"));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join('/').toStdString();
}

TEST_F(ArchiveTransferTest, InterruptingAsksAndKeepsTheWindowOpen)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ARHIVEHDD"), QStringLiteral("YES"));
    AddBodiesOnDisk(15);
    TfrmDialogArhToHDD window(dfmFileToBD);
    // The answer is queued first because the question comes up inside btStartClick, before control
    // returns to the test.
    messages.Answer(IDYES);
    // Pressed while the first progress lets the interface work.
    QTimer::singleShot(0, window.btStart, [&] {
        // The timer can fire only once the transfer processes events, so these lines run in the
        // middle of btStartClick. The start button then serves as the interrupt button, and
        // closing is blocked.
        EXPECT_EQ(window.btStart->text(), QStringLiteral("Прервать"));
        EXPECT_FALSE(window.btClose->isEnabled());
        window.btStart->click();
    });
    window.btStartClick();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Прервать процесс переноса файлов в базу данных?")});
    EXPECT_TRUE(window.FlagAbort());
    EXPECT_NE(window.result(), int(QDialog::Accepted));
    EXPECT_TRUE(window.btClose->isEnabled());
    EXPECT_EQ(window.btStart->text(), QStringLiteral("Старт"));
    // All 15 rows are still on disk: the interruption took effect at the first report, before a
    // single body was loaded.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files_arh where move_hdd = 'Y'")).toInt(), 15);
    EXPECT_EQ(ArchiveMode(), QStringLiteral("YES"));
}

TEST_F(ArchiveTransferTest, AnotherWorkstationsLockMovesNothing)
{
    Exec(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) values ('f', 'XML', 'x', 'N')"));
    // The lock is held by another user over a second connection, as a different workstation would
    // hold it.
    OtherWorkstationLock lock(Other(), AddUser(QStringLiteral("operator2")), ltZeltUpdate);
    ASSERT_TRUE(lock.Taken());
    TfrmDialogArhToHDD window(dfmBDToFile);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Перенос файлов на жесткий диск"));
    window.btStartClick();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where archived = 'Y'")).toInt(), 0);
    EXPECT_EQ(MessageTexts().size(), 1); // the lock service's refusal
    lock.Release();
    // Empties the recorder, so that the refusal is not carried over into the second attempt.
    messages = RecordingMessageService();
    TfrmDialogArhToHDD moving(dfmBDToFile);
    moving.btStartClick();
    // The same transfer goes through once the lock is released, so the lock alone had held it
    // back.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from files where archived = 'Y'")).toInt(), 1);
    EXPECT_EQ(ArchiveMode(), QStringLiteral("YES"));
}

} // namespace
