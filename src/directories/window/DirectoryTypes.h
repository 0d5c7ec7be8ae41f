#pragma once

#include <QString>

// The directories of the workstation, in the order their ordinals are stored
// and carried (the main window's directory commands carry the ordinal as
// their tag).
enum TDirectoryType {
    dtNone,
    dtSecurities,
    dtCountries,
    dtCurrencies,
    dtRegions,
    dtDeponents,
    dtAccounts,
    dtSections,
    dtBases,
    dtClients,
    dtEntrustors,
    dtKRVHSections,
    dtPeriods,
    dtOwnSections,
    dtContragents,
    dtTrztAgreement,
    dtTrztContragents,
    dtKVB_BankProps,
    dtBankProps,
    dtTransform,
    dtRegistrators,
    dtIssuers,
    dtContragentAccounts,
    dtSecurityRegistrator,
    dtTranzitContragents,
    dtOwnerList,
    dtDistributionCenters,
    dtXSDTemplates,
    dtRpzClients,
    dtPayOrderAccounts,
    dtIntermediaries,
};

constexpr int DirectoryTypeCount = dtIntermediaries + 1;

// How a parent filter value is written into the filter text: quoted or bare.
enum TValType { vtString, vtInteger };

// The type's name without "dt": the key of its dictionary right. Empty for an
// ordinal outside the types.
QString DirectoryTypeToStr(TDirectoryType type);
// The type's own name with "dt" ("dtAccounts"): the section of its window layout.
QString DirectoryTypeName(TDirectoryType type);
