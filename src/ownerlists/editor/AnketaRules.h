#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What the questionnaire frames of an owner-list shareholder decide, over the
// values of his row. The residency and date-of-birth rules are the owner
// questionnaires' own (directories/items/OwnerAnketRules.h).

// The kinds of natural person ("individual_type"), in the order the list shows them.
struct TIndividualType
{
    const char* code;
    const char* name;
};
const QList<TIndividualType>& IndividualTypes();
// The name of a kind of natural person; empty for any other code.
QString IndividualTypeName(const QString& code);

// The kind of the person of a row: individual_or_entity, "MIXD" for a
// natural person ("INDV") whose individual_type is filled with another kind.
QString OwnerListPersonKind(const QString& individualOrEntity, const QString& individualType);
// The kind of the registration-document list for a person kind: "LEGL",
// "INDV", "MIXD" for anything else.
QString OwnerListRegDocType(const QString& personKind);

// A text as an XML character-data section that stays well formed whatever it
// holds: a "]]>" inside splits the section.
QString CDataSection(const QString& text);

// One registration document of the shareholder, as the additional
// information reads it.
struct TAnketaRegDoc
{
    QString type;
    QString number;
    QString org;
    QString date;
    bool legalEntityType = false; // a type of the depository's "LEGL" dictionary
};

// The additional information a transit document's shareholder gets: a name
// longer than 255 characters is told, and a natural person of another kind
// than "INDV", or one holding a legal entity's document, is told with that
// document (the first one of a legal entity's type, else the last one, none
// without documents). Empty when neither applies.
QString AnketaAddInfoText(const QString& shDtlCode, const QString& name, const QString& individualOrEntity,
                          const QString& individualType, const QList<TAnketaRegDoc>& docs);

// Whether a newly chosen kind of natural person must be asked about: only a
// change to "INDV" from another stored kind, while the documents include a
// legal entity's type.
bool IndividualTypeChangeNeedsQuestion(const QString& storedType, const QString& newType, bool hasLegalEntityDocs);

// An error of a check and the field it belongs to.
struct TAnketaError
{
    QString field;
    QString text;
};

// The natural person's own rules: no IIN for a resident (status "1"), a date
// of birth neither after today nor more than 1200 months before it.
QList<TAnketaError> IndividualAnketaErrors(const QString& taxStatusCode, const QString& iin, const QDate& birthday,
                                           const QDate& today);
// The legal entity's: neither a non-resident type nor an IIN for a resident.
QList<TAnketaError> LegalEntityAnketaErrors(const QString& taxStatusCode, const QString& nonresidentType,
                                            const QString& iin);
// The residency of the shareholder: the citizenship of a natural person,
// the registration country of anyone else, against the tax status; the
// error on "nationality" or "country", none when it suits.
QList<TAnketaError> ResidencyErrors(const QString& individualOrEntity, const QString& taxStatusCode,
                                    const QString& nationality, const QString& country,
                                    const QString& nonresidentType);
