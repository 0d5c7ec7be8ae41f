// The mail store's log: its lines, its archive when it grows too big, and the two error forms.
#include "exchange/mail/MAPILog.h"

#include "core/Clock.h"
#include "core/files/ZipUtils.h"
#include "core/text/CodePages.h"

#include "ErrorOf.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Points the log at a file in a fresh folder for each test. Googletest builds a new fixture per
// test, so a test starts without a log and may compare the file's whole contents.
class MAPILogFile : public ::testing::Test
{
protected:
    void SetUp() override { SetMAPILogFileName(m_log); }
    // TearDown runs before the members are destroyed, so the log stops naming a file in m_dir
    // while m_dir still exists.
    void TearDown() override { SetMAPILogFileName(QString()); }

    void Fill(qint64 size)
    {
        // ASSERT_ macros return from the function they stand in, so Fill has to be void, and a
        // failure here ends Fill alone, not the test that called it.
        QFile file(m_log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
    }

    TempDir m_dir;
    // Declared after m_dir because its initializer uses it: members are built in the order of
    // their declaration.
    const QString m_log = m_dir.file(QStringLiteral("MAPIlog.txt"));
    ManualClock m_clock{QDateTime(QDate(2024, 6, 3), QTime(10, 15, 7))};
};

TEST_F(MAPILogFile, EachEntryIsOneLineWithItsTimeInTheAnsiPage)
{
    // The log takes its time from this clock, so the second stamp is exactly 10:15:08 and both
    // lines can be compared byte for byte.
    ScopedClock clock(m_clock);
    MAPILog(QStringLiteral("первая"));
    m_clock.advanceMs(1000);
    MAPILog(QStringLiteral("second"));
    EXPECT_EQ(ReadFile(m_log), UnicodeToAnsi(QStringLiteral("03.06.2024 10:15:07\tпервая\r\n03.06.2024 10:15:08\tsecond\r\n")));
}

TEST_F(MAPILogFile, ALogAboveTheLimitIsZippedAndStartedAfresh)
{
    ScopedClock clock(m_clock);
    // The size is checked before an entry is written, and only a larger log is archived. This one
    // stands exactly at the limit, so the entry is still added and takes it over; the call after
    // that finds it too big.
    Fill(kMAPILogLimit);
    MAPILog(QStringLiteral("at the limit"));
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.zip")}).isEmpty()) << "a log at the limit grows on";
    const qint64 grown = QFileInfo(m_log).size();
    EXPECT_GT(grown, kMAPILogLimit);

    MAPILog(QStringLiteral("next"));
    // The archive is named after the log plus day, month, two-digit year and time of the clock:
    // 03.06.2024 10:15:07 gives 030624-101507.
    const QString archive = m_dir.file(QStringLiteral("MAPIlog030624-101507.zip"));
    ASSERT_TRUE(QFile::exists(archive)) << QDir(m_dir.path()).entryList().join(QLatin1Char(' ')).toStdString();
    QStringList entries;
    ListZipEntries(archive, entries);
    EXPECT_EQ(entries, QStringList({QStringLiteral("MAPIlog.txt")}));
    const QString unpacked = m_dir.file(QStringLiteral("unpacked"));
    ASSERT_EQ(UnzipToFolder(archive, unpacked), 0);
    EXPECT_EQ(QFileInfo(unpacked + QStringLiteral("/MAPIlog.txt")).size(), grown) << "the archive holds the old log whole";
    EXPECT_EQ(ReadFile(m_log), QByteArray("03.06.2024 10:15:07\tnext\r\n"));
}

TEST_F(MAPILogFile, WritersOfSeveralThreadsTakeTurns)
{
    std::vector<QThread*> threads;
    // The padding makes lines long enough for a torn or mixed write to show: such a line would not
    // end in its hundred dots. Which thread comes first is left open, so the order is not checked.
    for (int t = 0; t < 4; ++t)
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < 200; ++i)
                MAPILog(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(100, QLatin1Char('.')));
        }));
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        // QThread::create hands the thread to the caller, and a QThread must have finished before
        // it is deleted.
        thread->wait();
        delete thread;
    }
    const QList<QByteArray> lines = ReadFile(m_log).split('\n');
    // 4 threads times 200 entries are 800 lines; the last one ends in a line feed too, so split
    // adds one empty piece.
    ASSERT_EQ(lines.size(), 801) << "800 lines and the empty rest";
    for (int i = 0; i < 800; ++i)
        EXPECT_TRUE(lines[i].endsWith(QByteArray(100, '.') + '\r')) << lines[i].constData();
}

TEST_F(MAPILogFile, TheShortFormIsLoggedAndRaisedOnlyForAFailure)
{
    // An MAPI_E_ code has its top bit set and is a failure. MAPI_W_ERRORS_RETURNED, $00040380, has
    // not: both forms write it to the log but raise nothing, so the log is searched for all four
    // texts below.
    EXPECT_EQ(ErrorOf([] { RaiseMAPIResult(MAPI_E_NOT_FOUND, QStringLiteral("Default message store not found.")); }),
              QStringLiteral("Error code: $8004010F - Default message store not found."));
    EXPECT_EQ(ErrorOf([] { RaiseMAPIResult(MAPI_W_ERRORS_RETURNED, QStringLiteral("warning")); }), QStringLiteral("(no error)"));
    EXPECT_EQ(ErrorOf([] { CheckMAPIError(MAPI_W_ERRORS_RETURNED, nullptr, QStringLiteral("long warning")); }),
              QStringLiteral("(no error)"));
    EXPECT_EQ(ErrorOf<EMAPIError>([] { CheckMAPIError(MAPI_E_CALL_FAILED, nullptr, QStringLiteral("no information")); }),
              QStringLiteral("Error code: $80004005 - no information"))
        << "without error information the long form writes the short text";
    const QString log = QString::fromLatin1(ReadFile(m_log));
    for (const char* text : {"$8004010F - Default message store not found.", "$00040380 - warning",
                             "$00040380 - long warning", "$80004005 - no information"})
        EXPECT_TRUE(log.contains(QLatin1String(text))) << text;
}

} // namespace
