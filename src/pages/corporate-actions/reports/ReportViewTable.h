#pragma once

#include "pages/corporate-actions/reports/ReportViewRules.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class TDbfTable;

// The grid viewer's view table "rep.dbf": the fields of the mode's source
// table and the fields the mode adds, filled from the source's rows, written
// whole into the report folder (an existing file is overwritten).

// A table being filled in memory.
class TReportViewTable
{
public:
    // The source's fields (as its file describes them) followed by the added ones.
    TReportViewTable(const TDbfTable& source, const QStringList& addedFields);
    // The fields given as definitions ("NAME;C;20;0").
    explicit TReportViewTable(const QStringList& definitions);

    const QStringList& Definitions() const { return m_definitions; }
    int RowCount() const { return int(m_rows.size()); }
    // A new row with the source's current row's same-named fields copied.
    QVector<QVariant>& AppendCopy(const TDbfTable& source);
    // The field's position (case ignored), -1 when the table has none.
    int IndexOf(const QString& fieldName) const;
    // Sets the field of the row; nothing for a field the table lacks.
    void Set(QVector<QVariant>& row, const QString& fieldName, const QVariant& value) const;
    // Writes the table; raises the DBF layer's error.
    void Write(const QString& fileName) const;

private:
    QStringList m_definitions;
    QStringList m_names;
    std::vector<QVector<QVariant>> m_rows;
};

// Opens a table of the report folder, its texts read as its header says;
// raises the DBF layer's error for a missing or unreadable one.
std::unique_ptr<TDbfTable> OpenReportTable(const QString& fileName);
// The definitions of the table's fields as its file describes them.
QStringList DbfFieldDefinitions(const TDbfTable& table);

// Builds "rep.dbf" of the IS401 or IS411 mode in the folder from its source
// table; amounts are normalised with the separator.
void BuildReportViewTable(const QString& folder, TReportType type, const QString& decimalSeparator = LocaleDecimalSeparator());

// One report of a trading session whose rows the MS140 view shows.
struct TSessionReport
{
    QString clirtrFile; // its extracted "clirtr.dbf"
    QString docNum;
    int docId = 0;
};
// The MS140 view table: the fields of "clirtr.dbf" of the folder with REP_NO
// and DOC_ID, holding the rows of the reports given, each with its number and
// document.
void WriteNettoViewTable(const QString& folder, const std::vector<TSessionReport>& reports,
                         const QString& decimalSeparator = LocaleDecimalSeparator());

// Writes the view table's rows into the target DBF file; in the MS140 mode
// without the fields whose definition starts with "rep_no" (DOC_ID stays).
void ExportReportViewToDbf(const QString& viewTable, const QString& target, TReportType type);
