#pragma once

#include <QDateTime>
#include <QString>

#include <libxml/tree.h>

#include <vector>

class TDataSet;

// What every document of the collective-investment registrar format reads the
// same way: the direct children of an element and the columns of a stored row
// as the file carries them.
namespace frci {

// The direct child elements of the name, in document order; none for no parent.
std::vector<xmlNodePtr> ChildElements(xmlNodePtr parent, const char* name);
// The first of them; nullptr when none.
xmlNodePtr ChildElement(xmlNodePtr parent, const char* name);

// A stored text as an element's text: a fixed-width column's padding and the
// control characters an XML text cannot carry are no part of the value; NULL
// reads as empty.
QString ColumnText(const TDataSet& row, const QString& name);
// A date column; an invalid value for NULL or no such column.
QDateTime ColumnDateTime(const TDataSet& row, const QString& name);

} // namespace frci
