#pragma once

#include "xml/docs/LoadingDocType.h"

#include <QString>

class TUnloaderCollection;

// Writes a stored document as its XML file: the exchange file (export type
// "XML") that is signed and sent, or the data file of its XML print form
// ("X_P"). The route, in this order of priority:
//  1. the document's stored exchange file (a "TRZT_PRM" file of its current
//     transit version; "RPZT_PRM" linked to a repository document), written
//     unpacked with its signature beside it;
//  2. the stored template of its descriptor for the export type, expanded over
//     the descriptor's statement of that type (Templater.h);
//  3. the stored source file of an ISO document, for an order type the ISO
//     notification registry knows (ISOSourceXML.h);
//  4. the registered unloader of the template's name and format version, when
//     the template's text is "doc_unloader".
// The kind of the document chooses its descriptor table, the header template
// ("BATCH" for orders, except descriptor 202) and whether empty elements are
// dropped. Failures raise: "DocToXMLFile: Данный тип документа не может быть
// выгружен в XML.", "DocToXMLFile: Не определён тип выгрузки документа",
// "DocToXMLFile: Не найден экспортер документа." and those of the routes.
// With ShowMessage the user is told "Документ успешно выгружен в файл\r(<file>)".
// Runs on the calling thread; the pooled query it takes is given back in every case.
void DocToXMLFile(int DocId, const QString& FileName, bool ShowMessage, const QString& ExportType);

// What a loading kind writes with: its descriptor table, its header template
// (empty: none) and whether empty elements are dropped for the exchange file
// and for the print form's data file.
struct TDocToXMLKind
{
    TLoadingDocType Kind;
    const char* DescriptorTable;
    const char* HeaderTemplate;
    bool EmptyValuesNotUnload;
    bool EmptyValuesNotUnloadForPrint;
};
// The settings of the kind; a kind outside the table raises "DocToXMLFile:
// Данный тип документа не может быть выгружен в XML.".
const TDocToXMLKind& DocToXMLKindOf(TLoadingDocType kind);

// The registry the unloader routes of writing and of loading (OrderLoader.h)
// look in: the program's (UnloaderCollection) unless another is set (null:
// the program's again). Answers the one set before.
const TUnloaderCollection* SetDocToXMLUnloaders(const TUnloaderCollection* unloaders);
const TUnloaderCollection& DocToXMLUnloaders();
