/*
 * Builds and lays out one filter box for each visible column of a grid and keeps the row of boxes
 * in step with the grid. Binding, refreshing and layout changes all lead to BuildFilterEdits,
 * which either moves the existing boxes or replaces them and carries their texts over by field
 * name. The boxes sit on an inner widget that PlaceEdits fills and Follow shifts with the
 * horizontal scroll bar. Filtering is suspended in the filter manager during a rebuild, so that
 * half-built boxes do not filter the rows. PlaceEdits relies on the boxes matching ShownColumns in
 * number and order.
 */
#include "editing/controls/FltPanel.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetModel.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <map>

TFltPanel::TFltPanel(QWidget* parent)
    : QFrame(parent)
    , m_pnlEdit(new QWidget(this))
    , m_clear(new QToolButton(this))
{
    setFixedHeight(30);
    setFrameShape(QFrame::NoFrame);
    m_clear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    m_clear->setToolTip(QStringLiteral("Очистить фильтры"));
    m_clear->setAutoRaise(true);
    connect(m_clear, &QToolButton::clicked, this, &TFltPanel::ClearFilters);
}

TFltPanel::~TFltPanel()
{
    // The grid may already be bound to another panel, so its pointer is cleared only if it still
    // names this one.
    if (m_grid && m_grid->FltPanel() == this)
        m_grid->SetFltPanel(nullptr);
}

void TFltPanel::SetGrid(TFiltereddxDBGrid* grid)
{
    BuildFilterEdits(grid, true);
}

void TFltPanel::Refresh()
{
    BuildFilterEdits(m_grid, true);
}

void TFltPanel::BuildFilterEdits(TFiltereddxDBGrid* grid, bool refilter)
{
    // Calls made below can signal back into this method; the flag stops a nested rebuild from
    // deleting boxes still in use.
    if (m_building)
        return;
    // The grid must be compared first, because SameColumns looks at m_grid and not at the
    // argument.
    if (grid && grid == m_grid && SameColumns()) {
        // The same boxes stay (the one typed into keeps the focus); they only move.
        PlaceEdits();
        if (refilter && grid->DataSet()) {
            // The pair serves to refilter: the count goes 0, 1, 0 and the last step filters the
            // rows. Inside an outer suspension it goes 1, 2, 1 and the refiltering waits for the
            // outer resume.
            TFltManager::Instance().EnableFilter(grid->DataSet(), false);
            TFltManager::Instance().EnableFilter(grid->DataSet(), true, true);
        }
        return;
    }
    m_building = true;
    TDataSet* dataSet = grid ? grid->DataSet() : nullptr;
    if (dataSet)
        TFltManager::Instance().EnableFilter(dataSet, false);
    try {
        TFiltereddxDBGrid* const previous = m_grid;
        if (m_grid && m_grid != grid) {
            disconnect(m_grid, nullptr, this, nullptr);
            disconnect(m_grid->horizontalScrollBar(), nullptr, this, nullptr);
            if (m_grid->FltPanel() == this)
                m_grid->SetFltPanel(nullptr);
        }
        // The texts are collected before the boxes are deleted and keyed in lower case, so a box
        // for the same field gets its text back even if the columns moved or another grid is
        // bound.
        std::map<QString, QString> texts;
        for (const TFltEdit* e : m_edits)
            if (!e->FltFieldName().isEmpty() && !e->text().isEmpty())
                texts[e->FltFieldName().toLower()] = e->text();
        for (auto it = m_edits.rbegin(); it != m_edits.rend(); ++it)
            delete *it;
        m_edits.clear();
        // A grid has one panel: another panel bound to the new grid lets it go.
        if (grid && grid->FltPanel() && grid->FltPanel() != this)
            grid->FltPanel()->SetGrid(nullptr);

        // ShownColumns reads m_grid, so it is set before the loop.
        m_grid = grid;
        if (grid) {
            for (const int column : ShownColumns()) {
                auto* edit = new TFltEdit(m_pnlEdit);
                edit->SetFltDataSet(dataSet);
                const TField* field = grid->ColumnField(column);
                edit->SetFltFieldName(field ? field->FieldName() : QString());
                // Such a column still gets a box, which keeps m_edits index for index with
                // ShownColumns. The box is read-only, and ClickFocus takes it out of the Tab order
                // and out of SetFocusFirstFltEdit.
                if (!field || IsUnfilterableFieldType(field->DataType())) {
                    edit->setReadOnly(true);
                    QPalette face = edit->palette();
                    face.setColor(QPalette::Base, palette().color(QPalette::Button));
                    edit->setPalette(face);
                    edit->setFocusPolicy(Qt::ClickFocus);
                    edit->SetFilterDisabled(true);
                } else {
                    const auto remembered = texts.find(field->FieldName().toLower());
                    if (remembered != texts.end())
                        edit->setText(remembered->second);
                    edit->installEventFilter(this);
                }
                // Connected after the text is restored, so restoring it does not fit a box that is
                // not yet placed.
                connect(edit, &TFltEdit::FltChanged, this, &TFltPanel::FitLastEdit);
                m_edits.push_back(edit);
            }
            grid->SetFltPanel(this);
            // Rebuilding for the same grid keeps the connections made earlier; connecting again
            // would run each slot twice per signal.
            if (previous != grid) {
                connect(grid, &TFiltereddxDBGrid::LayoutChanged, this, &TFltPanel::ScheduleRebuild);
                connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TFltPanel::Follow);
                connect(grid, &TFiltereddxDBGrid::DataLinkChanged, this, [this] { BuildFilterEdits(m_grid, true); });
            }
        }
        if (grid)
            PlaceEdits();
    } catch (...) {
        // The suspension is undone on failure too, otherwise the dataset would stay unfiltered by
        // its boxes.
        if (dataSet)
            TFltManager::Instance().EnableFilter(dataSet, true, refilter);
        m_building = false;
        throw;
    }
    if (dataSet)
        TFltManager::Instance().EnableFilter(dataSet, true, refilter);
    m_building = false;
}

// Walks the header by visual position but returns logical indexes. With logical columns 2, 0, 1 on
// screen and 0 hidden, the result is 2, 1.
std::vector<int> TFltPanel::ShownColumns() const
{
    std::vector<int> columns;
    if (!m_grid)
        return columns;
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        if (!m_grid->isColumnHidden(header->logicalIndex(visual)))
            columns.push_back(header->logicalIndex(visual));
    return columns;
}

// Compares position by position, so reordered columns count as a change while new widths do not;
// PlaceEdits handles those. Requires a bound grid once there are boxes.
bool TFltPanel::SameColumns() const
{
    const std::vector<int> columns = ShownColumns();
    if (columns.size() != m_edits.size())
        return false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TField* field = m_grid->ColumnField(columns[i]);
        if ((field ? field->FieldName() : QString()) != m_edits[i]->FltFieldName()
            || m_edits[i]->FltDataSet() != m_grid->DataSet())
            return false;
    }
    return true;
}

int TFltPanel::FirstLeft() const
{
    // The grid's frame and row indicator lie left of its first column.
    if (!m_grid)
        return 1;
    const int indicator = m_grid->verticalHeader()->isHidden() ? 0 : m_grid->verticalHeader()->width();
    return m_grid->frameWidth() + indicator + 1;
}

void TFltPanel::PlaceEdits()
{
    const QHeaderView* header = m_grid->horizontalHeader();
    const std::vector<int> columns = ShownColumns();
    int left = FirstLeft();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        TFltEdit* edit = m_edits[i];
        // A section of 100 gives a box of 98 and a step of 100, so the next box starts under its
        // own column. Sections below 6 get the minimum of 4, which pushes the following boxes
        // slightly right.
        const int width = std::max(4, header->sectionSize(columns[i]) - 2);
        edit->setGeometry(left, (height() - edit->sizeHint().height()) / 2, width, edit->sizeHint().height());
        edit->show();
        left += width + 2;
    }
    m_pnlEdit->resize(std::max(left, width()), height());
    // The full width is remembered because FitLastEdit may shrink the box and must be able to
    // widen it again later.
    m_lastWidth = m_edits.empty() ? 0 : m_edits.back()->width();
    FitLastEdit();
    Follow();
}

void TFltPanel::ScheduleRebuild()
{
    // The header tells of a change before it is complete (a column being hidden
    // is still shown): the boxes follow once the events of the change are done.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the build, so a change signalled during it can queue another one. Several
        // changes before this point share one rebuild, and it does not refilter because only the
        // layout changed.
        m_rebuildPending = false;
        BuildFilterEdits(m_grid, false);
    }, Qt::QueuedConnection);
}

void TFltPanel::Follow()
{
    if (m_grid)
        m_pnlEdit->move(-m_grid->horizontalScrollBar()->value(), 0);
}

void TFltPanel::FitLastEdit()
{
    if (m_edits.empty())
        return;
    TFltEdit* last = m_edits.back();
    // The last box ends where the clear button begins.
    const int room = width() - m_clear->width() - 2 - last->x() + (m_grid ? m_grid->horizontalScrollBar()->value() : 0);
    int w = std::min(m_lastWidth, room);
    // A scrollable grid shows its vertical bar beside the last column, so the box may extend over
    // that width as well, within the room left.
    if (m_grid && m_grid->verticalScrollBar()->maximum() > 0)
        w = std::min(m_lastWidth + m_grid->verticalScrollBar()->width(), room);
    // With no room left the box is hidden instead of getting a zero or negative width.
    last->setVisible(w > 0);
    if (w > 0)
        last->resize(w, last->height());
}

void TFltPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // At the height of 30 this is a square of 26 starting 30 from the right edge. It must be set
    // before FitLastEdit, which reads the button's width.
    m_clear->setGeometry(width() - height(), 2, height() - 4, height() - 4);
    m_pnlEdit->resize(std::max(m_pnlEdit->width(), width()), height());
    FitLastEdit();
}

void TFltPanel::ClearFilters()
{
    if (!HasFilledFilters())
        return;
    for (TFltEdit* e : m_edits)
        if (!e->text().isEmpty())
            e->ClearFieldFilter();
}

void TFltPanel::SetFilterValue(const QString& fieldName, const QString& value)
{
    // The first box in screen order wins if a field is shown twice. A hidden column has no box, so
    // its field ends in the exception.
    for (TFltEdit* e : m_edits)
        if (e->FltFieldName().compare(fieldName, Qt::CaseInsensitive) == 0) {
            e->setText(value);
            return;
        }
    throw EDatabaseError(QStringLiteral("В \"Панели фильтров\" %1 нет фильтра по полю %2").arg(objectName(), fieldName));
}

bool TFltPanel::HasFilledFilters() const
{
    return std::any_of(m_edits.begin(), m_edits.end(), [](const TFltEdit* e) { return !e->text().isEmpty(); });
}

void TFltPanel::SetFocusFirstFltEdit()
{
    for (TFltEdit* e : m_edits)
        if (e->isVisible() && e->focusPolicy() & Qt::TabFocus) {
            e->setFocus();
            return;
        }
}

bool TFltPanel::Filtering() const
{
    return std::any_of(m_edits.begin(), m_edits.end(), [](const TFltEdit* e) { return e->Filtering(); });
}

bool TFltPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool consumed = false;
    switch (key->key()) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Up: case Qt::Key_Down:
        if (m_grid) {
            // The grid gets its own copy of the key, while returning true keeps the original from
            // the box.
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
            QApplication::sendEvent(m_grid, &copy);
        }
        consumed = true;
        break;
    default:
        break;
    }
    // Runs for navigation keys as well, after the grid has handled them; the handler does not
    // influence the returned result.
    if (OnKeyDown)
        OnKeyDown(*this, *key);
    return consumed;
}
