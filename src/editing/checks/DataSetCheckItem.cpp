/*
 * Applies each rule row to each data row and files what it finds with the order syntax checker.
 * DoCheck moves the cursors of both datasets, CheckRow reads the row each one stands on, and
 * Report adds the item's page and control to the message. A standard exception ends the whole walk
 * and becomes an error entry itself.
 */
#include "editing/checks/DataSetCheckItem.h"

#include "core/data/DataSet.h"
#include "core/text/FormatText.h"
#include "editing/checks/CheckMessages.h"

#include <QDateTime>

namespace {

const QString kAllowedChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?");

// A date of the old zero day stands for no date at all.
bool IsEmptyValue(const TField& field, const QString& value)
{
    if (value.isEmpty())
        return true;
    const TFieldType type = field.DataType();
    if (type != ftDate && type != ftDateTime)
        return false;
    // A date field that has text still counts as empty when it holds exactly midnight of
    // 1899-12-30; 08:00 on that day is a value.
    return field.IsNull() || field.AsDateTime() == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool HasCharOutside(const QString& value, const QString& allowed)
{
    // An empty value has no character to fail on, so it passes.
    for (QChar c : value)
        if (!allowed.contains(c))
            return true;
    return false;
}

bool IsEmptyDataSet(const TDataSet* dataSet)
{
    return !dataSet || !dataSet->Active() || dataSet->IsEmpty();
}

} // namespace

TDataSetCheckItem::TDataSetCheckItem(TDataSet* ARuleDS, TDataSet* ADataDS, int APageIndex,
                                     QWidget* AResponsibleControl)
    : RuleDS(ARuleDS), DataDS(ADataDS), PageIndex(APageIndex), ResponsibleControl(AResponsibleControl)
{
}

void TDataSetCheckItem::DoCheck(QWidget*)
{
    if (IsEmptyDataSet(RuleDS) || IsEmptyDataSet(DataDS))
        return;
    try {
        // The rules rewind for every data row, otherwise only the first row would be checked: 3
        // data rows and 4 rules make 12 CheckRow calls.
        for (DataDS->First(); !DataDS->Eof(); DataDS->Next())
            for (RuleDS->First(); !RuleDS->Eof(); RuleDS->Next())
                CheckRow(*RuleDS, *DataDS);
    } catch (const std::exception& e) {
        Report(etError, QString::fromUtf8(e.what()));
    }
}

void TDataSetCheckItem::CheckRow(const TDataSet& rule, const TDataSet& row)
{
    const QString caption = rule.FieldByName(QStringLiteral("caption")).AsString();
    const int length = rule.FieldByName(QStringLiteral("length")).AsInteger();
    const TField& field = row.FieldByName(rule.FieldByName(QStringLiteral("field_name")).AsString());
    const QString value = field.AsString();

    if (rule.FieldByName(QStringLiteral("Required")).AsBoolean() && IsEmptyValue(field, value))
        Report(etError, RequiredFieldMessage(caption));
    // With a rule length of 20, a value of 19 characters warns, while an empty one is left to the
    // Required test.
    if (length != 0 && !value.isEmpty() && value.length() != length)
        Report(etWarning, FieldLengthMessage(caption, length));
    // This test does not depend on the two above, so one value can give both a length warning and
    // a character error. A space is not among the allowed characters: "AB 1" is reported.
    if (rule.FieldByName(QStringLiteral("CHECK_TYPE")).AsString() == QLatin1String("R")
        && HasCharOutside(value, kAllowedChars))
        Report(etError, FormatText(QStringLiteral("В поле \"%s\" могут содержаться только следующие символы:")
                                       + kAllowedChars,
                                   {caption}));
}

void TDataSetCheckItem::Report(TErrorType type, const QString& text)
{
    OrderSyntaxChecker().AddErrorInList(type, text, PageIndex, ResponsibleControl.data());
}
