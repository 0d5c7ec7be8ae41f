/*
 * Holds the checks, limits, questions and lookup statements of order 94 as free functions over
 * plain values. None of them keeps state or touches a widget or a query: a check answers with a
 * flag, an enum or a pair of limits, and the message functions supply separate Russian texts. The
 * two lookup functions build SQL step by step, adding a condition together with its bound value,
 * so the numbering of the parameters and the order of the values stay in step.
 */
#include "pages/orders-accounts/Order94Rules.h"

// Stops at the first character outside the set; an empty text passes, so emptiness has to be
// tested elsewhere.
bool Order94TextAllowed(const QString& text)
{
    for (const QChar c : text)
        if (!kOrder94AllowedChars.contains(c))
            return false;
    return true;
}

QString Order94InvalidCharsMessage(const QString& caption)
{
    return QStringLiteral("В поле \"%1\" указаны недопустимые символы").arg(caption);
}

TOrder94AccountCheck Order94AccountCheck(bool allAccounts)
{
    return allAccounts ? TOrder94AccountCheck::MustStayEmpty : TOrder94AccountCheck::Required;
}

TOrder94SectionLimits Order94SectionLimits(bool allSections)
{
    // The pair is {minEntries, maxEntries}. With the flag cleared the result is {1, 0}: the 0 sits
    // beside a minimum of one row, so it cannot be read as "no rows"; a forbidden list is marked
    // by -1.
    return allSections ? TOrder94SectionLimits{0, -1} : TOrder94SectionLimits{1, 0};
}

bool Order94AskBeforeClearingSections(bool flagSet, bool editing, int sectionRows)
{
    return flagSet && editing && sectionRows > 0;
}

bool Order94AccountTypeAllowed(bool allAccounts, const QString& account, const QString& typeGroup)
{
    // A blank account is let through whatever its type group, because its absence is a matter for
    // Order94AccountCheck and not for the type.
    if (allAccounts || account.trimmed().isEmpty())
        return true;
    return typeGroup == QLatin1String("PASS");
}

QString Order94ClearSectionsQuestion()
{
    return QStringLiteral("Будут удалены все типы разделов\r\nПродолжить?");
}

QString Order94RepeatedAccountMessage(const QString& account)
{
    return QStringLiteral("Номер счета депо \"%1\" повторяется в поручении").arg(account);
}

QString Order94RepeatedFlagMessage(const QString& flagCaption)
{
    return QStringLiteral("Запрещена повторная установка флага \"%1\" в поручении").arg(flagCaption);
}

QString Order94AccountTypeMessage(const QString& account)
{
    return QStringLiteral("Тип счета депо %1 недопустим для 94 операции").arg(account);
}

QString Order94SectionsWithAllMessage(const QString& flagCaption)
{
    return QStringLiteral("При установке признака \"%1\" типы разделов не должны быть заполнены").arg(flagCaption);
}

QString Order94RepeatedSectionMessage(const QString& sectionType)
{
    return QStringLiteral("Тип раздела \"%1\" повторяется в поручении").arg(sectionType);
}

TOrder94Lookup Order94AccountLookup(const QString& depositor)
{
    TOrder94Lookup lookup;
    lookup.sql = QStringLiteral("select\r\n  accounts.account_type,\r\n  accounts.account_code,\r\n"
                                "  account_types.description\r\nfrom\r\n  accounts\r\n"
                                "  join account_types on account_types.account_type = accounts.account_type\r\n"
                                "  join rmm_depo_acc_type_group on rmm_depo_acc_type_group.type_code = "
                                "account_types.account_type\r\nwhere\r\n"
                                "  rmm_depo_acc_type_group.type_group_code = 'PASS'");
    // Without a depositor the statement has no :p0, so it must leave with an empty value list.
    if (depositor.isEmpty()) {
        lookup.caption = QStringLiteral("Счета");
        return lookup;
    }
    lookup.sql += QStringLiteral("\r\n  and accounts.person_code = :p0");
    lookup.values = {depositor};
    lookup.caption = QStringLiteral("Счета депонента %1").arg(depositor);
    return lookup;
}

TOrder94Lookup Order94SectionTypeLookup(const QString& depositor, const QString& account, bool allAccounts)
{
    TOrder94Lookup lookup;
    // Grouping by section type gives one row per type, which is why the description goes through
    // max(). The neutral 1 = 1 lets either condition below start with "and".
    lookup.sql = QStringLiteral("select\r\n  sections.section_type,\r\n  max(section_types.description) as "
                                "description\r\nfrom\r\n  sections\r\n  left join section_types on "
                                "sections.section_type = section_types.section_type\r\nwhere\r\n  1 = 1\r\n");
    lookup.caption = QStringLiteral("Разделы");
    if (!depositor.isEmpty()) {
        // The parameter number is the count of values so far, so it must be read before push_back.
        // With both filters the account is :p1; with the account alone it is :p0.
        lookup.sql += QStringLiteral("  and sections.person_code = :p%1\r\n").arg(lookup.values.size());
        lookup.values.push_back(depositor);
        lookup.caption += QStringLiteral(" депонента %1").arg(depositor);
    }
    if (!account.isEmpty() && !allAccounts) {
        lookup.sql += QStringLiteral("  and sections.account_code = :p%1\r\n").arg(lookup.values.size());
        lookup.values.push_back(account);
        lookup.caption += QStringLiteral(" на счёте %1").arg(account);
    }
    lookup.sql += QStringLiteral("group by\r\n  sections.section_type\r\norder by\r\n  sections.section_type");
    return lookup;
}
