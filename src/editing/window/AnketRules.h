#pragma once

#include "directories/items/AnketaForms.h"

#include <QString>
#include <QStringList>

class TDataSet;

// The rules of the questionnaires an order carries (table ankets), apart
// from any page or window.

// The person kind of a questionnaire row: atJuri for "J", atPhys otherwise;
// the clearing-client kinds (atJuriClr, atPhysClr) when clr_client_member is "Y".
TAnketType AnketKindOf(const QString& F_OR_P, const QString& clr_client_member);
// "J" for the legal-entity kinds, "I" for the natural-person kinds.
QString AnketTypeLetter(TAnketType type);
// Whether the kind is one of a clearing participant's client.
bool IsClearingAnketType(TAnketType type);

// The columns of the individual's identity document and the columns of the
// legal entity's registration and licence: a saved questionnaire keeps only
// those of its own kind.
const QStringList& IndividualAnketFields();
const QStringList& LegalEntityAnketFields();
// The columns a questionnaire of the kind must not keep: the other kind's.
const QStringList& OtherKindAnketFields(TAnketType type);
// Empties (NULL, dates too) every column of the current questionnaire row
// that belongs to the other kind than its own (by F_OR_P and
// clr_client_member); the row goes into edit only when a column holds a value.
void ClearOtherKindFields(TDataSet& ankets);

// The role the questionnaire editor gets in an order to the receiver: a
// participant's sub-depository for any receiver but the depository itself.
TAnketPersonType EditorPersonType(const QString& receiver, TAnketPersonType asked);

// The characters a questionnaire code may hold.
const QString& AnketCodeChars();
// Whether the code holds only those (an empty code does).
bool IsValidAnketCode(const QString& code);
// The warning shown for a code with another character.
QString AnketCodeCharsMessage();
