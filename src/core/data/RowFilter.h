#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// The text of a client-side row filter of a dataset, read once: comparisons
// joined by "and", each a field name (bare, or in square brackets), one of
// = <> < > <= >=, and a value: a number, a text in apostrophes (apostrophes
// inside doubled), or the word NULL (only with = and <>). "and" inside a text
// in apostrophes is part of the text.
//
//   doc_id = 12 and kind = 'A'      [person_type] = 'O'      org = NULL
struct TRowFilterCondition
{
    enum TKind { Text, Number, Null };

    QString field;
    QString op;
    TKind kind = Text;
    QString text;      // Text: the text, apostrophes undoubled
    double number = 0; // Number
};

// The conditions of a filter text (none for an empty text); a text it cannot
// read raises EDatabaseError "Неверное условие фильтра: <text>".
std::vector<TRowFilterCondition> ParseRowFilter(const QString& filter);
