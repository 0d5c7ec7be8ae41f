#pragma once

#include <QString>
#include <QStringList>

#include "updatelib/steps/CategoryDocTypeRights.h"

#include <vector>

// Registration of the trade repository's documents of the second generation
// (document type "REPOZIT2"), shared by the version steps that add or renew
// repository messages and questionnaires.

// One repository message: its order code (name and output form renewed when
// the code exists), its active descriptor, its document version of schema 30,
// its generation template of XML version "1" bound to the descriptor, with the
// print-form flag the link to print form 200 of that version, for a "CM" code
// the pages "rpz2_gen_editor" 0 and "history" 3 of the version, and the
// descriptor's event models replaced by those of the codes given (a code
// without a model links nothing). What is there already is kept.
void RegisterRepozit2Message(const QString& code, const QString& name, const QString& xmlTemplateName,
                             int orderDescId, int docVersionId, const QString& outForm,
                             const QStringList& eventModelCodes, bool withPrintForm);

// RegisterRepozit2Message with the print form, then the descriptor's product
// types replaced by the list (code and name in turn): codes no longer listed
// stay, marked unused. An odd list raises "Неверно задан перечень продуктов
// для документа <code>" before anything is written.
void RegisterRepozit2MessageWithProducts(const QString& code, const QString& name, const QString& xmlTemplateName,
                                         int orderDescId, int docVersionId, const QString& outForm,
                                         const QStringList& eventModelCodes, const QStringList& products);

// Gives a product type of the descriptor a new code and name. When the new
// code is there already, the documents of the old one move to it and the old
// row goes; a second run only sets the name. Codes are counted per
// descriptor, so a product type of another descriptor is never touched.
void RenameRepozitProductType(const QString& oldCode, const QString& newCode, const QString& name, int orderDescId);

// Registers a document code with the category of that code and the rights of
// the four groups that see every document (procedure p_add_rights). A category
// code that no category has fails the step.
void AddDocTypeRights(const QString& docType, const QString& orderTypeId, const QString& categoryCode);

// The right AddDocTypeRights gives, to go with others (AddDocTypeRightsTogether).
TDocTypeRight DocTypeRight(const QString& docType, const QString& orderTypeId, const QString& categoryCode);
// DocTypeRight ("REPOZIT2", code, category) for every code given, in order.
std::vector<TDocTypeRight> Repozit2Rights(const QStringList& orderTypeIds, const QString& categoryCode);
// AddDocTypeRights ("REPOZIT2", code, category) for every code given, in order
// (together, AddDocTypeRightsTogether).
void AddRepozit2Rights(const QStringList& orderTypeIds, const QString& categoryCode);
