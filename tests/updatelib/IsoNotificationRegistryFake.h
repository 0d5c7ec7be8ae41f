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
    };
    struct Type final : IISONotificationType
    {
        QString id, description, category;
        int descriptor = 0;
        int documentType = 1;
        QMap<int, const Version*> versions;
        QString GetID() const override { return id; }
        QString GetDescription() const override { return description; }
        int GetDescriptor() const override { return descriptor; }
        int GetDocumentType() const override { return documentType; }
        const IISOMessageVersion* GetVersionBySchemaID(int schemaId) const override
        {
            return versions.value(schemaId, nullptr);
        }
        QString GetCategoryID() const override { return category; }
    };

    FakeIsoRegistry() : m_previous(TISONotificationManager::SetInstance(this)) {}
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
    Type& addType(const QString& id, const QString& description, int descriptor, int documentType,
                  const QString& category)
    {
        auto& t = m_types.emplace_back();
        t.id = id;
        t.description = description;
        t.descriptor = descriptor;
        t.documentType = documentType;
        t.category = category;
        return t;
    }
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
    std::deque<Schema> m_schemas;
    std::deque<Type> m_types;
    std::deque<Version> m_versions;
};
