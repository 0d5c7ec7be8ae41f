#pragma once

#include "unloaders/UnloaderRegistration.h"

#include <QString>
#include <QVector>

#include <memory>

class TXMLDocHelper;
struct _xmlNode;

// The base of every unloader: the converter of one document type (the root
// element of its exchange file) and format version between the document's
// database rows and its XML file. An unloader is made fresh by its registry
// row's factory for each operation and belongs to the caller for that
// operation; the state an operation keeps (ids, its XML document) is its own.
class TCustomDocUnloader
{
public:
    explicit TCustomDocUnloader(const TUnloaderRegistration& registration);
    virtual ~TCustomDocUnloader();
    TCustomDocUnloader(const TCustomDocUnloader&) = delete;
    TCustomDocUnloader& operator=(const TCustomDocUnloader&) = delete;

    const QString& ClassName() const { return m_className; }
    const QString& FormCode() const { return m_formCode; }
    const QString& DocType() const { return FDocType; }
    const QString& Version() const { return FVersion; }
    const QString& TableName() const { return FTableName; }
    const QVector<int>& OrderDescIds() const { return FOrderDescIds; }
    bool VersionInRootAttr() const { return FVersionInRootAttr; }
    int DocId() const { return FDocId; }
    int TranzitDocId() const { return FTranzitDocId; }
    TXMLDocHelper* XMLDoc() const { return FXMLDoc; }

    // True when the type name equals the document type without regard to case
    // and the version equals the format version exactly; the order descriptor id
    // is for the families that tell their formats apart by it.
    virtual bool IsMyTypeVersion(const QString& typeName, const QString& version, int orderDescId) const;
    // True when the file's root element is the document type and its version
    // (the root's attribute "version", else an element "version" below the root,
    // else "header/Version", else for REGISTER_OF_SHAREHOLDERS the greatest
    // stored template version) is the format version, both without regard to
    // case. A file that cannot be read or parsed is not the unloader's.
    virtual bool IsMyFile(const QString& fileName) const;
    // True when the order descriptor is one of the unloader's.
    virtual bool IsMyOrderType(int orderDescId) const;
    // Writes the exchange file of a stored document. The base keeps the document
    // id and the id of its current transit version and writes nothing; every
    // family calls it first. forPrint: the file is made for the XML print form.
    virtual void UnloadToFile(int docId, const QString& fileName, bool forPrint);
    // Reads an exchange file into the body rows of an existing document. The base
    // keeps both ids and reads nothing; every family calls it first.
    virtual void LoadFromFile(const QString& fileName, int docId, int tranzitDocId);
    // Reads a document parsed in memory (borrowed for the call). The base raises
    // "Не реализован для данного типа документов".
    virtual void LoadFromXMLDoc(TXMLDocHelper& xmlDoc, int docId);
    // Copies the body rows of one document (transit ids for the transit
    // families) to another.
    virtual void CopyBody(int sourceId, int destinationId) = 0;
    // The counter that numbers documents of this format: "ORDER_NUM" unless a
    // family numbers its own.
    virtual QString GetCounterName() const;

    // Makes the unloader's own XML document (not validating on parse) unless it has one.
    void CreateXMLDoc();
    // Frees the unloader's own XML document, or lets go of a borrowed one.
    void FreeXMLDoc();
    // Copies every row of the table that belongs to the source transit version
    // to the destination one: each gets the next id of the counter named like
    // its id column and the destination's tranzit_doc_id. Errors propagate.
    void CopyTableRows(int sourceTranzitDocId, int destTranzitDocId, const QString& tableName,
                       const QString& idFieldName);

protected:
    // The file's root element when the file parses (no schema check), else
    // nullptr: the lookup of a file's converter asks every converter in turn.
    static _xmlNode* ParsedRoot(TXMLDocHelper& doc, const QString& fileName);

    QString FDocType;
    QString FVersion;
    QString FTableName; // the main body table; set by the family's constructor
    QVector<int> FOrderDescIds;
    bool FVersionInRootAttr = false;
    int FDocId = 0;
    int FTranzitDocId = 0;
    // The document of the running operation: the unloader's own (CreateXMLDoc)
    // or, for LoadFromXMLDoc, the caller's, set here and let go by FreeXMLDoc.
    TXMLDocHelper* FXMLDoc = nullptr;

private:
    QString m_className;
    QString m_formCode;
    std::unique_ptr<TXMLDocHelper> m_ownXMLDoc;
};
