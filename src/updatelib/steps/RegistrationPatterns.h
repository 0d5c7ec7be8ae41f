#pragma once

#include <QString>

// The ways in which the version steps from 100.1 on register an order format:
// plain inserts that keep an existing row, inserts that update it, stored SQL
// texts and XML templates, a new descriptor of an order type, pages and SQL
// links copied with one value replaced, and the five standard pages. Texts
// passed in are plain: they are quoted here.


// Stores the SQL text under its id in SQLs (line breaks become blanks; empty
// DESCRIPTION and SEC_ID for a new row): a new row, or the text of an existing
// one. The marker of a text not written yet only fills a gap: it never replaces
// a stored text.
void StoreSqlText(const QString& sqlId, const QString& text);

// StoreSqlText, then the text linked to the descriptor under its type with
// number 0 as a plain insert: a link there already fails the step.
void StoreSqlTextAndInsertLink(int orderDescId, const QString& sqlId, const QString& sqlType, const QString& text);

// Stores the XML template under its name and template version (the XML
// version with a new row; the SQL id, when given, both ways): a new row, or the
// text of the existing one.
void StoreXmlTemplate(const QString& name, const QString& text, int templateVersion, const QString& xmlVersion,
                      const QString& sqlId = QString());

// A new format of an order type, as its first registration leaves it: the print
// form announced (printFormId > 0), the descriptor inactive without templates
// (kept when it exists), its print form offered, its pages, SQL links and
// field checks deleted so that the step rebuilds them, and the field checks of
// the previous format copied (previousDescId > 0).
void RegisterNewDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int printFormId,
                           int previousDescId);

// Copies the pages of source to dest, the page oldUid as newUid.
void CopyOrderViewsReplacing(int dest, const QString& oldUid, const QString& newUid, int source);

// Copies the SQL links of one type (and, num >= 0, one number) of source to
// dest, the text oldSqlId as newSqlId. A link dest has under that type and
// number is kept.
void CopySqlLinksReplacing(int dest, const QString& oldSqlId, const QString& newSqlId, int source,
                           const QString& sqlType, int num = -1);

// Links the SQL text to the descriptor under its type and number unless the
// descriptor has a link of that type and number (whatever text it names): a
// link there already is kept, whether or not a key would refuse the twin.
void AddSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num);

// The five standard pages: "regform" 0, ownPage 1, "reports" 2, "history" 3,
// "files" 4 (a page the descriptor has is kept).
void AddStandardPages(int orderDescId, const QString& ownPage);
