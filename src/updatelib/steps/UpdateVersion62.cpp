// Version 62: the list queries of the registry notifications, the registrar's
// orders and the untyped transit documents.
#include "updatelib/VersionStep.h"

#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"

namespace {

// The registry notifications of one keep status or, with none given, of all
// (the list adds the chosen one).
QString notificationsSql(const char* keepStatus)
{
    // The outer %1 takes either nothing or a complete clause with its own leading "and": "ARCHIVE"
    // gives " and d.keep_status = 'ARCHIVE'". The first character is read to tell the cases apart,
    // so the argument may be empty but never null. The tables are joined in the where clause,
    // hence a notice without a matching status or keep status is not listed.
    return QStringLiteral("select   d.DOC_ID, d.Doc_Date, d.Doc_Type, d.doc_status, d.keep_status, d.DOC_NUM, d.doc_read "
                          "as doc_read1,   ds.description as doc_status_desc, dcs.description as keep_status_desc from "
                          "documents d, doc_status ds, doc_keep_status dcs where d.doc_type = 'UVED'%1 and d.doc_status = "
                          "ds.doc_status and d.keep_status = dcs.keep_status ")
        .arg(*keepStatus ? QStringLiteral(" and d.keep_status = '%1'").arg(QLatin1String(keepStatus)) : QString());
}

// Shared by the three transit lists, which differ only in their condition.
QString transitSql(const char* condition)
{
    // The condition is placed straight after "and", so one containing "or" needs its own
    // parentheses, or it would escape the TRANZIT test.
    return QStringLiteral("select d.doc_id, d.doc_date, d.doc_status, d.doc_num, t.CONTRAGENT_CODE, t.RECIPIENT_DELIV_TIME, "
                          "ds.description, od.order_type_id, oc.order_name from (((documents as d inner join tranzit_docs "
                          "as t on d.doc_id=t.doc_id) inner join order_descriptors as od on t.order_desc_id=od.order_desc_id) "
                          "inner join doc_status as ds on d.doc_status=ds.doc_status) inner join order_codes as oc on "
                          "od.order_type_id=oc.order_type_id where d.doc_type='TRANZIT' and %1 ")
        .arg(QLatin1String(condition));
}

} // namespace

// The step replaces list queries only. The categories are addressed by caption and parent caption,
// so these texts must equal the ones that earlier versions left in the tree.
ZELT_VERSION_STEP(62)
{
    SetSchemaVersion(QStringLiteral("62"), true);
    const QString notices = QString::fromUtf8("Уведомления из реестров");
    const QString untyped = QString::fromUtf8("Нетипизированные документы");
    // The empty argument leaves the keep status out of the main list; the archive below it, found
    // with this category as its parent, fixes it to ARCHIVE.
    SetCategorySql(notices, QString::fromUtf8("Документооборот с КВБ"), notificationsSql(""));
    SetCategorySql(QString::fromUtf8("Архив"), notices, notificationsSql("ARCHIVE"));
    // The registrar's document flow carries the caption that version 25 gave it.
    SetCategorySql(QString::fromUtf8("Распоряжения"), QString::fromUtf8("Марвет КВБ. Документооборот регистратора"),
                   transitSql("od.order_type_id in ('4RESTR01', '4RESTR02', '4RESTR08') and t.is_current='Y'"));
    // This list and the next divide the current KVB0STND documents by status: RECEIVED and
    // RECEIVEDERR are incoming, any other status is outgoing. The two status sets must stay
    // identical, or a document would show in both lists or in neither.
    SetCategorySql(QString::fromUtf8("Исходящие документы"), untyped,
                   transitSql("od.order_type_id in ('KVB0STND') and t.is_current='Y' and "
                              "d.doc_status not in ('RECEIVED', 'RECEIVEDERR')"));
    SetCategorySql(QString::fromUtf8("Входящие документы"), untyped,
                   transitSql("od.order_type_id in ('KVB0STND') and t.is_current='Y' and "
                              "d.doc_status in ('RECEIVED', 'RECEIVEDERR')"));
}
