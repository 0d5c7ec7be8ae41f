#include "core/dbf/DbfCodePage.h"

#include "core/text/CodePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The header's language byte of each page (as the DBF layer writes them).
constexpr unsigned char kLanguageOem = 0x65;
constexpr unsigned char kLanguageAnsi = 0xC9;
// Header bytes the conversion clears (reserved ones that writers of the OEM
// page fill with their own marks).
constexpr int kClearedHeaderBytes[] = {58, 59};
// The copy is written, and its progress told, in blocks of this size.
constexpr qsizetype kCopyBlock = 4096;

using TByteTable = std::array<char, 256>;

TByteTable MakeTable(bool oemToAnsi)
{
    TByteTable table{};
    for (int b = 0; b < 256; ++b) {
        table[std::size_t(b)] = char(b);
        if (b < 128)
            continue;
        const QByteArray one(1, char(b));
        const QByteArray converted = oemToAnsi ? UnicodeToAnsi(OemToUnicode(one)) : UnicodeToOem(AnsiToUnicode(one));
        if (converted.size() == 1)
            table[std::size_t(b)] = converted[0];
    }
    return table;
}

const TByteTable& Table(bool oemToAnsi)
{
    static const TByteTable toAnsi = MakeTable(true);
    static const TByteTable toOem = MakeTable(false);
    return oemToAnsi ? toAnsi : toOem;
}

// Where the character fields lie inside a record: offset and width of each.
struct TDbfTextSpan
{
    int offset;
    int width;
};

// The character fields of the header's field descriptors (32 bytes each from
// offset 32 up to the 0x0D mark); False for descriptors that do not fit the
// record length the header gives.
bool DbfTextSpans(const QByteArray& data, int headerLength, int recordLength, std::vector<TDbfTextSpan>& spans)
{
    int offset = 1; // the deletion flag
    for (int at = 32; at + 32 <= headerLength && uchar(data[at]) != 0x0D; at += 32) {
        const char type = char(QChar::fromLatin1(data[at + 11]).toUpper().toLatin1());
        const int width = uchar(data[at + 16]) | (type == 'C' ? uchar(data[at + 17]) << 8 : 0);
        if (type == 'C')
            spans.push_back({offset, width});
        offset += width;
    }
    return offset <= recordLength;
}

void TellDbfConvertProgress(int percent)
{
    if (DbfConvertProgress())
        DbfConvertProgress()(percent);
}

bool WriteDbfWorkFile(const QString& workFile, const QByteArray& data)
{
    QFile out(workFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    for (qsizetype at = 0; at < data.size(); at += kCopyBlock) {
        const qsizetype size = std::min(kCopyBlock, data.size() - at);
        if (out.write(data.constData() + at, size) != size) {
            out.close();
            QFile::remove(workFile);
            return false;
        }
        TellDbfConvertProgress(int(std::lround(double(at + size) / double(data.size()) * 100)));
    }
    if (!out.flush()) {
        out.close();
        QFile::remove(workFile);
        return false;
    }
    out.close();
    return true;
}

bool ConvertDbfFile(const QString& source, const QString& target, bool oemToAnsi)
{
    QFile in(source);
    // A read-only source is converted all the same.
    in.setPermissions(in.permissions() | QFileDevice::WriteOwner);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = in.readAll();
    in.close();
    if (data.size() < 32)
        return false;
    const int headerLength = int(uchar(data[8])) | (int(uchar(data[9])) << 8);
    const int recordLength = int(uchar(data[10])) | (int(uchar(data[11])) << 8);
    const qint64 recordCount = qint64(uchar(data[4])) | (qint64(uchar(data[5])) << 8) |
                               (qint64(uchar(data[6])) << 16) | (qint64(uchar(data[7])) << 24);
    std::vector<TDbfTextSpan> spans;
    if (headerLength < 32 || headerLength > data.size() || recordLength < 1 ||
        !DbfTextSpans(data, headerLength, recordLength, spans))
        return false;
    for (const int at : kClearedHeaderBytes)
        if (at < headerLength)
            data[at] = 0;
    data[29] = char(oemToAnsi ? kLanguageAnsi : kLanguageOem);
    const TByteTable& table = Table(oemToAnsi);
    for (qint64 record = 0; record < recordCount; ++record) {
        const qint64 start = headerLength + record * recordLength;
        if (start + recordLength > data.size())
            break;
        for (const TDbfTextSpan& span : spans)
            for (int i = 0; i < span.width; ++i) {
                char& byte = data[start + span.offset + i];
                byte = table[std::size_t(uchar(byte))];
            }
    }
    // The work file lies beside the target, so that it replaces the target
    // by a rename within one folder.
    const QFileInfo targetInfo(target);
    const QString workFile = FreeTempFileName(QDir(targetInfo.absolutePath()).filePath(QStringLiteral("Temp%d")));
    if (!WriteDbfWorkFile(workFile, data))
        return false;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(workFile).toStdString(),
                            QFile::encodeName(targetInfo.absoluteFilePath()).toStdString(), error);
    if (error) {
        QFile::remove(workFile);
        return false;
    }
    TellDbfConvertProgress(100);
    return true;
}

} // namespace

bool ConvertDbfCodePage(const QString& source, const QString& target, bool oemToAnsi)
{
    try {
        return ConvertDbfFile(source, target, oemToAnsi);
    } catch (...) {
        return false;
    }
}

bool DbfOemToAnsi(const QString& source, const QString& target)
{
    return ConvertDbfCodePage(source, target, true);
}

bool DbfAnsiToOem(const QString& source, const QString& target)
{
    return ConvertDbfCodePage(source, target, false);
}

TDbfConvertProgress& DbfConvertProgress()
{
    static TDbfConvertProgress progress;
    return progress;
}

QString FreeTempFileName(const QString& pattern)
{
    for (int n = 0;; ++n) {
        const QString name = QString(pattern).replace(QStringLiteral("%d"), QString::number(n));
        if (!QFileInfo::exists(name))
            return name;
    }
}

bool IsDbfMarkedAnsi(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(32);
    return header.size() == 32 && uchar(header[29]) == kLanguageAnsi;
}
