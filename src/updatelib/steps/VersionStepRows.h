#pragma once

#include <QString>

// What the steps of versions 135 and 136 do to columns beyond the registration
// rows (those are the row writers of OrderFormatRows.h, DescriptorLinkRows.h
// and RegistrationPatterns.h).

// Widens a varchar column to the length when it is shorter, and lets it hold
// NULL; a column without a declared length (text, citext) is left as it is.
// A missing table or column fails the step.
void WidenColumnNullable(const QString& table, const QString& column, int length);
