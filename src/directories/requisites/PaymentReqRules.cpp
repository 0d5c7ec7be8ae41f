#include "directories/requisites/PaymentReqRules.h"

namespace {

const QString kFixingDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kKppMark = QStringLiteral("КПП:");

QString MustBeFilled(const QString& caption)
{
    return QStringLiteral("Поле «%1» должно быть заполнено").arg(caption);
}

QString DigitsOnly(const QString& caption)
{
    return QStringLiteral("Поле «%1» допускает ввод только числовых значений").arg(caption);
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A filled text with any character that is not a digit.
bool HasNonDigits(const QString& text)
{
    if (IsBlank(text))
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return true;
    return false;
}

} // namespace

QStringList RublePaymentReqFindings(const TRublePaymentReqTexts& set)
{
    QStringList findings;
    const std::pair<QString, const QString*> required[] = {
        {QStringLiteral("Наименование банка"), &set.bankName}, {QStringLiteral("БИК банка"), &set.bankBic},
        {QStringLiteral("Корр./счет банка"), &set.bankCorr},   {QStringLiteral("ИНН"), &set.inn},
        {QStringLiteral("Наименование"), &set.payName},        {QStringLiteral("Номер счета"), &set.payAccount}};
    for (const auto& [caption, text] : required)
        if (IsBlank(*text))
            findings << MustBeFilled(caption);
    const std::pair<QString, const QString*> numeric[] = {{QStringLiteral("БИК банка"), &set.bankBic},
                                                          {QStringLiteral("Корр./счет банка"), &set.bankCorr},
                                                          {QStringLiteral("Номер счета"), &set.payAccount}};
    for (const auto& [caption, text] : numeric)
        if (HasNonDigits(*text))
            findings << DigitsOnly(caption);
    if (set.fixingDateMissing)
        findings << MustBeFilled(QStringLiteral("Дата фиксации реестра акционеров"));
    if (set.kppRequired && IsBlank(set.kpp))
        findings << QStringLiteral("Поле «КПП» должно быть заполнено (для ценных бумаг, у которых эмитентом является "
                                   "MS0093900000)");
    return findings;
}

QStringList CurrencyPaymentReqFindings(const TCurrencyPaymentReqTexts& set)
{
    QStringList findings;
    if (IsBlank(set.currency))
        findings << MustBeFilled(QStringLiteral("Код валюты"));
    if (IsBlank(set.account))
        findings << MustBeFilled(QStringLiteral("Номер счета"));
    if (IsBlank(set.inn) && IsBlank(set.iin))
        findings << QStringLiteral("Хотя бы одно из полей ИНН и ИИН должно быть заполнено");
    if (HasNonDigits(set.bankBic))
        findings << DigitsOnly(QStringLiteral("БИК банка (RUIG)"));
    if (HasNonDigits(set.intermediaryBic))
        findings << DigitsOnly(QStringLiteral("БИК банка-посредника (RUIG)"));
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
    return date.toString(kFixingDateFormat) + kKppMark + kpp;
}

TFixingAddInfo ParseFixingAddInfo(const QString& addInfo, const QDate& today)
{
    if (addInfo.trimmed().isEmpty())
        return {TFixingAddInfo::Empty, today, {}};
    const QDate date = QDate::fromString(addInfo.left(10), kFixingDateFormat);
    if (!date.isValid())
        return {TFixingAddInfo::Unreadable, {}, {}};
    return {TFixingAddInfo::Dated, date, addInfo.mid(10 + kKppMark.size())};
}

QString FixingDateUnreadableWarning()
{
    return QStringLiteral("Для данного назначения реквизитов в поле «Дополнительная информация»\rдолжна быть "
                          "указана дата фиксации реестра акционеров.");
}

std::optional<TBoundSql> KppRequiredLookup(const QStringList& securityCodes)
{
    TBoundSql lookup;
    QStringList params;
    for (const QString& code : securityCodes) {
        if (code.trimmed().isEmpty())
            continue;
        params << QStringLiteral(":p%1").arg(lookup.values.size());
        lookup.values.emplace_back(code.trimmed());
    }
    if (params.isEmpty())
        return std::nullopt;
    lookup.sql = QStringLiteral("select * from securities where security_c in (%1) and issuer_code = :p%2")
                     .arg(params.join(QStringLiteral(", ")))
                     .arg(lookup.values.size());
    lookup.values.emplace_back(kKppIssuer);
    return lookup;
}

TSectionLookup PaymentReqSectionLookup(const QString& account)
{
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

std::vector<TPaymentReqSecFinding> PaymentReqSecFindings(const QString& security, const QString& account,
                                                         const QString& section)
{
    std::vector<TPaymentReqSecFinding> findings;
    if (IsBlank(security) && IsBlank(account) && IsBlank(section))
        findings.push_back({QStringLiteral("Хотя бы одно из полей должно быть заполнено"), {}});
    if (!IsBlank(section) && IsBlank(account))
        findings.push_back({QStringLiteral("Заполение раздела счета допускается только при заполнении номера счета"),
                            QStringLiteral("depo_acc_c")});
    return findings;
}
