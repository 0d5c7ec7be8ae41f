/*
 * Answers the pledge questions with short parameterised queries, most of them reduced to whether a
 * matching rule row exists. Nothing is remembered between calls, so each answer reflects the
 * tables at that moment and usually costs a query.
 */
#include "editing/frames/EncumbranceRules.h"

#include "core/data/DBLib.h"

#include <QVariant>

namespace {

// The rules ask whether a row exists: one row is enough, however many match.
bool RowExists(const QString& sql, const QVariantList& values)
{
    // One empty value settles the answer as False without a query. Callers for whom False means
    // something else have to test their arguments themselves, as IsPledgeAllowedForSection does.
    for (const QVariant& value : values)
        if (value.toString().isEmpty())
            return false;
    // The queries select the constant 1, so a null result can only mean that no row matched. The
    // limit is appended here, so the text passed in must not end with one.
    return !GetParamValue(sql + QStringLiteral(" limit 1"), values).isNull();
}

} // namespace

QString GetAccountType(const QString& personCode, const QString& accountCode)
{
    if (personCode.isEmpty() || accountCode.isEmpty())
        return {};
    return GetParamValue(QStringLiteral("select account_type from accounts where person_code = :P0 and "
                                        "account_code = :P1 limit 1"),
                         {personCode, accountCode})
        .toString();
}

QString DepoAccountPrefix(const QString& sectionCode)
{
    // "AB12" gives "AB"; a code shorter than two characters is returned whole.
    return sectionCode.left(2);
}

bool IsPledgeAllowedInOrder(const QString& kind, const QString& orderType, const QString& accountType)
{
    // The same join as in IsPledgeAcceptedForAccount, narrowed by f_allow_in_order = 1, so a kind
    // allowed here is accepted there too, but not the other way round.
    return RowExists(QStringLiteral("select 1 from   pledge_accept_type p join   rmm_depo_acc_type_group r on "
                                    "p.type_group_code = r.type_group_code where   p.in_use = 'Y' and   "
                                    "r.in_use = 'Y' and   p.f_allow_in_order = 1 and   p.pledge_code = :P0 and   "
                                    "p.order_type_code = :P1 and   r.type_code = :P2"),
                     {kind, orderType, accountType});
}

bool IsPledgeAcceptedForAccount(const QString& kind, const QString& orderType, const QString& accountType)
{
    return RowExists(QStringLiteral("select 1 from   pledge_accept_type p join   rmm_depo_acc_type_group r on "
                                    "r.type_group_code = p.type_group_code where   p.in_use = 'Y' and   "
                                    "r.in_use = 'Y' and   p.pledge_code = :P0 and   p.order_type_code = :P1 and   "
                                    "r.type_code = :P2"),
                     {kind, orderType, accountType});
}

bool IsPledgeAllowedForSection(const QString& kind, const QString& accountType, const QString& sectionType)
{
    // This test cannot be left to RowExists: its False for an empty value would read below as "no
    // limits" and allow the kind.
    if (kind.isEmpty() || accountType.isEmpty() || sectionType.isEmpty())
        return false;
    const bool limited = RowExists(QStringLiteral("select 1 from pledge_limit where   in_use = 'Y' and   "
                                                  "depo_acc_type_code = :P0 and   upper(section_type_code) = "
                                                  "upper(:P1)"),
                                   {accountType, sectionType});
    // Limits work as a list of permitted kinds. If a pair has rows for kinds A and B, then C is
    // refused; if it has no rows at all, C is allowed.
    if (!limited)
        return true;
    return RowExists(QStringLiteral("select 1 from pledge_limit where   in_use = 'Y' and   depo_acc_type_code = :P0 "
                                    "and   upper(section_type_code) = upper(:P1) and pledge_code = :P2"),
                     {accountType, sectionType, kind});
}

bool IsPledgeAcceptedForBase(const QString& kind, const QString& orderType, const QString& bacoCode)
{
    return RowExists(QStringLiteral("select 1 from pledge_accept_code_base p where   p.in_use = 'Y' and   "
                                    "p.baco_code = :P0 and   p.order_type_code = :P1 and   p.pledge_code = :P2"),
                     {bacoCode, orderType, kind});
}
