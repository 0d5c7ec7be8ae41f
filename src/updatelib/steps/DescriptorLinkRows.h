#pragma once

#include <QString>

// The link writers that the format registrations repeat: print-form links made
// active or inactive, a descriptor moved to a common print form, statement
// links (strict, or turned to a purpose) and the catalog's statements and
// templates. Texts passed in are plain: they are quoted here. Each can run
// again and leave the same rows (except the plain statement links, which are
// meant to fail on a duplicate).

// Offers the print form to the descriptor: a new active link (rpt_rel_od), or
// the existing link of that descriptor and print form made active. One link
// per descriptor and print form, whatever document version it names.
void ActivatePrintFormLink(int orderDescId, int printFormId);

// The link of the descriptor to the print form becomes inactive where active.
void SetPrintFormLinkInactive(int orderDescId, int printFormId);

// The descriptor prints through the common print form: the link to it (kept
// when there), sqlId (when not empty) as its print statement ("X_P" 0, or an
// existing link of that statement turned into the print statement), the XML
// print template of that name and XML version, and the link to the old print
// form inactive.
void MovePrintForm(int orderDescId, int printFormId, const QString& sqlId, const QString& templateName,
                   const QString& xmlVersion, int oldPrintFormId);

// Links the statement to the descriptor under its type and number as a plain
// insert: a duplicate fails the step (the callers have just deleted the
// descriptor's links). AddSqlLink of RegistrationPatterns.h keeps a link that
// is there instead.
void InsertSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// Links the statement to the descriptor under that type (number 0); a link of
// that statement under another type takes the type, unless another statement
// holds the type under the same number, so no purpose is ever held twice.
void LinkSqlAsType(int orderDescId, const QString& sqlId, const QString& sqlType);

// The catalog's statement of that id stored (a text not written yet leaves the
// marker, see UpdateDocSqlFromCatalogOrMarker), then AddSqlLink: a link that
// is there is kept.
void LinkCatalogSql(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The catalog's statement stored as above, then InsertSqlLink: a duplicate
// link fails the step.
void InsertCatalogSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The catalog's statement of that id stored in SQLs.
void CatalogSqlText(const QString& sqlId);

// The catalog's XML template of that name and template version stored in
// xml_templates.
void CatalogXmlTemplate(const QString& name, int templateVersion);

// A new format of an order that prints through the common print forms.
struct CommonPrintFormat
{
    int orderDescId;
    const char* orderTypeId;
    const char* bodyTable;
    const char* editorUid;     // the page of its own editor
    const char* xmlSql;        // statement of the export ("XML")
    const char* copySql;       // statement of the copy ("CPY")
    const char* printSql;      // print statement ("X_P")
    const char* xmlTemplate;   // XML template, of the format's version
    const char* printTemplate; // XML print template, of the format's version
    int version;               // template version, its text the XML version
    int printFormId;           // the common print form besides 195
    int previousDescId;        // the previous format, whose link to
    int previousPrintFormId;   // this print form becomes inactive (0: none)
};

// Registers the format: the descriptor inactive (kept when there) with its
// settings deleted and its standard pages, the catalog's three statements and
// two templates stored and linked or bound, print forms 195 and printFormId
// announced and offered, and the previous format's link to its print form made
// inactive. Can run again and leave the same rows.
void RegisterCommonPrintFormat(const CommonPrintFormat& f);

// Makes the catalog's template the descriptor's XML template: the template
// stored, then bound by its XML version.
void SetCatalogXmlTemplate(int orderDescId, const QString& name, int templateVersion, const QString& xmlVersion);

// The same for the descriptor's XML print template.
void SetCatalogXmlPrintTemplate(int orderDescId, const QString& name, int templateVersion, const QString& xmlVersion);
