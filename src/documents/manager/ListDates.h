#pragma once

#include <QDate>
#include <QString>

// The date of a row of the depository's list of sent documents: the text is
// split at any of ",", "-", ".", "/" into day, month and year (integers). A
// null date when a piece is missing or no integer, or the date does not exist.
QDate ParseListDate(const QString& text);
