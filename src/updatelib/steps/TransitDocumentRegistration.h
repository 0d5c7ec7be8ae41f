#pragma once

#include <QString>

#include "updatelib/steps/CategoryDocTypeRights.h"

// The registration of a transit document kind of the registrars' exchange (the
// kinds of versions 119 and 121): its code, its descriptor, its empty
// generation template and its document version with the common print form.
// Everything can run again and leave the same rows.

struct TransitDocumentKind
{
    const char* orderTypeId;
    const char* name;         // UTF-8
    int orderDescId;
    const char* templateName; // XML template of version 1, XML version "1", empty text
    int docVersionId;         // under schema 18, linked to print form 104
};

// The order code (kind "TRANZIT", periods 0, in use), the active descriptor
// without a body table, the empty template bound to it, the document version
// of schema 18 and its link to print form 104; rows that are there are kept.
void RegisterTransitDocumentKind(const TransitDocumentKind& kind);

// Puts the order type into the document type category "POG" unless it is there.
void AddPogDocTypeCategory(const QString& orderTypeId);

// Registers the "TRANZIT" code of the order type with its rights and its link
// to the category of that code (procedure p_add_rights); a failure fails the step.
void AddTransitRights(const QString& orderTypeId, const QString& categoryCode);
// The right AddTransitRights gives, to go with others (AddDocTypeRightsTogether).
TDocTypeRight TransitRight(const QString& orderTypeId, const QString& categoryCode);
