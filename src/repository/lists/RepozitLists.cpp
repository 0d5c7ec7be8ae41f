/*
 * Fills combo boxes with parallel lists of captions and stored codes, and checks currency code
 * fields. Both fill functions collect their lists first and share one helper that swaps them into
 * the control. The currency check reports through the shared syntax checker and also returns the
 * outcome.
 */
#include "repository/lists/RepozitLists.h"

#include "core/data/DataSet.h"
#include "documents/lookups/RepozitLookups.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStringList>

namespace {

void FillRepozitCombo(TDBComboBox* combo, const QStringList& items, const QStringList& values)
{
    // Between clear() and the new Values the items and codes do not match, so no signal may reach
    // a handler until both are replaced. DataChange() comes last, when the two lists agree again.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->Values = values;
    combo->DataChange();
}

QString CurrencyFieldText(TDBCodeEdit* edit)
{
    // The field's text wins over the editor's; the editor's is used without a data source, with an
    // empty field name or when the field is not found.
    TDataSet* data = edit->DataSource();
    if (data && !edit->DataField().isEmpty())
        if (const TField* field = data->FindField(edit->DataField()))
            return field->AsString();
    return edit->CodeStr();
}

} // namespace

void FillComboFromSQL(TDBComboBox* combo, const QString& sql, bool addEmpty)
{
    QStringList items;
    QStringList values;
    FillCodeLists(items, values, sql, addEmpty);
    FillRepozitCombo(combo, items, values);
}

void FillComboFromRepozitDict(TDBComboBox* combo, const QString& dictId, const QString&, bool addEmpty)
{
    QStringList items;
    QStringList values;
    FillRepozitDictLists(items, values, dictId, addEmpty);
    FillRepozitCombo(combo, items, values);
}

bool CheckCurrencyCodeEdit(TDBCodeEdit* edit, const QLabel* label)
{
    const QString text = CurrencyFieldText(edit);
    if (text.isEmpty())
        return true;
    const QString caption = LabelCaption(label);
    // The text is not trimmed, so "USD " has length 4 and gets the warning, as "US" does; "usd"
    // passes this test and gets the error below.
    if (text.size() != 3) {
        OrderSyntaxChecker().AddErrorInList(etWarning, FieldLengthMessage(caption, 3), kNoPage, edit);
        return false;
    }
    static const QRegularExpression currency(QStringLiteral("^[A-Z]{3}$"));
    const bool valid = currency.match(text).hasMatch();
    if (!valid)
        OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Поле \"%1\" заполнено неверно").arg(caption),
                                            kNoPage, edit);
    return valid;
}
