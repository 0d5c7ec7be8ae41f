#pragma once

#include <QDate>
#include <QString>

// What the owner questionnaires decide, over the values of one owner row.

// The taxpayer status of a tax non-resident; every other status is a resident's.
inline constexpr const char* kTaxNonResident = "2";
bool IsTaxNonResident(const QString& taxCategory);

// Whether the receiver of correspondence, its country and its postal address
// are all required: as soon as one of the three holds text. The postcode
// alone asks for nothing.
bool CorrespondenceRequired(const QString& receiver, const QString& postCountry, const QString& postAddress);

// The issuer's tax type (zq_tax_type) an owner should hold: a natural person
// "6" as a non-resident and "5" otherwise; a legal entity "2" as a
// non-resident, and as a resident "1" unless it already holds "1" or "7".
QString OwnerTaxType(bool legalEntity, bool nonResident, const QString& current);

// The kind of the owner's registration documents: "LEGL" or "INDV" from the
// owner kind (for "INDV" the kind of natural person), "MIXD" for anything else.
QString OwnerRegDocType(const QString& personType, const QString& individualType);

// The country the tax residency is judged by: the registration country of an
// owner that is not "INDV", the citizenship of one that is.
QString ResidencyCountry(const QString& personType, const QString& regCountry, const QString& nationality);
// The residency error of the owner, or an empty text: a resident of another
// country than "RU", or a non-resident of "RU" whose non-resident type is not "00".
QString TaxResidencyError(const QString& taxCategory, const QString& country, const QString& nonresidentType);

// The error of a date of birth against today, or an empty text: a date after
// today, or before today less 1200 months (that day itself passes). An
// invalid (empty) date has none.
QString BirthDateError(const QDate& birthday, const QDate& today);

// The short name the full name gives: the legal forms abbreviated for a legal
// entity, the full name as it is for a natural person.
QString DerivedShortName(bool legalEntity, const QString& fullName);
// Whether the short name still follows the full name: it is empty or equals
// what the full name gives.
bool ShortNameFollowsName(bool legalEntity, const QString& shortName, const QString& fullName);
