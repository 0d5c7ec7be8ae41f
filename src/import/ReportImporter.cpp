#include "import/ReportImporter.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "core/text/Bcd.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/links/DocLinks.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/reference/GlobalVars.h"
#include "documents/reference/ReportHelpers.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/receivers/DocReceivers.h"
#include "import/OrderImporter.h"
#include "import/ReportProcesses.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const char* const kHeaderTable = "ReportH.dbf";

// The order types and forms of the collateral-management system.
const char* const kCollateralOrderTypes[] = {"18/4",   "18/5", "18/54", "18/MARK", "18/BASK", "18/Z", "18/Y",
                                             "18/PAR", "18/CAR", "18/GET", "19/4", "19/5",   "18/X", "18/Q",
                                             "18/VAL", "89",    "INV",   "ALK",  "ACN",    "ALR",  "HLD",
                                             "DCR",    "CCK",   "ACT"};
const char* const kCollateralForms[] = {"MS018", "MS118"};
// The depository's own codes: a report made under one of them answers orders filed under any.
const char* const kDepositoryCodes[] = {"KVB000000000", "KVB000CLI000", "KVBCLR000000"};
// The forms that carry the registered owner list.
const char* const kRegisterForms[] = {"GS062", "IS062", "GS070"};

template <size_t N>
bool OneOf_ReportImporter(const char* const (&values)[N], const QString& value)
{
    return std::any_of(std::begin(values), std::end(values),
                       [&](const char* v) { return value == QLatin1String(v); });
}

QDateTime AtTime(const QDateTime& day, const QString& time)
{
    if (!day.isValid())
        return day;
    const QTime t = QTime::fromString(time.trimmed(), QStringLiteral("hh:mm:ss"));
    return QDateTime(day.date(), t.isValid() ? t : QTime(0, 0));
}

QVariant DateOrNull_ReportImporter(const QDateTime& value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}

} // namespace

struct TReportImporter::THeader {
    QString OrdTypeI;
    QString OutForm;
    QString TRegDate;
    QString MakerCode;
    QString PersonCode;
    QString RecivCode;
    QString InRegNo;
    QDateTime InRegDate;
    QString ReplToNo;
    QDateTime ReplToDate;
    QString OrdTypeN;
};

TReportImporter::TReportImporter() : FDataSet(std::make_unique<TDbfTable>()) {}

TReportImporter::~TReportImporter() = default;

QString TReportImporter::ImportDir()
{
    return QString();
}

QString TReportImporter::GetDocTypeName()
{
    return IsDocumentList() ? QStringLiteral("Опись электронных документов")
                            : QStringLiteral("Отчет об исполнении поручения депо");
}

bool TReportImporter::IsDocumentList() const
{
    const auto has = [this](const char* name) {
        return FReportFileList.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    return has("table1.dbf") && has("table2.dbf") && has("table3.dbf") && has("ReportP.dbf");
}

bool TReportImporter::ItsMyDocs(TFileList& Files)
{
    for (int i = 0; i < Files.Count(); ++i) {
        try {
            ListZipEntries(Files[i], FReportFileList);
        } catch (const Exception&) {
            return false;
        }
        if (!FReportFileList.contains(QStringLiteral("reporth.dbf"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool TReportImporter::ReportFileExists(const QString& Table) const
{
    return std::any_of(FReportFileList.begin(), FReportFileList.end(), [&](const QString& entry) {
                  return entry.compare(Table, Qt::CaseInsensitive) == 0 && QFileInfo::exists(FUnzipPath + entry);
              });
}

void TReportImporter::OpenReportTable(const QString& Table)
{
    FDataSet->Close();
    // The archive names its tables in any case; the folder on disk tells them apart.
    QString name = Table;
    for (const QString& entry : FReportFileList)
        if (entry.compare(Table, Qt::CaseInsensitive) == 0)
            name = entry;
    FDataSet->SetDatabaseName(FUnzipPath);
    FDataSet->SetTableName(name);
    FDataSet->Open();
}

void TReportImporter::Warn(const QString& Line)
{
    if (DocReceiver)
        DocReceiver->LogStrWarning(Line);
}

void TReportImporter::RunTolerated(const std::function<void()>& Step, const QString& ErrorFormat)
{
    // A failed statement aborts the whole transaction in PostgreSQL: the step
    // runs under a savepoint so that only its own work is given up.
    static thread_local int depth = 0;
    const QString name = QStringLiteral("report_step_%1").arg(++depth);
    bool savepoint = true;
    try {
        ExecuteSQL(QStringLiteral("savepoint ") + name);
    } catch (const Exception&) {
        savepoint = false;
    }
    try {
        Step();
        if (savepoint)
            ExecuteSQL(QStringLiteral("release savepoint ") + name);
        --depth;
    } catch (const std::exception& e) {
        --depth;
        if (savepoint)
            ExecuteSQL(QStringLiteral("rollback to savepoint ") + name);
        LogError(ErrorFormat.arg(QString::fromUtf8(e.what())));
    }
}

void TReportImporter::ImportDoc(TFileList& Files)
{
    FUnzipPath = AddPathDelimiter(AddPathDelimiter(ParamStore()->GetPBNS(QStringLiteral("TempDir"))) +
                                  QStringLiteral("unzip"));
    for (int i = 0; i < Files.Count(); ++i) {
        try {
            ImportFile(Files, i);
        } catch (const EUnsupportedImportException& e) {
            ImportUnsupported(e.FFileId, e.FFileName, e.FDocDate, e.FDocNum);
        }
    }
}

void TReportImporter::ImportFile(TFileList& Files, int Index)
{
    FRepDocID = -1;
    FReference.clear();
    FAccountCode.clear();
    FOrderDocID = -1;
    FImpFileID = Files.HasIDs(Index) ? Files.GetImpFileID(Index) : 0;
    const int fileId = Files.HasIDs(Index) ? Files.GetFileID(Index) : 0;
    const QString archive = Files[Index];

    // The entries first, so that the kind named in the log is this archive's.
    ListZipEntries(archive, FReportFileList);
    Log(QStringLiteral("Файл - %1").arg(QFileInfo(archive).fileName()));
    Log(GetDocTypeName());

    const QString nonExecutionForm = GetControlVar(QStringLiteral("SYS"), QStringLiteral("DEN_REP_CODE"),
                                                   QStringLiteral("Форма отчета о неисполнении поручения"), true,
                                                   QStringLiteral("GS001"));
    QDir().mkpath(FUnzipPath);
    const QStringList entries = FReportFileList;
    try {
        if (UnzipToFolder(archive, FUnzipPath) != 0)
            throw Exception(QStringLiteral("Не удалось распаковать архив %1").arg(archive));
        FReportHName = FUnzipPath + QLatin1String(kHeaderTable);
        if (!ReportFileExists(QLatin1String(kHeaderTable)))
            throw Exception(QStringLiteral("В пакете %1 нет таблицы %2")
                                .arg(QFileInfo(archive).fileName(), QLatin1String(kHeaderTable)));
        OpenReportTable(QLatin1String(kHeaderTable));
        THeader header;
        try {
            ReadHeader(header);
            LogAction(QStringLiteral("imp_report"), true, QString());
            if ((OneOf_ReportImporter(kCollateralOrderTypes, header.OrdTypeI) || OneOf_ReportImporter(kCollateralForms, header.OutForm)) &&
                !ParamStore()->GetPBNB(QStringLiteral("ENABLE_SUO")))
                throw EUnsupportedImportException(QStringLiteral("Формат сообщения не поддерживается"), fileId,
                                                  archive, FRepNum, AtTime(FRepDate, header.TRegDate));
            StoreReport(header, fileId);
            if (IsDocumentList()) {
                const QVariant start = ReadReportPeriod(4, 5);
                const QVariant end = ReadReportPeriod(7, 8);
                ExecParamSQL(QStringLiteral("insert into ed_lists (doc_id) select :P0 where not exists "
                                            "(select 1 from ed_lists where doc_id = :P0)"),
                             {FRepDocID}, {ftInteger});
                ExecParamSQL(QStringLiteral("update ed_lists set period_start = :P0, period_end = :P1 where doc_id "
                                            "= :P2"),
                             {start, end, FRepDocID}, {ftDateTime, ftDateTime, ftInteger});
            } else {
                LinkOrder(header, nonExecutionForm);
            }
        } catch (...) {
            FDataSet->Close();
            throw;
        }
        FDataSet->Close();

        std::unique_ptr<TCustomReportProcess> process;
        if (GetReportProcesses().GetProcess(header.OutForm, process))
            process->Execute({FRepDocID, FOrderDocID, FUnzipPath, [this] { UpdateOperDay(); }});
        RunSpecialForms(header.OutForm);
        if (DocReceiver && DocReceiver->AutomaticMode())
            QueueExport();
    } catch (...) {
        CleanUp(entries);
        throw;
    }
    CleanUp(entries);
    if (DocReceiver)
        DocReceiver->AddToProcessedDocs(FRepDocID, FImpFileID, dtReport);
}

void TReportImporter::ReadHeader(THeader& Header)
{
    FDataSet->First();
    if (FDataSet->Eof())
        throw Exception(QStringLiteral("Таблица %1 пуста").arg(QLatin1String(kHeaderTable)));
    const auto text = [this](const char* name) { return FDataSet->FieldByName(QLatin1String(name)).AsString(); };
    const auto date = [this](const char* name) {
        const TField& field = FDataSet->FieldByName(QLatin1String(name));
        return field.IsNull() ? QDateTime() : field.AsDateTime();
    };
    Header.OrdTypeI = text("ORD_TYPE_I");
    Header.OutForm = text("out_form");
    FOperDay = date("Operday");
    const TField* instruct = FDataSet->FindField(QStringLiteral("instruct_t"));
    FOrderType = instruct ? instruct->AsString() : QString();
    FReportID = FDataSet->FieldByName(QStringLiteral("report_id")).AsLargeInt();
    FRepNum = text("reg_no");
    FRepDate = date("Reg_Date");
    Header.TRegDate = text("TReg_Date");
    Header.MakerCode = text("maker_code");
    Header.PersonCode = text("person_cod");
    Header.RecivCode = text("reciv_code");
    Header.InRegNo = text("in_reg_no");
    Header.InRegDate = date("in_reg_dat");
    Header.ReplToNo = text("repl_to_no");
    Header.ReplToDate = date("repl_to_da");
    Header.OrdTypeN = text("ord_type_n");
}

void TReportImporter::StoreReport(const THeader& Header, int FileId)
{
    // An earlier copy of the same report goes to the archive.
    const std::unique_ptr<TKVBQuery> copies = OpenParamQuery(
        QStringLiteral("select doc_id from reports where report_id = :P0 and maker_code = :P1 and person_code = :P2 "
                       "and reciv_code = :P3"),
        {FReportID, Header.MakerCode, Header.PersonCode, Header.RecivCode},
        {ftLargeint, ftString, ftString, ftString});
    for (copies->First(); !copies->Eof(); copies->Next())
        ExecParamSQL(QStringLiteral("update documents set keep_status = 'ARCHIVE' where doc_id = :P0"),
                     {copies->FBNI(QStringLiteral("doc_id"))}, {ftInteger});

    FRepDocID = GetParamValue(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, "
                                             "keep_status, doc_read) values ('REPORT', :P0, :P1, 'RCVD', 'WORK', "
                                             "'N') returning doc_id"),
                              {DateOrNull_ReportImporter(AtTime(FRepDate, Header.TRegDate)), FRepNum}, {ftDateTime, ftString},
                              true)
                    .toInt();
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'REPORT')"),
                 {FRepDocID, FileId}, {ftInteger, ftInteger});
    ExecParamSQL(QStringLiteral("insert into reports (doc_id, report_id, order_doc_id, out_form, maker_code, "
                                "reciv_code, person_code, order_reg_no_sgd, order_reg_date_sgd, order_reg_no, "
                                "order_t_id, order_t_n, repl_to_da) values (:P0, :P1, null, :P2, :P3, :P4, :P5, :P6, "
                                ":P7, :P8, :P9, :P10, :P11)"),
                 {FRepDocID, FReportID, Header.OutForm, Header.MakerCode, Header.RecivCode, Header.PersonCode,
                  Header.InRegNo, DateOrNull_ReportImporter(Header.InRegDate), Header.ReplToNo, Header.OrdTypeI, Header.OrdTypeN,
                  DateOrNull_ReportImporter(Header.ReplToDate)},
                 {ftInteger, ftLargeint, ftString, ftString, ftString, ftString, ftString, ftDateTime, ftString,
                  ftString, ftString, ftDateTime});
}

int TReportImporter::FindOrderOfReport(const THeader& Header)
{
    // A report made under one of the depository's own codes answers orders filed under any of them.
    QVariantList depositories;
    if (OneOf_ReportImporter(kDepositoryCodes, Header.MakerCode))
        for (const char* code : kDepositoryCodes)
            depositories << QString::fromLatin1(code);
    else
        depositories << Header.MakerCode << Header.MakerCode << Header.MakerCode;
    QVariant found = GetParamValue(
        QStringLiteral("select max(doc_id) as doc_id from orders o inner join order_descriptors od on o.order_desc_id "
                       "= od.order_desc_id where o.reg_n = :P0 and o.deposit_c in (:P1, :P2, :P3) and "
                       "od.order_type_id = :P4"),
        QVariantList{Header.InRegNo} + depositories + QVariantList{Header.OrdTypeI});
    if (found.isNull())
        found = GetParamValue(
            QStringLiteral("select max(doc_id) as doc_id from orders o inner join order_descriptors od on "
                           "o.order_desc_id = od.order_desc_id where contr_d_id = :P0 and createdate = :P1 and "
                           "deposit_c in (:P2, :P3, :P4) and contrag_c = :P5 and od.order_type_id = :P6"),
            QVariantList{Header.ReplToNo, DateOrNull_ReportImporter(Header.ReplToDate)} + depositories +
                QVariantList{Header.PersonCode, Header.OrdTypeI},
            {ftString, ftDateTime, ftString, ftString, ftString, ftString, ftString});
    return found.isNull() ? -1 : found.toInt();
}

void TReportImporter::LinkOrder(const THeader& Header, const QString& NonExecutionForm)
{
    FOrderDocID = FindOrderOfReport(Header);
    if (FOrderDocID == -1)
        return;
    ExecParamSQL(QStringLiteral("update reports set order_doc_id = :P0 where doc_id = :P1"), {FOrderDocID, FRepDocID},
                 {ftInteger, ftInteger});
    const int agreement = GetAgreementOfOrder(FOrderDocID);
    if (GetDocStatus(FOrderDocID) != TDocStatus::dsNExecute) {
        if (Header.OutForm.compare(NonExecutionForm, Qt::CaseInsensitive) == 0) {
            RaiseAgreementStatus(agreement, false, false);
            SetDocStatus(FOrderDocID, TDocStatus::dsNExecute);
        } else {
            const bool forType =
                GetParamValue(QStringLiteral("select count(*) as cnt from terminal_reports where order_type_id = :P0 "
                                             "and report_form = :P1"),
                              {Header.OrdTypeI, Header.OutForm})
                    .toInt() > 0;
            const bool forAll =
                forType || GetParamValue(QStringLiteral("select count(*) as cnt from terminal_reports where "
                                                        "(order_type_id is null) and (report_form = :P0)"),
                                         {Header.OutForm})
                                   .toInt() > 0;
            if (forAll) {
                RaiseAgreementStatus(agreement, true, false);
                SetDocStatus(FOrderDocID, TDocStatus::dsExecute);
                UpdateOperDay();
            }
        }
    }
    if (Header.OutForm == QLatin1String("GS036")) {
        // The registration moment: the report date and the time written as "hh?mm?ss".
        const QString t = Header.TRegDate;
        bool okH = false, okM = false, okS = false;
        const int h = t.mid(0, 2).toInt(&okH), m = t.mid(3, 2).toInt(&okM), s = t.mid(6, 2).toInt(&okS);
        const QTime time(h, m, s);
        if (FRepDate.isValid() && okH && okM && okS && time.isValid())
            ProcessMatchingReport(FOrderDocID, QDateTime(FRepDate.date(), time));
    }
}

void TReportImporter::ProcessMatchingReport(int OrderId, const QDateTime& Moment)
{
    const QString orderType = GetOrderTypeId(OrderId);
    const auto headerText = [this](const char* name) {
        const TField* field = FDataSet->FindField(QLatin1String(name));
        return field ? field->AsString() : QString();
    };
    const QString regNo = headerText("Reg_no");
    const QString outForm = headerText("out_form");
    const QString inRegNo = headerText("in_reg_no");
    FDataSet->Close();
    RunTolerated(
        [&] {
            OpenReportTable(QStringLiteral("messages.dbf"));
            const auto field = [this](const char* name) {
                return FDataSet->FieldByName(QLatin1String(name)).AsString();
            };
            FDataSet->First();
            QString summary;
            if (!FDataSet->Eof()) {
                if (field("mess_about").trimmed() == QLatin1String("CC"))
                    SetDocStatus(OrderId, TDocStatus::dsNeedCurrCtrl);
                summary = field("message").trimmed().toLower();
            }
            const QString further = QStringLiteral("далее см. отчёт");
            QString pairStatus, orderStatus, potential, divergence, relevant, cancel, running, last;
            for (; !FDataSet->Eof(); FDataSet->Next()) {
                const QString about = field("mess_about").trimmed().toUpper();
                const QString message = field("message");
                if (about.contains(QStringLiteral("СТАТУС ПОРУЧЕНИЙ ИНИЦИАТОРА И КОНТРАГЕНТА")))
                    pairStatus = message;
                else if (about.contains(QStringLiteral("СТАТУС ПОРУЧЕНИЯ")))
                    orderStatus = message;
                else if (about.contains(QStringLiteral("РЕГ. № ПОРУЧЕНИЯ")))
                    potential = potential.isEmpty() ? message.left(18) : further;
                else if (about.contains(QStringLiteral("КОД И ОПИСАНИЕ ПРИЧИНЫ РАСХОЖДЕНИЯ")))
                    divergence = divergence.isEmpty() ? message.left(255) : further;
                else if (about.contains(QStringLiteral("РЕЛЕВАНТНОЕ ПОРУЧЕНИЕ")))
                    relevant = message.left(16);
                if (message.contains(QStringLiteral("КОНТРАГЕНТ ПОДАЛ ПОРУЧЕНИЕ НА ОТМЕНУ ПОРУЧЕНИЯ")))
                    cancel = message.left(255);
                running += (running.isEmpty() ? QString() : QStringLiteral(" ")) + message;
                last = message;
            }
            if (cancel.isEmpty())
                cancel = last.left(255);
            FDataSet->Close();
            AddDocsInfo(OrderId, running.trimmed().left(255), QStringLiteral("REP"), Moment);

            if (IsReplaceCode(orderType)) {
                const TDocStatus status = GetDocStatus(OrderId);
                const auto match = [&](const QString& message, bool details) {
                    AddMatching(OrderId, FRepDocID, QString(), QString(), QString(), message, regNo, outForm,
                                details ? potential : QString(), details ? divergence : QString(),
                                details ? relevant : QString());
                };
                if (summary.contains(QStringLiteral("отсутствии встречного поручения к поручению депо"))) {
                    if (status != TDocStatus::dsExecute && status != TDocStatus::dsNExecute &&
                        status != TDocStatus::dsQuitted && status != TDocStatus::dsCancellation)
                        SetDocStatus(OrderId, TDocStatus::dsNQuitted);
                    match(orderStatus, true);
                } else if (summary.contains(QStringLiteral("потенциальных встречных поручениях"))) {
                    if (status == TDocStatus::dsAccept)
                        SetDocStatus(OrderId, TDocStatus::dsNQuitted);
                    match(orderStatus, true);
                } else if (summary.contains(QStringLiteral("статусах сквитованных поручений"))) {
                    match(pairStatus, true);
                } else if (summary.contains(QStringLiteral("наличии поручения на отмену"))) {
                    if (status != TDocStatus::dsExecute && status != TDocStatus::dsNExecute)
                        SetDocStatus(OrderId, TDocStatus::dsCancellation);
                    match(cancel, false);
                }
            }
            if (orderType == QLatin1String("530")) {
                const int modified =
                    GetParamValue(QStringLiteral("select max(o.doc_id) doc_id from orders o join order_descriptors od "
                                                 "on o.order_desc_id = od.order_desc_id join order530 o530 on "
                                                 "od.order_type_id = o530.oper_cod and o.reg_n = o530.num_ord_mod and "
                                                 "o.reg_dt = o530.dat_ord_mod where o530.doc_id = :P0"),
                                  {OrderId}, {ftInteger})
                        .toInt();
                if (modified > 0) {
                    const QString newStatus =
                        GetParamValue(QStringLiteral("select ord_stat_new from order530 where doc_id = :P0"),
                                      {OrderId}, {ftInteger})
                            .toString();
                    ExecParamSQL(QStringLiteral("update orders set ord_stat = :P0 where doc_id = :P1"),
                                 {newStatus, modified}, {ftString, ftInteger});
                    AddMatching(modified, FRepDocID, newStatus, inRegNo, QString(), QString(), regNo, outForm,
                                potential, divergence, relevant);
                } else {
                    Warn(QStringLiteral("Исходное поручение не найдено при обработке GS036 по 530 поручению (рег. "
                                        "номер. %1)")
                             .arg(regNo));
                }
            }
        },
        QStringLiteral("Ошибка при обработке отчёта GS036.\r\n%1"));
}

void TReportImporter::UpdateOperDay()
{
    if (FOrderDocID == -1 || !FOperDay.isValid())
        return;
    ExecParamSQL(QStringLiteral("update orders set operday = :P0 where doc_id = :P1"), {FOperDay, FOrderDocID},
                 {ftDateTime, ftInteger});
}

QVariant TReportImporter::ReadReportPeriod(int DateWord, int TimeWord)
{
    try {
        if (!ReportFileExists(QStringLiteral("ReportP.dbf")))
            return QVariant();
        QString name = QStringLiteral("ReportP.dbf");
        for (const QString& entry : FReportFileList)
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                name = entry;
        const std::unique_ptr<TDbfTable> table = OpenDbfFile(FUnzipPath + name);
        if (!table)
            return QVariant();
        table->First();
        const TField* field = table->FindField(QStringLiteral("PeriodStr"));
        if (field == nullptr || table->Eof())
            return QVariant();
        const QStringList words = field->AsString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < std::max(DateWord, TimeWord))
            return QVariant();
        const QStringList d = words[DateWord - 1].split(QRegularExpression(QStringLiteral("[,\\-./]")));
        const QStringList t = words[TimeWord - 1].split(QRegularExpression(QStringLiteral("[,\\-./:]")));
        if (d.size() < 3 || t.size() < 3)
            return QVariant();
        int parts[6];
        for (int i = 0; i < 3; ++i) {
            bool ok1 = false, ok2 = false;
            parts[i] = d[i].toInt(&ok1);
            parts[3 + i] = t[i].toInt(&ok2);
            if (!ok1 || !ok2)
                return QVariant();
        }
        const QDate date(parts[2], parts[1], parts[0]);
        const QTime time(parts[3], parts[4], parts[5]);
        if (!date.isValid() || !time.isValid())
            return QVariant();
        return QDateTime(date, time);
    } catch (const std::exception&) {
        return QVariant();
    }
}

void TReportImporter::ImportUnsupported(int FileId, const QString& ArchivePath, const QDateTime& Date,
                                        const QString& Number)
{
    const int docId =
        GetParamValue(QStringLiteral("insert into documents (doc_type, doc_date, doc_num, doc_status, keep_status, "
                                     "doc_read) values (:P0, :P1, :P2, 'RCVD', 'WORK', 'N') returning doc_id"),
                      {QStringLiteral("UNSPPRTD"), DateOrNull_ReportImporter(Date), Number}, {ftString, ftDateTime, ftString}, true)
            .toInt();
    ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, 'REPORT')"),
                 {docId, FileId}, {ftInteger, ftInteger});
    LogError(QStringLiteral("Пакет %1 не загружен в ПО ТАЛВ, так как формат данного сообщения не поддерживается в ПО "
                            "ТАЛВ")
                 .arg(QFileInfo(ArchivePath).fileName()));
    TFileList moved;
    moved.Add(ArchivePath);
    MoveToImportDir(moved, true, ParamStore()->GetPBNS(QStringLiteral("BadDocumentsDir")));
}

void TReportImporter::StoreCashAccount()
{
    RunTolerated([this] {
        if (!ReportFileExists(QStringLiteral("cashacct.dbf")))
            return;
        OpenReportTable(QStringLiteral("cashacct.dbf"));
        FDataSet->First();
        if (!FDataSet->Eof()) {
            const auto text = [this](const char* name) {
                return FDataSet->FieldByName(QLatin1String(name)).AsString();
            };
            ExecParamSQL(QStringLiteral("insert into cashacct (doc_id, ow_acc, ow_acc_n, currency_c) values (:P0, "
                                        ":P1, :P2, :P3)"),
                         {FRepDocID, text("ow_acc"), text("ow_acc_n"), text("currency_c")},
                         {ftInteger, ftString, ftString, ftString});
        }
        FDataSet->Close();
    });
}

void TReportImporter::QueueExport()
{
    const int queued = GetParamValue(QStringLiteral("select count(*) from pg_exports where mes_type = 'REPORT' and "
                                                    "doc_id = :P0"),
                                     {FRepDocID}, {ftInteger})
                           .toInt();
    if (queued > 0)
        ExecParamSQL(QStringLiteral("update pg_exports set status = 'A' where mes_type = 'REPORT' and doc_id = :P0"),
                     {FRepDocID}, {ftInteger});
    else
        ExecParamSQL(QStringLiteral("insert into pg_exports (doc_id, mes_type, status) values (:P0, 'REPORT', 'A')"),
                     {FRepDocID}, {ftInteger});
}

void TReportImporter::CleanUp(const QStringList& Entries)
{
    FDataSet->Close();
    QStringList folders;
    for (const QString& entry : Entries) {
        const QString path = FUnzipPath + entry;
        if (QFileInfo(path).isDir())
            folders << path;
        else
            QFile::remove(path);
        // The folders an entry lies in go once they are empty.
        for (QString folder = QFileInfo(entry).path(); folder != QLatin1String(".") && !folder.isEmpty();
             folder = QFileInfo(folder).path())
            folders << FUnzipPath + folder;
    }
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        QDir().rmdir(folder);
}
