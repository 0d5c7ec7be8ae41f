/*
 * Holds an ISO notification registry whose schemas, types and message versions a test enters by
 * hand. Constructing the object makes it the current instance of TISONotificationManager, so code
 * that asks there for the registry gets the test's data. A test adds schemas and types first and
 * then joins them with addVersion, which files a new version in the type under the schema's id.
 * Lookups return plain pointers into the object's own containers, so they must not outlive it.
 */
#pragma once

#include "documents/iso/ISONotificationManager.h"

#include <QMap>
#include <QString>

#include <deque>

// An ISO notification registry built by the test and installed while the
// object lives (the previous one comes back on destruction).
class FakeIsoRegistry final : public IISONotificationManager
{
public:
    struct Schema final : IISOSchemaDescriptor
    {
        int id = 0;
        QString version;
        int GetID() const override { return id; }
        QString GetVersion() const override { return version; }
    };
    struct Version final : IISOMessageVersion
    {
        int id = 0;
        const Schema* schema = nullptr;
        int printForm = 0;
        int GetID() const override { return id; }
        const IISOSchemaDescriptor* GetSchema() const override { return schema; }
        int GetXSLTemplateID() const override { return printForm; }
        const TRttiClass& GetMessageClass() const override { return TOrmObject::StaticClass(); }
    };
    struct Type final : IISONotificationType
    {
        QString id, description, category;
        int descriptor = 0;
        TISODocumentType documentType = idtOrder;
        QMap<int, const Version*> versions;
        QString GetID() const override { return id; }
        QString GetDescription() const override { return description; }
        int GetDescriptor() const override { return descriptor; }
        TISODocumentType GetDocumentType() const override { return documentType; }
        const IISOMessageVersion* GetVersionBySchemaID(int schemaId) const override
        {
            // Null when the type has no message in that schema, which is how a test describes such
            // a type.
            return versions.value(schemaId, nullptr);
        }
        const IISOMessageVersion* GetVersionByID(int versionId) const override
        {
            // The map is keyed by schema id, so finding a version by its own id means walking the
            // values.
            for (const Version* v : versions)
                if (v->id == versionId)
                    return v;
            return nullptr;
        }
        QString GetCategoryID() const override { return category; }
    };

    FakeIsoRegistry() : m_previous(TISONotificationManager::SetInstance(this)) {}
    // Two registries alive at once must be destroyed in reverse order of creation, or the wrong
    // instance is put back.
    ~FakeIsoRegistry() override { TISONotificationManager::SetInstance(m_previous); }
    FakeIsoRegistry(const FakeIsoRegistry&) = delete;
    FakeIsoRegistry& operator=(const FakeIsoRegistry&) = delete;

    const Schema* addSchema(int id, const QString& version)
    {
        auto& s = m_schemas.emplace_back();
        s.id = id;
        s.version = version;
        return &s;
    }
    // documentType: 1 orders, 2 transit documents (TISODocumentType).
    Type& addType(const QString& id, const QString& description, int descriptor, int documentType,
                  const QString& category)
    {
        auto& t = m_types.emplace_back();
        t.id = id;
        t.description = description;
        t.descriptor = descriptor;
        t.documentType = TISODocumentType(documentType);
        t.category = category;
        return t;
    }
    // The schema must not be null, since its id is the key. A second version for the same schema
    // replaces the first in the type's map.
    void addVersion(Type& type, const Schema* schema, int versionId, int printForm)
    {
        auto& v = m_versions.emplace_back();
        v.id = versionId;
        v.schema = schema;
        v.printForm = printForm;
        type.versions.insert(schema->id, &v);
    }

    const IISOSchemaDescriptor* GetSchemaByID(int schemaId) const override
    {
        for (const Schema& s : m_schemas)
            if (s.id == schemaId)
                return &s;
        return nullptr;
    }
    QList<const IISONotificationType*> GetTypes() const override
    {
        QList<const IISONotificationType*> list;
        for (const Type& t : m_types)
            list << &t;
        return list;
    }

private:
    const IISONotificationManager* m_previous;
    // Deques, because adding at the end leaves references to earlier elements valid; the add
    // methods hand such references out and versions keep pointers to schemas.
    std::deque<Schema> m_schemas;
    std::deque<Type> m_types;
    std::deque<Version> m_versions;
};
