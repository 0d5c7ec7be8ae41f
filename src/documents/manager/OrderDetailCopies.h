#pragma once

#include <QString>

// The detail rows of an order (one or more rows per order in tables of their
// own, keyed by counters of the same name) copied from a source order to its
// copy, inside the caller's transaction. Errors pass to the caller.

// A detail table as the row copy reads it.
struct TDetailTable
{
    const char* Table;
    // The column holding the order's id.
    const char* Link;
    // A further condition on the source rows ("" for none).
    const char* Condition;
    // The table's own key, filled from the counter of the same name; "" when
    // the rows are keyed by the order's id and the key columns are copied.
    const char* Key;
    // The parent's key of a nested table ("" for none).
    const char* Parent;
    // Columns left empty on the copy, comma-separated ("" for none).
    const char* Skipped;
};

// Copies the rows of the table selected by the source order (and the parent's
// source key, for a nested table) in the order of their key; each copy gets
// the new order, the parent's new key and a new key of its own. Answers the
// pairs (source key, new key) in that order.
QList<QPair<int, int>> CopyDetailRows(const TDetailTable& table, int source, int target, int parentSource = -1,
                                      int parentTarget = -1);

// The detail routines, each by its name.
void CopyOrderDocBases(int Source, int New);
void CopyOrder3536Details(int Source, int New);
void CopyOrder18GDetails(int Source, int New);
void CopyOrder18MDetails(int Source, int New);
void CopyOrder26Details(int Source, int New);
void CopyOrder97Details(int Source, int New);
void CopyOrderEmails(int Source, int New);
void CopyOrder62Details(int Source, int New);
// The payment requisites of an order 07 with their securities.
void CopyOrder07Details(int Source, int New);
// The encumbrances with their bases and registration documents.
void CopyEncumbrances(int Source, int New);

// Runs the detail routines the order type takes (none for most types).
void CopyOrderDetails(const QString& orderType, int Source, int New);
