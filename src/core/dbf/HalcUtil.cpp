/*
 * Writes and reads DBF tables with their memo files. For writing, definitions of the form
 * name;type;width;decimals are checked by CheckFields and CreateTable builds the file in memory
 * before saving it; ExportDataSetToDbf derives the definitions and collects the rows from a data
 * set. For reading, InternalOpen checks the header, the field descriptors and the records not
 * deleted, turns them into typed rows, and keeps the raw bytes with the record starts for
 * RawFieldText. Both directions share the layout constants and the choice between CP866 and
 * Windows-1251.
 */
#include "core/dbf/HalcUtil.h"

#include "core/Clock.h"
#include "core/text/Bcd.h"
#include "core/text/CodePages.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTime>
#include <QtEndian>

namespace {

constexpr int HeaderSize = 32;
constexpr int DescriptorSize = 32;
// A descriptor has 11 bytes for the name; holding names to 10 leaves a zero byte that ends them.
constexpr int MaxNameBytes = 10;
constexpr int MemoBlock = 512;
// A memo field holds its block number as decimal text, and ten digits take any positive int.
constexpr int MemoWidth = 10;
// The language byte of the header: CP866 (Russian MS-DOS) and Windows-1251.
constexpr unsigned char LanguageOem = 0x65;
constexpr unsigned char LanguageAnsi = 0xC9;

QByteArray Encode(const QString& text, bool oem)
{
    return oem ? UnicodeToOem(text) : UnicodeToAnsi(text);
}

QString Decode(const QByteArray& bytes, bool oem)
{
    return oem ? OemToUnicode(bytes) : AnsiToUnicode(bytes);
}

// A variant that has a type but no value counts as null just like an invalid one. CreateTable
// leaves such a field blank and SizeUnboundTexts skips it.
bool IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// The memo file beside a table: same name, extension .dbt (in the case of the
// table's own extension).
QString MemoPath(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    const QString suffix = info.suffix();
    // Only an extension wholly in upper case gives DBT: "a.DBF" leads to "a.DBT", while "a.Dbf"
    // and a bare "a" lead to "a.dbt".
    const QString ext = (!suffix.isEmpty() && suffix == suffix.toUpper()) ? QStringLiteral("DBT") : QStringLiteral("dbt");
    const QString base = suffix.isEmpty() ? tablePath : tablePath.left(tablePath.size() - suffix.size() - 1);
    return base + QLatin1Char('.') + ext;
}

// The value goes through TBcd and is written with the field's decimals, right-justified. For width
// 6 and 2 decimals, 12.5 becomes " 12.50", while 1234.56 needs 7 characters and raises: cutting it
// would store a different number.
QString FormatNumber(const QVariant& value, const TDbfFieldSpec& spec)
{
    TBcd number;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        number = TBcd::fromDouble(value.toDouble());
        break;
    case QMetaType::Bool:
        number = TBcd(value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        number = TBcd(value.toInt());
        break;
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        number = TBcd(value.toLongLong());
        break;
    // Other types, texts among them, are parsed from their string form. One that is no number
    // raises an error naming the field instead of being written as zero.
    default: {
        bool ok = false;
        number = TBcd::fromString(value.toString(), &ok);
        if (!ok)
            throw EDbfError(QStringLiteral("Значение \"%1\" поля %2 не является числом").arg(value.toString(), spec.name));
    }
    }
    const QString text = number.toString(spec.decimals);
    if (text.size() > spec.width)
        throw EDbfError(QStringLiteral("Значение %1 не помещается в поле %2 (ширина %3, знаков после запятой %4)")
                            .arg(text, spec.name)
                            .arg(spec.width)
                            .arg(spec.decimals));
    return text.rightJustified(spec.width, QLatin1Char(' '));
}

QDate DateOf(const QVariant& value, const TDbfFieldSpec& spec)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    // Only the first 10 characters are looked at, so "05.03.2024 14:00:00" gives its date and
    // loses the time. The compact form 20240305 is tried second, on the first 8 characters.
    QDate date = QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        throw EDbfError(QStringLiteral("Значение \"%1\" поля %2 не является датой").arg(text, spec.name));
    return date;
}

// The text stored in character and memo fields. The date-and-time form is 19 characters long and
// the time form 8, which are the widths FieldTypeLetter gives those types, so the formats and the
// widths must change together.
QString TextOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return value.toString();
    }
}

// Builds the memo file's image in memory. Block 0 is kept for the header, so texts start at block
// 1 and 0 is free to mean no text. The size of data stays nextBlock times MemoBlock, which is what
// makes the returned numbers point at the right place.
struct TMemoWriter
{
    QByteArray data = QByteArray(MemoBlock, '\0');
    int nextBlock = 1;

    // The block number of a stored text, 0 for no text.
    int Add(const QByteArray& text)
    {
        if (text.isEmpty())
            return 0;
        const int block = nextBlock;
        QByteArray entry = text + "\x1A\x1A";
        // Rounds up to whole blocks, the two end marks included. A first text of 600 bytes makes
        // an entry of 602, hence 2 blocks with 422 zero bytes of padding; it gets block 1 and the
        // next text block 3.
        const int blocks = int((entry.size() + MemoBlock - 1) / MemoBlock);
        entry.append(QByteArray(blocks * MemoBlock - entry.size(), '\0'));
        data.append(entry);
        nextBlock += blocks;
        return block;
    }
    QByteArray Finish()
    {
        // The header's first four bytes hold the next free block, which is known only once the
        // last text was added.
        qToLittleEndian<quint32>(quint32(nextBlock), data.data());
        return data;
    }
};

EDbfError CreationFailed(const QString& fileName)
{
    return EDbfError(QStringLiteral("Не удалось создать DBF таблицу %1").arg(fileName));
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a short write
// or a failed commit leaves the earlier file in place. The error names the table even when it was
// the memo file that failed.
void Commit(QSaveFile& file, const QByteArray& bytes, const QString& tableName)
{
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw CreationFailed(tableName);
}

// Sets width and decimals only for types whose DBF size is fixed. For texts and numbers it leaves
// them untouched, and MappedSpec fills them in from the field or its tag.
QString FieldTypeLetter(TFieldType type, bool dateTimeAsDate, int& width, int& decimals, bool& supported)
{
    supported = true;
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return QStringLiteral("C");
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
        return QStringLiteral("F");
    case ftBoolean:
        width = 1;
        decimals = 0;
        return QStringLiteral("L");
    case ftDate:
        width = 8;
        decimals = 0;
        return QStringLiteral("D");
    case ftTime:
        width = 8;
        decimals = 0;
        return QStringLiteral("C");
    case ftDateTime:
        // As text, dd.MM.yyyy hh:mm:ss takes 19 characters; as a DBF date, yyyyMMdd takes 8.
        width = dateTimeAsDate ? 8 : 19;
        decimals = 0;
        return dateTimeAsDate ? QStringLiteral("D") : QStringLiteral("C");
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
        // This width only has to pass the range check: ParseDbfFieldSpec replaces it with
        // MemoWidth.
        width = 8;
        decimals = 0;
        return QStringLiteral("M");
    default:
        supported = false;
        return QString();
    }
}

// The definition of a field by the mapping of field types; empty with
// supported false for a type that has none.
QString MappedSpec(const TField& field, const QString& dbfName, const TDbfFieldTags& tags, bool dateTimeAsDate,
                   bool& supported)
{
    int width = 0;
    int decimals = 0;
    const TFieldType type = field.DataType();
    const QString letter = FieldTypeLetter(type, dateTimeAsDate, width, decimals, supported);
    if (!supported)
        return QString();
    // Times and dates with time are also of type C but already have their width. A text field of
    // size 0 yields width 0, which ParseDbfFieldSpec refuses unless SizeUnboundTexts has replaced
    // it first.
    if (letter == QLatin1String("C") && type != ftTime && type != ftDateTime)
        width = field.Size();
    if (letter == QLatin1String("F")) {
        int tag = 0;
        // Tags are looked up by the data set's field name, not by dbfName, which may have been
        // shortened.
        for (auto it = tags.begin(); it != tags.end(); ++it)
            if (it.key().compare(field.FieldName(), Qt::CaseInsensitive) == 0)
                tag = it.value();
        if (tag != 0) {
            // A tag packs the width into bits 8 to 15 and the decimals into the low byte: 0x0C02
            // gives width 12 and 2 decimals. A tag of 0 counts as no tag.
            width = (tag >> 8) & 0xFF;
            decimals = tag & 0xFF;
        } else {
            width = 18;
            // An exact decimal keeps its own scale: written with none, every
            // amount would lose its fraction.
            decimals = type == ftFloat ? 4 : (type == ftBCD ? field.Size() : 0);
        }
    }
    return QStringLiteral("%1;%2;%3;%4").arg(dbfName, letter).arg(width).arg(decimals);
}

[[noreturn]] void RaiseUnsupported(const TField& field)
{
    throw Exception(QStringLiteral("Не поддерживаемый тип данных:\rполе - %1, тип данных - %2")
                        .arg(field.FieldName(), FieldTypeName(field.DataType())));
}

// The text of the memo at the block; false when the block lies beyond the memo
// file (tested before multiplying, so that no block number wraps round to another).
bool ReadMemo(const QByteArray& memo, qint64 block, QByteArray& text)
{
    // Block 0 is the header, so it is no valid reference. A memo file of 1536 bytes gives 1535 /
    // 512 = 2, so blocks 1 and 2 are accepted and 3 is refused.
    if (block <= 0 || memo.isEmpty() || block > (memo.size() - 1) / MemoBlock)
        return false;
    const qint64 start = block * MemoBlock;
    // The text runs to the first end mark, over as many blocks as it takes; without a mark it runs
    // to the end of the file.
    const qsizetype end = memo.indexOf('\x1A', start);
    text = memo.mid(start, (end < 0 ? memo.size() : end) - start);
    return true;
}

// The number of a numeric field as its value: a text of exactly the field's
// decimals for a field with decimals, an integer otherwise. False when the number
// has a fraction its field has no room for, or does not fit the integer type;
// such a number is never read as something else.
bool NumberValue(const TBcd& number, TFieldType type, int decimals, QVariant& value)
{
    const QString rounded = number.toString(decimals);
    bool ok = false;
    // Rounding and parsing back must give the same number. 12.345 in a field of 2 decimals comes
    // back different and is refused, not rounded in silence. The flag is tested second because the
    // parse on the left sets it.
    if (TBcd::fromString(rounded, &ok) != number || !ok)
        return false;
    if (type == ftBCD)
        value = rounded;
    else if (type == ftInteger)
        value = rounded.toInt(&ok);
    else
        value = rounded.toLongLong(&ok);
    // For ftBCD this is still the true of the parse above; the integer conversions set it anew, to
    // false when the number is too large.
    return ok;
}

} // namespace

// Turns one definition into a checked, normalised field: " sum ; f;12;2" gives name "sum", type F,
// width 12 and 2 decimals. Whatever does not fit raises EDbfError quoting the whole definition.
TDbfFieldSpec ParseDbfFieldSpec(const QString& spec)
{
    const QStringList parts = spec.split(QLatin1Char(';'));
    const auto bad = [&](const QString& why) {
        return EDbfError(QStringLiteral("Неверное описание поля DBF \"%1\": %2").arg(spec, why));
    };
    if (parts.size() != 4)
        throw bad(QStringLiteral("ожидается имя;тип;ширина;знаки"));
    TDbfFieldSpec result;
    result.name = parts[0].trimmed();
    const QString type = parts[1].trimmed().toUpper();
    bool okWidth = false;
    bool okDecimals = false;
    result.width = parts[2].trimmed().toInt(&okWidth);
    result.decimals = parts[3].trimmed().toInt(&okDecimals);
    if (result.name.isEmpty())
        throw bad(QStringLiteral("нет имени"));
    if (type.size() != 1 || !QStringLiteral("CFNLDM").contains(type))
        throw bad(QStringLiteral("неизвестный тип"));
    result.type = char(type[0].toLatin1());
    // The width is stored in a single byte of the descriptor, hence the upper limit. This runs
    // before the type is looked at, so even an L, D or M definition, whose width is replaced
    // below, must give one from 1 to 254.
    if (!okWidth || !okDecimals || result.width < 1 || result.width > 254 || result.decimals < 0)
        throw bad(QStringLiteral("неверная ширина"));
    switch (result.type) {
    case 'F':
    case 'N':
        // Two places are kept for the point and one digit before it, so a width of 6 allows at
        // most 4 decimals, as in 0.1234.
        if (result.decimals > 0 && result.decimals > result.width - 2)
            throw bad(QStringLiteral("знаков после запятой больше, чем помещается"));
        break;
    case 'L':
        result.width = 1;
        result.decimals = 0;
        break;
    case 'D':
        result.width = 8;
        result.decimals = 0;
        break;
    case 'M':
        result.width = MemoWidth;
        result.decimals = 0;
        break;
    default:
        // The decimals byte of a character field must be 0: the conversion in DbfCodePage.cpp
        // reads it as the high byte of the field's width.
        result.decimals = 0;
        break;
    }
    return result;
}

// Parses the definitions and checks what only shows across them: repeated names and the total
// length. It touches no file, so ExportDataSetToDbf can call it ahead of CreateTable, which calls
// it again.
std::vector<TDbfFieldSpec> TDbfCreate::CheckFields(bool translateOem) const
{
    std::vector<TDbfFieldSpec> specs;
    QStringList names;
    // The 1 is the deletion flag that precedes the fields of a record.
    int recordLength = 1;
    for (const QString& text : m_fields) {
        TDbfFieldSpec spec = ParseDbfFieldSpec(text);
        // The limit applies to the encoded bytes, since those go into the descriptor.
        if (Encode(spec.name, translateOem).size() > MaxNameBytes)
            throw EDbfError(QStringLiteral("Имя поля DBF %1 длиннее %2 символов").arg(spec.name).arg(MaxNameBytes));
        // Case is ignored because RawFieldText finds fields that way; of two names differing only
        // in case it could reach just the first.
        for (const QString& name : names)
            if (name.compare(spec.name, Qt::CaseInsensitive) == 0)
                throw EDbfError(QStringLiteral("Поле DBF %1 описано дважды").arg(spec.name));
        names << spec.name;
        recordLength += spec.width;
        specs.push_back(spec);
    }
    if (specs.empty())
        throw EDbfError(QStringLiteral("Таблица DBF без полей"));
    // The header has two bytes for the record length.
    if (recordLength > 0xFFFF)
        throw EDbfError(QStringLiteral("Запись таблицы DBF длиннее 65535 байт"));
    return specs;
}

// The definitions are checked and the table and memo images completed in memory before a file is
// opened for writing. A value that does not fit its field therefore raises while the files on disk
// are still as they were.
void TDbfCreate::CreateTable(const QString& fileName, bool translateOem, const std::vector<QVector<QVariant>>& rows) const
{
    const std::vector<TDbfFieldSpec> specs = CheckFields(translateOem);
    int recordLength = 1;
    bool hasMemo = false;
    for (const TDbfFieldSpec& spec : specs) {
        recordLength += spec.width;
        hasMemo = hasMemo || spec.type == 'M';
    }

    const QDate today = Clock::now().date();
    // Header, one descriptor for each field and the end mark: three fields give 32 + 96 + 1 = 129
    // bytes.
    const int headerLength = HeaderSize + DescriptorSize * int(specs.size()) + 1;
    QByteArray out(headerLength, '\0');
    // The high bit tells readers that a memo file belongs to the table. InternalOpen looks at the
    // low three bits, which are 3 in both values.
    out[0] = char(hasMemo ? 0x83 : 0x03);
    // The year is stored as a single byte counted from 1900, so 2024 is written as 124.
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    qToLittleEndian<quint32>(quint32(rows.size()), out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
    // InternalOpen chooses the character set by this byte, so it must agree with the flag given to
    // Encode.
    out[29] = char(translateOem ? LanguageOem : LanguageAnsi);
    for (size_t i = 0; i < specs.size(); ++i) {
        char* d = out.data() + HeaderSize + DescriptorSize * int(i);
        const QByteArray name = Encode(specs[i].name, translateOem);
        // CheckFields held the name to 10 bytes, so it stops short of the type at offset 11, and
        // the zeros the header was filled with end it.
        std::copy(name.begin(), name.end(), d);
        d[11] = specs[i].type;
        d[16] = char(specs[i].width);
        d[17] = char(specs[i].decimals);
    }
    out[headerLength - 1] = '\x0D';

    TMemoWriter memo;
    for (const QVector<QVariant>& row : rows) {
        // Starting from spaces settles two things: the first byte marks the record as not deleted,
        // and a field that gets no bytes reads back as blank.
        QByteArray record(recordLength, ' ');
        int pos = 1;
        for (size_t i = 0; i < specs.size(); ++i) {
            const TDbfFieldSpec& spec = specs[i];
            // A row shorter than the list of fields leaves the remaining fields blank.
            const QVariant value = int(i) < row.size() ? row[int(i)] : QVariant();
            QByteArray bytes;
            if (!IsNull(value)) {
                switch (spec.type) {
                case 'C':
                    // Byte arrays are stored as they come, without conversion. The cut is made on
                    // encoded bytes, so a text that is too long loses its tail without an error,
                    // unlike a number.
                    bytes = (value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                     : Encode(TextOf(value), translateOem))
                                .left(spec.width);
                    break;
                case 'F':
                case 'N':
                    bytes = FormatNumber(value, spec).toLatin1();
                    break;
                case 'L':
                    bytes = value.toBool() ? "T" : "F";
                    break;
                case 'D':
                    bytes = DateOf(value, spec).toString(QStringLiteral("yyyyMMdd")).toLatin1();
                    break;
                case 'M': {
                    const QByteArray text = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                                     : Encode(TextOf(value), translateOem);
                    const int block = memo.Add(text);
                    // An empty text has block 0, and its field stays blank.
                    if (block > 0)
                        bytes = QByteArray::number(block).rightJustified(spec.width, ' ');
                    break;
                }
                }
            }
            // A value shorter than its field keeps the spaces behind it. The position then moves
            // by the field's full width, whatever was written.
            std::copy(bytes.begin(), bytes.end(), record.data() + pos);
            pos += spec.width;
        }
        out.append(record);
    }
    out.append('\x1A');

    const QString memoPath = MemoPath(fileName);
    // The memo file is saved first: if that fails, the table of this name has not been replaced by
    // one whose block numbers lead nowhere.
    if (hasMemo) {
        QSaveFile memoFile(memoPath);
        if (!memoFile.open(QIODevice::WriteOnly))
            throw CreationFailed(fileName);
        Commit(memoFile, memo.Finish(), fileName);
    }
    QSaveFile table(fileName);
    if (!table.open(QIODevice::WriteOnly))
        throw CreationFailed(fileName);
    Commit(table, out, fileName);
    // A memo file left by an earlier table of the same name no longer belongs to it.
    if (!hasMemo && QFile::exists(memoPath))
        QFile::remove(memoPath);
}

// The folder is put in front only of a relative table name; an absolute name wins over it.
QString TDbfTable::FilePath() const
{
    if (m_databaseName.isEmpty() || QDir::isAbsolutePath(m_tableName))
        return m_tableName;
    return QDir(m_databaseName).filePath(m_tableName);
}

// Reads the whole file and checks it before the data set gets any field or row, so a damaged table
// raises instead of appearing in part. Errors carry the path, and those about a value also the
// record and field.
void TDbfTable::InternalOpen()
{
    const QString path = FilePath();
    const auto fail = [&](const QString& why) {
        return EDbfError(QStringLiteral("Не удалось открыть DBF таблицу %1: %2").arg(path, why));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fail(file.errorString());
    const QByteArray data = file.readAll();
    if (data.size() < HeaderSize + 1)
        throw fail(QStringLiteral("файл короче заголовка"));
    const uchar* raw = reinterpret_cast<const uchar*>(data.constData());
    const quint32 recordCount = qFromLittleEndian<quint32>(raw + 4);
    const int headerLength = qFromLittleEndian<quint16>(raw + 8);
    const int recordLength = qFromLittleEndian<quint16>(raw + 10);
    const uchar version = raw[0];
    // The low three bits are 3 for both 0x03 and 0x83, the versions CreateTable writes; 0x30 and
    // 0x31 do not match that test and are admitted by name.
    if ((version & 0x07) != 0x03 && version != 0x30 && version != 0x31)
        throw fail(QStringLiteral("неизвестная версия формата"));
    if (headerLength < HeaderSize + 1 || headerLength > data.size() || recordLength < 1)
        throw fail(QStringLiteral("повреждён заголовок"));
    // A forced choice of 0 or 1 wins over the file, 1 meaning CP866; a negative one leaves it to
    // the language byte. It must be settled before the field names are decoded below.
    m_translated = m_forcedTranslation >= 0 ? m_forcedTranslation == 1 : raw[29] == LanguageOem || raw[29] == 0x26;

    std::vector<TDbfFieldSpec> specs;
    std::vector<TFieldDef> defs;
    int sum = 1;
    int offset = HeaderSize;
    for (;; offset += DescriptorSize) {
        // The order of these tests matters: first that the byte lies within the header, then
        // whether it is the end mark, which is one byte long, and only then whether a full
        // descriptor fits.
        if (offset >= headerLength)
            throw fail(QStringLiteral("нет конца описания полей"));
        if (raw[offset] == 0x0D)
            break;
        if (offset + DescriptorSize > headerLength)
            throw fail(QStringLiteral("нет конца описания полей"));
        const QByteArray nameBytes = data.mid(offset, 11);
        const qsizetype zero = nameBytes.indexOf('\0');
        TDbfFieldSpec spec;
        // The name ends at its first zero byte, or takes all 11 bytes when there is none.
        spec.name = Decode(nameBytes.left(zero < 0 ? 11 : zero), m_translated).trimmed();
        spec.type = char(raw[offset + 11]);
        spec.width = raw[offset + 16];
        spec.decimals = raw[offset + 17];
        const bool numeric = spec.type == 'N' || spec.type == 'F';
        if (spec.name.isEmpty() || spec.width == 0
            || (numeric && spec.decimals > std::min(spec.width, TBcd::MaxScale)))
            throw fail(QStringLiteral("повреждено описание поля %1").arg(specs.size() + 1));
        TFieldDef def;
        def.name = spec.name;
        switch (spec.type) {
        case 'C':
            def.type = ftString;
            def.size = spec.width;
            break;
        case 'N':
        case 'F':
            // Numbers with decimals become exact decimals rather than floating point, so amounts
            // keep their digits.
            if (spec.decimals > 0) {
                def.type = ftBCD;
                def.size = spec.decimals;
                def.precision = spec.width;
            } else {
                // Nine digits fit a 32-bit integer whatever they are; ten may not, as 9999999999
                // shows, so wider fields become 64-bit.
                def.type = spec.width <= 9 ? ftInteger : ftLargeint;
            }
            break;
        case 'L':
            def.type = ftBoolean;
            break;
        case 'D':
            def.type = ftDate;
            break;
        case 'M':
            def.type = ftMemo;
            break;
        default:
            throw fail(QStringLiteral("поле %1 неизвестного типа %2").arg(spec.name, QChar(spec.type)));
        }
        sum += spec.width;
        specs.push_back(spec);
        defs.push_back(def);
    }
    if (specs.empty())
        throw fail(QStringLiteral("нет полей"));
    // Field positions are found by adding up the widths, so a sum that disagrees with the header
    // would shift the fields of the records.
    if (sum != recordLength)
        throw fail(QStringLiteral("длина записи не совпадает с описанием полей"));
    // Computed in 64 bits, as the count comes from the file. Bytes after the last record, such as
    // the end mark, are allowed.
    if (qint64(headerLength) + qint64(recordCount) * recordLength > data.size())
        throw fail(QStringLiteral("файл обрезан: записей меньше, чем указано в заголовке"));
    m_specs = specs;

    QByteArray memo;
    bool memoRead = false;
    std::vector<QVector<QVariant>> rows;
    rows.reserve(recordCount);
    std::vector<int> starts;
    starts.reserve(recordCount);
    for (quint32 r = 0; r < recordCount; ++r) {
        const int start = headerLength + int(r) * recordLength;
        // An asterisk marks a deleted record. It is left out of both starts and rows, so an index
        // means the same record in the two lists.
        if (data[start] == '*')
            continue;
        starts.push_back(start);
        if (data[start] != ' ')
            throw fail(QStringLiteral("повреждена запись %1").arg(r + 1));
        QVector<QVariant> values(int(specs.size()));
        int pos = start + 1;
        for (size_t i = 0; i < specs.size(); ++i) {
            const TDbfFieldSpec& spec = specs[i];
            const QByteArray bytes = data.mid(pos, spec.width);
            pos += spec.width;
            const QByteArray trimmed = bytes.trimmed();
            QVariant& value = values[int(i)];
            const auto badField = [&](const QString& why) {
                return fail(QStringLiteral("запись %1, поле %2: %3").arg(r + 1).arg(spec.name, why));
            };
            const auto badValue = [&]() {
                return badField(QStringLiteral("неверное значение \"%1\"").arg(QString::fromLatin1(trimmed)));
            };
            switch (defs[i].type) {
            case ftString: {
                QByteArray text = bytes;
                // Only trailing spaces and zero bytes are padding; leading spaces belong to the
                // text. A blank field gives an empty text, whereas blank numbers and dates stay
                // null.
                while (!text.isEmpty() && (text.endsWith(' ') || text.endsWith('\0')))
                    text.chop(1);
                value = Decode(text, m_translated);
                break;
            }
            case ftInteger:
            case ftLargeint:
            case ftBCD: {
                // A blank field is null, and so is one filled with asterisks, the dBase mark for a
                // number that did not fit.
                if (trimmed.isEmpty() || trimmed.count('*') == trimmed.size())
                    break;
                bool ok = false;
                const TBcd number = TBcd::fromString(QString::fromLatin1(trimmed), &ok);
                if (!ok)
                    throw badValue();
                if (!NumberValue(number, defs[i].type, spec.decimals, value))
                    throw badField(QStringLiteral("число \"%1\" не помещается в поле (ширина %2, знаков после запятой %3)")
                                       .arg(QString::fromLatin1(trimmed))
                                       .arg(spec.width)
                                       .arg(spec.decimals));
                break;
            }
            case ftBoolean:
                // A question mark is how DBF writes a logical value not yet set, so it is null
                // like a blank.
                if (trimmed.isEmpty() || trimmed == "?")
                    break;
                if (QByteArray("TtYy").contains(trimmed[0]))
                    value = true;
                else if (QByteArray("FfNn").contains(trimmed[0]))
                    value = false;
                else
                    throw badValue();
                break;
            case ftDate: {
                // Some writers fill an empty date with zeros; it is null, not an error.
                if (trimmed.isEmpty() || trimmed == "00000000")
                    break;
                const QDate date = QDate::fromString(QString::fromLatin1(trimmed), QStringLiteral("yyyyMMdd"));
                if (!date.isValid())
                    throw badValue();
                value = date;
                break;
            }
            default: { // memo
                if (trimmed.isEmpty())
                    break;
                bool ok = false;
                const qint64 block = trimmed.toLongLong(&ok);
                if (!ok)
                    throw badValue();
                // Blank and 0 both mean no memo. CreateTable leaves the field blank for an empty
                // text, so an empty memo reads back as null.
                if (block == 0)
                    break;
                // The memo file is opened at the first reference to a block, so a table whose
                // memos are blank opens without one. It is read once and then serves the other
                // records.
                if (!memoRead) {
                    QFile memoFile(MemoPath(path));
                    if (!memoFile.open(QIODevice::ReadOnly))
                        throw fail(QStringLiteral("нет файла примечаний %1").arg(MemoPath(path)));
                    memo = memoFile.readAll();
                    memoRead = true;
                }
                QByteArray text;
                if (!ReadMemo(memo, block, text))
                    throw badField(QStringLiteral("ссылка на блок %1 вне файла %2").arg(block).arg(MemoPath(path)));
                value = Decode(text, m_translated);
                break;
            }
            }
        }
        rows.push_back(std::move(values));
    }
    // The fields must be defined before the rows that fill them are appended.
    DefineFields(defs);
    for (QVector<QVariant>& row : rows)
        AppendRow(std::move(row));
    m_data = data;
    // Kept with the raw bytes so that RawFieldText can find a record despite the deleted ones
    // passed over.
    m_recordStarts = std::move(starts);
}

// Answers the field of the current record as it stands in the file, neither decoded nor trimmed: a
// number of width 8 comes with its leading spaces.
QByteArray TDbfTable::RawFieldText(const QString& name) const
{
    const int row = RecNo() - 1;
    // RecNo counts from 1, so the index is one less; without a current record it falls outside the
    // list and raises.
    if (row < 0 || size_t(row) >= m_recordStarts.size())
        throw EDbfError(QStringLiteral("Нет текущей записи в таблице %1").arg(FilePath()));
    // The 1 steps over the deletion flag; the widths of the fields before the wanted one are then
    // added.
    int offset = m_recordStarts[size_t(row)] + 1;
    for (const TDbfFieldSpec& spec : m_specs) {
        if (spec.name.compare(name, Qt::CaseInsensitive) == 0)
            return m_data.mid(offset, spec.width);
        offset += spec.width;
    }
    throw EDbfError(QStringLiteral("Нет поля %1 в таблице %2").arg(name, FilePath()));
}

namespace {

// A text column whose length the database does not give (a computed column,
// a literal, a text without a declared length) comes with size 0, which no
// DBF field can have: it is made as wide as its longest value in the rows
// written, at least 1 and at most the 254 a character field holds, so that
// a print statement's plain select becomes a table instead of an error.
// Only definitions mapped from the field's type are sized: one a caller gives
// is taken as it stands.
void SizeUnboundTexts(QStringList& fields, const QList<int>& mapped, const std::vector<QVector<QVariant>>& rows,
                      bool translateOem)
{
    // The same index serves the definition and the column of each row, so the caller must build
    // both lists in step.
    for (const int i : mapped) {
        QStringList parts = fields[i].split(QLatin1Char(';'));
        if (parts.size() != 4 || parts[1] != QLatin1String("C") || parts[2].toInt() != 0)
            continue;
        int width = 1;
        for (const QVector<QVariant>& row : rows) {
            if (i >= row.size() || IsNull(row[i]))
                continue;
            const QVariant& value = row[i];
            // Measured in the bytes CreateTable will write, through the same conversion, so the
            // longest value just fits.
            const int length = int(value.typeId() == QMetaType::QByteArray ? value.toByteArray().size()
                                                                            : Encode(TextOf(value), translateOem).size());
            width = std::max(width, length);
        }
        // With a longest value of 300 bytes the field becomes 254 wide, and CreateTable cuts the
        // rest. With no rows or only nulls the width is 1.
        parts[2] = QString::number(std::min(width, 254));
        fields[i] = parts.join(QLatin1Char(';'));
    }
}

} // namespace

// Makes only the definitions; no rows are read and no file is written. Names are taken
// unshortened, so one over 10 bytes passes here and is refused by CheckFields later.
std::unique_ptr<TDbfCreate> CreateDbfFromDataSet(const TDataSet& dataSet, const TDbfFieldTags& tags)
{
    auto create = std::make_unique<TDbfCreate>();
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        bool supported = false;
        const QString spec = MappedSpec(field, field.FieldName(), tags, false, supported);
        if (!supported)
            RaiseUnsupported(field);
        create->CreateFields() << spec;
    }
    return create;
}

QString MakeDbfFieldName(const QString& fieldName, QStringList& used)
{
    QString candidate = fieldName.left(MaxNameBytes);
    if (!used.contains(candidate, Qt::CaseInsensitive)) {
        used << candidate;
        return candidate;
    }
    // Gives up the last character to make room for a digit. "DocumentNumber" becomes "DocumentNu",
    // and the next name with that beginning "DocumentN1". After nine such attempts the export
    // stops with an error.
    const QString stem = candidate.left(MaxNameBytes - 1);
    for (int digit = 1; digit <= 9; ++digit) {
        candidate = stem + QString::number(digit);
        if (!used.contains(candidate, Qt::CaseInsensitive)) {
            used << candidate;
            return candidate;
        }
    }
    throw Exception(QStringLiteral("Не удалось подобрать имя для поля %1").arg(fieldName));
}

void ExportDataSetToDbf(TDataSet& dataSet, const QString& fileName, const QStringList& leaveOut, bool copyRows,
                        bool shortNames, bool ignoreUnsupported, bool dateTimeAsDate,
                        const TOtherFieldsType& otherFields, bool translateOem, const TDbfFieldTags& tags)
{
    TDbfCreate create;
    // Grows together with the list of definitions: the value at position i of a row belongs to
    // definition i. A field that is skipped must be skipped before either list is extended.
    std::vector<const TField*> exported;
    QStringList used;
    QList<int> mapped; // the definitions taken from the fields' types
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        if (leaveOut.contains(field.FieldName(), Qt::CaseInsensitive))
            continue;
        const QString dbfName = shortNames ? MakeDbfFieldName(field.FieldName(), used) : field.FieldName();
        QString spec;
        // A definition given by the caller replaces the mapped one when it names the DBF field, in
        // the same case, and its Table occurs in the file name. The last match wins, and a blank
        // one falls back to the mapping.
        for (const RecOfOtherField& other : otherFields)
            if (other.Name == dbfName && fileName.contains(other.Table))
                spec = other.Fields.trimmed();
        if (spec.isEmpty()) {
            bool supported = false;
            spec = MappedSpec(field, dbfName, tags, dateTimeAsDate, supported);
            if (!supported) {
                if (ignoreUnsupported)
                    continue;
                RaiseUnsupported(field);
            }
            // Taken before the definition is added, so the current count is the index it is about
            // to get.
            mapped << int(create.CreateFields().size());
        }
        create.CreateFields() << spec;
        exported.push_back(&field);
    }

    std::vector<QVector<QVariant>> rows;
    // Without rows to copy, or with a closed data set, the table is created with its structure
    // alone.
    if (copyRows && dataSet.Active()) {
        dataSet.DisableControls();
        // Enables the controls again on every way out of the block, also when a value below
        // raises.
        struct TEnable
        {
            TDataSet& d;
            ~TEnable() { d.EnableControls(); }
        } enable{dataSet};
        // Walks the caller's own data set, which stands at its end afterwards.
        dataSet.First();
        while (!dataSet.Eof()) {
            QVector<QVariant> values;
            values.reserve(int(exported.size()));
            for (const TField* field : exported) {
                QVariant value = field->Value();
                // Turned into text here to match the C field of width 8 that FieldTypeLetter gives
                // a time.
                if (!IsNull(value) && field->DataType() == ftTime) {
                    value = field->AsDateTime().time().toString(QStringLiteral("hh:mm:ss"));
                } else if (!IsNull(value) && field->DataType() == ftDateTime) {
                    const QDateTime dt = field->AsDateTime();
                    if (dateTimeAsDate) {
                        // A DBF date has no room for a time of day, so only midnight may be cut
                        // off: 05.03.2024 00:00 passes and 05.03.2024 14:30 raises.
                        if (dt.time() != QTime(0, 0))
                            throw Exception(QStringLiteral("В поле %1 передана дата+время но время отрезается")
                                                .arg(field->FieldName()));
                        value = dt.date();
                    } else {
                        value = dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
                    }
                }
                values.push_back(value);
            }
            rows.push_back(std::move(values));
            dataSet.Next();
        }
    }

    // Must come after the rows are collected, which it measures, and before the check, which
    // refuses a width of 0.
    SizeUnboundTexts(create.CreateFields(), mapped, rows, translateOem);
    try {
        // Checked ahead of CreateTable so that a bad definition is reported as a table that could
        // not be created; errors about single values still leave CreateTable with their own text.
        create.CheckFields(translateOem);
    } catch (const EDbfError&) {
        throw CreationFailed(fileName);
    }
    create.CreateTable(fileName, translateOem, rows);
}

void ExportToDbf(TDataSet& dataSet, const QString& fileName, bool copyRows, bool shortNames, bool ignoreUnsupported,
                 bool dateTimeAsDate, const TOtherFieldsType& otherFields, bool translateOem, const TDbfFieldTags& tags)
{
    ExportDataSetToDbf(dataSet, fileName, {}, copyRows, shortNames, ignoreUnsupported, dateTimeAsDate, otherFields,
                       translateOem, tags);
}

// Opens the table in full, so true means its records were read and their values accepted, at the
// cost of reading the whole file.
bool IsDbfFileReadable(const QString& fileName)
{
    return OpenDbfFile(fileName) != nullptr;
}

std::unique_ptr<TDbfTable> OpenDbfFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return nullptr;
    auto table = std::make_unique<TDbfTable>();
    const QFileInfo info(fileName);
    // Name and folder are set apart and joined again by FilePath; the absolute folder makes the
    // result independent of the working directory.
    table->SetDatabaseName(info.absolutePath());
    table->SetTableName(info.fileName());
    try {
        table->Open();
    } catch (...) {
        // Whatever went wrong, the half-opened table is freed and the caller learns only that
        // there is none; the reason is dropped.
        return nullptr;
    }
    return table;
}
