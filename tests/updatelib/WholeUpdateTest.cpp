// One run of the library from the initial database to the current version, as
// a new workstation's first start makes it: the run prints nothing on the
// program's standard error, and the database it leaves is object for object
// the reference one (tests/fixtures/update_chain_digest.txt), so that making
// the run faster never changes what it makes.
//
// When a step is meant to change what the run makes, write the new reference
// with ZELT_WRITE_UPDATE_DIGEST=1 and look at its difference before keeping it.
#include "DumpDigest.h"
#include "StepChain.h"

#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

const char kCurrentVersion_WholeUpdateTest[] = "181.1";
const QString ReferenceFile = QStringLiteral(ZELT_FIXTURES_DIR "/update_chain_digest.txt");
// The server whose pg_dump wrote the reference: another one writes some
// objects differently, so the digests compare only on the same major version.
constexpr int ReferenceServerMajor = 15;

// Everything written to the process's standard error while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        if (!m_file.open())
            throw std::runtime_error("no temporary file for the standard error");
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

QMap<QString, QString> readReference()
{
    QFile file(ReferenceFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> digest;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() >= 3)
            digest.insert(fields.mid(0, 2).join(QLatin1Char('\t')), fields.mid(2).join(QLatin1Char('\t')));
    }
    return digest;
}

void writeReference(const QMap<QString, QString>& digest)
{
    QFile file(ReferenceFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + ReferenceFile.toStdString());
    QByteArray text = QByteArrayLiteral(
        "# What one run of the update library makes of the initial database, object by object\n"
        "# (tests/updatelib/WholeUpdateTest.cpp): type, name, the number of rows of a table's\n"
        "# data and the digest of the object's text in the plain dump of pg_dump ") +
        QByteArray::number(ReferenceServerMajor) + "\n";
    for (auto it = digest.begin(); it != digest.end(); ++it)
        text += (it.key() + QLatin1Char('\t') + it.value() + QLatin1Char('\n')).toUtf8();
    file.write(text);
}

// Where two digests differ, one line per object.
QStringList differences(const QMap<QString, QString>& reference, const QMap<QString, QString>& actual)
{
    QStringList lines;
    for (auto it = reference.begin(); it != reference.end(); ++it) {
        if (!actual.contains(it.key()))
            lines << QStringLiteral("missing: ") + it.key();
        else if (actual.value(it.key()) != it.value())
            lines << QStringLiteral("changed: %1 (%2 -> %3)").arg(it.key(), it.value(), actual.value(it.key()));
    }
    for (auto it = actual.begin(); it != actual.end(); ++it)
        if (!reference.contains(it.key()))
            lines << QStringLiteral("new: ") + it.key();
    return lines;
}

class WholeUpdateTest : public DatabaseTest
{
protected:
    QString templateName() const override { return ChainTemplate(server(), 1); }
};

// Both checks look at the one run, the costliest thing a test of this library
// does; they would fail apart.
TEST_F(WholeUpdateTest, PrintsNothingOnStandardErrorAndMakesTheReferenceDatabase)
{
    QSqlQuery clock(db());
    ASSERT_TRUE(clock.exec(QStringLiteral("select current_date")) && clock.next());
    const QDate runDay = clock.value(0).toDate();
    QString printed;
    {
        StderrCapture stderrCapture;
        RunUpdate(db().connectionName(), QStringLiteral("1"), QLatin1String(kCurrentVersion_WholeUpdateTest));
        printed = stderrCapture.text();
    }
    EXPECT_EQ(printed, QString());

    if (ServerMajorVersion(db()) != ReferenceServerMajor)
        GTEST_SKIP() << "the reference was written by pg_dump " << ReferenceServerMajor;
    // The counters start on the day of the run; the reference holds a day that
    // stands for it, so that it compares on any day.
    QSqlQuery counters(db());
    counters.prepare(QStringLiteral("update s_counters set counter_date = date '2000-01-01' where counter_date >= ?"));
    counters.addBindValue(runDay.startOfDay());
    ASSERT_TRUE(counters.exec()) << counters.lastError().text().toStdString();
    const QMap<QString, QString> actual = DumpDigest(server(), database().name());
    if (qEnvironmentVariable("ZELT_WRITE_UPDATE_DIGEST") == QLatin1String("1")) {
        writeReference(actual);
        GTEST_SKIP() << "reference written: " << ReferenceFile.toStdString();
    }
    const QMap<QString, QString> reference = readReference();
    ASSERT_FALSE(reference.isEmpty()) << "no reference in " << ReferenceFile.toStdString();
    const QStringList diff = differences(reference, actual);
    EXPECT_TRUE(diff.isEmpty()) << diff.size() << " objects differ from the reference (" << ReferenceFile.toStdString()
                                << "):\n"
                                << diff.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

} // namespace
