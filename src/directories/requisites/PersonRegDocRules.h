#pragma once

#include "directories/requisites/PersonKinds.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What the person-document list and its editor decide without a window: the
// document types of the depository's dictionaries, the kind of a document
// type, the texts of a list's count rules and the editor's field lengths.

// The line of a document type in a list of kind listKind:
// "<listKind>~<code>=<mark><name>", the mark "~" when the type needs a
// clarifying name (fixed_name "N").
QString RegDocTypeLine(const QString& listKind, const QString& code, const QString& displayValue,
                       const QString& fixedName);
// The lines of every entry of the dictionaries "LEGL" and "INDV" (in the
// format version and schema type given; all versions when either is empty),
// each under the list's kind, sorted.
QStringList LoadRegDocTypeLines(const QString& listKind, const QString& version, const QString& schemaType);
// The name the list shows for a row: the line's name, or the row's own name
// where the line is marked "~" or missing and the row has one.
QString RegDocTypeDisplayName(const QStringList& lines, const QString& listKind, const QString& docType,
                              const QString& ownName);

// The dictionary ("INDV" or "LEGL") whose entries hold the document type as
// their depository code; empty when neither does.
QString RegDocTypeDictionary(const QString& docType);
// Whether the document type is a depository code of the dictionary "INDV".
bool IsIndvDocType(const QString& docType);

// The document types counted during a list's check, and the errors their
// counts give: with checkForOGRN exactly one of "OGRN" and "REGN" is wanted;
// "OGRN", "REGN" and "STIC" may each appear once.
using TDocumentCounts = QMap<QString, int>;
QStringList RegDocCountErrors(const TDocumentCounts& counts, bool checkForOGRN);

// The most characters the editor's edits take in a mode; 0 keeps the length
// the editor was made with.
struct TRegDocLengths
{
    int place = 0;
    int indvOrg = 0;
    int leglOrg = 0;
    int indvNumber = 0;
    int indvSeries = 0;
    int leglNumber = 0;
    int leglSeries = 0;
    int typeName = 0;
};
TRegDocLengths RegDocLengths(TPersonEditMode mode);
