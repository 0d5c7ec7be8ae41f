#pragma once

#include <QString>

// The kind of a person whose documents are listed: a legal entity ("LEGL"),
// a natural person ("INDV"), or not known (no text).
enum TRegDocType { rdtLegl, rdtIndv, rdtUnknow };

// "LEGL" and "INDV" (exactly) give their kinds; any other text rdtUnknow.
TRegDocType StrToRegDocType(const QString& text);
// "LEGL", "INDV", or the empty text for rdtUnknow.
QString RegDocTypeToStr(TRegDocType kind);

// The use the person-document list and its editor are put to; it decides the
// lengths the editor allows and the dictionary of the natural person's types.
enum TPersonEditMode {
    pemOrdinary,
    pemForOrder,
    pemFor4RESTR08,
    pemForPeredat,
    pemForOrder62,
    pemForEncumbrance
};
