/*
 * Shows two DBF tables of a report folder one above the other: the holdings grouped by
 * registration number, and the aggregated totals below. The constructor fixes the folder and
 * builds the grids, InitializeForm opens each table and hands it to BindTable, and the commands
 * export a grid or preview the print form. Either table may be missing; its grid then stays empty
 * and the dialog still opens. The form owns the tables while the grids just point at them, so they
 * are detached before the tables go.
 */
#include "pages/corporate-actions/reports/ReportViewIS4A1.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSetModel.h"
#include "core/dbf/HalcUtil.h"
#include "coreui/DialogRunner.h"
#include "core/files/FileUtils.h"
#include "documents/manager/ReportArchive.h"
#include "documents/reference/ReportHelpers.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/corporate-actions/reports/ReportDispatch.h"
#include "pages/corporate-actions/reports/ReportGridExport.h"
#include "pages/corporate-actions/reports/ReportViewRules.h"
#include "pages/corporate-actions/reports/ReportViewTable.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One grid column: the order of the entries in an array is the order on screen, and a field left
// out of the array is hidden.
struct TColumnCaption
{
    const char* field;
    const char* caption;
    bool visible;
};

const TColumnCaption kHoldingsColumns[] = {
    {"issuer_nm", "Эмитент", true},
    {"st_reg_num", "Рег.номер / идентиф.номер / Номер правил ПИФ", true},
    {"face_value", "Номинальная стоимость", true},
    {"nom_curr", "Валюта ном.стоимости", true},
    {"du_code", "Депозитарный код Д.У.", true},
    {"du_name", "Наименование Д.У.", true},
    {"rest", "Остаток, шт.", true},
};

// The same fields as the holdings, but the two du_ fields are hidden here and the count is
// captioned as a total.
const TColumnCaption kAggregateColumns[] = {
    {"issuer_nm", "Эмитент", true},
    {"st_reg_num", "Рег.номер / идентиф.номер / Номер правил ПИФ", true},
    {"face_value", "Номинальная стоимость", true},
    {"nom_curr", "Валюта ном.стоимости", true},
    {"du_code", "Депозитерный код Д.У.", false},
    {"du_name", "Наименование Д.У.", false},
    {"rest", "Итого, шт.", true},
};

// The table of the folder, or none when it cannot be opened.
std::unique_ptr<TDbfTable> OpenOptionalTable(const QString& fileName)
{
    // Turns a failed opening into a null pointer, which BindTable and InitializeForm accept.
    try {
        return OpenReportTable(fileName);
    } catch (const std::exception&) {
        return nullptr;
    }
}

TFiltereddxDBGrid* MakeGrid(QWidget* parent, const char* name)
{
    auto* grid = new TFiltereddxDBGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Taking the array by reference keeps its length N, so lists of different sizes can be walked with
// a range-for.
template <std::size_t N>
void BindTable(TFiltereddxDBGrid& grid, TDbfTable* table, const TColumnCaption (&columns)[N])
{
    if (!table)
        return;
    table->SetReadOnly(true);
    // Hides the table's fields first, so that extra ones in the file do not appear; the list below
    // then shows those it marks visible. This is done before the grid receives the table.
    for (int i = 0; i < table->FieldCount(); ++i)
        table->Fields(i).SetVisible(false);
    for (const TColumnCaption& column : columns)
        if (TField* field = table->FindField(QLatin1String(column.field))) {
            field->SetVisible(column.visible);
            field->SetDisplayLabel(QString::fromUtf8(column.caption));
        }
    grid.SetDataSet(table);
    QHeaderView* header = grid.horizontalHeader();
    int position = 0;
    for (const TColumnCaption& column : columns) {
        const int logical = grid.DataSetModel()->ColumnOfField(QLatin1String(column.field));
        // A field missing from the grid gives a negative column and takes no position, so the
        // columns after it close up.
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), position++);
    }
    grid.resizeColumnsToContents();
    table->First();
}

} // namespace

TfrmReportViewIS4A1::TfrmReportViewIS4A1(const QString& folder, QWidget* parent)
    : TfrmBaseDialog(parent)
    , FFilesPath(AddPathDelimiter(folder))
{
    setObjectName(QStringLiteral("frmReportViewIS4A1"));
    setWindowTitle(QString::fromUtf8(kIS4A1Caption));
    resize(1000, 640);
    tbMain = new QToolBar(pnBody);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pmExcel = new QMenu(this);
    miHoldings = pmExcel->addAction(QStringLiteral("Остатки"));
    miAggregate = pmExcel->addAction(QStringLiteral("Агрегир. данные"));
    acExcel = tbMain->addAction(QStringLiteral("Выгрузить в Excel"));
    acExcel->setMenu(pmExcel);
    // The export action has no handler itself; the click must open the menu, where the user picks
    // which grid to export.
    if (auto* button = qobject_cast<QToolButton*>(tbMain->widgetForAction(acExcel)))
        button->setPopupMode(QToolButton::InstantPopup);
    acShowReport = tbMain->addAction(QStringLiteral("Показать отчет"));
    auto* splitter = new QSplitter(Qt::Vertical, pnBody);
    grdHoldings = MakeGrid(splitter, "grdHoldings");
    grdHoldings->SetShowGroupPanel(true);
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lbAggregate = new QLabel(QString::fromUtf8(kIS4A1AggregateCaption), lower);
    lbAggregate->setObjectName(QStringLiteral("lbAggregate"));
    grdAggregate = MakeGrid(lower, "grdAggregate");
    lowerLayout->addWidget(lbAggregate);
    lowerLayout->addWidget(grdAggregate, 1);
    Body()->addWidget(tbMain);
    Body()->addWidget(splitter, 1);
    btOk->setText(QStringLiteral("Закрыть"));
    btCancel->hide();

    // Turns an exception from a command into a warning box, since it must not pass through Qt's
    // event loop.
    const auto guarded = [this](void (TfrmReportViewIS4A1::*step)()) {
        return [this, step] {
            try {
                (this->*step)();
            } catch (const std::exception& e) {
                MsgWarning(QString::fromUtf8(e.what()), this);
            }
        };
    };
    connect(miHoldings, &QAction::triggered, this, guarded(&TfrmReportViewIS4A1::ExportHoldings));
    connect(miAggregate, &QAction::triggered, this, guarded(&TfrmReportViewIS4A1::ExportAggregate));
    connect(acShowReport, &QAction::triggered, this, guarded(&TfrmReportViewIS4A1::ShowReport));
    // Comes last because InitializeForm uses both grids, which must exist by the time the base
    // dialog runs it.
    Prepare();
}

TfrmReportViewIS4A1::~TfrmReportViewIS4A1()
{
    // FTable1 and FTable2 are destroyed before the child widgets, so the grids must let go of them
    // here.
    grdHoldings->SetDataSet(nullptr);
    grdAggregate->SetDataSet(nullptr);
}

// The document id is accepted but not used; the folder alone determines what is shown.
void TfrmReportViewIS4A1::OpenReport(int, const QString& folder)
{
    TfrmReportViewIS4A1 view(folder);
    ExecDialog(view);
}

void TfrmReportViewIS4A1::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    FTable1 = OpenOptionalTable(FFilesPath + QStringLiteral("GHKH_REPORT.dbf"));
    BindTable(*grdHoldings, FTable1.get(), kHoldingsColumns);
    if (FTable1) {
        // Grouped by the registration number, newest first; the column itself is the group's head.
        const int column = grdHoldings->DataSetModel()->ColumnOfField(QStringLiteral("st_reg_num"));
        if (column >= 0) {
            // The first pair, column -1 with soNone, means no sort of its own; the second groups
            // by the registration number in descending order.
            grdHoldings->SetOrdering({{-1, soNone}, {{column, soDescending}}});
            // Hidden only once the grouping is set, as the group heads then carry the number;
            // without the column neither step is done.
            grdHoldings->setColumnHidden(column, true);
        }
    }
    FTable2 = OpenOptionalTable(FFilesPath + QStringLiteral("GHKH_REPORT_AGR.dbf"));
    BindTable(*grdAggregate, FTable2.get(), kAggregateColumns);
}

void TfrmReportViewIS4A1::ExportHoldings()
{
    ExportReportGridToExcel(*grdHoldings, windowTitle());
}

void TfrmReportViewIS4A1::ExportAggregate()
{
    // The dialog's title names the holdings export, so the aggregate goes out under the caption of
    // its own label.
    ExportReportGridToExcel(*grdAggregate, lbAggregate->text());
}

void TfrmReportViewIS4A1::ShowReport()
{
    // Stays in scope until the modal preview returns, so it covers the whole time the print form
    // is open.
    const TCurrentFolder current(FFilesPath);
    OpenReportPreviewModal(FFilesPath + QStringLiteral("ghkh_report.rpt"), QString::fromUtf8(kReportPreviewTitle),
                           ReportExportWarning(), false, true, IsDBFRegDateFrom2006(FFilesPath + QStringLiteral("reporth.dbf")));
}
