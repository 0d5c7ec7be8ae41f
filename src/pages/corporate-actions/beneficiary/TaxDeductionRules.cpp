/*
 * Holds the checks of the tax deduction instruction as plain functions over the values passed in,
 * with no access to controls or the database. The tests return flags, a fault kind or a yes or no,
 * and separate functions build the texts for the user, so the caller decides when to show them.
 * Rates and quantities arrive as typed text and are compared as TBcd after the comma is turned
 * into a point.
 */
#include "pages/corporate-actions/beneficiary/TaxDeductionRules.h"

#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"

namespace {

// Digits and the comma; the rate edit puts the program's decimal separator
// for a typed comma, so that one is a rate's character too.
bool RateChar_TaxDeductionRules(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == DecimalSeparator();
}

// Only 0 to 9 pass, not the digits of other scripts. An empty text would pass too, but the one
// caller has already checked for three characters.
bool AllDigits_TaxDeductionRules(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// With the account alone, the identifier is disabled and account and section are required. With
// the identifier alone, account and section are disabled. With neither, only the section is
// disabled, so the user can start from the account or from the identifier.
TTaxDeductionAccountRules TaxDeductionAccountRules(bool accountFilled, bool sectionIdFilled)
{
    TTaxDeductionAccountRules rules;
    // Returns before the flags below are set; otherwise each filled field would disable the other
    // and the user could clear neither.
    if (accountFilled && sectionIdFilled) {
        rules.conflict = true;
        return rules;
    }
    if (accountFilled) {
        rules.sectionIdDisabled = true;
        rules.accountRequired = true;
        rules.sectionRequired = true;
    } else {
        rules.sectionDisabled = true;
    }
    if (sectionIdFilled) {
        rules.accountDisabled = true;
        rules.sectionDisabled = true;
    }
    return rules;
}

QString TaxDeductionAccountMissingMessage()
{
    return QStringLiteral("В обязательном порядке должны быть заполнены либо поля Номер счета депо, Раздел/субсчет "
                          "депо либо поле Идентификатор раздела счета депо");
}

QString InitiatorNoRightMessage(const QString& initiator)
{
    return QStringLiteral("Инициатор %1 не имеет право подавать поручение к данному счету депо").arg(initiator);
}

// The length chooses the check, and the text is neither trimmed nor changed in case: "001" and
// "UNSO" pass, "0A1" gives NotDigits, "unso" gives NotUnso, and "12" or an empty text gives
// WrongLength.
TOptionNumberFault OptionNumberFault(const QString& number)
{
    if (number.size() == 3)
        return AllDigits_TaxDeductionRules(number) ? TOptionNumberFault::None : TOptionNumberFault::NotDigits;
    if (number.size() == 4)
        return number == QLatin1String("UNSO") ? TOptionNumberFault::None : TOptionNumberFault::NotUnso;
    return TOptionNumberFault::WrongLength;
}

QString OptionNumberMessage(TOptionNumberFault fault, const QString& number)
{
    switch (fault) {
    case TOptionNumberFault::None:
        return QString();
    case TOptionNumberFault::NotDigits:
        return QStringLiteral("Некорректное значение %1 поля «Номер варианта КД». Должен быть указан 3-х символьный "
                              "цифровой номер варианта КД.")
            .arg(number);
    case TOptionNumberFault::NotUnso:
        return QStringLiteral("Некорректное значение %1 поля «Номер варианта КД». Допустимо указание только кода UNSO")
            .arg(number);
    case TOptionNumberFault::WrongLength:
        return QStringLiteral("Номер варианта должен содержать ровно 3 или 4 символа");
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return QString();
}

bool RateCharAccepted(QChar c)
{
    // Codes below 32 are control characters such as Backspace, which must get through for the edit
    // to stay usable.
    return c.unicode() < 32 || RateChar_TaxDeductionRules(c);
}

// Filters characters without checking the form: "1a2,5%" becomes "12,5", while "1,,5" stays as it
// is and is left to RateOutOfRange.
QString RateTyped(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (RateChar_TaxDeductionRules(c))
            kept += c;
    return kept;
}

bool RateOutOfRange(const QString& rate)
{
    bool ok = false;
    // The replacement works on a copy because replace changes the string in place.
    const TBcd value = TBcd::fromString(QString(rate).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // Both ends are allowed, so "0" and "100" are in range and "100,01" is not. Text that cannot
    // be read as a number counts as out of range.
    return !ok || value < TBcd(0) || value > TBcd(100);
}

QString RateMessage(const QString& rate)
{
    return QStringLiteral("Неправильное значение процентной ставки налогообложения %1").arg(rate);
}

// The faults are found independently, so several can be set at once and the caller chooses which
// to report.
TBeneficiaryRateFaults BeneficiaryRateFaults(const TTaxDeductionBeneficiaries& values)
{
    TBeneficiaryRateFaults faults;
    faults.oldBoth = !values.oldBeneficiary.isEmpty() && !values.oldRate.isEmpty();
    faults.newBoth = !values.newBeneficiary.isEmpty() && !values.newRate.isEmpty();
    // An old code "AB" and a new code "AB", both without a rate, are the same tax. Four empty
    // values compare equal as well.
    faults.same = values.oldBeneficiary + values.oldRate == values.newBeneficiary + values.newRate;
    const QString unidentified = QStringLiteral("UNIDENTIFIED");
    faults.unidentified = values.oldBeneficiary == unidentified || values.newBeneficiary == unidentified;
    return faults;
}

QString OldBothMessage()
{
    return QStringLiteral("Недопустимо одновременное указание старого бенефициара  и старой ставки");
}

QString NewBothMessage()
{
    return QStringLiteral("Недопустимо одновременное указание нового  бенефициара  и новой ставки");
}

QString SameTaxMessage()
{
    return QStringLiteral("Одинаковая информация по ранее удержанному налогу и по налогу, который требуется удержать");
}

QString UnidentifiedMessage()
{
    return QStringLiteral("Код бенефициара \"UNIDENTIFIED\" используется только в поручении, сформированном КВБ при "
                          "обработке передач дохода");
}

// One given field outside its groups is enough: a LORO account with a section not in LACPSUB gives
// true. The given flags matter because AccountLoroOrTrust and SectionLacpsub also answer false for
// an empty code, which must not count as an owner's.
bool OwnersAccount(bool accountGiven, bool accountLoroOrTrust, bool sectionGiven, bool sectionLacpsub)
{
    return (accountGiven && !accountLoroOrTrust) || (sectionGiven && !sectionLacpsub);
}

QString BeneficiaryNotNeededMessage()
{
    return QStringLiteral("Не требуется указывать код бенефициара по счету депо владельца / субсчету владельца");
}

bool DeponentClientsButtonEnabled(const QString& initiator, const QString& deponent, const QString& exchangeMethod,
                                  bool accountLoroOrTrust, bool sectionLacpsub)
{
    // The deponent is tested first because two empty codes would otherwise compare equal.
    return !deponent.isEmpty() && initiator == deponent && exchangeMethod == kWebExchangeMethod
           && (accountLoroOrTrust || sectionLacpsub);
}

QString UnregisteredBeneficiaryWarning(const QString& beneficiary, const QString& deponent,
                                       const std::optional<QDateTime>& lastRequest)
{
    // A missing time and an invalid one both give the text saying that no request was made.
    const QString when = lastRequest && lastRequest->isValid()
                             ? lastRequest->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                             : QStringLiteral("(дата запроса неизвестна: запросов не было)");
    // The three values go into one arg call, so a percent sign with a digit inside a code is not
    // taken for a place to fill.
    return QStringLiteral("Код бенефициара %1 не зарегистрирован на анкету депонента %2 или у бенефициара нет W8TX по "
                          "данным результата запроса от %3")
        .arg(beneficiary, deponent, when);
}

QString SecurityNotFoundMessage(const QString& code)
{
    return QStringLiteral("Не найдена ценная бумага: %1").arg(code);
}

QString IsinNotFoundMessage(const QString& code, const QString& isin)
{
    // Without a code the text names the ISIN alone; otherwise it shows both, the code in quotation
    // marks.
    const QString what = code.isEmpty() ? isin : QStringLiteral("« %1 » / %2").arg(code, isin);
    return QStringLiteral("Не найдена ценная бумага:  значение ") + what + QStringLiteral(" отсутствует в справочнике");
}

QString IsinCodeMismatchMessage(const QString& isin, const QString& code)
{
    return QStringLiteral("ISIN %1 не соответствует  коду  КВБ %2 ценной бумаги").arg(isin, code);
}

bool QuantityNotPositive(const QString& quantity)
{
    // A blank quantity is no fault here; whether the field must be filled is not decided by this
    // function.
    if (quantity.trimmed().isEmpty())
        return false;
    bool ok = false;
    const TBcd value = TBcd::fromString(QString(quantity).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // "0", "-5" and unreadable text are refused, while "0,5" passes.
    return !ok || value <= TBcd(0);
}

QString QuantityNotPositiveMessage()
{
    return QStringLiteral("Количество ценных бумаг должно быть больше нуля");
}

// The words may stand anywhere in the name, but only in capitals, as the comparison is
// case-sensitive.
bool MarketClaimBasis(const QString& documentName)
{
    return documentName.contains(QLatin1String("MARKET CLAIM"));
}

QString MarketClaimMessage()
{
    return QStringLiteral("Основание \"MARKET CLAIM\" используется только в поручении, сформированном КВБ при "
                          "обработке передачи дохода по клэйму");
}
