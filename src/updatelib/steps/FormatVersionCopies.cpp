/*
 * Copies and stores the rows a new format version takes over from an older one. The copies are
 * single inserts from a select in which the replaced id is an SQL expression, used both as the
 * value and in the guard against duplicates, so a repeated run finds its own rows. Print-form
 * links have two routes, one with a conflict clause and one with guards, and InsertOrKeep serves
 * the guarded one.
 */
#include "updatelib/steps/FormatVersionCopies.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/RegistrationSetSupport.h"

void CopyOrderViewsWithEditor(int source, int dest, const QString& oldEditor, const QString& newEditor)
{
    // Pages may or may not carry a document version in the database at hand. Naming a column that
    // is absent would fail the insert, hence the two statements.
    const bool versioned = ColumnExists(QStringLiteral("order_views"), QStringLiteral("doc_version_id"));
    // The expression uses the alias ov, so both statements must keep that alias for the source
    // rows. When 35_5 is replaced by 35_6, a source page 35_5 is skipped if dest already has 35_6,
    // even under another page number.
    const QString editor =
        QStringLiteral("case when ov.editor_uid = %1 then %2 else ov.editor_uid end").arg(TextToSQL(oldEditor), TextToSQL(newEditor));
    if (versioned)
        ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                        "select %1, %2, ov.page_number, ov.doc_version_id from order_views ov "
                                        "where ov.order_desc_id = %3 and not exists (select 1 from order_views x where "
                                        "x.order_desc_id = %1 and x.editor_uid = %2 and x.doc_version_id is not distinct from "
                                        "ov.doc_version_id)")
                             .arg(dest)
                             .arg(editor)
                             .arg(source));
    else
        ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) "
                                        "select %1, %2, ov.page_number from order_views ov where ov.order_desc_id = %3 "
                                        "and not exists (select 1 from order_views x where x.order_desc_id = %1 and "
                                        "x.editor_uid = %2)")
                             .arg(dest)
                             .arg(editor)
                             .arg(source));
}

void CopySqlLinksWithId(int source, int dest, const QString& sqlType, const QString& oldId, const QString& newId)
{
    // Ids are compared without regard to letter case, but newId is written exactly as given.
    const QString id = QStringLiteral("case when upper(sd.sql_id) = upper(%1) then %2 else sd.sql_id end")
                           .arg(TextToSQL(oldId), TextToSQL(newId));
    // The guard sees only rows that were there before the statement. "distinct" covers the rest: a
    // source linked to both oldId and newId under one type and number yields two equal rows, of
    // which one is inserted.
    ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) "
                                    "select distinct %1, %2, sd.sql_type, sd.num from SQL_descriptors sd "
                                    "where sd.order_desc_id = %3 and upper(sd.sql_type) = upper(%4) and not exists "
                                    "(select 1 from SQL_descriptors x where x.order_desc_id = %1 and upper(x.sql_id) = upper(%2) "
                                    "and upper(x.sql_type) = upper(sd.sql_type) and x.num is not distinct from sd.num)")
                         .arg(dest)
                         .arg(id)
                         .arg(source)
                         .arg(TextToSQL(sqlType)));
}

void StoreXmlTemplateIfWritten(const QString& name, int templateVersion, const QString& xmlVersion, const QString& text)
{
    UpsertTemplateIfWritten(name, text, templateVersion);
    // This runs after the upsert so that a newly made row gets its XML version too. It is also set
    // when the text passed in was only the marker.
    ExecuteStatement(QStringLiteral("update xml_templates set xml_version = %1 where xml_template_name = %2 and "
                                    "xml_template_version = %3")
                         .arg(TextToSQL(xmlVersion), TextToSQL(name))
                         .arg(templateVersion));
}

void LinkPrintForm(int orderDescId, int printFormId, const QString& isActive, int docVersionId)
{
    // Any value from 0 up counts as a version. Below 0 the column is left out of the insert, and
    // the guard then accepts a link of the pair under any version.
    const QString version = docVersionId < 0 ? QStringLiteral("null") : QString::number(docVersionId);
    const QString versionColumn = docVersionId < 0 ? QString() : QStringLiteral(", doc_version_id");
    const QString versionValue = docVersionId < 0 ? QString() : QStringLiteral(", ") + version;
    // For descriptor 325, form 72 and no version this selects 325, 72, 'Y' where descriptor 325
    // exists and no link of 325 and 72 does.
    const QString insert =
        QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive%1) select %2, %3, %4%5 "
                       "where exists (select 1 from order_descriptors where order_desc_id = %2) "
                       "and not exists (select 1 from rpt_rel_od where order_desc_id = %2 and print_form_id = %3%6)")
            .arg(versionColumn)
            .arg(orderDescId)
            .arg(printFormId)
            .arg(TextToSQL(isActive), versionValue,
                 docVersionId < 0 ? QString() : QStringLiteral(" and doc_version_id = ") + version);
    // Without a conflict clause that skips duplicates, the guarded insert runs directly. The other
    // route holds its own copy of that text for the fallback, so it does not depend on this
    // function's locals.
    if (!ConflictClauseSkipsDuplicates()) {
        InsertOrKeep(insert);
        return;
    }
    // Kept, the link is one insert that the server plans without the two
    // guards: the descriptor's own row gives its values (none without it),
    // and the conflict target is the key of a descriptor and a print form,
    // which holds whatever link the guard would find. A table without that
    // key refuses the target, and a duplicate of another key fails the
    // insert: then the unit is undone and the guarded insert runs instead.
    ExecuteOrKeepBlock(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive%1) "
                                      "select order_desc_id, %2, %3%4 from order_descriptors where order_desc_id = %5 "
                                      "on conflict (order_desc_id, print_form_id) do nothing;")
                           .arg(versionColumn)
                           .arg(printFormId)
                           .arg(TextToSQL(isActive), versionValue)
                           .arg(orderDescId),
                       [insert] { InsertOrKeep(insert); });
}

void InsertOrKeep(const QString& sql)
{
    // The empty second text means there is no update to run on a duplicate key.
    ExecuteInsertOrUpdate(sql, QString());
}
