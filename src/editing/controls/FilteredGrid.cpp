/*
 * Shows a dataset in a table view through two stacked models: one reads the dataset, the other
 * lays its rows out as sorted and grouped lines. A line of the view and a row of the dataset are
 * therefore different numbers, translated by DataSetRow and LineOfDataSetRow. Header clicks, drags
 * onto the group panel and loaded layouts change the order through SetOrdering, which drops
 * invalid keys before it tells the model, the header and the panel. Conditions are kept in
 * m_filter, whose state the header reads when it paints, and most menu actions run through
 * RunAction with the window's hooks around them.
 */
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
#include "editing/controls/GridRowsModel.h"
#include "editing/controls/GridXls.h"
#include "editing/controls/UserExpressions.h"
#include "editing/controls/XlsWriter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QHelpEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Both drag sources, the header and the group panel, write this format and ColumnOf reads it. The
// data is the logical column number as decimal text, so column 3 travels as "3".
const char* const kColumnMime = "application/x-zelt-grid-column";

// The strip above the headers onto which a header is dragged to group the
// rows by its column: the hint while nothing groups the rows, else one box
// per group column (a click turns its order over; dragged off the strip it
// stops grouping; dragged along it, it moves).
class TGridGroupPanel final : public QWidget
{
public:
    TGridGroupPanel(TFiltereddxDBGrid& grid, QWidget* parent) : QWidget(parent), m_grid(grid)
    {
        setObjectName(QStringLiteral("GroupPanel"));
        setAcceptDrops(true);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Mid);
    }

    // With a font height of 16 the strip is 32 high and Boxes makes boxes of 22, which leaves 5
    // pixels above and below each.
    int PanelHeight() const { return fontMetrics().height() + 16; }

    // The boxes of the group columns, in their order.
    std::vector<QRect> Boxes() const
    {
        // Worked out anew from the grid's ordering at each call, so painting, hit testing and
        // dropping agree on the geometry. The index of a box is the index of its group.
        std::vector<QRect> boxes;
        int x = 6;
        const int h = fontMetrics().height() + 6;
        for (const TGridSortKey& g : m_grid.Ordering().groups) {
            // The 28 extra pixels hold the 6 left of the caption and the 18 kept for the arrow. A
            // caption 60 wide gives a box of 88; starting at 6, it puts the next box at 6 + 88 + 8
            // = 102.
            const int w = fontMetrics().horizontalAdvance(Caption(g.column)) + 28;
            boxes.emplace_back(x, (height() - h) / 2, w, h);
            x += w + 8;
        }
        return boxes;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const TGridOrdering ordering = m_grid.Ordering();
        if (ordering.groups.empty()) {
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, GroupPanelHint);
            return;
        }
        // Each group column as a raised box with its caption and its order's arrow.
        const std::vector<QRect> boxes = Boxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const QRect box = boxes[i];
            painter.fillRect(box, palette().brush(QPalette::Button));
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(box.topLeft(), box.topRight());
            painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.setPen(palette().color(QPalette::Shadow));
            painter.drawLine(box.bottomLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomRight());
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.drawText(box.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             Caption(ordering.groups[i].column));
            // Y grows downwards, so the descending arrow has its base at y + 2 and its tip above
            // at y - 2, and the ascending one is the reverse. The arrow spans 8 pixels and lies
            // within the 18 that the caption leaves free.
            const int x = box.right() - 12, y = box.center().y();
            QPolygon arrow;
            if (ordering.groups[i].order == soDescending)
                arrow << QPoint(x, y + 2) << QPoint(x + 8, y + 2) << QPoint(x + 4, y - 2);
            else
                arrow << QPoint(x, y - 2) << QPoint(x + 8, y - 2) << QPoint(x + 4, y + 2);
            painter.setBrush(palette().color(QPalette::ButtonText));
            painter.drawPolygon(arrow);
            painter.setBrush(Qt::NoBrush);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // One press leads either to a drag, started in mouseMoveEvent, or to a click, finished in
        // mouseReleaseEvent. Off the boxes this is -1 and neither happens.
        m_pressed = BoxAt(event->position().toPoint());
        m_pressPos = event->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The pointer has to travel the platform's drag distance first, so a click with a slightly
        // unsteady hand still turns the order over.
        if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        const int column = m_grid.Ordering().groups[std::size_t(m_pressed)].column;
        // Cleared before exec, which runs its own event loop until the drop: a release that
        // arrives later must not count as a click on the box as well.
        m_pressed = -1;
        // Qt deletes the drag object once the drag is over, and the drag owns its mime data. A
        // drop on the strip reports MoveAction, and by then dropEvent has already moved the
        // column, so nothing is left to do here.
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kColumnMime), QByteArray::number(column));
        drag->setMimeData(mime);
        // Dropped anywhere but on the strip, the column stops grouping.
        if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction)
            m_grid.UngroupColumn(column);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int box = BoxAt(event->position().toPoint());
        if (box >= 0 && box == m_pressed) {
            // Ordering returns a copy and g refers into that copy, so the grid changes only when
            // SetOrdering takes it back, checks it and announces it.
            TGridOrdering ordering = m_grid.Ordering();
            TGridSortKey& g = ordering.groups[std::size_t(box)];
            g.order = g.order == soDescending ? soAscending : soDescending;
            m_grid.SetOrdering(ordering);
        }
        m_pressed = -1;
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (ColumnOf(event) >= 0)
            event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // The strip answers moves in the same way as the entry; a drag carrying no groupable
        // column stays unaccepted and cannot be dropped here.
        if (ColumnOf(event) >= 0)
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override
    {
        const int column = ColumnOf(event);
        if (column < 0)
            return;
        // The column goes before the first box whose middle is right of the drop.
        const int x = event->position().toPoint().x();
        const TGridOrdering ordering = m_grid.Ordering();
        const std::vector<QRect> boxes = Boxes();
        // Counts the other boxes left of the drop and leaves out the dragged column itself. With
        // box middles at 50, 150 and 250, dragging the first to x = 200 skips it, counts the
        // second and not the third: position 1.
        int position = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (ordering.groups[i].column != column && boxes[i].center().x() < x)
                ++position;
        event->acceptProposedAction();
        m_grid.GroupByColumn(column, position);
    }

private:
    QString Caption(int column) const
    {
        // Asks the source model, not the dataset's model, because the group columns are columns of
        // whichever model the grid currently shows.
        return m_grid.SourceModel()->headerData(column, Qt::Horizontal).toString();
    }

    int BoxAt(const QPoint& point) const
    {
        const std::vector<QRect> boxes = Boxes();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].contains(point))
                return int(i);
        return -1;
    }

    // The column a drag carries: only this grid's header and panel give one.
    int ColumnOf(const QDropEvent* event) const
    {
        // The panel is a child of the header, so parentWidget() is the header: sections dragged up
        // from it and boxes of this strip pass, while drags from other widgets of the program are
        // refused.
        const QObject* source = event->source();
        if (source && source != this && source != parentWidget())
            return -1;
        const QMimeData* mime = event->mimeData();
        if (!mime || !mime->hasFormat(QString::fromLatin1(kColumnMime)))
            return -1;
        bool ok = false;
        const int column = mime->data(QString::fromLatin1(kColumnMime)).toInt(&ok);
        // Text that is no number, and a column that is missing or barred from grouping, both
        // become -1, which the callers take as "not for this strip".
        return ok && m_grid.GroupableColumn(column) ? column : -1;
    }

    TFiltereddxDBGrid& m_grid;
    // Index of the box under the last press, not a column number; -1 when no click or drag is
    // pending.
    int m_pressed = -1;
    QPoint m_pressPos;
};

// The header draws the captions of filtered columns in the grid's highlight
// colour and holds the group panel above its sections: a section dragged up
// onto the panel is dropped there as a column to group by.
class TFilterHeader final : public QHeaderView
{
public:
    explicit TFilterHeader(TFiltereddxDBGrid& grid)
        : QHeaderView(Qt::Horizontal, &grid)
        , m_grid(grid)
        , m_panel(new TGridGroupPanel(grid, this))
    {
        // QTableView switches these on for the header it creates itself, but a header passed to
        // setHorizontalHeader starts without clickable sections, and then sectionClicked would not
        // come and sorting by click would be dead.
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(true);
        ShowPanel(true);
    }

    TGridGroupPanel* Panel() const { return m_panel; }

    void ShowPanel(bool on)
    {
        m_panel->setVisible(on);
        // The top margin pushes the viewport, and with it the sections, below the strip. In
        // viewport coordinates the strip therefore lies at negative y, which mouseMoveEvent relies
        // on.
        setViewportMargins(0, on ? m_panel->PanelHeight() : 0, 0, 0);
        PlacePanel();
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        // Captions that wrap take the lines they wrap onto.
        size.setHeight(std::max(size.height(), WrappedCaptionsHeight()));
        // isHidden, not isVisible: before the window is first shown the panel is not visible yet,
        // and the hint would come out too small. With sections of 22, a minimum height of 30 and a
        // strip of 32, the result is max(22, 30) + 32 = 62.
        if (!m_panel->isHidden()) {
            // A minimum height a window gives the header is that of its sections.
            size.setHeight(std::max(size.height(), minimumHeight()) + m_panel->PanelHeight());
        }
        return size;
    }

    // The height the captions need when they wrap within their sections (0: they do not wrap).
    int WrappedCaptionsHeight() const
    {
        // Returning 0 lets the std::max in sizeHint keep the ordinary height.
        if (!(defaultAlignment() & Qt::TextWordWrap) || !model())
            return 0;
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        // The current column's caption is drawn in bold.
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        int height = 0;
        for (int logical = 0; logical < count(); ++logical) {
            if (isSectionHidden(logical))
                continue;
            const QString text = model()->headerData(logical, orientation()).toString();
            // The width left for the text: a section of 80 with a margin of 4 leaves 72, and a
            // sort mark of 10 takes 10 + 4 more, leaving 58. The text is then wrapped at that
            // width, with a height limit too large to matter.
            int width = sectionSize(logical) - 2 * margin;
            if (isSortIndicatorShown() && sortIndicatorSection() == logical)
                width -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this) + margin;
            if (text.isEmpty() || width <= 0)
                continue;
            const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignHCenter, text);
            height = std::max(height, bounds.height() + 2 * margin);
        }
        return height;
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // ColumnField gives nullptr for columns of a window's own model, so those are not
        // highlighted. The window's hook runs after the default colour is chosen and before it
        // goes into the palette.
        const TField* field = m_grid.ColumnField(logicalIndex);
        QColor colour = field && m_grid.Filter().HasFieldFilter(field->FieldName())
                            ? m_grid.FilterHighlightColor()
                            : palette().color(QPalette::WindowText);
        if (m_grid.OnGetHeaderTextColor)
            m_grid.OnGetHeaderTextColor(logicalIndex, colour);
        // Both roles get the colour, so it holds whether the style draws header text with one or
        // the other.
        option->palette.setColor(QPalette::ButtonText, colour);
        option->palette.setColor(QPalette::WindowText, colour);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QHeaderView::resizeEvent(event);
        PlacePanel();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
        // A press on a section's edge resizes the section: no drag to the panel.
        if (m_pressed >= 0) {
            // Five pixels at either edge belong to resizing. For a section that starts at 100 and
            // is 80 wide, a press from 105 to 175 may become a drag to the panel; 104 or 176 may
            // not.
            const int x = int(event->position().x()) - sectionViewportPosition(m_pressed);
            if (x < 5 || x > sectionSize(m_pressed) - 5)
                m_pressed = -1;
        }
        QHeaderView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Until the pointer rises above the viewport (y below 0, where the panel lies), the base
        // class goes on moving or resizing sections as usual.
        if (m_pressed < 0 || m_panel->isHidden() || !(event->buttons() & Qt::LeftButton)
            || event->position().y() >= 0) {
            QHeaderView::mouseMoveEvent(event);
            return;
        }
        // Up onto the panel: the header's own move of the section ends here (a
        // release above the sections is no click) and the column is dragged.
        const int column = m_pressed;
        // Reset before the drag begins, so moves that follow it do not start a second one from the
        // same press.
        m_pressed = -1;
        QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, event->modifiers());
        QHeaderView::mouseReleaseEvent(&release);
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kColumnMime), QByteArray::number(column));
        drag->setMimeData(mime);
        const QRect section(sectionViewportPosition(column), 0, sectionSize(column), viewport()->height());
        drag->setPixmap(viewport()->grab(section));
        // The result is not needed: a drop on the panel groups the column in the panel's
        // dropEvent, and a drop elsewhere leaves the grid as it was. This differs from a drag that
        // starts on the panel, where a refused drop ends the grouping.
        drag->exec(Qt::MoveAction);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_pressed = -1;
        QHeaderView::mouseReleaseEvent(event);
    }

private:
    void PlacePanel()
    {
        // The panel is a child of the header and not of its viewport, so it does not follow the
        // layout of the sections and has to be placed again after each resize.
        const int top = frameWidth();
        m_panel->setGeometry(top, top, width() - 2 * top, m_panel->PanelHeight());
    }

    TFiltereddxDBGrid& m_grid;
    TGridGroupPanel* m_panel;
    int m_pressed = -1;
};

// Spreadsheet files handed to the desktop live until the program ends.
class TExportedFiles
{
public:
    ~TExportedFiles()
    {
        // A file that cannot be removed, for instance because another program holds it open, is
        // passed over without a message.
        for (const QString& name : m_names)
            QFile::remove(name);
    }
    void Add(const QString& name) { m_names << name; }

private:
    QStringList m_names;
};

TExportedFiles& ExportedFiles()
{
    // Created at the first export and destroyed at normal program exit, which is the moment the
    // files are removed.
    static TExportedFiles files;
    return files;
}

} // namespace

TFiltereddxDBGrid::TFiltereddxDBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new TDataSetModel(nullptr, this))
    , m_rows(new TGridRowsModel(this))
    , m_menu(new QMenu(this))
{
    // The header has to be in place before the connections below, which are made to whatever
    // horizontalHeader() returns at that time.
    setHorizontalHeader(new TFilterHeader(*this));
    m_rows->setSourceModel(m_model);
    m_rows->GroupText = [this](const TGridLine& head) {
        // A model of the window's own says how its values read; a dataset's field says it for the dataset.
        const QString valueText = m_rows->sourceModel() != m_model && head.firstRow >= 0
                                      ? m_rows->sourceModel()->index(head.firstRow, head.column).data().toString()
                                      : QString();
        return GroupRowText(head.column, head.value, valueText);
    };
    // setModel gives the view a new selection model, so the disconnect below and the
    // currentRowChanged connection further down have to follow it. SetSourceModel swaps the model
    // underneath m_rows instead, which keeps this selection model and its connections.
    setModel(m_rows);
    // A view posts the model's row whenever its current row moves; here the
    // dataset moves itself (a new row becomes current as it is inserted), and
    // a row the user leaves is posted by the dataset as it moves.
    disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex,QModelIndex)), m_rows, SLOT(submit()));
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
    // The grid owns the actions and a menu only lists them, so the same objects can also stand in
    // a window's own menu, and UpdateMenu sets their state for both.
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
        // From the dataset to the view. A negative line means the row has none at present, and the
        // view then stays where it is. The column is kept; without a current index it is -1 and
        // becomes 0.
        const int line = LineOfDataSetRow(row);
        if (line >= 0 && (!currentIndex().isValid() || currentIndex().row() != line))
            setCurrentIndex(m_rows->index(line, std::max(0, currentIndex().column())));
    });
    // Lines built anew (sorted, grouped, rows added or removed): the dataset's row stays current.
    connect(m_rows, &TGridRowsModel::LinesRebuilt, this, [this] {
        ShowCurrentRow();
        viewport()->update();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_allowSort)
            HeaderClicked(column);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // From the view to the dataset. When the dataset itself caused the move, CurrentRow
        // already equals the row and the handler stops, which keeps the two directions from
        // calling each other in a circle. Lines without a dataset row, such as group heads, give a
        // negative row and move nothing.
        TDataSet* ds = DataSet();
        const int row = DataSetRow(current);
        if (!ds || row < 0 || ds->CurrentRow() == row)
            return;
        try {
            // Record numbers start at 1 and rows at 0, so row 0 is record 1. Moving can throw, for
            // instance when the row being left cannot be posted; the exception is caught here
            // because it must not pass through Qt's signal delivery.
            ds->SetRecNo(row + 1);
        } catch (const std::exception& e) {
            MsgWarning(QString::fromUtf8(e.what()), this);
        }
    });
    connect(m_model, &TDataSetModel::errorOccurred, this, [this](const QString& text) { MsgWarning(text, this); });
}

TFiltereddxDBGrid::~TFiltereddxDBGrid()
{
    // The panel is detached while the grid still exists, so that it does not go on pointing at a
    // destroyed one.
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
    // There should be one condition line per field while open and none while closed. Open with 12
    // fields and no lines, or closed with 12 lines, starts anew; open with 12 of each keeps what
    // the user typed, so an ordinary model reset does not wipe the conditions.
    if (open != !m_filter.UserExpressions().isEmpty()
        || (open && m_filter.UserExpressions().size() != DataSet()->FieldCount())) {
        m_filter.ResetExpressions();
        emit DataLinkChanged();
    }
    ShowCurrentRow();
}

void TFiltereddxDBGrid::ShowCurrentRow()
{
    if (!DataSet() || DataSet()->CurrentRow() < 0)
        return;
    const int line = LineOfDataSetRow(DataSet()->CurrentRow());
    if (line >= 0)
        setCurrentIndex(m_rows->index(line, std::max(0, currentIndex().column())));
}

int TFiltereddxDBGrid::DataSetRow(const QModelIndex& index) const
{
    return index.isValid() ? DataSetRow(index.row()) : -1;
}

int TFiltereddxDBGrid::DataSetRow(int line) const
{
    return m_rows->RowOfLine(line);
}

int TFiltereddxDBGrid::LineOfDataSetRow(int row) const
{
    return m_rows->LineOfRow(row);
}

QWidget* TFiltereddxDBGrid::GroupPanel() const
{
    // The cast holds because the constructor installs a TFilterHeader; replacing the grid's
    // horizontal header from outside would break it.
    return static_cast<TFilterHeader*>(horizontalHeader())->Panel();
}

void TFiltereddxDBGrid::SetAllowSort(bool on)
{
    // The grid's own sort ends (its mark with it) before the window takes the sorting over.
    if (!on && m_rows->Sort().order != soNone)
        SetOrdering({{-1, soNone}, m_rows->Groups()});
    // Set last, because ShowSortMark, reached through SetOrdering above, does nothing once this is
    // off, and the old mark would stay in the header.
    m_allowSort = on;
}

void TFiltereddxDBGrid::SetSourceModel(QAbstractItemModel* model)
{
    // A null model brings the dataset's own model back.
    QAbstractItemModel* source = model ? model : m_model;
    if (m_rows->sourceModel() == source)
        return;
    // The columns are other ones: the sort and the grouping end.
    m_rows->SetOrdering({});
    // The ordering is cleared before the swap, since its keys are column numbers of the old model
    // and would point at unrelated columns of the new one.
    m_rows->setSourceModel(source);
    ShowSortMark();
    GroupPanel()->update();
}

QAbstractItemModel* TFiltereddxDBGrid::SourceModel() const
{
    return m_rows->sourceModel();
}

bool TFiltereddxDBGrid::OrderableColumn(int column) const
{
    // With the dataset's model a column needs a field behind it; with a window's own model it only
    // has to lie within the column count.
    if (SourceModel() == m_model)
        return ColumnField(column) != nullptr;
    return column >= 0 && column < SourceModel()->columnCount();
}

bool TFiltereddxDBGrid::GroupableColumn(int column) const
{
    return OrderableColumn(column) && !Ungroupable(column);
}

bool TFiltereddxDBGrid::Ungroupable(int column) const
{
    const TField* field = ColumnField(column);
    // Names are held in upper case, here and in SetFieldGroupable, so the case of a field name
    // does not matter. Columns without a field, including those of a window's own model, are not
    // barred.
    return field && m_ungroupableFields.contains(field->FieldName().toUpper());
}

void TFiltereddxDBGrid::SetFieldGroupable(const QString& fieldName, bool groupable)
{
    if (groupable)
        m_ungroupableFields.remove(fieldName.toUpper());
    else
        m_ungroupableFields.insert(fieldName.toUpper());
    // A group by it that was made before ends (SetOrdering leaves it out).
    SetOrdering(Ordering());
}

void TFiltereddxDBGrid::SetShowGroupPanel(bool on)
{
    if (m_showGroupPanel == on)
        return;
    m_showGroupPanel = on;
    static_cast<TFilterHeader*>(horizontalHeader())->ShowPanel(on);
    // Makes the table lay out its header again, because the header's size hint has changed with
    // the strip.
    updateGeometries();
}

TGridOrdering TFiltereddxDBGrid::Ordering() const
{
    return m_rows->Ordering();
}

void TFiltereddxDBGrid::SetOrdering(const TGridOrdering& ordering)
{
    // The ordering is rebuilt from the keys that pass. With 5 columns, sort keys on 2, 7, 2 and 4
    // lose 7 (no such column) and the second 2, so column 2 becomes the main sort and 4 the
    // further one.
    TGridOrdering valid;
    const int columns = SourceModel()->columnCount();
    // The sort columns that exist, each once; the first is the one a header marks.
    std::vector<TGridSortKey> sorts;
    for (const TGridSortKey& s : SortKeys(ordering))
        if (s.column >= 0 && s.column < columns
            && std::none_of(sorts.begin(), sorts.end(), [&](const TGridSortKey& k) { return k.column == s.column; }))
            sorts.push_back(s);
    if (!sorts.empty()) {
        valid.sort = sorts.front();
        valid.moreSorts.assign(sorts.begin() + 1, sorts.end());
    }
    for (const TGridSortKey& g : ordering.groups)
        if (g.column >= 0 && g.column < columns && g.order != soNone && !Ungroupable(g.column)) {
            // Adding through GroupedByAdding keeps the caller's sequence; the requested order is
            // then written onto the entry just added at the end.
            valid.groups = GroupedByAdding(valid.groups, g.column);
            valid.groups.back().order = g.order;
        }
    // Nothing changed, so no rebuild and no signals, which is why SetFieldGroupable can call this
    // freely. The mark is still put right, since QHeaderView may have moved it by itself on a
    // click.
    if (valid == Ordering()) {
        ShowSortMark();
        return;
    }
    m_rows->SetOrdering(valid);
    ShowSortMark();
    GroupPanel()->update();
    emit OrderingChanged();
    emit LayoutChanged();
}

void TFiltereddxDBGrid::HeaderClicked(int column)
{
    if (!OrderableColumn(column))
        return;
    SetOrdering(OrderingAfterHeaderClick(Ordering(), column));
}

void TFiltereddxDBGrid::GroupByColumn(int column, int position)
{
    if (!GroupableColumn(column))
        return;
    TGridOrdering ordering = Ordering();
    ordering.groups = GroupedByAdding(ordering.groups, column, position);
    SetOrdering(ordering);
}

void TFiltereddxDBGrid::UngroupColumn(int column)
{
    TGridOrdering ordering = Ordering();
    ordering.groups = GroupedByRemoving(ordering.groups, column);
    SetOrdering(ordering);
}

void TFiltereddxDBGrid::ClearGrouping()
{
    TGridOrdering ordering = Ordering();
    ordering.groups.clear();
    SetOrdering(ordering);
}

void TFiltereddxDBGrid::ShowSortMark()
{
    // A window that sorts by its own means sets the mark itself.
    if (!m_allowSort)
        return;
    // Section -1 takes the mark off. The mark follows the main sort key only; further sort keys
    // show none.
    QHeaderView* header = horizontalHeader();
    const TGridSortKey sort = m_rows->Sort();
    header->setSortIndicatorShown(sort.order != soNone);
    header->setSortIndicator(sort.order == soNone ? -1 : sort.column,
                             sort.order == soDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

QColor TFiltereddxDBGrid::GroupColor() const
{
    return palette().color(QPalette::Button);
}

void TFiltereddxDBGrid::SetFilterHighlightColor(const QColor& color)
{
    if (m_highlight == color)
        return;
    m_highlight = color;
    // The colour is read while the header paints, so a repaint is enough.
    horizontalHeader()->viewport()->update();
}

QString TFiltereddxDBGrid::ParseUserExpressions(const QStringList& lines) const
{
    // The leading :: is needed: without it the name would mean this method and not the free
    // function.
    return ::ParseUserExpressions(lines, DataSet());
}

bool TFiltereddxDBGrid::ApplyFilter(bool directMode, const QString& directFilter)
{
    const bool done = m_filter.ApplyFilter(directMode, directFilter);
    // Repainted whether or not the filter took effect, since the highlight depends on the
    // conditions stored in m_filter.
    horizontalHeader()->viewport()->update();
    return done;
}

bool TFiltereddxDBGrid::SetFieldFilter(const QString& fieldName, const QString& condition)
{
    return m_filter.SetFieldFilter(fieldName, condition);
}

TField* TFiltereddxDBGrid::ColumnField(int column) const
{
    // The columns of a window's own model show no field of the dataset.
    return SourceModel() == m_model ? m_model->FieldOfColumn(column) : nullptr;
}

QString TFiltereddxDBGrid::GetFieldCaption(const QString& fieldName) const
{
    // Always asks the dataset's model, even while the grid shows a window's own model; an unknown
    // field gives an empty caption.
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
    // Registered only after the file is written, so an export that throws leaves no entry behind.
    ExportedFiles().Add(name);
    return name;
}

void TFiltereddxDBGrid::ExportToXlsFile(const QString& fileName) const
{
    TXlsWriter writer;
    WriteGridToXls(writer, *this, 0, true);
    // The workbook is put together first and written out in one call, so a failure while reading
    // the grid comes before the target file is touched.
    SaveAnsiToFile(fileName, writer.Finish());
}

QString TFiltereddxDBGrid::GroupRowText(int column, const QVariant& value, const QString& valueText)
{
    QString custom;
    if (OnGetCustomSummaryText)
        OnGetCustomSummaryText(*this, column, value, custom);
    QString text = valueText;
    // The text the source model gave wins; without it the field formats the value, and without a
    // field or dataset the plain value is used. A text from the hook is passed along separately as
    // custom.
    if (text.isEmpty()) {
        const TField* field = ColumnField(column);
        text = field && DataSet() ? DataSet()->FieldValueText(*field, value) : value.toString();
    }
    return ::GroupRowText(custom, SourceModel()->headerData(column, Qt::Horizontal).toString(), text);
}

bool TFiltereddxDBGrid::LoadFromIniFile(const QString& fileName)
{
    const QString section = m_iniSectionName.isEmpty() ? DefaultIniSection(this) : m_iniSectionName;
    // The load starts from the current ordering, and what the grid may not show is then taken out:
    // sort keys while the window does the sorting, groups while there is no strip to remove them
    // from. SetOrdering drops columns that do not fit.
    TGridOrdering ordering = Ordering();
    const bool found = LoadGridLayout(*this, *m_model, fileName.isEmpty() ? m_iniFileName : fileName, section, &ordering);
    if (!m_allowSort) {
        ordering.sort = {-1, soNone};
        ordering.moreSorts.clear();
    }
    if (!m_showGroupPanel)
        ordering.groups.clear();
    SetOrdering(ordering);
    return found;
}

void TFiltereddxDBGrid::SaveToIniFile(const QString& fileName) const
{
    const QString section = m_iniSectionName.isEmpty() ? DefaultIniSection(this) : m_iniSectionName;
    const TGridOrdering ordering = Ordering();
    SaveGridLayout(*this, *m_model, fileName.isEmpty() ? m_iniFileName : fileName, section, &ordering);
}

void TFiltereddxDBGrid::UpdateMenu(bool shiftAndCtrl)
{
    // PopUpAt calls this just before a menu opens, so the state is fresh each time. The structure
    // item is hidden or shown, the others are greyed or enabled.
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
    // A null menu makes PopUpAt fall back to the grid's own. While the filter menu is off, the
    // window's menu is stored but gets none of the grid's items.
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
    // A click outside the columns passes -1 and keeps the column of the previous click, which the
    // filter actions then go on using.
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
    // The event's position is global while indexAt expects viewport coordinates.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    PopUpAt(event->globalPos(), index.isValid() ? index.column() : -1);
}

void TFiltereddxDBGrid::RunAction(QObject* sender, TFilterAction action, const std::function<bool()>& body)
{
    // The hook before the action can veto it, and then neither the body nor AfterFilter runs.
    // AfterFilter also stays out when the body returns false or throws.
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
        // Starts from the condition already set for the field; if there is none, the current
        // record's value is offered.
        form.FilterEdit()->setText(condition.isEmpty() ? field->DisplayText() : condition);
        const int result = ExecDialog(form);
        if (result == QDialog::Accepted || result == TFilterForm::AllFiltersResult) {
            try {
                // On the way to all filters the condition is stored but not applied, so the larger
                // dialog opens with it already in its line.
                SetFieldFilter(field->FieldName(), form.FilterEdit()->text());
                if (result == QDialog::Accepted)
                    ApplyFilter(false);
            } catch (const std::exception&) {
                // Only the filter's own failure is told (by ApplyFilter).
            }
            // This is a second RunAction inside the first: the window sees faFilterEx asked and
            // finished before faFilter finishes, with the grid and not the menu item as its
            // sender.
            if (result == TFilterForm::AllFiltersResult)
                AllFilters(this);
        }
        // Also true after Cancel, so AfterFilter follows whenever the dialog was shown.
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
    // Filters at once by the current record's value, with no dialog and without the BeforeFilter
    // and AfterFilter hooks.
    SetFieldFilter(field->FieldName(), field->DisplayText());
    ApplyFilter(false);
}

void TFiltereddxDBGrid::AllFilters(QObject* sender)
{
    RunAction(sender ? sender : miFilterEx, faFilterEx, [this] {
        TFilterExForm form(this);
        // The lines have to be assigned before the edits, which are created from them. The
        // dialog's result is not looked at, because the form hands its conditions to the grid
        // itself.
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
        // The captions of the fields that were filtered have to lose their highlight.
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
    // The default depends on whether the text is wider than its column. The hook runs after that,
    // and it is given the line of the view, not the row of the dataset.
    bool show = TooltipShown(m_showTooltips, fontMetrics().horizontalAdvance(text), columnWidth(index.column()));
    if (OnGetTooltip)
        OnGetTooltip(*this, index.row(), index.column(), text, show);
    if (show && !text.isEmpty())
        QToolTip::showText(help->globalPos() + QPoint(0, 20), text, this);
    else
        QToolTip::hideText();
    return true;
}

void TFiltereddxDBGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!m_rows->IsGrouped())
        return;
    // A group's head reads across the whole row, indented by its depth, with
    // its fold mark in front.
    QPainter painter(viewport());
    // rowAt gives -1 where no line lies. Four lines of 20 in a viewport 300 high leave its bottom
    // empty, so last falls back to rowCount() - 1 = 3. Only lines in sight are painted.
    const int first = std::max(0, rowAt(0));
    const int last = rowAt(viewport()->height() - 1) < 0 ? m_rows->rowCount() - 1 : rowAt(viewport()->height() - 1);
    const int indent = fontMetrics().height();
    for (int line = first; line <= last; ++line) {
        const TGridLine* head = m_rows->GroupHead(line);
        if (!head || isRowHidden(line))
            continue;
        const QRect row(0, rowViewportPosition(line), viewport()->width(), rowHeight(line));
        // The base class has already painted the cells, so the head is filled over them; the
        // bottom pixel row is left for the separating line.
        painter.fillRect(row.adjusted(0, 0, 0, -1), GroupColor());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(row.bottomLeft(), row.bottomRight());
        // With a font height of 16, a head at level 0 has its mark at 4 and one at level 2 at 36;
        // that mark ends at 44 and its text starts at 50.
        const int x = 4 + head->level * indent;
        const QRect mark(x, row.top() + (row.height() - 9) / 2, 9, 9);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawRect(mark);
        // The horizontal stroke is always drawn and makes a minus; a collapsed group gets the
        // vertical one too and shows a plus.
        painter.drawLine(mark.left() + 2, mark.center().y(), mark.right() - 2, mark.center().y());
        if (m_rows->IsCollapsed(line))
            painter.drawLine(mark.center().x(), mark.top() + 2, mark.center().x(), mark.bottom() - 2);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(row.adjusted(mark.right() + 6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_rows->index(line, 0).data().toString());
        painter.setFont(font());
    }
}

void TFiltereddxDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // A click on a group's head folds or unfolds it.
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base class handles the release first, then the line under the pointer is looked up.
    // GroupHead gives nullptr for ordinary rows, so a click on those folds nothing.
    if (event->button() == Qt::LeftButton && index.isValid() && m_rows->GroupHead(index.row()))
        m_rows->SetCollapsed(index.row(), !m_rows->IsCollapsed(index.row()));
}

const TDataSetModel* DataSetModelOf(const QAbstractItemModel* model)
{
    // Looks through the sorting and grouping layer when there is one; a model that is neither kind
    // gives nullptr, which callers have to expect.
    if (const auto* rows = qobject_cast<const TGridRowsModel*>(model))
        return rows->DataSetModel();
    return qobject_cast<const TDataSetModel*>(model);
}
