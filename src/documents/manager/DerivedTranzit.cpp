/*
 * Derives new documents from an existing one: a reply to a transit document, a basket calculation,
 * and a currency control message that may also stand alone. Each method does its inserts in the
 * lambda it hands to WithNumber, which supplies the document number, and carries the new id out
 * through a captured variable that starts at -1. The two transit documents end by becoming the
 * current document, while the calculation's id is returned to the caller.
 */
#include "documents/manager/DocManager.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/links/DocLinks.h"
#include "documents/manager/DocManagerSupport.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/transit/TranzitCreation.h"

#include <memory>

namespace {

// The basket calculation's descriptor and format.
constexpr int kBasketCalcDescriptor = 322;
constexpr int kBasketCalcVersion = 53;

bool MayCreate_DerivedTranzit()
{
    return HasPermission(QLatin1String(PermissionKey::Create));
}

QString TodayText()
{
    return Today().toString(QStringLiteral("dd.MM.yyyy"));
}

void JournalCreation(int docId)
{
    AddChangeLog(docId, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
}

} // namespace

void TDocManager::Create5Restr10(int ACurrentDocID)
{
    int created = -1;
    WithNumber(QStringLiteral("TRZT_NUM"), [&](const QString& number) {
        // The joins are inner, so a source lacking its transit row, its version or that version's
        // schema yields no row, just as an unknown id does. The exception then comes before this
        // lambda has inserted anything.
        const std::unique_ptr<TKVBQuery> source = OpenParamQuery(
            QStringLiteral("select d.doc_num, d.doc_date, td.contragent_code, td.recipient_code, xs.version "
                           "from documents d join tranzit_docs td on d.doc_id = :P0 and d.doc_id = td.doc_id "
                           "join doc_versions dv on dv.doc_version_id = td.doc_version_id "
                           "join xml_schemas xs on xs.xml_schema_id = dv.xml_schema_id"),
            {ACurrentDocID}, {ftInteger});
        if (source->Eof())
            throw Exception(
                QStringLiteral("Не удалось получить информацию об исходном документе (doc_id = %1)").arg(ACurrentDocID));
        // The reply goes back along the source's way: to its recipient, from its counterparty.
        TNewTranzitDoc reply;
        reply.RecipientCode = source->FBNS(QStringLiteral("recipient_code"));
        reply.OriginatorCode = source->FBNS(QStringLiteral("contragent_code"));
        reply.OrderType = QStringLiteral("5RESTR10");
        reply.WithFormatVersion = true;
        reply.FormatVersion = source->FBNS(QStringLiteral("version"));
        reply.DateText = TodayText();
        reply.Number = number;
        // The leading :: is needed: inside the class the plain name finds the member
        // CreateTranzitDoc, which opens a dialog and hides the free function.
        const TCreatedTranzitDoc made = ::CreateTranzitDoc(reply);
        const QVariant sourceDate = source->FieldByName(QStringLiteral("doc_date")).Value();
        // The result carries two ids: the advice row hangs on TranzitDocId, while the change log
        // and the current document use DocId. A source date of 05.03.2024 14:30 is stored as
        // 05.03.2024 00:00; a null date stays null.
        ExecParamSQL(QStringLiteral("insert into pg_status_processing_advice (tranzit_doc_id, status_code, in_doc_num, "
                                    "in_reg_date) values (:P0, 'PACK', :P1, :P2)"),
                     {made.TranzitDocId, source->FBNS(QStringLiteral("doc_num")),
                      sourceDate.isNull() ? sourceDate : QVariant(QDateTime(sourceDate.toDateTime().date(), QTime(0, 0)))},
                     {ftInteger, ftString, ftDateTime});
        JournalCreation(made.DocId);
        created = made.DocId;
    });
    SetCurrentDocID(created);
}

// Refusals come back as -1 with the reason in SetLastError. Exceptions from the inserts are not
// caught here, so a caller has to expect both.
int TDocManager::CreateBsktCalc(int DocID)
{
    if (!MayCreate_DerivedTranzit()) {
        SetLastError(QString::fromUtf8(kNoRightText));
        return -1;
    }
    // A null result means that no calculation points at this source yet. If document 812 was
    // calculated from 700, a second call with 700 finds 812 and is refused.
    if (!GetParamValue(QStringLiteral("select bc.doc_id from documents d join clc_basket_calc bc on bc.doc_id = d.doc_id "
                                      "where bc.doc_id_deals_info = :P0 limit 1"),
                       {DocID}, {ftInteger})
             .isNull()) {
        SetLastError(QStringLiteral("Документ уже существует!"));
        return -1;
    }
    // The status can outlive the calculation: once the source is marked processed at the end of
    // this method, removing the calculation alone does not permit another.
    if (GetDocStatus(DocID) == TDocStatus::dsPRCSD) {
        SetLastError(QStringLiteral("Документ уже обработан!"));
        return -1;
    }
    int created = -1;
    WithNumber(QStringLiteral("SPVBREPO_NUM"), [&](const QString& number) {
        created = CreateDocument(QDateTime(Today(), QTime(0, 0)), dtSpvbRepo, number, TDocStatus::dsEdit, false, true);
        ExecParamSQL(QStringLiteral("insert into clc_basket_calc (doc_id, doc_id_deals_info, order_desc_id, "
                                    "doc_version_id) values (:P0, :P1, :P2, :P3)"),
                     {created, DocID, kBasketCalcDescriptor, kBasketCalcVersion},
                     {ftInteger, ftInteger, ftInteger, ftInteger});
        SetDocStatus(DocID, TDocStatus::dsPRCSD);
        JournalCreation(created);
    });
    return created;
}

// With an id of zero or below the message is created without link or subject. A missing right is
// thrown here, unlike the -1 of CreateBsktCalc.
void TDocManager::CreateCurrencyControlDoc(int ACurrentDocID)
{
    if (!MayCreate_DerivedTranzit())
        throw ENoPermission(QString::fromUtf8(kNoRightText));
    int created = -1;
    WithNumber(QStringLiteral("TRZT_NUM"), [&](const QString& number) {
        TNewTranzitDoc control;
        control.RecipientCode = QStringLiteral("KVB000MOS000");
        control.OriginatorCode = GetOwnCode();
        control.OrderType = QStringLiteral("KVB0STND");
        control.CurrencyControl = true;
        control.DateText = TodayText();
        control.Number = number;
        const TCreatedTranzitDoc made = ::CreateTranzitDoc(control);
        JournalCreation(made.DocId);
        if (ACurrentDocID > 0) {
            AddDocLink(ACurrentDocID, made.DocId, drtOrderCurrency);
            // A null registration number becomes an empty text, and the update below still runs.
            const QString registration =
                GetParamValue(QStringLiteral("select reg_n from orders where doc_id = :P0"), {ACurrentDocID}, {ftInteger})
                    .toString();
            ExecParamSQL(QStringLiteral("update tranzit_docs set subject = :P0 where tranzit_doc_id = :P1"),
                         {registration, made.TranzitDocId}, {ftString, ftInteger});
        }
        created = made.DocId;
    });
    SetCurrentDocID(created);
}
