#pragma once

#include <QString>

class QWidget;

// What a check learns of a code-lookup edit.
enum class TCodeLookup {
    NotACodeEdit, // the control is no bound code edit
    Found,        // its code is a row of its directory
    NotFound,     // it is not
};

// Looks the bound code edit's code up in its directory, without a dialog.
// While the edit's dataset has its controls disabled (a check walking the
// rows) the edit has not looked the field's value up itself: it is given the
// value first.
TCodeLookup LookUpCodeEdit(QWidget* control, const QString& value);
