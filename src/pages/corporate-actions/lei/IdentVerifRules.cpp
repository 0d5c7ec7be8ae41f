/*
 * Turns plain strings into decisions for the LEI request page: the registration document a country
 * calls for, and whether a phone number and a recipient code have the right form. Nothing here
 * touches the database or the controls, so the page reads the values, calls these functions and
 * shows the texts they return.
 */
#include "pages/corporate-actions/lei/IdentVerifRules.h"

#include <QRegularExpression>

TRegistrationDocument RegistrationDocumentOf(const QString& country)
{
    // The code is trimmed before comparing, so " ru " gives the OGRN too; an empty country falls
    // through to ARNU.
    if (country.trimmed().compare(QLatin1String("RU"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("OGRN"), QStringLiteral("ogrn_code")};
    return {QStringLiteral("ARNU"), QStringLiteral("registr_c")};
}

bool PhoneNumberValid(const QString& phone)
{
    // "+7-495-1234567" matches, while "+7495-1234567" fails on four digits before the first dash.
    // Empty text fails as well, so the caller skips phones left blank.
    static const QRegularExpression pattern(QStringLiteral("^\\+[0-9]{1,3}-[0-9()+\\-]{1,30}$"));
    return pattern.match(phone).hasMatch();
}

QString PhoneNumberMessage()
{
    return QStringLiteral("Номер не соответствует формату +код страны, не более 3-х цифровых символов–остальная часть "
                          "номера без пробелов, не более 30 символов из набора 0123456789()+\\-");
}

QString PhoneNumberHint()
{
    return QStringLiteral("Номер указывается в формате: +код страны (не более 3 цифр)-остальная часть номера "
                          "(не более 30 символов из набора 0123456789()+-, без пробелов).\n"
                          "Например: +7-495-1234567, +7-(495)-123-45-67, +44-20-71234567");
}

bool RecipientLengthWrong(const QString& recipient)
{
    // An empty recipient has length 0 and so counts as wrong too.
    return recipient.size() != 12;
}

QString RecipientLengthMessage()
{
    return QStringLiteral("Некорректно введен получатель распоряжения");
}

QString RecipientDiffersMessage()
{
    return QStringLiteral("Получатель на рег. Форме не соответствует получателю на форме распоряжения");
}

QString RegistrationNumberDiffersMessage()
{
    return QStringLiteral("В поле  «ОГРН/ Номер Гос. регистрации» установлено значение не соответствующее значению в "
                          "анкете инициатора");
}
