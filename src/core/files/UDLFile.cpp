/*
 * Reads data-link files, INI-style texts that hold one initialisation string. The bytes are
 * decoded, cut into lines and searched for the Provider key of the oledb section; its value is
 * then split into name=value entries, which the object keeps and looks up by name. An unreadable
 * file or an absent key leaves the object empty, so the trouble shows when a value is asked for.
 * GetUdlConnectionString goes its own way: it ignores sections and keys, takes the last line that
 * is not blank, and raises at once when the file cannot be read.
 */
#include "core/files/UDLFile.h"

#include "core/Exceptions.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

// The lines of a text, without their line ends (CR LF, LF or CR).
QStringList splitLines(const QString& text)
{
    QString normalised = text;
    // CR LF has to go before the lone CR; in the other order a pair would become two line feeds
    // and leave an empty line between.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalised.split(QLatin1Char('\n'));
}

// The value of a key in a section of an INI text, read as the old platform's
// profile routines did: section and key compared without regard to case, blanks
// around both trimmed, the first matching line counts; empty when absent.
QString iniValue(const QString& text, const QString& section, const QString& key)
{
    bool inSection = false;
    for (const QString& raw : splitLines(text)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // For "[oledb]" close is 6, so five characters are taken from position 1; without a
            // "]" the length -1 takes the rest of the line.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first "=" separates, so "Provider=PostgreSQL;Port=5432" yields
        // "PostgreSQL;Port=5432"; a line beginning with "=" has no key and is passed over.
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

QByteArray readFileBytes(const QString& fileName, bool* ok)
{
    QFile f(fileName);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

} // namespace

QString DecodeSettingsFileText(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

QStringList TUDLFile::SplitInitString(const QString& s)
{
    QStringList out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && s[i] != QLatin1Char('=') && s[i] != QLatin1Char(';'))
            ++i;
        // A word without "=" is kept as it stands; GetValue passes over it because it finds no "="
        // in it.
        if (i >= n || s[i] == QLatin1Char(';')) {
            const QString word = s.mid(start, i - start).trimmed();
            if (!word.isEmpty())
                out << word;
            ++i;
            continue;
        }
        const QString name = s.mid(start, i - start).trimmed();
        ++i; // past the "="

        // A quoted value may hold ";"; it ends at its closing quote, which must be
        // followed by the end of the word. Anything else is read as a plain value.
        qsizetype j = i;
        // Blanks are skipped with j, not i, so that a value that proves not to be quoted is still
        // read from right after the "=".
        while (j < n && s[j] == QLatin1Char(' '))
            ++j;
        bool quotedDone = false;
        QString value;
        if (j < n && (s[j] == QLatin1Char('"') || s[j] == QLatin1Char('\''))) {
            const QChar quote = s[j];
            QString v;
            qsizetype k = j + 1;
            bool closed = false;
            while (k < n) {
                if (s[k] == quote) {
                    if (k + 1 < n && s[k + 1] == quote) {
                        v += quote;
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                v += s[k++];
            }
            if (closed) {
                qsizetype m = k;
                while (m < n && s[m] == QLatin1Char(' '))
                    ++m;
                // Password="a;b";Port=1 passes here with the value a;b, and i moves on to the P of
                // Port. A value such as "a"b fails the test and is read below as plain text,
                // quotes included.
                if (m >= n || s[m] == QLatin1Char(';')) {
                    value = v;
                    i = m + 1;
                    quotedDone = true;
                }
            }
        }
        if (!quotedDone) {
            qsizetype end = s.indexOf(QLatin1Char(';'), i);
            if (end < 0)
                end = n;
            value = s.mid(i, end - i).trimmed();
            i = end + 1;
        }
        out << name + QLatin1Char('=') + value;
    }
    return out;
}

TUDLFile::TUDLFile(const QString& fileName)
{
    bool ok = false;
    const QByteArray bytes = readFileBytes(fileName, &ok);
    if (!ok)
        return;
    // The "Provider" key's value is the rest of the initialisation-string line.
    const QString provider = iniValue(DecodeSettingsFileText(bytes), QStringLiteral("oledb"),
                                      QStringLiteral("Provider"));
    if (provider.isEmpty())
        return;
    // iniValue cut the key off the line, so it is put back to make Provider an entry like the
    // others.
    m_entries = SplitInitString(QStringLiteral("Provider=") + provider);
}

QString TUDLFile::GetValue(const QString& name) const
{
    for (const QString& entry : m_entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(entry).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    throw Exception(QStringLiteral("Для переменной - %1 не найдено значение (TUDLFile)").arg(name));
}

bool UdlUsesSqlLogin(const QString& fileName)
{
    const TUDLFile udl(fileName);
    try {
        // GetValue raises when the entry is absent, and a file that could not be read has no
        // entries, so both cases end in the handler and count as a login by name.
        return udl.IntegratedSecurity() != QStringLiteral("SSPI");
    } catch (const Exception&) {
        return true;
    }
}

QString GetUdlConnectionString(const QString& fileName)
{
    if (!QFile::exists(fileName))
        throw Exception(QStringLiteral("Отсутствует файл параметров подключения к БД: \"%1\"").arg(fileName));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось прочитать файл параметров подключения к БД: \"%1\" (%2)")
                            .arg(fileName, f.errorString()));
    const QStringList lines = splitLines(DecodeSettingsFileText(f.readAll()));
    // A text ending in a line break splits into a last empty line, which this search from the end
    // steps over.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty())
            return *it;
    }
    return QString();
}
