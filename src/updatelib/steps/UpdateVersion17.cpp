#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitDocumentsAndOrderFormats.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// True when the query's single value is true; a failing query raises.
bool ask(const QString& sql)
{
    QSqlQuery& q = OpenQuery(sql);
    const bool yes = q.next() && q.value(0).toBool();
    CloseQuery();
    return yes;
}

// True when the table's primary key is made of exactly these columns (lower
// case, in name order).
bool hasPrimaryKeyOn(const QString& table, const QString& sortedColumns)
{
    return ask(QStringLiteral(
                   "select exists (select 1 from pg_constraint c where c.contype = 'p' and c.conrelid = to_regclass(%1) "
                   "and (select string_agg(lower(a.attname::text), ',' order by lower(a.attname::text)) from pg_attribute a "
                   "where a.attrelid = c.conrelid and a.attnum = any(c.conkey)) = %2)")
                   .arg(SqlLiteral(table), SqlLiteral(sortedColumns)));
}

// The link tables as this version defines them: dd_rel_types keyed by
// RELATION_TYPE with its DESCRIPTION, doc_doc keyed by both documents and the
// relation, the relation bound to dd_rel_types by cns_rel_type.
bool relationTypesHaveCurrentShape()
{
    return hasPrimaryKeyOn(QStringLiteral("dd_rel_types"), QStringLiteral("relation_type"))
           && ColumnExists(QStringLiteral("dd_rel_types"), QStringLiteral("DESCRIPTION"));
}

bool docLinksHaveCurrentShape()
{
    const bool keyed = hasPrimaryKeyOn(QStringLiteral("doc_doc"), QStringLiteral("doc1_id,doc2_id,relation_type"));
    const bool bound = ConstraintExists(QStringLiteral("doc_doc"), QStringLiteral("cns_rel_type"));
    CloseQuery();
    return keyed && bound;
}

// Replaces the links between documents and their kinds where they still have
// an older layout. A table already in this version's layout is kept with its
// rows: a repeated run must not lose the links made since.
void recreateDocumentLinks()
{
    bool exists = TableExists(QStringLiteral("doc_doc"));
    CloseQuery();
    if (exists && !docLinksHaveCurrentShape())
        ExecuteTolerant(QStringLiteral("drop table doc_doc"));
    exists = TableExists(QStringLiteral("dd_rel_types"));
    CloseQuery();
    if (exists && !relationTypesHaveCurrentShape())
        ExecuteTolerant(QStringLiteral("drop table dd_rel_types"));

    ExecuteIfNotExists(QStringLiteral("create table dd_rel_types (RELATION_TYPE citext not null, DESCRIPTION varchar(250), "
                                      "constraint dd_rel_types$PrimaryKey primary key (RELATION_TYPE))"));
    ExecuteIfNotExists(QStringLiteral("create table doc_doc (DOC1_ID integer not null, DOC2_ID integer not null, "
                                      "RELATION_TYPE citext not null, "
                                      "constraint doc_doc$PrimaryKey primary key (DOC1_ID, DOC2_ID, RELATION_TYPE))"));
    ExecuteIfNotExists(QStringLiteral(
        "alter table doc_doc add constraint cns_doc1 foreign key (DOC1_ID) references documents (DOC_ID)"));
    ExecuteIfNotExists(QStringLiteral(
        "alter table doc_doc add constraint cns_doc2 foreign key (DOC2_ID) references documents (DOC_ID)"));
    ExecuteIfNotExists(QStringLiteral(
        "alter table doc_doc add constraint cns_rel_type foreign key (RELATION_TYPE) references dd_rel_types (RELATION_TYPE)"));
}

} // namespace

ZELT_VERSION_STEP(17)
{
    SetSchemaVersion(QStringLiteral("17"), true);

    // The report of the order-17 family's second format with the pledge list.
    SetStoredSqlIfWritten(QStringLiteral("report170_2"), QString::fromLatin1(kCatalogTextNotWritten));

    recreateDocumentLinks();

    const struct
    {
        const char* docType;
        int category;
    } kinds[] = {{"ORDER", 1}, {"REPORT", 2}, {"ORDER", 24}, {"ORDER", 25}, {"PATTERN", 26}};
    for (const auto& k : kinds)
        ExecuteStatement(QStringLiteral("update doc_categories set doc_type = %1 where doc_category_id = %2")
                             .arg(SqlLiteral(QString::fromLatin1(k.docType)))
                             .arg(k.category));
    for (int category : {24, 25})
        ExecuteStatement(
            QStringLiteral("delete from doc_list_columns where doc_category_id = %1 and field_name = 'doc_type'").arg(category));

    InstallTransitDocuments();
    RegisterOrder40Version2();
    RegisterOrder164();
    RegisterOrder170Version3();
    RegisterOrder35Version2();
    RegisterOrder36Version2();
}
