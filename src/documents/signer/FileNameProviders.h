#pragma once

#include <QString>

// Names of the files the user and the exchange write.

// A file name typed by the user completed with a default extension.
class TFileNameProvider
{
public:
    // Empty for an empty name; a name with an extension as it is; otherwise
    // the name with the default extension (a "." put before it when missing).
    static QString GetFileName(const QString& userFileName, const QString& defaultExtension);
};

// The numbered names of exchange files, from the name template of their file
// type (file_types.file_name_template), and the folder they are written in.
class TTypedFileNameProvider
{
public:
    // The template of the file type with its tokens replaced, in this order:
    // ":n:", ":n4:", ":n6:" the last 2, 4, 6 characters of the next value of
    // the counter named like the file type (left-padded with "0"), ":dd:" the
    // day, ":c:" the first character given, ":ot:" the order code, ":m:" the
    // month as one hexadecimal digit, ":mm:" the month without leading zero,
    // ":yy:" the year's last two digits (today by Clock::now()), ".*" the first
    // 4 characters of the original extension. The counter advances only when
    // the template has a number token. Empty for a type without a template.
    static QString GetNextFileName(const QString& fileType, const QString& firstChar, const QString& originalExt,
                                   const QString& orderCode);
    // The program's temporary folder with a trailing "/".
    static QString GetTempDir();
};
