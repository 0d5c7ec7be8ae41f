#pragma once

#include <QString>

class TDocTypeCodeBatch;

// What the registrations of versions 123 to 126 write again and again beyond
// the rows of OrderFormatRows.h: a descriptor given one print form, and
// document-type codes given to the standard groups. Text values are quoted
// here; callers pass plain texts.

// The descriptor offers that print form only: its other links go, the print
// form is written (version_cr "11", updated) and linked (active).
void ReplacePrintFormLinks(int orderDescId, int printFormId);

// The document-type code (document type and order type), linked to the
// category of that code and given to the four standard groups; what is there
// already is kept.
void RegisterDocTypeCodeInCategory(const QString& docType, const QString& orderTypeId, const QString& categoryCode);
// The same, added to a batch that registers several codes together.
void AddDocTypeCodeInCategory(TDocTypeCodeBatch& batch, const QString& docType, const QString& orderTypeId,
                              const QString& categoryCode);
