/*
 * Builds a worksheet in memory as a run of binary records. The constructor writes the opening
 * records, WriteLabel and WriteNumber add cells in the order of the calls, and Finish closes the
 * stream. Both kinds of cell go into m_bytes, and m_finished bars further records.
 */
#include "editing/controls/XlsWriter.h"

#include "core/Exceptions.h"
#include "core/text/CodePages.h"

#include <QtEndian>

#include <cstring>

namespace {

// The low byte goes first whatever the processor: 1251 (0x04E3) becomes E3 04.
void AppendWord(QByteArray& bytes, quint16 value)
{
    char word[2];
    qToLittleEndian(value, word);
    bytes.append(word, 2);
}

// Cells beyond the format's rows or columns cannot be written.
quint16 CellIndex(int value)
{
    if (value < 0 || value > 0xFFFF)
        throw EAssertionFailed(QStringLiteral("Номер строки или столбца вне формата листа: %1").arg(value));
    return quint16(value);
}

QByteArray Record(quint16 type, const QByteArray& data)
{
    QByteArray bytes;
    AppendWord(bytes, type);
    // The length word has 16 bits, so the data must stay below 65536 bytes; a number cell has 14.
    AppendWord(bytes, quint16(data.size()));
    bytes.append(data);
    return bytes;
}

} // namespace

TXlsWriter::TXlsWriter()
{
    QByteArray bof;
    AppendWord(bof, 0);      // version (readers take it from the record type)
    AppendWord(bof, 0x0010); // a worksheet
    AppendWord(bof, 0);
    Record(RecordBof, bof);
    // Without it a reader takes the texts in its own code page.
    QByteArray codePage;
    AppendWord(codePage, AnsiCodePage);
    Record(RecordCodePage, codePage);
}

void TXlsWriter::Record(quint16 type, const QByteArray& data)
{
    if (m_finished)
        throw EAssertionFailed(QStringLiteral("Лист уже закончен"));
    // The member hides the free function of the same name, so the qualifier is needed to reach the
    // one that builds the bytes.
    m_bytes.append(::Record(type, data));
}

QByteArray TXlsWriter::LabelRecord(int row, int column, const QString& text)
{
    // The text is cut before conversion, and the length word below counts the converted bytes, so
    // it matches what is appended.
    const QByteArray ansi = UnicodeToAnsi(text.left(MaxTextLength));
    QByteArray data;
    AppendWord(data, CellIndex(row));
    AppendWord(data, CellIndex(column));
    AppendWord(data, 0);
    AppendWord(data, quint16(ansi.size()));
    data.append(ansi);
    return ::Record(RecordLabel, data);
}

void TXlsWriter::WriteLabel(int row, int column, const QString& text)
{
    if (m_finished)
        throw EAssertionFailed(QStringLiteral("Лист уже закончен"));
    // The record is built completely before it is appended: a cell index out of range throws and
    // leaves the stream unchanged.
    m_bytes.append(LabelRecord(row, column, text));
}

void TXlsWriter::WriteNumber(int row, int column, double value)
{
    QByteArray data;
    AppendWord(data, CellIndex(row));
    AppendWord(data, CellIndex(column));
    AppendWord(data, 0);
    char number[8];
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, number);
    data.append(number, 8);
    Record(RecordNumber, data);
}

QByteArray TXlsWriter::Finish()
{
    Record(RecordEof, QByteArray());
    // Set only after the end record, which Record would otherwise refuse. A second Finish
    // therefore throws.
    m_finished = true;
    return m_bytes;
}
