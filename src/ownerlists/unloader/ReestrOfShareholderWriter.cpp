/*
 * Writes text to a file in Windows-1251 and throws on a character that encoding lacks instead of
 * replacing it. Text is encoded in full before its bytes are written, so a refused piece leaves
 * nothing of itself in the file. Empty elements are blanked out on the encoded bytes, between
 * those two steps. The file is truncated on construction and closed on destruction.
 */
#include "ownerlists/unloader/ReestrOfShareholderWriter.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"
#include "core/text/FormatText.h"
#include "xml/EmptyElementScan.h"

#include <array>

namespace {

// The byte of every UTF-16 unit in Windows-1251; -1 for a unit it lacks.
const std::array<short, 65536>& Windows1251Bytes()
{
    // Built once, on first use, by decoding each of the 256 bytes: 0xC0 decodes to U+0410, so
    // entry 0x0410 holds 192. A byte that decodes to U+FFFD gets no entry.
    static const std::array<short, 65536> table = [] {
        std::array<short, 65536> bytes;
        bytes.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const QString decoded = AnsiToUnicode(QByteArray(1, char(b)));
            if (decoded.size() == 1 && decoded.at(0) != QChar(0xFFFD))
                bytes[decoded.at(0).unicode()] = short(b);
        }
        return bytes;
    }();
    return table;
}

} // namespace

TReestrOfShareholderWriter::TReestrOfShareholderWriter(const QString& fileName) : FFile(fileName)
{
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Ошибка создания файла %1.").arg(fileName));
}

TReestrOfShareholderWriter::~TReestrOfShareholderWriter()
{
    FFile.close();
}

QByteArray TReestrOfShareholderWriter::Encode(const QString& text)
{
    const std::array<short, 65536>& table = Windows1251Bytes();
    // One byte per UTF-16 unit, so the size is known beforehand, and each byte is either set below
    // or the call throws.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        const short b = table[unit];
        if (b < 0) {
            // Surrogates have no entry, so a pair fails at its first half and is reported as one
            // character: D83D DE00 as U+1F600. Short codes are padded, E9 to 00E9.
            const char32_t code = QChar::isHighSurrogate(unit) && i + 1 < text.size()
                                      ? QChar::surrogateToUcs4(unit, text.at(i + 1).unicode())
                                      : char32_t(unit);
            throw Exception(QStringLiteral("Символ «%1» (U+%2) не может быть записан в кодировке Windows-1251.")
                                .arg(QString::fromUcs4(&code, 1),
                                     QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
        }
        out[i] = char(b);
    }
    return bytes;
}

void TReestrOfShareholderWriter::WriteBytes(const QByteArray& bytes)
{
    if (FFile.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Ошибка записи файла %1.").arg(FFile.fileName()));
}

void TReestrOfShareholderWriter::Write(const QString& text)
{
    WriteBytes(Encode(text));
}

void TReestrOfShareholderWriter::WriteFmt(const QString& format, const QVariantList& args)
{
    Write(FormatText(format, args));
}

namespace {

bool NotBlankOnly(const QByteArray& bytes)
{
    // Only the space counts as blank; a line break or tab is content.
    for (const char c : bytes)
        if (c != ' ')
            return true;
    return false;
}

// The bytes with their empty elements blanked out. The scan never looks at
// a text's last two bytes, so the piece's own last tag gets two blanks after
// it while it is scanned.
QByteArray WithoutEmptyElements(const QByteArray& encoded)
{
    QByteArray bytes = encoded + QByteArray("  ");
    BlankEmptyElements(bytes);
    bytes.chop(2);
    return bytes;
}

} // namespace

// The blanks left by removed elements are written too, even when the result is false.
bool TReestrOfShareholderWriter::WriteWithoutEmptyElements(const QString& elements)
{
    const QByteArray bytes = WithoutEmptyElements(Encode(elements));
    WriteBytes(bytes);
    return NotBlankOnly(bytes);
}

// Gives the answer of WriteWithoutEmptyElements without touching the file; it throws on the same
// characters.
bool TReestrOfShareholderWriter::KeepsContent(const QString& elements)
{
    return NotBlankOnly(WithoutEmptyElements(Encode(elements)));
}
