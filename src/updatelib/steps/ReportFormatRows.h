#pragma once

#include <QString>

// The rows that the registrations of versions 123 to 126 write again and again:
// print forms of the newer report engine, descriptors, order codes with their
// own use flag, statement texts with a description, and document-type codes
// given to the standard groups. Text values are quoted here; callers pass
// plain texts.

// The print form's rpt_templates row with version_cr "11"; an existing row is
// given "11" when updateVersion is set, else kept.
void WritePrintFormVersion11(int printFormId, bool updateVersion);

// The descriptor offers that print form only: its other links go, the print
// form is written (version_cr "11", updated) and linked (active).
void ReplacePrintFormLinks(int orderDescId, int printFormId);

// The order code with its periods and use flag ('Y'/'N'); with updateName an
// existing code gets the name, else it is kept.
void AddOrderCodeInUse(const QString& orderTypeId, const QString& name, const QString& docType, int period,
                       int hdeDefPeriod, int hdeMaxPeriod, const QString& inUse, bool updateName);

// The descriptor through the nine-column insert (template and XML template -1,
// no print form, no schema); an existing id is kept.
void AddDescriptorRow(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int editorVersion,
                      bool active);

// The descriptor through the seven-column insert (template and XML template
// -1, no print form, inactive); an existing id is kept.
void AddInactiveDescriptorRow(int orderDescId, const QString& orderTypeId, const QString& bodyTable);

// Stores the text under its id with that description as it is (no quoting of
// line breaks): a new row, or only the text of an existing one. The marker of
// a text not written yet only fills a gap.
void StoreDescribedSqlText(const QString& sqlId, const QString& text, const QString& description);

// The document-type code, linked to the category of that code and given to the
// four standard groups.
void RegisterDocTypeCodeInCategory(const QString& docType, const QString& orderTypeId, const QString& categoryCode);

// The statement catalog's text of the id stored (a text not written yet only
// fills a gap) and linked to the descriptor under its type and number; a link
// there already is kept.
void StoreCatalogSqlAndLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The same, but the link is a plain insert: it fails when the descriptor has
// one of that type and number (the callers emptied the links first).
void StoreCatalogSqlAndInsertLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The counter (value 0, today's date, system 'Y', that caption) unless a row
// of that counter id is there, whatever its date.
void AddCounterUnlessPresent(const QString& counterId, const QString& caption);
