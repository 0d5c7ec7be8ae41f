#pragma once

#include "core/data/StoredTextMarkers.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QCryptographicHash;

// The closing steps of every update run: they run after the last version step,
// outside any transaction, also when no step ran, in the order FixJetZeroLength,
// RefreshDocCategories, RefreshCatalogTexts, ReloadPrintForms. They read the run
// range of the update context (start and reached version). Each records, per
// record it writes, the digest of the text it stored (StoredTexts.h).
//
// The closing refresh (ClosingRefresh.h) runs the same steps on a database
// already at the program's version: there they write a text only into a
// record that holds none or the program's own, and keep the others, saying
// how many they kept.

// Jet's "allow zero length" on the text columns of the old versions. PostgreSQL
// stores empty strings in any text column, so there is nothing to change; when
// the run crosses a version whose columns needed it, the protocol says so.
void FixJetZeroLength();
// Writes the protocol line "Обновление категорий документов ..." and rewrites
// every category of the statement catalog whose list query is written; those
// still unwritten are left as they are and named in one protocol warning.
void RefreshDocCategories();
// Writes the written statements of the statement catalog into their rows of
// SQLs, and the written templates of the template catalog into theirs of
// XML_Templates, where a row holds no text yet (the marker, empty, NULL) or
// the program's own; a row that is missing is not made. The protocol says how
// many were written, when any were.
void RefreshCatalogTexts();
// Writes the protocol line "Обновление шаблонов ..." and copies the print forms,
// style sheets, DBF templates, XML schemas, help pages and control templates
// of this build into their rows, each group when the reached version is above
// its gate. A row that must exist and does not raises "Не найдена запись для
// вставки ресурса <name>"; a missing resource or column raises as well.
// Once the orders' schema is loaded, the descriptors of the transfer orders of
// format 6 that have no schema are given it, and so are those of orders 26
// and 26/1, whose print data (MF026 over report26_1) come with their form,
// and those of the order changes (530) of both formats, and those of the
// crediting orders 35, 35/1, 35/2 and 37 and of the debiting orders 36, 36/2
// and 36/35. The deals against payment 19/0 and 19/1 are given their print
// data (MF190_PRINT over report190_7 and report190_8) with the orders' common
// layout their form imports, and the money withdrawal 19/9 its print data
// (MF199_3 over report199_3). The request 48 is given its print data
// (IF048_print_1 over xml_prn_48_1, both made where missing) for its form.
void ReloadPrintForms();
// Loads the print forms of the ISO 20022 notification types of the schema:
// for each registered type with a message version for it, the resource
// IsoPrintFormResourceName(type, schema version) into the version's print-form row.
// Nothing when the registry has no such schema.
void LoadIsoPrintForms(int schemaId);
// Adds to the hash what ReloadPrintForms writes at any version: every entry
// with its gate, row and resource, and the digest of each resource's bytes (a
// resource that is missing counts as missing).
void HashPrintForms(QCryptographicHash& hash);

// The bytes of a form resource by its name. The default reads the library's
// resource "printforms/<name>" and raises "Resource <name> not found" when
// there is none.
using TPrintFormReader = std::function<QByteArray(const QString& name)>;
// Installs the reader (an empty function restores the default) and returns
// the previous one.
TPrintFormReader SetPrintFormReader(TPrintFormReader reader);
// True while a reader is installed in place of the default.
bool PrintFormReaderInstalled();
// A resource that stands for a form this build does not carry yet begins with
// kPrintFormPlaceholderMarker (core/data/StoredTextMarkers.h).
