/*
 * Reads an XML data packet from a file into a client dataset. LoadDataPacket decodes the bytes
 * with PacketText, then walks the elements once: the field descriptions become dataset fields
 * through PacketFieldDef, and the attributes of each row become typed values through PacketValue.
 * Fields and rows are gathered in memory, tied to each other by position, and the target is
 * rebuilt only when the whole file has been read. Unreadable content ends in an exception from
 * PacketError.
 */
#include "directories/requisites/import/DataPacketReader.h"

#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/CodePages.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <vector>

namespace {

// One described field: def shapes the target's field and picks the conversion of its values, while
// type is kept for the error message.
struct TPacketField
{
    QString name;
    QString type; // the packet's type name: "string", "i4", "date" ...
    TFieldDef def;
};

// It never returns, so callers can go on below it as if the condition had been met.
[[noreturn]] void PacketError(const QString& text)
{
    throw Exception(QStringLiteral("Файл не является XML-пакетом данных клиентского набора: ") + text);
}

// The packet's text: as its declaration names its encoding; without one,
// UTF-8 when the bytes are UTF-8, else the workstation's 8-bit page, in which
// the owner-list editor program writes its files.
QString PacketText(const QByteArray& bytes)
{
    static const QRegularExpression declared(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Latin-1 turns each byte into one character, so the declaration can be searched before the
    // encoding is known. It has to fit in the first 200 bytes; encoding="Windows-1251" gives
    // "windows-1251".
    const QRegularExpressionMatch match = declared.match(QString::fromLatin1(bytes.left(200)));
    const QString encoding = match.hasMatch() ? match.captured(1).toLower() : QString();
    if (encoding == QLatin1String("windows-1251") || encoding == QLatin1String("cp1251"))
        return AnsiToUnicode(bytes);
    if (!encoding.isEmpty() && encoding != QLatin1String("utf-8")) {
        QStringDecoder decoder(encoding.toLatin1().constData());
        // An encoding name that Qt cannot decode is refused here, before any text is converted.
        if (!decoder.isValid())
            PacketError(QStringLiteral("неизвестная кодировка \"%1\"").arg(encoding));
        return decoder(bytes);
    }
    // Stateless makes a sequence cut off at the end count as an error, where the decoder would
    // otherwise wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // hasError is meaningful only after the conversion above. The 8-bit page is tried just for
    // files without a declaration; a declared utf-8 is kept.
    return utf8.hasError() && encoding.isEmpty() ? AnsiToUnicode(bytes) : text;
}

// The dataset's field of a packet field; a type that is not a plain value
// (nested datasets, binary data) cannot be read.
TFieldDef PacketFieldDef(const QString& name, const QString& type, const QString& subtype, int width)
{
    TFieldDef def;
    def.name = name;
    if (type == QLatin1String("string") || type == QLatin1String("string.uni")) {
        def.type = ftString;
        // A missing or non-numeric WIDTH arrives as 0 and gives a string of 255.
        def.size = width > 0 ? width : 255;
    } else if (type == QLatin1String("bin.hex") &&
               (subtype == QLatin1String("Text") || subtype == QLatin1String("WideText"))) {
        // bin.hex is taken only with a text subtype; with another one it falls through to the
        // error below.
        def.type = ftMemo;
    } else if (type == QLatin1String("i1") || type == QLatin1String("i2") || type == QLatin1String("ui1") ||
               type == QLatin1String("ui2")) {
        def.type = ftSmallint;
    } else if (type == QLatin1String("i4") || type == QLatin1String("ui4")) {
        def.type = ftInteger;
    } else if (type == QLatin1String("i8")) {
        def.type = ftLargeint;
    } else if (type == QLatin1String("r8") || type == QLatin1String("fixed") || type == QLatin1String("fixedFMT")) {
        def.type = ftFloat;
    } else if (type == QLatin1String("boolean")) {
        def.type = ftBoolean;
    } else if (type == QLatin1String("date")) {
        def.type = ftDate;
    } else if (type == QLatin1String("dateTime") || type == QLatin1String("SQLdateTime")) {
        def.type = ftDateTime;
    } else {
        PacketError(QStringLiteral("поле \"%1\" имеет тип \"%2\", который не читается").arg(name, type));
    }
    return def;
}

// A value as the packet writes it: dates as yyyymmdd, times after a "T",
// numbers with a point, booleans as TRUE/FALSE.
QVariant PacketValue(const TPacketField& field, const QString& text)
{
    // The conversions report failure through ok. An empty text is no number, so a numeric
    // attribute that is present but empty is an error, unlike one that is absent.
    bool ok = true;
    QVariant value;
    switch (field.def.type) {
    case ftSmallint:
    case ftInteger: value = text.toInt(&ok); break;
    case ftLargeint: value = text.toLongLong(&ok); break;
    case ftFloat: value = text.toDouble(&ok); break;
    case ftBoolean:
        // Both words are tested, because comparing with TRUE alone would read any other text as
        // False.
        ok = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
             text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
        value = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        break;
    case ftDate:
    case ftDateTime: {
        // For "20240131T10:20:30" the first eight characters give the date, position 8 is the "T",
        // and the eight characters from position 9 give the time. What follows the seconds is
        // ignored.
        const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
        ok = date.isValid();
        if (field.def.type == ftDate) {
            value = date;
        } else {
            // A value with the date alone, such as "20240131", has no time part and becomes
            // midnight.
            const QTime time = text.size() > 9 ? QTime::fromString(text.mid(9, 8), QStringLiteral("HH:mm:ss")) : QTime(0, 0);
            ok = ok && time.isValid();
            value = QDateTime(date, time);
        }
        break;
    }
    // Strings and memos are taken as they are and cannot fail.
    default: value = text; break;
    }
    if (!ok)
        PacketError(QStringLiteral("значение \"%1\" поля \"%2\" не является значением типа \"%3\"")
                        .arg(text, field.def.name, field.type));
    return value;
}

} // namespace

// The target's former fields and rows are replaced by the file's. On success it is left open on
// its first row; a file that cannot be opened or read raises an exception.
void LoadDataPacket(const QString& fileName, TKVBClientDataSet& target)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл - %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Leading white space is allowed, but the first other byte must open a tag.
    if (!bytes.trimmed().startsWith('<'))
        PacketError(QStringLiteral("файл не в формате XML (файлы двоичного формата не читаются)"));

    QXmlStreamReader xml(PacketText(bytes));
    std::vector<TPacketField> fields;
    std::vector<std::vector<QVariant>> rows;
    bool packet = false;
    bool inFields = false;
    bool inRows = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Only the ends of the two sections matter. FIELD and ROW ends do not arrive here, since
        // skipCurrentElement consumes them.
        if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("FIELDS"))
                inFields = false;
            else if (xml.name() == QLatin1String("ROWDATA"))
                inRows = false;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        // The first start element is the root, so a different XML file is refused before anything
        // is gathered.
        if (!packet) {
            if (name != QLatin1String("DATAPACKET"))
                PacketError(QStringLiteral("корневой элемент \"%1\" вместо \"DATAPACKET\"").arg(name.toString()));
            packet = true;
        } else if (name == QLatin1String("FIELDS")) {
            inFields = true;
        } else if (name == QLatin1String("ROWDATA")) {
            inRows = true;
        } else if (inFields && name == QLatin1String("FIELD")) {
            const auto attrs = xml.attributes();
            const QString fieldName = attrs.value(QLatin1String("attrname")).toString();
            if (fieldName.isEmpty())
                PacketError(QStringLiteral("поле без имени"));
            TPacketField field;
            field.type = attrs.value(QLatin1String("fieldtype")).toString();
            field.def = PacketFieldDef(fieldName, field.type, attrs.value(QLatin1String("SUBTYPE")).toString(),
                                       attrs.value(QLatin1String("WIDTH")).toInt());
            fields.push_back(field);
            // A nested field list (a dataset field) is refused above; skip what the field holds.
            xml.skipCurrentElement();
        } else if (inRows && name == QLatin1String("ROW")) {
            const auto attrs = xml.attributes();
            // The row gets one place for each field known so far, so FIELDS has to come before
            // ROWDATA. An attribute the row lacks leaves an invalid QVariant, which marks the
            // value as not given.
            std::vector<QVariant> row(fields.size());
            for (size_t i = 0; i < fields.size(); ++i)
                if (attrs.hasAttribute(fields[i].def.name))
                    row[i] = PacketValue(fields[i], attrs.value(fields[i].def.name).toString());
            rows.push_back(std::move(row));
            // Values come from attributes alone; elements nested in the row are passed over.
            xml.skipCurrentElement();
        }
    }
    // The loop also ends on a parse error, since atEnd is true then; without this test a file cut
    // short would load as a shorter list.
    if (xml.hasError())
        PacketError(xml.errorString() + QStringLiteral(" (строка %1)").arg(xml.lineNumber()));
    // Fields are required but rows are not: a packet with no rows gives an empty dataset.
    if (fields.empty())
        PacketError(QStringLiteral("в файле нет описания полей"));

    // Parsing is complete by now, so a file refused above leaves the target as it was. The old
    // definitions are cleared first, or the new ones would be added to them.
    target.Close();
    target.FieldDefs().clear();
    for (const TPacketField& field : fields)
        target.FieldDefs().push_back(field.def);
    target.CreateDataSet();
    for (const auto& row : rows) {
        target.Append();
        // Value i belongs to target field i because the definitions were pushed in the same order.
        // Values not given are skipped, so those fields stay unset.
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i].isValid())
                target.Fields(int(i)).SetValue(row[i]);
        target.Post();
    }
    target.First();
}
