#pragma once

#include "pages/corporate-actions/reports/ReportFormRenderer.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QTabWidget;
class TDbfTable;
class TFiltereddxDBGrid;

// The print forms of received reports are made for a report engine this
// system has not; what they would show is the report's own data, the DBF
// tables beside them. This renderer shows those tables: one tab per table of
// the report's folder, in a read-only filtered grid with its filter panel,
// under the report's title; prints them as HTML tables on the preview's
// printer. The newer generation's XML export is not offered.
class TReportTablesRenderer : public IReportFormRenderer
{
public:
    bool IsAvailable(int generation) const override;
    void ShowModal(const TReportFormRequest& request) override;
    QWidget* PrepareEmbedded(const TReportFormRequest& request) override;
    void Print(const TReportFormRequest& request) override;
    // Raises "Не установлен необходимый компонент для просмотра отчетов Crystal Reports 11!".
    void ExportXml(const TReportFormRequest& request, const QString& targetFile) override;
};

// The DBF tables of a report's folder, by file name ("*.dbf", any case), in
// name order.
QStringList ReportFolderTables(const QString& folder);
// The report's title and every table of the folder as an HTML document.
QString ReportTablesHtml(const QString& folder, const QString& title);

// "Просмотр отчета": the tables of the report's folder, one tab each.
class TfrmReportTables : public QDialog
{
    Q_OBJECT

public:
    TfrmReportTables(const QString& folder, const QString& title, QWidget* parent = nullptr);
    ~TfrmReportTables() override;

    QLabel* lbTitle = nullptr;
    QTabWidget* pcTables = nullptr;
    QDialogButtonBox* btClose = nullptr;
    // The grid of each tab, in tab order.
    std::vector<TFiltereddxDBGrid*> Grids;

private:
    std::vector<std::unique_ptr<TDbfTable>> m_tables;
};
