#pragma once

#include <QString>
#include <QStringList>

class TDataSet;

// The per-field conditions a user types under a grid ("NAME=Иван.. or Петр",
// "SUM=>100", "CODE=!01") turned into the dataset's filter text.
//
// A condition is split at the whole words "and" and "or" (lower case only;
// "AND" stays part of the value), left to right, each piece becoming one
// comparison in brackets: a leading ">", "<", "=" or "!" (written "<>") is
// the operator, else "="; ".." becomes the wildcard "*"; an apostrophe is
// doubled; the value is put in apostrophes for text, date and time fields.
// A field name holding a blank is written in double quotes. When more than
// one field has a condition, each field's part is bracketed as a whole, so
// that an "or" inside one field never binds to the next field's part.
//
//   NAME=Иван.. or Петр      ->  (NAME ='Иван*') or (NAME ='Петр')
//   SUM=>100, CODE=!01       ->  ((SUM >100)) and ((CODE <>'01'))

// One comparison of a piece of a condition for the field.
QString FieldFilterCondition(const QString& fieldName, const QString& text, const TDataSet* dataSet);

// The filter text of lines "field=condition" (an empty condition is skipped);
// dataSet tells which fields take their values in apostrophes (none without it).
QString ParseUserExpressions(const QStringList& lines, const TDataSet* dataSet);

// A line "field=condition" split at its first "=".
QString ExpressionFieldName(const QString& line);
QString ExpressionCondition(const QString& line);
