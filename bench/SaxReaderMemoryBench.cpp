// The streaming reader's memory: TSAXCommonReader::Parse of generated files of
// 50 MB and 500 MB, with a hook that takes each fragment, each parse in a child
// process of its own so that each peak is its own. The reference is the 50 MB
// parse: the 500 MB one should reach the same peak within a few megabytes.
//
//   build-bench/bin/sax_reader_memory_bench
#include "BenchFiles.h"

#include "xml/SAXReader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Takes every fragment as it comes, as a reader of a big register does.
class TTakingReader : public TSAXCommonReader
{
public:
    void ProcessNode(const QString&, bool) override
    {
        taken += Text.size();
        Text.clear();
    }
    qint64 taken = 0;
};

struct TPeak
{
    double megabytes = 0;
    double seconds = 0;
};

// Parses the file in a child process: its peak resident memory and time.
TPeak ParseInChild(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        TTakingReader reader;
        try {
            reader.Parse(file);
        } catch (...) {
            _exit(1);
        }
        _exit(reader.taken > 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the parse of %s failed\n", qPrintable(file));
        std::exit(1);
    }
    return {double(usage.ru_maxrss) / 1024.0, double(timer.nsecsElapsed()) / 1e9};
}

} // namespace

int main()
{
    QTemporaryDir dir;
    TPeak peaks[2];
    const int sizes[2] = {50, 500};
    for (int i = 0; i < 2; ++i) {
        const QString file = dir.filePath(QStringLiteral("register-%1.xml").arg(sizes[i]));
        const double megabytes = double(WriteRegister(file, sizes[i])) / (1024.0 * 1024.0);
        peaks[i] = ParseInChild(file);
        QFile::remove(file);
        std::printf("%d MB: peak resident memory %.1f MB, %.1f MB/s\n", sizes[i], peaks[i].megabytes,
                    megabytes / peaks[i].seconds);
    }
    std::printf("500 MB against the 50 MB reference: peak %+.1f MB (a few MB at most wanted)\n",
                peaks[1].megabytes - peaks[0].megabytes);
    return 0;
}
