#pragma once

#include <QList>
#include <QString>

// The workstation's ISO 20022 notification registry: the notification schemas
// and the notification types with their message version per schema. It belongs
// to the document model; the update library reads it through these interfaces
// too, so it links nothing but the core.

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
    // 1 for order types, 2 for transit types (see IsoDocumentTypeName).
    virtual int GetDocumentType() const = 0;
    // The message version for the schema, null when the type has none.
    virtual const IISOMessageVersion* GetVersionBySchemaID(int schemaId) const = 0;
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

class TISONotificationManager
{
public:
    // The process-wide registry: the notification schemas and types this
    // build supports, unless another one is installed (tests install their own).
    static const IISONotificationManager& GetInstance();
    // True when the registry has a type of exactly that code.
    static bool Supported(const QString& typeId);
    // Installs the registry (null restores the empty one) and returns the
    // previous installed one (null when it was the empty one). The caller keeps
    // ownership and keeps it alive while it is installed.
    static const IISONotificationManager* SetInstance(const IISONotificationManager* manager);
};

// The name of a document type number: 0 "UNKNOWN", 1 "ORDER", 2 "TRANZIT",
// 3 "REPORT"; any other number is refused.
QString IsoDocumentTypeName(int documentType);
