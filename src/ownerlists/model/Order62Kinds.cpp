/*
 * Translates the enumerations of an owner list to and from their stored codes. Register list
 * categories share one table with their captions, while destinations use an array indexed by the
 * enumeration value. The parsers differ in strictness: category texts match in any case, a
 * destination only exactly, and a bad shareholder category throws instead of giving an unknown
 * value.
 */
#include "ownerlists/model/Order62Kinds.h"

#include "core/Exceptions.h"

namespace {

struct TCategoryText
{
    TRegisterListCategory category;
    const char* code;
    const char* caption;
};

// rlcUnknown has no row here, so converting it to text runs through the loop and ends in the empty
// string.
const TCategoryText kCategories[] = {
    {rlcAdd, "ADD", "Дораскрытие нераскрытого остатка"},
    {rlcReplace, "REP", "Замена"},
    {rlcChange, "CHN", "Изменение данных"},
    {rlcDelete, "DEL", "Удаление"},
};

// Indexed by TO62Destination, so the order must follow the enumeration: o62dChange is 2 and gives
// "AMND".
const char* const kDestinations[] = {"", "NEWM", "AMND", "REPL"};

} // namespace

TRegisterListCategory StrToRegisterListCategory(const QString& text)
{
    for (const TCategoryText& c : kCategories)
        if (text.compare(QLatin1String(c.code), Qt::CaseInsensitive) == 0)
            return c.category;
    return rlcUnknown;
}

QString RegisterListCategoryToStr(TRegisterListCategory category)
{
    for (const TCategoryText& c : kCategories)
        if (c.category == category)
            return QLatin1String(c.code);
    return QString();
}

TShareholderCategory StrToShareholderCategory(const QString& text)
{
    if (text.compare(QLatin1String("DEL"), Qt::CaseInsensitive) == 0)
        return scDel;
    if (text.compare(QLatin1String("ADD"), Qt::CaseInsensitive) == 0)
        return scAdd;
    throw Exception(QStringLiteral("StrToShareholderCategory, неправильное значение [%1]").arg(text));
}

QString ShareholderCategoryToStr(TShareholderCategory category)
{
    return category == scDel ? QStringLiteral("DEL") : QStringLiteral("ADD");
}

QString DestinationToStr(TO62Destination destination)
{
    return QLatin1String(kDestinations[destination]);
}

TO62Destination StrToDestination(const QString& text)
{
    for (int i = o62dNew; i <= o62dReplace; ++i)
        if (text == QLatin1String(kDestinations[i]))
            return TO62Destination(i);
    return o62dUnknown;
}

QString GetRegisterListCaption(TO62Destination destination, const QString& categoryCode)
{
    if (destination == o62dNew || destination == o62dReplace)
        return QStringLiteral("Список владельцев ценных бумаг");
    // Unlike StrToRegisterListCategory this comparison is case-sensitive: "ADD" gets its caption,
    // "add" comes back as "add".
    for (const TCategoryText& c : kCategories)
        if (categoryCode == QLatin1String(c.code))
            return QString::fromUtf8(c.caption);
    return categoryCode;
}
