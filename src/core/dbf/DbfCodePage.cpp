#include "core/dbf/DbfCodePage.h"

#include "core/text/CodePages.h"

#include <QFile>
#include <QSaveFile>

#include <array>

namespace {

// The header's language byte of each page (as the DBF layer writes them).
constexpr unsigned char kLanguageOem = 0x65;
constexpr unsigned char kLanguageAnsi = 0xC9;
// Header bytes the conversion clears (reserved ones that writers of the OEM
// page fill with their own marks).
constexpr int kClearedHeaderBytes[] = {58, 59};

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

} // namespace

bool ConvertDbfCodePage(const QString& source, const QString& target, bool oemToAnsi)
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
    if (headerLength < 32 || headerLength > data.size())
        return false;
    for (const int at : kClearedHeaderBytes)
        if (at < headerLength)
            data[at] = 0;
    data[29] = char(oemToAnsi ? kLanguageAnsi : kLanguageOem);
    const TByteTable& table = Table(oemToAnsi);
    for (qsizetype i = headerLength; i < data.size(); ++i)
        data[i] = table[std::size_t(uchar(data[i]))];
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        return false;
    return out.commit();
}

bool DbfOemToAnsi(const QString& source, const QString& target)
{
    return ConvertDbfCodePage(source, target, true);
}

bool DbfAnsiToOem(const QString& source, const QString& target)
{
    return ConvertDbfCodePage(source, target, false);
}

bool IsDbfMarkedAnsi(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(32);
    return header.size() == 32 && uchar(header[29]) == kLanguageAnsi;
}
