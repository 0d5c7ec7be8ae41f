/*
 * Decides whether an order goes through an attorney and, on the attorney's side, turns a received
 * package into orders ready to send. ProcessTrztDoc filters the transit document, checks its
 * sender, then unpacks and loads each order inside one transaction; a failure is recorded in a
 * separate one. The links written there between transit document and orders are what
 * SetTrztDocStatus later follows to see whether the whole package has gone. The singleton holds
 * the two settings and the account queries in memory, while the state of documents lives in the
 * database.
 */
#include "exchange/attorney/AttorneyOrderProcessor.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/files/FileUtils.h"
#include "core/files/RunFolder.h"
#include "core/files/ZipUtils.h"
#include "crypto/CryptoManager.h"
#include "crypto/DocumentCryptoPort.h"
#include "documents/files/FileRelations.h"
#include "documents/files/StoredFiles.h"
#include "documents/links/DocLinks.h"
#include "documents/ports/DocLoader.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "documents/signer/FileNameProviders.h"
#include "documents/transit/TranzitUtils.h"
#include "exchange/ports/OrderListFields.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kSystem = QStringLiteral("SYS");
const QString kSendingVar = QStringLiteral("ATTORNEY_SENDING");
const QString kSendingDescription = QStringLiteral("Отправка поручений через Поверенного");
const QString kCodeVar = QStringLiteral("ATTORNEY_CODE");
const QString kCodeDescription = QStringLiteral("Код Поверенного");
const QString kEntrustorScheme = QStringLiteral("PRAT");

// Order types whose depo account decides, and the query of that account.
struct TAccountQuery {
    QStringList orderTypes;
    const char* sql;
};
// Each query must return its column under the alias account and take the order's doc_id as :P0,
// because IsAttorneyOrder embeds the text as a subquery and joins on that alias. Types sharing a
// table can look at different accounts: 16 reads dep_acc_c of order10, 16/1 reads cor_acc_c.
const TAccountQuery kAccountQueries[] = {
    {{QStringLiteral("07")}, "select o.depo_acc_c as account from o07_pay_req_sec o where o.doc_id = :P0"},
    {{QStringLiteral("10"), QStringLiteral("16"), QStringLiteral("20"), QStringLiteral("20/2")},
     "select o.dep_acc_c as account from order10 o where o.doc_id = :P0"},
    {{QStringLiteral("16/1")}, "select o.cor_acc_c as account from order10 o where o.doc_id = :P0"},
    {{QStringLiteral("16/2")}, "select o.dep_acc_c as account from order170 o where o.doc_id = :P0"},
    {{QStringLiteral("16/3")}, "select o.cor_acc_c as account from order170 o where o.doc_id = :P0"},
    {{QStringLiteral("35"), QStringLiteral("35/1"), QStringLiteral("37")},
     "select o.dep_acc_c as account from order35 o where o.doc_id = :P0"},
    {{QStringLiteral("36"), QStringLiteral("38"), QStringLiteral("38/1")},
     "select o.dep_acc_c as account from order36 o where o.doc_id = :P0"},
    {{QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43")},
     "select o.depo_acc_c as account from order40 o where o.doc_id = :P0"},
    {{QStringLiteral("90")}, "select o.depo_acc_c as account from order90 o where o.doc_id = :P0"},
    {{QStringLiteral("91")}, "select o.depo_acc_c as account from order91 o where o.doc_id = :P0"},
    {{QStringLiteral("93")}, "select o.depo_acc_c as account from order93 o where o.doc_id = :P0"},
};

// The orders an order 70 may cancel, joined with the transit links they went
// through; the cancelled order is matched by the condition given.
QString CancelledThroughTranzitSql(const QString& match)
{
    // The first "on" closes the inner join of orders with their descriptors; the second ties that
    // pair to order 70, so the match condition may use both o and o70. The count is of link rows:
    // an order linked to two transit documents counts twice.
    return QStringLiteral("select count(*) as rec_count "
                          "from order70 o70 "
                          "join orders o "
                          "    join order_descriptors od on od.order_desc_id = o.order_desc_id "
                          "on od.order_type_id = o70.undo_type and %1 "
                          "join doc_doc dd on dd.doc1_id = o.doc_id and dd.relation_type = 'ORD_TRZT' "
                          "where o70.doc_id = :P0")
        .arg(match);
}

int CountOf(const QString& sql, const QVariantList& values)
{
    return GetParamValue(sql, values).toInt();
}


// Clears only errors of type RCP, the kind MarkPackageError writes, so results of other checks and
// lesser severities stay.
void DeleteCheckingErrors(int tranzitDocId)
{
    ExecParamSQL(QStringLiteral("delete from tranzit_doc_checkings "
                                "where tranzit_doc_id = :P0 and checking_type = 'RCP' and severity = 'ERR'"),
                 {tranzitDocId});
}

} // namespace

TAttorneyOrderProcessor& GetAttorneyOrderProcessor()
{
    return TAttorneyOrderProcessor::Instance();
}

// Spreads the table into one map entry per order type and reads both settings once. Afterwards the
// fields change only through the setters, so a control row changed by another process is not
// noticed by this instance.
TAttorneyOrderProcessor::TAttorneyOrderProcessor()
{
    for (const TAccountQuery& query : kAccountQueries)
        for (const QString& type : query.orderTypes)
            FCheckOrderList[type] = QString::fromLatin1(query.sql);
    // Any value other than YES, in whatever letter case, leaves sending switched off.
    FActive = GetControlVar(kSystem, kSendingVar, kSendingDescription, true, QStringLiteral("NO"))
                  .compare(QLatin1String("YES"), Qt::CaseInsensitive)
              == 0;
    FPostmanCode = GetControlVar(kSystem, kCodeVar);
}

void TAttorneyOrderProcessor::SetActive(bool Value)
{
    FActive = Value;
    SetControlVar(kSystem, kSendingVar, Value ? QStringLiteral("YES") : QStringLiteral("NO"), kSendingDescription);
}

void TAttorneyOrderProcessor::SetPostmanCode(const QString& Value)
{
    FPostmanCode = Value;
    SetControlVar(kSystem, kCodeVar, Value, kCodeDescription);
}

bool TAttorneyOrderProcessor::AmIPostman() const
{
    return GetOwnCode().compare(FPostmanCode, Qt::CaseInsensitive) == 0;
}

QString TAttorneyOrderProcessor::AccountQuery(const QString& orderTypeId) const
{
    const auto found = FCheckOrderList.find(orderTypeId);
    return found == FCheckOrderList.end() ? QString() : found->second;
}

bool TAttorneyOrderProcessor::IsAttorneyOrder(int ADocId)
{
    const QString orderType = GetOrderTypeId(ADocId);
    // Type 70 has no entry in the account table, so it must branch off here; further down its
    // empty query would answer false.
    if (orderType == QLatin1String("70"))
        return IsAttorneyCancellation(ADocId);
    const QString accountQuery = AccountQuery(orderType);
    if (accountQuery.isEmpty())
        return false;
    // The account query becomes a derived table and its :P0 is bound by the outer call. The join
    // with q_own_code limits the match to the participant's own accounts, and coalesce makes an
    // unset managing_attorney count as N.
    const QString sql = QStringLiteral("select count(*) "
                                       "from (%1) tbl "
                                       "join accounts a "
                                       "    join q_own_code oc on oc.own_code = a.person_code "
                                       "on coalesce(a.managing_attorney, 'N') = 'Y' and a.account_code = tbl.account")
                            .arg(accountQuery);
    return CountOf(sql, {ADocId}) > 0;
}

bool TAttorneyOrderProcessor::IsAttorneyCancellation(int ADocId)
{
    // Registration number and date are tried first. The cast drops the time of reg_dt so that it
    // can equal a plain date. An order without a registration number matches nothing here, as null
    // equals nothing in SQL, and is left to the second condition.
    if (CountOf(CancelledThroughTranzitSql(
                    QStringLiteral("o.reg_n = o70.undo_reg_n and o.reg_dt::date = o70.undo_date")),
                {ADocId})
        > 0)
        return true;
    // Contract and creation date identify an order less strictly, so exactly one row is required.
    // A count of 2, whether from two orders or from two links of one order, is ambiguous and gives
    // false, whereas the first condition accepts 2.
    return CountOf(CancelledThroughTranzitSql(
                       QStringLiteral("o.contr_d_id = o70.contr_d_id and o.createdate = o70.createdate")),
                   {ADocId})
           == 1;
}

void TAttorneyOrderProcessor::ProcessTrztDoc(int ADocId)
{
    const TDocState state = GetDocState(ADocId);
    // Documents outside this role are left without an error: the caller may pass a transit
    // document of another type, or this workstation may not be the attorney.
    if (state.doc_status == TDocStatus::dsRECEIVEDERR || state.doc_type != dtTranzit
        || GetOrderTypeId(ADocId) != QLatin1String("KVB0STND") || !Active() || !AmIPostman())
        return;
    const int tranzitDocId = GetCurrentTranzitDocId(ADocId);
    // The count and the name come from one query; max() is needed beside count(*), and with a
    // single file it is simply that file's name.
    const QVariantList files = GetParamRecord(QStringLiteral("select count(*) as file_count, max(f.file_name) "
                                                             "from tranzit_files_dtl fd "
                                                             "join files f on f.file_id = fd.file_id "
                                                             "where fd.tranzit_doc_id = :P0"),
                                              {tranzitDocId})
                                   .toList();
    // The package must be the only file. A transit document holding order.zip and one more file
    // has a count of 2 and is not processed.
    if (files.value(0).toInt() != 1
        || files.value(1).toString().compare(OrderPackageFileName(), Qt::CaseInsensitive) != 0)
        return;

    try {
        // The sender is checked inside the try, before any order is loaded, so an unknown
        // entrustor is also recorded on the transit document.
        CheckEntrustor(tranzitDocId);
        const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(QStringLiteral("select f.file_id, f.file_name "
                                                                              "from tranzit_files_dtl fd "
                                                                              "join files f on f.file_id = fd.file_id "
                                                                              "where fd.tranzit_doc_id = :P0 "
                                                                              "order by f.file_id"),
                                                               {tranzitDocId});
        if (rows->IsEmpty())
            return;
        // The rows are copied out first, so the loop that writes to the database does not depend
        // on the open query.
        QList<std::pair<int, QString>> packageFiles;
        for (rows->First(); !rows->Eof(); rows->Next())
            packageFiles.append({rows->FBNI(QStringLiteral("file_id")), rows->FBNS(QStringLiteral("file_name"))});
        // One transaction spans all orders and the status change, so a failure at the third order
        // does not leave the first two committed.
        InThreadTransaction([&] {
            for (const auto& [fileId, fileName] : packageFiles)
                TakeOrdersOfPackage(ADocId, fileId, fileName);
            // Concerns a package that failed earlier and passes now. On a first successful run the
            // status is not dsPMError and stays as it was.
            if (GetDocStatus(ADocId) == TDocStatus::dsPMError)
                RestoreStatusBeforeError(ADocId);
        });
    } catch (const Exception& e) {
        // Called after the transaction above has ended, so the error record does not share the
        // fate of the failed orders. The exception then goes on to the caller.
        MarkPackageError(ADocId, e.message());
        throw;
    }
}

void TAttorneyOrderProcessor::CheckEntrustor(int tranzitDocId)
{
    // The outer join keeps the transit document's row when no entrustor matches. A null
    // person_code therefore means that the originator is not registered as an entrustor, and its
    // code is still there for the message.
    const QVariantList row = GetParamRecord(QStringLiteral("select d.originator_code, p.person_code, p.entrustor_scheme "
                                                           "from tranzit_docs d "
                                                           "left outer join persons p on p.is_entrustor = 'Y' "
                                                           "and p.person_code = d.originator_code "
                                                           "where d.tranzit_doc_id = :P0"),
                                            {tranzitDocId})
                                 .toList();
    const QString originator = row.value(0).toString().trimmed();
    if (row.value(1).isNull())
        throw Exception(QStringLiteral("Для автоматической отправки поручения в КВБ необходимо добавить Доверителя в "
                                       "справочник «Филиалы и доверители» ПО ТАЛВ (%1)")
                            .arg(originator));
    // A null scheme becomes an empty string and is refused like any other value that differs from
    // the required one.
    if (row.value(2).toString().trimmed().compare(kEntrustorScheme, Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("Для автоматической отправки поручения необходимо проставить параметр «Схема "
                                       "взаимодействия» = «Доверитель/Поверенный» в справочнике «Филиалы и "
                                       "доверители» ПО ТАЛВ (%1)")
                            .arg(originator));
}

void TAttorneyOrderProcessor::TakeOrdersOfPackage(int ADocId, int fileId, const QString& fileName)
{
    // The package and what it unpacks to stay in a folder of this call's own,
    // gone with them however the handling ends.
    const std::unique_ptr<QTemporaryDir> runFolder = MakeRunFolder(TTypedFileNameProvider::GetTempDir());
    const QString folder = AddPathDelimiter(runFolder->path());
    const QString unzipFolder = folder + QStringLiteral("Unzip/");
    const QString package = StoredFileTarget(folder, fileName);
    SaveStoredFile(fileId, package, true, false);

    QStringList entries;
    ListZipEntries(package, entries);
    if (entries.isEmpty())
        throw Exception(QStringLiteral("Не найдено ни одного поручения в пакете"));
    // Refused, before anything is written, when an entry would reach outside the folder.
    UnzipToFolder(package, unzipFolder);
    // Each entry is treated as an order. One that carries no valid signature or loads as another
    // document type raises, and with it the whole package fails.
    for (const QString& entry : entries)
        TakeOrder(ADocId, unzipFolder + entry);
}

// The steps depend on their order: the signature is verified while still attached, then detached
// so that the loader reads the bare XML, and the file is stored only after countersigning. Loading
// uses status dsUnknown, and dsSend is set once the file is attached to the order.
void TAttorneyOrderProcessor::TakeOrder(int ADocId, const QString& orderFile)
{
    TCryptoManager& crypto = TCryptoManager::Instance();
    if (!crypto.CheckFileSign(orderFile, false))
        throw Exception(QStringLiteral("Ошибка проверки подписи поручения"));
    const QString signFile = SignFileName(orderFile);
    crypto.DetachSign(orderFile, signFile);
    const int orderId = DocLoader().LoadDocFromXMLFile(orderFile, true, TDocStatus::dsUnknown, QString());
    // The type is known only after loading, when the document has already been created; raising
    // here relies on the caller's transaction to undo it.
    if (GetDocType(orderId) != dtOrder)
        throw Exception(QStringLiteral("НТЭД не содержит поручений"));
    OrderListFields().FillFields(orderId);
    // The attorney's signature joins the entrustor's in the same signature file.
    TDocumentCryptoPort().SignFile(orderFile, false);
    const int fileId = AddToFiles(orderFile, QStringLiteral("XML"), true, true);
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                 {orderId, fileId, FileRelationTypeToCode(frtOrderXml)});
    SetDocStatus(orderId, TDocStatus::dsSend);
    // SetTrztDocStatus finds the transit document and its other orders through this link.
    AddDocLink(ADocId, orderId, drtOrderTranzit);
}

void TAttorneyOrderProcessor::RestoreStatusBeforeError(int ADocId)
{
    // The earlier status is looked up before SetDocStatus records a new change. This runs inside
    // the transaction of ProcessTrztDoc, together with the orders.
    const TDocStatus status = StatusBeforePMError(ADocId);
    SetDocStatus(ADocId, status);
    DeleteCheckingErrors(GetCurrentTranzitDocId(ADocId));
}

void TAttorneyOrderProcessor::MarkPackageError(int ADocId, const QString& message)
{
    const int tranzitDocId = GetCurrentTranzitDocId(ADocId);
    InThreadTransaction([&] {
        // A retry that fails again does not set the same status a second time.
        if (GetDocStatus(ADocId) != TDocStatus::dsPMError)
            SetDocStatus(ADocId, TDocStatus::dsPMError);
        // Old errors go first, so after repeated failures only the latest message remains.
        DeleteCheckingErrors(tranzitDocId);
        ExecParamSQL(QStringLiteral("insert into tranzit_doc_checkings (tranzit_doc_id, checking_type, severity, "
                                    "description) values (:P0, 'RCP', 'ERR', :P1)"),
                     {tranzitDocId, message});
    });
}

void TAttorneyOrderProcessor::SetTrztDocStatus(int ADocId)
{
    // From the given order the query goes back to its transit document and out again to all orders
    // linked with it. Each counts 1 until its change log shows WCONF or DELIVEREDKVB; the log is
    // used so that an order which has since moved to another status still counts as sent. If the
    // order has several transit documents, the one with the lowest id is taken.
    const QVariantList row =
        GetParamRecord(
            QStringLiteral("select trzt_doc_id, sum(not_sent) as not_sent_order "
                           "from ( "
                           "    select "
                           "        trzt.doc_id as trzt_doc_id, "
                           "        trzt_to_order.doc2_id as order_doc_id, "
                           "        case "
                           "            when not exists(select * from s_change_log where doc_id = trzt_to_order.doc2_id "
                           "and event_id = 'CHANGESTATUS' and p2 in ('WCONF', 'DELIVEREDKVB')) then 1 "
                           "        else 0 "
                           "        end as not_sent "
                           "    from doc_doc order_to_trzt "
                           "    join documents trzt on trzt.doc_type = 'TRANZIT' and trzt.doc_id = order_to_trzt.doc1_id "
                           "    join doc_doc trzt_to_order on trzt_to_order.relation_type = 'ORD_TRZT' "
                           "and trzt_to_order.doc1_id = trzt.doc_id "
                           "    where order_to_trzt.doc2_id = :P0 "
                           "    and order_to_trzt.relation_type = 'ORD_TRZT' "
                           ") tbl "
                           "group by trzt_doc_id "
                           "order by trzt_doc_id "
                           "limit 1"),
            {ADocId})
            .toList();
    // With three orders of which two have gone, the sum is 1 and nothing changes; when the third
    // goes, it is 0 and the status is set. An order without a transit document yields no id and is
    // skipped.
    if (!row.isEmpty() && !row.value(0).isNull() && row.value(1).toInt() == 0)
        SetDocStatus(row.value(0).toInt(), TDocStatus::dsPMSent);
}
