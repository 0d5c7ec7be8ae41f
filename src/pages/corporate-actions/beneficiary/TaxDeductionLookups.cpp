/*
 * Answers the tax deduction page's questions about accounts, sections and securities, each with
 * one statement and no state kept between calls. The yes-or-no functions count matching rows and
 * compare the count with zero, while the two security searches share one query and differ only in
 * its condition. Values are bound by position, so the order of the list must follow :P0 and :P1.
 */
#include "pages/corporate-actions/beneficiary/TaxDeductionLookups.h"

#include "core/data/DBLib.h"

namespace {

// A result that is null or not a number becomes 0 through toInt, so the callers read it as "no
// such row".
int Count_TaxDeductionLookups(const QString& sql, const QVariantList& values)
{
    return GetParamValue(sql, values).toInt();
}

// The condition is joined into the statement as text, so callers pass fixed text with :P0 and
// leave the value to binding.
std::optional<TTaxDeductionSecurity> Security_TaxDeductionLookups(const QString& condition, const QString& value)
{
    // The ordering makes the choice repeatable when several securities share an ISIN: of the codes
    // A1 and B2, A1 is returned. SecuritiesWithIsin tells whether there was more than one.
    const QVariantList row = GetParamRecord(QStringLiteral("select security_c, isin_code, isactive from securities where ")
                                                + condition + QStringLiteral(" order by security_c limit 1"),
                                            {value})
                                 .toList();
    if (row.isEmpty() || row.value(0).isNull())
        return std::nullopt;
    TTaxDeductionSecurity security;
    security.code = row.value(0).toString().trimmed();
    security.isin = row.value(1).toString().trimmed();
    // Anything but "Y" counts as unserved, a null flag included.
    security.unserved = row.value(2).toString().trimmed() != QLatin1String("Y");
    return security;
}

} // namespace

bool AccountLoroOrTrust(const QString& account)
{
    // An empty account is answered false without a query.
    return !account.isEmpty()
           && Count_TaxDeductionLookups(
                  QStringLiteral("select count(*) from accounts a join rmm_depo_acc_type_group g "
                                 "on a.account_type = g.type_code where a.account_code = :P0 "
                                 "and g.type_group_code in ('LORO', 'TRST')"),
                  {account})
                  > 0;
}

bool SectionLacpsub(const QString& account, const QString& section)
{
    // The section is bound first and the account second, the reverse of the parameters. Only the
    // section is tested for being empty.
    return !section.isEmpty()
           && Count_TaxDeductionLookups(
                  QStringLiteral("select count(*) from sections s join rmm_sec_type_group g "
                                 "on s.section_type = g.type_code where s.section_code = :P0 "
                                 "and s.account_code = :P1 and g.type_group_code = 'LACPSUB'"),
                  {section, account})
                  > 0;
}

bool AccountOfPerson(const QString& person, const QString& account)
{
    return Count_TaxDeductionLookups(
               QStringLiteral("select count(*) from accounts where person_code = :P0 and account_code = :P1"),
               {person, account})
           > 0;
}

bool SectionOfPerson(const QString& person, const QString& section)
{
    return Count_TaxDeductionLookups(
               QStringLiteral("select count(*) from sections where person_code = :P0 and section_code = :P1"),
               {person, section})
           > 0;
}

std::optional<TTaxDeductionSecurity> SecurityByCode(const QString& code)
{
    return Security_TaxDeductionLookups(QStringLiteral("security_c = :P0"), code);
}

std::optional<TTaxDeductionSecurity> SecurityByIsin(const QString& isin)
{
    return Security_TaxDeductionLookups(QStringLiteral("isin_code = :P0"), isin);
}

int SecuritiesWithIsin(const QString& isin)
{
    return Count_TaxDeductionLookups(QStringLiteral("select count(*) from securities where isin_code = :P0"), {isin});
}

bool SecurityCodeHasIsin(const QString& code, const QString& isin)
{
    return Count_TaxDeductionLookups(
               QStringLiteral("select count(*) from securities where security_c = :P0 and isin_code = :P1"),
               {code, isin})
           > 0;
}
