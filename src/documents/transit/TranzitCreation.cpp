/*
 * Creates a transit document as two linked rows in one transaction. The date is checked first,
 * then lookups settle the envelope, the descriptor and the format version, and last CreateDocument
 * supplies the id that the tranzit_docs row refers to.
 */
#include "documents/transit/TranzitCreation.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/text/MiscUtil.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/rows/DocumentRows.h"

namespace {

QString Flag(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// The null still carries the string type, so an empty text is stored as no value and not as ''.
QVariant NullIfEmpty_TranzitCreation(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// The envelope asked for, or the one the order type, the registrar's
// transfer agent or the recipient decides; True: closed.
bool Encrypted(const TNewTranzitDoc& doc, bool transferAgent)
{
    // Each source is asked only while the envelope is still etInDocument. If the last one leaves
    // it so, the result is false, since only etClosed counts as encrypted.
    int envelope = doc.Envelope;
    if (envelope == etInDocument)
        envelope = GetTedicEnvelope(doc.OrderType);
    if (envelope == etInDocument)
        envelope = transferAgent              ? etClosed
                   : doc.RecipientEnvelope ? GetContragentEnvelope(doc.RecipientCode)
                                           : etOpen;
    return envelope == etClosed;
}

} // namespace

TCreatedTranzitDoc CreateTranzitDoc(const TNewTranzitDoc& doc)
{
    // Checked ahead of the transaction, so a bad date costs no lookup and no write.
    const QDate date = QDate::fromString(doc.DateText, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        throw Exception(QStringLiteral("Неверная дата документа: %1").arg(doc.DateText));
    TCreatedTranzitDoc created;
    InThreadTransaction([&] {
        const bool transferAgent = TTAUtils::CheckRegistratorInTA(doc.RecipientCode);
        const bool encrypted = Encrypted(doc, transferAgent);
        // The descriptor and version lookups come before CreateDocument, so their errors surface
        // before a row is written.
        const int descriptor = GetActiveOrderDescId(doc.OrderType);
        const QVariant version = doc.WithFormatVersion
                                     ? QVariant(GetDocVersionIdByVersion(descriptor, doc.FormatVersion))
                                     : QVariant(QMetaType(QMetaType::Int));
        created.DocId =
            CreateDocument(QDateTime(date, QTime(0, 0)), dtTranzit, doc.Number, TDocStatus::dsEdit, false, true);
        // The twelve values, their twelve types and :P0 to :P11 match by position, so a new bound
        // column must be added to all three. The returning clause hands back the new key.
        // max_delivery_time gets today's midnight.
        created.TranzitDocId =
            GetParamValue(QStringLiteral("insert into tranzit_docs (doc_id, originator_code, store_in_kvb, encrypted, "
                                         "delivery_timed_out, max_delivery_time, order_desc_id, is_current, "
                                         "conversation_id, recipient_code, doc_version_id, doc_code, "
                                         "transfer_agent_contract, currency_control, subject) values (:P0, :P1, 'Y', :P2, "
                                         "'Y', :P3, :P4, 'Y', :P5, :P6, :P7, :P8, :P9, :P10, :P11) "
                                         "returning tranzit_doc_id"),
                          {created.DocId, doc.OriginatorCode, Flag(encrypted),
                           QDateTime(Clock::now().date(), QTime(0, 0)), descriptor, NewGuidString(), doc.RecipientCode,
                           version, NullIfEmpty_TranzitCreation(doc.DocCode),
                           Flag(transferAgent), Flag(doc.CurrencyControl), NullIfEmpty_TranzitCreation(doc.Subject)},
                          {ftInteger, ftString, ftString, ftDateTime, ftInteger, ftString, ftString, ftInteger,
                           ftString, ftString, ftString, ftString},
                          true)
                .toInt();
    });
    return created;
}
