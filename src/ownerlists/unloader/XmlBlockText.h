#pragma once

#include "core/text/Bcd.h"

#include <QDateTime>
#include <QString>

#include <libxml/tree.h>

#include <vector>

class TDataSet;

// What every owner-list block writes and reads with.

// --- writing ---

// The value wrapped in an element of that name; the value goes in as it is.
QString XmlElement(const QString& name, const QString& value);
// Empty for a null or zero date; else the element holding the date
// "yyyy-mm-dd", inside a child "date" when wrapping.
QString XmlDateElement(const QString& name, bool wrapInDate, const QDateTime& date);
// The field's text with the characters below 32 removed and "&", "<", ">"
// escaped: the blocks write text, not a document that would escape them.
QString FieldAsXmlText(const TDataSet& dataSet, const QString& field);
// The text escaped and cleaned as FieldAsXmlText does.
QString XmlText(const QString& text);
// A stored "Y"/"N" flag as "Yes"/"No"; any other text as it is.
QString YesNoText(const QString& flag);
// A stored number as the file writes it: "." as the decimal separator, no
// group separators; an empty text stays empty.
QString NumberText(const QString& stored);
// The field's date as XmlDateElement writes it.
QString FieldDateElement(const TDataSet& dataSet, const QString& field, const QString& name, bool wrapInDate);

// --- reading ---

// True when the node exists and bears the name (case ignored).
bool NodeNameIs(const xmlNode* node, const QString& name);
// The direct child element of the name; nullptr when none.
xmlNode* ChildNamed(const xmlNode* node, const QString& name);
// The element at the path of direct children ("a/b"); the node itself for an
// empty path; nullptr when absent.
xmlNode* NodeAt(const xmlNode* node, const QString& path);
// Every direct child element of the name, in document order.
std::vector<xmlNode*> ChildrenNamed(const xmlNode* node, const QString& name);
// The element and its following siblings while they bear its name.
std::vector<xmlNode*> SiblingRun(xmlNode* first);

// How a text read from a file becomes a value.
enum TReadKind {
    rkText = 0,    // cut to the limit when the limit is positive
    rkNumber = 1,  // a number, "." or "," as its separator
    rkDate = 2,    // "yyyy-mm-dd" (a time after it is ignored)
    rkDecimal = 3, // "." turned into the current decimal separator
    rkYesNo = 4,   // "Yes" gives "Y", "No" "N", anything else nothing
    rkMax = 5,     // refused when longer than the limit
    rkFlag = 6,    // "Yes" gives "Y", "No" "N", any other text as it stands, cut to the limit
};

// A number as the file writes it: an optional sign, digits and at most one
// decimal separator ("." or ","), as the decimal with "."; anything else (a
// text with group separators such as "1,5,0" among them) raises
// EConvertError naming the text and the element.
TBcd FileNumber(const QString& text, const QString& element);

// The message of a text over its "max n" limit (element name, limit).
QString LengthMessage(const QString& element, int limit);

// The value of the element at the path under the node by the kind: invalid
// when the element is absent or the value empty. A text over a rkMax limit
// raises the length message; a bad date or number raises EConvertError.
QVariant NodeValue(const xmlNode* node, const QString& path, TReadKind kind, int limit = 0);
