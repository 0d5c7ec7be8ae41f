/*
 * Writes rows of values into the first worksheet of an existing workbook by editing the sheet's
 * XML tree. FillXlsxSheetRows opens the package, parses the sheet, lets FillSheet merge the rows
 * in and puts the changed part back. FillSheet walks the template's rows and the given rows side
 * by side in ascending order, and FillExistingRow does the same with the cells of a row, so a new
 * element lands in its sorted place. Both write explicit references first, because an insertion
 * would otherwise shift elements placed by position.
 */
#include "directories/editors/XlsxSheetFill.h"

#include "core/Exceptions.h"
#include "platform/spreadsheet/XlsxPackage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using namespace XlsxXml;

[[noreturn]] void Fail(const QString& file, const QString& reason)
{
    throw Exception(QStringLiteral("Не удалось заполнить книгу Excel «%1»: %2").arg(file, reason));
}

// The type decides, not the look of the text: a string "12" is no number and goes into the sheet
// as text. A null value of a numeric type is turned away too.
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
        // The test works on UTF-16 units. Surrogates lie above 0x20 and pass in pairs, so
        // characters outside the basic plane survive, while "A", U+0001, "B" becomes "AB".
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
    // Takes the first child anew each time, because a freed node's next pointer can no longer be
    // read.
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
    // The old type must go with the old content: a number left under t="s" would be read as an
    // index into the shared strings.
    xmlUnsetProp(cell, X("t"));
    if (IsNumber(value)) {
        // Seventeen significant digits bring a double back exactly, and QString::number writes a
        // point whatever the locale: 0.1 becomes 0.10000000000000001.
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
    // xmlNewTextChild escapes "&" and "<" in the content, which xmlNewChild leaves to its caller.
    xmlNode* t = xmlNewTextChild(inlineString, ns, X("t"), X(XmlText(text).constData()));
    if (text.front().isSpace() || text.back().isSpace())
        xmlNodeSetSpacePreserve(t, 1);
}

bool HasValue(const QVariant& value) { return IsNumber(value) || !value.toString().isEmpty(); }

// The cell is returned outside the tree; the caller must link it into a row. Column 2 and row 5
// give the reference "B5".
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
    // The attribute names the columns the row covers. Cells may be added beyond them, and it is
    // optional, so it is dropped rather than recomputed.
    xmlUnsetProp(row, X("spans"));
    std::vector<std::pair<int, xmlNode*>> cells;
    int column = 0;
    for (xmlNode* cell = row->children; cell; cell = cell->next) {
        if (!IsElement(cell, "c"))
            continue;
        const int given = XlsxColumnOfReference(Attribute(cell, "r"));
        // A cell without a reference stands right after the one before it: "A5", none, "D5", none
        // give the columns 1, 2, 4, 5.
        column = given > 0 ? given : column + 1;
        // Cells placed by position get their reference, so that the new
        // ones put between them do not move them.
        SetAttribute(cell, "r", XlsxColumnName(column) + QString::number(rowNumber));
        cells.emplace_back(column, cell);
    }
    size_t next = 0;
    for (int i = 0; i < values.size(); ++i) {
        const int col = i + 1;
        // The index only moves forward, so the row's cells must stand in ascending order. With
        // cells in A and C and three values, A is refilled, B is inserted before C, and C is
        // refilled.
        while (next < cells.size() && cells[next].first < col)
            ++next;
        if (next < cells.size() && cells[next].first == col) {
            SetCellValue(cells[next].second, values.at(i));
            continue;
        }
        // An empty value clears a cell that exists, above, but creates none.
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
    // Only the lower right corner moves, and it never shrinks: "A1:C10" with last row 12 and last
    // column 5 becomes "A1:E12". A single reference serves as both corners.
    const int row = std::max(XlsxRowOfReference(last), lastRow);
    const int column = std::max(XlsxColumnOfReference(last), lastColumn);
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
        // With firstRow 5, template rows 5 and 8 and three rows to write, row 5 is refilled and 6
        // and 7 are inserted before 8.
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

void FillXlsxSheetRows(const QString& workbookFile, int firstRow, const std::vector<QVariantList>& rows)
{
    try {
        TXlsxPackage package(workbookFile);
        const QString sheet = package.FirstSheetPart();
        const TXmlDocPtr doc = package.ReadXml(sheet, true);
        // The package is replaced only after this returns, so a sheet without data raises before
        // anything is put back.
        FillSheet(doc.get(), workbookFile, firstRow, rows);
        package.ReplaceAndClose(sheet, doc.get());
    } catch (const EXlsxPackageError& error) {
        throw Exception(QStringLiteral("Не удалось заполнить книгу Excel %1").arg(error.message()));
    }
}
