#pragma once

#include <QString>

class QWidget;

// Value rules of the securities world that pages and dialogs of orders call
// from their own checks; a rule that reports goes to the program's error
// list (OrderSyntaxChecker.h) as an error.

// True when the section code has exactly 17 characters.
bool IsValidSectionCode(const QString& sectionCode);

// The security code, the income-payment group and the issuer code must belong
// to one row of the securities directory; a value the directory does not know
// in its column counts as not given, and nothing is checked unless (code or
// group) and (group or issuer) are given. When no row holds them all, an error
// is reported and the answer is False: with all three given "В полях "Код
// ценной бумаги", ..." against the responsible control, else ""<field>" не
// соответствует указанному "<field>"" against the group control when the
// group is given, else the responsible control.
bool CheckSecurityCodes(const QString& securityCode, const QString& groupCode, const QString& issuerCode,
                        QWidget* groupControl, QWidget* responsibleControl);
