#pragma once

#include "editing/frames/OrderDocBaseRules.h"

#include <QString>

// The rules of the lists a free-format message to a registrar carries
// (issuers, the registrar's registration documents, e-mail addresses and
// phones), apart from their widgets.

// "Введенное значение поля "<caption>" превышает максимально допустимые <n> символов.";
// empty when the value is not longer than maxLength.
QString FieldTooLongError(const QString& value, const QString& caption, int maxLength);

// Which of the two coding fields of an issuer row is closed: the organisation
// that assigned the code and the coding scheme exclude each other.
struct TIssuerCodingRule
{
    bool schemeDisabled = false; // an organisation is filled
    bool issuerDisabled = false; // a scheme is filled
};
TIssuerCodingRule IssuerCodingRule(const QString& organisation, const QString& scheme);

// The registration-document types of a registrar of the person type ("LEGL",
// "INDV" ...) in the dictionaries of the document's version; both values bound.
TBoundSql RegDocTypeLookup(const QString& registrarType, const QString& version);
// The caption of that lookup's dialog: by the person type, empty for an unknown one.
QString RegDocTypeDialogCaption(const QString& registrarType);
// The most registration documents a registrar of the type may have; 0: no limit.
int RegDocMaxEntries(const QString& registrarType);

// The phone types of the dictionaries of the document's version; the version bound.
TBoundSql PhoneTypeLookup(const QString& version);
