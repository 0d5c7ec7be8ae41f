#pragma once

#include <QByteArray>
#include <QString>

// A worksheet in the legacy spreadsheet format, as the stand-alone stream of
// records that spreadsheet programs open as a file of their own: the
// beginning-of-file record of a worksheet of the format's fourth version, the
// code page, text (LABEL) and number (NUMBER) cells, and the end-of-file
// record. Each record is its type and its data length (16-bit little-endian
// words) followed by the data. Texts are written in the ANSI code page
// (Windows-1251), which the code-page record names; a cell holds at most 255
// characters, which is all the format's readers take.
class TXlsWriter
{
public:
    // LABEL: row, column, format index 0, text length, the text's bytes.
    static constexpr quint16 RecordLabel = 0x0204;
    static constexpr quint16 RecordNumber = 0x0203;
    static constexpr quint16 RecordBof = 0x0409;
    static constexpr quint16 RecordCodePage = 0x0042;
    static constexpr quint16 RecordEof = 0x000A;
    static constexpr quint16 AnsiCodePage = 1251;
    static constexpr int MaxTextLength = 255;

    // Starts the stream with the beginning-of-file record of a worksheet and the code page.
    TXlsWriter();

    void WriteLabel(int row, int column, const QString& text);
    void WriteNumber(int row, int column, double value);
    // Ends the stream with the end-of-file record and answers it; nothing may be written afterwards.
    QByteArray Finish();

    // The record of a LABEL cell alone.
    static QByteArray LabelRecord(int row, int column, const QString& text);

private:
    void Record(quint16 type, const QByteArray& data);

    QByteArray m_bytes;
    bool m_finished = false;
};
