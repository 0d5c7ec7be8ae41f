/*
 * Turns raw bytes into text by encoding name and finds the name an XML declaration gives. Decoding
 * compares a simplified spelling of the name: UTF-8 and UTF-16 go to Qt, Windows-1251 to the code
 * page function, and other names to libxml2 exactly as they were passed in.
 */
#include "xml/XmlEncoding.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <libxml/encoding.h>
#include <libxml/tree.h>

namespace {

// For comparison only: " UTF-8" and "utf_8" both become "utf8".
QString normalisedName(const QString& encoding)
{
    return encoding.trimmed().toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
}

// Through libxml2's converters (iconv underneath): every encoding a document may name.
QString decodeWithLibxml(const QByteArray& bytes, const QString& encoding)
{
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.toLatin1().constData());
    if (!handler)
        throw EConvertError(QStringLiteral("Неизвестная кодировка «%1»").arg(encoding));
    xmlBufferPtr in = xmlBufferCreateSize(size_t(bytes.size()) + 1);
    xmlBufferPtr out = xmlBufferCreateSize(size_t(bytes.size()) * 2 + 16);
    xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(bytes.constData()), int(bytes.size()));
    // Each round shortens the input by at least one byte, converted or dropped, so the loop ends
    // even when nothing in the input can be read.
    while (xmlBufferLength(in) > 0) {
        const int before = xmlBufferLength(in);
        const int result = xmlCharEncInFunc(handler, out, in);
        if (xmlBufferLength(in) == before || result == -2) {
            // A byte the encoding cannot read: skipped, U+FFFD in its place.
            if (xmlBufferLength(in) > 0)
                xmlBufferShrink(in, 1);
            xmlBufferAdd(out, reinterpret_cast<const xmlChar*>("\xEF\xBF\xBD"), 3);
        }
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(out)), xmlBufferLength(out));
    xmlBufferFree(in);
    xmlBufferFree(out);
    xmlCharEncCloseFunc(handler);
    return text;
}

} // namespace

bool IsAnsiEncodingName(const QString& encoding)
{
    const QString name = normalisedName(encoding);
    return name == QLatin1String("windows1251") || name == QLatin1String("cp1251");
}

QString DecodeXmlBytes(const QByteArray& bytes, const QString& encoding)
{
    const QString name = normalisedName(encoding);
    if (name.isEmpty() || name == QLatin1String("utf8"))
        return QString::fromUtf8(bytes);
    if (IsAnsiEncodingName(encoding))
        return AnsiToUnicode(bytes);
    // The plain name leaves the byte order to the mark at the start of the bytes; the other two
    // names fix it.
    if (name == QLatin1String("utf16") || name == QLatin1String("utf16le") || name == QLatin1String("utf16be")) {
        const auto kind = name == QLatin1String("utf16be")   ? QStringDecoder::Utf16BE
                          : name == QLatin1String("utf16le") ? QStringDecoder::Utf16LE
                                                             : QStringDecoder::Utf16;
        QStringDecoder decoder(kind);
        return decoder.decode(bytes);
    }
    return decodeWithLibxml(bytes, encoding);
}

QString DeclaredEncoding(QStringView text)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\x{FEFF}?\s*<\?xml\s[^>]*?\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    // Only the first 400 characters are copied and searched, however long the document; a name
    // ending beyond them is not found. For <?xml version="1.0" encoding="KOI8-R"?> the answer is
    // KOI8-R.
    const QRegularExpressionMatch match = declaration.match(text.left(400).toString());
    return match.hasMatch() ? match.captured(1) : QString();
}
