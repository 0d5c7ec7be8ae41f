// The DBF reader with its memo file. The input is the table's length as four
// bytes (little-endian), the table, and the memo file. Reading may refuse a file
// with EDbfError; anything else that escapes, or a crash, is a finding. A table
// that was read is checked against the file's own bytes: every number is the
// number written in its field, and every memo the text of the block its field
// names, so that nothing is read as 0, rounded, or taken from another block.

#include "FuzzSupport.h"

#include "core/dbf/HalcUtil.h"
#include "core/text/Bcd.h"
#include "core/text/CodePages.h"

#include <QtEndian>

namespace {

struct RawField
{
    QString name;
    char type;
    int offset; // in the record, after the deletion flag
    int width;
};

// The fields as the header describes them; the reader has accepted the header,
// so it is whole.
QList<RawField> fieldsOf(const QByteArray& table)
{
    QList<RawField> fields;
    const int headerLength = qFromLittleEndian<quint16>(table.constData() + 8);
    int offset = 1;
    for (int at = 32; at + 32 <= headerLength && table[at] != '\x0D'; at += 32) {
        const QByteArray name = table.mid(at, 11);
        const int width = quint8(table[at + 16]);
        fields << RawField{QString::fromLatin1(name.left(name.indexOf('\0') < 0 ? 11 : name.indexOf('\0'))).trimmed(),
                           table[at + 11], offset, width};
        offset += width;
    }
    return fields;
}

void checkValue(const RawField& field, const QByteArray& raw, const QVariant& value, const QByteArray& memo,
                bool oem)
{
    const QByteArray text = raw.trimmed();
    if (field.type == 'N' || field.type == 'F') {
        if (text.isEmpty() || text.count('*') == text.size())
            return;
        bool ok = false;
        const TBcd written = TBcd::fromString(QString::fromLatin1(text), &ok);
        bool okRead = false;
        const TBcd read = TBcd::fromString(value.toString(), &okRead);
        if (!ok || !okRead || written != read)
            fuzz::Fail(QStringLiteral("field %1 holds %2 but was read as %3")
                           .arg(field.name, QString::fromLatin1(text), value.toString()));
    } else if (field.type == 'M') {
        bool ok = false;
        const qint64 block = text.toLongLong(&ok);
        if (!ok || block <= 0)
            return;
        if (block > (memo.size() - 1) / 512)
            fuzz::Fail(QStringLiteral("field %1 was read from block %2, beyond the memo file").arg(field.name).arg(block));
        const qsizetype start = qsizetype(block) * 512;
        const qsizetype end = memo.indexOf('\x1A', start);
        const QByteArray bytes = memo.mid(start, (end < 0 ? memo.size() : end) - start);
        if (value.toString() != (oem ? OemToUnicode(bytes) : AnsiToUnicode(bytes)))
            fuzz::Fail(QStringLiteral("field %1 was not read from block %2").arg(field.name).arg(block));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    if (input.size() < 4)
        return 0;
    const quint32 tableLength = qFromLittleEndian<quint32>(input.constData());
    const QByteArray rest = input.mid(4);
    const QByteArray table = rest.left(qsizetype(std::min<quint32>(tableLength, quint32(rest.size()))));
    const QByteArray memo = rest.mid(table.size());

    const QString folder = fuzz::ProcessFolder() + QStringLiteral("/dbf");
    fuzz::EmptyFolder(folder);
    fuzz::WriteFile(folder + QStringLiteral("/t.dbf"), table);
    if (!memo.isEmpty())
        fuzz::WriteFile(folder + QStringLiteral("/t.dbt"), memo);

    TDbfTable dbf;
    dbf.SetDatabaseName(folder);
    dbf.SetTableName(QStringLiteral("t.dbf"));
    try {
        dbf.Open();
    } catch (const EDbfError&) {
        return 0;
    }
    const QList<RawField> fields = fieldsOf(table);
    if (fields.size() != dbf.FieldCount())
        fuzz::Fail(QStringLiteral("%1 fields read of %2").arg(dbf.FieldCount()).arg(fields.size()));
    const int headerLength = qFromLittleEndian<quint16>(table.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(table.constData() + 10);
    qsizetype record = headerLength;
    for (dbf.First(); !dbf.Eof(); dbf.Next(), record += recordLength) {
        while (table[record] == '*')
            record += recordLength;
        for (int i = 0; i < fields.size(); ++i)
            checkValue(fields[i], table.mid(record + fields[i].offset, fields[i].width), dbf.Fields(i).Value(), memo,
                       dbf.Translated());
    }
    return 0;
}
