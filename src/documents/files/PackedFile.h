#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <future>

// The zip archive of a file as AddToFiles stores it packed, made on a thread of
// its own from the moment the object is made: the compressing runs beside the
// caller's other work (the parse and the checks of a file being loaded) instead
// of after it. Archive waits for it. An object let go unused stops the
// compressing at its next step and waits only for that.
class TPackedFile
{
public:
    explicit TPackedFile(const QString& fileName);
    ~TPackedFile();
    TPackedFile(const TPackedFile&) = delete;
    TPackedFile& operator=(const TPackedFile&) = delete;

    const QString& FileName() const { return m_fileName; }
    // The archive's bytes; a failure of the compressing is raised here.
    QByteArray Archive();

private:
    QString m_fileName;
    std::atomic<bool> m_cancelled{false};
    std::future<QByteArray> m_archive;
    QByteArray m_bytes;
};
