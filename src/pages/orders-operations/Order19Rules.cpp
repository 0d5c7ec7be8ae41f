/*
 * Stateless functions that turn typed field values into an answer: mostly an error text, where an
 * empty string means no complaint, otherwise a flag, a limit or a struct of flags. Most trim their
 * texts first, so a field holding only blanks counts as empty. No result is kept between calls, so
 * the functions can be used in any order. A few lean on each other: the settlement and withdrawal
 * rules share IsCentralBankCode, and the flags of the second part reuse Order19CollateralEditable.
 */
#include "pages/orders-operations/Order19Rules.h"

#include "editing/checks/FieldChecks.h"

#include <algorithm>

namespace {

const QString kExchange_Order19Rules = QStringLiteral("RTS");
const QString kGeneralAgreement = QStringLiteral("GENA");

// Ignores case as well as outer blanks, so " none " equals "NONE". The comparisons with "RTS" and
// "GENA" do not go through here and stay case-sensitive.
bool SameCode(const QString& text, const char* code)
{
    return text.trimmed().compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
}

// "%s" of the check texts in place of the caption.
QString WithCaption(QString text, const QString& caption)
{
    // Replaces each "%s" in its own copy of the text; a text without one comes back as it was.
    return text.replace(QStringLiteral("%s"), caption);
}

} // namespace

int Order19DocBasesMinimum(const QString& placeOfTrade)
{
    // " RTS " gives 0; "rts" or an empty place gives 1.
    return placeOfTrade.trimmed() == kExchange_Order19Rules ? 0 : 1;
}

QString Order19BysaError(const QString& placeOfTrade, const std::vector<TOrder19DocBase>& docBases)
{
    // An empty list passes even on the exchange, in step with the minimum of 0 from
    // Order19DocBasesMinimum.
    if (placeOfTrade.trimmed() != kExchange_Order19Rules || docBases.empty())
        return QString();
    // One matching row is enough, and only the start of the code is compared: "bysa7" counts as
    // well as "BYSA".
    const bool bysa = std::any_of(docBases.begin(), docBases.end(), [](const TOrder19DocBase& row) {
        return row.partadCode.startsWith(QLatin1String("BYSA"), Qt::CaseInsensitive);
    });
    return bysa ? QString()
                : QStringLiteral("Должен быть указан документ с типом = «BYSA» при указании в поле «Место "
                                 "заключения сделки» кода «RTS»");
}

QStringList Order19GenaErrors(const std::vector<TOrder19DocBase>& docBases, const QString& obligationType,
                              const QDate& formationDate)
{
    // One pass gathers both the number of agreements and their latest date; a row with an invalid
    // date is counted but cannot become the latest.
    int count = 0;
    QDate latest;
    for (const TOrder19DocBase& row : docBases) {
        if (row.kvbCode.trimmed() != kGeneralAgreement)
            continue;
        ++count;
        // The first valid date is taken whatever it is, because latest starts out invalid and
        // could not be compared.
        if (row.date.isValid() && (!latest.isValid() || row.date > latest))
            latest = row.date;
    }
    const bool typed = !obligationType.trimmed().isEmpty();
    if (count == 0)
        return typed ? QStringList{QStringLiteral("Должен быть документ-основание типа «GENA»")} : QStringList();
    // A single agreement ends the check here, so the date comparison below is reached only with
    // two or more.
    if (count == 1)
        return {};
    QStringList errors{QStringLiteral("Допускается не более одного документа-основания типа «GENA»")};
    // Equal dates pass. With agreements of 10 and 12 May and an order formed on 11 May, the list
    // holds two errors: too many agreements and too late a date.
    if (typed && latest.isValid() && formationDate.isValid() && latest > formationDate)
        errors << QStringLiteral(
            "Дата заключения Генерального соглашения не может быть позже даты формирования поручения");
    return errors;
}

QString Order19AccountError(const QString& bic, const QString& account)
{
    // The length alone picks out a BIK. An empty code, or one of 8 or 11 characters, returns here
    // and the account is not looked at.
    if (bic.trimmed().size() != 9)
        return QString();
    QString error;
    // The error is filled by reference and handed on only when the check fails.
    return CheckAccountNumber(bic.trimmed(), account, 1, error, false) ? QString() : error;
}

QString Order19BicError(const QString& bic, const QString& caption)
{
    QString error;
    // The text from the check carries a placeholder for the field's name, which WithCaption fills
    // in.
    return CheckBicOrBik(bic.trimmed(), error) ? QString() : WithCaption(error, caption);
}

bool IsCentralBankCode(const QString& bic)
{
    const QString code = bic.trimmed();
    // The whole code must match in this case of letters; "CBRFRUMMXXX" is not recognised.
    return code == QLatin1String("044501002") || code == QLatin1String("CBRFRUMM");
}

QString Order19SettlementTypeError(const QString& senderBic, const QString& receiverBic, const QString& dealType)
{
    // One side at the Bank of Russia is enough to bring the rule in; an empty deal type then fails
    // like any other that is not "DVP1".
    if (!IsCentralBankCode(senderBic) && !IsCentralBankCode(receiverBic))
        return QString();
    if (dealType.trimmed() == QLatin1String("DVP1"))
        return QString();
    return QStringLiteral("Указан недопустимый тип расчетов ") + dealType.trimmed()
        + QStringLiteral(" для осуществления расчетов по итогам клиринга через БЭСП");
}

bool Order19TextAllowed(const QString& text, const QString& allowed)
{
    // Neither trims nor folds case: with the default set "AB1" passes, while "ab1" and "A B" fail.
    // An empty text passes, so whether a field must be filled is decided elsewhere.
    return std::all_of(text.begin(), text.end(), [&allowed](QChar c) { return allowed.contains(c); });
}

QString Order19InvalidCharsMessage(const QString& caption)
{
    return QStringLiteral("В поле \"%1\" указаны недопустимые символы").arg(caption);
}

TOrder19SideChecks Order19SideChecks(bool accountFilled, bool identifierFilled)
{
    TOrder19SideChecks checks;
    // Returns before any other flag is set, so a conflict leaves the other four false.
    if (accountFilled && identifierFilled) {
        checks.conflict = true;
        return checks;
    }
    // Account only: the identifier is disabled and the section required. Identifier only: account
    // and section are disabled. Neither: just the section is disabled, so the user can start with
    // either field.
    checks.identifierDisabled = accountFilled;
    checks.sectionRequired = accountFilled;
    checks.sectionDisabled = !accountFilled;
    checks.accountDisabled = identifierFilled;
    return checks;
}

bool Order19SideEmpty(const QString& identifier, const QString& account, const QString& section)
{
    return identifier.trimmed().isEmpty() && account.trimmed().isEmpty() && section.trimmed().isEmpty();
}

QString Order19DisabledMessage(const QString& caption)
{
    return QStringLiteral("Поле \"%1\" не должно быть заполнено").arg(caption);
}

TOrder19SecondPartChecks Order19SecondPartChecks(const TOrder19SecondPart& values, bool merged)
{
    const auto filled = [](const QString& text) { return !text.trimmed().isEmpty(); };
    TOrder19SecondPartChecks checks;
    if (merged) {
        checks.annuRateRequired =
            filled(values.annuRate) && !filled(values.baseRate) && !filled(values.spreadRate);
        checks.indicatorRequired = filled(values.baseRate) || filled(values.spreadRate);
    } else {
        // Amount and rate stand in for each other. With neither filled, both and the currency are
        // required; with the rate alone, none of the three is; with both filled, only the currency
        // is.
        checks.cashAmountRequired = !filled(values.annuRate);
        checks.annuRateRequired = !filled(values.cashAmount);
        checks.cashCurrRequired = !(filled(values.annuRate) && !filled(values.cashAmount));
    }
    // The deal number and the exposure number work the same way: each is required until the other
    // is filled.
    checks.dealNumRequired = !filled(values.exposureNum);
    checks.exposureNumRequired = !filled(values.dealNum);
    checks.packRequired = filled(values.packReference) || filled(values.packOrderCount);
    checks.collateralDisabled = !Order19CollateralEditable(values.obligationType);
    checks.economicActivityRequired = values.genaDocuments > 0 && !filled(values.obligationType);
    return checks;
}

bool Order19CollateralEditable(const QString& obligationType)
{
    return obligationType.trimmed().isEmpty() || SameCode(obligationType, "NONE") || SameCode(obligationType, "UKNW");
}

QString Order19CashCurrency(const QString& cashAmount, const QString& cashCurr, const QString& dealCurrency)
{
    // A currency already typed is kept. Amount "100" with no currency and a deal in "USD" gives
    // "USD"; without an amount the currency comes back as it is, even empty.
    if (!cashAmount.trimmed().isEmpty() && cashCurr.trimmed().isEmpty())
        return dealCurrency;
    return cashCurr;
}

QString Order19CurrenciesError(const QString& cashAmount, const QString& cashCurr, const QString& payCurr)
{
    // Without an amount the currencies may differ. With one, an empty currency beside a filled
    // deal currency is a mismatch.
    if (cashAmount.trimmed().isEmpty() || cashCurr.trimmed() == payCurr.trimmed())
        return QString();
    return QStringLiteral("Значения полей \"Валюта суммы\" и \"Валюта сделки\" должны совпадать");
}

QString Order19TermError(const QDate& termDate, const QDate& today)
{
    // Today itself passes, and so does an invalid date, which is how an unfilled one arrives.
    if (!termDate.isValid() || termDate >= today)
        return QString();
    return QStringLiteral("Дата исполнения обязательства должна быть >= текущей даты");
}

QString Order19ThresholdError(const QString& threshold, const QString& caption)
{
    const QString text = threshold.trimmed();
    if (text.isEmpty())
        return QString();
    bool ok = false;
    // A decimal comma is accepted: "12,5" is read as 12.5. The replacement needs a copy because
    // text is const. Both bounds are inclusive, and a text that is no number gets the same range
    // message.
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && value >= 0 && value <= 100)
        return QString();
    return QStringLiteral("Значения поля \"%1\" должно быть в диапазоне от %2 до %3").arg(caption).arg(0).arg(100);
}

QString Order19ObligationTypeError(const QString& obligationType)
{
    // "NONE" is refused here although Order19CollateralEditable accepts it; an empty type passes.
    return SameCode(obligationType, "NONE") ? QStringLiteral("Неверно указан тип обязательства") : QString();
}

QString Order19IncomeRefundMessage(const QString& code)
{
    return QStringLiteral("Отсутствует описание варианта возврата доходов по ценным бумагам по умолчанию «%1». "
                          "Необходимо явное указание варианта в поручении или замена варианта по умолчанию в КВБ.")
        .arg(code);
}

QString Order19RateEitherOrError(const QString& annuRate, const QString& baseRate, const QString& spreadRate,
                                 const QString& rateCaption, const QString& baseCaption,
                                 const QString& spreadCaption)
{
    // Any one of the three satisfies this rule. A base rate without its spread passes too;
    // indicatorRequired of Order19SecondPartChecks is the flag raised for that case.
    if (!annuRate.trimmed().isEmpty() || !baseRate.trimmed().isEmpty() || !spreadRate.trimmed().isEmpty())
        return QString();
    // All captions go in with one call, so a "%2" inside a caption would not be replaced in turn.
    return QStringLiteral("Должно быть заполнено либо поле \"%1\", либо поля \"%2\" и \"%3\".")
        .arg(rateCaption, baseCaption, spreadCaption);
}

int Order199AccountMaxLength(const QString& bic)
{
    return bic.trimmed().size() == 9 ? 20 : 34;
}

QString Order199AccountLengthError(const QString& bic, const QString& account, const QString& caption)
{
    const QString text = account.trimmed();
    // An empty account passes, and without a 9-character code no exact length is asked for; the 34
    // of Order199AccountMaxLength is only an upper limit.
    if (text.isEmpty() || bic.trimmed().size() != 9 || text.size() == 20)
        return QString();
    return QStringLiteral("Поле \"%1\" должно содержать строго %2 символов").arg(caption).arg(20);
}

QString Order199CentralBankError(const QString& bic)
{
    return IsCentralBankCode(bic) ? QStringLiteral("Вывод денежных средств со счетов, открытых в расчетной "
                                                   "организации Банк России не осуществляется")
                                  : QString();
}

QString Order199FrameCurrency(const QString& payCurrency, const QString& account)
{
    if (!payCurrency.trimmed().isEmpty())
        return payCurrency.trimmed();
    const QString text = account.trimmed();
    if (text.isEmpty())
        return QString();
    // Positions count from zero: "40702810100000000001" yields "810" and so "RUB", while
    // "40702840100000000001" yields "840", returned as digits. An account of five characters or
    // fewer yields an empty text.
    const QString code = text.mid(5, 3);
    return code == QLatin1String("810") || code == QLatin1String("643") ? QStringLiteral("RUB") : code;
}

QString Order199Period(const QString& period, bool ownBank)
{
    // The own bank overrides whatever period was chosen.
    return ownBank ? kOrder199Daily : period;
}

bool Order199AmountEnabled(const QString& period)
{
    return period.trimmed() == kOrder199Once;
}
