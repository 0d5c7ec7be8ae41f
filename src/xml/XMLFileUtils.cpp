/*
 * Reads, transforms and rewrites whole XML files, and converts streams to and from base64. The
 * routines that need a tree load it into a TXMLDocHelper of their own with validation off.
 * Transformed text then goes through AnsiWithCharacterReferences to SaveBytes, while amounts in
 * words are hung on the tree by WalkPath and saved by the helper itself. Removing empty elements
 * builds no tree and works on the raw bytes. The base64 pair touches no XML, and its result
 * depends on where the stream stands.
 */
#include "xml/XMLFileUtils.h"

#include "core/Exceptions.h"
#include "core/text/Bcd.h"
#include "core/text/CodePages.h"
#include "core/text/MiscUtil.h"
#include "xml/EmptyElementScan.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>

#include <functional>

namespace {

// AmountMoneyText glues these pieces together without adding blanks, so each string has to carry
// its own leading and trailing ones.
struct TCurrencyWords
{
    QStringList codes;
    QString unit;
    QString joiner;
    QString fraction;
};

// The words of the money text by currency code (codes compared as written).
const TCurrencyWords* CurrencyWordsOf(const QString& code)
{
    // Being static, the table outlives the call, so the returned pointer stays valid.
    static const TCurrencyWords table[] = {
        {{QStringLiteral("RUB"), QStringLiteral("RUR")}, QStringLiteral(" руб. "), QString(), QStringLiteral(" коп.")},
        {{QStringLiteral("USD")}, QStringLiteral(" долл. США "), QString(), QStringLiteral(" цен.")},
        {{QStringLiteral("EUR")}, QStringLiteral(" евро. "), QString(), QStringLiteral(" евроцен.")},
    };
    for (const TCurrencyWords& words : table)
        if (words.codes.contains(code))
            return &words;
    return nullptr;
}

QString Capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Visits every element at the path's words below the parent: the first word's
// first child by NodeByName (children only) and each later sibling of that name.
void WalkPath(TXMLDocHelper& doc, xmlNodePtr parent, const QStringList& words,
              const std::function<void(xmlNodePtr)>& visit)
{
    if (!parent || words.isEmpty())
        return;
    const TNameTest test(words.first(), doc.Intf());
    const QStringList rest = words.mid(1);
    // With the words a and b, two a elements holding two b each give four visits. The sibling
    // chain also holds text nodes and other names, hence the test on each step. A branch that
    // lacks the next word simply ends its own recursion.
    for (xmlNodePtr element = doc.NodeByName(parent, words.first(), 1, false); element; element = element->next) {
        if (!test.Matches(element))
            continue;
        if (rest.isEmpty())
            visit(element);
        else
            WalkPath(doc, element, rest, visit);
    }
}

void WriteAttribute(TXMLDocHelper& doc, xmlNodePtr element, const QString& text)
{
    doc.AddAttribute(element, QStringLiteral("amount_in_writing"), Capitalised(text));
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
// short write leaves an earlier file of that name as it was.
void SaveBytes(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Не удалось создать файл «%1»\r%2").arg(fileName, file.errorString()));
}

} // namespace

QString XMLRootTagName(const QString& fileName)
{
    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.LoadFromFile(fileName);
    return NodeName(doc.Root());
}

void ReadXMLRootAndVersion(const QString& fileName, QString& root, QString& version)
{
    if (!QFileInfo::exists(fileName))
        return;
    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.LoadFromFile(fileName);
    if (!doc.Root())
        throw Exception(QStringLiteral("Не удалось определить корневой элемент xml-файла"));
    // The root is handed over before the version is looked for, so a caller that catches the
    // missing-version exception finds its root already changed.
    root = NodeName(doc.Root());
    xmlNodePtr versionNode = doc.NodeByName(doc.Root(), QStringLiteral("version"), 1, false);
    if (!versionNode)
        throw Exception(QStringLiteral("Не удалось определить версию xml-файла"));
    version = NodeText(versionNode);
}

QByteArray AnsiWithCharacterReferences(const QString& text)
{
    const QByteArray whole = UnicodeToAnsi(text);
    // UnicodeToAnsi puts "?" for a character without a byte, so equal counts mean nothing was
    // lost. A text with one "?" that converts to two has lost a character and takes the slow way
    // below.
    if (whole.count('?') == text.count(QLatin1Char('?')))
        return whole; // every character has its byte
    QByteArray bytes;
    bytes.reserve(whole.size() + 64);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is handled as one character, because XML allows no reference to half of
        // one.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        const QByteArray ansi = UnicodeToAnsi(character);
        // The second test keeps a question mark that really stands in the text. U+4E2D, which has
        // no byte, becomes "&#20013;".
        if (ansi == "?" && character != QLatin1String("?"))
            bytes += "&#" + QByteArray::number(character.toUcs4().value(0)) + ';';
        else
            bytes += ansi;
        if (pair)
            ++i;
    }
    return bytes;
}

void TransformXMLFile(const QString& sourceFile, const QString& xslTemplate, const QString& destFile)
{
    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.LoadFromFile(sourceFile);
    if (doc.ParseError().ErrorCode != 0)
        throw Exception(QStringLiteral("Ошибка открытия файла %1.").arg(sourceFile));
    QString text = doc.TransformWithXSL(xslTemplate);
    static const QRegularExpression utf16(QStringLiteral("encoding=\"UTF-16\""), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = utf16.match(text);
    // The declaration must name the encoding the bytes are about to get, or a parser would decode
    // the file wrongly.
    if (match.hasMatch())
        text.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("encoding=\"windows-1251\""));
    SaveBytes(destFile, AnsiWithCharacterReferences(text));
}

QString AmountMoneyText(const TBcd& amount, const QString& currencyCode)
{
    const TBcd whole = amount.integerPart();
    TBcd cents = (amount.fractionPart() * TBcd(100)).truncate(0);
    if (cents.sign() < 0)
        cents = -cents;
    const QString kopecks = cents.toString().rightJustified(2, QLatin1Char('0'));
    // Trimmed because the unit word, or the blank before an unknown code, brings its own space.
    const QString words = BcdToText(whole, 1, QString(), QString()).trimmed();
    if (const TCurrencyWords* known = CurrencyWordsOf(currencyCode))
        return words + known->unit + known->joiner + kopecks + known->fraction;
    return words + QLatin1Char(' ') + currencyCode + QStringLiteral(" и ") + kopecks + QStringLiteral("/100");
}

void AddAmountsInWords(const QString& sourceFile, const QString& destFile, const QStringList& paths, int format)
{
    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.LoadFromFile(sourceFile);
    xmlNodePtr root = doc.Root();
    for (const QString& path : paths)
        WalkPath(doc, root, PathWords(path), [&](xmlNodePtr element) {
            // A blank element holds no number to convert and gets no attribute.
            if (NodeText(element).trimmed().isEmpty())
                return;
            WriteAttribute(doc, element, BcdToText(doc.GetBCDNumber(element, QString()), format, QString(), QString()));
        });
    const QString rootName = NodeName(root);
    if (rootName == QLatin1String("INSTRUCTION_TO_RECEIVE_DEPO") || rootName == QLatin1String("INSTRUCTION_TO_DELIVER_DEPO")) {
        const QString currency = doc.GetText(root, QStringLiteral("transaction/settlement_amount/ccy_code"));
        WalkPath(doc, root, PathWords(QStringLiteral("transaction/settlement_amount/amount")), [&](xmlNodePtr element) {
            WriteAttribute(doc, element, AmountMoneyText(doc.GetBCDNumber(element, QString()), currency));
        });
    }
    doc.SaveToFile(destFile, true);
}

void RemoveEmptyElementsInFile(const QString& sourceFile, const QString& destFile)
{
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Ошибка открытия файла %1.").arg(sourceFile));
    QByteArray bytes = source.readAll();
    BlankEmptyElements(bytes);
    SaveBytes(destFile, bytes);
}

QString EncodeStreamBase64(QIODevice& stream, qint64 maxBytes)
{
    // The count is bounded by the whole size, not by what is left: with 10 bytes, position 4 and
    // maxBytes 8 it is 8, and the read returns the remaining 6. A maxBytes of 0 or less rewinds
    // and takes everything.
    const qint64 count = qMin(maxBytes, stream.size());
    if (count <= 0) {
        stream.seek(0);
        return QString::fromLatin1(stream.readAll().toBase64());
    }
    return QString::fromLatin1(stream.read(count).toBase64());
}

void DecodeBase64ToStream(const QString& text, QIODevice& stream)
{
    QByteArray base64 = text.toLatin1();
    // The strict decoding below stops at any foreign character, so line breaks and blanks have to
    // go first.
    base64.removeIf([](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; });
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // Decoding is complete before the first write, so a malformed text leaves the stream
    // untouched.
    if (!decoded)
        throw EConvertError(QStringLiteral("Текст не является кодировкой base64"));
    if (stream.write(decoded.decoded) != decoded.decoded.size())
        throw Exception(QStringLiteral("Не удалось записать данные: %1").arg(stream.errorString()));
}
