#pragma once

#include "editing/frames/OrderDocBaseRules.h"

#include <QString>

// The rules of the free format message to a registrar over plain values:
// when the referenced document's number, the registrar's name, the account's
// fields and the registered person's fields are required, the texts of its
// checks, and its lookups.

// Any of the referenced document's number, date, time and name filled.
bool ReferencedDocFilled(const QString& number, const QString& date, const QString& time, const QString& name);

// The registrar described at all: its name or code, or a row in any of its
// three lists (registration documents, phones, e-mails).
bool RegistrarFilled(const QString& name, const QString& code, bool listHasRows);

// How the account's fields are checked.
struct TAccountChecks
{
    bool numberRequired = false;
    bool typeRequired = false;
    bool narrativeRequired = false;
    bool schemeDisabled = false;
    bool issuerDisabled = false;
};
// Any filled field makes the number and the type code required, the
// description too for type "13"; the issuing organisation and the coding
// scheme exclude each other (both filled: neither is closed).
TAccountChecks AccountChecks(const QString& number, const QString& issuer, const QString& scheme,
                             const QString& typeCode, const QString& narrative);

// Any of the registered person's identifier, its type and its date filled makes all three required.
bool AccountHolderFilled(const QString& identifier, const QString& type, const QString& date);

// "Таблица "<caption>" должна содержать хотя бы одну запись."
QString EmptyTableMessage(const QString& caption);
// "Регистратор не может являться физическим лицом."
QString IndividualRegistrarMessage();
// The person type a registrar must have.
inline const QString kLegalEntityType = QStringLiteral("LEGL");

// The account types ("ACCT") or identifier types ("IDTP") of the document's version, the version bound.
TBoundSql FreeFormatDictionarySql(const QString& dictionary, const QString& version);
