/*
 * Backs the dialog for a new transit order: it supplies the SQL for its lists, takes a number from
 * the counter, checks the fields and writes the document. Start comes first, since it clears the
 * ids and takes the number. After that either CreateFMQDocument stores the rows and sets the ids,
 * or RollBackCount hands the number back. The static methods use no state of the object.
 */
#include "import/NewFMQDoc.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/text/MiscUtil.h"
#include "documents/lookups/OrderTypeLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/DocumentRows.h"

#include <memory>

namespace {

const char kCounter[] = "TRZT_NUM";

} // namespace

QString TNewFMQDoc::FMQRecipient()
{
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select tc.person_code from tranzit_contragents tc, distribution_centers dc "
                       "where dc.person_code = tc.person_code and dc.distribution_center = 'FMQ'"),
        {});
    if (rows->Eof())
        return QString();
    // The code is copied out before Next moves the cursor off the row.
    const QString code = rows->Fields(0).AsString().trimmed();
    // The second step is the test for uniqueness: if another row follows, the preset would be a
    // guess between two participants, so nothing is returned.
    rows->Next();
    return rows->Eof() ? code : QString();
}

QString TNewFMQDoc::RecipientSql()
{
    return QStringLiteral("select person_code, name from tranzit_contragents order by person_code");
}

QString TNewFMQDoc::FinalRecipientSql()
{
    return QStringLiteral("select tc.person_code, tc.name from tranzit_contragents tc, distribution_centers dc "
                          "where dc.person_code = tc.person_code");
}

QString TNewFMQDoc::TypeListSql(TTranzitDocType kind)
{
    QString codes;
    // The codes are pasted into the in (...) list below. An empty list would leave in (), which is
    // not valid SQL, so a quoted empty literal takes its place.
    GetTranzitTypeCodes(kind, codes);
    // The codes are the program's own list, never the user's text.
    return QStringLiteral("select\r\n  oc.order_type_id,\r\n  oc.order_name\r\nfrom\r\n  order_codes as oc\r\n"
                          "  inner join order_descriptors as od on oc.order_type_id = od.order_type_id\r\n"
                          "  join v_users_doc_rights doc_rights on doc_rights.order_type_id = od.order_type_id "
                          "and doc_rights.doc_type = oc.doc_type\r\nwhere\r\n  od.isactive = 'Y'\r\n"
                          "  and oc.doc_type='TRANZIT'\r\n  and od.order_type_id in (%1)\r\norder by\r\n"
                          "  oc.order_type_id")
        .arg(codes.isEmpty() ? QStringLiteral("''") : codes);
}

void TNewFMQDoc::Start()
{
    // Both ids stay -1 until CreateFMQDocument succeeds, which is how a caller can tell that
    // nothing has been written yet.
    FDocId = -1;
    FTranzitDocId = -1;
    FDate = Clock::now().date();
    // The number is used up as soon as the dialog starts, not on OK, so a cancelled dialog needs
    // RollBackCount.
    FNumber = GetCounterList()->GetCounter(QLatin1String(kCounter));
}

void TNewFMQDoc::RollBackCount(const QString& shownNumber)
{
    if (!shownNumber.isEmpty())
        GetCounterList()->RollbackCounter(QLatin1String(kCounter), shownNumber);
}

QString TNewFMQDoc::CheckFMQFields(const QString& recipient, const QString& finalRecipient, bool typeFound)
{
    // The checks do not stop at the first failure; the user gets all the reasons in one message.
    QString reasons;
    if (recipient.trimmed().isEmpty())
        reasons += QStringLiteral(" - Не указан получатель поручения\r\n");
    if (finalRecipient.trimmed().isEmpty())
        reasons += QStringLiteral(" - Не указан конечный получатель поручения\r\n");
    if (!typeFound)
        reasons += QStringLiteral(" - Неправильный код операции\r\n");
    return reasons;
}

void TNewFMQDoc::CreateFMQDocument(const QString& number, const QString& orderType, const QDate& date, const QString& recipient,
                                   const QString& finalRecipient)
{
    // The ids are gathered in locals and reach the fields after the transaction has returned, so
    // an exception leaves DocId() and TranzitDocId() as they were.
    int docId = -1;
    int tranzitDocId = -1;
    InThreadTransaction([&] {
        const QString conversation = NewGuidString();
        docId = CreateDocument(QDateTime(date, QTime(0, 0)), dtTranzit, number, TDocStatus::dsEdit, false, true);
        const int descId = GetActiveOrderDescId(orderType);
        // The row refers to docId, so the document has to be created first, within the same
        // transaction. The insert runs as a value query because its returning clause hands back
        // the new key. max_delivery_time is midnight of the clock's current day, whatever date the
        // document bears.
        tranzitDocId =
            GetParamValue(QStringLiteral("insert into tranzit_docs (doc_id, originator_code, recipient_code, "
                                         "store_in_kvb, encrypted, delivery_timed_out, max_delivery_time, "
                                         "order_desc_id, is_current, conversation_id, depositary_code) values "
                                         "(:P0, :P1, :P2, 'Y', 'N', 'Y', :P3, :P4, 'Y', :P5, :P6) "
                                         "returning tranzit_doc_id"),
                          {docId, GetOwnCode(), recipient, QDateTime(Clock::now().date(), QTime(0, 0)), descId,
                           conversation, finalRecipient},
                          {ftInteger, ftString, ftString, ftDateTime, ftInteger, ftString, ftString}, true)
                .toInt();
    });
    FDocId = docId;
    FTranzitDocId = tranzitDocId;
}
