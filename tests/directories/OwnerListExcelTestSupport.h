/*
 * Builds a small xlsx package in memory and reads worksheets back out of packages on disk, so that
 * tests can compare what went in with what came out. TemplateBytes zips the parts with libzip and
 * WriteFile puts the bytes into a file. After the code under test has filled that file, ReadSheet
 * takes one part through ReadEntry, parses it with libxml2 and returns a Sheet, a map of cells by
 * reference. The readers report trouble through empty results and the parsed flag, so a test
 * should check parsed before it looks at cells.
 */
#pragma once

// A small workbook template as the depository delivers one (headings in rows
// 1 and 2, the first worksheet kept in a part of its own name, a shared
// strings table) and the reading back of a written workbook's first sheet.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace owner_list_excel {

// Where the template keeps its first worksheet.
inline const char kSheetPart[] = "xl/worksheets/owners.xml";

// The template: B3 is styled (s="1") without value, P3 (outside the rows'
// columns) holds "keep", and a cell of row 4 in the rows' columns holds an
// old value.
inline QByteArray TemplateBytes()
{
    // The sheet listed first has the relation rId7 with an absolute target, while rId1 leads to
    // the other sheet by a relative one. Code that takes rId1, or guesses the part's name, fills
    // the wrong sheet. Each raw string starts right at the XML declaration, because nothing may
    // stand before it.
    const std::vector<std::pair<const char*, const char*>> parts{
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/owners.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/other.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Владельцы" sheetId="1" r:id="rId7"/><sheet name="Прочее" sheetId="2" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/other.xml"/><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/owners.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="49" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyNumberFormat="1"/></cellXfs></styleSheet>)"},
        {"xl/sharedStrings.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>Код</t></si><si><t>Наименование</t></si></sst>)"},
        {"xl/worksheets/owners.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><dimension ref="A1:P4"/><sheetData><row r="1" spans="1:2"><c r="A1" t="s" s="1"><v>0</v></c><c r="B1" t="s" s="1"><v>1</v></c></row><row r="2"><c r="A2"><v>1</v></c><c r="B2"><v>2</v></c></row><row r="3" spans="2:16"><c r="B3" s="1"/><c r="P3" t="inlineStr"><is><t>keep</t></is></c></row><row r="4"><c r="C4" t="inlineStr"><is><t>old</t></is></c></row></sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)"},
        {"xl/worksheets/other.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)"},
    };
    zip_error_t error;
    zip_error_init(&error);
    // The source starts empty and grows as the archive is written, so no temporary file is needed.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // The archive takes over the source and zip_close gives up that reference. The extra one taken
    // here keeps the buffer alive for the reading below and is given back by zip_source_free.
    zip_source_keep(buffer);
    // The final 0 tells libzip not to free the text. It reads the text only in zip_close, so the
    // memory must last until then, which string literals do.
    for (const auto& [name, text] : parts)
        zip_file_add(archive, name, zip_source_buffer(archive, text, strlen(text), 0), ZIP_FL_ENC_UTF_8);
    // The package's bytes come into being here; before this call the buffer holds nothing to read.
    zip_close(archive);
    zip_source_open(buffer);
    // The size is the position at the end; the second seek goes back to the start, without which
    // the read would find nothing.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    QByteArray bytes(qsizetype(size), '\0');
    zip_source_read(buffer, bytes.data(), zip_uint64_t(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

inline void WriteFile(const QString& name, const QByteArray& bytes)
{
    // Opening for writing empties a file that is there already, and the file is closed when the
    // object goes out of scope. ASSERT_TRUE needs a function returning void, and its failure
    // leaves only this helper, not the test that called it.
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

inline QByteArray ReadEntry(const QString& workbook, const char* entry)
{
    // Empty bytes come back both when the package does not open and when it has no such entry.
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(workbook).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray data;
    if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
        char buffer[65536];
        zip_int64_t got = 0;
        // zip_fread gives 0 at the end and -1 on an error, and both end the loop; otherwise it
        // gives the count of bytes to append, which may be less than the buffer.
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(got));
        zip_fclose(file);
    }
    // The archive was only read, so it is closed without writing anything back.
    zip_discard(archive);
    return data;
}

// One cell as written: its value (of <v>, or of an inline string), its type
// attribute and its style attribute.
struct Cell
{
    QString value;
    // Empty when the attribute is missing, which in a worksheet means a number; "s" is an index
    // into the shared strings and "inlineStr" a text kept in the cell.
    QString type;
    QString style;
};

// The first sheet's cells by reference ("A3"), and the sheet's used range.
struct Sheet
{
    // The keys sort as texts, "A10" before "A2", so the map's order is not the sheet's order.
    std::map<QString, Cell> cells;
    QString dimension;
    // Tells a part that could not be read or parsed from a sheet that merely has no cells.
    bool parsed = false;

    // The values of columns A to O of the row.
    QStringList Row(int row) const
    {
        // A missing cell adds an empty text, so the list has 15 entries for any row and the index
        // is the column: 0 is A, 2 is C.
        QStringList values;
        for (char column = 'A'; column <= 'O'; ++column) {
            const auto found = cells.find(QString(QChar(column)) + QString::number(row));
            values << (found == cells.end() ? QString() : found->second.value);
        }
        return values;
    }
    // The numbers of the rows that hold a cell.
    std::vector<int> RowNumbers() const
    {
        // The set drops the repeats of a row with several cells and puts the numbers in ascending
        // order, so front and back are the first and the last row in use.
        std::set<int> rows;
        for (const auto& [ref, cell] : cells) {
            // The column's letters are skipped and the rest is the number: for "AB12" the loop
            // stops at 2 and "12" is left.
            qsizetype i = 0;
            while (i < ref.size() && ref.at(i).isLetter())
                ++i;
            rows.insert(ref.mid(i).toInt());
        }
        return {rows.begin(), rows.end()};
    }
};

inline QString Prop(xmlNode* node, const char* name)
{
    // libxml2 returns a copy that the caller must release with xmlFree, or null for a missing
    // attribute, which becomes an empty text here.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

inline QString Content(xmlNode* node)
{
    // The text of all nested nodes is gathered, so the same call serves a plain "v" and an "is"
    // with its "t" inside.
    xmlChar* value = xmlNodeGetContent(node);
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

inline bool Named(xmlNode* node, const char* name)
{
    // The type is checked first because white space between elements makes text nodes of its own.
    // The name is compared without a namespace prefix.
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

inline Sheet ReadSheet(const QString& workbook, const char* part = kSheetPart)
{
    Sheet sheet;
    const QByteArray data = ReadEntry(workbook, part);
    // Empty data gives no document, so an entry that is not there ends in an unparsed sheet.
    // XML_PARSE_HUGE lifts the parser's built-in limits for large sheets.
    xmlDoc* doc = xmlReadMemory(data.constData(), int(data.size()), nullptr, nullptr, XML_PARSE_HUGE);
    if (!doc)
        return sheet;
    sheet.parsed = true;
    // From here on "part" is a node and hides the parameter of that name, which was last needed
    // for reading the entry.
    for (xmlNode* part = xmlDocGetRootElement(doc)->children; part; part = part->next) {
        if (Named(part, "dimension"))
            sheet.dimension = Prop(part, "ref");
        if (!Named(part, "sheetData"))
            continue;
        // A node that is not a row starts the inner loop at null and so is passed over.
        for (xmlNode* row = part->children; row; row = row->next)
            for (xmlNode* c = Named(row, "row") ? row->children : nullptr; c; c = c->next) {
                if (!Named(c, "c"))
                    continue;
                Cell cell{QString(), Prop(c, "t"), Prop(c, "s")};
                // The value is taken as stored: a shared string gives its index, so A1 of the
                // template reads "0" and not its heading.
                for (xmlNode* value = c->children; value; value = value->next)
                    if (Named(value, "v") || Named(value, "is"))
                        cell.value = Content(value);
                sheet.cells[Prop(c, "r")] = cell;
            }
    }
    // The cells hold texts of their own by now, so the document can be released before the sheet
    // is returned.
    xmlFreeDoc(doc);
    return sheet;
}

} // namespace owner_list_excel
