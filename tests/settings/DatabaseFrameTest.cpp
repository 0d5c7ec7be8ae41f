// The database page: its size texts, what it remembers of the connection,
// and the transfer buttons with their journal records.
#include "core/settings/ParamStores.h"
#include "mainwindow/settings/DatabaseFrame.h"
#include "mainwindow/settings/DialogArhToHDD.h"

#include "SettingsTestSupport.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QThread>

namespace {

// The unit is written with a Latin M followed by this Cyrillic letter. The two alphabets look
// alike on screen, but a comparison of the texts tells them apart.
const QChar kCyrillicBe(0x0411);

TEST(DatabaseSizeTexts, TheEditionsLimitPaintsTheSizeRed)
{
    const struct
    {
        TDBSupportInMaxSize edition;
        int size;
        // Null stands for an edition without a limit, for which the page shows words in place of a
        // number.
        const char* maximum;
        bool red;
    } cases[] = {
        {dbssSQLExpress, 3800, "3796 M", true},
        {dbssSQLExpress, 3796, "3796 M", true},
        {dbssSQLExpress, 3795, "3796 M", false},
        {dbssMSDE, 1748, "1748 M", true},
        {dbssSQLExpress2008R2, 9000, "9940 M", false},
        {dbssSQLServer, 100000, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const TDBSizeTexts texts = DBSizeTexts(c.edition, c.size);
        EXPECT_EQ(texts.size, QString::number(c.size) + QStringLiteral(" M") + kCyrillicBe);
        EXPECT_EQ(texts.maximum, c.maximum ? QString::fromLatin1(c.maximum) + kCyrillicBe : QStringLiteral("Не ограничен"));
        // The limit itself already counts as reached: of 3796 allowed, 3796 is red and 3795 is
        // not.
        EXPECT_EQ(texts.red, c.red);
    }
    EXPECT_EQ(FolderSizeText(1499999), QStringLiteral("1 M") + kCyrillicBe);
    // The folder's size is shown in millions of bytes, rounded to the nearest. In mebibytes
    // 1500001 would be about 1.43 and give 1, not 2, so this is not the rounding that
    // BytesToMebibytes does.
    EXPECT_EQ(FolderSizeText(1500001), QStringLiteral("2 M") + kCyrillicBe);
    EXPECT_EQ(FolderSizeText(0), QStringLiteral("0 M") + kCyrillicBe);
}

// The data-link file beside the program, put back as it was.
class DataLinkFile
{
public:
    // The old content has to be read before Write replaces it. The fixed modification time gives
    // the tests a known starting point to move on from.
    DataLinkFile()
        : m_name(GetUdlFileName())
        , m_existed(QFile::exists(m_name))
    {
        if (m_existed) {
            QFile file(m_name);
            file.open(QIODevice::ReadOnly);
            m_content = file.readAll();
        }
        Write(QDateTime(QDate(2026, 12, 15), QTime(1, 0, 0)));
    }
    ~DataLinkFile()
    {
        // A file that was there gets its bytes back; one that existed only for the test is
        // removed.
        if (m_existed) {
            QFile file(m_name);
            file.open(QIODevice::WriteOnly);
            file.write(m_content);
        } else {
            QFile::remove(m_name);
        }
    }
    void Write(const QDateTime& modified)
    {
        QFile file(m_name);
        file.open(QIODevice::WriteOnly);
        file.write("[oledb]\n");
        // The bytes must reach the disk before the time is set. Left in the buffer, they would be
        // written on closing and stamp the file with the current time.
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        file.close();
    }

private:
    // Members are initialised in the order of declaration, and m_existed is worked out from
    // m_name, so the name has to stay first.
    QString m_name;
    bool m_existed;
    QByteArray m_content;
};

// An edit of the data-link file seconds after the page opened is a change
// of the connection too, not only one some minutes later.
TEST(ConnectionRemember, AnyEditOfTheDataLinkFileOrAnotherDatabaseCounts)
{
    // The file must exist with its known time before the connection is remembered, since later
    // edits are judged against that moment.
    DataLinkFile udl;
    const TConnectionRemember remember(QStringLiteral("SQLSERVER"), QString());
    EXPECT_FALSE(remember.ConnectionChanged(QStringLiteral("SQLSERVER"), QString()));
    EXPECT_TRUE(remember.ConnectionChanged(QStringLiteral("ACCESS"), QString()));
    // Only the file's time moves, by five seconds. Provider and path stay the same in the next
    // call, so the change can come from nothing else.
    udl.Write(QDateTime(QDate(2026, 12, 15), QTime(1, 0, 5)));
    EXPECT_TRUE(remember.ConnectionChanged(QStringLiteral("SQLSERVER"), QString()));

    // Nothing remembered is the server the program works with.
    const TConnectionRemember unset{QString(), QString()};
    // An empty provider is treated as SQLSERVER, so a page that has remembered nothing does not
    // report a change.
    EXPECT_FALSE(unset.ConnectionChanged(QStringLiteral("SQLSERVER"), QString()));

    const TConnectionRemember access(QStringLiteral("ACCESS"), QStringLiteral("/data/zelt.mdb"));
    udl.Write(QDateTime(QDate(2026, 12, 15), QTime(2, 0, 0)));
    // For ACCESS the database's path decides. The data-link file was moved on by an hour here, and
    // that does not count.
    EXPECT_FALSE(access.ConnectionChanged(QStringLiteral("ACCESS"), QStringLiteral("/data/zelt.mdb")));
}

class DatabaseFrameTest : public SettingsDbTest
{
protected:
    void SetUp() override
    {
        SettingsDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the frame would be built on a database that was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = std::make_unique<TframePropertyDB>();
        // Each journal call becomes one line of the form "description|object|new value|Y or N",
        // which the tests compare as a whole.
        frame->Journal = [this](const QString& description, const QString& object, const QString& newValue, bool ok) {
            journal << QStringLiteral("%1|%2|%3|%4").arg(description, object, newValue, ok ? "Y" : "N");
        };
        frame->RunShrink = [this] { opened << QStringLiteral("shrink"); };
        // The transfer is a real one: the window is built and started directly, without a modal
        // loop that would wait for a user. The shrink above is only noted.
        frame->RunTransfer = [this](TDirectionFileMove direction) {
            opened << (direction == dfmBDToFile ? QStringLiteral("to disk") : QStringLiteral("to database"));
            TfrmDialogArhToHDD window(direction);
            window.btStartClick();
        };
    }
    void TearDown() override
    {
        // The frame goes first, while the database that the base fixture set up is still there.
        frame.reset();
        SettingsDbTest::TearDown();
    }

    std::unique_ptr<TframePropertyDB> frame;
    QStringList journal;
    QStringList opened;
};

TEST_F(DatabaseFrameTest, TheSizesComeFromTheCalculationOnItsOwnConnection)
{
    QDir().mkpath(Root());
    QFile file(Root() + QStringLiteral("/a.ufd"));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(1500001, 'x'));
    file.close();
    frame->Edition = dbssSQLExpress;
    QThread* reader = nullptr;
    // This runs on the thread that does the calculation. A Qt database connection may be used only
    // in the thread that created it, which is why the size is read through the connection passed
    // in.
    frame->ReadDatabaseSize = [&](const QSqlDatabase&) {
        reader = QThread::currentThread();
        return 3800;
    };
    frame->LoadDBParams();
    // The sizes arrive from the other thread, so neither the fields nor the reader variable may be
    // looked at before this returns.
    frame->WaitForSizes();
    EXPECT_NE(reader, QThread::currentThread());
    EXPECT_EQ(frame->edDBSize->text(), QStringLiteral("3800 M") + kCyrillicBe);
    EXPECT_TRUE(frame->edDBSize->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(frame->edMaxSize->text(), QStringLiteral("3796 M") + kCyrillicBe);
    EXPECT_EQ(frame->edFolderSize->text(), QStringLiteral("2 M") + kCyrillicBe);
    EXPECT_EQ(frame->edFolder->text(), Root());
    EXPECT_EQ(frame->gbStorage->title(), QStringLiteral("   Режим хранения файлов:  В БД"));

    // The server's own size, on the server without a limit.
    frame->Edition = dbssSQLServer;
    frame->ReadDatabaseSize = [](const QSqlDatabase& connection) { return GetDatabaseSizeMB(connection); };
    frame->RefreshSizeBD();
    frame->WaitForSizes();
    EXPECT_EQ(frame->edDBSize->text(), QString::number(GetDatabaseSizeMB(db())) + QStringLiteral(" M") + kCyrillicBe);
    // The size was painted red a moment ago, so a refresh has to take the colour away again and
    // not only add it.
    EXPECT_FALSE(frame->edDBSize->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(frame->edMaxSize->text(), QStringLiteral("Не ограничен"));
}

TEST_F(DatabaseFrameTest, WithoutAConnectionTheSizeAndStorageAreHidden)
{
    TDU* own = DU;
    TDU none;
    // The program's global connection object is swapped for an empty one only while the page
    // loads. It is put back before the checks, so a failing check cannot leave the fixture with
    // the wrong object.
    DU = &none;
    frame->LoadDBParams();
    DU = own;
    EXPECT_TRUE(frame->pnSize->isHidden());
    EXPECT_TRUE(frame->gbStorage->isHidden());
    EXPECT_EQ(frame->title(), QStringLiteral("Параметры настройки базы данных"));
}

TEST_F(DatabaseFrameTest, LoadingBackWhileTheBodiesAreInTheDatabaseIsRefusedAndJournaled)
{
    // With the right granted, the refusal can only come from the storage mode.
    GrantPermission(QStringLiteral("COMPACT"));
    frame->LoadDBParams();
    EXPECT_FALSE(frame->TransportFileToDB());
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Все файлы хранятся в базе данных ПО \"Талв\". Перенос файлов в "
                                                         "базу данных невозможен.")});
    EXPECT_TRUE(opened.isEmpty());
    // A refused attempt is journaled as well, marked N. In this direction the field for the new
    // value stays empty.
    EXPECT_EQ(journal, QStringList{QStringLiteral("Осуществлен перенос файлов с диска в БД|Перенос файлов с диска в БД||N")});
}

TEST_F(DatabaseFrameTest, TheTransfersNeedTheCompactRight)
{
    // With the bodies marked as being on disk, loading back is not refused because of the mode,
    // and the missing right is what decides.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("ARHIVEHDD"), QStringLiteral("YES"));
    frame->LoadDBParams();
    const QString refusal =
        QStringLiteral("Продолжение операции невозможно, у Вас осутствует разрешение на оптимизацию базы данных");
    EXPECT_FALSE(frame->TransportFileToDB());
    EXPECT_FALSE(frame->TransportDBToFile());
    frame->btShrinkClick();
    EXPECT_EQ(MessageTexts(), (QStringList{refusal, refusal, refusal}));
    EXPECT_TRUE(opened.isEmpty());
    // There are three refusals but two records: a refused shrink is not journaled. The move to
    // disk names the archive folder as its new value.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("Осуществлен перенос файлов с диска в БД|Перенос файлов с диска в БД||N"),
                                    QStringLiteral("Осуществлен перенос БД на жесткий диск|Перенос файлов на жесткий диск|")
                                        + Root() + QStringLiteral("|N")}));
}

TEST_F(DatabaseFrameTest, MovingToDiskAndBackReportsTheSizesAndJournalsTheOutcome)
{
    GrantPermission(QStringLiteral("COMPACT"));
    // Three uncompressed bodies of 600000 bytes make 1800000 bytes on disk, which the folder's
    // field shows as 2 after rounding.
    Exec(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) "
                        "select 'f' || n, 'XML', convert_to(repeat('x', 600000), 'UTF8'), 'N' from generate_series(1, 3) n"));
    frame->LoadDBParams();
    // The size before the move is taken from the field, so the first calculation has to be
    // finished by then.
    frame->WaitForSizes();
    const QString before = frame->edDBSize->text();
    // Only the shrink question needs an answer. The second message merely reports the outcome.
    messages.Answer(IDNO); // no shrink afterwards
    EXPECT_TRUE(frame->TransportDBToFile());
    EXPECT_EQ(opened, QStringList{QStringLiteral("to disk")});
    EXPECT_EQ(ArchiveMode(), QStringLiteral("YES"));
    EXPECT_EQ(frame->edFolderSize->text(), QStringLiteral("2 M") + kCyrillicBe);
    ASSERT_EQ(MessageTexts().size(), 2);
    EXPECT_EQ(MessageTexts()[0], QStringLiteral("Сжать БД для освобождения места?"));
    EXPECT_EQ(MessageTexts()[1], QStringLiteral("Файлы успешно перенесены на диск.\r\nРазмер до переноса - ") + before
                                     + QStringLiteral("\r\nРазмер после переноса - ") + frame->edDBSize->text());
    EXPECT_EQ(frame->gbStorage->title(), QStringLiteral("   Режим хранения файлов:  На диске"));

    // And back: one body's disk file went missing, so the transfer is not complete.
    QFile::remove(GetDiskArchiveFileName(Scalar(QStringLiteral("select max(file_id) from files_arh")).toInt()));
    messages = RecordingMessageService();
    // Unlike a refusal, this attempt does open the window and run. The missing file makes it
    // incomplete, so the answer is false and the mode stays on disk.
    EXPECT_FALSE(frame->TransportFileToDB());
    EXPECT_EQ(opened.last(), QStringLiteral("to database"));
    EXPECT_EQ(ArchiveMode(), QStringLiteral("YES"));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].startsWith(QStringLiteral("Процесс переноса файлов в базу данных не завершен.")));
    // Both attempts are in the list because only the messages were cleared in between: first the
    // successful move, then the failed return.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("Осуществлен перенос БД на жесткий диск|Перенос файлов на жесткий диск|")
                                        + Root() + QStringLiteral("|Y"),
                                    QStringLiteral("Осуществлен перенос файлов с диска в БД|Перенос файлов с диска в БД||N")}));
}

TEST_F(DatabaseFrameTest, TheProgramsJournalRecordsARefusedTransferAsFailed)
{
    // A frame of its own, without the fixture's journal hook, so that the record goes into the
    // program's own table and can be read back from there.
    TframePropertyDB own;
    own.LoadDBParams();
    EXPECT_FALSE(own.TransportFileToDB());
    EXPECT_EQ(Column(QStringLiteral("select aat_id || '|' || aa_description || '|' || aa_object || '|' || aa_result "
                                    "from adm_actions")),
              QStringLiteral("9|Осуществлен перенос файлов с диска в БД|Перенос файлов с диска в БД|N"));
}

} // namespace
