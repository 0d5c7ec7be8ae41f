#pragma once

#include "documents/codes/ZeltUtils.h"
#include "xml/docs/ImportedField.h"
#include "xml/docs/LoadingDocType.h"

#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <memory>
#include <utility>
#include <vector>

class TCustomDocUnloader;
class TPackedFile;
class TXMLDocHelper;

// What DetermineDocType tells of a format: its order descriptor, the key of
// its schema (document version or descriptor), the format version asked for,
// its XML template, body table and order type.
struct TDocInfo
{
    int OrderDescId = 0;
    TDocumentDescId DescId;
    QString Version;
    int XmlTemplateId = 0;
    QString BodyTable;
    QString OrderTypeId;
};

// Loads one XML file as one stored document (LoadDocFromFile): tells the kind
// of the file from its document element and its format version, finds the
// format's order descriptor, checks the file against the format's schema
// where the kind and the setting SYS/VALIDATE_AT_LOADING ask for it, writes
// the documents row, its journal row and the descriptor row (orders,
// tranzit_docs or rpz2_docs), and fills the body through the format's
// unloader, the stored template, the ISO 20022 registry, or by storing the
// file itself as the document's file. The whole load is one nested
// transaction of the calling thread: a refusal (ELoadOrder, EValidateErorr)
// or any other failure leaves no row of it behind. Values from the file are
// bound, never pasted into statements. A loader serves one file.
//
// Reading a body by the stored
// template of its format: element by element and block by block, the template
// says which element's texts and attributes go into which columns of which
// body table, inserting rows or updating the current one, numbering key
// columns and writing the document's id.
//
// Values from the file are always bound as statement parameters. A table or a
// column reaches a statement's text only when the table's catalogue
// description has it (EntityTables.h), and then under the catalogue's own
// name; a failed check, like any failure of a value, names the tag (and the
// attribute) it came from:
//   "Тег: <tag>\r\n[Атрибут: <attribute>\r\n]Ошибка: <message>".
// Reading a body runs on the calling thread's connection inside the load's
// transaction.
class TOrderLoader
{
public:
    TOrderLoader();
    virtual ~TOrderLoader();
    TOrderLoader(const TOrderLoader&) = delete;
    TOrderLoader& operator=(const TOrderLoader&) = delete;

    // Loads the file and answers the document's id: a new document, or with
    // DocIDAlreadyIs the given one, whose documents and descriptor rows stay
    // as they are while the version references and the body are written.
    int LoadDocFromFile(const QString& fileName);
    // Validation at loading: the setting SYS/VALIDATE_AT_LOADING is "YES".
    void ReadValidateSetting();
    // The format's schema check of the loaded file (transit kinds), or for a
    // new repository message the presence of the attachment it names.
    void ValidateDoc();

    // The format of a file of the kind: an ISO 20022 type of the registry
    // (the locator for ISO orders, else AOrderTypeId), or the descriptor whose
    // template (order type for orders) and version match, active ones first;
    // transit files also by schema version, repository messages by the
    // options "RMLikeDocument", "EventsModel" and "product". False when none
    // (always when the version is empty and the type is not an ISO one).
    static bool DetermineDocType(TLoadingDocType LoadingDocType, const QString& XMLTemplateLocator,
                                 const QString& AVersion, TDocInfo& DocInfo);
    static bool DetermineDocType(TLoadingDocType LoadingDocType, const QString& XMLTemplateLocator,
                                 const QString& AVersion, const QStringList& AAddOption, TDocInfo& DocInfo,
                                 const QString& AOrderTypeId);
    // Creates the documents row and its "CREATEDOC" journal row from the
    // header's number and date; an existing document answers its id.
    int InsertOrderToDocumets(xmlNodePtr HeaderNode);

    // The document being loaded (the loader's own).
    TXMLDocHelper& XMLDoc() { return *FXMLDoc; }
    // The id of the document the body is loaded into (the id column of orders).
    int DocId() const { return FDocId; }
    void SetDocId(int docId) { FDocId = docId; }
    // The transit document version the body is loaded into (the id column of transit documents).
    int TranzitDocId() const { return FTranzitDocId; }
    void SetTranzitDocId(int tranzitDocId) { FTranzitDocId = tranzitDocId; }
    // Load into the existing document DocId (and TranzitDocId).
    bool DocIDAlreadyIs() const { return FDocIDAlreadyIs; }
    void SetDocIDAlreadyIs(bool value) { FDocIDAlreadyIs = value; }
    // Refuse an order whose number and creation date are taken.
    bool DenyDuplicates() const { return FDenyDuplicates; }
    void SetDenyDuplicates(bool value) { FDenyDuplicates = value; }
    // An order the workstation made itself (a basket's collateral orders): the
    // types that only the automatic exchange takes from outside are taken in
    // any exchange mode.
    bool OwnOrder() const { return FOwnOrder; }
    void SetOwnOrder(bool value) { FOwnOrder = value; }
    // The new document's status: the one set, or with dsUnknown the status
    // of imported documents (GetImportState).
    TDocStatus ImportStatus() const;
    void SetImportStatus(TDocStatus value) { FImportStatus = value; }
    // The order type of an ISO transit file, given by the caller.
    const QString& LoadingDocOrderTypeId() const { return FLoadingDocOrderTypeId; }
    void SetLoadingDocOrderTypeId(const QString& value) { FLoadingDocOrderTypeId = value; }
    // The id that rows read by the template refer to: the document for orders,
    // the transit version for transit documents; other kinds raise "GetID"
    // (owner-list orders) or "GetID Other".
    int ID() const;
    TLoadingDocType LoadingDocType() const { return FLoadingDocType; }
    void SetLoadingDocType(TLoadingDocType kind) { FLoadingDocType = kind; }
    // The format version: chooses the revisions of the nested templates.
    const QString& Version() const { return FVersion; }
    void SetVersion(const QString& version) { FVersion = version; }
    // The key store: the current number of each key column of the blocks being
    // read (names compared without regard to case); empty at the start of a load.
    const std::vector<std::pair<QString, int>>& Keys() const { return FKeys; }
    void ClearKeys() { FKeys.clear(); }

    // Reads one block: the fields of Node into a row of Table, inserted (with
    // the document id, the "==" conditions of Filter and the key) or updating
    // the document's row (restricted by those conditions and WhereKeys), then
    // the nested blocks of the template in order. For the order kind the
    // template's first element must be Node: otherwise ELoadOrder "Неправильный
    // формат документа - нет элемента <name>" or "В загружаемом документе
    // ожидался блок [name], а получен [name].\rВозможно следует изменить порядок
    // блоков в xml файле, чтобы он соответствовал формату.".
    void LoadBlock(xmlNodePtr Node, const QString& Template, const QString& Table, bool Insert,
                   const QString& Filter, const QString& Key, const QString& CounterName, bool AllKeys,
                   const QString& WhereKeys, const QString& DocIdName);
    // The values of the field tags of the template found in Node (an absent
    // element gives no field; default fills an empty one; replaceval
    // translates), into Fields; answers the number of field tags read (those
    // without skip=TRUE).
    int ReadFields(xmlNodePtr Node, const QString& Template, TImportedFieldsList& Fields);
    // The statements some formats need besides their rows, by the element's
    // name (without regard to case): "change" with text "2" adds the deleted
    // payment details of the order, "ankets" and "section" mark the sections
    // of the registration order, "add_info" names the additional parameter.
    void ApplyJokerRule(xmlNodePtr Element);

protected:
    std::unique_ptr<TXMLDocHelper> FXMLDoc;
    int FDocId = 0;
    int FTranzitDocId = 0;
    TLoadingDocType FLoadingDocType = ldtOrder;
    QString FVersion;
    std::vector<std::pair<QString, int>> FKeys;
    int FXMLTemplateID = 0;
    QString FDocTableName;
    bool FDocIDAlreadyIs = false;
    int FOrderDescID = 0;
    TDocumentDescId FDocumentDescID;
    bool FDenyDuplicates = false;
    bool FOwnOrder = false;
    QString FFileName;
    bool FValidate = false;
    std::unique_ptr<TCustomDocUnloader> FLoader;
    TDocStatus FImportStatus = TDocStatus::dsUnknown;
    QString FLoadingDocOrderTypeId;

private:
    struct TStatement;

    // The packed copy of the file being loaded, compressed while it is parsed.
    std::unique_ptr<TPackedFile> FPacked;
    // The type and version of the converter that recognised the file (empty: none asked or none did).
    QString FConverterType;
    QString FConverterVersion;

    // The steps of one load, in the transaction.
    void LoadDoc();
    TLoadingDocType DetectLoadingDocType();
    // Asks the converters whether one reads the file (IsMyFile); the first
    // time one does, its type and format version are kept. Converters take
    // files that their root and version alone do not name: a root in other
    // letter case, a format whose files may carry no version.
    bool RecognisedByConverter();
    // The template the file is read by: its root, or the converter's type.
    QString TemplateName() const;
    // The batch's order header (its version into FVersion).
    xmlNodePtr ReadBatchHeader();
    void ReadDocVersion();
    void DetectDocDescriptor();
    void InsertOrdersRow(xmlNodePtr HeaderNode);
    void InsertTranzitRow();
    void InsertRpz2Row();
    void UpdateDocVersionRefs();
    void ProcessRpz2Header();
    void AttachRepozitFiles();
    void AttachTranzitFile();
    void InsertTranzitAddFields();
    // A crediting or debiting order naming an additional parameter the directory does not hold is refused.
    void RefuseUnknownAddParams();
    // Stores the loaded file packed with the type (AddToFiles), taking the
    // archive compressed beside the parse when there is one.
    int StoreLoadedFile(const QString& fileType);
    // The file a repository message names as its attachment, in the loaded
    // file's folder; empty when it names none. A name that is no bare file
    // name raises ELoadOrder.
    QString RepozitAttachmentFile();
    int* FindKey(const QString& name);
    // The key's next value (its counter's next id, else one above the stored
    // one), stored.
    int NextKey(const QString& key, const QString& counterName);
    void InsertRow(const QString& table, const TImportedFieldsList& fields, const QString& filter,
                   const QString& key, const QString& counterName, bool allKeys, const QString& docIdName);
    void UpdateRow(const QString& table, const TImportedFieldsList& fields, const QString& filter,
                   const QString& key, const QString& counterName, bool allKeys, const QString& whereKeys,
                   const QString& docIdName);
    void LoadBlocks(xmlNodePtr Node, const QString& Template, const QString& Table, const QString& Filter);
};

// Loads the file as a new document with a loader of these settings (and the
// validation setting) and answers its doc_id. ImportStatus dsUnknown gives the
// status of imported documents; OrderTypeId names the type of an ISO transit
// file.
int LoadDocFromXMLFile(const QString& FileName, bool DenyDuplicates, TDocStatus ImportStatus,
                       const QString& OrderTypeId);
// Loads an order the workstation wrote itself as a new document (duplicates
// refused, the status of imported documents, taken in any exchange mode) and
// answers its doc_id.
int LoadOwnOrderFromXMLFile(const QString& FileName);
// Loads the file into the existing document (and its transit version) and
// answers DocId.
int LoadIntoExistingDoc(int DocId, int TranzitDocId, const QString& FileName, const QString& OrderTypeId);
