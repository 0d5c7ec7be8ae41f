/*
 * Creates documents in three ways: through a dialog followed by the viewer, as an order replacing
 * an existing one, and as an order cancelling a registered one. On the dialog route the document
 * already has an id when the viewer opens, so it is rolled back if the user does not keep it. The
 * replacing orders share one routine, driven by a small table of names and texts, and hand back
 * the new id without opening it. The cancelling order is written in one transaction, then made
 * current and shown.
 */
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/manager/OrderCopies.h"
#include "documents/ports/NewDocDialogs.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"

#include <memory>

namespace {

// The Russian messages are UTF-8, which QLatin1String would garble; that class is used here for
// ASCII names.
QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// Throws on a missing right, for the replacing and cancelling orders. CreateNewDoc makes the same
// check but answers through Refuse.
void RequireCreateRight_DocCreation()
{
    if (!HasPermission(QLatin1String(PermissionKey::Create)))
        throw ENoPermission(Text(kNoRightText));
}

} // namespace

// The replacing orders differ only in what they read and write (one row each).
struct TDocManager::TReplacing
{
    // The table the replaced order is joined with.
    const char* JoinedTable;
    // The new order's type; empty: the replaced order's.
    const char* NewOrderType;
    // The ISO type of the related row; empty: the replaced instruction's.
    const char* IsoType;
    // The order type of the related row and of the expiry; empty: the replaced order's.
    const char* RelatedOrderType;
    // Spliced into the SQL text, as JoinedTable is, because a table name cannot be a bound
    // parameter. It must therefore stay a fixed literal.
    const char* RelatedTable;
    // Must contain %d, which Replace swaps for the document id by plain text replacement, not by
    // printf formatting.
    const char* NotFoundText;
    const char* Prefix;
};

// For transit and file documents, true says that the kind was handled, not that a document was
// kept. For orders and patterns the result does tell whether it was kept. A pattern ignores
// OrderType and always uses dtePattern.
bool TDocManager::CreateNewDoc(TDocType docType, TTranzitDocType TranzitType, TDocTypeExt OrderType)
{
    if (!HasPermission(QLatin1String(PermissionKey::Create)))
        return Refuse(Text(kNoRightText));
    switch (docType) {
    case dtOrder:
        return CreateOrderDoc(OrderType);
    case dtPattern:
        return CreateOrderDoc(dtePattern);
    case dtTranzit:
        CreateTranzitDoc(OrderType, TranzitType);
        return true;
    case dtFiles:
        CreateFileDoc();
        return true;
    default:
        return Refuse(QStringLiteral("Неизвестный тип документа"));
    }
}

bool TDocManager::CreateOrderDoc(TDocTypeExt subtype)
{
    const std::unique_ptr<INewDocDialog> dialog = NewDocDialogs().NewOrder(subtype);
    if (!dialog->Execute())
        return false;
    // Read before OpenNewDocument overwrites it. If 120 was current and the new document 345 is
    // closed without being kept, 345 is rolled back and 120 becomes current again.
    const int previous = CurrentDocID();
    if (OpenNewDocument(*dialog, false))
        return true;
    SetCurrentDocID(previous);
    return false;
}

bool TDocManager::CreateTranzitDoc(TDocTypeExt ExtType, TTranzitDocType TranzitType)
{
    const std::unique_ptr<INewDocDialog> dialog = TranzitType == ttFMQ
                                                      ? NewDocDialogs().NewFMQDoc(TranzitType, ExtType)
                                                      : NewDocDialogs().NewTranzit(TranzitType, ExtType);
    if (!dialog->Execute())
        return false;
    return OpenNewDocument(*dialog, true);
}

// Expects a dialog that has been executed successfully, since the id is taken from it. The
// document becomes current and is logged before the viewer opens.
bool TDocManager::OpenNewDocument(INewDocDialog& dialog, bool DefaultModified)
{
    const int docId = dialog.DocId();
    SetCurrentDocID(docId);
    AddChangeLog(docId, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
    // Cancelled or not opened at all, the new document goes with its number.
    bool kept = false;
    try {
        kept = ViewDoc(docId, DefaultModified, false);
    } catch (...) {
        dialog.Rollback();
        throw;
    }
    // Reached only after a normal return from ViewDoc, because the handler above rethrows;
    // Rollback thus runs at most once.
    if (!kept)
        dialog.Rollback();
    return kept;
}

// --- replacing orders ---

int TDocManager::Replace(const TReplacing& member, int ACurrentDocID)
{
    RequireCreateRight_DocCreation();
    // An empty IsoType means that the type has to be read from the joined table, so the query
    // below gains the iso_notify_type column in that case alone.
    const bool iso = member.IsoType[0] == '\0';
    const std::unique_ptr<TKVBQuery> replaced = OpenParamQuery(
        QStringLiteral("select o.deposit_c, o.contrag_c, o.contr_d_id, o.createdate, od.order_type_id%1 "
                       "from orders o join order_descriptors od on o.order_desc_id = od.order_desc_id "
                       "join %2 t on o.doc_id = t.doc_id where o.doc_id = :P0")
            .arg(iso ? QStringLiteral(", t.iso_notify_type") : QString(), QLatin1String(member.JoinedTable)),
        {ACurrentDocID}, {ftInteger});
    // The inner join also drops an order that exists but has no row in the joined table. This
    // exception is raised outside the try block and so goes out without the prefix.
    if (replaced->Eof())
        throw Exception(Text(member.NotFoundText).replace(QStringLiteral("%d"), QString::number(ACurrentDocID)));
    const QString replacedType = replaced->FBNS(QStringLiteral("order_type_id"));
    // Empty table entries fall back to the replaced order. ReplaceOrder653 gets 65/3 for the new
    // order and CA332 for the related row, whereas ReplaceISOOrder uses the replaced order's type
    // for both.
    const QString newType = member.NewOrderType[0] ? Text(member.NewOrderType) : replacedType;
    const QString relatedType = member.RelatedOrderType[0] ? Text(member.RelatedOrderType) : replacedType;
    const QString isoType = iso ? replaced->FBNS(QStringLiteral("iso_notify_type")) : Text(member.IsoType);
    // The order of this list matters: the insert below picks the values by index, with createdate
    // at position 3 going to the last parameter.
    const QVariantList related{replaced->FieldByName(QStringLiteral("deposit_c")).Value(),
                               replaced->FieldByName(QStringLiteral("contrag_c")).Value(),
                               replaced->FieldByName(QStringLiteral("contr_d_id")).Value(),
                               replaced->FieldByName(QStringLiteral("createdate")).Value()};
    int newId = -1;
    try {
        InThreadTransaction([&] {
            const QString number = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
            newId = CreateDocument(QDateTime(Today(), QTime(0, 0)), dtOrder, number, TDocStatus::dsEdit, false, true);
            // The two types part ways here: the descriptor comes from the new order's type, while
            // the related type is passed as the order type. For 65/3 that means the active 65/3
            // descriptor together with CA332.
            CopyOrderRowAsNew(ACurrentDocID, newId, number, relatedType, GetActiveOrderDescId(newType));
            ExecParamSQL(QStringLiteral("insert into %1 (doc_id, deposit_c, contrag_c, contr_d_id, iso_notify_type, "
                                        "order_type_id, createdate) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6)")
                             .arg(QLatin1String(member.RelatedTable)),
                         {newId, related[0], related[1], related[2], isoType, relatedType, related[3]},
                         {ftInteger, ftString, ftString, ftString, ftString, ftString, ftDateTime});
            AddChangeLog(newId, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
        });
    } catch (const Exception& e) {
        throw Exception(Text(member.Prefix) + e.message());
    }
    return newId;
}

// The initialiser is positional, so its seven strings must follow the field order of TReplacing.
int TDocManager::ReplaceOrder653(int ACurrentDocID)
{
    static const TReplacing member{
        "beneficiary_order", "65/3", "seev.033.001.04", "CA332", "tax_related_orders",
        "Не удалось получить информацию о заменяемом поручении на раскрытие бенефициаров по US-бумагам (doc_id = %d)",
        "Ошибка при создании заменяемого поручения на раскрытие бенефициаров по US-бумагам:\r\n"};
    return Replace(member, ACurrentDocID);
}

int TDocManager::ReplaceISOOrder(int ACurrentDocID)
{
    static const TReplacing member{"iso_voting_instructions", "", "", "", "iso_related_instructions",
                                   "Не удалось получить информацию об заменяемой инструкции (doc_id = %d)",
                                   "Ошибка при создании заменяемой инструкции:\r\n"};
    return Replace(member, ACurrentDocID);
}

int TDocManager::ReplaceTaxOrder(int ACurrentDocID)
{
    static const TReplacing member{"tax_orders", "65/2", "GF652", "65/2", "tax_related_orders",
                                   "Не удалось получить информацию о заменяемом налоговом раскрытии (doc_id = %d)",
                                   "Ошибка при создании заменяемого налогового раскрытия:\r\n"};
    return Replace(member, ACurrentDocID);
}

// --- the order that cancels a registered order ---

bool TDocManager::CancelOrder(int DocID)
{
    int newId = -1;
    try {
        RequireCreateRight_DocCreation();
        const std::unique_ptr<TKVBQuery> source = OpenParamQuery(
            QStringLiteral("select o.deposit_c, o.contrag_c, o.reg_n, o.reg_dt, o.contr_d_id, o.createdate, "
                           "od.order_type_id from orders o, order_descriptors od "
                           "where o.doc_id = :P0 and o.order_desc_id = od.order_desc_id"),
            {DocID}, {ftInteger});
        if (source->Eof())
            throw Exception(QStringLiteral("Недействительный DocID (%1)").arg(DocID));
        // Reads from the source query's current row on each call, so the query has to stay open
        // and unmoved until the transaction body is done.
        auto value = [&](const char* name) { return source->FieldByName(QLatin1String(name)).Value(); };
        InThreadTransaction([&] {
            const QString number = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
            // The flags the cancelling order leaves to the columns' defaults.
            newId = GetParamValue(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                 "keep_status) values (:P0, 'ORDER', :P1, 'EDIT', 'WORK') "
                                                 "returning doc_id"),
                                  {QDateTime(Today(), QTime(0, 0)), number}, {ftDateTime, ftString}, true)
                        .toInt();
            const int descId = GetActiveOrderDescId(QStringLiteral("70"));
            // The new order's contr_d_id is its own fresh number. The cancelled order's contr_d_id
            // goes into order70 instead, so the two must not be swapped.
            ExecParamSQL(QStringLiteral("insert into orders (doc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                                        "execute_dt, expirat_dt, order_desc_id, description, created_by) "
                                        "values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, '', :P8)"),
                         {newId, value("deposit_c"), value("contrag_c"), number, QDateTime(Today(), QTime(0, 0)),
                          QDateTime(Today(), QTime(0, 0)), NewOrderExpiry(QStringLiteral("70")), descId,
                          LoggedInUserId()},
                         {ftInteger, ftString, ftString, ftString, ftDateTime, ftDateTime, ftDateTime, ftInteger,
                          ftInteger});
            const QVariant regDate = value("reg_dt");
            const QVariant createDate = value("createdate");
            // The undo columns describe the order being cancelled: its registration number,
            // registration date and order type. Both dates lose their time of day, and a null date
            // is stored as null.
            ExecParamSQL(QStringLiteral("insert into order70 (doc_id, undo_reg_n, undo_date, undo_type, base_on, "
                                        "contr_d_id, createdate) values (:P0, :P1, :P2, :P3, '', :P4, :P5)"),
                         {newId, value("reg_n"),
                          regDate.isNull() ? regDate : QVariant(QDateTime(regDate.toDateTime().date(), QTime(0, 0))),
                          value("order_type_id"), value("contr_d_id"),
                          createDate.isNull() ? createDate
                                              : QVariant(QDateTime(createDate.toDateTime().date(), QTime(0, 0)))},
                         {ftInteger, ftString, ftDateTime, ftString, ftString, ftDateTime});
            AddChangeLog(newId, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
        });
        // Runs after the transaction body has succeeded, so a failed creation never becomes the
        // current document.
        SetCurrentDocID(newId);
    } catch (const ENoPermission& e) {
        // Handled ahead of the general case so that a missing right keeps its own type and text,
        // without the creation prefix.
        SetLastError(e.message());
        throw;
    } catch (const Exception& e) {
        const QString message = QStringLiteral("Ошибка создания поручения на отмену\r") + e.message();
        SetLastError(message);
        throw Exception(message);
    }
    // Outside the try block: the order already exists, so a failure to show it is not reported as
    // a failure to create it.
    ViewDoc(newId, false, true);
    return true;
}
