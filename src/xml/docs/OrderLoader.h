#pragma once

#include "xml/docs/ImportedField.h"
#include "xml/docs/LoadingDocType.h"

#include <QString>

#include <libxml/tree.h>

#include <memory>
#include <utility>
#include <vector>

class TXMLDocHelper;

// Loads a document from its XML file. This part reads a body by the stored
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
// The loader runs on the calling thread's connection and takes part in the
// caller's transaction; it opens none of its own.
class TOrderLoader
{
public:
    TOrderLoader();
    virtual ~TOrderLoader();
    TOrderLoader(const TOrderLoader&) = delete;
    TOrderLoader& operator=(const TOrderLoader&) = delete;

    // The document being loaded (the loader's own).
    TXMLDocHelper& XMLDoc() { return *FXMLDoc; }
    // The id of the document the body is loaded into (the id column of orders).
    int DocId() const { return FDocId; }
    void SetDocId(int docId) { FDocId = docId; }
    // The transit document version the body is loaded into (the id column of transit documents).
    int TranzitDocId() const { return FTranzitDocId; }
    void SetTranzitDocId(int tranzitDocId) { FTranzitDocId = tranzitDocId; }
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

private:
    struct TStatement;

    // The id of the row's document for the loading kind.
    int RowId() const;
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
