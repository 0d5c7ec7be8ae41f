/*
 * Builds the list query of corporate-action documents as a union of two or three selects and
 * stores it in a work category and its archive. The selects share one column list and one pair of
 * status joins, so their columns line up for the union. The setter builds each text only inside
 * the callback for a category that was found.
 */
#include "updatelib/steps/CorporateActionCategorySql.h"

#include "updatelib/DocCategory.h"
#include "updatelib/steps/StepSupport.h"

#include <memory>

namespace {

// NPTI and DIRECT become 'NPTI', 'DIRECT'. An empty list would leave "in ()", which PostgreSQL
// rejects, so callers must pass at least one kind.
QString inList(const QStringList& values)
{
    QStringList literals;
    for (const QString& v : values)
        literals << StepLiteral(v);
    return literals.join(QStringLiteral(", "));
}

const char kColumns_CorporateActionCategorySql[] =
    "select d1.doc_id, d1.doc_date, d1.doc_type, d1.doc_status, d1.keep_status, d1.doc_num, d1.doc_read, "
    "ds.description as doc_status_desc, dks.description as keep_status_desc, ";

// Closes two parentheses that it does not open: each select has to start with two more than its
// own joins close.
const char kStatusJoins[] =
    " inner join doc_status ds on d1.doc_status = ds.doc_status) inner join doc_keep_status dks on d1.keep_status = "
    "dks.keep_status)";

} // namespace

QString CorporateActionListSql(const QStringList& kinds, const QString& keepStatus, bool consentNotices)
{
    const QString keep = StepLiteral(keepStatus);
    QString sql = QStringLiteral("select * from (");
    sql += QLatin1String(kColumns_CorporateActionCategorySql) +
           QStringLiteral("dt.description as doc_type_desc from ((q_docs_corp_acts d1") + QLatin1String(kStatusJoins) +
           QStringLiteral(" inner join doc_types dt on d1.doc_type = dt.doc_type where d1.doc_type in (%1) and "
                          "d1.keep_status = %2")
               .arg(inList(kinds), keep);
    // Plain "union" drops equal rows, so a document matched both by kind and by its report is
    // listed once.
    sql += QStringLiteral(" union ") + QLatin1String(kColumns_CorporateActionCategorySql) +
           QStringLiteral("dt.description as doc_type_desc from (((q_docs_corp_acts d1 inner join reports rp on "
                          "d1.doc_id = rp.doc_id)") +
           QLatin1String(kStatusJoins) +
           QStringLiteral(" inner join doc_types dt on d1.doc_type = dt.doc_type where (rp.out_form in ('GS610', "
                          "'IS062', 'GS070') or (rp.order_t_id in ('61', '62', '63'))) and d1.keep_status = %1")
               .arg(keep);
    // The description here is the order name, not the kind's; a notice also matched by kind merges
    // into one row only if both texts are equal.
    if (consentNotices)
        sql += QStringLiteral(" union ") + QLatin1String(kColumns_CorporateActionCategorySql) +
               QStringLiteral("oc.order_name as doc_type_desc from (((((q_docs_corp_acts d1 inner join orders o on "
                              "d1.doc_id = o.doc_id) inner join order_descriptors ods on o.order_desc_id = "
                              "ods.order_desc_id) inner join order_codes oc on ods.order_type_id = oc.order_type_id)") +
               QLatin1String(kStatusJoins) +
               QStringLiteral(" where ods.order_type_id = 'ASADVICE' and d1.keep_status = %1").arg(keep);
    return sql + QStringLiteral(") d where 1=1");
}

void SetCorporateActionListsSql(const QStringList& workKinds, const QStringList& archiveKinds,
                                bool archiveConsentNotices)
{
    const QString corpActions = QString::fromUtf8("Корпоративные действия");
    const std::unique_ptr<TDocCategory> cat = TDocCategory::CreateDocCategory();
    cat->EditIfFound(corpActions, QString::fromUtf8("Документооборот с КВБ"), [&] { cat->UpdateSQLStr(CorporateActionListSql(workKinds, QStringLiteral("WORK"))); });
    // The parent name picks out this archive category, as "Архив" alone says nothing of its
    // branch.
    cat->EditIfFound(QString::fromUtf8("Архив"), corpActions, [&] { cat->UpdateSQLStr(CorporateActionListSql(archiveKinds, QStringLiteral("ARCHIVE"), archiveConsentNotices)); });
}
