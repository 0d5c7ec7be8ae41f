/*
 * Builds the DBF tables behind the report grid in memory and writes them out whole. A
 * TReportViewTable takes its structure from a source table or a list of definitions, AppendCopy
 * adds one row per source record, Set replaces or fills single values, and Write comes last.
 * Nothing reaches the disk before Write, so an error while reading leaves an earlier view table as
 * it was. BuildReportViewTable handles one source, WriteNettoViewTable merges several, and
 * ExportReportViewToDbf copies a finished table to another file.
 */
#include "pages/corporate-actions/reports/ReportViewTable.h"

#include "core/dbf/HalcUtil.h"

#include <QDir>

namespace {

QString FieldName(const QString& definition)
{
    return definition.section(QLatin1Char(';'), 0, 0).trimmed();
}

// A field the table lacks reads as an empty text, so the builders can ask for optional fields
// without checking each one.
QString Text(const TDbfTable& table, const char* field)
{
    const TField* f = table.FindField(QLatin1String(field));
    return f ? ReportDateText(f->Value()).trimmed() : QString();
}

bool IsTextField(const TDbfTable& table, const char* field)
{
    const TField* f = table.FindField(QLatin1String(field));
    return f && f->DataType() == ftString;
}

QString ViewTablePath(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(kReportViewTable));
}

} // namespace

TReportViewTable::TReportViewTable(const TDbfTable& source, const QStringList& addedFields)
    : TReportViewTable(DbfFieldDefinitions(source) + addedFields)
{
}

// The names are kept parallel to the definitions: a position in one is the same position in the
// other and in every row.
TReportViewTable::TReportViewTable(const QStringList& definitions)
    : m_definitions(definitions)
{
    for (const QString& definition : definitions)
        m_names << FieldName(definition);
}

// Values are matched by name, not position, so the source may order its fields differently. Fields
// it lacks stay invalid variants until Set fills them. The returned reference holds only until the
// next call, which may move the rows in memory.
QVector<QVariant>& TReportViewTable::AppendCopy(const TDbfTable& source)
{
    QVector<QVariant> row(m_names.size());
    for (int i = 0; i < m_names.size(); ++i)
        if (const TField* field = source.FindField(m_names[i]))
            row[i] = field->Value();
    m_rows.push_back(std::move(row));
    return m_rows.back();
}

int TReportViewTable::IndexOf(const QString& fieldName) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TReportViewTable::Set(QVector<QVariant>& row, const QString& fieldName, const QVariant& value) const
{
    const int index = IndexOf(fieldName);
    if (index >= 0)
        row[index] = value;
}

void TReportViewTable::Write(const QString& fileName) const
{
    TDbfCreate create;
    create.CreateFields() = m_definitions;
    create.CreateTable(fileName, false, m_rows);
}

std::unique_ptr<TDbfTable> OpenReportTable(const QString& fileName)
{
    auto table = std::make_unique<TDbfTable>();
    table->SetTableName(fileName);
    table->Open();
    return table;
}

// Yields the form the constructor and Write use, for example "SEQ_AMO;N;18;2" for a numeric field
// of width 18 with two decimals.
QStringList DbfFieldDefinitions(const TDbfTable& table)
{
    QStringList definitions;
    for (const TDbfFieldSpec& spec : table.FieldSpecs())
        definitions << QStringLiteral("%1;%2;%3;%4")
                           .arg(spec.name, QString(QLatin1Char(spec.type)))
                           .arg(spec.width)
                           .arg(spec.decimals);
    return definitions;
}

// Meant for rtIS401 and rtIS411 only: the choice of amount field below knows just these two, and
// the MS140 rows are filled by WriteNettoViewTable.
void BuildReportViewTable(const QString& folder, TReportType type, const QString& decimalSeparator)
{
    const auto source = OpenReportTable(QDir(folder).filePath(ReportSourceTable(type)));
    TReportViewTable view(*source, ReportViewAddedFields(type));
    const bool hasSectionId = source->FindField(QStringLiteral("SECTION_ID")) != nullptr;
    const char* amountField = type == rtIS401 ? "SEQ_AMO" : "BALANCE_TU";
    // Only a text amount is rewritten. A numeric field keeps its copied value, and a missing one
    // counts as not text and is left alone.
    const bool textAmount = IsTextField(*source, amountField);
    for (source->First(); !source->Eof(); source->Next()) {
        QVector<QVariant>& row = view.AppendCopy(*source);
        if (textAmount)
            view.Set(row, QLatin1String(amountField), NormalizeAmount(Text(*source, amountField), decimalSeparator));
        view.Set(row, QStringLiteral("SECTION_CD"),
                 SectionCaption(Text(*source, "SECTION_CO"), Text(*source, "SECTION_ID"), hasSectionId));
        // The remaining fields exist only in the IS411 view, so an IS401 row is complete here.
        if (type != rtIS411)
            continue;
        view.Set(row, QStringLiteral("BASE_ON"),
                 BaseOnText(Text(*source, "CONTRAGENT"), Text(*source, "CREATE_DAT"), Text(*source, "CVIT_CONTR"),
                            Text(*source, "CVIT_CREAT")));
        if (source->FindField(QStringLiteral("SHORT_NAME")))
            view.Set(row, QStringLiteral("SNAME"), ShortNameText(Text(*source, "SHORT_NAME"), Text(*source, "NAME_ADD_C")));
        // A null or missing day leaves OPERDAY_DT unset, even when the row has a time.
        if (const TField* operDay = source->FindField(QStringLiteral("OPERDAY")); operDay && !operDay->IsNull())
            view.Set(row, QStringLiteral("OPERDAY_DT"), OperDayText(operDay->AsDateTime().date(), Text(*source, "TOPERDAY")));
    }
    view.Write(ViewTablePath(folder));
}

void WriteNettoViewTable(const QString& folder, const std::vector<TSessionReport>& reports, const QString& decimalSeparator)
{
    // The folder's own table supplies only the structure. Its rows appear only if its file is
    // among the reports given, and with no reports the view is written without rows.
    const auto own = OpenReportTable(QDir(folder).filePath(ReportSourceTable(rtNetto)));
    TReportViewTable view(*own, ReportViewAddedFields(rtNetto));
    for (const TSessionReport& report : reports) {
        const auto source = OpenReportTable(report.clirtrFile);
        // Tested for each file, since one report may hold the amount as text and another as a
        // number. Fields the folder's table does not have are dropped from the other reports'
        // rows.
        const bool textAmount = IsTextField(*source, "SEQ_AMO");
        for (source->First(); !source->Eof(); source->Next()) {
            QVector<QVariant>& row = view.AppendCopy(*source);
            if (textAmount)
                view.Set(row, QStringLiteral("SEQ_AMO"), NormalizeAmount(Text(*source, "SEQ_AMO"), decimalSeparator));
            view.Set(row, QStringLiteral("REP_NO"), report.docNum);
            view.Set(row, QStringLiteral("DOC_ID"), report.docId);
        }
    }
    view.Write(ViewTablePath(folder));
}

void ExportReportViewToDbf(const QString& viewTable, const QString& target, TReportType type)
{
    const auto source = OpenReportTable(viewTable);
    QStringList definitions = DbfFieldDefinitions(*source);
    // Removing the definition is enough to drop the column: AppendCopy looks up only the names
    // that remain, so the other values still land in their own fields.
    if (type == rtNetto)
        definitions.removeIf([](const QString& d) { return d.startsWith(QLatin1String("rep_no"), Qt::CaseInsensitive); });
    TReportViewTable exported(definitions);
    for (source->First(); !source->Eof(); source->Next())
        exported.AppendCopy(*source);
    exported.Write(target);
}
