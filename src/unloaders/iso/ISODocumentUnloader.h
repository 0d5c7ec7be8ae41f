#pragma once

#include "unloaders/CustomDocUnloader.h"

class TMapping;

// The unloaders of the formats told apart by a form code rather than by the
// root element: the ISO 20022 business service code in "AppHdr/BizSvc", or
// the form code of the classic Batch orders.
class TISODocumentUnloader : public TCustomDocUnloader
{
public:
    explicit TISODocumentUnloader(const TUnloaderRegistration& registration);

    // True when the form code is the unloader's, both upper-cased; the version
    // is for the families that compare it.
    virtual bool IsMyFormCode(const QString& formCode, const QString& version) const;

    // The form code of an ISO 20022 exchange file: the text of "AppHdr/BizSvc"
    // (each step one level deep, names without regard to case) when the root
    // element is rootName without regard to case; empty otherwise, and for a
    // file that does not parse.
    static QString ReadFormCodeOfFile(const QString& fileName, const QString& rootName);

protected:
    QString FFormCode;
};

// The ISO formats written and read by the mapping engine: each operation
// builds its own tree (BuildMapping) over its own XML document and frees both
// at its end; nothing is kept between operations.
class TISONotificationUnloader : public TISODocumentUnloader
{
public:
    using TISODocumentUnloader::TISODocumentUnloader;
    ~TISONotificationUnloader() override;

    // True for the format's descriptors, whatever the type name and version:
    // two formats registered under one type name and version are told apart
    // by their descriptors alone.
    bool IsMyTypeVersion(const QString& typeName, const QString& version, int orderDescId) const override;
    // True for a file whose root element is the document type and whose
    // "AppHdr/BizSvc" is the form code.
    bool IsMyFile(const QString& fileName) const override;

    // The document's rows written as its file (overwritten). A document
    // whose root row is missing raises, and no file is written.
    void UnloadToFile(int docId, const QString& fileName, bool forPrint) override;
    // The file read into the body tables of the document. A file that does
    // not parse, or has no document element, raises ELoadOrder.
    void LoadFromFile(const QString& fileName, int docId, int tranzitDocId) override;
    // The parsed document (the caller's) read into the body tables.
    void LoadFromXMLDoc(TXMLDocHelper& xmlDoc, int docId) override;
    // The body rows of the source document copied under the destination.
    void CopyBody(int sourceId, int destinationId) override;
    // "ORDER_NUM".
    QString GetCounterName() const override;

protected:
    // The root of a new tree for the document (doc may be null: a copy needs
    // no XML), owned by the caller.
    virtual std::unique_ptr<TMapping> BuildMapping(TXMLDocHelper* doc, int docId) = 0;
    // After writing: without forPrint the elements left empty are removed,
    // for print the whole structure stays.
    virtual void FinishXML(TXMLDocHelper& doc, bool forPrint);
    // Before writing an exchange file: a format may add fields to the tree.
    virtual void AdjustUnloaded(TXMLDocHelper& doc, TMapping& mapping, int docId);
    // Before writing for print.
    virtual void AdjustUnloadedKeepEmpty(TXMLDocHelper& doc, TMapping& mapping, int docId);
};
