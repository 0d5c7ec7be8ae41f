/*
 * Reads the META tags of an HTML file into a table of "NAME=CONTENT" strings and answers lookups
 * from it. The bytes are decoded, ASCII letters upper-cased, each tag's attributes split into
 * items and the items URL-decoded; the named readers then pick one entry. No table is kept between
 * calls, so a caller needing several values does better to read the table once, as the margins do.
 */
#include "xml/HtmlMeta.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"
#include "core/text/StrUtils.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString UpperAscii(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

int HexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    const QChar u = c.toUpper();
    if (u >= QLatin1Char('A') && u <= QLatin1Char('F'))
        return u.unicode() - 'A' + 10;
    return -1;
}

// "+" becomes a blank and "%XX" the byte it gives (the bytes read as UTF-8); a
// "%" not followed by two hexadecimal digits is kept as it is written.
QString UrlDecodeLenient(const QString& item)
{
    // Bytes are gathered first and decoded together at the end, because one letter may take
    // several escapes: "%D0%90" is the single Cyrillic letter U+0410.
    QByteArray bytes;
    for (int i = 0; i < item.size(); ++i) {
        const QChar c = item.at(i);
        if (c == QLatin1Char('+')) {
            bytes.append(' ');
        } else if (c == QLatin1Char('%') && i + 2 < item.size() && HexDigit(item.at(i + 1)) >= 0
                   && HexDigit(item.at(i + 2)) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, a plus sign. It is not turned into a blank, since the
            // result is not scanned again.
            bytes.append(char(HexDigit(item.at(i + 1)) * 16 + HexDigit(item.at(i + 2))));
            i += 2;
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    return QString::fromUtf8(bytes);
}

// The attribute text split at blanks and line breaks, a double-quoted part
// counting as one piece, the quote characters removed.
QStringList SplitItems(const QString& text)
{
    QStringList items;
    QString current;
    bool quoted = false;
    // Records that a quote was seen, so that "" yields an empty item instead of none.
    bool any = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
                               || c == QLatin1Char('\t'))) {
            if (any || !current.isEmpty())
                items.append(current);
            current.clear();
            any = false;
        } else {
            current.append(c);
        }
    }
    // The last item has no blank after it and is added here; an unclosed quote makes the rest of
    // the text one item.
    if (any || !current.isEmpty())
        items.append(current);
    return items;
}

QString ItemValue(const QStringList& items, const QString& name)
{
    for (const QString& item : items) {
        // Only the first "=" divides name from value, so "CONTENT=A=B" gives "A=B".
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq >= 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return {};
}

double MarginOf(const QStringList& table, const char* name)
{
    const QString value = HtmlMetaLookup(table, QLatin1String(name));
    // -1 marks a margin the form does not give, which keeps it apart from a real margin of 0.
    return value.isEmpty() ? -1 : StrToFloatAny(value);
}

QStringList MetaTableOfFile(const QString& fileName)
{
    QStringList table;
    ReadHtmlMetaTags(fileName, table);
    return table;
}

} // namespace

QString DecodeHtmlMetaText(const QByteArray& bytes)
{
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        QString text = decoder.decode(bytes);
        // The byte-order mark is no part of the text, so it is removed if the decoder has left it
        // in.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return AnsiToUnicode(bytes);
}

QStringList HtmlMetaTable(const QString& text)
{
    static const QString kTag = QStringLiteral("<META ");
    const QString upper = UpperAscii(text);
    QStringList table;
    int start = upper.indexOf(kTag);
    while (start >= 0) {
        const int attrs = start + kTag.size();
        int end = upper.indexOf(QLatin1Char('>'), attrs);
        // A tag that is never closed runs to the end of the text; the next search then starts
        // there, finds nothing and ends the loop.
        if (end < 0)
            end = upper.size();
        QStringList items;
        // Decoding follows splitting, so a blank written as "+" or "%20" does not break an item in
        // two.
        for (const QString& item : SplitItems(upper.mid(attrs, end - attrs)))
            items.append(UrlDecodeLenient(item));
        // Both values go into one arg call, which fills the places in a single pass; with chained
        // calls a "%2" inside the name would be replaced by the content.
        table.append(QStringLiteral("%1=%2").arg(ItemValue(items, QStringLiteral("NAME")),
                                                 ItemValue(items, QStringLiteral("CONTENT"))));
        start = upper.indexOf(kTag, end);
    }
    return table;
}

QString HtmlMetaLookup(const QStringList& table, const QString& metaName)
{
    // Tags without a name are stored as "=CONTENT" and would match an empty name.
    if (metaName.isEmpty())
        return {};
    for (const QString& entry : table) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (entry.left(eq).compare(metaName, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    return {};
}

void ReadHtmlMetaTags(const QString& fileName, QStringList& target)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString()));
    // The list is assigned last, so a file that cannot be opened leaves the caller's list as it
    // was.
    target = HtmlMetaTable(DecodeHtmlMetaText(file.readAll()));
}

QString ReadHtmlMetaValue(const QString& fileName, const QString& metaName)
{
    return HtmlMetaLookup(MetaTableOfFile(fileName), metaName);
}

QString ReadHtmlDocType(const QString& fileName)
{
    return ReadHtmlMetaValue(fileName, QStringLiteral("KVB_DOCTYPE"));
}

QString ReadHtmlOrientation(const QString& fileName)
{
    return ReadHtmlMetaValue(fileName, QStringLiteral("ORIENTATION"));
}

THtmlMargins ReadHtmlMargins(const QString& fileName)
{
    // The file is read once for all four margins.
    const QStringList table = MetaTableOfFile(fileName);
    THtmlMargins margins;
    margins.Top = MarginOf(table, "MARGINTOP");
    margins.Bottom = MarginOf(table, "MARGINBOTTOM");
    margins.Left = MarginOf(table, "MARGINLEFT");
    margins.Right = MarginOf(table, "MARGINRIGHT");
    return margins;
}
