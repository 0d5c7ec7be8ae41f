#include "updatelib/steps/TransitFilePages.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

namespace {

void addPage_TransitFilePages(int desc, const char* editorUid, int page)
{
    // An existing page row of the descriptor stays as it is.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (%1, '%2', %3)")
                              .arg(desc)
                              .arg(QLatin1String(editorUid))
                              .arg(page),
                          QString());
}

} // namespace

void AddTransitFilePagesAndCoverLetterForm()
{
    for (int desc : {139, 140, 301, 302, 303, 304, 101})
        addPage_TransitFilePages(desc, "history", 6);
    for (int desc : {57, 139, 140, 85, 86, 87, 301, 302, 303, 304, 101})
        addPage_TransitFilePages(desc, "trzfiles", 7);

    // The relation types are keyed by relation_type in this database; an
    // already renamed type is left alone, so a second run cannot collide.
    const QString key = ColumnExists(QStringLiteral("df_rel_types"), QStringLiteral("doc_file_rel_type"))
                            ? QStringLiteral("doc_file_rel_type")
                            : QStringLiteral("relation_type");
    ExecuteStatement(QStringLiteral("update df_rel_types set %1 = 'CVR_L_IN' where %1 = 'CVR_LET_IN' and not exists (select 1 from "
                                    "df_rel_types t where t.%1 = 'CVR_L_IN')")
                         .arg(key));

    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (4000)"), QString());
}
