// The registrar readers' fuzz corpus, replayed on the test run's database:
// each file, seed or reproducer, goes through the reader its first byte picks
// and through every other reader as well, and is read or refused with a
// message; nothing else escapes and nothing it wrote is left behind.

#include "ReestrTestSupport.h"

#include "FuzzSupport.h"
#include "RegistrarReaderFeed.h"

#include <QDirIterator>

namespace {

QStringList CorpusFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(REGISTRAR_CORPUS), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ReestrTest, EveryCorpusFileIsReadOrRefusedByEveryRegistrarReaderAndLeavesNoRow)
{
    const QStringList readers = fuzz::RegistrarReaders();
    ASSERT_GE(readers.size(), 10) << readers.join(QLatin1Char(' ')).toStdString();
    const QStringList files = CorpusFiles();
    ASSERT_FALSE(files.isEmpty());
    const QString target = m_dir.file(QStringLiteral("registrar.xml"));
    const int documents = Scalar(QStringLiteral("select count(*) from documents")).toInt();
    int read = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QByteArray input = Bytes(path);
        ASSERT_FALSE(input.isEmpty());
        for (int reader = 0; reader < readers.size(); ++reader) {
            input[0] = char(reader);
            SCOPED_TRACE(readers.at(reader).toStdString());
            const QString refusal = fuzz::FeedRegistrarReader(input, target);
            read += refusal.isEmpty() ? 1 : 0;
        }
    }
    EXPECT_GT(read, 0) << "some seed is read by some reader";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), documents);
}

} // namespace
