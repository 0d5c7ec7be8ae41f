/*
 * Decides which package fields are required and which entries are wrong, working on plain texts
 * without touching a control. PackRequirements derives the demands from what is filled, and
 * PackInfoErrors lists what is broken. Neither calls the other, so a change to the rules on filled
 * fields has to be made in both. The results depend on the arguments and the constant captions
 * alone.
 */
#include "editing/frames/DealPackRules.h"

#include "editing/checks/CheckMessages.h"

const QString kPackNumCaption = QStringLiteral("Пакет №");
const QString kOrderCountPackCaption = QStringLiteral("Количество поручений депо в пакете");
const QString kOrderNumPackCaption = QStringLiteral("Порядковый номер поручения в пакете");

namespace {

QString InvalidCharsText(const QString& caption)
{
    return QStringLiteral("Поле \"") + caption + QStringLiteral("\" содержит недопустимые символы");
}

// The text as an integer of digits only; ok false for anything else (a sign,
// a blank, a letter, a number too long to hold).
qint64 AsInteger(const QString& text, bool& ok)
{
    ok = !text.isEmpty();
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            ok = false;
    if (!ok)
        return 0;
    // Digits alone can still overflow: 20 nines do not fit in 64 bits, toLongLong clears ok, and
    // the caller reports invalid characters.
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

bool IsDigitsAndCapitals(const QString& text)
{
    // Characters compare by code, so lower case letters fail, and so does a Cyrillic А that looks
    // like the Latin one.
    for (QChar ch : text)
        if (!((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))))
            return false;
    return true;
}

bool IsDealDateAfterToday(const QDate& dealDate, const QDate& today)
{
    return dealDate.isValid() && dealDate > today;
}

TPackRequirements PackRequirements(const QString& packNum, const QString& count)
{
    TPackRequirements r;
    // With packNum "A1" and no count, both are required while the order number is disabled; adding
    // count "3" makes the number required and enabled.
    r.packNumRequired = r.countRequired = !packNum.isEmpty() || !count.isEmpty();
    r.numberRequired = !count.isEmpty();
    r.numberDisabled = count.isEmpty();
    return r;
}

QList<TPackError> PackInfoErrors(const TPackValues& v)
{
    QList<TPackError> errors;
    // The declared flags keep one gap from being reported twice. With just number "2" filled, both
    // the package number and the count are reported missing; a lone package number demands the
    // count but not the order number.
    if (!v.packNumRequiredDeclared && v.packNum.isEmpty() && (!v.number.isEmpty() || !v.count.isEmpty()))
        errors.append({TPackField::PackNum, RequiredFieldMessage(kPackNumCaption)});
    if (!v.countRequiredDeclared && v.count.isEmpty() && (!v.packNum.isEmpty() || !v.number.isEmpty()))
        errors.append({TPackField::Count, RequiredFieldMessage(kOrderCountPackCaption)});
    if (!v.numberRequiredDeclared && v.number.isEmpty() && !v.count.isEmpty())
        errors.append({TPackField::Number, RequiredFieldMessage(kOrderNumPackCaption)});

    if (!IsDigitsAndCapitals(v.packNum))
        errors.append({TPackField::PackNum, InvalidCharsText(kPackNumCaption)});

    bool countOk = false;
    qint64 count = 0;
    if (!v.count.isEmpty()) {
        count = AsInteger(v.count, countOk);
        if (!countOk)
            errors.append({TPackField::Count, InvalidCharsText(kOrderCountPackCaption)});
        else if (count <= 1)
            errors.append(
                {TPackField::Count, QStringLiteral("Количество поручений депо в пакете должно быть больше 1")});
    }
    bool numberOk = false;
    qint64 number = 0;
    if (!v.number.isEmpty()) {
        number = AsInteger(v.number, numberOk);
        if (!numberOk)
            errors.append({TPackField::Number, InvalidCharsText(kOrderNumPackCaption)});
        else if (number < 1)
            errors.append({TPackField::Number, QStringLiteral("Порядковый номер поручения в пакете "
                                                              "должен быть больше или равен 1")});
    }
    // The two are compared after each has passed its own check, so a bad value does not bring a
    // second message. Count 3 with number 4 fails, and the error goes to the count field; number 1
    // always fits, as count is at least 2 here.
    if (countOk && numberOk && count > 1 && number > 1 && number > count)
        errors.append({TPackField::Count, QStringLiteral("Порядковый номер поручения в пакете не может быть больше "
                                                         "количества поручений депо в пакете")});
    return errors;
}
