/*
 * Holds the decisions of order 93 as functions over plain values, without controls or queries of
 * their own. The lookup functions return a statement together with the values for its parameters,
 * and the page binds and runs them. The line check takes a line and the facts the page has
 * gathered about it and returns error texts, each with the target it is to be reported on. The
 * section rules work alike on a section and a flag.
 */
#include "pages/orders-accounts/Order93Rules.h"

#include "editing/frames/SecLineChecks.h"

namespace {

// The types as the statements list them: ('S', 'D', ...).
QString TypeList()
{
    // The types are written into the statement rather than bound, with no escaping, so an entry of
    // Order93AccountTypes must not contain a quote.
    QStringList quoted;
    for (const QString& type : Order93AccountTypes())
        quoted << QLatin1Char('\'') + type + QLatin1Char('\'');
    return QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

const QStringList& Order93AccountTypes()
{
    // The account lookup and the search for an account's depositor both use this list, so a type
    // added here is at once offered and resolved.
    static const QStringList types = {
        QStringLiteral("S"),  QStringLiteral("D"),  QStringLiteral("L"),  QStringLiteral("Z"),  QStringLiteral("TS"),
        QStringLiteral("TD"), QStringLiteral("TL"), QStringLiteral("HS"), QStringLiteral("HD"), QStringLiteral("HL"),
        QStringLiteral("А"),  QStringLiteral("HF"), QStringLiteral("TF"), QStringLiteral("LF"), QStringLiteral("HH"),
        QStringLiteral("CS"), QStringLiteral("CL"), QStringLiteral("CD"), QStringLiteral("LW"), QStringLiteral("HW"),
        QStringLiteral("TW"), QStringLiteral("BR")};
    return types;
}

TOrder93Lookup Order93AccountLookup(const QString& depositor)
{
    TOrder93Lookup lookup;
    lookup.caption = QStringLiteral("Счета депонента %1").arg(depositor);
    // Without a depositor the statement has no :p0 and values stays empty; the two must agree in
    // number.
    if (depositor.isEmpty()) {
        lookup.sql = QStringLiteral("select person_code, ACCOUNT_CODE, account_type from accounts where account_type "
                                    " in %1")
                         .arg(TypeList());
        return lookup;
    }
    lookup.sql = QStringLiteral("select person_code, ACCOUNT_CODE, account_type from accounts where person_code = :p0 "
                                "and account_type  in %1")
                     .arg(TypeList());
    lookup.values = {depositor};
    return lookup;
}

QString Order93DepositorOfAccountSql()
{
    return QStringLiteral("select person_code from accounts where account_code = :p0 and account_type  in %1")
        .arg(TypeList());
}

TOrder93Lookup Order93SectionLookupL(const QString& depositor, const QString& account)
{
    // The join serves only to test the account's type. Depositor and account are bound even when
    // empty, so there is no wider list for a missing depositor as in
    // Order93SectionLookupOfAccount.
    return {QStringLiteral("select s.* from sections s, accounts a where s.account_code = a.account_code and "
                           "a.account_type = 'L' and s.person_code = :p0 and a.account_code = :p1"),
            {depositor, account},
            QStringLiteral("Разделы счета депо")};
}

TOrder93Lookup Order93SectionLookupOfAccount(const QString& depositor, const QString& account)
{
    // Here :p0 is the account, while in the statement below it is the depositor and the account
    // moves to :p1; the order of the values follows.
    if (depositor.isEmpty())
        return {QStringLiteral("select * from sections where account_code = :p0"), {account},
                QStringLiteral("Разделы счета депо")};
    return {QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1"),
            {depositor, account},
            QStringLiteral("Разделы счета депо")};
}

QString Order93ShownValue(const QString& paramType, const QString& stored)
{
    if (paramType.trimmed() != QLatin1String("2") || stored.trimmed().isEmpty())
        return stored;
    const QDate date = ParamDateFromStored(stored.trimmed());
    // A text that does not parse as a date is shown as stored, so the user still sees what is
    // there.
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : stored;
}

std::vector<TOrder93LineError> Order93LineErrors(const TOrder93Line& line, const TOrder93LineFacts& facts,
                                                 bool thirdFormat)
{
    // All errors of the line are gathered, not just the first. An entry given only a text keeps
    // the defaults: reported on the whole line and under the page's tab.
    std::vector<TOrder93LineError> errors;
    const QString value = line.value.trimmed();
    if (line.code.trimmed().isEmpty())
        errors.push_back({QStringLiteral("Обязательное поле \"Код параметра\" должно быть заполнено")});
    // Applies only to a parameter found in the directory; a value of blanks counts as empty.
    if (facts.paramFound && facts.required && value.isEmpty())
        errors.push_back({QStringLiteral("Для параметра «%1» поле «Новое значение параметра» должно быть заполнено")
                              .arg(facts.paramName)});
    // Blankness is judged on the trimmed value, but the comparison uses the value as entered: with
    // "1" and "2" in use, "1" passes and "1 " is reported. An empty list admits any value.
    if (!value.isEmpty() && !facts.values.isEmpty() && !facts.values.contains(line.value))
        errors.push_back(
            {QStringLiteral("В поле «Новое значение параметра» указано значение, не соответствующее справочнику")});
    if (!thirdFormat)
        return errors;
    // A line without an account is not judged here; whether its parameter fits is left to the last
    // check.
    if (!line.account.trimmed().isEmpty() && !facts.accountTypeAllowed)
        errors.push_back({QStringLiteral("Тип счета депо \"%1\" недопустим для изменения 93 операцией").arg(line.account),
                          TOrder93ErrorTarget::List, false});
    if (IsIntmParam(line.code) && !facts.intermediaryKnown)
        errors.push_back({QStringLiteral("Для параметра \"%1\" нет такого посредника \"%2\" в справочнике «Посредников»")
                              .arg(facts.paramName, line.value),
                          TOrder93ErrorTarget::Code, true});
    // A line without a code has nothing to admit: its code is reported already.
    if (!line.code.trimmed().isEmpty() && !facts.admittedForObject)
        errors.push_back(
            {QStringLiteral("Данный параметр \"%1 - %2\" не допустим для данного сочетания \"Счёт депо\" и \"Раздел\"")
                 .arg(line.code, facts.paramName),
             TOrder93ErrorTarget::Code, false});
    return errors;
}

bool Order93SectionOnNonLAccount(const QString& section, bool accountIsNotL)
{
    // Needs a filled section, while the questionnaire rule needs an empty one, so an order can
    // break at most one of the two.
    return !section.trimmed().isEmpty() && accountIsNotL;
}

bool Order93QuestionnaireWithoutSection(bool hasQuestionnaireLine, const QString& section)
{
    // A section of blanks counts as none: with a questionnaire line, "  " gives true.
    return hasQuestionnaireLine && section.trimmed().isEmpty();
}

QString Order93EmptyListMessage()
{
    return QStringLiteral("должен быть заполнен блок «Изменяемые параметры  счета/раздела(субсчета) депо");
}

QString Order93SectionOnlyForLMessage()
{
    return QStringLiteral("Раздел счета депо указывается только для счетов типа L");
}

QString Order93QuestionnaireMessage()
{
    return QStringLiteral("Для анкеты клиента обязательно указание раздела счета депо");
}
