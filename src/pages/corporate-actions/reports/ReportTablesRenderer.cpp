/*
 * Shows the DBF tables of a report's folder in place of its print form. The modal and the embedded
 * preview build the same dialog, with a tab for each table that can be opened, while printing puts
 * the tables into one HTML document. Both ways take the tables from the same sorted listing, and
 * an XML export is refused with an exception. The dialog owns the opened tables and its grids only
 * point at them, so the grids must be detached before the tables are destroyed.
 */
#include "pages/corporate-actions/reports/ReportTablesRenderer.h"

#include "core/dbf/HalcUtil.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "pages/corporate-actions/reports/ReportViewRules.h"
#include "pages/corporate-actions/reports/ReportViewTable.h"
#include "xml/preview/HtmlPrinting.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Follows the same rule as the dispatcher: with no report file the current directory is meant,
// which the dispatcher has set to the report's folder by then.
QString FolderOf(const TReportFormRequest& request)
{
    return request.reportFile.isEmpty() ? QDir::currentPath() : QFileInfo(request.reportFile).absolutePath();
}

QString TitleOf(const TReportFormRequest& request)
{
    return request.title.isEmpty() ? QStringLiteral("Просмотр отчета") : request.title;
}

// Field names and values are escaped, since a character such as < in the data would otherwise be
// read as markup and spoil the table.
QString TableHtml(const TDbfTable& table)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    for (int i = 0; i < table.FieldCount(); ++i)
        html += QStringLiteral("<th>%1</th>").arg(table.Fields(i).FieldName().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int row = 0; row < table.RecordCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (int i = 0; i < table.FieldCount(); ++i)
            html += QStringLiteral("<td>%1</td>").arg(table.DisplayTextAt(row, i).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace

// Returns bare names without the folder, so callers join them to it again. Sorting without case
// keeps a.dbf before B.DBF.
QStringList ReportFolderTables(const QString& folder)
{
    QStringList tables;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            tables << name;
    return tables;
}

QString ReportTablesHtml(const QString& folder, const QString& title)
{
    QString html = QStringLiteral("<html><body><h3>%1</h3>").arg(title.toHtmlEscaped());
    for (const QString& name : ReportFolderTables(folder)) {
        html += QStringLiteral("<h4>%1</h4>").arg(name.toHtmlEscaped());
        // The table is held for one pass of the loop, so it is closed before the next one is
        // opened.
        const std::unique_ptr<TDbfTable> table = OpenDbfFile(QDir(folder).filePath(name));
        html += table ? TableHtml(*table) : QStringLiteral("<p>Таблица не читается</p>");
    }
    return html + QStringLiteral("</body></html>");
}

// The generation does not matter here, because the tables are read directly and the print form
// itself is not opened.
bool TReportTablesRenderer::IsAvailable(int) const
{
    return true;
}

void TReportTablesRenderer::ShowModal(const TReportFormRequest& request)
{
    TfrmReportTables form(FolderOf(request), TitleOf(request));
    ExecDialog(form);
}

QWidget* TReportTablesRenderer::PrepareEmbedded(const TReportFormRequest& request)
{
    auto* form = new TfrmReportTables(FolderOf(request), TitleOf(request));
    // A dialog is a separate window by default. Plain widget flags let the caller place it inside
    // its own control.
    form->setWindowFlags(Qt::Widget);
    return form;
}

void TReportTablesRenderer::Print(const TReportFormRequest& request)
{
    QTextDocument document;
    document.setHtml(ReportTablesHtml(FolderOf(request), TitleOf(request)));
    const std::unique_ptr<QPrinter> printer = MakePreviewPrinter();
    TPrintJob job;
    job.Title = TitleOf(request);
    PrintHtmlDocument(*printer, document, job);
}

// Raises the same text as the dispatcher does for an unavailable generation, so the user sees one
// message in both cases.
void TReportTablesRenderer::ExportXml(const TReportFormRequest&, const QString&)
{
    throw Exception(QStringLiteral("Не установлен необходимый компонент для просмотра отчетов Crystal Reports 11!"));
}

TfrmReportTables::TfrmReportTables(const QString& folder, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReportTables"));
    setWindowTitle(QStringLiteral("Просмотр отчета"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    lbTitle = new QLabel(title, this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont font = lbTitle->font();
    font.setBold(true);
    lbTitle->setFont(font);
    layout->addWidget(lbTitle);
    pcTables = new QTabWidget(this);
    pcTables->setObjectName(QStringLiteral("pcTables"));
    layout->addWidget(pcTables, 1);
    for (const QString& name : ReportFolderTables(folder)) {
        std::unique_ptr<TDbfTable> table = OpenDbfFile(QDir(folder).filePath(name));
        // A table that cannot be opened gets no tab here, whereas the printed document names it
        // with a note.
        if (!table)
            continue;
        // Set before the grid receives the table, so the received data cannot be changed through
        // the view.
        table->SetReadOnly(true);
        auto* page = new QWidget(pcTables);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* grid = new TFiltereddxDBGrid(page);
        grid->setObjectName(QStringLiteral("grd_") + QFileInfo(name).completeBaseName());
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->verticalHeader()->hide();
        grid->SetDataSet(table.get());
        auto* filters = new TFltPanel(page);
        pageLayout->addWidget(grid, 1);
        pageLayout->addWidget(filters);
        filters->SetGrid(grid);
        grid->resizeColumnsToContents();
        pcTables->addTab(page, name);
        Grids.push_back(grid);
        // Moving the pointer does not move the table itself, so the address given to the grid
        // above stays valid.
        m_tables.push_back(std::move(table));
    }
    btClose = new QDialogButtonBox(QDialogButtonBox::Close, this);
    btClose->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // The Close button has the reject role, so the box reports it through rejected.
    connect(btClose, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(btClose);
}

// The tables are members and are destroyed before the base class deletes the child grids.
// Detaching comes first, so that no grid is left pointing at a deleted table.
TfrmReportTables::~TfrmReportTables()
{
    for (TFiltereddxDBGrid* grid : Grids)
        grid->SetDataSet(nullptr);
}
