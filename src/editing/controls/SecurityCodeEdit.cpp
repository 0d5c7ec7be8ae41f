/*
 * Builds the two securities statements and points a code edit at one of them. Both statements
 * select the same fields, so one set of columns serves either. Set-up fills in the captions and
 * columns first, then tries the settlement place's statement and falls back to the general one
 * when that yields no rows.
 */
#include "editing/controls/SecurityCodeEdit.h"

#include "core/data/DataSet.h"
#include "editing/controls/CodeEdit.h"

namespace {

// Gives the tail shared by both statements, which already have a where clause. The extra condition
// must therefore bring its own "and": with restrict off, "and x=1" comes out as " and x=1", and an
// empty condition adds nothing.
QString Conditions(bool restrict, const QString& extraCondition)
{
    QString text;
    // Null is tested apart because an SQL "in" list does not match it.
    if (restrict)
        text += QLatin1String("and ((sec_type_07 is null) or (sec_type_07 in ('', '8', 'N9'))) ");
    if (!extraCondition.isEmpty())
        text += QLatin1Char(' ') + extraCondition;
    return text;
}

} // namespace

QString SecuritiesAtPlaceSQL(bool restrict, const QString& extraCondition, int settlPlaceId)
{
    return QStringLiteral("select sec.security_c, sec.short_name, sec.state_regi, sec.issuer_code, sec.sec_type_07, "
                          "sec.isin_code, sec.kvb_dcc_bridge from (v_securities sec inner join issue_codes iss on "
                          "sec.SECURITY_C = iss.security_code) inner join settl_places sp on sp.dep_code = "
                          "iss.person_code where iss.in_use ='Y' and sp.settl_place_id=")
           + QString::number(settlPlaceId) + QLatin1String(" and 1=1 ")
           + QLatin1String(" and (dc = 'KVB' or dc = 'SLF') ") + Conditions(restrict, extraCondition);
}

QString SecuritiesSQL(bool restrict, const QString& extraCondition)
{
    return QStringLiteral("select security_c, short_name, state_regi, issuer_code, sec_type_07, isin_code, "
                          "kvb_dcc_bridge from v_securities where 1=1  and (dc = 'KVB' or dc = 'SLF') ")
           + Conditions(restrict, extraCondition);
}

void InitSecurityCodeEdit(TDBCodeEdit& edit, bool restrict, const QString& extraCondition, int settlPlaceId)
{
    edit.SetSQLText(QString());
    edit.CaptionDialog = QStringLiteral("Ценные бумаги");
    edit.SetMaxLength(12);
    edit.NameNotFoundStr = QStringLiteral("Код бумаги не найден в справочнике");
    // Clearing first lets the set-up run again on the same edit without doubling its columns.
    edit.Columns.Clear();
    static const struct
    {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {
        {"security_c", "Код", -20},
        {"short_name", "Наименование", -40},
        {"state_regi", "Регистрационный номер", -20},
        {"isin_code", "ISIN", -20},
        {"issuer_code", "Код Эмитента/УК (для инв.паев)", -20},
        {"sec_type_07", "Группа ценных бумаг", -20},
        {"kvb_dcc_bridge", "Мост КВБ-ДКК", -20},
    };
    // Negative widths are per cent; these add up to 160, more than the list's own width.
    for (const auto& c : columns) {
        TCodeEditColumn& column = edit.Columns.Add();
        column.SetFieldName(QString::fromLatin1(c.field));
        column.SetCaption(QString::fromUtf8(c.caption));
        column.SetWidth(c.width);
    }
    SetSecurityCodeEditSql(edit, restrict, extraCondition, settlPlaceId);
}

void SetSecurityCodeEditSql(TDBCodeEdit& edit, bool restrict, const QString& extraCondition, int settlPlaceId)
{
    if (settlPlaceId != 0) {
        edit.SetSQLText(SecuritiesAtPlaceSQL(restrict, extraCondition, settlPlaceId));
        // The directory has to be opened to learn whether the place has rows. If it has, it stays
        // open with this statement; an inactive or empty one is replaced below.
        edit.DictionarySQLOpen();
        const TDataSet* directory = edit.DictionarySQL();
        if (directory && directory->Active() && !directory->IsEmpty())
            return;
    }
    edit.SetSQLText(SecuritiesSQL(restrict, extraCondition));
}
