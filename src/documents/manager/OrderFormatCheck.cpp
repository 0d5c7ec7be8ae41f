/*
 * Decides whether a document may go on with the order descriptor it points to and, when that
 * descriptor is inactive, moves the document to an active one after the user's consent. The check
 * reads the descriptor through the document's own table and leaves early with true where there is
 * nothing to judge. The database is written only after a Yes: first the descriptor id in the
 * document's table, then the body values that the new descriptor needs.
 */
#include "documents/manager/OrderFormatCheck.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/ports/DocExporters.h"
#include "documents/rows/DocumentRows.h"

#include <QRegularExpression>

#include <memory>

namespace {

const char kOutdatedText[] = "Внимание! Формат документа устарел. ";

// A table name read from the descriptors goes into a statement only when it
// is a plain name.
QString PlainTableName(const QString& name)
{
    // The pattern is compiled once and covers the whole name. An empty name fails, and so does a
    // qualified one such as a.b, because the dot is not among the allowed characters.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw Exception(QStringLiteral("Недопустимое имя таблицы тела документа «%1»").arg(name));
    return name;
}

} // namespace

bool TOrderFormatCheck::UpdateOrderTemplate(int DocId, bool AskAboutContinuation)
{
    if (AutoExportImportRunning())
        return true;
    const TDocType kind = GetDocType(DocId);
    if (kind != dtOrder && kind != dtPattern && kind != dtTranzit)
        return true;

    const QString table = GetDocDescriptorTable(DocId);
    // A transit document is judged by the version being worked on.
    const QString current = kind == dtTranzit ? QStringLiteral(" and o.is_current = 'Y'") : QString();
    // Only the table name and the fixed condition are put into the text; the document id is bound.
    // The inner joins give no row when the document has no matching descriptor.
    const std::unique_ptr<TKVBQuery> format = OpenParamQuery(
        QStringLiteral("select od.order_type_id, od.isactive, d.doc_status, od.order_desc_id "
                       "from %1 o join order_descriptors od on od.order_desc_id = o.order_desc_id "
                       "join documents d on d.doc_id = o.doc_id where o.doc_id = :P0%2")
            .arg(table, current),
        {DocId});
    // No row counts as usable, so a document without a descriptor, or a transit document without a
    // current version, passes. Of the flag values only N goes on to the conversion.
    if (format->IsEmpty() || format->FBNS(QStringLiteral("isactive")) != QLatin1String("N"))
        return true;

    const QString outdated = QString::fromUtf8(kOutdatedText);
    if (format->FBNS(QStringLiteral("doc_status")) != QLatin1String("EDIT")) {
        LogMsgInfo(outdated);
        return false;
    }
    // Several active descriptors may exist for one type; the ordering makes the lowest id the
    // choice. With 422 and 423 active, 422 is taken.
    const QVariant active = GetParamValue(QStringLiteral("select order_desc_id from order_descriptors "
                                                         "where order_type_id = :P0 and isactive = 'Y' "
                                                         "order by order_desc_id limit 1"),
                                          {format->FBNS(QStringLiteral("order_type_id"))});
    if (active.isNull()) {
        LogMsgInfo(outdated);
        return false;
    }
    const QString question = outdated
                             + (AskAboutContinuation
                                    ? QStringLiteral("Для продолжения операции необходимо преобразовать документ. ")
                                    : QString())
                             + QStringLiteral("\rПреобразовать его к новому формату?");
    // A No leaves the document as it was and gives false, whichever wording was asked.
    if (!LogMsgYesNo(question))
        return false;

    const int oldOrderDescId = format->FBNI(QStringLiteral("order_desc_id"));
    ExecParamSQL(QStringLiteral("update %1 set order_desc_id = :P0 where doc_id = :P1").arg(table),
                 {active.toInt(), DocId});
    SetDefaultRequisition(DocId, oldOrderDescId, active.toInt());
    return true;
}

void TOrderFormatCheck::SetDefaultRequisition(int DocId, int, int NewOrderDescId)
{
    // The cases are descriptor ids, not order types. A conversion to 115 sets the flag to Y, one
    // to 114 or 116 sets it to N, and an id outside the listed ones changes nothing.
    switch (NewOrderDescId) {
    case 114:
    case 115:
    case 116:
        ExecParamSQL(QStringLiteral("update order35 set reciv_payment = :P0 where doc_id = :P1"),
                     {NewOrderDescId == 115 ? QStringLiteral("Y") : QStringLiteral("N"), DocId});
        break;
    case 422:
    case 423:
    case 424: {
        // The id is drawn before the insert because the statement binds it. When the free text is
        // null or blank the select yields no row, so nothing is inserted although the id has been
        // used.
        const int addInfoId = GetCounterList()->GetNextID(QStringLiteral("add_info_id"));
        ExecParamSQL(QStringLiteral("insert into order35_36_add_info (add_info_id, param_code, param_value, doc_id) "
                                    "select :P0, 'OTHR', add_info, doc_id from %1 "
                                    "where doc_id = :P1 and nullif(rtrim(ltrim(add_info)), '') is not null")
                         .arg(PlainTableName(GetDocBodyTable(DocId))),
                     {addInfoId, DocId});
        break;
    }
    default:
        break;
    }
}
