#include "core/text/CodePages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <string>

namespace {

// One iconv descriptor per direction, code page and thread: a descriptor keeps
// shift state and must not be shared between threads.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; an input unit that cannot be converted is skipped
    // (one byte, or one UTF-16 character when utf16Input is set) and the
    // replacement appended in its place.
    QByteArray run(const char* data, size_t size, bool utf16Input, const QByteArray& replacement)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        QByteArray out;
        out.resize(static_cast<qsizetype>(size * 4 + 16));
        char* in = const_cast<char*>(data);
        size_t inLeft = size;
        char* dst = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = static_cast<size_t>(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL: an input unit without a counterpart (or cut short).
            size_t skip = utf16Input ? 2 : 1;
            if (utf16Input && inLeft >= 4) {
                const auto unit = static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8);
                if (unit >= 0xD800 && unit <= 0xDBFF)
                    skip = 4; // a surrogate pair is one character
            }
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
            if (outLeft < static_cast<size_t>(replacement.size()) + 16) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2 + replacement.size());
                dst = out.data() + used;
                outLeft = static_cast<size_t>(out.size() - used);
            }
            memcpy(dst, replacement.constData(), static_cast<size_t>(replacement.size()));
            dst += replacement.size();
            outLeft -= static_cast<size_t>(replacement.size());
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

Converter& converter(int which)
{
    // 0: 1251 -> UTF-16LE, 1: UTF-16LE -> 1251, 2: 866 -> UTF-16LE, 3: UTF-16LE -> 866
    static thread_local Converter fromAnsi("UTF-16LE", "WINDOWS-1251");
    static thread_local Converter toAnsi("WINDOWS-1251", "UTF-16LE");
    static thread_local Converter fromOem("UTF-16LE", "CP866");
    static thread_local Converter toOem("CP866", "UTF-16LE");
    switch (which) {
    case 0: return fromAnsi;
    case 1: return toAnsi;
    case 2: return fromOem;
    default: return toOem;
    }
}

QString decode(int which, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    static const QByteArray replacement("\xFD\xFF", 2); // U+FFFD in UTF-16LE
    const QByteArray utf16 = converter(which).run(bytes.constData(), static_cast<size_t>(bytes.size()), false, replacement);
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QByteArray encode(int which, const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    return converter(which).run(reinterpret_cast<const char*>(text.utf16()),
                                static_cast<size_t>(text.size()) * 2, true, QByteArray("?"));
}

} // namespace

QString AnsiToUnicode(const QByteArray& bytes) { return decode(0, bytes); }
QByteArray UnicodeToAnsi(const QString& text) { return encode(1, text); }
QString OemToUnicode(const QByteArray& bytes) { return decode(2, bytes); }
QByteArray UnicodeToOem(const QString& text) { return encode(3, text); }
