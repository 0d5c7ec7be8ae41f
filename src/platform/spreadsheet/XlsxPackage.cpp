/*
 * Reads the parts of an .xlsx package, a zip of XML files, with libzip and libxml2, and can put
 * one changed part back. The way to the data follows the package's relationships: from the root to
 * the workbook, and from there to the first sheet. Read fetches the bytes, ReadXml parses them,
 * and RelationshipTarget resolves the links. Failures go through Fail, which raises with the
 * file's name. After ReplaceAndClose succeeds the archive is closed, so the object can read
 * nothing more. The functions at the end convert cell references.
 */
#include "platform/spreadsheet/XlsxPackage.h"

#include <QDir>
#include <QFile>

#include <libxml/parser.h>
#include <zip.h>

using namespace XlsxXml;

QString XlsxXml::Text(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

QString XlsxXml::Attribute(xmlNode* node, const char* name)
{
    // libxml2 returns a copy that must be freed here, or null for a missing attribute, which
    // becomes an empty text. Attributes with a namespace are not found this way.
    xmlChar* value = xmlGetNoNsProp(node, X(name));
    const QString text = Text(value);
    xmlFree(value);
    return text;
}

bool XlsxXml::IsElement(const xmlNode* node, const char* localName)
{
    // Only the local name counts, so an element matches whatever its namespace prefix.
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, X(localName));
}

xmlNode* XlsxXml::FirstChild(xmlNode* parent, const char* localName)
{
    // A null parent is accepted and gives null, so calls can be nested without a test between
    // them.
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (IsElement(child, localName))
            return child;
    return nullptr;
}

TXlsxPackage::TXlsxPackage(QString file) : m_file(std::move(file))
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(m_file).constData(), ZIP_RDONLY, &error);
    if (m_zip)
        return;
    // These two codes mean that the content is not a usable zip; other errors, such as a missing
    // file, are reported with libzip's own reason.
    if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS)
        Fail(QStringLiteral("файл не является книгой Excel (xlsx)"));
    zip_error_t details;
    zip_error_init_with_code(&details, error);
    // The text belongs to details, so it is copied before zip_error_fini releases it.
    const QString reason = QString::fromLocal8Bit(zip_error_strerror(&details));
    zip_error_fini(&details);
    Fail(reason);
}

TXlsxPackage::~TXlsxPackage()
{
    // Discarding closes the archive without writing. The pointer is null after a successful
    // ReplaceAndClose.
    if (m_zip)
        zip_discard(m_zip);
}

void TXlsxPackage::Fail(const QString& reason) const
{
    throw EXlsxPackageError(QStringLiteral("«%1»: %2").arg(m_file, reason));
}

QByteArray TXlsxPackage::Read(const QString& part, bool required) const
{
    const QByteArray name = part.toUtf8();
    const zip_int64_t index = zip_name_locate(m_zip, name.constData(), 0);
    if (index < 0) {
        if (!required)
            return {};
        Fail(QStringLiteral("в книге нет части «%1»").arg(part));
    }
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        Fail(QString::fromLocal8Bit(zip_strerror(m_zip)));
    QByteArray data;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
        data.append(buffer, qsizetype(got));
    // The outcome is kept so that the part is closed before Fail raises.
    const bool failed = got < 0;
    zip_fclose(file);
    if (failed)
        Fail(QStringLiteral("часть «%1» не читается").arg(part));
    return data;
}

TXmlDocPtr TXlsxPackage::ReadXml(const QString& part, bool required) const
{
    const QByteArray data = Read(part, required);
    // An optional part that is absent or empty gives null, which the caller must test; an empty
    // required part goes on to the parser and fails there.
    if (data.isEmpty() && !required)
        return nullptr;
    // The options keep the parser off the network, lift its size limits for large sheets and
    // silence its own messages.
    TXmlDocPtr doc(xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !xmlDocGetRootElement(doc.get()))
        Fail(QStringLiteral("часть «%1» не является XML").arg(part));
    return doc;
}

QString TXlsxPackage::RelationshipTarget(const QString& part, const QString& id, const QString& typeEnd) const
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : part.left(slash);
    // For "xl/workbook.xml" this gives "xl/_rels/workbook.xml.rels"; for the empty part, which
    // stands for the package itself, "_rels/.rels".
    const QString rels = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
                         + part.mid(slash + 1) + QStringLiteral(".rels");
    const TXmlDocPtr doc = ReadXml(rels, false);
    if (!doc)
        return {};
    for (xmlNode* rel = xmlDocGetRootElement(doc.get())->children; rel; rel = rel->next) {
        if (!IsElement(rel, "Relationship"))
            continue;
        // With an id given only the id decides; without one, the first relationship whose type
        // ends in typeEnd is taken.
        if (!id.isEmpty() ? Attribute(rel, "Id") != id : !Attribute(rel, "Type").endsWith(typeEnd))
            continue;
        const QString target = Attribute(rel, "Target");
        // A leading slash means a path from the package root, and zip names carry no such slash.
        // Other targets are relative to the part's folder: "worksheets/sheet1.xml" from
        // "xl/workbook.xml" becomes "xl/worksheets/sheet1.xml", and cleanPath resolves "..".
        if (target.startsWith(QLatin1Char('/')))
            return QDir::cleanPath(target.mid(1));
        return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
    }
    return {};
}

QString TXlsxPackage::RelatedPart(const QString& part, const QString& typeEnd) const
{
    return RelationshipTarget(part, QString(), typeEnd);
}

QString TXlsxPackage::WorkbookPart() const
{
    const QString workbook = RelatedPart(QString(), QStringLiteral("/officeDocument"));
    // Without a usable relationship the customary place of the workbook is tried.
    return workbook.isEmpty() ? QStringLiteral("xl/workbook.xml") : workbook;
}

QString TXlsxPackage::FirstSheetPart() const
{
    const QString workbook = WorkbookPart();
    const TXmlDocPtr doc = ReadXml(workbook, true);
    // The first sheet is the one listed first in the workbook, whatever its part is called.
    xmlNode* sheet = FirstChild(FirstChild(xmlDocGetRootElement(doc.get()), "sheets"), "sheet");
    QString id;
    // The relationship id is a namespaced attribute, usually written r:id, which Attribute cannot
    // reach; any prefix is accepted.
    for (xmlAttr* attr = sheet ? sheet->properties : nullptr; attr; attr = attr->next)
        if (attr->ns && xmlStrEqual(attr->name, X("id"))) {
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
            id = Text(value);
            xmlFree(value);
        }
    if (id.isEmpty())
        Fail(QStringLiteral("в книге нет листов"));
    const QString part = RelationshipTarget(workbook, id, QString());
    if (part.isEmpty())
        Fail(QStringLiteral("не найден первый лист книги"));
    return part;
}

void TXlsxPackage::ReplaceAndClose(const QString& part, xmlDoc* doc)
{
    xmlChar* bytes = nullptr;
    int size = 0;
    // The document is turned into bytes before the archive is let go, so a failure here leaves the
    // package open for reading.
    xmlDocDumpMemoryEnc(doc, &bytes, &size, "UTF-8");
    if (!bytes)
        Fail(QStringLiteral("лист не удалось записать"));
    // The package was opened for reading: it is opened again to be written.
    zip_discard(m_zip);
    int error = 0;
    m_zip = zip_open(QFile::encodeName(m_file).constData(), 0, &error);
    if (!m_zip) {
        xmlFree(bytes);
        Fail(QStringLiteral("книга не открывается для записи"));
    }
    const QByteArray name = part.toUtf8();
    const zip_int64_t index = zip_name_locate(m_zip, name.constData(), 0);
    // The final 0 leaves ownership of the bytes with this function, which frees them on every path
    // below.
    zip_source_t* source = zip_source_buffer(m_zip, bytes, zip_uint64_t(size), 0);
    // A successful replacement hands the source over to the archive; otherwise it is still ours to
    // free.
    bool done = source && index >= 0 && zip_file_replace(m_zip, zip_uint64_t(index), source, 0) == 0;
    if (!done && source)
        zip_source_free(source);
    QString reason;
    if (done) {
        // zip_close reads the buffer: it lives until then.
        done = zip_close(m_zip) == 0;
        if (done)
            m_zip = nullptr;
    }
    if (!done)
        reason = QString::fromLocal8Bit(zip_strerror(m_zip));
    xmlFree(bytes);
    if (!done)
        Fail(reason);
}

QString XlsxColumnName(int column)
{
    QString name;
    // The letters count from 1 to 26 with no zero, hence the column - 1: 28 gives "B", then (28 -
    // 1) / 26 = 1 gives "A", together "AB". Zero or less gives an empty name.
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

int XlsxColumnOfReference(const QString& reference)
{
    int column = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        // "AB12" gives 1, then 1 * 26 + 2 = 28, and the digit ends the loop. Without leading
        // letters the answer is 0.
        column = column * 26 + (u - u'A' + 1);
        // Beyond the format's last column ("XFD"): no cell of a worksheet.
        if (column > 16384)
            return 0;
    }
    return column;
}

int XlsxRowOfReference(const QString& reference)
{
    qsizetype i = 0;
    // Skips the column letters, so "AB12" leaves "12".
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    // 1048576 is the last row of the format; 0 stands for a reference without a valid row, such as
    // "A0" or "A".
    return ok && row > 0 && row <= 1048576 ? row : 0;
}
