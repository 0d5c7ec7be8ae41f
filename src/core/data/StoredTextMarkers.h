#pragma once

#include <QByteArrayView>
#include <QStringView>

// What the update library stores, or leaves, in place of a text this build does
// not carry yet. The update library writes by them; the workstation refuses to
// run or fill in such a text (documents/lookups/StoredTexts.h).

// A text of a catalog that is not written yet (a stored statement, an XML
// template, a category's list query) stands there as this marker, alone,
// white space around it allowed.
inline constexpr char kCatalogTextNotWritten[] = "@NOT_WRITTEN_YET@";

// A resource that stands for a form this build does not carry yet (a print
// form, a style sheet, a schema, a DBF template) begins with this marker. It is
// never written into the database: the row is only checked and the protocol
// names the form, so the row keeps what it had.
inline constexpr char kPrintFormPlaceholderMarker[] = "@PLACEHOLDER@";

// True when the text is the marker of a text not written yet.
bool IsCatalogTextNotWritten(QStringView text);
bool IsCatalogTextNotWritten(QByteArrayView bytes);
