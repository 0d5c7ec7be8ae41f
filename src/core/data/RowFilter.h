#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// The text of a client-side row filter of a dataset, read once. Comparisons,
// each a field name (bare, in square brackets, or in double quotes when it
// holds a blank), one of = <> < > <= >=, and a value: a number, a text in
// apostrophes (apostrophes inside doubled; "*" inside stands for any run of
// characters with = and <>), or the word NULL (only with = and <>). They are
// joined by "and" and "or" ("and" binding tighter, both taken in any case)
// and grouped by parentheses. A connective inside apostrophes is text.
// "field in (value, value ...)" holds when the field equals one of the
// values (numbers or texts).
//
//   doc_id = 12 and kind = 'A'      [person_type] = 'O'      org = NULL
//   (NAME ='Иван*') or (NAME ='Петр') and ("Дата договора" >'01.01.2024')
//   OL_REGISTER_ID in (3, 7) and shareholder_category = 'ADD'
struct TRowFilterCondition
{
    enum TKind { Text, Number, Null };

    QString field;
    QString op;
    TKind kind = Text;
    QString text;      // Text: the text, apostrophes undoubled
    double number = 0; // Number
    // Text with = or <> holding "*": compared as a pattern.
    bool wildcard = false;
};

// A read filter: a comparison, or "and" / "or" over its operands. None is the
// empty filter, which every row meets.
struct TRowFilterExpr
{
    enum TKind { None, Comparison, And, Or };

    TKind kind = None;
    TRowFilterCondition condition; // Comparison
    std::vector<TRowFilterExpr> operands; // And, Or

    bool IsEmpty() const { return kind == None; }
    // Every comparison, left to right.
    void ForEachCondition(const std::function<void(const TRowFilterCondition&)>& f) const;
    // True when the expression holds, each comparison judged by holds.
    bool Holds(const std::function<bool(const TRowFilterCondition&)>& holds) const;
};

// The filter of a text (None for an empty text); a text it cannot read
// raises EDatabaseError "Неверное условие фильтра: <text>".
TRowFilterExpr ParseRowFilter(const QString& filter);

// True when text matches a pattern in which "*" stands for any run of
// characters (none included), ignoring case.
bool MatchesWildcard(const QString& text, const QString& pattern);
