#pragma once

#include <QString>

class QLabel;
class TDBCodeEdit;
class TDBComboBox;

// Fills the combo box's items with "<code> - <display_value>" of the
// statement's rows and its stored values with their codes (FillCodeLists),
// after an empty entry in both when addEmpty is set.
void FillComboFromSQL(TDBComboBox* combo, const QString& sql, bool addEmpty);
// The same with the rows of the repository dictionary. Every version of the
// dictionary is listed: the documents of one format version share the codes.
void FillComboFromRepozitDict(TDBComboBox* combo, const QString& dictId, const QString& formatVersion, bool addEmpty);
// Checks a currency code field (the text of the edit's data field, the edit's
// own when it is not bound): an empty text passes; a text whose length is not
// 3 adds a warning with the length message and fails; one that is not three
// Latin capitals adds the error "Поле "<caption>" заполнено неверно". Both
// against the edit without a page; the caption is the label's.
bool CheckCurrencyCodeEdit(TDBCodeEdit* edit, const QLabel* label);
