#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Registration of trade-repository documents: the document versions of every
// message code for a new repository schema (the seven registration sets), the
// schema rows themselves, and single repository document types with their
// event models, product lists, category names and rights.

// One message code with its fixed order descriptor id.
struct TRepozitDocumentTypeDescription
{
    const char* code;
    int orderDescId;
};

// The message codes of a registration set (1 to 7) in registration order.
QList<TRepozitDocumentTypeDescription> RepozitMessageSet(int setNumber);

// Each set registers its codes for the schema with consecutive document version
// ids from firstDocVersionId; sets 1 to 5 return the next unused id. Set 3 first
// makes descriptor 803 (CM091) inactive.
int RegisterRepozitMessageSet1(int xmlSchemaId, int printFormId, int firstDocVersionId);
int RegisterRepozitMessageSet2(int xmlSchemaId, int printFormId, int firstDocVersionId);
int RegisterRepozitMessageSet3(int xmlSchemaId, int printFormId, int firstDocVersionId);
int RegisterRepozitMessageSet4(int xmlSchemaId, int printFormId, int firstDocVersionId);
int RegisterRepozitMessageSet5(int xmlSchemaId, int printFormId, int firstDocVersionId);
void RegisterRepozitMessageSet6(int xmlSchemaId, int printFormId, int firstDocVersionId);
void RegisterRepozitMessageSet7(int xmlSchemaId, int printFormId, int firstDocVersionId);

// For an active descriptor: its document version for the schema, the print-form
// link of that version and, for a "CM" code, the pages "rpz2_gen_editor" 0 and
// "history" 3 of the version (each kept when there). For an inactive one: what
// an earlier run registered for it and the schema is removed instead.
void RegisterRepozitDocVersion(const QString& code, int orderDescId, int docVersionId, int xmlSchemaId, int printFormId);

// One message code registered with its document version.
struct TRepozitDocVersion
{
    const char* code;
    int orderDescId;
    int docVersionId;
};

// RegisterRepozitDocVersion of every entry, in their order.
void RegisterRepozitDocVersions(const QList<TRepozitDocVersion>& versions, int xmlSchemaId, int printFormId);

// True when exactly one row of order_descriptors has that id and isactive "Y".
bool IsOrderDescriptorActive(int orderDescId);

// The schema row (its version updated when it exists), the previous schema made
// inactive, and the print-form row (kept when there).
void RegisterXmlSchemaVersion(int xmlSchemaId, int previousXmlSchemaId, const QString& schemaType,
                              const QString& version, int printFormId);

// One repository document type: order code (name and output form updated when
// it exists), active descriptor, category link, generation template of XML
// version "1" bound to the descriptor, and the descriptor's event models
// replaced by those of the codes given (a code without a model links nothing).
void RegisterRepozitDocument(const QString& orderTypeId, const QString& orderName, const QString& xmlTemplateName,
                             const QString& outForm, const QString& docTcId, int orderDescId,
                             const QStringList& eventModelCodes);

// An event model, its name updated when the code exists.
void AddRepozitEventsModel(const QString& code, const QString& name);

// The name of a document type category, updated when the category exists.
void AddDtcDesc(const QString& docTcId, const QString& name);

// Grants the "REPOZIT2" code of the order type to the users of each category
// (procedure p_add_rights).
void AddRepozitRights(const QString& orderTypeId, const QStringList& categoryCodes);

// products: code and name in turn. Every product of the descriptor is marked
// unused, then each listed one is added or renamed and marked in use. An odd
// list raises "Неверно задан перечень продуктов для документа <name>" and
// changes nothing.
void SetRepozitProductTypes(const QString& documentName, int orderDescId, const QStringList& products);
