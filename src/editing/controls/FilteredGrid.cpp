#include "editing/controls/FilteredGrid.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSetModel.h"
#include "core/files/FileUtils.h"
#include "core/settings/ParamStores.h"
#include "core/text/MiscUtil.h"
#include "coreui/DialogRunner.h"
#include "coreui/ShellOpen.h"
#include "editing/controls/ColumnsDialog.h"
#include "editing/controls/DataSetStruct.h"
#include "editing/controls/FilterExForm.h"
#include "editing/controls/FilterForm.h"
#include "editing/controls/FindField.h"
#include "editing/controls/FltPanel.h"
#include "editing/controls/GridLayout.h"
#include "editing/controls/GridXls.h"
#include "editing/controls/UserExpressions.h"
#include "editing/controls/XlsWriter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QHelpEvent>
#include <QMenu>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QWheelEvent>

namespace {

// The header draws the captions of filtered columns in the grid's highlight colour.
class TFilterHeader final : public QHeaderView
{
public:
    explicit TFilterHeader(TFiltereddxDBGrid& grid)
        : QHeaderView(Qt::Horizontal, &grid)
        , m_grid(grid)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(true);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const TField* field = m_grid.ColumnField(logicalIndex);
        QColor colour = field && m_grid.Filter().HasFieldFilter(field->FieldName())
                            ? m_grid.FilterHighlightColor()
                            : palette().color(QPalette::WindowText);
        if (m_grid.OnGetHeaderTextColor)
            m_grid.OnGetHeaderTextColor(logicalIndex, colour);
        option->palette.setColor(QPalette::ButtonText, colour);
        option->palette.setColor(QPalette::WindowText, colour);
    }

private:
    TFiltereddxDBGrid& m_grid;
};

// Spreadsheet files handed to the desktop live until the program ends.
class TExportedFiles
{
public:
    ~TExportedFiles()
    {
        for (const QString& name : m_names)
            QFile::remove(name);
    }
    void Add(const QString& name) { m_names << name; }

private:
    QStringList m_names;
};

TExportedFiles& ExportedFiles()
{
    static TExportedFiles files;
    return files;
}

} // namespace

TFiltereddxDBGrid::TFiltereddxDBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new TDataSetModel(nullptr, this))
    , m_menu(new QMenu(this))
{
    setHorizontalHeader(new TFilterHeader(*this));
    setModel(m_model);
    // A view posts the model's row whenever its current row moves; here the
    // dataset moves itself (a new row becomes current as it is inserted), and
    // a row the user leaves is posted by the dataset as it moves.
    disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex,QModelIndex)), m_model, SLOT(submit()));
    setFrameShape(QFrame::StyledPanel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(12);

    miFilter = new QAction(QStringLiteral("Фильтр..."), this);
    miFilterOnCurrent = new QAction(QStringLiteral("Фильтр по текущему"), this);
    miFilterEx = new QAction(QStringLiteral("Все фильтры..."), this);
    miClearFilter = new QAction(QStringLiteral("Снять фильтр"), this);
    miExcel = new QAction(QStringLiteral("В Excel"), this);
    miStructure = new QAction(QStringLiteral("Структура..."), this);
    miColumnsCustomizing = new QAction(QStringLiteral("Настройка..."), this);
    miFindColumn = new QAction(QStringLiteral("Поиск поля..."), this);
    m_menu->addActions({miFilter, miFilterOnCurrent, miFilterEx, miClearFilter});
    m_menu->addSeparator();
    m_menu->addActions({miExcel, miStructure, miColumnsCustomizing, miFindColumn});
    connect(miFilter, &QAction::triggered, this, &TFiltereddxDBGrid::FilterOnColumn);
    connect(miFilterOnCurrent, &QAction::triggered, this, &TFiltereddxDBGrid::FilterOnCurrent);
    connect(miFilterEx, &QAction::triggered, this, [this] { AllFilters(miFilterEx); });
    connect(miClearFilter, &QAction::triggered, this, &TFiltereddxDBGrid::ClearFilter);
    connect(miExcel, &QAction::triggered, this, &TFiltereddxDBGrid::ExportAndOpen);
    connect(miStructure, &QAction::triggered, this, &TFiltereddxDBGrid::ShowStructure);
    connect(miColumnsCustomizing, &QAction::triggered, this, &TFiltereddxDBGrid::CustomizeColumns);
    connect(miFindColumn, &QAction::triggered, this, &TFiltereddxDBGrid::FindColumn);

    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_showFilterMenu)
            PopUpAt(horizontalHeader()->mapToGlobal(pos), horizontalHeader()->logicalIndexAt(pos));
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TFiltereddxDBGrid::LayoutChanged);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TFiltereddxDBGrid::LayoutChanged);
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, &TFiltereddxDBGrid::LayoutChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TFiltereddxDBGrid::FollowDataSet);
    connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0 && (!currentIndex().isValid() || currentIndex().row() != row))
            setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())));
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        TDataSet* ds = DataSet();
        if (!ds || !current.isValid() || ds->CurrentRow() == current.row())
            return;
        try {
            ds->SetRecNo(current.row() + 1);
        } catch (const std::exception& e) {
            MsgWarning(QString::fromUtf8(e.what()), this);
        }
    });
    connect(m_model, &TDataSetModel::errorOccurred, this, [this](const QString& text) { MsgWarning(text, this); });
}

TFiltereddxDBGrid::~TFiltereddxDBGrid()
{
    if (m_panel)
        m_panel->SetGrid(nullptr);
}

TDataSet* TFiltereddxDBGrid::DataSet() const
{
    return m_model->DataSet();
}

void TFiltereddxDBGrid::SetDataSet(TDataSet* dataSet)
{
    m_model->SetDataSet(dataSet);
    m_filter.SetDataSet(dataSet);
    emit DataLinkChanged();
}

void TFiltereddxDBGrid::FollowDataSet()
{
    // The fields change when the dataset opens or closes: the conditions start anew.
    const bool open = DataSet() && DataSet()->Active();
    if (open != !m_filter.UserExpressions().isEmpty()
        || (open && m_filter.UserExpressions().size() != DataSet()->FieldCount())) {
        m_filter.ResetExpressions();
        emit DataLinkChanged();
    }
    if (DataSet() && DataSet()->CurrentRow() >= 0)
        setCurrentIndex(m_model->index(DataSet()->CurrentRow(), 0));
}

void TFiltereddxDBGrid::SetFilterHighlightColor(const QColor& color)
{
    if (m_highlight == color)
        return;
    m_highlight = color;
    horizontalHeader()->viewport()->update();
}

QString TFiltereddxDBGrid::ParseUserExpressions(const QStringList& lines) const
{
    return ::ParseUserExpressions(lines, DataSet());
}

bool TFiltereddxDBGrid::ApplyFilter(bool directMode, const QString& directFilter)
{
    const bool done = m_filter.ApplyFilter(directMode, directFilter);
    horizontalHeader()->viewport()->update();
    return done;
}

bool TFiltereddxDBGrid::SetFieldFilter(const QString& fieldName, const QString& condition)
{
    return m_filter.SetFieldFilter(fieldName, condition);
}

TField* TFiltereddxDBGrid::ColumnField(int column) const
{
    return m_model->FieldOfColumn(column);
}

QString TFiltereddxDBGrid::GetFieldCaption(const QString& fieldName) const
{
    const int column = m_model->ColumnOfField(fieldName);
    return column < 0 ? QString() : m_model->headerData(column, Qt::Horizontal).toString();
}

QString TFiltereddxDBGrid::SaveToTextString() const
{
    if (!DataSet() || !DataSet()->Active())
        return {};
    return GridToText(*this);
}

QString TFiltereddxDBGrid::ExportToXls() const
{
    const QString name = TempPath() + NewGuidString() + QStringLiteral(".xls");
    ExportToXlsFile(name);
    ExportedFiles().Add(name);
    return name;
}

void TFiltereddxDBGrid::ExportToXlsFile(const QString& fileName) const
{
    TXlsWriter writer;
    WriteGridToXls(writer, *this, 0, true);
    SaveAnsiToFile(fileName, writer.Finish());
}

QString TFiltereddxDBGrid::GroupRowText(int column, const QVariant& value)
{
    QString custom;
    if (OnGetCustomSummaryText)
        OnGetCustomSummaryText(*this, column, value, custom);
    const TField* field = ColumnField(column);
    const QString valueText = field && DataSet() ? DataSet()->FieldValueText(*field, value) : value.toString();
    return ::GroupRowText(custom, m_model->headerData(column, Qt::Horizontal).toString(), valueText);
}

bool TFiltereddxDBGrid::LoadFromIniFile(const QString& fileName)
{
    const QString section = m_iniSectionName.isEmpty() ? DefaultIniSection(this) : m_iniSectionName;
    return LoadGridLayout(*this, *m_model, fileName.isEmpty() ? m_iniFileName : fileName, section);
}

void TFiltereddxDBGrid::SaveToIniFile(const QString& fileName) const
{
    const QString section = m_iniSectionName.isEmpty() ? DefaultIniSection(this) : m_iniSectionName;
    SaveGridLayout(*this, *m_model, fileName.isEmpty() ? m_iniFileName : fileName, section);
}

void TFiltereddxDBGrid::UpdateMenu(bool shiftAndCtrl)
{
    TGridMenuState state;
    state.clickFieldFilterable = ColumnField(m_clickColumn) != nullptr;
    state.dataSetOpen = DataSet() && DataSet()->Active();
    state.allowFilter = m_allowFilter;
    state.filtered = !FilterExpression().isEmpty();
    state.shiftAndCtrl = shiftAndCtrl;
    const TGridMenuEnabling e = GridMenuEnabling(state);
    miFilter->setEnabled(e.filter);
    miFilterOnCurrent->setEnabled(e.filterOnCurrent);
    miFilterEx->setEnabled(e.filterEx);
    miClearFilter->setEnabled(e.clearFilter);
    miExcel->setEnabled(e.excel);
    miStructure->setVisible(e.structureVisible);
    miColumnsCustomizing->setEnabled(e.columnsCustomizing);
    miFindColumn->setEnabled(e.findColumn);
}

void TFiltereddxDBGrid::SetPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
    if (!menu || !m_showFilterMenu)
        return;
    menu->addAction(miFilterOnCurrent);
    menu->addSeparator();
    menu->addActions({miFilter, miFilterEx, miClearFilter});
    menu->addSeparator();
    menu->addActions({miExcel, miStructure, miColumnsCustomizing, miFindColumn});
}

void TFiltereddxDBGrid::PopUpAt(const QPoint& globalPos, int column)
{
    if (column >= 0)
        m_clickColumn = column;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    UpdateMenu(mods.testFlag(Qt::ShiftModifier) && mods.testFlag(Qt::ControlModifier));
    (m_popupMenu ? m_popupMenu : m_menu)->popup(globalPos);
}

void TFiltereddxDBGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_showFilterMenu) {
        if (m_popupMenu)
            m_popupMenu->popup(event->globalPos());
        else
            QTableView::contextMenuEvent(event);
        return;
    }
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    PopUpAt(event->globalPos(), index.isValid() ? index.column() : -1);
}

void TFiltereddxDBGrid::RunAction(QObject* sender, TFilterAction action, const std::function<bool()>& body)
{
    bool allow = true;
    if (BeforeFilter)
        BeforeFilter(sender, action, allow);
    if (!allow)
        return;
    if (body() && AfterFilter)
        AfterFilter(sender, action);
}

void TFiltereddxDBGrid::FilterOnColumn()
{
    RunAction(miFilter, faFilter, [this] {
        const TField* field = ColumnField(m_clickColumn);
        if (!field) {
            MsgBox(QStringLiteral("ClickColumn.Field = nil!"), this);
            return false;
        }
        TFilterForm form(this);
        form.DisplayFilteredFieldName(m_model->headerData(m_clickColumn, Qt::Horizontal).toString());
        const QString condition = m_filter.FieldFilter(field->FieldName());
        form.FilterEdit()->setText(condition.isEmpty() ? field->DisplayText() : condition);
        const int result = ExecDialog(form);
        if (result == QDialog::Accepted || result == TFilterForm::AllFiltersResult) {
            try {
                SetFieldFilter(field->FieldName(), form.FilterEdit()->text());
                if (result == QDialog::Accepted)
                    ApplyFilter(false);
            } catch (const std::exception&) {
                // Only the filter's own failure is told (by ApplyFilter).
            }
            if (result == TFilterForm::AllFiltersResult)
                AllFilters(this);
        }
        return true;
    });
}

void TFiltereddxDBGrid::FilterOnCurrent()
{
    const TField* field = ColumnField(m_clickColumn);
    if (!field) {
        MsgBox(QStringLiteral("ClickColumn.Field = nil!"), this);
        return;
    }
    SetFieldFilter(field->FieldName(), field->DisplayText());
    ApplyFilter(false);
}

void TFiltereddxDBGrid::AllFilters(QObject* sender)
{
    RunAction(sender ? sender : miFilterEx, faFilterEx, [this] {
        TFilterExForm form(this);
        form.AssignData(this, UserExpressions());
        form.CreateFilterEdits();
        form.SetCaseSensitive(CaseSensitive());
        form.SetDirectFilterText(DirectFilterText());
        ExecDialog(form);
        return true;
    });
}

void TFiltereddxDBGrid::ClearFilter()
{
    RunAction(miClearFilter, faClear, [this] {
        m_filter.ClearFilter();
        horizontalHeader()->viewport()->update();
        return true;
    });
}

void TFiltereddxDBGrid::ExportAndOpen()
{
    RunAction(miExcel, faExcel, [this] {
        QString error;
        const QString name = ExportToXls();
        if (!ShellOpen(name, error))
            MsgWarning(QStringLiteral("Файл %1 невозможно открыть.\n%2").arg(name, error), this);
        return true;
    });
}

void TFiltereddxDBGrid::ShowStructure()
{
    if (DataSet())
        ShowDataSetStruct(*DataSet());
}

void TFiltereddxDBGrid::CustomizeColumns()
{
    ShowColumnsDialog(*this);
}

void TFiltereddxDBGrid::FindColumn()
{
    ShowFindFieldDialog(*this);
}

void TFiltereddxDBGrid::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || !model() || model()->rowCount() == 0) {
        event->accept();
        return;
    }
    const int from = currentIndex().isValid() ? currentIndex().row() : 0;
    const int to = std::clamp(from - steps, 0, model()->rowCount() - 1);
    setCurrentIndex(model()->index(to, std::max(0, currentIndex().column())));
    event->accept();
}

bool TFiltereddxDBGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!index.isValid()) {
        QToolTip::hideText();
        return true;
    }
    QString text = TooltipText(index.data(Qt::DisplayRole).toString());
    bool show = TooltipShown(m_showTooltips, fontMetrics().horizontalAdvance(text), columnWidth(index.column()));
    if (OnGetTooltip)
        OnGetTooltip(*this, index.row(), index.column(), text, show);
    if (show && !text.isEmpty())
        QToolTip::showText(help->globalPos() + QPoint(0, 20), text, this);
    else
        QToolTip::hideText();
    return true;
}
