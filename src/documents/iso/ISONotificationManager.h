#pragma once

#include "core/orm/CoreTypeInfo.h"

#include <QList>
#include <QString>

#include <deque>
#include <memory>

// The workstation's ISO 20022 notification registry: the notification schemas
// and the notification types with their message version per schema, each
// version naming the document class its messages are read into. It belongs
// to the document model; the update library reads it through these interfaces
// too.

// What a type's documents are.
enum TISODocumentType { idtUnknown, idtOrder, idtTranzit, idtReport };

class IISOSchemaDescriptor
{
public:
    virtual ~IISOSchemaDescriptor() = default;
    // The schema id (the xml_schemas key).
    virtual int GetID() const = 0;
    // The schema's version text: major, a point and minor ("1.0", "2.10").
    virtual QString GetVersion() const = 0;
};

class IISOMessageVersion
{
public:
    virtual ~IISOMessageVersion() = default;
    // The document version id (the doc_versions key).
    virtual int GetID() const = 0;
    // The schema the version belongs to; never null.
    virtual const IISOSchemaDescriptor* GetSchema() const = 0;
    // The print form id (the rpt_templates key).
    virtual int GetXSLTemplateID() const = 0;
    // The document class (a TISODocument) its messages are read into; its
    // CreateInstance makes one with its message, header and body.
    virtual const TRttiClass& GetMessageClass() const = 0;
};

class IISONotificationType
{
public:
    virtual ~IISONotificationType() = default;
    // The operation code: the document type code and the order code.
    virtual QString GetID() const = 0;
    virtual QString GetDescription() const = 0;
    // The order descriptor id.
    virtual int GetDescriptor() const = 0;
    // Orders or transit documents.
    virtual TISODocumentType GetDocumentType() const = 0;
    // The first message version of the schema, null when the type has none.
    virtual const IISOMessageVersion* GetVersionBySchemaID(int schemaId) const = 0;
    // The first message version of that document version id, null when none.
    virtual const IISOMessageVersion* GetVersionByID(int versionId) const = 0;
    // The document category code.
    virtual QString GetCategoryID() const = 0;
};

class IISONotificationManager
{
public:
    virtual ~IISONotificationManager() = default;
    // The schema descriptor of that id, null when the registry has none.
    virtual const IISOSchemaDescriptor* GetSchemaByID(int schemaId) const = 0;
    // The notification types in registration order.
    virtual QList<const IISONotificationType*> GetTypes() const = 0;
    // The type whose code equals id exactly (letter case counts), null when none.
    virtual const IISONotificationType* GetTypeByID(const QString& id) const;
    // The schema that new and received messages are written in; null when the
    // registry names none.
    virtual const IISOSchemaDescriptor* GetCurrentSchema() const { return nullptr; }
};

class TISOSchemaDescriptor final : public IISOSchemaDescriptor
{
public:
    TISOSchemaDescriptor(int id, QString version);
    int GetID() const override { return FID; }
    QString GetVersion() const override { return FVersion; }

private:
    int FID;
    QString FVersion;
};

class TISOMessageVersion final : public IISOMessageVersion
{
public:
    // EAssertionFailed without a schema or a message class.
    TISOMessageVersion(int id, TRttiClassGetter messageClass, int xslTemplateId, const IISOSchemaDescriptor* schema);
    int GetID() const override { return FID; }
    const IISOSchemaDescriptor* GetSchema() const override { return FSchema; }
    int GetXSLTemplateID() const override { return FXSLTemplateID; }
    const TRttiClass& GetMessageClass() const override { return FMessageClass(); }

private:
    int FID;
    TRttiClassGetter FMessageClass;
    int FXSLTemplateID;
    const IISOSchemaDescriptor* FSchema;
};

class TISONotificationType : public IISONotificationType
{
public:
    TISONotificationType(QString id, QString description, int descriptor, QString categoryId,
                         std::deque<TISOMessageVersion> versions);
    QString GetID() const override { return FID; }
    QString GetDescription() const override { return FDescription; }
    int GetDescriptor() const override { return FDescriptor; }
    const IISOMessageVersion* GetVersionBySchemaID(int schemaId) const override;
    const IISOMessageVersion* GetVersionByID(int versionId) const override;
    QString GetCategoryID() const override { return FCategoryID; }

private:
    QString FID;
    QString FDescription;
    int FDescriptor;
    QString FCategoryID;
    std::deque<TISOMessageVersion> FVersions;
};

class TISOTranzitNotifyType final : public TISONotificationType
{
public:
    using TISONotificationType::TISONotificationType;
    TISODocumentType GetDocumentType() const override { return idtTranzit; }
};

class TISOOrderNotifyType final : public TISONotificationType
{
public:
    using TISONotificationType::TISONotificationType;
    TISODocumentType GetDocumentType() const override { return idtOrder; }
};

// The registry: schemas and types in registration order. The process-wide one
// is made once, on the first use from any thread, and only read afterwards.
class TISONotificationManager final : public IISONotificationManager
{
public:
    // An empty registry; the process-wide one registers this build's schemas and types.
    TISONotificationManager();
    ~TISONotificationManager() override;

    // EAssertionFailed when a schema of that id is registered already.
    void RegisterSchema(int id, const QString& version);
    // EAssertionFailed when a type of that id is registered already.
    void RegisterType(std::unique_ptr<TISONotificationType> type);
    // The schema new messages are written in (one registered).
    void SetCurrentSchema(int id);

    const IISOSchemaDescriptor* GetSchemaByID(int schemaId) const override;
    QList<const IISONotificationType*> GetTypes() const override;
    const IISOSchemaDescriptor* GetCurrentSchema() const override { return FCurrentSchema; }

    // The process-wide registry: the notification schemas and types this build
    // supports, unless another one is installed (tests install their own).
    static const IISONotificationManager& GetInstance();
    // True when the registry has a type of exactly that code.
    static bool Supported(const QString& typeId);
    // Installs the registry (null restores the built-in one) and returns the
    // previous installed one (null when it was the built-in one). The caller
    // keeps ownership and keeps it alive while it is installed.
    static const IISONotificationManager* SetInstance(const IISONotificationManager* manager);

private:
    std::deque<TISOSchemaDescriptor> FSchemas;
    std::deque<std::unique_ptr<TISONotificationType>> FTypes;
    const IISOSchemaDescriptor* FCurrentSchema = nullptr;
};

// The name of a document type: "UNKNOWN", "ORDER", "TRANZIT", "REPORT"; any
// other value is refused.
QString IsoDocumentTypeName(int documentType);
