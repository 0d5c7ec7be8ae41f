#pragma once

#include <QString>
#include <QStringList>

// Small text routines of the owner-list import.

// The position (from 1) of the last character of the last occurrence of the
// substring in the text; 0 when it does not occur (nor for an empty substring).
int LastPos(const QString& substring, const QString& text);
// The texts up to the last index joined by the separator.
QString JoinTexts(const QStringList& texts, int lastIndex, const QString& separator);
// Whether the text equals one of the texts up to the last index.
bool TextInList(const QString& text, const QStringList& texts, int lastIndex);
