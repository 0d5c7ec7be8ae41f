#pragma once

#include <QString>

// What the oldest version steps (written for the desktop database) share
// beyond StepSupport.h: their stored texts that may not
// be written yet, their statement-link copies, their terminal report forms and
// their column widenings.

// Inserts the SQLs row (id, text, description, sec_id) unless a row with that
// id exists (insert or keep).
void InsertStoredSql(const QString& sqlId, const QString& text, const QString& description = {},
                     const QString& secId = {});

// Stores the list query of the document category (doc_categories.sql_str),
// unless the text is the not-written-yet marker: then the category keeps its
// query and the protocol says so.
void SetDocCategorySqlIfWritten(int docCategoryId, const QString& text);


// Points the descriptor's links to one stored statement at another.
void RelinkSql(int orderDescId, const QString& oldSqlId, const QString& newSqlId);

// Adds the terminal report form with no order type, unless such a row exists
// (the table has no key that could keep a second one out).
void AddTerminalReportForm(const QString& reportForm);

// Makes a string column at least `length` characters wide, in place: it keeps
// its position, values, default, indexes and constraints. A wider column, or
// one without a declared length, is left as it is, so no value is ever cut.
void WidenTextColumn(const QString& table, const QString& column, int length);

// An amount as text with `decimals` decimals after a point, at least one digit
// before it and a minus sign when negative ("12.50", "-0.05", "0.125"); NULL for
// NULL. With emptyForNull, an empty text for NULL.
QString AmountAsText(const QString& expression, int decimals, bool emptyForNull);

// The two stored statements versions 4 and 5 both write: opensec2, the
// non-empty sections of an account-opening order (order01), and chfacbnk, the
// securities of a payment request.
void SetSectionAndPaymentSecuritySql();
