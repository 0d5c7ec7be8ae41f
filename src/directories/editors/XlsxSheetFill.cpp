#include "directories/editors/XlsxSheetFill.h"

#include "core/Exceptions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

[[noreturn]] void Fail(const QString& file, const QString& reason)
{
    throw Exception(QStringLiteral("Не удалось заполнить книгу Excel «%1»: %2").arg(file, reason));
}

struct ZipDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

QString Text_XlsxSheetFill(const xmlChar* text) { return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

// The attribute's value (without namespace), or an empty text.
QString Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetNoNsProp(node, X(name));
    const QString text = Text_XlsxSheetFill(value);
    xmlFree(value);
    return text;
}

bool IsElement(const xmlNode* node, const char* localName)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, X(localName));
}

xmlNode* FirstChild(xmlNode* parent, const char* localName)
{
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (IsElement(child, localName))
            return child;
    return nullptr;
}

class TPackage
{
public:
    explicit TPackage(QString file) : m_file(std::move(file))
    {
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(m_file).constData(), 0, &error);
        if (!archive) {
            if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS)
                Fail(m_file, QStringLiteral("файл не является книгой Excel (xlsx)"));
            zip_error_t details;
            zip_error_init_with_code(&details, error);
            const QString reason = QString::fromLocal8Bit(zip_error_strerror(&details));
            zip_error_fini(&details);
            Fail(m_file, reason);
        }
        m_zip.reset(archive);
    }

    // The entry's bytes; empty when the entry is missing and not required.
    QByteArray Read(const QString& entry, bool required) const
    {
        const QByteArray name = entry.toUtf8();
        const zip_int64_t index = zip_name_locate(m_zip.get(), name.constData(), 0);
        if (index < 0) {
            if (!required)
                return {};
            Fail(m_file, QStringLiteral("в книге нет части «%1»").arg(entry));
        }
        zip_file_t* file = zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0);
        if (!file)
            Fail(m_file, QString::fromLocal8Bit(zip_strerror(m_zip.get())));
        QByteArray data;
        char buffer[65536];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(got));
        const bool failed = got < 0;
        zip_fclose(file);
        if (failed)
            Fail(m_file, QStringLiteral("часть «%1» не читается").arg(entry));
        return data;
    }

    XmlDocPtr ReadXml(const QString& entry, bool required) const
    {
        const QByteArray data = Read(entry, required);
        if (data.isEmpty() && !required)
            return nullptr;
        // No network and no entity expansion: the template is data, not a
        // document to be trusted.
        XmlDocPtr doc(xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (!doc || !xmlDocGetRootElement(doc.get()))
            Fail(m_file, QStringLiteral("часть «%1» не является XML").arg(entry));
        return doc;
    }

    // Writes the document as the entry and the package to its file.
    void ReplaceAndClose(const QString& entry, xmlDoc* doc)
    {
        xmlChar* bytes = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(doc, &bytes, &size, "UTF-8");
        if (!bytes)
            Fail(m_file, QStringLiteral("лист не удалось записать"));
        const QByteArray name = entry.toUtf8();
        const zip_int64_t index = zip_name_locate(m_zip.get(), name.constData(), 0);
        zip_source_t* source = zip_source_buffer(m_zip.get(), bytes, zip_uint64_t(size), 0);
        bool done = source && index >= 0 && zip_file_replace(m_zip.get(), zip_uint64_t(index), source, 0) == 0;
        if (!done && source)
            zip_source_free(source);
        QString reason;
        if (done) {
            // zip_close reads the buffer: it lives until then.
            done = zip_close(m_zip.get()) == 0;
            if (done)
                (void)m_zip.release();
        }
        if (!done)
            reason = QString::fromLocal8Bit(zip_strerror(m_zip.get()));
        xmlFree(bytes);
        if (!done)
            Fail(m_file, reason);
    }

private:
    QString m_file;
    ZipPtr m_zip;
};

// The target of the relationship matched by the test, resolved against the
// folder of the part the relationships belong to ("" for the package).
template <class Test>
QString RelationshipTarget(const TPackage& package, const QString& part, Test matches)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : part.left(slash);
    const QString rels = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
                         + part.mid(slash + 1) + QStringLiteral(".rels");
    const XmlDocPtr doc = package.ReadXml(rels, false);
    if (!doc)
        return {};
    for (xmlNode* rel = xmlDocGetRootElement(doc.get())->children; rel; rel = rel->next) {
        if (!IsElement(rel, "Relationship") || !matches(Attribute(rel, "Id"), Attribute(rel, "Type")))
            continue;
        const QString target = Attribute(rel, "Target");
        if (target.startsWith(QLatin1Char('/')))
            return QDir::cleanPath(target.mid(1));
        return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
    }
    return {};
}

// The part of the first worksheet of the workbook.
QString FirstSheetPart(const TPackage& package, const QString& file)
{
    QString workbook = RelationshipTarget(package, QString(), [](const QString&, const QString& type) {
        return type.endsWith(QLatin1String("/officeDocument"));
    });
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    const XmlDocPtr doc = package.ReadXml(workbook, true);
    xmlNode* sheet = FirstChild(FirstChild(xmlDocGetRootElement(doc.get()), "sheets"), "sheet");
    QString id;
    for (xmlAttr* attr = sheet ? sheet->properties : nullptr; attr; attr = attr->next)
        if (attr->ns && xmlStrEqual(attr->name, X("id"))) {
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
            id = Text_XlsxSheetFill(value);
            xmlFree(value);
        }
    if (id.isEmpty())
        Fail(file, QStringLiteral("в книге нет листов"));
    const QString part =
        RelationshipTarget(package, workbook, [&id](const QString& relId, const QString&) { return relId == id; });
    if (part.isEmpty())
        Fail(file, QStringLiteral("не найден первый лист книги"));
    return part;
}

// The 1-based column of a cell reference such as "AB12"; 0 without letters.
int ColumnOfReference(const QString& reference)
{
    int column = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
    }
    return column;
}

int RowOfReference(const QString& reference)
{
    qsizetype i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    return reference.mid(i).toInt();
}

bool IsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return !value.isNull();
    default:
        return false;
    }
}

// The text without the characters XML cannot carry.
QByteArray XmlText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r')
            clean.append(c);
    }
    return clean.toUtf8();
}

void SetAttribute(xmlNode* node, const char* name, const QString& value)
{
    xmlSetProp(node, X(name), X(value.toUtf8().constData()));
}

void RemoveChildren(xmlNode* node)
{
    while (node->children) {
        xmlNode* child = node->children;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
}

// The cell's content: a number, an inline text, or nothing.
void SetCellValue(xmlNode* cell, const QVariant& value)
{
    xmlNs* ns = cell->ns;
    RemoveChildren(cell);
    xmlUnsetProp(cell, X("t"));
    if (IsNumber(value)) {
        const QString number = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17)
                                                                    : value.toString();
        xmlNewTextChild(cell, ns, X("v"), X(number.toUtf8().constData()));
        return;
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return;
    xmlSetProp(cell, X("t"), X("inlineStr"));
    xmlNode* inlineString = xmlNewChild(cell, ns, X("is"), nullptr);
    xmlNode* t = xmlNewTextChild(inlineString, ns, X("t"), X(XmlText(text).constData()));
    if (text.front().isSpace() || text.back().isSpace())
        xmlNodeSetSpacePreserve(t, 1);
}

bool HasValue(const QVariant& value) { return IsNumber(value) || !value.toString().isEmpty(); }

xmlNode* NewCell(xmlNs* ns, int column, int row, const QVariant& value)
{
    xmlNode* cell = xmlNewNode(ns, X("c"));
    SetAttribute(cell, "r", XlsxColumnName(column) + QString::number(row));
    SetCellValue(cell, value);
    return cell;
}

// A row of the template in the range: its cells in the range get the values
// (keeping their styles), the others stay.
void FillExistingRow(xmlNode* row, int rowNumber, const QVariantList& values)
{
    xmlUnsetProp(row, X("spans"));
    std::vector<std::pair<int, xmlNode*>> cells;
    int column = 0;
    for (xmlNode* cell = row->children; cell; cell = cell->next) {
        if (!IsElement(cell, "c"))
            continue;
        const int given = ColumnOfReference(Attribute(cell, "r"));
        column = given > 0 ? given : column + 1;
        // Cells placed by position get their reference, so that the new
        // ones put between them do not move them.
        SetAttribute(cell, "r", XlsxColumnName(column) + QString::number(rowNumber));
        cells.emplace_back(column, cell);
    }
    size_t next = 0;
    for (int i = 0; i < values.size(); ++i) {
        const int col = i + 1;
        while (next < cells.size() && cells[next].first < col)
            ++next;
        if (next < cells.size() && cells[next].first == col) {
            SetCellValue(cells[next].second, values.at(i));
            continue;
        }
        if (!HasValue(values.at(i)))
            continue;
        xmlNode* cell = NewCell(row->ns, col, rowNumber, values.at(i));
        if (next < cells.size())
            xmlAddPrevSibling(cells[next].second, cell);
        else
            xmlAddChild(row, cell);
    }
}

xmlNode* NewRow(xmlNs* ns, int rowNumber, const QVariantList& values)
{
    xmlNode* row = xmlNewNode(ns, X("row"));
    SetAttribute(row, "r", QString::number(rowNumber));
    for (int i = 0; i < values.size(); ++i)
        if (HasValue(values.at(i)))
            xmlAddChild(row, NewCell(ns, i + 1, rowNumber, values.at(i)));
    return row;
}

// The sheet's used range grown to hold the rows written.
void GrowDimension(xmlNode* worksheet, int lastRow, int lastColumn)
{
    xmlNode* dimension = FirstChild(worksheet, "dimension");
    if (!dimension)
        return;
    const QString ref = Attribute(dimension, "ref");
    const QStringList ends = ref.split(QLatin1Char(':'));
    const QString first = ends.value(0).isEmpty() ? QStringLiteral("A1") : ends.value(0);
    const QString last = ends.value(ends.size() - 1);
    const int row = std::max(RowOfReference(last), lastRow);
    const int column = std::max(ColumnOfReference(last), lastColumn);
    SetAttribute(dimension, "ref", first + QLatin1Char(':') + XlsxColumnName(column) + QString::number(row));
}

void FillSheet(xmlDoc* doc, const QString& file, int firstRow, const std::vector<QVariantList>& rows)
{
    xmlNode* worksheet = xmlDocGetRootElement(doc);
    xmlNode* sheetData = FirstChild(worksheet, "sheetData");
    if (!sheetData)
        Fail(file, QStringLiteral("на первом листе нет данных"));
    std::vector<std::pair<int, xmlNode*>> existing;
    int number = 0;
    for (xmlNode* row = sheetData->children; row; row = row->next) {
        if (!IsElement(row, "row"))
            continue;
        const int given = Attribute(row, "r").toInt();
        number = given > 0 ? given : number + 1;
        SetAttribute(row, "r", QString::number(number));
        existing.emplace_back(number, row);
    }
    size_t next = 0;
    int widest = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int rowNumber = firstRow + int(i);
        widest = std::max(widest, int(rows[i].size()));
        while (next < existing.size() && existing[next].first < rowNumber)
            ++next;
        if (next < existing.size() && existing[next].first == rowNumber) {
            FillExistingRow(existing[next].second, rowNumber, rows[i]);
            continue;
        }
        xmlNode* row = NewRow(sheetData->ns, rowNumber, rows[i]);
        if (next < existing.size())
            xmlAddPrevSibling(existing[next].second, row);
        else
            xmlAddChild(sheetData, row);
    }
    if (!rows.empty())
        GrowDimension(worksheet, firstRow + int(rows.size()) - 1, widest);
}

} // namespace

QString XlsxColumnName(int column)
{
    QString name;
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

void FillXlsxSheetRows(const QString& workbookFile, int firstRow, const std::vector<QVariantList>& rows)
{
    TPackage package(workbookFile);
    const QString sheet = FirstSheetPart(package, workbookFile);
    const XmlDocPtr doc = package.ReadXml(sheet, true);
    FillSheet(doc.get(), workbookFile, firstRow, rows);
    package.ReplaceAndClose(sheet, doc.get());
}
