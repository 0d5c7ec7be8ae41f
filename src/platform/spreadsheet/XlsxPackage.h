#pragma once

#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <memory>

// A package that is not a readable workbook; the text names the file and the reason.
ZELT_DECLARE_EXCEPTION(EXlsxPackageError, Exception);

struct TXmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocFree>;

struct zip;

// The zip package of an .xlsx workbook: its parts read as bytes or parsed
// XML (no network, no entity expansion: a workbook is outside data), the
// part of its first worksheet, and one part replaced in place. The one place
// that opens workbooks, for the template filler and the import alike.
class TXlsxPackage
{
public:
    // Opens the file; raises EXlsxPackageError when it is no zip package.
    explicit TXlsxPackage(QString file);
    ~TXlsxPackage();
    TXlsxPackage(const TXlsxPackage&) = delete;
    TXlsxPackage& operator=(const TXlsxPackage&) = delete;

    const QString& File() const { return m_file; }
    // The part's bytes; empty when the part is missing and not required.
    QByteArray Read(const QString& part, bool required) const;
    // The part parsed; null when it is missing and not required.
    TXmlDocPtr ReadXml(const QString& part, bool required) const;
    // The target of the first relationship of the part ("" for the package)
    // whose type ends with the text given, resolved to a part name; empty when none.
    QString RelatedPart(const QString& part, const QString& typeEnd) const;
    // The workbook part, its first worksheet's part.
    QString WorkbookPart() const;
    QString FirstSheetPart() const;
    // Writes the document as the part and the package to its file; the package is closed afterwards.
    void ReplaceAndClose(const QString& part, xmlDoc* doc);

    [[noreturn]] void Fail(const QString& reason) const;

private:
    QString RelationshipTarget(const QString& part, const QString& id, const QString& typeEnd) const;

    QString m_file;
    struct zip* m_zip = nullptr;
};

// Small helpers over the parts' XML, shared by the filler and the reader.
namespace XlsxXml {
inline const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
QString Text(const xmlChar* text);
// The attribute's value (without namespace), or an empty text.
QString Attribute(xmlNode* node, const char* name);
bool IsElement(const xmlNode* node, const char* localName);
xmlNode* FirstChild(xmlNode* parent, const char* localName);
} // namespace XlsxXml

// The column letters of a 1-based column number ("A", "Z", "AA" ...).
QString XlsxColumnName(int column);
// The 1-based column of a cell reference such as "AB12"; 0 without letters.
int XlsxColumnOfReference(const QString& reference);
// The row of a cell reference; 0 without one.
int XlsxRowOfReference(const QString& reference);
