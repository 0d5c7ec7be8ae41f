/*
 * Emulates a registry on top of INI text files, where a key is a section and a value is one line
 * in it. A TRegistry object holds only the root, the path of the open key and its open and
 * writable flags. File contents are not cached, so every lookup parses the root's file again and
 * sees what other objects have written. A key has to be opened before values are used: without
 * one, lookups answer as if the value were absent, while writes throw. Writing reads all lines,
 * changes or adds one entry, and puts the whole file back.
 */
#include "core/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file, so a root without a
// file simply has no keys.
QStringList readLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one extra empty element ("a=1\n" gives "a=1" and
    // ""). Dropping it keeps the file from growing by a blank line with each write, since writeRaw
    // ends the text with a line break again.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section's name when the line is a "[...]" header.
bool isHeader(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// When two headers differ only in case, the first one counts.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isHeader(lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The index of the next header, or the number of lines for the last section, so an entry inserted
// there still belongs to this section.
qsizetype sectionEnd(const QStringList& lines, qsizetype header)
{
    QString name;
    qsizetype i = header + 1;
    while (i < lines.size() && !isHeader(lines[i], &name))
        ++i;
    return i;
}

// The line of the value inside the section; -1 when absent.
qsizetype findValue(const QStringList& lines, qsizetype header, const QString& valueName, QString* value)
{
    for (qsizetype i = header + 1; i < sectionEnd(lines, header); ++i) {
        const QString& line = lines[i];
        // The first "=" ends the name, so the value may hold more of them: "a=b=c" is the value
        // "b=c" of "a". The name is compared untrimmed, blanks included.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        if (line.left(eq).compare(valueName, Qt::CaseInsensitive) == 0) {
            // Callers that need only the position or the presence pass null; the target stays
            // untouched when nothing is found.
            if (value)
                *value = line.mid(eq + 1);
            return i;
        }
    }
    return -1;
}

const QString kIntegerMark = QStringLiteral("dword:");
const QString kStringMark = QStringLiteral("str:");

ERegistryException wrongType(const QString& name)
{
    return ERegistryException(QStringLiteral("Неверный тип данных значения реестра \"%1\"").arg(name));
}

} // namespace

TRegistry::TRegistry(TRootKey root) : FRootKey(root) {}

QString TRegistry::RegistryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zelt/registry");
}

QString TRegistry::RootFileName() const
{
    const QString name = FRootKey == TRootKey::HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                                   : QStringLiteral("HKEY_CURRENT_USER");
    return RegistryFolder() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

QString TRegistry::NormalizeKey(const QString& key)
{
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = p.trimmed();
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\\'));
}

bool TRegistry::keyExists(const QString& key) const
{
    // A key exists also when only keys below it hold values.
    const QString below = key + QLatin1Char('\\');
    QString name;
    // The trailing "\" in the prefix keeps siblings apart: "A\BC" does not make "A\B" exist, but
    // "A\B\C" does.
    for (const QString& line : readLines(RootFileName()))
        if (isHeader(line, &name) && (name.compare(key, Qt::CaseInsensitive) == 0 || name.startsWith(below, Qt::CaseInsensitive)))
            return true;
    return false;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    // Closing first means that a failed open leaves no key open, rather than the previous one.
    CloseKey();
    const QString path = NormalizeKey(key);
    if (path.isEmpty() || !keyExists(path))
        return false;
    FCurrentPath = path;
    FOpen = true;
    FWritable = false;
    return true;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    CloseKey();
    const QString path = NormalizeKey(key);
    // An empty path is refused even with canCreate, as the root itself holds no values.
    if (path.isEmpty() || (!canCreate && !keyExists(path)))
        return false;
    FCurrentPath = path;
    FOpen = true;
    FWritable = true;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentPath.clear();
    FOpen = false;
    FWritable = false;
}

bool TRegistry::readRaw(const QString& name, QString* raw) const
{
    if (!FOpen)
        return false;
    const QStringList lines = readLines(RootFileName());
    const qsizetype header = findSection(lines, FCurrentPath);
    // A key that exists only through its subkeys has no header of its own, so it opens but holds
    // no values.
    return header >= 0 && findValue(lines, header, name, raw) >= 0;
}

bool TRegistry::ValueExists(const QString& name) const
{
    return readRaw(name, nullptr);
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    QString raw;
    if (!readRaw(name, &raw))
        return TRegDataType::rdUnknown;
    return raw.startsWith(kIntegerMark) ? TRegDataType::rdInteger : TRegDataType::rdString;
}

QString TRegistry::ReadString(const QString& name) const
{
    QString raw;
    if (!readRaw(name, &raw))
        return {};
    if (raw.startsWith(kIntegerMark))
        throw wrongType(name);
    // Just one mark is taken off, undoing WriteString: "str:str:x" reads as "str:x".
    return raw.startsWith(kStringMark) ? raw.mid(kStringMark.size()) : raw;
}

int TRegistry::ReadInteger(const QString& name) const
{
    QString raw;
    if (!readRaw(name, &raw))
        throw ERegistryException(QStringLiteral("Значение реестра \"%1\" не найдено").arg(name));
    bool ok = false;
    // Without the mark ok stays false, so the string "5" is the wrong type, as is a marked number
    // that does not fit an int.
    const int value = raw.startsWith(kIntegerMark) ? raw.mid(kIntegerMark.size()).toInt(&ok) : 0;
    if (!ok)
        throw wrongType(name);
    return value;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    if (!FOpen)
        return names;
    const QString prefix = FCurrentPath + QLatin1Char('\\');
    QString section;
    for (const QString& line : readLines(RootFileName())) {
        if (!isHeader(line, &section) || !section.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // With "A" open, the section "A\B\C" yields "B", even if "A\B" has no section. Several
        // sections below "B" add it once, in the spelling met first.
        const QString name = NormalizeKey(section.mid(prefix.size())).section(QLatin1Char('\\'), 0, 0);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    // A string "dword:5" is stored as "str:dword:5"; unmarked it would come back as an integer.
    const bool marked = value.startsWith(kIntegerMark) || value.startsWith(kStringMark);
    writeRaw(name, marked ? kStringMark + value : value);
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    writeRaw(name, kIntegerMark + QString::number(value));
}

void TRegistry::writeRaw(const QString& name, const QString& value)
{
    if (!FOpen || !FWritable)
        throw ERegistryException(QStringLiteral("Ключ реестра не открыт для записи: ") + FCurrentPath);
    // A name that reads as a section header or a comment would not be found again.
    const QString bare = name.trimmed();
    // An "=" in the name would move the name's end, and a line break would split the entry into
    // two lines.
    if (name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\n'))
        || value.contains(QLatin1Char('\r')) || bare.startsWith(QLatin1Char('[')) || bare.startsWith(QLatin1Char(';')))
        throw ERegistryException(QStringLiteral("Недопустимое значение реестра: ") + name);

    const QString fileName = RootFileName();
    QStringList lines = readLines(fileName);
    const QString entry = name + QLatin1Char('=') + value;
    qsizetype header = findSection(lines, FCurrentPath);
    if (header < 0) {
        // Sets the new section off with a blank line, unless the file is empty or already ends
        // with one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QStringLiteral("[%1]").arg(FCurrentPath) << entry;
    } else {
        const qsizetype at = findValue(lines, header, name, nullptr);
        if (at >= 0) // the value keeps the name it was first written with
            lines[at] = lines[at].left(lines[at].indexOf(QLatin1Char('='))) + QLatin1Char('=') + value;
        else
            lines.insert(sectionEnd(lines, header), entry);
    }

    // The folder must exist before QSaveFile can create its temporary file there. The old file
    // stays in place until commit succeeds, so a failed write loses nothing.
    QDir().mkpath(RegistryFolder());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0
        || !file.commit())
        throw ERegistryException(QStringLiteral("Не удалось записать файл реестра ") + fileName);
}
