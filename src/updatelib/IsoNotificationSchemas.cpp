#include "updatelib/IsoNotificationSchemas.h"

#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "updatelib/DocCategory.h"
#include "documents/iso/ISONotificationManager.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/StatementBatch.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>

namespace {

QString Txt(const QString& text)
{
    return QuoteSqlText(text, false, false);
}

// The registration of one type, added to the schema's batch in the order its
// statements run.
void RegisterType(TStatementBatch& batch, const IISONotificationType& type, int schemaId, bool codedCategories)
{
    const int descId = type.GetDescriptor();
    const QString docType = IsoDocumentTypeName(type.GetDocumentType());
    const IISOMessageVersion* version = type.GetVersionBySchemaID(schemaId);

    batch.InsertOrUpdateFmt(QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type, in_use) "
                                           "values ('%s', '%s', '%s', 'N')"),
                            {Txt(type.GetID()), Txt(type.GetDescription()), docType}, QString(), {});

    batch.InsertOrUpdateSameArgs(
        QStringLiteral("insert into order_descriptors (order_type_id, order_desc_id, isactive, xml_schema_id, "
                       "template_id, print_form_id) values('%s', %d, 'Y', %d, -1, null)"),
        QStringLiteral("update order_descriptors set order_type_id = '%0:s', xml_schema_id = %2:d where order_desc_id = %1:d"),
        {Txt(type.GetID()), descId, schemaId});

    if (version) {
        const int versionId = version->GetID();
        const int printFormId = version->GetXSLTemplateID();
        batch.InsertOrUpdateSameArgs(
            QStringLiteral("insert into doc_versions (order_desc_id, doc_version_id, xml_schema_id) values(%d, %d, %d)"),
            QStringLiteral("update doc_versions set order_desc_id = %0:d, xml_schema_id = %2:d where doc_version_id = %1:d"),
            {descId, versionId, version->GetSchema()->GetID()});
        batch.InsertOrUpdateFmt(QStringLiteral("insert into rpt_templates (print_form_id) values (%d)"), {printFormId},
                                QString(), {});
        batch.StatementFmt(
            QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id = %0:d and doc_version_id = %1:d"),
            {descId, versionId});
        batch.InsertOrUpdateSameArgs(
            QStringLiteral("insert into rpt_rel_od (order_desc_id, doc_version_id, print_form_id, isactive) "
                           "values (%d, %d, %d, 'Y')"),
            QStringLiteral("update rpt_rel_od set isactive = 'Y' where order_desc_id = %0:d and doc_version_id = %1:d "
                           "and print_form_id = %2:d"),
            {descId, versionId, printFormId});
    }

    batch.Statement(DocTypeCodeReferenceSql(docType, type.GetID(), type.GetDescription()));
    const QString grant = DocTypeCodeGrantSql(docType, type.GetID(), StandardRightsGroups());
    if (!grant.isEmpty())
        batch.Statement(grant);

    const QString category = type.GetCategoryID();
    batch.Block(codedCategories ? SQLStatements().AddDocCategoryPlpgsql(category) : QString(),
                [category] { AddDocCategoryByCode(category); });
    batch.Statement(DocCategoryLinkSql(category, docType, type.GetID()));
}

// The registration of every type at once, as a piece of PL/pgSQL: one
// statement per table, over a list of the types in the registry's order,
// with the results of the registration type by type (RegisterType) as long
// as no two types share a code, descriptor or version (then empty: the types
// go one by one). Rows go
// into each table in the types' order, so they number as they would one by
// one; where one by one an insert meets a duplicate and updates instead, here
// the update goes first and the insert skips what exists, which leaves the
// same rows, because every unique key of those tables lies within the columns
// its update matches on. The links of a version are made inactive and its own
// print form's link active in one update: each link changes once, so the
// server does not check the keys of a link changed before in the same
// transaction. Texts compare as the columns' own type (citext) would
// compare them as literals. The rights already granted are looked up as one
// set (not in, never null on either side, so as not exists would find them).
QString setBasedRegistration(const QList<const IISONotificationType*>& types, int schemaId, const TSQLStatements& sql)
{
    // The list travels once, as one array per column that every statement
    // unnests; spelled out in each statement it made the unit twelve times as
    // long and the server read and planned every copy.
    QStringList positions, codeValues, names, docTypes, descIds, versionIds, versionSchemaIds, printFormIds, categoryValues;
    QStringList categories;
    QSet<QString> codes;
    QSet<int> descriptors;
    QSet<int> versions;
    for (const IISONotificationType* type : types) {
        const IISOMessageVersion* version = type->GetVersionBySchemaID(schemaId);
        const QString docType = IsoDocumentTypeName(type->GetDocumentType());
        const QString code = docType + QLatin1Char('\n') + type->GetID().toLower();
        if (codes.contains(code) || descriptors.contains(type->GetDescriptor()) ||
            (version && versions.contains(version->GetID())))
            return {};
        codes.insert(code);
        descriptors.insert(type->GetDescriptor());
        const QString category = type->GetCategoryID();
        if (sql.AddDocCategoryPlpgsql(category).isEmpty())
            return {};
        if (!categories.contains(category))
            categories << category;
        const QString null = QStringLiteral("null");
        if (version)
            versions.insert(version->GetID());
        positions << QString::number(positions.size() + 1);
        codeValues << QStringLiteral("'%1'").arg(Txt(type->GetID()));
        names << QStringLiteral("'%1'").arg(Txt(type->GetDescription()));
        docTypes << QStringLiteral("'%1'").arg(Txt(docType));
        descIds << QString::number(type->GetDescriptor());
        versionIds << (version ? QString::number(version->GetID()) : null);
        versionSchemaIds << (version ? QString::number(version->GetSchema()->GetID()) : null);
        printFormIds << (version ? QString::number(version->GetXSLTemplateID()) : null);
        categoryValues << QStringLiteral("'%1'").arg(Txt(category));
    }
    if (positions.isEmpty())
        return {};
    const auto column = [](const char* name, const char* type, const QStringList& values) {
        return QStringLiteral("  iso_%1 %2[] := array[%3]::%2[];\n")
            .arg(QLatin1String(name), QLatin1String(type), values.join(QStringLiteral(", ")));
    };
    const QString declarations = column("pos", "integer", positions) + column("code", "text", codeValues) +
                                 column("name", "text", names) + column("doc_type", "text", docTypes) +
                                 column("desc_id", "integer", descIds) + column("version_id", "integer", versionIds) +
                                 column("version_schema_id", "integer", versionSchemaIds) +
                                 column("print_form_id", "integer", printFormIds) +
                                 column("category", "text", categoryValues);
    const QString list = QStringLiteral("unnest(iso_pos, iso_code, iso_name, iso_doc_type, iso_desc_id, iso_version_id, "
                                        "iso_version_schema_id, iso_print_form_id, iso_category) as t (pos, code, name, "
                                        "doc_type, desc_id, version_id, version_schema_id, print_form_id, category)");
    QStringList groups;
    for (const QString& group : StandardRightsGroups())
        groups << QStringLiteral("'%1'").arg(Txt(group));
    const QString reference = QStringLiteral("doc_type_code_reference.doc_type = t.doc_type::citext "
                                             "and coalesce(doc_type_code_reference.order_type_id, '') = t.code::citext");
    QStringList statements;
    statements << QStringLiteral("insert into order_codes (order_type_id, order_name, doc_type, in_use) "
                                 "select code, name, doc_type, 'N' from %1 order by pos on conflict do nothing")
                      .arg(list)
               << QStringLiteral("update order_descriptors set order_type_id = t.code, xml_schema_id = %2 from %1 "
                                 "where order_descriptors.order_desc_id = t.desc_id")
                      .arg(list)
                      .arg(schemaId)
               << QStringLiteral("insert into order_descriptors (order_type_id, order_desc_id, isactive, xml_schema_id, "
                                 "template_id, print_form_id) select code, desc_id, 'Y', %2, -1, null from %1 order by pos "
                                 "on conflict do nothing")
                      .arg(list)
                      .arg(schemaId)
               << QStringLiteral("update doc_versions set order_desc_id = t.desc_id, xml_schema_id = t.version_schema_id "
                                 "from %1 where doc_versions.doc_version_id = t.version_id")
                      .arg(list)
               << QStringLiteral("insert into doc_versions (order_desc_id, doc_version_id, xml_schema_id) "
                                 "select desc_id, version_id, version_schema_id from %1 where version_id is not null "
                                 "order by pos on conflict do nothing")
                      .arg(list)
               << QStringLiteral("insert into rpt_templates (print_form_id) select print_form_id from %1 "
                                 "where version_id is not null order by pos on conflict do nothing")
                      .arg(list)
               << QStringLiteral("update rpt_rel_od set isactive = case when rpt_rel_od.print_form_id = t.print_form_id "
                                 "then 'Y' else 'N' end from %1 where rpt_rel_od.order_desc_id = t.desc_id "
                                 "and rpt_rel_od.doc_version_id = t.version_id")
                      .arg(list)
               << QStringLiteral("insert into rpt_rel_od (order_desc_id, doc_version_id, print_form_id, isactive) "
                                 "select desc_id, version_id, print_form_id, 'Y' from %1 where version_id is not null "
                                 "order by pos on conflict do nothing")
                      .arg(list)
               << QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id, name) "
                                 "select doc_type, nullif(code, ''), nullif(name, '') from %1 where not exists "
                                 "(select 1 from doc_type_code_reference where %2) order by pos")
                      .arg(list, reference)
               << QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) "
                                 "select s_groups.Group_ID, doc_type_code_reference.rec_id from %1 "
                                 "join doc_type_code_reference on %3, "
                                 "unnest(array[%2]::citext[]) with ordinality as wanted (group_name, position) "
                                 "join s_groups on s_groups.Group_Name = wanted.group_name "
                                 "where (s_groups.Group_ID, doc_type_code_reference.rec_id) not in "
                                 "(select rights.group_id, rights.doc_type_code_rec_id from s_users_doc_rights rights "
                                 "where rights.group_id is not null) "
                                 "order by t.pos, wanted.position, s_groups.Group_ID, doc_type_code_reference.rec_id")
                      .arg(list, groups.join(QStringLiteral(", ")), reference);
    QString body = statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
    for (const QString& category : std::as_const(categories))
        body += sql.AddDocCategoryPlpgsql(category) + QLatin1Char('\n');
    body += QStringLiteral("insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) "
                           "select doc_categories.doc_category_id, doc_type_code_reference.rec_id from %1 "
                           "join doc_categories on doc_categories.code = t.category::citext "
                           "join doc_type_code_reference on %2 "
                           "where not exists (select 1 from doc_category_doc_type_codes "
                           "where doc_category_id = doc_categories.doc_category_id "
                           "and doc_type_code_rec_id = doc_type_code_reference.rec_id) "
                           "order by t.pos, doc_categories.doc_category_id, doc_type_code_reference.rec_id;\n")
                .arg(list, reference);
    return QStringLiteral("declare\n%1begin\n%2end;\n").arg(declarations, body);
}

} // namespace

void RegisterIsoNotificationSchema(int schemaId)
{
    const IISONotificationManager& manager = TISONotificationManager::GetInstance();
    const IISOSchemaDescriptor* schema = manager.GetSchemaByID(schemaId);
    if (!schema)
        throw Exception(QStringLiteral("Схема уведомлений ISO 20022 с идентификатором %1 не зарегистрирована").arg(schemaId));

    // The categories are kept by code where doc_categories has no parent column
    // (as AddDocCategoryByCode decides for each of them). Asked first: the
    // registration changes no column, and a question of the catalog sends the
    // kept statements before it, so that the registration can travel with them.
    const bool codedCategories = !ColumnExists(QStringLiteral("doc_categories"), QStringLiteral("parent_category_id"));

    const QVariantList schemaArgs{schema->GetID(), Txt(schema->GetVersion())};
    const QString schemaInsert =
        FormatText(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (%d, 'KVB', '%s')"),
                   schemaArgs);
    const QString schemaUpdate =
        FormatText(QStringLiteral("update XML_Schemas set version = '%1:s' where xml_schema_id = %0:d"), schemaArgs);
    const auto schemaRow = [schemaInsert, schemaUpdate] { ExecuteInsertOrUpdate(schemaInsert, schemaUpdate); };
    // Kept, a schema row that is there takes the version in the insert itself.
    if (ConflictClauseSkipsDuplicates())
        ExecuteOrKeepBlock(schemaInsert + QStringLiteral(" on conflict (xml_schema_id) do update set version = excluded.version;"),
                           schemaRow);
    else
        schemaRow();

    // Every type in one batch: a few hundred statements in one round trip.
    const QList<const IISONotificationType*> types = manager.GetTypes();
    const auto oneByOne = [types, schemaId, codedCategories] {
        TStatementBatch batch;
        for (const IISONotificationType* type : types)
            RegisterType(batch, *type, schemaId, codedCategories);
        batch.Run();
    };
    // All types at once where that can be; should it fail, it is undone, and
    // the types go one by one to tell what went wrong. Kept, it travels with
    // the kept statements.
    const QString setBased = codedCategories ? setBasedRegistration(types, schemaId, SQLStatements()) : QString();
    if (setBased.isEmpty()) {
        oneByOne();
        return;
    }
    ExecuteOrKeepBlock(setBased, [setBased, oneByOne] {
        try {
            ExecuteStatement(PlpgsqlUnit(setBased));
            return;
        } catch (const EUpdateSqlError&) {
        }
        oneByOne();
    });
}

void DeleteIsoOrderViews()
{
    for (const IISONotificationType* type : TISONotificationManager::GetInstance().GetTypes())
        if (type->GetDocumentType() == idtOrder)
            ExecuteStatementFmt(QStringLiteral("delete from order_views where order_desc_id = %d "), {type->GetDescriptor()});
}
