/*
 * Takes a depository's answer to orders, either a DBF table or an XML document, and applies it to
 * the stored orders. ItsMyDocs has to run first: it recognises the format and leaves the opened
 * table or parsed XML in the members that ReadRecords then reads. ImportDoc turns the file into
 * uniform records, looks up the order for each usable one, raises the sale agreement's status,
 * links the file and lets ApplyRecord write the registration data and status. A file that matches
 * no order at all is logged as an error and moved away.
 */
#include "import/OrderImporter.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltTypesExt.h"
#include "documents/rows/DocumentRows.h"
#include "xml/XMLDocHelper.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A DBF counts as a notice when all of these columns exist. The column contrag_c is read later but
// is not required here, since DbfText returns an empty text for a missing column.
const char* const kNoticeFields[] = {"order_t_id", "contr_d_id", "deposit_c", "createdate", "reg_n", "reg_dt",
                                     "rejected"};

// The statuses an acceptance leaves as they are: the order is further on its road.
const TDocStatus kPastAcceptance[] = {TDocStatus::dsExecute,  TDocStatus::dsNExecute,  TDocStatus::dsQuitted,
                                      TDocStatus::dsNQuitted, TDocStatus::dsAccToProc, TDocStatus::dsCancellation};
// The statuses a refusal moves on.
const TDocStatus kAwaitingAcceptance[] = {TDocStatus::dsWConf, TDocStatus::dsWebDeliveredKVB};

// FindOrder stops at the first candidate of one of these kinds when several orders share a number
// and a shifted date.
const TDocTypeExt kIsoOrderKinds[] = {dteIsoOrderDocument, dteIdentVerifRequestDocument,
                                      dteIsoUneditableOrderDocument, dteIsoUneditableOrderDocumentWithAdd};

template <class T, size_t N>
bool OneOf(const T (&values)[N], T value)
{
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// The whole trimmed text must fit the format, otherwise EConvertError ends the import. A date
// without a time, such as "2024-03-05" with "yyyy-MM-dd", gives midnight of that day.
QDateTime ParseNoticeDate(const QString& text, const QString& format)
{
    const QDateTime value = QDateTime::fromString(text.trimmed(), format);
    if (!value.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return value;
}

// An empty text becomes an invalid QVariant, which is bound as SQL null, so an order without a
// registration number holds null rather than an empty string.
QVariant TextOrNull_OrderImporter(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A missing column and a null value both give an invalid QDateTime, which the users of the record
// test with isValid and store or compare as null.
QDateTime DbfDate(const TDbfTable& table, const char* name)
{
    const TField* field = table.FindField(QLatin1String(name));
    if (field == nullptr || field->IsNull())
        return QDateTime();
    return field->AsDateTime();
}

// Trimming matters because DBF character fields are padded with spaces: without it a blank number
// or cause would pass the isEmpty tests and count as an answer.
QString DbfText(const TDbfTable& table, const char* name)
{
    const TField* field = table.FindField(QLatin1String(name));
    return field == nullptr || field->IsNull() ? QString() : field->AsString().trimmed();
}

} // namespace

TOrderImporter::TOrderImporter() = default;

// Defined here and not in the header, because the unique_ptr members need the complete TDbfTable
// and TXMLDocHelper types, which the header only declares.
TOrderImporter::~TOrderImporter() = default;

QString TOrderImporter::GetDocTypeName()
{
    return QStringLiteral("Уведомление о приеме (отказе) к исполнению");
}

QString TOrderImporter::ImportDir()
{
    return AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("OrdersImportDir")));
}

bool TOrderImporter::ItsMyDocs(TFileList& Files)
{
    // Reset on each call, so that a DBF tested after an XML notice is not read as XML.
    FisXML = false;
    if (Files.Count() != 1)
        return false;
    FFileName = Files[0];
    if (std::unique_ptr<TDbfTable> table = OpenDbfFile(FFileName)) {
        // The DBF reading is tried first; a table that lacks a column is dropped and the file goes
        // on to the XML test.
        const bool notice = std::all_of(std::begin(kNoticeFields), std::end(kNoticeFields), [&](const char* name) {
            return table->FindField(QLatin1String(name)) != nullptr;
        });
        if (notice) {
            // The open table is kept, as ReadRecords walks it later without opening the file
            // again.
            FDataSet = std::move(table);
            return true;
        }
    }
    FXML = std::make_unique<TXMLDocHelper>();
    FXML->SetValidateOnParse(false);
    FXML->LoadFromFile(FFileName, false);
    if (FXML->LoadWithoutErrors() && FXML->NodeExists(FXML->Root(), QStringLiteral("Document\\reg_no"))) {
        FisXML = true;
        return true;
    }
    return false;
}

TReceiptRecord TOrderImporter::ReadXmlRecord()
{
    const auto text = [this](const char* name) {
        return FXML->MustGetText(FXML->Root(), QStringLiteral("Document\\") + QLatin1String(name));
    };
    TReceiptRecord record;
    record.RegNum = text("reg_no").trimmed();
    record.DocNum = text("contragent_doc_id");
    record.Rejected = text("abort_cause");
    const QString abortCode = text("abort_code");
    // An abort code on its own is enough to make the record a refusal: an empty cause with code 12
    // gives " [Abort code 12]", which is not empty.
    if (!abortCode.isEmpty())
        record.Rejected += QStringLiteral(" [Abort code %1]").arg(abortCode);
    record.ContragCode = text("person_code");
    // The registration time is parsed only when there is a number, so a refusal may leave it
    // blank. The creation date is parsed in every case, and a blank one throws.
    if (!record.RegNum.isEmpty())
        record.RegDate = ParseNoticeDate(text("reg_date"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    record.CreateDate = ParseNoticeDate(text("create_date"), QStringLiteral("yyyy-MM-dd"));
    record.DepositoryCode = text("depository_code");
    return record;
}

TReceiptRecord TOrderImporter::ReadDbfRecord() const
{
    TReceiptRecord record;
    record.RegNum = DbfText(*FDataSet, "reg_n");
    record.DocNum = DbfText(*FDataSet, "contr_d_id");
    record.Rejected = DbfText(*FDataSet, "rejected");
    record.ContragCode = DbfText(*FDataSet, "contrag_c");
    // Dates are read only for records that ImportDoc will use; this condition mirrors its skip
    // test, and the two have to change together.
    if (!record.DocNum.isEmpty() && (!record.RegNum.isEmpty() || !record.Rejected.isEmpty())) {
        record.RegDate = DbfDate(*FDataSet, "reg_dt");
        record.CreateDate = DbfDate(*FDataSet, "createdate");
    }
    return record;
}

std::vector<TReceiptRecord> TOrderImporter::ReadRecords()
{
    std::vector<TReceiptRecord> records;
    if (FisXML) {
        records.push_back(ReadXmlRecord());
        return records;
    }
    // ReadDbfRecord reads whatever row the table stands on, so the cursor has to be moved here
    // between calls.
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
        records.push_back(ReadDbfRecord());
    return records;
}

void TOrderImporter::ImportDoc(TFileList& Files)
{
    TDocImporter::ImportDoc(Files);
    const std::vector<TReceiptRecord> records = ReadRecords();
    bool used = false;
    for (const TReceiptRecord& record : records) {
        // A record needs an order number and either a registration number or a cause; anything
        // else says nothing about an order.
        if (record.DocNum.isEmpty() || (record.RegNum.isEmpty() && record.Rejected.isEmpty()))
            continue;
        const int orderId = FindOrder(record);
        if (orderId == -1)
            continue;
        // One matched record makes the whole file count as used, so other records without an order
        // are then passed over without an error.
        used = true;
        const int agreementId = GetAgreementOfOrder(orderId);
        if (agreementId != -1)
            RaiseAgreementStatus(agreementId, record.Rejected.isEmpty(), true);
        LinkAnswerFile(orderId, Files.GetFileID(0));
        ApplyRecord(orderId, record);
    }
    if (used)
        return;
    // Only the last record decides which message is logged: with a number or a cause in it the
    // order was not found, otherwise the notice carried no answer.
    const bool answered =
        !records.empty() && (!records.back().RegNum.isEmpty() || !records.back().Rejected.isEmpty());
    LogError(answered ? QStringLiteral("В базе Rirod не найдено поручение, по которому пришло уведомление о приеме "
                                       "(отказе) к исполнению.")
                      : QStringLiteral("Нет рег. номеров КВБ и причины отказа"));
    // The table is released before its file is moved, so that it no longer holds the file open.
    FDataSet.reset();
    MoveToImportDir(Files, false);
}

void TOrderImporter::ApplyRecord(int OrderId, const TReceiptRecord& Record)
{
    const QVariant regNum = TextOrNull_OrderImporter(Record.RegNum);
    const QVariant regDate = Record.RegNum.isEmpty() || !Record.RegDate.isValid() ? QVariant() : QVariant(Record.RegDate);
    // The status is read before any change, and it decides only about the status step:
    // registration data is written to the order even when its status stays as it is.
    const TDocStatus status = GetDocStatus(OrderId);
    // A cause outweighs a registration number: a record with both is handled as a refusal, and the
    // number is still stored.
    if (!Record.Rejected.isEmpty()) {
        ExecParamSQL(QStringLiteral("update orders set reg_n = :P0, reg_dt = :P1, rejected = :P2 where doc_id = :P3"),
                     {regNum, regDate, Record.Rejected.left(254), OrderId},
                     {ftWideString, ftDateTime, ftWideString, ftInteger});
        if (!OneOf(kAwaitingAcceptance, status))
            return;
        SetDocStatus(OrderId, TDocStatus::dsNAccept);
        LogAction(QStringLiteral("imp_order"), true, QStringLiteral("Установлено состояние \"Отказано в приеме\""));
    } else {
        ExecParamSQL(QStringLiteral("update orders set reg_n = :P0, reg_dt = :P1, rejected = null where doc_id = :P2"),
                     {regNum, regDate, OrderId}, {ftWideString, ftDateTime, ftInteger});
        if (OneOf(kPastAcceptance, status))
            return;
        SetDocStatus(OrderId, TDocStatus::dsAccept);
        LogAction(QStringLiteral("imp_order"), true,
                  QStringLiteral("Установлено состояние \"принято к исполнению\""));
    }
    // Reached only after a status change, since both early returns skip it; a repeated or late
    // notice does not touch the read mark.
    SetDocRead(OrderId, false);
}

int TOrderImporter::FindOrder(const TReceiptRecord& Record)
{
    // Without a valid creation date this is null, and a comparison with null matches no row, so
    // both searches come back empty and the result is -1.
    const QVariant date = Record.CreateDate.isValid() ? QVariant(Record.CreateDate.date()) : QVariant();
    const QVariant local = GetParamValue(
        QStringLiteral("select d.doc_id from documents d join orders o on o.doc_id = d.doc_id join order_descriptors "
                       "od on od.order_desc_id = o.order_desc_id where o.createdate::date = :P0 and d.doc_type = "
                       "'ORDER' and d.doc_num = :P1 order by d.doc_id limit 1"),
        {date, Record.DocNum}, {ftDate, ftString});
    if (!local.isNull())
        return local.toInt();
    // The notice may give the creation date in UTC: the local time shifted by
    // minus the zone's offset now (at UTC+3 the shift is -180 minutes).
    const int shift = -QDateTime::currentDateTime().offsetFromUtc() / 60;
    // At UTC+3 an order created on 5 March at 01:30 is shifted to 4 March 22:30 and so matches a
    // notice dated 4 March.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select d.doc_id, od.order_type_id from documents d join orders o on o.doc_id = d.doc_id "
                       "join order_descriptors od on od.order_desc_id = o.order_desc_id where (o.createdate + "
                       "make_interval(mins => :P0))::date = :P1 and d.doc_type = 'ORDER' and d.doc_num = :P2 "
                       "order by d.doc_id"),
        {shift, date, Record.DocNum}, {ftInteger, ftDate, ftString});
    int found = -1;
    // Breaks at the first ISO order; if there is none, found keeps the last row, the one with the
    // highest doc_id.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        found = rows->FBNI(QStringLiteral("doc_id"));
        if (OneOf(kIsoOrderKinds, GetDocTypeExt(dtOrder, rows->FBNS(QStringLiteral("order_type_id")))))
            break;
    }
    return found;
}

void TOrderImporter::LinkAnswerFile(int OrderId, int FileId)
{
    // Old links go first, so importing a second notice replaces the link and does not add another.
    ExecParamSQL(QStringLiteral("delete from doc_file where doc_id = :P0 and relation_type = 'ANS_ORDER'"), {OrderId},
                 {ftInteger});
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'ANS_ORDER')"),
                 {OrderId, FileId}, {ftInteger, ftInteger});
}

int GetAgreementOfOrder(int OrderId)
{
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(QStringLiteral("select distinct d.doc1_id from doc_doc d where d.doc2_id = :P0 and "
                                      "d.relation_type = 'AGR_ORD'"),
                       {OrderId}, {ftInteger});
    rows->First();
    if (rows->Eof())
        return -1;
    const int agreementId = rows->FBNI(QStringLiteral("doc1_id"));
    // The step to a second row tells one agreement from several. Repeated links to the same
    // agreement are already merged by distinct, so they do not count as ambiguous.
    rows->Next();
    return rows->Eof() ? agreementId : -1;
}

void RaiseAgreementStatus(int AgreementId, bool Positive, bool Notice)
{
    if (AgreementId == -1)
        return;
    const TDocStatus target = !Positive ? TDocStatus::dsAgreed
                              : Notice  ? TDocStatus::dsTINPROGRESS
                                        : TDocStatus::dsTFINISHED;
    // Compares the numeric values of TDocStatus, so reordering that enum would change which moves
    // are allowed. An agreement already at the target is left alone too.
    if (int(GetDocStatus(AgreementId)) < int(target))
        SetDocStatus(AgreementId, target);
}
