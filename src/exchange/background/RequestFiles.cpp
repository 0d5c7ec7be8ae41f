/*
 * Builds the workstation's XML requests to the depository and sends them. SendDepositoryRequest
 * makes a TZeltRequest, whose constructor picks the file class for the kind; SendRequest then
 * looks up the sender of the configured channel and chooses the path. Order states and repeat
 * lists over the web channel go to the service or a database table without a file; in the other
 * cases GetFile fills the XML and saves it, CreateRequestDocument turns it into an outgoing
 * document in one transaction, and the file is deleted afterwards. CollectOrders feeds both the
 * file and the web form of the order state request.
 */
#include "exchange/background/RequestFiles.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/links/DocLinks.h"
#include "documents/manager/DocManager.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/OperModeUtils.h"
#include "exchange/ports/SystemMessages.h"
#include "exchange/senders/DocSenders.h"
#include "exchange/web/WSUtils.h"
#include "exchange/web/Wtv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

const QString RequestDocumentFailedText =
    QStringLiteral("Не удалось отправить запрос в КВБ. Недостаточно прав для подготовки документа к отправке. \n"
                   "Вы можете выбрать категорию документов \"Файлы\" и вручную подписать запрос и отправить его в КВБ.");

namespace {

// The descriptor of file documents.
constexpr int kFileDocDescriptor = 208;
// The depository does not know the order.
constexpr int kUnknownOrderFault = 200;

const char kNoOrdersText[] = "Нет поручений в состоянии \"Принят к исполнению\".";
const char kOrdersQuestion[] = "Сформирован запрос о состоянии исполнения %1 поручений(ия).\rОтправить запрос в КВБ?";
const char kNoCounterpartiesText[] =
    "Запрос не может быть сформирован. \rЗарегистрируйте контрагентов в справочнике \"Участники транзита\"";
const char kCertificatesQuestion[] =
    "Сформирован запрос на получение сертификатов участников транзита и СОС. \rОтправить запрос сертификатов?";

struct TRequestKind {
    TZeltRequestType kind;
    const char* root;
    const char* fileName;
};
constexpr TRequestKind kKinds[] = {
    {TZeltRequestType::zrtOrderState, "request", "request.xml"},
    {TZeltRequestType::zrtCertificate, "cert_request", "cert_request.xml"},
    {TZeltRequestType::zrtPing, "ping", "ping.xml"},
    {TZeltRequestType::zrtRepeatList, "REPEAT_LST_QUERY", "repeat_list_request.xml"},
};

// Null for a kind without a row, which RootName and FileName turn into an empty string.
const TRequestKind* FindKind(TZeltRequestType kind)
{
    for (const TRequestKind& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

bool UserMode()
{
    return GetOperMode() == TZeltOperMode::omUser;
}

// The orders accepted for execution in the last seven days of Moscow's clock
// (UTC plus 3 hours), or null when there is nothing to ask about or the user
// declined. Asks and warns only in the user's exchange mode.
std::unique_ptr<TKVBQuery> CollectOrders()
{
    const QDateTime moscow = Clock::localToUtc(Clock::now()).addSecs(3 * 3600);
    // Rebuilding the value from its date and time keeps only the Moscow wall-clock reading,
    // whatever time spec the shifted value carries. At 22:30 UTC on 9 March it is 01:30 on 10
    // March, and the window opens on 3 March at 01:30.
    const QDateTime to(moscow.date(), moscow.time());
    const QDateTime from = to.addDays(-7);
    // Both ends of the window count. Orders whose registration number is null or blank are left
    // out, since the file and the web call both identify an order by it.
    std::unique_ptr<TKVBQuery> orders = OpenParamQuery(
        QStringLiteral("select d.doc_num, d.doc_date, o.* from documents d inner join orders o on d.doc_id=o.doc_id "
                       "and o.reg_n is not NULL \r\nwhere d.doc_status='ACCEPT' and d.keep_status='WORK' and "
                       "o.execute_dt between :P0 and :P1 \r\nand nullif(ltrim(rtrim(o.reg_n)), '') is not null "
                       "order by d.doc_id"),
        {from, to}, {ftDateTime, ftDateTime});
    const bool user = UserMode();
    if (orders->Eof()) {
        if (user)
            MsgWarning(QString::fromUtf8(kNoOrdersText));
        return nullptr;
    }
    // Outside the user's mode the query goes on without a question, so an unattended run does not
    // wait for an answer here.
    if (user) {
        if (!LogMsgYesNo(QString::fromUtf8(kOrdersQuestion).arg(orders->RecordCount())))
            return nullptr;
    }
    // The callers loop on from the current row, so nothing here may advance the query.
    return orders;
}

QString Text(TKVBQuery& query, const char* field)
{
    return query.FieldByName(QLatin1String(field)).AsString();
}

// The outgoing file document of the request file, moved on to SEND.
void CreateRequestDocument(const QString& fileName)
{
    // Runs inside the transaction that SendRequest opens, so a failure at a later step takes back
    // the document and its rows together.
    const QString number = GetCounterList()->GetCounter(QStringLiteral("FILES_NUM"));
    // Dated today at midnight and created in dsSign, the state from which ProcessingDone takes it
    // further.
    const int docId = CreateDocument(QDateTime(Clock::now().date(), QTime(0, 0)), dtFiles, number,
                                     TDocStatus::dsSign, true, false);
    AddChangeLog(docId, LoggedInUserId(), QStringLiteral("CREATEDOC"));
    ExecParamSQL(QStringLiteral("INSERT INTO document_file (doc_id, order_desc_id) VALUES (:P0, :P1)"),
                 {docId, kFileDocDescriptor}, {ftInteger, ftInteger});
    const int fileId = AddToFiles(fileName, QStringLiteral("EXT_FILE"), false, true);
    ExecParamSQL(QStringLiteral("INSERT INTO doc_file (doc_id, file_id, relation_type) values(:P0, :P1, 'FILES')"),
                 {docId, fileId}, {ftInteger, ftInteger});
    // Comes last, because the document must have its descriptor and its linked file before it is
    // processed.
    DocManager().ProcessingDone(docId);
}

} // namespace

// ---------------------------------------------------------------------------
// TRequestFile

TRequestFile::TRequestFile(const QString& rootName)
{
    PrepareBlank(rootName, false, false);
}

TRequestFile::~TRequestFile() = default;

QString TRequestFile::RootName(TZeltRequestType kind)
{
    const TRequestKind* k = FindKind(kind);
    return k ? QString::fromLatin1(k->root) : QString();
}

QString TRequestFile::FileName(TZeltRequestType kind)
{
    const TRequestKind* k = FindKind(kind);
    return k ? QString::fromLatin1(k->fileName) : QString();
}

std::unique_ptr<TRequestFile> TRequestFile::CreateRequestFile(TZeltRequestType kind, const TMissedHashes* info)
{
    const QString root = RootName(kind);
    switch (kind) {
    case TZeltRequestType::zrtOrderState:
        return std::make_unique<TOrderStateRequestFile>(root);
    case TZeltRequestType::zrtCertificate:
        return std::make_unique<TCertificateRequestFile>(root);
    case TZeltRequestType::zrtPing:
        return std::make_unique<TPingRequestFile>(root);
    case TZeltRequestType::zrtRepeatList:
        return std::make_unique<TRepeatListRequestFile>(root, info);
    }
    throw Exception(QStringLiteral("TRequestFile.CreateRequestFile: ambiguous RequestType"));
}

QString TRequestFile::SaveRequest(const QString& name)
{
    // The names are fixed: a folder of this request's own keeps a request of
    // another thread from overwriting or deleting the file.
    if (!FFolder) {
        const QString temp = StoreTempDir();
        QDir().mkpath(temp);
        // Qt replaces the X's with a unique suffix and deletes the folder with the object, so a
        // returned path is good only as long as this request lives.
        auto folder = std::make_unique<QTemporaryDir>(temp + QStringLiteral("request-XXXXXX"));
        if (!folder->isValid())
            throw Exception(QStringLiteral("Не удалось создать папку для файла запроса в %1").arg(temp));
        FFolder = std::move(folder);
    }
    const QString fileName = QDir(FFolder->path()).filePath(name);
    SaveToFile(fileName, true);
    return fileName;
}

// ---------------------------------------------------------------------------
// TOrderStateRequestFile

bool TOrderStateRequestFile::GetFile(QString& fileName)
{
    const std::unique_ptr<TKVBQuery> orders = CollectOrders();
    if (!orders)
        return false;
    SetAttrText(Root(), QStringLiteral("state"), QStringLiteral("ORIG_TO_KVB"));
    const xmlNodePtr conditions = AppendChild(Root(), QStringLiteral("condition_of_execution"));
    for (; !orders->Eof(); orders->Next()) {
        const xmlNodePtr doc = AppendChild(conditions, QStringLiteral("doc"));
        AppendChild(doc, QStringLiteral("doc_reg_num"), Text(*orders, "reg_n"));
        const xmlNodePtr date = AppendChild(doc, QStringLiteral("doc_reg_date"));
        SetISODateTime(AppendChild(date, QStringLiteral("DtTm")), orders->FieldByName(QStringLiteral("reg_dt")).AsDateTime());
        AppendChild(doc, QStringLiteral("deposit_c"), Text(*orders, "deposit_c"));
        AppendChild(doc, QStringLiteral("contrag_c"), Text(*orders, "contrag_c"));
    }
    fileName = SaveRequest(TRequestFile::FileName(TZeltRequestType::zrtOrderState));
    return true;
}

// Asks the service about one order at a time. An answer is stored with the order, a fault for an
// unknown order may close it, and another service fault is logged and skipped, so that one order
// does not stop the rest. Exceptions other than FaultInfo are not caught here and end the loop.
void TOrderStateRequestFile::SendWebRequestOrderState()
{
    const std::unique_ptr<TKVBQuery> orders = CollectOrders();
    if (!orders)
        return;
    TOrderSender* sender = TSenderCollection::Instance().Sender(TZeltTransportType::ttWeb);
    if (sender) {
        sender->LoadParams();
        sender->Initialize();
    }
    // Taken once, so that a run passing midnight judges every order by the same day.
    const QDate today = Clock::now().date();
    for (; !orders->Eof(); orders->Next()) {
        const int docId = orders->FieldByName(QStringLiteral("doc_id")).AsInteger();
        const QString depositCode = Text(*orders, "deposit_c");
        const QString regNo = Text(*orders, "reg_n");
        LogMsg(QStringLiteral("GetOrderState(%1, %2)").arg(depositCode, regNo));
        try {
            const QString answer = GetWebService().GetOrderState(depositCode, regNo);
            LogMsg(QStringLiteral("Result: ") + answer);
            // An empty answer leaves the order as it is. Each answer is stored in a transaction of
            // its own, so it survives a failure at a later order.
            if (!answer.isEmpty())
                InThreadTransaction([&] {
                    AddDocsInfo(docId, answer, QStringLiteral("COE"), Clock::now());
                    SetDocRead(docId, false);
                });
        } catch (const wtv::FaultInfo& fault) {
            // Only the unknown-order code says something about the order itself. After another
            // fault the status stays, and a later request can ask again while the order is within
            // the seven-day window.
            if (fault.errorCode != kUnknownOrderFault) {
                LogMsg(QStringLiteral("Неожиданная ошибка веб-сервиса: %1")
                           .arg(fault.errorDesc.specified() ? fault.errorDesc.value() : fault.message()));
                continue;
            }
            const QDateTime docDate = orders->FieldByName(QStringLiteral("doc_date")).AsDateTime();
            LogMsg(QStringLiteral("Поручение №%1 от %2")
                       .arg(Text(*orders, "doc_num").trimmed(), docDate.toString(QStringLiteral("dd.MM.yyyy"))));
            // With today at 10 March, an unknown order dated 9 March becomes dsNExecute, while one
            // dated 10 March keeps its status and can be asked about again.
            if (docDate.date() < today) {
                LogMsg(QStringLiteral("подано ранее текущего дня и не найдено в депозитарной системе, поэтому "
                                      "помечаем как неисполненное"));
                SetDocStatus(docId, TDocStatus::dsNExecute);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// TCertificateRequestFile

bool TCertificateRequestFile::GetFile(QString& fileName)
{
    const std::unique_ptr<TKVBQuery> codes = OpenParamQuery(QStringLiteral("select person_code from tranzit_contragents "), {});
    if (codes->Eof()) {
        MsgWarning(QString::fromUtf8(kNoCounterpartiesText));
        return false;
    }
    if (!LogMsgYesNo(QString::fromUtf8(kCertificatesQuestion)))
        return false;
    SetAttrText(Root(), QStringLiteral("state"), QStringLiteral("ORIG_TO_KVB"));
    const xmlNodePtr list = AppendChild(Root(), QStringLiteral("tranzit_contragents_codes"));
    for (; !codes->Eof(); codes->Next()) {
        QString code = codes->Fields(0).AsString();
        // Only trailing blanks go: "AB12  " becomes "AB12", while a leading blank stays part of
        // the code. A code of blanks alone becomes empty but still gets its element.
        while (!code.isEmpty() && code.back().isSpace())
            code.chop(1);
        AppendChild(list, QStringLiteral("contrag_c"), code);
    }
    fileName = SaveRequest(TRequestFile::FileName(TZeltRequestType::zrtCertificate));
    return true;
}

// ---------------------------------------------------------------------------
// TPingRequestFile

bool TPingRequestFile::GetFile(QString& fileName)
{
    // There is nothing to look up or ask about, so this request yields a file unless saving
    // raises.
    SetAttrText(Root(), QStringLiteral("TIME"), Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    fileName = SaveRequest(TRequestFile::FileName(TZeltRequestType::zrtPing));
    return true;
}

// ---------------------------------------------------------------------------
// TRepeatListRequestFile

TRepeatListRequestFile::TRepeatListRequestFile(const QString& rootName, const TMissedHashes* documents)
    : TRequestFile(rootName), FDocuments(documents)
{
    // Only the pointer is held, so the map must outlive the call of GetFile or
    // PrepareForWebRequest.
    if (!FDocuments)
        throw Exception(QStringLiteral("Не передан объект дополнительной информации формирования файла запроса."));
}

bool TRepeatListRequestFile::GetFile(QString& fileName)
{
    // The workstation's own hashes only: the depository finds its packages by them.
    const xmlNodePtr list = AppendChild(Root(), QStringLiteral("DOCUMENTS_QUERY"));
    // One element per map key, however many dates the package has; an empty map still gives a
    // file, with an empty DOCUMENTS_QUERY.
    for (const auto& entry : *FDocuments)
        AppendChild(list, QStringLiteral("HASH_VALUE"), entry.first);
    fileName = SaveRequest(TRequestFile::FileName(TZeltRequestType::zrtRepeatList));
    return true;
}

void TRepeatListRequestFile::PrepareForWebRequest()
{
    // All rows go in one transaction, so the web receive run finds either the whole list or none
    // of it.
    InThreadTransaction([&] {
        for (const auto& [hash, item] : *FDocuments) {
            // The depository's hash wins when known. For hash A1 with the other hash B7 and two
            // dates, two rows with B7 are written; without B7 both carry A1. A package with an
            // empty date list adds no row.
            const QString packageHash = item.FOtherHash.isEmpty() ? hash : item.FOtherHash;
            for (const QDate& date : item.FDateList)
                ExecParamSQL(QStringLiteral("insert into ed_missed_package (package_date, package_hash) \r\n\t"
                                            "values(:P0, :P1) "),
                             {QDateTime(date, QTime(0, 0)), packageHash}, {ftDateTime, ftString});
        }
    });
}

// ---------------------------------------------------------------------------
// TZeltRequest

TZeltRequest::TZeltRequest(TZeltRequestType kind, const TMissedHashes* info)
    : FRequestType(kind), FRequestFile(TRequestFile::CreateRequestFile(kind, info))
{
}

TZeltRequest::~TZeltRequest() = default;

void TZeltRequest::SendRequest()
{
    TOrderSender* sender = FindSenderForExchangeMethod();
    if (!sender)
        throw Exception(QStringLiteral("Запрос в КВБ не отправлен: для канала обмена \"%1\" не найден отправитель")
                            .arg(ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod"))));
    const bool web = sender->TransportType() == TZeltTransportType::ttWeb;
    // The cast relies on CreateRequestFile having picked the class from this same kind, so
    // FRequestType must not change after construction. The cast for the repeat list rests on the
    // same rule.
    if (FRequestType == TZeltRequestType::zrtOrderState && web) {
        static_cast<TOrderStateRequestFile&>(*FRequestFile).SendWebRequestOrderState();
        return;
    }
    if (FRequestType == TZeltRequestType::zrtRepeatList && web) {
        static_cast<TRepeatListRequestFile&>(*FRequestFile).PrepareForWebRequest();
        return;
    }
    // Reached by every kind over the other channels, and by certificates and pings over the web as
    // well.
    QString fileName;
    if (!FRequestFile->GetFile(fileName))
        return;
    // Read before the transaction: after a failure it may take no statement.
    const bool user = UserMode();
    // An exception from GetFile has already passed through unreported; only a failure while making
    // the document is reported below.
    try {
        InThreadTransaction([&] { CreateRequestDocument(fileName); });
    } catch (...) {
        QFile::remove(fileName);
        if (user)
            MsgWarning(RequestDocumentFailedText);
        else
            SystemMessages().AddTypedMessage(RequestDocumentFailedText, smtError);
        throw;
    }
    QFile::remove(fileName);
}

void SendDepositoryRequest(TZeltRequestType kind, const TMissedHashes* info)
{
    TZeltRequest request(kind, info);
    request.SendRequest();
}
