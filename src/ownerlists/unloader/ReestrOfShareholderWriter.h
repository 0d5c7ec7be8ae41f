#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariantList>

// Writes an owner-list file piece by piece as its text is made, so that no
// more than one piece (a shareholder) is ever held: the file is created (an
// existing one replaced) when the writer is made and complete when it is
// destroyed. The file is in Windows-1251, one byte per character.
class TReestrOfShareholderWriter
{
public:
    // Raises "Ошибка создания файла <name>." when the file cannot be created.
    explicit TReestrOfShareholderWriter(const QString& fileName);
    ~TReestrOfShareholderWriter();
    TReestrOfShareholderWriter(const TReestrOfShareholderWriter&) = delete;
    TReestrOfShareholderWriter& operator=(const TReestrOfShareholderWriter&) = delete;

    // Appends the text. A character Windows-1251 has no byte for is refused
    // with an error naming it; nothing of the text is written then.
    void Write(const QString& text);
    // FormatText's format with its arguments, then Write.
    void WriteFmt(const QString& format, const QVariantList& args);
    // Appends whole elements with their empty elements blanked out, as the
    // empty-element pass over the whole file would leave them; true when
    // something other than blanks was written.
    bool WriteWithoutEmptyElements(const QString& elements);

    // The text as Windows-1251 bytes; a character the code page lacks raises
    // "Символ «<c>» (U+<code>) не может быть записан в кодировке Windows-1251."
    static QByteArray Encode(const QString& text);
    // Whether anything but blanks would stay of the elements once their
    // empty elements are blanked out.
    static bool KeepsContent(const QString& elements);

private:
    void WriteBytes(const QByteArray& bytes);

    QFile FFile;
};
