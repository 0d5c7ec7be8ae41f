/*
 * Judges the texts of payment requisite sets and securities lines and builds the lookup statements
 * their dialogs need, as functions over plain values. The finding functions collect messages and
 * return an empty list when nothing is wrong; PaymentReqCorrectQuestion turns the text findings
 * into one prompt. FixingAddInfo and ParseFixingAddInfo write and read the same text layout, so a
 * change to the date format or the mark must suit both. No state is kept between calls, and no
 * order of calls is needed.
 */
#include "directories/requisites/PaymentReqRules.h"

namespace {

const QString kPayReqFixingDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kPayReqKppMark = QStringLiteral("КПП:");

QString PayReqMustBeFilled(const QString& caption)
{
    return QStringLiteral("Поле «%1» должно быть заполнено").arg(caption);
}

QString PayReqDigitsOnly(const QString& caption)
{
    return QStringLiteral("Поле «%1» допускает ввод только числовых значений").arg(caption);
}

// Spaces alone count as blank, so a field holding only them fails a required check just like an
// empty one.
bool PayReqIsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A filled text with any character that is not a digit.
bool PayReqHasNonDigits(const QString& text)
{
    // Blank text passes here, so an empty required field gets the must-be-filled finding without a
    // second one about digits.
    if (PayReqIsBlank(text))
        return false;
    // The range test admits only the ASCII digits, where QChar::isDigit would also accept those of
    // other scripts. The text is not trimmed: "123 " counts as having a non-digit because of its
    // trailing space.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return true;
    return false;
}

} // namespace

QStringList RublePaymentReqFindings(const TRublePaymentReqTexts& set)
{
    QStringList findings;
    // The pointers refer into set, which outlives the loop, so the texts are not copied. The order
    // of the array is the order of the messages.
    const std::pair<QString, const QString*> required[] = {
        {QStringLiteral("Наименование банка"), &set.bankName}, {QStringLiteral("БИК банка"), &set.bankBic},
        {QStringLiteral("Корр./счет банка"), &set.bankCorr},   {QStringLiteral("ИНН"), &set.inn},
        {QStringLiteral("Наименование"), &set.payName},        {QStringLiteral("Номер счета"), &set.payAccount}};
    for (const auto& [caption, text] : required)
        if (PayReqIsBlank(*text))
            findings << PayReqMustBeFilled(caption);
    // This pass runs after the first, so a blank БИК and the account "40x" give the must-be-filled
    // line for the БИК, then the digits-only line for the account.
    const std::pair<QString, const QString*> numeric[] = {{QStringLiteral("БИК банка"), &set.bankBic},
                                                          {QStringLiteral("Корр./счет банка"), &set.bankCorr},
                                                          {QStringLiteral("Номер счета"), &set.payAccount}};
    for (const auto& [caption, text] : numeric)
        if (PayReqHasNonDigits(*text))
            findings << PayReqDigitsOnly(caption);
    if (set.fixingDateMissing)
        findings << PayReqMustBeFilled(QStringLiteral("Дата фиксации реестра акционеров"));
    if (set.kppRequired && PayReqIsBlank(set.kpp))
        findings << QStringLiteral("Поле «КПП» должно быть заполнено (для ценных бумаг, у которых эмитентом является "
                                   "MS0093900000)");
    return findings;
}

QStringList CurrencyPaymentReqFindings(const TCurrencyPaymentReqTexts& set)
{
    QStringList findings;
    if (PayReqIsBlank(set.currency))
        findings << PayReqMustBeFilled(QStringLiteral("Код валюты"));
    if (PayReqIsBlank(set.account))
        findings << PayReqMustBeFilled(QStringLiteral("Номер счета"));
    // Either number is enough; the finding comes only when both are blank.
    if (PayReqIsBlank(set.inn) && PayReqIsBlank(set.iin))
        findings << QStringLiteral("Хотя бы одно из полей ИНН и ИИН должно быть заполнено");
    if (PayReqHasNonDigits(set.bankBic))
        findings << PayReqDigitsOnly(QStringLiteral("БИК банка (RUIG)"));
    if (PayReqHasNonDigits(set.intermediaryBic))
        findings << PayReqDigitsOnly(QStringLiteral("БИК банка-посредника (RUIG)"));
    return findings;
}

QString PaymentReqCorrectQuestion(const QStringList& findings)
{
    return findings.join(QLatin1Char('\n')).trimmed() + QStringLiteral("\r\rИсправить?");
}

bool KeepsFixingDate(const QString& destination, bool ruble)
{
    return ruble && destination == kFixingDateDestination;
}

QString FixingAddInfo(const QDate& date, const QString& kpp)
{
    // The date takes 10 characters and the mark 4, so the KPP starts at index 14, where
    // ParseFixingAddInfo picks it up. An invalid date formats to an empty string; the result then
    // begins with the mark and reads back as Unreadable.
    return date.toString(kPayReqFixingDateFormat) + kPayReqKppMark + kpp;
}

TFixingAddInfo ParseFixingAddInfo(const QString& addInfo, const QDate& today)
{
    if (addInfo.trimmed().isEmpty())
        return {TFixingAddInfo::Empty, today, {}};
    const QDate date = QDate::fromString(addInfo.left(10), kPayReqFixingDateFormat);
    if (!date.isValid())
        return {TFixingAddInfo::Unreadable, {}, {}};
    // The mark is skipped by its length, not compared. Text that ends at or before index 14 gives
    // an empty KPP, because QString::mid returns an empty string there.
    return {TFixingAddInfo::Dated, date, addInfo.mid(10 + kPayReqKppMark.size())};
}

QString FixingDateUnreadableWarning()
{
    return QStringLiteral("Для данного назначения реквизитов в поле «Дополнительная информация»\rдолжна быть "
                          "указана дата фиксации реестра акционеров.");
}

std::optional<TBoundSql> KppRequiredLookup(const QStringList& securityCodes)
{
    TBoundSql lookup;
    // The issuer must go in first: the statement refers to it as :p0, and the codes are numbered
    // after it.
    lookup.values.emplace_back(kKppIssuer);
    QStringList params;
    for (const QString& code : securityCodes) {
        if (code.trimmed().isEmpty())
            continue;
        // The name is taken from the size before the value is appended, which keeps number and
        // position equal. Codes "A", "" and "B" give ":p1, :p2" with the values issuer, "A", "B";
        // the blank one uses up no number.
        params << QStringLiteral(":p%1").arg(lookup.values.size());
        lookup.values.emplace_back(code.trimmed());
    }
    // Without codes the list would be "in ()", which is not valid standard SQL, so no statement is
    // returned.
    if (params.isEmpty())
        return std::nullopt;
    lookup.sql = QStringLiteral("select count(*) from securities where issuer_code = :p0 and security_c in (%1)")
                     .arg(params.join(QStringLiteral(", ")));
    return lookup;
}

TSectionLookup PaymentReqSectionLookup(const QString& account)
{
    // This form selects account_code as well, because the dialog copies it into the line along
    // with the chosen section. The other form has no such column, so withAccount must agree with
    // the statement returned.
    if (account.trimmed().isEmpty())
        return {TBoundSql{QStringLiteral("SELECT s.section_code, s.account_code FROM sections as s, q_contrag as q "
                                         "where q.person_code = s.person_code"),
                          {}},
                QStringLiteral("Допустимые разделы счетов"), true};
    return {TBoundSql{QStringLiteral("SELECT s.section_code FROM sections as s, q_contrag as q, accounts a "
                                     "where q.person_code = s.person_code and  a.account_code = s.account_code  "
                                     "and a.account_code = :p0"),
                      {account.trimmed()}},
            QStringLiteral("Разделы счета «%1»").arg(account.trimmed()), false};
}

// The two conditions exclude each other, as one needs a blank section and the other a filled one,
// so at most one finding comes back. A security alone or an account alone passes.
std::vector<TPaymentReqSecFinding> PaymentReqSecFindings(const QString& security, const QString& account,
                                                         const QString& section)
{
    std::vector<TPaymentReqSecFinding> findings;
    if (PayReqIsBlank(security) && PayReqIsBlank(account) && PayReqIsBlank(section))
        findings.push_back({QStringLiteral("Хотя бы одно из полей должно быть заполнено"), {}});
    if (!PayReqIsBlank(section) && PayReqIsBlank(account))
        findings.push_back({QStringLiteral("Заполение раздела счета допускается только при заполнении номера счета"),
                            QStringLiteral("depo_acc_c")});
    return findings;
}
