/*
 * Turns the first worksheet of a workbook into a grid of texts. ReadXlsxFirstSheet loads the
 * shared strings, then walks the rows and cells once; CellText makes each cell's text according to
 * its type, looking shared strings up by position. A package error leaves as TExcelException.
 */
#include "platform/spreadsheet/XlsxSheetReader.h"

#include "platform/spreadsheet/ExcelException.h"
#include "platform/spreadsheet/XlsxPackage.h"

#include <QStringList>

using namespace XlsxXml;

namespace {

// The text of a string item: its own text or the texts of its runs, without
// the phonetic guides.
QString ItemText(xmlNode* item)
{
    QString text;
    // A null item gives an empty text, as for an inlineStr cell without an "is" element.
    for (xmlNode* child = item ? item->children : nullptr; child; child = child->next) {
        if (IsElement(child, "t")) {
            // libxml2 returns a buffer the caller owns, hence the xmlFree after the conversion.
            xmlChar* content = xmlNodeGetContent(child);
            text += Text(content);
            xmlFree(content);
        } else if (IsElement(child, "r")) {
            text += ItemText(child);
        }
    }
    return text;
}

QStringList SharedStrings(const TXlsxPackage& package)
{
    const QString part = package.RelatedPart(package.WorkbookPart(), QStringLiteral("/sharedStrings"));
    QStringList strings;
    const TXmlDocPtr doc = part.isEmpty() ? nullptr : package.ReadXml(part, false);
    if (!doc)
        return strings;
    // Items with an empty text are appended too: cells refer to strings by position, and a skipped
    // item would shift the later ones.
    for (xmlNode* item = xmlDocGetRootElement(doc.get())->children; item; item = item->next)
        if (IsElement(item, "si"))
            strings.append(ItemText(item));
    return strings;
}

QString ValueText(xmlNode* cell)
{
    xmlNode* v = FirstChild(cell, "v");
    if (!v)
        return {};
    xmlChar* content = xmlNodeGetContent(v);
    const QString text = Text(content);
    xmlFree(content);
    return text;
}

QString CellText(xmlNode* cell, const QStringList& shared)
{
    const QString type = Attribute(cell, "t");
    if (type == QLatin1String("inlineStr"))
        return ItemText(FirstChild(cell, "is"));
    const QString value = ValueText(cell);
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An index that is no number or is out of range gives an empty text: with 3 strings, 0 to
        // 2 are valid.
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == QLatin1String("b"))
        return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == QLatin1String("str") || type == QLatin1String("e") || value.isEmpty())
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that does not parse as a number is kept as written.
    return ok ? SheetNumberText(number) : value;
}

} // namespace

TSheetCells ReadXlsxFirstSheet(const QString& file)
{
    try {
        TXlsxPackage package(file);
        const QStringList shared = SharedStrings(package);
        const TXmlDocPtr doc = package.ReadXml(package.FirstSheetPart(), true);
        TSheetCells cells;
        xmlNode* sheetData = FirstChild(xmlDocGetRootElement(doc.get()), "sheetData");
        int rowNumber = 0;
        for (xmlNode* row = sheetData ? sheetData->children : nullptr; row; row = row->next) {
            if (!IsElement(row, "row"))
                continue;
            // Rows and cells without a reference follow the one before.
            const int given = XlsxRowOfReference(QStringLiteral("A") + Attribute(row, "r"));
            // Row references 5, none, 9 give rows 5, 6, 9; a first row without one becomes 1.
            rowNumber = given > 0 ? given : rowNumber + 1;
            int column = 0;
            for (xmlNode* cell = row->children; cell; cell = cell->next) {
                if (!IsElement(cell, "c"))
                    continue;
                const int at = XlsxColumnOfReference(Attribute(cell, "r"));
                // Counting restarts in each row: C1 followed by a cell without a reference gives
                // columns 3 and 4.
                column = at > 0 ? at : column + 1;
                cells.Set(rowNumber, column, CellText(cell, shared));
            }
        }
        return cells;
    } catch (const EXlsxPackageError& error) {
        throw TExcelException(QStringLiteral("Не удалось прочитать книгу Excel %1").arg(error.message()));
    }
}
