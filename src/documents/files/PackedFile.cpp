/*
 * Zips a file on a second thread; the destructor must wait, because that thread uses this object's
 * members.
 */
#include "documents/files/PackedFile.h"

#include "core/files/ZipComponent.h"

TPackedFile::TPackedFile(const QString& fileName) : m_fileName(fileName)
{
    m_archive = std::async(std::launch::async, [this] {
        return TZipComponent().ZipFileBytes(m_fileName, [this] { return m_cancelled.load(std::memory_order_relaxed); });
    });
}

TPackedFile::~TPackedFile()
{
    m_cancelled = true;
    if (m_archive.valid())
        m_archive.wait();
}

QByteArray TPackedFile::Archive()
{
    // get empties the future, so later calls return the bytes kept here.
    if (m_archive.valid())
        m_bytes = m_archive.get();
    return m_bytes;
}
