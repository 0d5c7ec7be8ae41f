/*
 * Decides, from plain strings and without touching any control or dataset, what a fund-unit
 * request and its owners may contain. The page and the owner editor pass in codes and get back a
 * rule, a text, a character set or the SQL for the names. No state is kept between calls, and
 * codes are compared exactly, so callers trim them beforehand.
 */
#include "pages/orders-operations/FundUnitRequestRules.h"


#include <algorithm>

TRequestTypes RequestTypesOf(const QString& orderType)
{
    // Values come first and texts second, as in the struct, and entries match by position.
    if (orderType == QLatin1String("35/2"))
        return {{QStringLiteral("SINGLE_BUY"), QStringLiteral("MULTI_BUY")},
                {QStringLiteral("однократное приобретение"), QStringLiteral("многократное приобретение")}};
    if (orderType == QLatin1String("36/2"))
        return {{QStringLiteral("REDEMPTION")}, {QStringLiteral("погашение")}};
    if (orderType == QLatin1String("36/35"))
        return {{QStringLiteral("EXCHANGE")}, {QStringLiteral("обмен")}};
    return {};
}

TRequestFieldRule AccountBalanceRule(const QString& orderType)
{
    return orderType == QLatin1String("36/2") ? TRequestFieldRule::Required : TRequestFieldRule::Disabled;
}

TRequestFieldRule AttachmentsRule(const QString& attachments)
{
    return attachments == QLatin1String("Y") ? TRequestFieldRule::Required : TRequestFieldRule::Disabled;
}

QString OwnerMissingMessage()
{
    return QStringLiteral("Необходимо указать владельца/приобретателя паев");
}

// Presence is tested, not the amount: for 35/2 with MULTI_BUY, "10" and even "0" count as given,
// while blanks do not.
bool MultiBuyQuantityGiven(const QString& orderType, const QString& requestType, const QString& quantity)
{
    return orderType == QLatin1String("35/2") && requestType == QLatin1String("MULTI_BUY")
        && !quantity.trimmed().isEmpty();
}

QString MultiBuyQuantityMessage()
{
    return QStringLiteral("Не допустимо указание количества приобретаемых паев при многократном приобретении");
}

// A change in one code is enough, since a single query reads the names for both.
bool FundNamesStale(const QString& lastSecurity, const QString& lastExchange, const QString& security,
                    const QString& exchange)
{
    return lastSecurity != security || lastExchange != exchange;
}

QString FundNamesSql()
{
    // The order's row anchors the left joins, so an unknown or empty security code still returns a
    // row, with null names. Issuers and securities are joined twice, once per code.
    return QStringLiteral("select\r\n  o.DOC_ID,\r\n  i.name as management_company,\r\n  s.pif_name as invest_fund,\r\n"
                          "  exch_i.name as exch_management_company,\r\n  exch_s.pif_name as exch_invest_fund\r\nfrom\r\n"
                          "  orders o\r\n  left join securities s on s.SECURITY_C = :P1\r\n"
                          "  left join Issuers i on s.issuer_code = i.person_code\r\n"
                          "  left join securities exch_s on exch_s.SECURITY_C = :P2\r\n"
                          "  left join Issuers exch_i on exch_s.issuer_code = exch_i.person_code\r\nwhere\r\n"
                          "  o.DOC_ID = :P0");
}

bool OwnerNeedsBirthAndTaxStatus(const QString& personType)
{
    return personType == kNaturalPerson;
}

// Everything but "I", an empty type included, is treated as a legal entity; the dialog caption
// follows the same split, so the two agree.
QString OwnerDocumentPersonType(const QString& personType)
{
    return personType == kNaturalPerson ? QStringLiteral("INDV") : QStringLiteral("LEGL");
}

QString OwnerDocumentDialogCaption(const QString& personType)
{
    return personType == kNaturalPerson ? QStringLiteral("Типы документов, удостоверяющих личность физического лица")
                                        : QStringLiteral("Типы документов о регистрации юридического лица");
}

QString PersonTypeText(const QString& personType)
{
    if (personType == QLatin1String("J"))
        return QStringLiteral("Юр. лицо");
    if (personType == kNaturalPerson)
        return QStringLiteral("Физ. лицо");
    // Unlike the document rules, an unknown code is shown as blank rather than as a legal entity.
    return QString();
}

QString TaxStatusText(const QString& taxStatus)
{
    if (taxStatus == QLatin1String("1"))
        return QStringLiteral("налоговый резидент");
    if (taxStatus == QLatin1String("2"))
        return QStringLiteral("налоговый нерезидент");
    return QString();
}

QString DocumentTypeChars()
{
    // Both letter cases are listed because the membership test is case-sensitive; line breaks are
    // allowed as well.
    return QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");
}

QString DigitChars()
{
    return QStringLiteral("0123456789");
}

bool CharsAllowed(const QString& text, const QString& allowed)
{
    // Empty text passes, so a missing value has to be caught by a required check. With DigitChars,
    // "0440" passes and "04 40" fails on the space.
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return allowed.contains(c); });
}

QString InvalidCharsMessage(const QString& caption)
{
    return QStringLiteral("В поле \"%1\" указаны недопустимые символы").arg(caption);
}
