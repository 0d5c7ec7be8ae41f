/*
 * Turns a stored report of certain forms into changes of the order it answers: an information
 * line, a status, an operation date, an abort cause or a matching record. The registry builds a
 * fresh process for a form, and its Execute first passes the context to the base class, because
 * the order, document and folder accessors read from that copy. Processes that write dated lines
 * must call ReadReportRegDate before AddInfoLine, which stays silent without a moment. Form tables
 * are opened one after another in a single shared component, so values are taken out as strings or
 * variants before the next table is opened. Order statuses are changed after checking that the
 * order is not already finished.
 */
#include "import/ReportProcesses.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/dbf/HalcUtil.h"
#include "core/files/FileUtils.h"
#include "documents/links/DocLinks.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/reference/GlobalVars.h"
#include "documents/reference/ReportHelpers.h"
#include "documents/rows/DocumentRows.h"

#include <QDir>
#include <QTime>

namespace {

// The text of the current row's field; empty when the table lacks the field,
// has no row or the value is blank.
QString OptionalText(const TDbfTable& table, const QString& name)
{
    const TField* field = table.FindField(name);
    // The row check comes before the value is read, since an empty table has fields but no current
    // row.
    if (field == nullptr || table.IsEmpty() || field->IsNull())
        return QString();
    return field->AsString().trimmed();
}

// The text of the current row's field; a missing field raises.
QString RequiredText(const TDbfTable& table, const QString& name)
{
    // The field is looked up before the row check, so a table of the wrong structure raises even
    // when it has no rows.
    const TField& field = table.FieldByName(name);
    return table.IsEmpty() || field.IsNull() ? QString() : field.AsString().trimmed();
}

// The moment of the field as a value to bind: NULL when the field is blank.
QVariant MomentOrNull(const TDbfTable& table, const QString& name)
{
    const TField& field = table.FieldByName(name);
    // Blank text is turned away before the conversion to a moment, and a text that converts to an
    // invalid moment also ends as NULL.
    if (table.IsEmpty() || field.IsNull() || field.AsString().trimmed().isEmpty())
        return QVariant();
    const QDateTime moment = field.AsDateTime();
    return moment.isValid() ? QVariant(moment) : QVariant();
}

// "hh:mm:ss" by the positions of its parts; invalid when any does not read.
QTime TimeOfText(const QString& text)
{
    bool hoursOk = false, minutesOk = false, secondsOk = false;
    // The separators are not examined, only the places of the digits: "14.05.09" reads like
    // "14:05:09", while "9:05:00" fails because its first two characters are "9:".
    const int hours = text.mid(0, 2).toInt(&hoursOk);
    const int minutes = text.mid(3, 2).toInt(&minutesOk);
    const int seconds = text.mid(6, 2).toInt(&secondsOk);
    if (!hoursOk || !minutesOk || !secondsOk)
        return QTime();
    // Numbers out of range, such as hour 25, also give an invalid QTime, so callers need just the
    // isValid test.
    return QTime(hours, minutes, seconds);
}

// Both outcomes count as finished, executed and refused, so a late report does not turn one into
// the other.
bool IsFinished(TDocStatus status)
{
    return status == TDocStatus::dsExecute || status == TDocStatus::dsNExecute;
}

// The lambda keeps no object: each call makes a new process, so what one report left in the fields
// cannot reach the next.
template <class T>
TReportProcesses::TFactory Factory_ReportProcesses()
{
    return [] { return std::unique_ptr<TCustomReportProcess>(std::make_unique<T>()); };
}

} // namespace

QString ReportTablePath(const QString& folder, const QString& tableName)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    // Names are compared here and not by the file system, which may distinguish case. If several
    // entries differ in case alone, the first listed is taken.
    for (const QString& entry : entries)
        if (entry.compare(tableName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    // No entry matched; the returned path lets the later Open fail under the name that was asked
    // for.
    return dir.filePath(tableName);
}

// ---------------------------------------------------------------------------
// TCustomReportProcess

TCustomReportProcess::TCustomReportProcess(QString outForm) : FOutForm(std::move(outForm)) {}

TCustomReportProcess::~TCustomReportProcess() = default;

bool TCustomReportProcess::ItsMyDoc(const QString& reportForm) const
{
    return reportForm.compare(FOutForm, Qt::CaseInsensitive) == 0;
}

void TCustomReportProcess::Execute(const TReportProcessContext& report)
{
    FReportImporter = report;
}

void TCustomReportProcess::PrepareDataSet()
{
    if (!FDataSet)
        FDataSet = std::make_unique<TDbfTable>();
    else
        FDataSet->Close();
}

// Closes whatever table the component held and returns the same object each time. A reference from
// an earlier call therefore shows the new table afterwards.
TDbfTable& TCustomReportProcess::OpenTable(const QString& tableName)
{
    PrepareDataSet();
    FDataSet->SetDatabaseName(QString());
    FDataSet->SetTableName(ReportTablePath(UnzipPath(), tableName));
    FDataSet->Open();
    return *FDataSet;
}

void TCustomReportProcess::ReadReportRegDate()
{
    // The moment is cleared first, so each early return below leaves it invalid.
    FReportRegDate = QDateTime();
    // A table of its own: the process's component may hold the form's table.
    TDbfTable header;
    header.SetTableName(ReportTablePath(UnzipPath(), QStringLiteral("reporth.dbf")));
    header.Open();
    // The order type is stored before the date is examined, so it is available even when the
    // registration moment is not.
    FOrderTypeId = RequiredText(header, QStringLiteral("Ord_type_i"));
    const TField& regDate = header.FieldByName(QStringLiteral("REG_DATE"));
    const TField& regTime = header.FieldByName(QStringLiteral("TREG_DATE"));
    if (header.IsEmpty() || regDate.IsNull())
        return;
    const QTime time = TimeOfText(regTime.AsString().trimmed());
    const QDate date = regDate.AsDateTime().date();
    // Both parts are required: a good date with a blank time does not become midnight but leaves
    // the moment invalid.
    if (time.isValid() && date.isValid())
        FReportRegDate = QDateTime(date, time);
}

void TCustomReportProcess::AddInfoLine(const QString& text) const
{
    if (FReportRegDate.isValid())
        AddDocsInfoProcDated(OrderDocId(), QStringLiteral("REP"), text, 1, FReportRegDate);
}

void TCustomReportProcess::UpdateOperDay() const
{
    if (FReportImporter.UpdateOperDay)
        FReportImporter.UpdateOperDay();
}

// The operation day is written only together with the change to EXECUTE. A second report for an
// order already finished changes neither.
void TCustomReportProcess::FinishOrder() const
{
    if (IsFinished(GetDocStatus(OrderDocId())))
        return;
    SetDocStatus(OrderDocId(), TDocStatus::dsExecute);
    UpdateOperDay();
}

// ---------------------------------------------------------------------------
// TCustomReport35_36Processes

void TCustomReport35_36Processes::UpdateOperDateIntoOrders()
{
    TDbfTable& table = OpenTable(QStringLiteral("hbltrans.dbf"));
    // The value is copied out before the table closes. A blank date is bound as NULL and clears a
    // date stored earlier.
    const QVariant operDate = MomentOrNull(table, QStringLiteral("oper_date"));
    table.Close();
    ExecParamSQL(QStringLiteral("update orders set oper_date = :P0 where doc_id = :P1"), {operDate, OrderDocId()},
                 {ftDateTime, ftInteger});
}

// ---------------------------------------------------------------------------
// The processes

TReportProcessGS116::TReportProcessGS116() : TCustomReportProcess(QStringLiteral("GS116")) {}

// Both tables go through the one component, so header and matching refer to the same object.
// Reg_no and Out_form have to be read before nocvitor.dbf is opened.
void TReportProcessGS116::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (OrderDocId() == -1)
        return;
    ReadReportRegDate();
    TDbfTable& header = OpenTable(QStringLiteral("reporth.dbf"));
    const QString regNo = OptionalText(header, QStringLiteral("Reg_no"));
    const QString outForm = OptionalText(header, QStringLiteral("Out_form"));
    TDbfTable& matching = OpenTable(QStringLiteral("nocvitor.dbf"));
    const QString counterOrder = OptionalText(matching, QStringLiteral("Depo_oper_"));
    const QString sortOrder = OptionalText(matching, QStringLiteral("Sort_order"));
    matching.Close();
    // Without a registration moment the process stops here, so the status change and the matching
    // record are skipped along with the information lines.
    if (!FReportRegDate.isValid())
        return;
    if (!counterOrder.isEmpty()) {
        AddInfoLine(QStringLiteral("Сквитовано"));
        // For these order types the counterparty's order is also recorded as a match. The status
        // is guarded against a finished order, but the matching record is added either way.
        if (IsReplaceCode(GetOrderTypeId(OrderDocId()))) {
            if (!IsFinished(GetDocStatus(OrderDocId())))
                SetDocStatus(OrderDocId(), TDocStatus::dsQuitted);
            AddMatching(OrderDocId(), DocId(), QString(), QString(), counterOrder, QString(), regNo, outForm,
                        QString(), QString(), QString());
        }
    }
    // Tested independently of the counterparty's order: a row with both fields filled gets both
    // lines.
    if (!sortOrder.isEmpty())
        AddInfoLine(QStringLiteral("Несквитовано"));
}

TReportProcessMS190::TReportProcessMS190() : TCustomReportProcess(QStringLiteral("MS190")) {}

// Leaves a dated line only; the order's status is not touched here.
void TReportProcessMS190::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (OrderDocId() == -1)
        return;
    ReadReportRegDate();
    AddInfoLine(QStringLiteral("Исполнено"));
}

TReportProcessGS001::TReportProcessGS001() : TCustomReportProcess(QStringLiteral("GS001")) {}

// The cause is stored even when the registration moment is unreadable, whereas the "Отменено" line
// then is not written.
void TReportProcessGS001::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (OrderDocId() <= 0)
        return;
    ReadReportRegDate();
    TDbfTable& abort = OpenTable(QStringLiteral("abort.dbf"));
    const QString cause = RequiredText(abort, QStringLiteral("abort_caus"));
    abort.Close();
    ExecParamSQL(QStringLiteral("update orders set abort_cause = :P0 where doc_id = :P1"),
                 {cause.isEmpty() ? QVariant() : QVariant(cause), OrderDocId()}, {ftString, ftInteger});
    AddInfoLine(QStringLiteral("Отменено"));
}

TReportProcessMS007::TReportProcessMS007() : TCustomReportProcess(QStringLiteral("MS007")) {}

void TReportProcessMS007::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (OrderDocId() == -1)
        return;
    ReadReportRegDate();
    AddInfoLine(QStringLiteral("Сквитовано"));
}

TReportProcessMS009::TReportProcessMS009() : TCustomReportProcess(QStringLiteral("MS009")) {}

void TReportProcessMS009::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (OrderDocId() == -1)
        return;
    ReadReportRegDate();
    AddInfoLine(QStringLiteral("Исполнено"));
}

TReportProcessMS035::TReportProcessMS035() : TCustomReport35_36Processes(QStringLiteral("MS035")) {}

// The operation date is written in every case, but the order is finished only when the settlement
// is not partial, so a partly settled order stays open for the next report.
void TReportProcessMS035::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (OrderDocId() <= 0)
        return;
    ReadReportRegDate();
    UpdateOperDateIntoOrders();
    bool partial = false;
    // Partial settlement is considered for header order types 35 and 37 alone; other types finish
    // at once. A missing or blank part_settl reads as not partial.
    if (FOrderTypeId == QLatin1String("35") || FOrderTypeId == QLatin1String("37")) {
        TDbfTable& table = OpenTable(QStringLiteral("hbltrans.dbf"));
        partial = OptionalText(table, QStringLiteral("part_settl")).compare(QStringLiteral("Да"), Qt::CaseInsensitive)
                  == 0;
        table.Close();
    }
    if (!partial)
        FinishOrder();
}

TReportProcessMS036::TReportProcessMS036() : TCustomReport35_36Processes(QStringLiteral("MS036")) {}

// Shares the date step with MS035 but leaves the order's status alone.
void TReportProcessMS036::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (OrderDocId() <= 0)
        return;
    ReadReportRegDate();
    UpdateOperDateIntoOrders();
}

TReportProcessMA101::TReportProcessMA101() : TCustomReportProcess(QStringLiteral("MA101")) {}

// Concerns the report document and not an order, so the guard tests DocId and the process runs
// even when no order was found.
void TReportProcessMA101::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (DocId() == -1)
        return;
    TDbfTable& general = OpenTable(QStringLiteral("general.dbf"));
    const QString reference = RequiredText(general, QStringLiteral("CA_Code"));
    general.Close();
    ExecParamSQL(QStringLiteral("update reports set reference = :P0 where doc_id = :P1"), {reference, DocId()},
                 {ftString, ftInteger});
}

TReportProcessMS194::TReportProcessMS194() : TCustomReportProcess(QStringLiteral("MS194")) {}

void TReportProcessMS194::Execute(const TReportProcessContext& report)
{
    TCustomReportProcess::Execute(report);
    if (OrderDocId() == -1)
        return;
    TDbfTable& deal = OpenTable(QStringLiteral("dealinfo.dbf"));
    const QString leg = OptionalText(deal, QStringLiteral("Deal_leg"));
    deal.Close();
    // The first leg, or a blank one, leaves the order open; the second finishes it and brings in
    // the operation day.
    if (leg == QLatin1String("2"))
        FinishOrder();
}

// ---------------------------------------------------------------------------
// TReportProcesses

TReportProcesses::TReportProcesses()
    : m_factories{Factory_ReportProcesses<TReportProcessGS116>(), Factory_ReportProcesses<TReportProcessMS190>(), Factory_ReportProcesses<TReportProcessGS001>(),
                  Factory_ReportProcesses<TReportProcessMS007>(), Factory_ReportProcesses<TReportProcessMS009>(), Factory_ReportProcesses<TReportProcessMS035>(),
                  Factory_ReportProcesses<TReportProcessMS036>(), Factory_ReportProcesses<TReportProcessMA101>(), Factory_ReportProcesses<TReportProcessMS194>()}
{
}

const TReportProcesses& TReportProcesses::Instance()
{
    // A local static is initialized once even when several threads arrive together, and afterwards
    // it is only read.
    static const TReportProcesses registry;
    return registry;
}

bool TReportProcesses::GetProcess(const QString& reportForm, std::unique_ptr<TCustomReportProcess>& process) const
{
    // The caller's pointer is emptied first, so a form without a process cannot leave an earlier
    // one in it.
    process.reset();
    for (const TFactory& make : m_factories) {
        // Each candidate is built just to be asked about the form, and those that decline are
        // destroyed at once. Constructors should therefore stay cheap and do no work on the
        // report.
        std::unique_ptr<TCustomReportProcess> candidate = make();
        if (candidate->ItsMyDoc(reportForm)) {
            process = std::move(candidate);
            return true;
        }
    }
    return false;
}

QStringList TReportProcesses::Forms() const
{
    QStringList forms;
    for (const TFactory& make : m_factories)
        forms << make()->OutForm();
    return forms;
}

const TReportProcesses& GetReportProcesses()
{
    return TReportProcesses::Instance();
}
