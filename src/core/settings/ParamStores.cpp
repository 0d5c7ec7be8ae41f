/*
 * Keeps named settings as text in memory, loads them from one section of an INI file and writes
 * them back. The typed getters and setters convert to and from that text, and the derived stores
 * add default values or window and column layout. File names come from the profile paths, so
 * InitProfilePaths has to run before a store that takes its file name from them is built. Stores
 * load in their constructor and save in their destructor. Where both locks are needed, the lock
 * for INI files is taken before the store's own mutex.
 */
#include "core/settings/ParamStores.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/settings/SystemFoldersLib.h"
#include "core/files/UDLFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QRecursiveMutex>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>

namespace {

// ---------------------------------------------------------------------------
// INI files: "[Section]" headers, "key=value" lines, ";" comments. Sections
// and keys are found without regard to case; lines that are not touched stay as
// they are. The file is replaced whole through a temporary file.

// Serialises every read-modify-write of an INI file in this process.
QMutex& iniFileLock()
{
    // Never destroyed: a store destroyed during the program's exit still writes.
    static QMutex* lock = new QMutex;
    return *lock;
}

// Holds a whole file as a list of lines: the constructor reads it, the editing methods change the
// lines in memory, and nothing reaches the disk until save(). It has no lock of its own, so
// callers hold iniFileLock() from construction through save(); otherwise another writer's changes
// in between would be lost.
class IniFile
{
public:
    explicit IniFile(QString fileName) : m_fileName(std::move(fileName))
    {
        QFile f(m_fileName);
        // With no file there are no lines: reading finds no section, and writing starts from an
        // empty text.
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = f.readAll();
        m_original = bytes;
        QString text = DecodeSettingsFileText(bytes);
        // One CRLF anywhere is enough for save() to end all lines with CRLF.
        m_crlf = text.contains(QStringLiteral("\r\n"));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Lone carriage returns count as line ends too. This must follow the CRLF replacement, or
        // each CRLF would become two line ends.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        m_lines = text.split(QLatin1Char('\n'));
        // "a=1\n" splits into "a=1" and an empty string. The empty tail is dropped because save()
        // puts an end of line after the last line itself.
        if (!m_lines.isEmpty() && m_lines.last().isEmpty())
            m_lines.removeLast();
    }

    // The key/value lines of the first section of that name, in file order.
    std::vector<std::pair<QString, QString>> readSection(const QString& section) const
    {
        std::vector<std::pair<QString, QString>> values;
        const qsizetype header = findSection(section);
        if (header < 0)
            return values;
        for (qsizetype i = header + 1; i < sectionEnd(header); ++i) {
            QString key;
            QString value;
            if (splitKeyLine(m_lines[i], &key, &value))
                values.emplace_back(key, value);
        }
        return values;
    }

    // Erases every section of that name and, when values are given, writes them
    // as the section at the place of the first one (at the end when there was none).
    void replaceSection(const QString& section, const std::vector<std::pair<QString, QString>>& values)
    {
        qsizetype insertAt = -1;
        // The search restarts from the top after each removal, as the indexes behind it have
        // shifted. insertAt stays valid because later matches can only lie at or after the first
        // one.
        for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
            if (insertAt < 0)
                insertAt = header;
            // Everything up to the next header goes, including comments and blank lines inside the
            // section.
            m_lines.remove(header, sectionEnd(header) - header);
        }
        if (values.empty())
            return;
        QStringList block;
        block << QStringLiteral("[%1]").arg(section);
        for (const auto& [key, value] : values)
            block << keyLine(key, value);
        if (insertAt < 0) {
            // A blank line sets the new section off from the text before it, unless one is already
            // there.
            if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
                m_lines << QString();
            m_lines << block;
        } else {
            // The block now stands directly before the next section's header, so it brings its own
            // separating blank line; at the end of the file none is needed.
            if (insertAt < m_lines.size())
                block << QString();
            for (qsizetype i = 0; i < block.size(); ++i)
                m_lines.insert(insertAt + i, block[i]);
        }
    }

    // Sets one key of a section (the section is created when missing).
    void writeString(const QString& section, const QString& key, const QString& value)
    {
        const qsizetype header = findSection(section);
        if (header < 0) {
            replaceSection(section, {{key, value}});
            return;
        }
        const qsizetype end = sectionEnd(header);
        // Tracks the last line that is not blank, so that a new key joins the section's text and
        // not the gap before the next header. With the header at 0, "a=1" at 1, a blank line at 2
        // and the next header at 3, the new key is inserted at 2.
        qsizetype lastContent = header;
        for (qsizetype i = header + 1; i < end; ++i) {
            QString k;
            if (splitKeyLine(m_lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) {
                // The first match is the one replaced, which is also the one AddLoaded keeps when
                // a key occurs twice.
                m_lines[i] = keyLine(key, value);
                return;
            }
            if (!m_lines[i].trimmed().isEmpty())
                lastContent = i;
        }
        m_lines.insert(lastContent + 1, keyLine(key, value));
    }

    // Removes a key from a section.
    void deleteKey(const QString& section, const QString& key)
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return;
        // Goes backwards so that a removal does not shift lines still to be checked. It does not
        // stop at the first match, so duplicates of the key go as well.
        for (qsizetype i = sectionEnd(header) - 1; i > header; --i) {
            QString k;
            if (splitKeyLine(m_lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0)
                m_lines.removeAt(i);
        }
    }

    // Writes the file when its text changed; false when that fails.
    bool save() const
    {
        const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        const QByteArray bytes = m_lines.isEmpty() ? QByteArray() : (m_lines.join(eol) + eol).toUtf8();
        // Compares bytes, not lines: a file whose decoded text encodes differently in UTF-8 is
        // rewritten even when no line was edited.
        if (bytes == m_original && QFile::exists(m_fileName))
            return true;
        // Nothing to write and no file yet: an empty file is not created.
        if (bytes.isEmpty() && !QFile::exists(m_fileName))
            return true;
        QSaveFile f(m_fileName);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        if (f.write(bytes) != bytes.size()) {
            // After a short write the temporary file is discarded, and the existing file keeps its
            // contents.
            f.cancelWriting();
            return false;
        }
        return f.commit();
    }

private:
    static QString keyLine(const QString& key, QString value)
    {
        // A line break in a value would start a line of its own (another key).
        value.replace(QLatin1Char('\r'), QLatin1Char(' '));
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return key + QLatin1Char('=') + value;
    }

    // Recognises a header by its opening bracket alone. Without a closing bracket the rest of the
    // line is the name, so "[Params" and "[ Params ]" both give "Params". name may be null when
    // just the kind of line matters.
    static bool isHeader(const QString& line, QString* name)
    {
        const QString t = line.trimmed();
        if (!t.startsWith(QLatin1Char('[')))
            return false;
        if (name) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            *name = t.mid(1, close < 0 ? -1 : close - 1).trimmed();
        }
        return true;
    }

    // Splits at the first "=", so "a = b=c" gives the key "a" and the value "b=c". Comments,
    // headers, lines without "=" and lines starting with it are refused. key must not be null;
    // value may be.
    static bool splitKeyLine(const QString& line, QString* key, QString* value)
    {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
            return false;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return false;
        *key = t.left(eq).trimmed();
        if (value)
            *value = t.mid(eq + 1).trimmed();
        return !key->isEmpty();
    }

    // Returns the line index of the first matching header, or -1.
    qsizetype findSection(const QString& section) const
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            QString name;
            if (isHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // Returns the index just past the section's last line, which is the number of lines for the
    // last section in the file.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < m_lines.size() && !isHeader(m_lines[i], nullptr))
            ++i;
        return i;
    }

    QString m_fileName;
    QStringList m_lines;
    // The bytes as read, which let save() leave an unchanged file alone.
    QByteArray m_original;
    bool m_crlf = false;
};

// ---------------------------------------------------------------------------
// Texts of values.

QString invalidInteger(const QString& s) { return QStringLiteral("'%1' is not a valid integer value").arg(s); }

// Reads a decimal integer, ignoring blanks around it. Empty or malformed text gives false and
// leaves 0 in *value, so callers must test the result before using the number.
bool toInteger(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    return ok;
}

// A year of two digits lies within 50 years before the current year or after it.
int expandYear(int year, qsizetype digits)
{
    // The count of digits decides, not the number, so "0024" stays the year 24 while "24" is
    // expanded.
    if (digits > 2)
        return year;
    // If the current year is 2024, the base is 1974 and its century 1900. Then 80 becomes 1980 and
    // stays, while 30 becomes 1930, which is below the base and moves to 2030.
    const int centuryBase = Clock::now().date().year() - 50;
    int y = year + centuryBase / 100 * 100;
    if (y < centuryBase)
        y += 100;
    return y;
}

// d.m.yyyy (also with one-digit day or month and a two-digit year).
QDate parseRuDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{1,4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    // The pattern checks only the shape; a day such as 31.02 fails here, because QDate is then
    // invalid.
    return QDate(expandYear(m.captured(3).toInt(), m.capturedLength(3)), m.captured(2).toInt(), m.captured(1).toInt());
}

// The date in the program's own short date format.
QDate parseProgramDate(const QString& text)
{
    const QDate ru = parseRuDate(text);
    if (ru.isValid())
        return ru;
    // Text that is not a valid d.m.yyyy date gets a second chance in the short format of the
    // default locale.
    return QLocale().toDate(text.trimmed(), QLocale::ShortFormat);
}

// d.m.yyyy, optionally followed by h:mm or h:mm:ss.
QDateTime parseRuDateTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2}\\.\\d{1,2}\\.\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDateTime();
    const QDate date = parseRuDate(m.captured(1));
    if (!date.isValid())
        return QDateTime();
    // A date without a time part means midnight.
    QTime time(0, 0);
    if (m.capturedLength(2) > 0) {
        // With h:mm the fourth capture is empty and converts to 0 seconds. An impossible time such
        // as 25:00 rejects the whole text, not just its time part.
        time = QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (!time.isValid())
            return QDateTime();
    }
    return QDateTime(date, time);
}

QString ruDateText(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

// ---------------------------------------------------------------------------
// TParamStore

struct TParamStore::Data
{
    // Recursive, because methods that hold it call others that lock it again; SetDefaults, for
    // example, calls GetPBNS and SetPBNS under it.
    mutable QRecursiveMutex mutex;
    // Kept in the order of adding, which is also the order they are written to the file. Names are
    // unique without regard to case, since both ways of adding look for an existing entry first.
    std::vector<Entry> entries;

    // The caller must hold the mutex. An index is good only until the next insertion or removal.
    int indexOf(const QString& name) const
    {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    // A missing entry and one with an empty value both read as an empty string; indexOf tells them
    // apart.
    QString value(const QString& name) const
    {
        const int i = indexOf(name);
        return i < 0 ? QString() : entries[i].value;
    }
};

TParamStore::TParamStore() : d(std::make_unique<Data>()) {}

TParamStore::~TParamStore() = default;

// Lets a caller make several calls one indivisible step; the calls inside it lock the same mutex
// again.
QRecursiveMutex& TParamStore::Mutex() const
{
    return d->mutex;
}

QString TParamStore::GetPBNS(const QString& name) const
{
    QMutexLocker locker(&d->mutex);
    return d->value(name);
}

// Just "yes", in any letter case, counts as true. A missing entry or text such as "1" is false.
bool TParamStore::GetPBNB(const QString& name) const
{
    return GetPBNS(name).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// A missing entry is read as empty text and therefore throws like a malformed one; GetPBNID is the
// variant that does not throw.
int TParamStore::GetPBNI(const QString& name) const
{
    const QString text = GetPBNS(name);
    int value = 0;
    if (!toInteger(text, &value))
        throw EConvertError(invalidInteger(text));
    return value;
}

// The default stands in for malformed text as well as for a missing entry.
int TParamStore::GetPBNID(const QString& name, int defaultValue) const
{
    int value = 0;
    return toInteger(GetPBNS(name), &value) ? value : defaultValue;
}

// Accepts d.m.yyyy or the locale's short format, and throws when the entry is missing or fits
// neither.
QDate TParamStore::GetPBND(const QString& name) const
{
    const QString text = GetPBNS(name);
    const QDate date = parseProgramDate(text);
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QDate TParamStore::GetPBNDD(const QString& name, const QDate& defaultValue) const
{
    const QDate date = parseProgramDate(GetPBNS(name));
    return date.isValid() ? date : defaultValue;
}

// Unlike GetPBND, this does not fall back to the locale's format: it takes the text that SetPBNDT
// writes, or the shorter forms without seconds or time.
QDateTime TParamStore::GetPBNDT(const QString& name) const
{
    const QString text = GetPBNS(name);
    const QDateTime value = parseRuDateTime(text);
    if (!value.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return value;
}

// Setting an empty value removes the entry, along with its session-only mark.
void TParamStore::SetPBNS(const QString& name, const QString& value)
{
    QMutexLocker locker(&d->mutex);
    const int i = d->indexOf(name);
    if (value.isEmpty()) {
        if (i >= 0)
            d->entries.erase(d->entries.begin() + i);
    } else if (i >= 0) {
        // The entry keeps its place, the spelling of its name and its session-only mark.
        d->entries[i].value = value;
    } else {
        // New entries are persistent until SetPersistent says otherwise.
        d->entries.push_back(Entry{name, value, false});
    }
}

// False is stored as "no" and not removed, so a flag switched off stays distinct from one never
// set, and SetDefaults does not switch it on again.
void TParamStore::SetPBNB(const QString& name, bool value)
{
    SetPBNS(name, value ? QStringLiteral("yes") : QStringLiteral("no"));
}

void TParamStore::SetPBNI(const QString& name, int value)
{
    SetPBNS(name, QString::number(value));
}

// An invalid date removes the entry. A valid one is written in a form that does not depend on the
// locale, which parseProgramDate tries first.
void TParamStore::SetPBND(const QString& name, const QDate& value)
{
    SetPBNS(name, value.isValid() ? ruDateText(value) : QString());
}

void TParamStore::SetPBNDT(const QString& name, const QDateTime& value)
{
    if (!value.isValid()) {
        SetPBNS(name, QString());
        return;
    }
    QString text = ruDateText(value.date());
    // Midnight is left out, since a date alone reads back as midnight. 31 December 2024 at 8:05
    // becomes "31.12.2024 8:05:00"; milliseconds are not kept.
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + value.time().toString(QStringLiteral("H:mm:ss"));
    SetPBNS(name, text);
}

// Has no effect on an unknown name, so the value must be set before its mark.
void TParamStore::SetPersistent(const QString& name, bool persistent)
{
    QMutexLocker locker(&d->mutex);
    const int i = d->indexOf(name);
    if (i >= 0)
        d->entries[i].sessionOnly = !persistent;
}

// Throws for an unknown name, as there is no entry whose mark could be returned.
bool TParamStore::IsPersistent(const QString& name) const
{
    QMutexLocker locker(&d->mutex);
    const int i = d->indexOf(name);
    if (i < 0)
        throw EAssertionFailed(QStringLiteral("List index out of bounds"));
    return !d->entries[i].sessionOnly;
}

int TParamStore::IndexOfName(const QString& name) const
{
    QMutexLocker locker(&d->mutex);
    return d->indexOf(name);
}

QStringList TParamStore::Names() const
{
    QMutexLocker locker(&d->mutex);
    QStringList names;
    for (const Entry& e : d->entries)
        names << e.name;
    return names;
}

int TParamStore::Count() const
{
    QMutexLocker locker(&d->mutex);
    return static_cast<int>(d->entries.size());
}

// Returns copies, so the caller can go on to write a file without holding the store's mutex.
std::vector<TParamStore::Entry> TParamStore::PersistentEntries() const
{
    QMutexLocker locker(&d->mutex);
    std::vector<Entry> result;
    for (const Entry& e : d->entries) {
        if (!e.sessionOnly)
            result.push_back(e);
    }
    return result;
}

// Adds only names the store does not have yet, so the first of several equal keys wins. Unlike
// SetPBNS, it keeps an entry whose value is empty, which lets IndexOfName see that the key stood
// in the file.
void TParamStore::AddLoaded(const std::vector<std::pair<QString, QString>>& values)
{
    QMutexLocker locker(&d->mutex);
    for (const auto& [name, value] : values) {
        if (d->indexOf(name) < 0)
            d->entries.push_back(Entry{name, value, false});
    }
}

void TParamStore::RemoveEntry(const QString& name)
{
    QMutexLocker locker(&d->mutex);
    const int i = d->indexOf(name);
    if (i >= 0)
        d->entries.erase(d->entries.begin() + i);
}

// ---------------------------------------------------------------------------
// TINIParamStore

TINIParamStore::TINIParamStore(const QString& iniFileName, const QString& sectionName)
    : FIniFileName(iniFileName)
    , FIniSectionName(sectionName)
{
    std::vector<std::pair<QString, QString>> values;
    {
        // The lock covers just the reading, so that the file is not read while another store is
        // replacing it.
        QMutexLocker fileLocker(&iniFileLock());
        values = IniFile(FIniFileName).readSection(FIniSectionName);
    }
    AddLoaded(values);
}

TINIParamStore::~TINIParamStore()
{
    // A settings file that cannot be written must not stop the program on its way out.
    UpdateFile();
}

// Rewrites the whole section from the persistent entries, so session-only ones are left out and
// comments inside the section are not kept. With no persistent entries the section disappears.
// Returns false when the file could not be written.
bool TINIParamStore::UpdateFile() const
{
    // The entries are taken under the file's lock, so that the writes reach the
    // file in the order their values were taken: a later write never carries
    // older values than the one before it.
    QMutexLocker fileLocker(&iniFileLock());
    std::vector<std::pair<QString, QString>> values;
    for (const Entry& e : PersistentEntries())
        values.emplace_back(e.name, e.value);
    IniFile file(FIniFileName);
    file.replaceSection(FIniSectionName, values);
    return file.save();
}

// ---------------------------------------------------------------------------
// TZELTParamStore

TZELTParamStore::TZELTParamStore() : TZELTParamStore(GetIniFileName(), QStringLiteral("Params")) {}

TZELTParamStore::TZELTParamStore(const QString& iniFileName, const QString& sectionName)
    : TINIParamStore(iniFileName, sectionName)
{
    // Runs after the base class has loaded the file, so the defaults fill only what the file left
    // open.
    SetDefaults();
}

void TZELTParamStore::SetDefaults()
{
    QMutexLocker locker(&Mutex());
    // Sets a text only where the present one is empty, so values from the file win.
    const auto folder = [this](const char* key, const QString& value) {
        if (GetPBNS(QString::fromLatin1(key)).isEmpty())
            SetPBNS(QString::fromLatin1(key), value);
    };
    const auto flag = [this](const char* key, bool value) {
        if (GetPBNS(QString::fromLatin1(key)).isEmpty())
            SetPBNB(QString::fromLatin1(key), value);
    };
    // DocumentsPath() already ends with a slash once InitProfilePaths has filled it, so the folder
    // name is appended directly.
    const QString import = DocumentsPath() + QStringLiteral("Import/");

    folder("TempDir", TempPath());
    folder("UnknownFilesDir", import + QStringLiteral("Неизвестные файлы"));
    folder("BadDocumentsDir", import + QStringLiteral("Ошибочные файлы"));
    folder("NoticesDir", import + QStringLiteral("Уведомления"));
    folder("OwnersDir", import + QStringLiteral("Списки владельцев"));
    folder("InfoLettersDir", import + QStringLiteral("Информационные письма"));
    folder("report_templates", TempPath() + QStringLiteral("reports"));
    folder("ConfirmationDir", import + QStringLiteral("Уведомления о доставке"));
    folder("OrdersImportDir", import + QStringLiteral("Уведомления о регистрации"));
    folder("ArchiveDocumentsDir", import + QStringLiteral("Архивные документы"));
    folder("LastDir", QFileInfo(GetExeFileName()).absolutePath() + QLatin1Char('/'));
    flag("SIMPLE_PROCESS", true);
    flag("CRDDL_AUTO_PROCESS", false);
    flag("ShowLogWindow", true);
    folder("ExchangeMethod", QStringLiteral("MAPI"));

    const QString userName = QStringLiteral("UserName");
    // The fallback name holds for this session and is not written to the file; a name that came
    // from the file stays persistent and is written back.
    if (GetPBNS(userName).isEmpty()) {
        SetPBNS(userName, QStringLiteral("admin"));
        SetPersistent(userName, false);
    } else {
        SetPersistent(userName, true);
    }

    flag("HighlightStatuses", true);
    flag("PROCCES_FILES_ONLY_ONCE", true);
    if (GetPBNS(QStringLiteral("RefreshList")).isEmpty())
        SetPBNI(QStringLiteral("RefreshList"), 0);
    for (const char* key : {"OpenReportOnGrid", "CheckInputDocumentLists"}) {
        // Tests for the entry itself, not for text in it: a key that stands in the file with an
        // empty value is left alone and reads as false.
        if (IndexOfName(QString::fromLatin1(key)) < 0)
            SetPBNB(QString::fromLatin1(key), true);
    }

    const QString remoteVersion = QStringLiteral("RemoteAppVersion");
    // Overwrites whatever the file held with the running program's version, and the mark below
    // keeps it out of the file.
    SetPBNS(remoteVersion, GetAppVersion());
    SetPersistent(remoteVersion, false);
}

// ---------------------------------------------------------------------------
// TWindowPositionStore

TWindowPositionStore::TWindowPositionStore(const QString& windowName)
    : TWindowPositionStore(windowName, GetGridSettingsFileName())
{
}

// The window's name serves as the section name, so many windows can share one file. The entries
// are loaded here, but the position and column fields are filled by ReadData.
TWindowPositionStore::TWindowPositionStore(const QString& windowName, const QString& fileName)
    : TINIParamStore(fileName, windowName)
{
}

// Parses the entries already in memory into the fields; it does not read the file again.
void TWindowPositionStore::ReadData()
{
    QMutexLocker locker(&Mutex());
    FWindowPosition = TRect();
    FPositionStored = false;

    const QStringList position =
        GetPBNS(QStringLiteral("WindowPosition")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The order is left, top, right, bottom, and further parts are ignored. The position is taken
    // whole or not at all: one malformed number leaves PositionStored() false.
    if (position.size() >= 4) {
        int edges[4] = {};
        bool all = true;
        for (int i = 0; i < 4 && all; ++i)
            all = toInteger(position[i], &edges[i]);
        if (all) {
            FWindowPosition = TRect{edges[0], edges[1], edges[2], edges[3]};
            FPositionStored = true;
        }
    }

    const QString countText = GetPBNS(QStringLiteral("ColumnCount"));
    // Without a count entry the column fields stay as they are, whereas the position above is
    // reset in any case.
    if (!countText.isEmpty()) {
        int count = 0;
        // Cleared first and set again only when the count and all the widths needed are good.
        // Until then ColumnCount() and GetColumnWidth() return 0.
        FColumnsStored = false;
        if (toInteger(countText, &count)) {
            FColumnCount = count;
            const QStringList words =
                GetPBNS(QStringLiteral("ColumnWidths")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            // Fewer widths than columns is malformed; this also bounds what a
            // damaged count can make us allocate.
            if (count >= 1 && count <= words.size()) {
                std::vector<int> widths(static_cast<size_t>(count));
                bool all = true;
                // Surplus widths are ignored: a count of 3 with "100,80,120,50" gives 100, 80 and
                // 120.
                for (int i = 0; i < count && all; ++i)
                    all = toInteger(words[i], &widths[static_cast<size_t>(i)]);
                if (all) {
                    FColumnWidths = std::move(widths);
                    FColumnsStored = true;
                }
            }
        }
    }
}

// Writes the current layout to the file at once, without waiting for the destructor. It touches
// three keys, so other lines of the section stay as they are at this point.
void TWindowPositionStore::WriteData()
{
    // Always the file's lock before the store's (as UpdateFile takes them).
    QMutexLocker fileLocker(&iniFileLock());
    QMutexLocker locker(&Mutex());
    const QString positionKey = QStringLiteral("WindowPosition");
    const QString countKey = QStringLiteral("ColumnCount");
    const QString widthsKey = QStringLiteral("ColumnWidths");

    // The entries are brought in line with what goes to the file, so that the
    // section rewritten when the store is destroyed says the same.
    if (FPositionStored) {
        SetPBNS(positionKey, QStringLiteral("%1,%2,%3,%4")
                                 .arg(FWindowPosition.Left)
                                 .arg(FWindowPosition.Top)
                                 .arg(FWindowPosition.Right)
                                 .arg(FWindowPosition.Bottom));
    } else {
        RemoveEntry(positionKey);
    }
    if (FColumnsStored) {
        QStringList widths;
        for (int w : FColumnWidths)
            widths << QString::number(w);
        SetPBNI(countKey, FColumnCount);
        SetPBNS(widthsKey, widths.join(QLatin1Char(',')));
    } else {
        RemoveEntry(countKey);
        RemoveEntry(widthsKey);
    }

    IniFile file(IniFileName());
    for (const QString& key : {positionKey, countKey, widthsKey}) {
        // An entry removed above reads as empty here, which turns into deleting its line, so a
        // layout no longer stored does not come back at the next start.
        const QString value = GetPBNS(key);
        if (value.isEmpty())
            file.deleteKey(IniSectionName(), key);
        else
            file.writeString(IniSectionName(), key, value);
    }
    file.save();
}

// Changes the entry and the fields together under one lock, so that readers do not see one without
// the other. The file follows with WriteData or the destructor.
void TWindowPositionStore::SetWindowPosition(const TRect& rect)
{
    QMutexLocker locker(&Mutex());
    SetPBNS(QStringLiteral("WindowPosition"),
            QStringLiteral("%1,%2,%3,%4").arg(rect.Left).arg(rect.Top).arg(rect.Right).arg(rect.Bottom));
    FWindowPosition = rect;
    FPositionStored = true;
}

TRect TWindowPositionStore::WindowPosition() const
{
    QMutexLocker locker(&Mutex());
    return FWindowPosition;
}

bool TWindowPositionStore::PositionStored() const
{
    QMutexLocker locker(&Mutex());
    return FPositionStored;
}

// A count below 1 means that no columns are stored. Otherwise widths already known are kept up to
// the new count, and added columns start with width 0.
void TWindowPositionStore::SetColumnCount(int count)
{
    QMutexLocker locker(&Mutex());
    SetPBNI(QStringLiteral("ColumnCount"), count);
    FColumnCount = count < 1 ? 0 : count;
    FColumnWidths.resize(static_cast<size_t>(FColumnCount));
    FColumnsStored = FColumnCount > 0;
}

int TWindowPositionStore::ColumnCount() const
{
    QMutexLocker locker(&Mutex());
    return FColumnsStored ? FColumnCount : 0;
}

bool TWindowPositionStore::ColumnsStored() const
{
    QMutexLocker locker(&Mutex());
    return FColumnsStored;
}

void TWindowPositionStore::SetColumnWidths(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // All words are converted before anything is changed, so a malformed one throws and leaves the
    // store as it was.
    std::vector<int> widths(static_cast<size_t>(words.size()));
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!toInteger(words[i], &widths[static_cast<size_t>(i)]))
            throw EConvertError(invalidInteger(words[i]));
    }
    QMutexLocker locker(&Mutex());
    SetPBNS(QStringLiteral("ColumnWidths"), text);
    // The count follows from the number of widths, so "100,80" sets it to 2, and empty text sets
    // it to 0. It must come before the move below, which empties the local list.
    SetColumnCount(static_cast<int>(widths.size()));
    FColumnWidths = std::move(widths);
}

// Gives 0 for an index outside the list, and for any index while no columns are stored.
int TWindowPositionStore::GetColumnWidth(int index) const
{
    QMutexLocker locker(&Mutex());
    if (!FColumnsStored || index < 0 || static_cast<size_t>(index) >= FColumnWidths.size())
        return 0;
    return FColumnWidths[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------
// Profile paths

namespace {

// The paths shared by the whole process; the lock guards all four strings. It is not recursive, so
// code that holds it must not call the getters below.
struct ProfilePaths
{
    QMutex lock;
    QString exeFileName;
    QString profilePath;
    QString documentsPath;
    QString tempPath;
};

ProfilePaths& profilePaths()
{
    static ProfilePaths paths;
    return paths;
}

// An empty path stays empty; a slash added to it would make it the root folder.
QString withDelimiter(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

} // namespace

// Falls back to the running application's path until InitProfilePaths has set another.
QString GetExeFileName()
{
    auto& p = profilePaths();
    QMutexLocker locker(&p.lock);
    return p.exeFileName.isEmpty() ? QCoreApplication::applicationFilePath() : p.exeFileName;
}

// Drops only the last extension: for "app.v2.exe" and ".ini" the result is "app.v2.ini".
QString GetExeFileNameWithExt(const QString& ext)
{
    return QFileInfo(GetExeFileName()).completeBaseName() + ext;
}

// This file lies beside the executable, while the settings, grid and log files lie in the profile
// folder.
QString GetUdlFileName()
{
    return QFileInfo(GetExeFileName()).absolutePath() + QLatin1Char('/') + GetExeFileNameWithExt(QStringLiteral(".udl"));
}

// Before InitProfilePaths has run, ProfilePath() is empty and this is a bare file name, relative
// to the current folder.
QString GetIniFileName()
{
    return ProfilePath() + GetExeFileNameWithExt(QStringLiteral(".ini"));
}

QString GetGridSettingsFileName()
{
    return ProfilePath() + GetExeFileNameWithExt(QStringLiteral(".grd"));
}

QString GetLogFileName()
{
    return ProfilePath() + GetExeFileNameWithExt(QStringLiteral(".log"));
}

QString ProfilePath()
{
    auto& p = profilePaths();
    QMutexLocker locker(&p.lock);
    return p.profilePath;
}

QString DocumentsPath()
{
    auto& p = profilePaths();
    QMutexLocker locker(&p.lock);
    return p.documentsPath;
}

QString TempPath()
{
    auto& p = profilePaths();
    QMutexLocker locker(&p.lock);
    return p.tempPath;
}

void ReadUdlDataSource(QString& dataSource, QString& initialCatalog)
{
    const TUDLFile udl(GetUdlFileName());
    // Each value is read on its own, so a failure on one gives an empty string without losing the
    // other.
    const auto read = [&udl](const QString& name) {
        try {
            return udl.GetValue(name);
        } catch (const Exception&) {
            return QString();
        }
    };
    dataSource = read(QStringLiteral("Data Source"));
    initialCatalog = read(QStringLiteral("Initial Catalog"));
}

// "SRV" and "Base", if ReplaceInvalidFileNameChars leaves them as they are, give "KVB/SRV/Base/".
// Empty names are skipped, so with neither known the result is "KVB/". It ends with a slash in
// every case.
QString GetProfileSubFolder(const QString& dataSource, const QString& initialCatalog)
{
    QString sub = QStringLiteral("KVB/");
    for (const QString& name : {dataSource, initialCatalog}) {
        if (!name.isEmpty())
            sub += ReplaceInvalidFileNameChars(name) + QLatin1Char('/');
    }
    return sub;
}

QString GetProfileSubFolder()
{
    QString dataSource;
    QString initialCatalog;
    ReadUdlDataSource(dataSource, initialCatalog);
    return GetProfileSubFolder(dataSource, initialCatalog);
}

// mkpath also creates missing parent folders, and a folder that already exists is no error.
void ForceFolder(const QString& folder)
{
    if (!folder.isEmpty())
        QDir().mkpath(folder);
}

// Settles each path in turn: first from the settings file beside the executable, then from the
// registered system folder plus the subfolder for the database.
void InitProfilePaths(const QString& exeFileName)
{
    auto& p = profilePaths();
    {
        // The executable's name goes in first, because the look-ups below go through
        // GetExeFileName(). The lock must be released before them, as that function takes it
        // again.
        QMutexLocker locker(&p.lock);
        p.exeFileName = exeFileName.isEmpty() ? QString() : QFileInfo(exeFileName).absoluteFilePath();
    }

    QString profile;
    QString documents;
    QString temp;
    const QString settings = QFileInfo(GetExeFileName()).absolutePath() + QStringLiteral("/ZeltPathSettings.ini");
    if (QFile::exists(settings)) {
        QMutexLocker fileLocker(&iniFileLock());
        for (const auto& [key, value] : IniFile(settings).readSection(QStringLiteral("Paths"))) {
            QString* target = nullptr;
            if (key.compare(QLatin1String("ProfilePath"), Qt::CaseInsensitive) == 0)
                target = &profile;
            else if (key.compare(QLatin1String("DocumentsPath"), Qt::CaseInsensitive) == 0)
                target = &documents;
            else if (key.compare(QLatin1String("TempPath"), Qt::CaseInsensitive) == 0)
                target = &temp;
            // The first value that is not empty wins; an empty one leaves the path open for a
            // later line or for the default below.
            if (target && target->isEmpty())
                *target = withDelimiter(value);
        }
    }

    // The subfolder is added just to the defaults; a path given in the settings file is used as it
    // stands.
    const QString sub = GetProfileSubFolder();
    if (profile.isEmpty())
        profile = GetRegisteredFolderPath(sfUserProfileLocal) + sub;
    if (documents.isEmpty())
        documents = GetRegisteredFolderPath(sfUserDocuments) + sub;
    if (temp.isEmpty())
        temp = GetRegisteredFolderPath(sfUserTemp) + sub;

    for (const QString& folder : {profile, documents, temp})
        ForceFolder(folder);

    // The three paths are stored together, after ForceFolder has been called for them, so a getter
    // does not return a new path before that attempt.
    QMutexLocker locker(&p.lock);
    p.profilePath = profile;
    p.documentsPath = documents;
    p.tempPath = temp;
}

// Returns to the state before InitProfilePaths: the paths are empty, and GetExeFileName() gives
// the application's own path again.
void ClearProfilePaths()
{
    auto& p = profilePaths();
    QMutexLocker locker(&p.lock);
    p.exeFileName.clear();
    p.profilePath.clear();
    p.documentsPath.clear();
    p.tempPath.clear();
}

// ---------------------------------------------------------------------------
// The program's store

namespace {

// Owns the store. If it is still set at the program's exit, its destruction there writes the
// settings file.
std::unique_ptr<TZELTParamStore>& globalStore()
{
    static std::unique_ptr<TZELTParamStore> store;
    return store;
}

// A copy of the owner's pointer that ParamStore() can read from any thread without a lock.
std::atomic<TZELTParamStore*> globalStorePointer{nullptr};

} // namespace

// Returns null until SetParamStore has supplied a store. Ownership stays here, so the caller must
// not delete the result.
TZELTParamStore* ParamStore()
{
    return globalStorePointer.load();
}

void SetParamStore(std::unique_ptr<TZELTParamStore> store)
{
    // The pointer must be taken before the move, which leaves store null. Publishing it first also
    // means ParamStore() no longer hands out the old store while the next line destroys it and its
    // destructor writes its file. Pointers obtained earlier must not be used after that; passing
    // null saves and drops the current store.
    globalStorePointer.store(store.get());
    globalStore() = std::move(store);
}
