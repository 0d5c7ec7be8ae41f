/*
 * Copies a document into a new one dated today and in edit status, then shows the copy to the
 * user. Control runs from the checks of right and document kind, through the refusal by order
 * type, to the writing of the rows in one transaction, and the viewer opens after that. The copy's
 * format is settled first, because the counter, the new document's type and the choice of copying
 * routine all depend on it. Failures reach the caller as exceptions, with their text also kept as
 * the last error.
 */
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/manager/DocNumberCounters.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/manager/OrderCopies.h"
#include "documents/ports/UnloaderRegistry.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"

#include <memory>

namespace {

const char kNotImplementedText[] = "Алгоритм копирования документа данного вида не реализован.\rКопирование невозможно";

// The order types whose copy would lose what lives outside the copied tables.
bool CopyRefused(const QString& orderType)
{
    static const QStringList kNever{"KVB0STND", "CA331", "CA401", "SM131", "05",   "06",   "07",   "90",   "90/ECS",
                                    "91",       "93",    "94",    "97",    "40",   "41",   "42",   "43",   "44",
                                    "4C",       "10",    "20",    "20/2",  "26/1", "16",   "16/1", "16/2", "16/3",
                                    "19/0",     "19/1",  "19/9",  "530",   "35",   "36",   "37"};
    // The settlement-system orders are copied only where that system is switched on.
    static const QStringList kSettlement{"18/4",  "18/5", "18/54", "18/MARK", "18/BASK", "18/Z",
                                         "18/Y",  "18/PAR", "18/CAR", "18/GET", "19/4", "19/5"};
    // This list is tested first, so no setting can allow its types. A type found in neither list
    // is copied.
    if (kNever.contains(orderType))
        return true;
    // The comparison is exact: 18/4 is copied when ENABLE_SUO is "yes", but refused when it is
    // "YES" or when there is no parameter store.
    return kSettlement.contains(orderType) &&
           !(ParamStore() && ParamStore()->GetPBNS(QStringLiteral("ENABLE_SUO")) == QLatin1String("yes"));
}

bool IsIsoKind(TDocTypeExt ext)
{
    return ext == dteIsoOrderDocument || ext == dteIdentVerifRequestDocument ||
           ext == dteIsoUneditableOrderDocument || ext == dteIsoUneditableOrderDocumentWithAdd;
}

// The descriptor a copy is made in: the source's own, or the active one of
// its order type when the source's is no longer active.
struct TCopyFormat
{
    QString OrderType;
    int OrderDescId = -1;
    QString DocType;
};

TCopyFormat CopyFormat(int DocID)
{
    TCopyFormat format;
    QString active;
    {
        // The enclosing block closes this query before the second one is opened.
        const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
            QStringLiteral("select od.isactive, od.order_type_id, od.order_desc_id, o.doc_type "
                           "from order_descriptors od, doc_order_desc o "
                           "where od.order_desc_id = o.order_desc_id and o.doc_id = :P0"),
            {DocID}, {ftInteger});
        if (row->Eof())
            throw Exception(QStringLiteral("Недействительный DocID (%1)").arg(DocID));
        active = row->FBNS(QStringLiteral("isactive"));
        format = {row->FBNS(QStringLiteral("order_type_id")), row->FieldByName(QStringLiteral("order_desc_id")).AsInteger(),
                  row->FBNS(QStringLiteral("doc_type"))};
    }
    // Any value other than "N" keeps the source's own descriptor.
    if (active != QLatin1String("N"))
        return format;
    const std::unique_ptr<TKVBQuery> row = OpenParamQuery(
        QStringLiteral("select od.order_type_id, od.order_desc_id, oc.doc_type from order_descriptors od, order_codes oc "
                       "where oc.order_type_id = od.order_type_id and od.order_type_id = :P0 and od.isactive = 'Y' "
                       "order by od.order_desc_id"),
        {format.OrderType});
    if (row->Eof())
        throw Exception(QStringLiteral("Формат копируемого документа устарел.\rКопирование невозможно"));
    MsgInfo(QStringLiteral("Формат копируемого документа устарел.\rСоздаваемый документ будет преобразован к новому "
                           "формату"));
    // The loop keeps overwriting the result, so the last row wins. With active descriptors 40 and
    // 57, the ascending order makes the copy use 57.
    for (row->First(); !row->Eof(); row->Next())
        format = {row->FBNS(QStringLiteral("order_type_id")), row->FieldByName(QStringLiteral("order_desc_id")).AsInteger(),
                  row->FBNS(QStringLiteral("doc_type"))};
    return format;
}

} // namespace

// Returns true or throws, never false. The bare rethrow keeps the exception's type, so a missing
// right can still be told apart from a failed copy.
bool TDocManager::CopyDoc(int DocID)
{
    try {
        if (!HasPermission(QLatin1String(PermissionKey::Create)))
            throw ENoPermission(QString::fromUtf8(kNoRightText));
        const TDocType kind = GetDocType(DocID);
        if (kind != dtOrder && kind != dtPattern && kind != dtTranzit && kind != dtRepozit)
            throw Exception(QStringLiteral("Такой тип документа не может быть скопирован"));
        return CopyDocument(DocID, kind);
    } catch (const Exception& e) {
        SetLastError(e.message());
        throw;
    }
}

bool TDocManager::CopyDocument(int DocID, TDocType kind)
{
    if (CopyRefused(GetOrderTypeId(DocID))) {
        SetLastError(QString::fromUtf8(kNotImplementedText));
        throw Exception(QString::fromUtf8(kNotImplementedText));
    }
    QString number;
    int copyId = -1;
    CopyDocumentRows(DocID, kind, number, copyId);
    // The copy is current just while it is being viewed. Afterwards the source becomes current
    // again, whether ViewDoc returns or throws, and ViewDoc's result does not affect the value
    // returned.
    SetCurrentDocID(copyId);
    try {
        ViewDoc(copyId, true, true);
    } catch (...) {
        SetCurrentDocID(DocID);
        throw;
    }
    SetCurrentDocID(DocID);
    return true;
}

void TDocManager::CopyDocumentRows(int DocID, TDocType kind, QString& number, int& newDocID)
{
    try {
        // Resolved before the transaction starts, so the message box that CopyFormat may show does
        // not hold it open while the user reads.
        const TCopyFormat format = CopyFormat(DocID);
        InThreadTransaction([&] {
            const TDocTypeExt ext = GetDocTypeExt(kind, format.OrderType);
            const QString counter = DocNumberCounter(TNumberUse::Copy, kind, ext, format.OrderDescId);
            // Without a counter there is no number to give, so the copy stops before the new
            // document is created.
            if (counter.isEmpty())
                throw Exception(QStringLiteral("Не удалось присвоить номер для документа [%1, %2]")
                                    .arg(DocTypeToCode(kind), format.OrderType));
            number = GetCounterList()->GetCounter(counter);
            // Copying a pattern yields an ordinary order; the other kinds take the type code found
            // with the format. The branches below still test the source's kind, so a pattern falls
            // through to one of the two order routines.
            const TDocType copyKind = kind == dtPattern ? dtOrder : DocTypeFromCode(format.DocType);
            newDocID = CreateDocument(QDateTime(Today(), QTime(0, 0)), copyKind, number, TDocStatus::dsEdit, false, true);
            SetCurrentDocID(newDocID);
            // The source's id goes into the log entry as well, which lets the copy be traced back
            // to it.
            AddChangeLog(newDocID, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc), QString::number(DocID));
            if (kind == dtTranzit)
                CopyTranzitDoc(DocID, newDocID, format.OrderType, format.OrderDescId);
            else if (kind == dtRepozit) {
                // A repository message's rows are copied by its converter alone.
                if (!UnloaderRegistry().CopyBody(format.OrderDescId, DocID, DocID, newDocID))
                    throw Exception(QStringLiteral("Такой тип документа не может быть скопирован"));
            }
            else if (IsIsoKind(ext))
                CopyOrderRowAsNew(DocID, newDocID, number, format.OrderType, format.OrderDescId);
            else
                CopyOrderBody(DocID, newDocID, number, format.OrderType, format.OrderDescId);
        });
    } catch (const Exception& e) {
        // The failure is thrown again as a plain Exception with the prefix added, so a more
        // specific type is lost at this point. CopyDoc then stores the same prefixed text.
        const QString message = QStringLiteral("Не удалось скопировать документ. \r\n") + e.message();
        SetLastError(message);
        throw Exception(message);
    }
}
