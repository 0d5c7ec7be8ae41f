#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The texts the document list computes: what it stores of the tree, the
// header, the count, the statement it runs and the conditions of its
// keep-status and period choosers. No widget is involved.

// The stored form of the collapsed categories: ";" before each id and one
// more at the end (";3;17;"); empty when none.
QString EncodeColapsedNodes(const QList<int>& ids);
// True when the id stands whole between two ";" of the stored form.
bool IsColapsedNode(const QString& stored, int id);

// The header: the captions from the root down joined by " / ", trimmed, one
// blank in front; while it does not fit and has more than one part, the
// leading part goes and " ..." stands in front.
QString ListHeaderText(const QStringList& captionsFromRoot, const std::function<bool(const QString&)>& fits);

// "Выд. %d из %d" with more than one row selected, else "Док-тов: %d"; empty
// while the list is closed. While the list is not counted yet, total is the rows
// read so far and stands with a "+" after it ("Док-тов: 200+").
QString ListCountText(bool open, int selected, int total, bool counted = true);

// The keep statuses of the chooser, in its order.
QString KeepStatusCode(int index);
QStringList KeepStatusCaptions();
QStringList PeriodCaptions();
// The index of the period chooser that takes two dates of its own.
constexpr int kOwnPeriod = 5;

// The keep-status and period condition: the keep code, then the from-date as
// a date literal and the to-date plus 23:59:59 as a date-time literal, each
// only when there is one. Own dates count only when valid and not more than
// 36500 days before today.
QString KeepPeriodCondition(int keepIndex, int periodIndex, const QDate& from, const QDate& to, const QDate& today);
// The period chooser's item that shows a document of that date: the current
// one when it does, else the narrowest of "сегодня" … "год" that does, else
// "всё время" (also for a document without a date, which every bound hides).
int PeriodIndexShowing(int periodIndex, const QDate& from, const QDate& to, const QDate& today, const QDate& docDate);
// The statement asking whether the category lists the document: its text
// cut as the list cuts it, restricted to the document.
QString DocInCategoryStatement(const QString& categorySql, int docId);

// The statement the list runs: the category's text cut before its first
// "order by" (exact case), the conditions, and either "order by d.doc_id
// desc" (ClearSort or no order in the current statement) or the current
// statement's order; the read mark added after the first "select".
QString ListStatement(const QString& categorySql, const QString& conditions, const QString& currentStatement,
                      bool clearSort);

// The sort marks of a header: none, "down" (ascending) and "up" (descending).
enum class TSortMark { None, Down, Up };
// The mark after a click: "down" from none or "up", "up" from "down".
TSortMark NextSortMark(TSortMark mark);
// The statement reordered by the column's sort expression in the mark's direction, d.doc_id the tie-break.
QString SortedStatement(const QString& statement, const QString& sortExpression, TSortMark mark);

// The width a list column starts with (a stored layout may change it): the
// grid's default less 7, 80 for the field DOC_NUM (any case), but never
// narrower than its caption needs, and at most a fifth of the grid's width.
int ColumnStartWidth(const QString& fieldName, int defaultWidth, int captionWidth, int gridWidth);

// Whether a cell cuts its text (so that its tooltip is worth showing): the
// text with the cell's padding is wider than the cell.
bool CellTextIsCut(int textWidth, int cellWidth);

// Whether a report opened from the list goes to its own window rather than to
// the preview: only with the setting OpenReportOnGrid and for the output forms
// that have such a window ("IS401", "IS411", "MS140").
bool OpensReportFromList(bool openReportOnGrid, const QString& outForm);
