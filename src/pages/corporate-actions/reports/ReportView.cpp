/*
 * Turns the DBF tables of a report folder into one view table, shows it in a filtered grid and
 * runs the dialog modally. ShowGrigReport drives the order: BuildView writes and opens the table,
 * LoadViewSettings restores the layout, the dialog runs, done saves the settings, and
 * DropViewTable removes the file. FReportType steers the columns, commands, colours and settings
 * section, so it is set before any of them is worked out. The grid holds a plain pointer to
 * FDataSet and has to be detached before that table is closed or its file rewritten, which in the
 * MS140 mode happens again at each toggle of the session box.
 */
#include "pages/corporate-actions/reports/ReportView.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/dbf/HalcUtil.h"
#include "coreui/DialogRunner.h"
#include "core/files/FileUtils.h"
#include "core/files/ZipUtils.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "documents/manager/ReportArchive.h"
#include "documents/ports/FileDialogs.h"
#include "documents/reference/ReportHelpers.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "editing/controls/GridRowsModel.h"
#include "editing/controls/GridXls.h"
#include "editing/controls/XlsWriter.h"
#include "pages/corporate-actions/reports/ReportDispatch.h"
#include "pages/corporate-actions/reports/ReportGridExport.h"
#include "pages/corporate-actions/reports/ReportViewTable.h"
#include "core/data/DataSetModel.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const kFormName = "frmReportView";
// The order is the colour index used throughout: 0 positive, 1 negative, 2 rest. ColourOf, the
// menu items and the arrays in LoadViewSettings and SaveViewSettings follow the same order.
const char* const kColourKeys[] = {"ColorPositive", "ColorNegative", "ColorRest"};
const char* const kShowAllParam = "ShowAllMS140ForDay";

// A colour as the settings keep it: red in the low byte, blue in the third.
int ColourToInt(const QColor& c)
{
    // Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha is not kept.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor IntToColour(int value)
{
    // The inverse of ColourToInt: 33023 is 0x80FF, so red is 0xFF = 255, green 0x80 = 128 and blue
    // 0. Bits above the third byte are ignored and the colour comes out opaque.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QColor& ColourOf(TReportColours& colours, int which)
{
    // Returns a reference, so SetColour can assign through it. An index other than 0 or 1 falls to
    // the rest colour.
    return which == 0 ? colours.positive : (which == 1 ? colours.negative : colours.rest);
}

// Paints the IS411 rows in their colours and a selected cell bold.
class TReportRowDelegate : public QStyledItemDelegate
{
public:
    // The view is held by reference and asked at each paint, so a changed colour needs just a
    // repaint, not a new delegate.
    TReportRowDelegate(const TfrmReportView& view, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_view(view)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base fills the option from the model first; StyleCell then overrides the brush, font
        // and palette. In the other order the base would overwrite the styling.
        QStyledItemDelegate::initStyleOption(option, index);
        m_view.StyleCell(*option, index);
    }

private:
    const TfrmReportView& m_view;
};

} // namespace

// Builds the widgets and their connections. The folder and the mode come later, so the controls
// that belong to one mode start hidden and the colours are the defaults.
TfrmReportView::TfrmReportView(QWidget* parent)
    : TfrmBaseDialog(parent)
{
    setObjectName(QLatin1String(kFormName));
    SetHelpIndex(QStringLiteral("REP_GRID"));
    resize(1000, 600);
    tbMain = new QToolBar(pnBody);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acExcel = tbMain->addAction(QStringLiteral("Выгрузить в Excel"));
    acDbf = tbMain->addAction(QStringLiteral("Выгрузить в Dbf"));
    acShowReport = tbMain->addAction(QStringLiteral("Показать отчет"));
    pmColours = new QMenu(this);
    miPositive = pmColours->addAction(QStringLiteral("Положительное количество"));
    miNegative = pmColours->addAction(QStringLiteral("Отрицательное количество"));
    miRest = pmColours->addAction(QStringLiteral("Вх./исх. остаток"));
    acColours = tbMain->addAction(QStringLiteral("Настройка цветов"));
    acColours->setMenu(pmColours);
    // acColours has no handler of its own, so a click anywhere on its button has to open the menu
    // at once.
    if (auto* button = qobject_cast<QToolButton*>(tbMain->widgetForAction(acColours)))
        button->setPopupMode(QToolButton::InstantPopup);
    acDefaults = tbMain->addAction(QStringLiteral("Настройки по умолчанию"));
    tbSession = new QToolBar(pnBody);
    tbSession->setObjectName(QStringLiteral("tbSession"));
    cbAllSessions = new QCheckBox(QStringLiteral("Показывать по всем торговым сессиям за день"), tbSession);
    cbAllSessions->setObjectName(QStringLiteral("cbAllSessions"));
    tbSession->addWidget(cbAllSessions);
    grdReport = new TFiltereddxDBGrid(pnBody);
    grdReport->setObjectName(QStringLiteral("grdReport"));
    grdReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdReport->SetShowGroupPanel(true);
    // setItemDelegate does not take ownership; the grid as parent is what frees the delegate.
    grdReport->setItemDelegate(new TReportRowDelegate(*this, grdReport));
    // Looks the field up by column at each call, so the answer stays right after another dataset
    // is bound or the columns change.
    grdReport->RowsModel()->DecimalTextColumn = [this](int column) {
        const TField* field = grdReport->ColumnField(column);
        return field && IsDecimalOrderField(field->FieldName());
    };
    connect(grdReport, &TFiltereddxDBGrid::OrderingChanged, this, &TfrmReportView::UpdateGroupSummary);
    pnlFilters = new TFltPanel(pnBody);
    pnlFilters->setObjectName(QStringLiteral("pnlFilters"));
    Body()->addWidget(tbMain);
    Body()->addWidget(tbSession);
    Body()->addWidget(grdReport, 1);
    Body()->addWidget(pnlFilters);
    btOk->setText(QStringLiteral("Закрыть"));
    btCancel->hide();
    // The commands of one mode show once the mode is set (SetupColumns).
    acDbf->setVisible(false);
    acColours->setVisible(false);
    tbSession->setVisible(false);

    // Wraps a method for use as a slot: an exception must not travel through Qt's event loop, so
    // it ends in a warning box here. Direct calls, such as LoadSessionReports from BuildView,
    // bypass the wrapper and let the error reach their caller.
    const auto guarded = [this](void (TfrmReportView::*step)()) {
        return [this, step] {
            try {
                (this->*step)();
            } catch (const std::exception& e) {
                MsgWarning(QString::fromUtf8(e.what()), this);
            }
        };
    };
    connect(acExcel, &QAction::triggered, this, guarded(&TfrmReportView::ExportToExcel));
    connect(acDbf, &QAction::triggered, this, guarded(&TfrmReportView::ExportReportToDbf));
    connect(acShowReport, &QAction::triggered, this, guarded(&TfrmReportView::ShowReport));
    connect(acDefaults, &QAction::triggered, this, [this] { SetDefaults(true); });
    connect(miPositive, &QAction::triggered, this, [this] { PickColour(0); });
    connect(miNegative, &QAction::triggered, this, [this] { PickColour(1); });
    connect(miRest, &QAction::triggered, this, [this] { PickColour(2); });
    connect(cbAllSessions, &QCheckBox::toggled, this, guarded(&TfrmReportView::LoadSessionReports));
    // getColor returns an invalid colour when the user cancels; PickColour relies on that to leave
    // the colour as it was.
    ChooseColour = [this](const QColor& current) { return QColorDialog::getColor(current, this); };
    for (int which = 0; which < 3; ++which)
        RepaintColourItem(which);
    Prepare();
}

TfrmReportView::~TfrmReportView()
{
    // Members are destroyed before the base class deletes the child widgets, so without this the
    // grid would outlive FDataSet while still pointing at it.
    grdReport->SetDataSet(nullptr);
}

void TfrmReportView::ShowTradeSessionReport(int docId, const QString& folder, TReportType mode)
{
    TfrmReportView view;
    // The document id and the folder must be set before ShowGrigReport, because BuildView already
    // reads both.
    view.SetDocId(docId);
    view.SetPathName(folder);
    view.ShowGrigReport(mode);
}

void TfrmReportView::SetPathName(const QString& folder)
{
    FPathName = AddPathDelimiter(folder);
}

void TfrmReportView::ShowGrigReport(TReportType mode)
{
    // The settings are read after the build because their section name depends on the mode and the
    // grid layout needs bound columns. The catch deletes the view table and passes the same error
    // on; the call at the end covers the normal close.
    try {
        BuildView(mode);
        LoadViewSettings();
        ExecDialog(*this);
    } catch (...) {
        DropViewTable();
        throw;
    }
    DropViewTable();
}

void TfrmReportView::BuildView(TReportType mode)
{
    // Set first, since BuildCaption chooses its wording by FReportType.
    FReportType = mode;
    if (mode == rtNetto) {
        setWindowTitle(QString::fromUtf8(kNettoCaption));
        const auto header = OpenReportTable(FPathName + QStringLiteral("reporth.dbf"));
        header->First();
        // A field absent from the header gives an empty text instead of an error. Trimming removes
        // the blanks that pad DBF character fields.
        const auto text = [&](const char* name) {
            const TField* f = header->FindField(QLatin1String(name));
            return f ? f->AsString().trimmed() : QString();
        };
        // The trading system, depository and trade date are kept as members because
        // LoadSessionReports needs them again each time the session box is toggled, long after
        // this header is closed.
        FTradeSystem = text("person_cod");
        FDepository = text("maker_code");
        const TField* regDate = header->FindField(QStringLiteral("Reg_Date"));
        FTradeDate = regDate ? regDate->AsDateTime().date() : QDate();
        // The view table exists before its rows are gathered.
        WriteNettoViewTable(FPathName, {});
        // Without the blocker, setChecked could emit toggled and load the reports before the
        // columns are set up, with errors shown in a box instead of passed on. The explicit call
        // below does the one load.
        const QSignalBlocker blocker(cbAllSessions);
        cbAllSessions->setChecked(ParamStore()->GetPBNB(QLatin1String(kShowAllParam)));
        // No dataset is open yet, so this sets just the commands and the grouping rules;
        // LoadSessionReports binds the grid through OpenViewTable.
        SetupColumns(mode);
        LoadSessionReports();
        return;
    }
    BuildCaption();
    BuildReportViewTable(FPathName, mode);
    OpenViewTable();
    // The dataset is already open here, so the grid is bound a second time, now with the mode's
    // settings section and groupable fields in place.
    SetupColumns(mode);
}

void TfrmReportView::BuildCaption()
{
    // The title comes from the first record of the statement header. IS401 uses the account and
    // the end date alone, as holdings stand at one date; IS411 uses the whole period with its
    // times.
    const auto header = OpenReportTable(FPathName + QStringLiteral("hdsttds.dbf"));
    header->First();
    const auto text = [&](const char* name) {
        const TField* f = header->FindField(QLatin1String(name));
        return f ? f->AsString().trimmed() : QString();
    };
    const auto date = [&](const char* name) {
        const TField* f = header->FindField(QLatin1String(name));
        return f ? f->AsDateTime().date() : QDate();
    };
    setWindowTitle(FReportType == rtIS401
                       ? IS401Caption(text("depo_acc_c"), date("end_date"))
                       : IS411Caption(text("depo_acc_c"), date("start_date"), text("start_time"), date("end_date"),
                                      text("end_time")));
}

void TfrmReportView::DropViewTable()
{
    // The order matters: the grid lets go of the table, the table closes its file, and then the
    // file can be deleted, which Windows refuses while it is open. Calling this twice does no
    // harm, as a missing file is ignored.
    grdReport->SetDataSet(nullptr);
    FDataSet.reset();
    // With no folder set the bare file name would refer to the process's current folder, and a
    // file there could be deleted.
    if (!FPathName.isEmpty())
        QFile::remove(FPathName + QLatin1String(kReportViewTable));
}

void TfrmReportView::OpenViewTable()
{
    // The assignment below destroys the previous table, so the grid must drop its pointer first.
    grdReport->SetDataSet(nullptr);
    FDataSet = OpenReportTable(FPathName + QLatin1String(kReportViewTable));
    FDataSet->SetReadOnly(true);
    BindGrid();
}

// Unpacks the table of each report the query returns into a temporary "session" folder, merges
// them into a new view table and reopens it. The temporary folder is removed on success and on
// failure alike.
void TfrmReportView::LoadSessionReports()
{
    // Remembers the record position so that toggling the box can return to it; 0 means there was
    // no table yet.
    const int row = FDataSet ? FDataSet->RecNo() : 0;
    const bool all = cbAllSessions->isChecked();
    const QString work = FPathName + QStringLiteral("session/");
    std::vector<TSessionReport> reports;
    try {
        const std::unique_ptr<TKVBQuery> query = OpenParamQuery(
            SessionReportsSql(all), SessionReportsParams(all, FDocId, FTradeSystem, FDepository, FTradeDate));
        int n = 0;
        for (query->First(); !query->Eof(); query->Next(), ++n) {
            const int fileId = query->FieldByName(QStringLiteral("file_id")).AsInteger();
            const QString archive = GetStoredFileTempName(fileId);
            SaveStoredFile(fileId, archive, true, true);
            // Each report's table in a folder of its own: they share one name.
            const QString folder = work + QString::number(n);
            // A report whose archive lacks the table is left out and the others still load. The
            // counter advances anyway, so the folder numbers may have gaps.
            const bool extracted = UnzipOneFile(archive, QStringLiteral("clirtr.dbf"), folder);
            QFile::remove(archive);
            if (!extracted)
                continue;
            reports.push_back({folder + QStringLiteral("/clirtr.dbf"),
                               query->FieldByName(QStringLiteral("doc_num")).AsString().trimmed(),
                               query->FieldByName(QStringLiteral("doc_id")).AsInteger()});
        }
        // The old table is released only now, after the reports have been fetched, so an earlier
        // failure leaves the previous rows on screen. It must be closed before its file is written
        // anew.
        grdReport->SetDataSet(nullptr);
        FDataSet.reset();
        WriteNettoViewTable(FPathName, reports);
    } catch (...) {
        QDir(work).removeRecursively();
        throw;
    }
    // The extracted tables are no longer needed once their rows are in the view table, but not
    // before.
    QDir(work).removeRecursively();
    OpenViewTable();
    try {
        // The new table can be shorter: with row 12 remembered and 5 records loaded, 12 > 5 and
        // the position is left as opened.
        if (row > 0 && row <= FDataSet->RecordCount())
            FDataSet->SetRecNo(row);
    } catch (const std::exception&) {
        // The position is a convenience only.
    }
}

void TfrmReportView::SetupColumns(TReportType mode)
{
    FReportType = mode;
    // Each mode keeps its grid layout apart. LoadFromIniFile and SaveToIniFile depend on this name
    // being set before them.
    grdReport->SetIniSectionName(SettingsName() + QStringLiteral("_grid"));
    acColours->setVisible(mode == rtIS411);
    acDbf->setVisible(mode == rtNetto);
    tbSession->setVisible(mode == rtNetto);
    grdReport->verticalHeader()->setVisible(mode == rtNetto);
    // Amounts are each row's own: no group is made of them.
    for (const TReportColumn& column : ReportColumns(mode))
        grdReport->SetFieldGroupable(QLatin1String(column.field), column.groupable);
    if (FDataSet)
        BindGrid();
}

// Applies the mode's column list to the open dataset: fields outside the list are hidden, listed
// ones get their captions, and the header is put in list order. FDataSet must not be null.
void TfrmReportView::BindGrid()
{
    grdReport->SetDataSet(nullptr);
    const std::vector<TReportColumn>& columns = ReportColumns(FReportType);
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        FDataSet->Fields(i).SetVisible(false);
    for (const TReportColumn& column : columns)
        if (TField* field = FDataSet->FindField(QLatin1String(column.field))) {
            // A hidden column is still the grid's: the rows sort by it.
            field->SetVisible(true);
            field->SetDisplayLabel(QString::fromUtf8(column.caption));
        }
    grdReport->SetDataSet(FDataSet.get());
    pnlFilters->SetGrid(grdReport);
    // The columns in the mode's order.
    QHeaderView* header = grdReport->horizontalHeader();
    const TDataSetModel* model = grdReport->DataSetModel();
    int position = 0;
    for (const TReportColumn& column : columns) {
        const int logical = model->ColumnOfField(QLatin1String(column.field));
        if (logical < 0)
            continue;
        // moveSection works with visual positions, hence the conversion from the logical column.
        // The position advances only for columns found: with A, B, C listed and B absent, A goes
        // to 0 and C to 1.
        header->moveSection(header->visualIndex(logical), position++);
        grdReport->setColumnHidden(logical, !column.visible);
        if (column.rightAligned)
            grdReport->setColumnWidth(logical, grdReport->columnWidth(logical));
    }
}

// Serves both the window settings and, with a suffix, the grid's section; the result changes with
// FReportType.
QString TfrmReportView::SettingsName() const
{
    return ReportSettingsName(QLatin1String(kFormName), FReportType);
}

QString TfrmReportView::FieldText(int line, const char* field) const
{
    if (!FDataSet)
        return QString();
    // Sorting, grouping and filtering make grid lines differ from table rows, so the line is
    // translated first. A group head has no row, gives a negative number and yields an empty text.
    const int row = grdReport->DataSetRow(line);
    const TField* f = FDataSet->FindField(QLatin1String(field));
    return row < 0 || !f ? QString() : FDataSet->DisplayTextAt(row, f->Index());
}

QColor TfrmReportView::LineColour(int line) const
{
    // Group heads and the modes other than IS411 get an invalid colour, which StyleCell takes as
    // "leave the background alone".
    if (FReportType != rtIS411 || grdReport->DataSetRow(line) < 0)
        return QColor();
    return ToneColour(IS411RowTone(FieldText(line, "DEPO_OPER_"), FieldText(line, "BALANCE_TU")), FColours);
}

void TfrmReportView::StyleCell(QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QColor colour = LineColour(index.row());
    if (colour.isValid())
        option.backgroundBrush = colour;
    if (!(option.state & QStyle::State_Selected))
        return;
    option.font.setBold(true);
    const QColor text = grdReport->palette().color(QPalette::WindowText);
    option.palette.setColor(QPalette::HighlightedText, text);
    option.palette.setColor(QPalette::Text, text);
    // LineColour returned nothing for a group head, so the grid's own group colour stands in and
    // the head does not turn to the highlight colour when selected.
    if (grdReport->DataSetRow(index.row()) < 0)
        colour = grdReport->GroupColor();
    // The selection shows in the text; the line keeps its colour.
    if (colour.isValid()) {
        option.backgroundBrush = colour;
        // Styles paint a selected cell with the Highlight role over the background brush, so the
        // line's colour has to be set in both places.
        option.palette.setColor(QPalette::Highlight, colour);
    }
}

void TfrmReportView::UpdateGroupSummary()
{
    // Runs after each change of ordering. The names of the grouped fields decide whether a footer
    // sum is wanted; a group column without a field is skipped.
    QStringList groupFields;
    for (const TGridSortKey& group : grdReport->Ordering().groups)
        if (const TField* field = grdReport->ColumnField(group.column))
            groupFields << field->FieldName();
    // A group of holdings of one security ends in their sum.
    grdReport->RowsModel()->SetSummaryField(SumsGroupAmounts(FReportType, groupFields) ? QStringLiteral("SEQ_AMO") : QString());
}

void TfrmReportView::SetColour(int which, const QColor& colour)
{
    // StoredColour may alter the colour, so the stored value, not the argument, is what the icon
    // and the rows show.
    ColourOf(FColours, which) = StoredColour(colour);
    RepaintColourItem(which);
    grdReport->viewport()->update();
}

void TfrmReportView::PickColour(int which)
{
    const QColor chosen = ChooseColour ? ChooseColour(ColourOf(FColours, which)) : QColor();
    if (chosen.isValid())
        SetColour(which, chosen);
}

void TfrmReportView::RepaintColourItem(int which)
{
    QPixmap picture(17, 17);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The square covers pixels 0 to 15 of the 17, leaving a transparent edge at the right and
    // bottom of the icon.
    painter.fillRect(QRect(0, 0, 16, 16), ColourOf(FColours, which));
    QAction* items[] = {miPositive, miNegative, miRest};
    items[which]->setIcon(QIcon(picture));
}

// Resets in dependent steps: the ordering is cleared, the columns are bound again, and then the
// default sort is built from the new column numbers. LoadViewSettings calls it without the
// question when nothing has been stored yet.
void TfrmReportView::SetDefaults(bool ask)
{
    if (ask && !MsgYesNo(QStringLiteral("Установить настройки по умолчанию ?"), this))
        return;
    grdReport->SetOrdering({});
    SetupColumns(FReportType);
    const TDataSetModel* model = grdReport->DataSetModel();
    const auto column = [model](const char* field) { return model->ColumnOfField(QLatin1String(field)); };
    TGridOrdering ordering;
    if (FReportType == rtIS401 || FReportType == rtIS411) {
        // Grouping and first sort use the same field so that a section's rows stay together;
        // within it they go by security.
        ordering.groups.push_back({column("SECTION_CD"), soAscending});
        ordering.sort = {column("SECTION_CD"), soAscending};
        ordering.moreSorts.push_back({column("SECURITY_C"), soAscending});
        // The operations of a security in the order the depository gave them.
        if (FReportType == rtIS411)
            ordering.moreSorts.push_back({column("SORT_ORDER"), soAscending});
    }
    if (FReportType == rtIS411) {
        FColours = TReportColours();
        for (int which = 0; which < 3; ++which)
            RepaintColourItem(which);
    }
    // MS140 defines no groups and keeps its table order. A missing section column gives -1, and
    // then no ordering is applied.
    if (!ordering.groups.empty() && ordering.groups.front().column >= 0)
        grdReport->SetOrdering(ordering);
    grdReport->resizeColumnsToContents();
}

void TfrmReportView::LoadViewSettings()
{
    try {
        TWindowPositionStore store(SettingsName());
        store.ReadData();
        if (!store.PositionStored()) {
            SetDefaults(false);
            return;
        }
        const TRect r = store.WindowPosition();
        // The stored right and bottom are left plus width and top plus height, so the differences
        // are the size: 100 and 1100 give a width of 1000.
        setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        const TReportColours defaults;
        const QColor fallback[] = {defaults.positive, defaults.negative, defaults.rest};
        // A key absent from the store yields the default colour, passed through the same integer
        // form as a stored one.
        for (int which = 0; which < 3; ++which)
            SetColour(which, IntToColour(store.GetPBNID(QLatin1String(kColourKeys[which]), ColourToInt(fallback[which]))));
        grdReport->LoadFromIniFile();
    } catch (const std::exception&) {
        // Settings that cannot be read leave the defaults.
    }
}

void TfrmReportView::SaveViewSettings()
{
    try {
        grdReport->SaveToIniFile();
        // In the other modes the box was not filled from the setting, and saving it would
        // overwrite the user's MS140 choice.
        if (FReportType == rtNetto)
            ParamStore()->SetPBNB(QLatin1String(kShowAllParam), cbAllSessions->isChecked());
        TWindowPositionStore store(SettingsName());
        store.ReadData();
        const QRect g = geometry();
        // QRect::right() is left + width - 1, so the edges are computed from the size; using
        // right() would shrink the window by a pixel at each reopening.
        store.SetWindowPosition(TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        const QColor colours[] = {FColours.positive, FColours.negative, FColours.rest};
        for (int which = 0; which < 3; ++which)
            store.SetPBNI(QLatin1String(kColourKeys[which]), ColourToInt(colours[which]));
        store.WriteData();
    } catch (const std::exception&) {
        // The view closes whatever its settings.
    }
}

void TfrmReportView::done(int r)
{
    // The settings are saved here while the grid is still bound, as ShowGrigReport drops the table
    // once the dialog returns. The flag prevents a second save, and a view without an open table
    // saves nothing.
    if (!FSettingsSaved && FDataSet) {
        FSettingsSaved = true;
        SaveViewSettings();
    }
    TfrmBaseDialog::done(r);
}

void TfrmReportView::ExportToExcel()
{
    ExportReportGridToExcel(*grdReport, windowTitle());
}

void TfrmReportView::ExportReportToDbf()
{
    int filterIndex = 1;
    const QString file = FileDialogs().SaveFile(QString(), QStringLiteral("Файлы Dbf(*.dbf)|*.dbf|Все файлы (*.*)|*.*"),
                                                QStringLiteral("dbf"), QString(), filterIndex);
    if (file.isEmpty())
        return;
    // The export reads the view table file itself; the grid's filter and sort order are not passed
    // to it.
    ExportReportViewToDbf(FPathName + QLatin1String(kReportViewTable), file, FReportType);
}

void TfrmReportView::ShowReport()
{
    if (FReportType == rtNetto) {
        ShowRowReport();
        return;
    }
    QString report;
    // Takes the first print form in name order, with its extension in any case. If there is none,
    // the empty name goes on to the preview.
    for (const QFileInfo& entry : QDir(FPathName).entryInfoList(QDir::Files, QDir::Name))
        if (entry.suffix().compare(QLatin1String("rpt"), Qt::CaseInsensitive) == 0) {
            report = entry.absoluteFilePath();
            break;
        }
    // Declared before the preview call so that it lives until the modal preview has closed.
    const TCurrentFolder current(FPathName);
    OpenReportPreviewModal(report, QString::fromUtf8(kReportPreviewTitle), ReportExportWarning(), false, true,
                           IsDBFRegDateFrom2006(FPathName + QStringLiteral("reporth.dbf")));
}

void TfrmReportView::ShowRowReport()
{
    if (!FDataSet || FDataSet->IsEmpty())
        return;
    const int line = grdReport->currentIndex().row();
    // The selected grid line decides; without one the dataset's current record is used. On a group
    // head the row is negative and nothing is shown.
    const int row = line >= 0 ? grdReport->DataSetRow(line) : FDataSet->CurrentRow();
    const TField* docId = FDataSet->FindField(QStringLiteral("DOC_ID"));
    if (row < 0 || !docId)
        return;
    const QVariant fileId = GetParamValue(QStringLiteral("select df.file_id \r\nfrom doc_file df \r\nwhere df.Relation_type = "
                                                         "'REPORT' \r\n  and df.doc_id = :P0"),
                                          {FDataSet->ValueAt(row, docId->Index()).toInt()});
    // The row's document has no stored file of the REPORT kind, so there is nothing to preview.
    if (fileId.isNull())
        return;
    const QString archive = GetStoredFileTempName(fileId.toInt());
    SaveStoredFile(fileId.toInt(), archive, true, true);
    // Unpacks the whole archive into the report folder, not the temporary one of
    // LoadSessionReports, because the preview below opens clirtr.rpt from there.
    UnzipToFolder(archive, FPathName);
    QFile::remove(archive);
    const TCurrentFolder current(FPathName);
    OpenReportPreviewModal(FPathName + QStringLiteral("clirtr.rpt"), QString::fromUtf8(kReportPreviewTitle),
                           ReportExportWarning(), false, true, false);
}
