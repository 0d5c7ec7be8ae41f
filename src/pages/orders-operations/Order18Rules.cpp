/*
 * Judges the field values of the family 18 orders and supplies the Russian texts shown when a rule
 * fails. The functions are pure: they take plain strings, dates and flags, share no state and can
 * be called in whatever order. A caller reads its edits, passes in the values or whether they are
 * filled, and turns the answer into errors or into disabled and required fields. Tests and
 * messages come apart, so the caller pairs them, except for the termination date, whose test
 * returns its own text.
 */
#include "pages/orders-operations/Order18Rules.h"

bool Order18TextAllowed(const QString& text, const QString& allowed)
{
    // An empty text passes, so a blank field is no character error. Letter case counts: "ab1"
    // fails against kOrder18CodeChars at its first letter.
    for (const QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

QString Order18InvalidCharsMessage(const QString& caption)
{
    return QStringLiteral("В поле \"%1\" указаны недопустимые символы").arg(caption);
}

bool Order18PartiesEqual(const QString& party, const QString& counterparty)
{
    // Two empty values would compare equal below, so they are turned away first: fields not filled
    // in yet are no conflict.
    if (party.isEmpty() && counterparty.isEmpty())
        return false;
    return party.compare(counterparty, Qt::CaseInsensitive) == 0;
}

QString Order18PartiesEqualMessage()
{
    return QStringLiteral("Значения полей \"Депонент\" и \"Контрагент\" не должны совпадать");
}

QString Order18TerminationDateError(TOrder18Version version, const QDate& date, const QDate& today,
                                    bool terminated)
{
    const QString notBefore = QStringLiteral("Дата исполнения обязательства должна быть >= текущей даты");
    if (!date.isValid())
        return QString();
    // V1 ignores the flag: a past date fails even on termination, and a future one passes.
    if (version == TOrder18Version::V1)
        return date < today ? notBefore : QString();
    // From here the flag chooses the side. With today the 10th, the 9th fails without the flag and
    // the 11th fails with it, while the 10th passes both ways.
    if (date < today && !terminated)
        return notBefore;
    if (date > today && terminated)
        return QStringLiteral("Дата исполнения обязательства должна быть <= текущей даты");
    return QString();
}

bool Order18ContentPasses(TOrder18Version version, const QString& orderType, bool terminated, bool hasParams,
                          bool dateFilled)
{
    switch (version) {
    case TOrder18Version::V1:
    case TOrder18Version::V1854:
        return true;
    case TOrder18Version::V3:
    case TOrder18Version::V4:
        // V3, 18/4, no flag, no parameters but a date passes; the same values under V2 reach the
        // last line and fail. With the flag set, the date has no say.
        if (orderType == QLatin1String("18/4") || orderType == QLatin1String("18/5"))
            return terminated ? !hasParams : hasParams || dateFilled;
        break;
    case TOrder18Version::V2:
        break;
    }
    return terminated != hasParams;
}

QString Order18ContentMessage(TOrder18Version version)
{
    switch (version) {
    case TOrder18Version::V3:
        return QStringLiteral(
            "Должно быть заполнено либо поле \"Прекращение обязательства\", либо хотя бы одно из полей \"Ставка "
            "РЕПО\", \"Трешхолд в процентах\", \"Код корзины\", блок \"Обязательства по ценным бумагам\"");
    case TOrder18Version::V4:
        return QStringLiteral(
            "Должно быть заполнено поле \"Прекращение обязательства\" или поле \"Дата исполнения обязательства\", "
            "или хотя бы одно из полей \"Ставка РЕПО\", \"Код индикатора для плавающей ставки РЕПО\", \"Спрэд для "
            "плавающей ставки РЕПО\", \"Трешхолд в процентах\", \"Код корзины\", блок \"Обязательства по ценным "
            "бумагам\"");
    default:
        return QStringLiteral("Должно быть заполнено либо поле «Прекращение обязательства», либо хотя бы одно из "
                              "полей «Ставка РЕПО», «Трешхолд в процентах», «Код корзины»");
    }
}

TOrder18TerminationLock Order18TerminationLock(bool terminated, bool dateFilled)
{
    return {.dateDisabled = terminated, .flagLocked = dateFilled};
}

TOrder18RateChecks Order18RateChecks(TOrder18Version version, bool exposureFilled, bool repoFilled, bool baseFilled,
                                     bool spreadFilled)
{
    TOrder18RateChecks checks;
    if (version == TOrder18Version::V4) {
        // Either part of the floating rate closes the fixed one. If both kinds are filled, all
        // three fields come back disabled.
        checks.repoDisabled = baseFilled || spreadFilled;
        checks.indicatorDisabled = checks.spreadDisabled = repoFilled;
    } else if (version == TOrder18Version::V1854) {
        // An empty reference disables the five fields and asks for the date instead. With the
        // reference and a base given, the fixed rate is disabled while indicator, spread,
        // threshold and basket stay open.
        checks.dateRequired = !exposureFilled;
        checks.repoDisabled = !(!baseFilled && !spreadFilled && exposureFilled);
        checks.indicatorDisabled = checks.spreadDisabled = !(exposureFilled && !repoFilled);
        checks.thresholdDisabled = checks.basketDisabled = !exposureFilled;
    }
    return checks;
}

QString Order18NegativeThresholdMessage()
{
    return QStringLiteral(
        "Обязательное поле \"Трешхолд в процентах\" должно содержать только положительное число или нулевое "
        "значение");
}

QString Order18BasketWithListMessage()
{
    return QStringLiteral(
        "Запрещено одновременное заполнение поля «Код корзины» и блока «Обязательства по ценным бумагам»");
}

QString Order18IndicatorNotFoundMessage()
{
    return QStringLiteral("Значение поля \"Код индикатора для плавающей ставки РЕПО\" не найдено в справочнике");
}

QString Order18EmptyReferenceTerminatedMessage()
{
    return QStringLiteral(
        "Для пустого \"Референса обязательства\" недопустим признак \"Прекращение обязательства\"");
}

QString Order18TypeNotFoundWarning()
{
    return QStringLiteral("Значение не найдено в справочнике");
}

bool Order18Negative(const QString& number)
{
    QString text = number.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value < 0;
}

bool Order18PairIncomplete(const QString& first, const QString& second)
{
    return first.isEmpty() != second.isEmpty();
}

QString Order18PairMessage(const QString& firstCaption, const QString& secondCaption)
{
    // Both captions go into one arg call, so a "%2" inside the first would not be replaced by the
    // second.
    return QStringLiteral("Поля \"%1\" и \"%2\" должны быть одновременно заполнены, либо одновременно пустые")
        .arg(firstCaption, secondCaption);
}

TOrder18SideChecks Order18MarkingSideChecks(bool accountOrSectionFilled, bool identifierFilled)
{
    return {.identifierDisabled = accountOrSectionFilled,
            .accountDisabled = identifierFilled,
            .sectionDisabled = identifierFilled};
}

TOrder18SideChecks Order18ObligationSideChecks(bool accountFilled, bool sectionFilled)
{
    // The conditions cross over: a filled section asks for the account and a filled account for
    // the section. With both empty nothing is required.
    return {.accountRequired = sectionFilled, .sectionRequired = accountFilled};
}

TOrder18SideChecks Order18IdentifierSideChecks(bool accountFilled, bool identifierFilled)
{
    // With both empty the section alone is disabled; an account opens it and closes the
    // identifier; an identifier closes the other two.
    return {.identifierDisabled = accountFilled,
            .accountDisabled = identifierFilled,
            .sectionDisabled = !accountFilled || identifierFilled};
}

QString Order18SideCaption(bool party, const QString& label)
{
    return (party ? QStringLiteral("Сторона по обязательству: %1") : QStringLiteral("Контрагент по обязательству: %1"))
        .arg(label);
}

QString Order18YSameCodesMessage()
{
    return QStringLiteral("Значения полей \"Депонент\" и \"Контрагент\" не могут совпадать");
}

QString Order18DisabledMessage(const QString& caption)
{
    return QStringLiteral("Поле \"%1\" не должно быть заполнено").arg(caption);
}
