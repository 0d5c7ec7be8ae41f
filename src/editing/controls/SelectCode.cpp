/*
 * Shows a code edit's directory in a grid and lets the user pick from it. The caller hands over
 * the proxy first and the columns after it, because the columns are matched against the fields of
 * the proxy's dataset. A header click rewrites the proxy's statement and reopens it, after which
 * the columns and sort mark are applied again. The saved layout is read when the dialog is shown
 * and written when it finishes.
 */
#include "editing/controls/SelectCode.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "core/settings/ParamStores.h"
#include "editing/controls/CodeEditColumns.h"
#include "editing/controls/CodeEditRules.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kPlacementKey = QStringLiteral("Placement");

} // namespace

Tfrm_SelectCode::Tfrm_SelectCode(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frm_SelectCode"));
    auto* layout = new QVBoxLayout(this);
    Grid = new TFiltereddxDBGrid(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setVisible(true);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setFixedWidth(12);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setSortIndicatorShown(false);
    // The list is sorted by its statement (GridColumnClick), not by the grid.
    Grid->SetAllowSort(false);
    layout->addWidget(Grid, 1);
    FltPanel = new TFltPanel(this);
    layout->addWidget(FltPanel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tfrm_SelectCode::GridColumnClick);
    resize(465, 412);
}

// The columns belong to the calling edit and must outlive the dialog. Their grid pointers are
// cleared here, or they would point at a destroyed grid.
Tfrm_SelectCode::~Tfrm_SelectCode()
{
    if (m_columns)
        for (TCodeEditColumn& column : *m_columns)
            column.SetGridColumn(nullptr);
}

void Tfrm_SelectCode::SetQueryProxy(TQueryProxy* proxy)
{
    FQueryProxy = proxy;
    // DataSet() throws while the kind is undefined, so that case gives the grid no dataset
    // instead.
    Grid->SetDataSet(proxy && proxy->DataSetType() != cedtUndefined ? proxy->DataSet() : nullptr);
}

void Tfrm_SelectCode::SetLayoutSection(const QString& section)
{
    m_section = section;
    Grid->SetIniSectionName(section);
}

void Tfrm_SelectCode::SetMultiSelect(bool on)
{
    Grid->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Keeps a pointer to the caller's columns, since they are applied again on showing and after each
// sort.
void Tfrm_SelectCode::AddColumns(TCodeEditColumns& columns)
{
    m_columns = &columns;
    for (TCodeEditColumn& column : columns)
        column.SetGridColumn(Grid);
    ApplyColumns();
    FltPanel->SetGrid(Grid);
}

void Tfrm_SelectCode::ApplyColumns()
{
    const TDataSetModel* model = Grid->DataSetModel();
    if (!m_columns || !model)
        return;
    QHeaderView* header = Grid->horizontalHeader();
    // Marks the model columns that the edit asks for; the others are hidden further down.
    std::vector<bool> listed(size_t(model->columnCount()), false);
    const int clientWidth = Grid->width() - 2 * Grid->frameWidth();
    const int indicator = Grid->verticalHeader()->isVisible() ? Grid->verticalHeader()->width() : 0;
    const int scrollBar = Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    int visual = 0;
    for (TCodeEditColumn& column : *m_columns) {
        const int index = model->ColumnOfField(column.FieldName());
        if (index < 0)
            continue;
        listed[size_t(index)] = true;
        column.SetGridColumn(Grid);
        // The header moves sections by visual position, while the model index is logical. With
        // fields A, B, C and edit columns C, A, field C goes to position 0 and A to 1, and B is
        // hidden. A column whose field is missing uses up no position.
        header->moveSection(header->visualIndex(index), visual++);
        // A column is as wide as its share of the list, or as its longest
        // value and its caption when they need more: a name is read whole.
        const int share = CodeColumnWidth(column.Width(), clientWidth, indicator, scrollBar);
        // The cast reaches the public declaration of sizeHintForColumn, which QTableView
        // redeclares as protected.
        const int content = qMax(static_cast<const QAbstractItemView*>(Grid)->sizeHintForColumn(index), header->sectionSizeHint(index));
        Grid->setColumnWidth(index, share > 0 ? qMax(share, content) : share);
    }
    for (size_t index = 0; index < listed.size(); ++index)
        if (!listed[index])
            Grid->setColumnHidden(int(index), true);
    // The window grows to show its columns whole, within its screen.
    const int need = header->length() + indicator + scrollBar + 2 * Grid->frameWidth();
    if (need > clientWidth + 2 * Grid->frameWidth()) {
        // Adds what the grid lacks to the dialog's width: a dialog of 465 with a grid of 445 that
        // needs 600 grows to 620, unless nine tenths of the screen is less.
        int grown = width() + need - Grid->width();
        if (const QScreen* screen = this->screen())
            grown = qMin(grown, screen->availableGeometry().width() * 9 / 10);
        resize(grown, height());
    }
    // Resizing keeps the marks already set, so the sort indicator survives a reopened directory.
    m_marks.resize(size_t(model->columnCount()), smNone);
    ShowSortMarks();
}

void Tfrm_SelectCode::GridColumnClick(int column)
{
    TField* field = Grid->ColumnField(column);
    if (!field)
        return;
    m_marks.resize(size_t(std::max(int(m_marks.size()), column + 1)), smNone);
    // The first click on a column gives smDown (ascending), the second smUp (descending), the
    // third smDown again. The other marks are wiped, so a column left and clicked anew starts
    // ascending.
    const TSortMark mark = m_marks[size_t(column)] == smDown ? smUp : smDown;
    std::fill(m_marks.begin(), m_marks.end(), smNone);
    m_marks[size_t(column)] = mark;
    // Field indexes count from 0 but the sort takes numbers from 1. The marks are set beforehand
    // because sorting ends in ShowSortMarks.
    SortByColumn(field->Index() + 1, mark == smDown);
}

void Tfrm_SelectCode::ShowSortMarks()
{
    QHeaderView* header = Grid->horizontalHeader();
    for (size_t column = 0; column < m_marks.size(); ++column)
        if (m_marks[column] != smNone) {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(int(column),
                                     m_marks[column] == smDown ? Qt::AscendingOrder : Qt::DescendingOrder);
            return;
        }
    header->setSortIndicatorShown(false);
}

// The sorted text replaces the proxy's own, so the order stays with the edit's directory, and the
// next click passes in a statement that is already sorted.
void Tfrm_SelectCode::SortByColumn(int fieldNumber, bool ascending)
{
    if (!FQueryProxy || FQueryProxy->DataSetType() == cedtUndefined)
        return;
    TDataSet& dataSet = *FQueryProxy->DataSet();
    dataSet.DisableControls();
    try {
        // Open does nothing on an active query, so it must be closed first for the new text to
        // run.
        FQueryProxy->Close();
        FQueryProxy->SetSQLText(SortedDirectorySQL(FQueryProxy->SQLText(), fieldNumber, ascending));
        FQueryProxy->Open();
    } catch (...) {
        // Controls are enabled again on failure too, or the grid would stay cut off from its
        // dataset.
        dataSet.EnableControls();
        throw;
    }
    dataSet.EnableControls();
    ApplyColumns();
}

void Tfrm_SelectCode::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The computed widths come first so that the saved grid layout and window place, read below,
    // override them.
    ApplyColumns();
    FltPanel->SetFocusFirstFltEdit();
    if (m_section.isEmpty())
        return;
    const QString settings = GetIniFileName();
    Grid->LoadFromIniFile(settings);
    const TINIParamStore store(settings, m_section);
    const QStringList place = store.GetPBNS(kPlacementKey).split(QLatin1Char(','));
    // A missing or malformed entry leaves the current size. Left and top may be negative, as on a
    // screen left of the main one, but width and height must be positive.
    if (place.size() == 4) {
        bool ok[4];
        const int left = place[0].toInt(&ok[0]), top = place[1].toInt(&ok[1]);
        const int width = place[2].toInt(&ok[2]), height = place[3].toInt(&ok[3]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && width > 0 && height > 0)
            setGeometry(left, top, width, height);
    }
}

// Both accept and reject end here, so the layout is saved on cancelling as well. The place is
// taken from geometry(), which matches the setGeometry call in showEvent; both leave out the
// window frame.
void Tfrm_SelectCode::done(int result)
{
    const QString settings = GetIniFileName();
    if (!m_section.isEmpty()) {
        Grid->SaveToIniFile(settings);
        TINIParamStore store(settings, m_section);
        const QRect place = geometry();
        store.SetPBNS(kPlacementKey,
                      QStringLiteral("%1,%2,%3,%4").arg(place.left()).arg(place.top()).arg(place.width()).arg(
                          place.height()));
        store.UpdateFile();
    }
    QDialog::done(result);
}
