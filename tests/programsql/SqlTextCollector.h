#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The SQL texts that the workstation's C++ sources keep as string literals, so
// that a test can prepare each of them on the database the update chain makes.

// One text as the source keeps it.
struct TSourceSqlText
{
    QString file; // path as given to the collector
    int line = 0; // line of the text's first literal
    QString text; // the joined literals
};

// The statements of one source file: string literals that follow each other
// with nothing but blanks, comments, "+" or the wrappers QStringLiteral(...),
// QLatin1String(...), QLatin1StringView(...) between them are one text; a text
// is kept when, after blanks, it begins with a statement (select, insert into,
// update ... set, delete from, with ... as). Comments, character literals and
// raw strings are read as C++ reads them.
QList<TSourceSqlText> CollectSqlTexts(const QString& file, const QString& source);

// The statements of every .cpp and .h file under the folder, in path order,
// leaving out the sub-folders named (relative to the folder); files named by
// their path relative to the folder.
QList<TSourceSqlText> CollectSqlTextsUnder(const QString& folder, const QStringList& excludedSubfolders);

// A text with its formatting place-holders given stand-ins that let it prepare:
// bind parameters (:P0, :name, ?, $1) and format place-holders (%1, %s, %d,
// %0:s, %5.2f) outside quoted literals become standIn (NULL for a value, empty
// for a clause the code may leave out); inside a quoted literal they are left
// as text. A place-holder that stands for a name (a relation or subquery after
// from, join, into, update, table; the column after set or in an insert's
// list; a qualified name; a function's name) cannot be given one: then
// namesObject is set and the text is returned as it was.
struct TStandIns
{
    QString text;
    bool namesObject = false;
};
TStandIns WithStandIns(const QString& sql, const QString& standIn = QStringLiteral("NULL"));
