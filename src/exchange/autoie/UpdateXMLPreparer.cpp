/*
 * Rewrites an update document so that file references in its records become the files' own
 * contents as hexadecimal text. Execute walks the table updates; PrepareTableUpdate notes which
 * field positions hold references, and ReplaceFileReferences handles the values at those
 * positions, either embedding the file or collecting its name as missing. All changes stay in the
 * loaded document until every table has passed, so an exception leaves the file on disk as it was.
 * The free functions at the end convert between files and hexadecimal text, using a temporary
 * archive that a local guard object removes.
 */
#include "exchange/autoie/UpdateXMLPreparer.h"

#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

namespace {

bool sameName(const xmlNode* node, const char* name)
{
    // A null node matches nothing, which lets nextNamed pass on the end of the sibling list
    // unchecked.
    return node && NodeName(node).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The element siblings that follow the node and bear the name (without regard
// to case), up to the first element of another name.
xmlNodePtr nextNamed(xmlNodePtr node, const char* name)
{
    xmlNodePtr next = NextElement(node);
    return sameName(next, name) ? next : nullptr;
}

QString quotedName(const QString& name)
{
    // Names are later joined with commas, so a name holding a blank, comma or quote is wrapped and
    // its quotes doubled: a "b".txt becomes "a ""b"".txt".
    if (!name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char(',')) && !name.contains(QLatin1Char('"')))
        return name;
    QString inner = name;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The file a reference names below the folder, or an empty text when the
// reference leads outside it.
QString referencedFile(const QString& folder, const QString& reference)
{
    QString relative = reference;
    // Must come first: the checks below look only for "/", and "..\a.txt" would otherwise pass as
    // a single step.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive prefix such as "C:a.txt" is not an absolute path to Qt on Linux, hence the separate
    // test for the colon.
    if (relative.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(relative)
        || (relative.size() >= 2 && relative.at(1) == QLatin1Char(':')))
        return QString();
    const QStringList steps = relative.split(QLatin1Char('/'));
    // Whole steps are compared: "a..b.txt" is accepted, while "x/../a.txt" is refused although it
    // would end inside the folder.
    for (const QString& step : steps)
        if (step == QLatin1String(".."))
            return QString();
    const QString path = folder + relative;
    // A link below the folder must not lead out of it either.
    const QFileInfo info(path);
    // A file that does not exist has no canonical path to compare; its plain path is returned and
    // the caller's isFile test counts it as missing.
    if (info.exists()) {
        // The closing "/" keeps a sibling folder out: "/data/out2/a" does not start with
        // "/data/out/".
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
        if (!info.canonicalFilePath().startsWith(canonicalFolder))
            return QString();
    }
    return path;
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

TUpdateXMLPreparer::TUpdateXMLPreparer(const QString& fileName)
    : FUpdateXML(std::make_unique<TXMLDocHelper>()), FFileName(fileName)
{
    FUpdateXML->LoadFromFile(fileName, false);
}

TUpdateXMLPreparer::~TUpdateXMLPreparer() = default;

void TUpdateXMLPreparer::Execute()
{
    // An update that does not parse cannot be sent; the document item fails.
    if (!FUpdateXML->LoadWithoutErrors()) {
        const TXMLParseError& error = FUpdateXML->ParseError();
        throw AutoIEException(QStringLiteral("failed to parse XML document [FileName: %1, Error: %2]")
                                  .arg(FFileName, error.Reason.trimmed()));
    }
    xmlNodePtr table = FUpdateXML->NodeByName(FUpdateXML->Root(), QStringLiteral("data_update\\table_update"), 0, true);
    for (; table; table = nextNamed(table, "table_update"))
        PrepareTableUpdate(table);
    // Reached only when no table raised, so a partly prepared update is never saved.
    if (FModified)
        FUpdateXML->SaveToFile(FFileName, true);
}

void TUpdateXMLPreparer::PrepareTableUpdate(xmlNodePtr tableUpdate)
{
    // Positions, counted from 1, tie the field definitions to the values of a record. With the
    // types ft_string, ft_fileref, ft_string the set is {2}, and the second field_value of each
    // record is replaced. Both counters must therefore advance for every element, reference or
    // not.
    std::set<int> references;
    int number = 1;
    for (xmlNodePtr field = FUpdateXML->NodeByName(tableUpdate, QStringLiteral("table_header\\field_defs\\field"));
         field; field = nextNamed(field, "field"), ++number) {
        if (FUpdateXML->AttrText(field, QStringLiteral("field_type")).compare(QLatin1String("ft_fileref"),
                                                                               Qt::CaseInsensitive) == 0) {
            references.insert(number);
            FUpdateXML->SetAttrText(field, QStringLiteral("field_type"), QStringLiteral("ft_blob"));
        }
    }
    // Without reference fields the records need no scan.
    if (references.empty())
        return;

    QStringList missingNames;
    for (xmlNodePtr record = FUpdateXML->NodeByName(tableUpdate, QStringLiteral("table_record")); record;
         record = nextNamed(record, "table_record")) {
        int valueNumber = 1;
        for (xmlNodePtr value = FUpdateXML->NodeByName(record, QStringLiteral("field_value")); value;
             value = nextNamed(value, "field_value"), ++valueNumber)
            if (references.count(valueNumber))
                ReplaceFileReferences(value, missingNames);
    }
    // Checked after all records of the table, so that one exception names every file missing from
    // it and not just the first.
    if (missingNames.isEmpty())
        return;

    QStringList quoted;
    for (const QString& name : missingNames)
        quoted << quotedName(name);
    const QString tableName = FUpdateXML->AttrText(
        FUpdateXML->NodeByName(tableUpdate, QStringLiteral("table_header\\table_name")), QStringLiteral("comments"));
    const QString format = missingNames.size() == 1
        ? QStringLiteral("Файл %1, указанный в справочнике \"%2\" в рассылаемом обновлении %3, не найден")
        : QStringLiteral("Файлы %1, указанные в справочнике \"%2\" в рассылаемом обновлении %3, не найдены");
    // The three texts are filled in by one arg call; chained calls would also replace a "%2"
    // occurring inside a file name.
    throw AutoIEException(format.arg(quoted.join(QLatin1Char(',')), tableName, FFileName));
}

void TUpdateXMLPreparer::ReplaceFileReferences(xmlNodePtr fieldValue, QStringList& missingNames)
{
    const QString folder = QFileInfo(FFileName).absolutePath() + QLatin1Char('/');
    const QString reference = NodeText(fieldValue);
    const QString path = referencedFile(folder, reference);
    // An empty reference yields the folder itself, which isFile rejects, so it is treated as
    // missing like any other unusable reference.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        SetNodeText(fieldValue, FileToHexText(path));
        FModified = true;
        return;
    }
    // Only the last step is reported: "img\a.png" is listed as a.png. Missing files of the same
    // name in different sub-folders, or differing only in letter case, therefore appear once.
    QString name = reference;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString& known : missingNames)
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return;
    missingNames << name;
}

QString FileToHexText(const QString& fileName)
{
    const QString archive = GetUniqueFileName(fileName + QStringLiteral(".zip"));
    // Declared before the archive is written, so a partial one is removed when zipping raises. The
    // QFile below is declared later and so is destroyed, and closed, before the removal.
    struct Remover
    {
        QString name;
        ~Remover()
        {
            QFile file(name);
            if (file.exists()) {
                file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
                file.remove();
            }
        }
    } remover{archive};
    ZipFile(fileName, archive);
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        throw AutoIEException(QStringLiteral("Не удалось прочитать файл %1").arg(archive));
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own; a read broken off midway shows only here.
    if (file.error() != QFileDevice::NoError)
        throw AutoIEException(QStringLiteral("Не удалось прочитать файл %1").arg(archive));
    // Two digits per byte: the bytes 0x50 0x4B become "504B".
    return QString::fromLatin1(bytes.toHex().toUpper());
}

void UnzipSingleFile(const QString& hexText, const QString& targetFileName)
{
    QByteArray bytes;
    bytes.reserve(hexText.size() / 2);
    // The bound needs a full pair: "504" yields the single byte 0x50. For "4B" the digits 4 and 11
    // give 4 * 16 + 11 = 75.
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2) {
        const int high = hexDigit(hexText.at(i));
        const int low = hexDigit(hexText.at(i + 1));
        bytes.append(char(high < 0 || low < 0 ? 0 : high * 16 + low));
    }
    const QString temporary = GetUniqueFileName(targetFileName + QStringLiteral(".zip"));
    struct Remover
    {
        QString name;
        ~Remover() { QFile::remove(name); }
    } remover{temporary};
    {
        // The inner scope closes the file before it is copied.
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            throw AutoIEException(QStringLiteral("Не удалось записать файл %1").arg(temporary));
    }
    // QFile::copy refuses to overwrite, so an existing target has to go first.
    if (QFile::exists(targetFileName) && !QFile::remove(targetFileName))
        throw AutoIEException(QStringLiteral("Не удалось записать файл %1").arg(targetFileName));
    if (!QFile::copy(temporary, targetFileName))
        throw AutoIEException(QStringLiteral("Не удалось записать файл %1").arg(targetFileName));
}

void PrepareUpdateFile(const QString& fileName)
{
    TUpdateXMLPreparer preparer(fileName);
    preparer.Execute();
}
