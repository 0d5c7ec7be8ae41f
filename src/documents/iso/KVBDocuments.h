#pragma once

#include "core/orm/CoreTypeInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// The central document tables as classes of the object-relational mapper: the
// document row, the transit, order and report rows of a document, document
// versions and descriptors, attached files and their links, stored XSD schemas
// and print templates. They are read and saved only through the mapper's
// repository; what they own is created by AfterConstruction (so that the
// mapper's parameterless construction yields a whole object) or, for the rows
// they refer to, by the repository when it loads them.

// A row of documents.
class TKVBDocument : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKVBDocument, TOrmObject)
public:
    qint64 ID = 0;
    QString Number;
    QDateTime DateTime;
    // The document kind code.
    QString Kind;
    QString Status;
    QString KeepStatus;
};

// A row of doc_versions.
class TKVBDocumentVersion : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKVBDocumentVersion, TOrmObject)
public:
    int ID = 0;
    int OrderDescriptor = 0;
    int SchemaID = 0;
};

// A row of order_descriptors.
class TKVBOrderDescriptor : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKVBOrderDescriptor, TOrmObject)
public:
    int ID = 0;
    // The order type code.
    QString Name;
};

// A row of order_codes.
class TKVBOrderCodes : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKVBOrderCodes, TOrmObject)
public:
    QString OrderTypeID;
    QString OrderName;
};

// The base of the descriptor rows of a document (transit, order, report): the
// document's id and its documents row.
class TKVBStandardDocument : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKVBStandardDocument, TOrmObject)
public:
    // The row's own key for transit and report rows, the document id for orders.
    virtual qint64 GetID() const = 0;
    virtual void SetID(qint64 value) = 0;
    // The document version and descriptor rows the details refer to; nullptr
    // where there are none.
    virtual TKVBDocumentVersion* GetVersion() const { return nullptr; }
    virtual TKVBOrderDescriptor* GetDescriptor() const { return nullptr; }

    qint64 DocID = 0;
    // The documents row; loaded by the repository.
    std::unique_ptr<TKVBDocument> Document;
};

// The columns of orders (stored in the order's row).
class TKVBOrderDetails : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKVBOrderDetails, TOrmObject)
public:
    QString Deposit;
    QString Contragent;
    int DescriptorID = 0;
    std::unique_ptr<TKVBOrderDescriptor> Descriptor;
    int VersionID = 0;
    std::unique_ptr<TKVBDocumentVersion> Version;
};

// A row of orders; its ID is the document id.
class TKVBOrderDocument : public TKVBStandardDocument
{
    ZELT_MAPPED_CLASS(TKVBOrderDocument, TKVBStandardDocument)
public:
    void AfterConstruction() override;
    qint64 GetID() const override { return DocID; }
    void SetID(qint64 value) override { DocID = value; }
    TKVBDocumentVersion* GetVersion() const override { return Details->Version.get(); }
    TKVBOrderDescriptor* GetDescriptor() const override { return Details->Descriptor.get(); }

    std::unique_ptr<TKVBOrderDetails> Details;
};

// The columns of tranzit_docs (stored in the transit row).
class TKVBTranzitDetails : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKVBTranzitDetails, TOrmObject)
public:
    // "Y" for the current version of the transit document.
    QString IsCurrent;
    QString ConversationID;
    QString OwnerCode;
    QString StoredInKVB;
    QString Encrypted;
    QString DeliveryTimeOut;
    int OrderDescriptorID = 0;
    std::unique_ptr<TKVBOrderDescriptor> OrderDescriptor;
    int VersionID = 0;
    std::unique_ptr<TKVBDocumentVersion> Version;
    QString RecipientCode;
    QString ContragentCode;
    QDateTime MaxDeliveryTime;
};

// A row of tranzit_docs: one version of a transit document.
class TKVBTranzitDocument : public TKVBStandardDocument
{
    ZELT_MAPPED_CLASS(TKVBTranzitDocument, TKVBStandardDocument)
public:
    void AfterConstruction() override;
    qint64 GetID() const override { return FID; }
    void SetID(qint64 value) override { FID = value; }
    TKVBDocumentVersion* GetVersion() const override { return Details->Version.get(); }
    TKVBOrderDescriptor* GetDescriptor() const override { return Details->OrderDescriptor.get(); }

    std::unique_ptr<TKVBTranzitDetails> Details;

private:
    qint64 FID = 0;
};

// The columns of reports (stored in the report row).
class TKVBReportDetails : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKVBReportDetails, TOrmObject)
public:
    QString OrderTypeID;
    QString OutForm;
    QString MakerCode;
    QString ReceiverCode;
};

// A row of reports; its ID is the report's own number, its key the document id.
class TKVBReportDocument : public TKVBStandardDocument
{
    ZELT_MAPPED_CLASS(TKVBReportDocument, TKVBStandardDocument)
public:
    void AfterConstruction() override;
    qint64 GetID() const override { return FID; }
    void SetID(qint64 value) override { FID = value; }

    std::unique_ptr<TKVBReportDetails> Details;

private:
    qint64 FID = 0;
};

// A row of doc_doc: document ID is linked to document RelationID.
class TDocumentRelation : public TOrmObject
{
    ZELT_MAPPED_CLASS(TDocumentRelation, TOrmObject)
public:
    qint64 ID = 0;
    qint64 RelationID = 0;
};

// A row of files.
class TAttachedFile : public TOrmObject
{
    ZELT_MAPPED_CLASS(TAttachedFile, TOrmObject)
public:
    qint64 ID = 0;
    // "Y" when the body is a ZIP archive.
    QString Compressed;
    QString Archived;
    QString FileType;
    QByteArray Body;
};

// The base of the links between files and documents.
class TAttachedFileDescriptor : public TOrmObject
{
    ZELT_MAPPED_CLASS(TAttachedFileDescriptor, TOrmObject)
public:
    qint64 ID = 0;
    // The file; loaded by the repository, or made by the caller for a new one.
    std::unique_ptr<TAttachedFile> AttachedFile;
};

// A row of doc_file: a file of a document under its relation type.
class TOrderAttachedFileDescriptor : public TAttachedFileDescriptor
{
    ZELT_MAPPED_CLASS(TOrderAttachedFileDescriptor, TAttachedFileDescriptor)
public:
    qint64 DocID = 0;
    QString RelationType;
};

// A row of tranzit_files_dtl: a file of a transit document's version.
class TTranzitAttachedFileDescriptor : public TAttachedFileDescriptor
{
    ZELT_MAPPED_CLASS(TTranzitAttachedFileDescriptor, TAttachedFileDescriptor)
public:
    qint64 TranzitDocID = 0;
};

// A row of xml_schemas.
class TXSDSchema : public TOrmObject
{
    ZELT_MAPPED_CLASS(TXSDSchema, TOrmObject)
public:
    qint64 ID = 0;
    QByteArray Body;
};

// A row of rpt_templates.
class TReportTemplate : public TOrmObject
{
    ZELT_MAPPED_CLASS(TReportTemplate, TOrmObject)
public:
    qint64 ID = 0;
    QByteArray Body;
};
