#pragma once

#include <QString>

// The row writers that the format registrations of versions 137 to 148 repeat:
// print-form links made active or inactive, a descriptor moved to a common
// print form, print forms with their version, new inactive format descriptors,
// statement links and the catalog's statements and templates. Texts passed in
// are plain: they are quoted here. Each can run again and leave the same rows
// (except the plain statement link, which is meant to fail on a duplicate).

// Offers the print form to the descriptor: a new active link (rpt_rel_od), or
// the existing link of that descriptor and print form made active. One link
// per descriptor and print form, whatever document version it names.
void ActivatePrintFormLink(int orderDescId, int printFormId);

// Offers the print form to the descriptor unless it is offered (active or not);
// an existing link keeps its flag.
void AddPrintFormLinkUnlessPresent(int orderDescId, int printFormId);

// The link of the descriptor to the print form becomes inactive where active.
void SetPrintFormLinkInactive(int orderDescId, int printFormId);

// The descriptor prints through the common print form: the link to it (kept
// when there), sqlId (when not empty) as its print statement ("X_P" 0, or an
// existing link of that statement turned into the print statement), the XML
// print template of that name and XML version, and the link to the old print
// form inactive.
void MovePrintForm(int orderDescId, int printFormId, const QString& sqlId, const QString& templateName,
                   const QString& xmlVersion, int oldPrintFormId);

// The print form's row with its version (version_cr); an existing row gets
// the version.
void AddPrintFormWithVersion(int printFormId, const QString& versionCr);

// A new format version of an order type: the descriptor with template -1, no
// print form, editor version 0, inactive, XML template -1, the body table and
// no XML schema; an existing descriptor is kept as it is.
void AddNewFormatDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable);

// Links the statement to the descriptor under its type and number; a link that
// collides with an existing one is kept.
void LinkSqlKeepingExisting(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The same link as a plain insert: a duplicate fails the step (the callers
// have just deleted the descriptor's links).
void InsertSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The catalog's statement of that id stored (a text not written yet leaves the
// marker, see UpdateDocSqlFromCatalogOrMarker), then LinkSqlKeepingExisting.
void LinkCatalogSql(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The catalog's statement of that id stored in SQLs.
void CatalogSqlText(const QString& sqlId);

// The catalog's XML template of that name and template version stored in
// xml_templates.
void CatalogXmlTemplate(const QString& name, int templateVersion);

// Makes the catalog's template the descriptor's XML template: the template
// stored, then bound by its XML version.
void SetCatalogXmlTemplate(int orderDescId, const QString& name, int templateVersion, const QString& xmlVersion);

// The same for the descriptor's XML print template.
void SetCatalogXmlPrintTemplate(int orderDescId, const QString& name, int templateVersion, const QString& xmlVersion);
