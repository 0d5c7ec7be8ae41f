#pragma once

#include <QString>

#include <optional>

// What the tax deduction change instruction reads of the reference data, every
// value bound: the groups of an account and a section, whose they are, and
// the securities by code and by ISIN.

// The account's type is in the group LORO or TRST.
bool AccountLoroOrTrust(const QString& account);
// The section of the account is of a type in the group LACPSUB.
bool SectionLacpsub(const QString& account, const QString& section);
// The person holds the account; the section of the account.
bool AccountOfPerson(const QString& person, const QString& account);
bool SectionOfPerson(const QString& person, const QString& section);

// A security as the page's lookups show it.
struct TTaxDeductionSecurity
{
    QString code;
    QString isin;
    // No longer serviced by the depository ("Снята с обслуживания").
    bool unserved = false;
};
std::optional<TTaxDeductionSecurity> SecurityByCode(const QString& code);
std::optional<TTaxDeductionSecurity> SecurityByIsin(const QString& isin);
// How many securities carry the ISIN.
int SecuritiesWithIsin(const QString& isin);
// A security has both the code and the ISIN.
bool SecurityCodeHasIsin(const QString& code, const QString& isin);
