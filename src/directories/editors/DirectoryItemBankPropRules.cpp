/*
 * Holds the distinction between rouble and currency sets and the columns each kind draws its shown
 * values from. The kind lives in prop_curr: MakeRequisitesOfKind writes it and IsRoubleRequisites
 * reads it back. The directory statement computes the derived columns in SQL, and
 * AttachBankPropShownTexts then makes the grid take their texts from the row's current columns, so
 * a change of source columns concerns both places.
 */
#include "directories/editors/DirectoryItemBankPropRules.h"

#include "core/data/DataSet.h"

const QString sKVBPersonCode = QStringLiteral("KVB000000000");
const QString sAddRoubleRequisitionsName = QStringLiteral("btnAddRoubleRequisitions");

namespace {

const QString kPropCurr = QStringLiteral("prop_curr");
const QString kCurrency = QStringLiteral("currency_c");
const QString kRouble = QStringLiteral("RUB");

QString Text(const TDataSet& row, const char* field)
{
    // A column the dataset lacks reads as empty text instead of raising an error.
    const TField* f = row.FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

} // namespace

QString BankPropsDirectorySql()
{
    // The inner join leaves out participants without a set and sets of another person type; a
    // participant with three sets gives three rows.
    return QStringLiteral(
        "select bp.*, case when bank_name is null then ow_bn_n1 || ' ' || ow_bn_n2 else bank_name end as bank_nm, "
        "case when bp.currency_c is null then 'RUB' else bp.currency_c end as currency_code, case when bp.prop_curr = "
        "'R' then bp.pay_accoun else bp.ow_acc end as account, case when bp.prop_curr = 'R' then bank_bic else "
        "ow_swift end as bic, tc.person_code as person_code, tc.short_name as short_name from trzt_contragents as tc "
        "inner join bank_props as bp ON (tc.trzt_contragent_id = bp.person_id and bp.person_type = 'DO')order by "
        "bp.person_code");
}

bool RoubleRequisitesAsked(const QString& senderName)
{
    return senderName.compare(sAddRoubleRequisitionsName, Qt::CaseInsensitive) == 0;
}

bool IsRoubleRequisites(const TDataSet& row)
{
    // The comparison is exact: "C", an empty value or a missing column all count as a currency
    // set.
    return Text(row, "prop_curr") == QLatin1String("R");
}

QString BankPropEditorCaption(bool rouble)
{
    return QStringLiteral("Платежные реквизиты для расчетов ")
        + (rouble ? QStringLiteral("в рублях") : QStringLiteral("в валюте"));
}

QString BankPropHelpTopic(bool rouble)
{
    return rouble ? QStringLiteral("RUB_REQV") : QStringLiteral("CUR_REQV");
}

void MakeRequisitesOfKind(TDataSet& row, bool rouble)
{
    if (rouble) {
        TField& currency = row.FieldByName(kCurrency);
        if (currency.AsString() != kRouble)
            currency.SetAsString(kRouble);
        row.FieldByName(kPropCurr).SetAsString(QStringLiteral("R"));
    } else {
        // currency_c stays as it is, since this kind does not determine which currency is meant.
        row.FieldByName(kPropCurr).SetAsString(QStringLiteral("C"));
    }
}

QString ProperCodeRefusal(const TDataSet& row)
{
    return Text(row, "proper_cod").trimmed().isEmpty() ? QStringLiteral("\rПоле «Код реквизитов» должно быть заполнено")
                                                       : QString();
}

QString BankPropShownText(const TDataSet& row, const QString& column)
{
    const bool rouble = IsRoubleRequisites(row);
    const QString name = column.toLower();
    // A currency set with "AB" and "CD" in its two name columns shows "AB CD".
    if (name == QLatin1String("bank_nm"))
        return rouble ? Text(row, "bank_name") : Text(row, "ow_bn_n1") + QLatin1Char(' ') + Text(row, "ow_bn_n2");
    if (name == QLatin1String("account"))
        return rouble ? Text(row, "pay_accoun") : Text(row, "ow_acc");
    if (name == QLatin1String("bic"))
        return rouble ? Text(row, "bank_bic") : Text(row, "ow_swift");
    if (name == QLatin1String("currency_code")) {
        const QString currency = Text(row, "currency_c");
        return currency.isEmpty() ? kRouble : currency;
    }
    return QString();
}

void AttachBankPropShownTexts(TDataSet& dataSet)
{
    for (const char* column : {"bank_nm", "account", "bic", "currency_code"}) {
        TField* field = dataSet.FindField(QString::fromLatin1(column));
        if (!field)
            continue;
        // The handler captures nothing and takes the row from the field it is given, so it reads
        // the values current at the time of display.
        field->OnGetText = [](const TField& f, bool) { return BankPropShownText(f.DataSet(), f.FieldName()); };
    }
}

QString ParticipantLinkField(const TDataSet& row)
{
    const QString old = QStringLiteral("trzt_contragent_id");
    return row.FindField(old) ? old : QStringLiteral("person_id");
}
