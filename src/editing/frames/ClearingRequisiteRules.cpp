/*
 * Checks bank and depo requisites and returns the faults as a list of texts, each tied to the
 * field it concerns. Both rule sets start with the same tests of the depo codes and the bank code,
 * then add their own, and they collect errors instead of stopping at the first. The rules work on
 * plain value structures and know no controls. ReportRequisiteErrors is the link to the screen: it
 * maps fields to widgets through the caller's function and hands the errors to the order checker.
 */
#include "editing/frames/ClearingRequisiteRules.h"

#include "core/text/FormatText.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"

namespace {

// Capital letters and digits only: "ab12" fails where "AB12" passes.
const QString kDepoCodeChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kSwiftTextChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\"\r\n");

const QString kBicCaption = QStringLiteral("БИК/BIC Банка");
const QString kSwiftTextError =
    QStringLiteral("Поле \"%s\" должно содержать буквы английского алфавита от A до Z и от a до z, цифры от 0 до "
                   "9, специальные символы .,-()/’+”:?пробел");

bool IsBankCode(const QString& code, const QString& bik, const QString& bicPrefix)
{
    // A BIK must match in full. A BIC needs only its first eight characters, in either letter
    // case, so a longer code with a branch suffix is accepted too: "cbrfrummXXX" matches
    // "CBRFRUMM".
    return code == bik || code.startsWith(bicPrefix, Qt::CaseInsensitive);
}

bool AllIn(const QString& text, const QString& allowed)
{
    // An empty text passes, so the character checks built on this do not make a field required.
    for (const QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

// The shared part of both frames: the characters of the depo account and
// section codes and the bank code as a BIC or a BIK.
void AddCodeErrors(QList<TRequisiteError>& errors, const QString& depoAcc, const QString& section,
                   const QString& bicBik)
{
    if (!IsDepoCodeText(depoAcc))
        errors.append(
            {TRequisiteField::DepoAcc, QStringLiteral("В поле \"Номер счета депо\" указаны недопустимые символы")});
    if (!IsDepoCodeText(section))
        errors.append(
            {TRequisiteField::Section, QStringLiteral("В поле \"Раздел счета депо\" указаны недопустимые символы")});
    QString text;
    // On failure the call leaves a message pattern in text, and the field's caption is put into
    // it.
    if (!CheckBicOrBik(bicBik, text))
        errors.append({TRequisiteField::BicBik, FormatText(text, {kBicCaption})});
}

void AddSwiftTextError(QList<TRequisiteError>& errors, TRequisiteField field, const QString& value,
                       const QString& caption)
{
    if (!CheckSwiftText(value))
        errors.append({field, FormatText(kSwiftTextError, {caption})});
}

} // namespace

bool IsCentralBankBic(const QString& code)
{
    return IsBankCode(code, QStringLiteral("044501002"), QStringLiteral("CBRFRUMM"));
}

bool IsKvbBic(const QString& code)
{
    return IsBankCode(code, QStringLiteral("040000777"), QStringLiteral("TESKRUM0"));
}

bool IsDepoCodeText(const QString& text)
{
    return AllIn(text, kDepoCodeChars);
}

bool CheckSwiftText(const QString& text)
{
    return AllIn(text, kSwiftTextChars);
}

bool IsBespCorrAccount(const QString& bankAccount)
{
    return bankAccount.startsWith(QLatin1String("30101")) || bankAccount.startsWith(QLatin1String("30105"));
}

QString AccountCurrencyDigits(const QString& personalAccount)
{
    // Takes the sixth to eighth characters: "40702810..." gives "810". "000" gives an empty
    // result, as does an account of five characters or fewer, and callers take empty as nothing to
    // compare.
    const QString digits = personalAccount.mid(5, 3);
    return digits == QLatin1String("000") ? QString() : digits;
}

bool CurrencyMatchesAccountDigits(const QString& centralBankCode, const QString& digits)
{
    // Accounts carry 810 where the currency's code is 643, so "810" matches "643" and not "810";
    // other digits must be equal to the code, as "840" to "840".
    return centralBankCode == (digits == QLatin1String("810") ? QStringLiteral("643") : digits);
}

bool NeedsOwnCode(const TClearingValues& values)
{
    return values.destination == QLatin1String("14") && IsCentralBankBic(values.bicBik);
}

QList<TRequisiteError> ClearingRequisiteErrors(const TClearingValues& v)
{
    QList<TRequisiteError> errors;
    AddCodeErrors(errors, v.depoAcc, v.section, v.bicBik);

    const bool centralBank = IsCentralBankBic(v.bicBik);
    // Nine characters mean a BIK. A BIC is longer or shorter, so with one the account is checked
    // only when it is the central bank's.
    if (v.bicBik.size() == 9 || centralBank) {
        // The settlement account at the bank: length and digits; the BIK's
        // last digits belong to correspondent accounts only.
        QString text;
        if (!CheckAccountNumber(v.bicBik, v.bankAcc, 1, text, false))
            errors.append({TRequisiteField::BankAcc, text});
    }

    AddSwiftTextError(errors, TRequisiteField::BankName, v.bankName, QStringLiteral("Наименование банка"));
    // For the two banks named here the owner's name and address are not tested for characters; the
    // bank's name above is tested in either case.
    if (!centralBank && !IsKvbBic(v.bicBik)) {
        AddSwiftTextError(errors, TRequisiteField::OwnerName, v.ownerName,
                          QStringLiteral("Владелец банковского счёта, наименование"));
        AddSwiftTextError(errors, TRequisiteField::OwnerAddress, v.ownerAddress,
                          QStringLiteral("Владелец банковского счёта, адрес"));
    }

    if (!v.clrClientWithLaw)
        errors.append({TRequisiteField::ClrClient, QStringLiteral("Клиент не является клиентом участника клиринга")});

    // These rules hold only for destination "14" at the central bank. There bankAcc is tested as a
    // correspondent account by its first five digits, on top of the length and digit check above.
    if (NeedsOwnCode(v)) {
        // Participant codes are one whatever their letter case.
        if (v.ownerCode.compare(v.ownCode, Qt::CaseInsensitive) != 0)
            errors.append({TRequisiteField::OwnerCode,
                           FormatText(QStringLiteral("Код владельца \"%s\" не соответствует участнику клиринга \"%s\""),
                                      {v.ownerCode, v.ownCode})});
        if (!IsBespCorrAccount(v.bankAcc))
            errors.append(
                {TRequisiteField::BankAcc,
                 QStringLiteral("Неверно указан корреспондирующий счет для расчетов DVP через БЭСП ") + v.bankAcc});
        const QString digits = AccountCurrencyDigits(v.personalAcc);
        // The comparison needs a currency that was found and digits that name one; otherwise it is
        // left out. With "810" in the personal account the code "643" passes, while "840" is
        // reported.
        if (v.currencyFound && !digits.isEmpty() && !CurrencyMatchesAccountDigits(v.centralBankCode, digits))
            errors.append(
                {TRequisiteField::Currency, QStringLiteral("Указанная валюта не соответствует валюте счета.")});
    }

    // The error names no field, so ReportRequisiteErrors passes it on without a control.
    if (v.destination == QLatin1String("17") && !IsKvbBic(v.bicBik))
        errors.append({TRequisiteField::None, QStringLiteral("Для 17 назначения допустим только БИК КВБ")});
    return errors;
}

QList<TRequisiteError> DeregistrationRequisiteErrors(const TDeregistrationValues& v)
{
    QList<TRequisiteError> errors;
    AddCodeErrors(errors, v.depoAcc, v.section, v.bicBik);
    // The account number makes the other three fields necessary. Without it they may stay empty as
    // far as these rules go, and only the shared code checks above apply.
    if (!v.bankAcc.isEmpty()) {
        if (v.currency.isEmpty())
            errors.append({TRequisiteField::Currency,
                           QStringLiteral("Поле \"Код валюты\" должно быть заполнено, если указан номер удаляемого "
                                          "банковского счета")});
        if (v.bicBik.isEmpty())
            errors.append({TRequisiteField::BicBik,
                           QStringLiteral("Поле \"БИК/BIC\" должно быть заполнено, если указан номер удаляемого "
                                          "банковского счета")});
        if (v.depoAcc.isEmpty())
            errors.append({TRequisiteField::DepoAcc,
                           QStringLiteral("Поле \"Номер счета депо\" должно быть заполнено, если указан номер "
                                          "удаляемого банковского счета")});
    }
    return errors;
}

bool ReportRequisiteErrors(const QList<TRequisiteError>& errors,
                           const std::function<QWidget*(TRequisiteField)>& controlOf)
{
    // controlOf is asked only for errors that name a field, so it needs no answer for None. It
    // must hold a callable as soon as one error does name a field, since calling an empty
    // std::function throws.
    for (const TRequisiteError& error : errors)
        OrderSyntaxChecker().AddErrorInList(etError, error.text, kNoPage,
                                            error.field == TRequisiteField::None ? nullptr : controlOf(error.field));
    // The result speaks for the given list alone, not for errors the checker already held.
    return errors.isEmpty();
}
