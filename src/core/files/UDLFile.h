#pragma once

#include <QString>
#include <QStringList>

// The data-link file beside the program: an INI-style text with the section
// "[oledb]", comment lines beginning with ";" and one initialisation-string
// line "Provider=...;Name=Value;...". Here it names a PostgreSQL server, e.g.
//   Provider=PostgreSQL;Data Source=/run/pg;Port=5432;Initial Catalog=zelt;User ID=zelt
// The file may be UTF-16 LE with a byte-order mark (as written on the old
// platform) or UTF-8.

// The entries of the file's initialisation string as a list of name=value texts.
class TUDLFile
{
public:
    // Reads the file; a missing file, section or "Provider" key gives an empty list.
    explicit TUDLFile(const QString& fileName);

    // The value of the entry of that name (names compared without regard to case);
    // throws Exception "Для переменной - <name> не найдено значение (TUDLFile)" when absent.
    QString GetValue(const QString& name) const;

    // The entries, in the order of the string, each "name=value".
    const QStringList& Entries() const { return m_entries; }
    // The number of entries.
    int Count() const { return static_cast<int>(m_entries.size()); }

    QString Provider() const { return GetValue(QStringLiteral("Provider")); }
    QString DataSource() const { return GetValue(QStringLiteral("Data Source")); }
    QString InitialCatalog() const { return GetValue(QStringLiteral("Initial Catalog")); }
    QString IntegratedSecurity() const { return GetValue(QStringLiteral("Integrated Security")); }
    QString PersistSecurityInfo() const { return GetValue(QStringLiteral("Persist Security Info")); }
    QString LoginUser() const { return GetValue(QStringLiteral("User ID")); }
    QString PasswUser() const { return GetValue(QStringLiteral("Password")); }

    // Splits an initialisation string into "name=value" entries: words separated by
    // ";", empty words dropped; a value in double or single quotes may hold ";" (the
    // quotes are removed, a doubled quote inside stands for one).
    static QStringList SplitInitString(const QString& initString);

private:
    QStringList m_entries;
};

// True unless the file's "Integrated Security" entry is exactly "SSPI" (then the
// program logs in as the operating-system user rather than with a name and password).
bool UdlUsesSqlLogin(const QString& fileName);

// The connection string of the data-link file: its last line whose text is not
// blank, returned as it stands (without the line end); empty for a file without
// such a line. Throws Exception "Отсутствует файл параметров подключения к БД: "<file>""
// when the file does not exist, and a clear Exception when it cannot be read.
QString GetUdlConnectionString(const QString& fileName);

// The text of a data-link or settings file: decoded by its byte-order mark
// (UTF-16 LE/BE, UTF-8), UTF-8 without one.
QString DecodeSettingsFileText(const QByteArray& bytes);
