/*
 * Copies a descriptor's pages from its schema 17 version to a new document version with a single
 * insert from a select.
 */
#include "updatelib/steps/Fcdr1301Pages.h"

#include "updatelib/UpdateContext.h"

#include <QString>

void CopySchema17PagesToVersion(int orderDescId, int newDocVersionId, const QString& oldEditor, const QString& newEditor)
{
    const QString from = QuoteSqlText(oldEditor, false, false);
    const QString to = QuoteSqlText(newEditor, false, false);
    // The guard compares the editor after the replacement, so a second run finds the renamed page
    // and adds nothing. An old editor on page 2 becomes the new editor on page 2. The quotes
    // around the editor ids stand in this text, so the ids are put in without their own.
    ExecuteStatementFmt(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                       "select v.order_desc_id, case when v.editor_uid = '%2:s' then '%3:s' else v.editor_uid end, "
                                       "v.page_number, %1:d from order_views v join doc_versions dv on dv.doc_version_id = "
                                       "v.doc_version_id and dv.order_desc_id = v.order_desc_id and dv.xml_schema_id = 17 "
                                       "where v.order_desc_id = %0:d and not exists (select 1 from order_views n "
                                       "where n.order_desc_id = v.order_desc_id and n.doc_version_id = %1:d and n.editor_uid = "
                                       "case when v.editor_uid = '%2:s' then '%3:s' else v.editor_uid end)"),
                        {orderDescId, newDocVersionId, from, to});
}
