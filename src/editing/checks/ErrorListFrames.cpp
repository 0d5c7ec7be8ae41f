/*
 * Builds the two error list frames on a shared base that supplies the copy link, the context menu
 * and the reporting of a chosen line. Lines arrive between BeginAddErrors and EndAddErrors: the
 * plain list shows each at once, while the grid collects them in FRows and builds its table only
 * in EndAddErrors. From then on FRows holds the marks and the hide setting, and the table is
 * redrawn from it after each change. Clicks and key releases lead through GetSelectedErrorIndex to
 * SelectError, which calls OnErrorSelect.
 */
#include "editing/checks/ErrorListFrames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFrameWidth = 452;
constexpr int kFrameHeight = 145;
constexpr int kCopyFlashMs = 200;
const QString kLinkStyle = QStringLiteral("color: navy; text-decoration: underline;");
const QString kFlashStyle = QStringLiteral("color: blue; text-decoration: underline;");

QLabel* MakeLink(const QString& caption, QWidget* parent)
{
    auto* link = new QLabel(caption, parent);
    link->setStyleSheet(kLinkStyle);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

// QLabel has no clicked signal, so the links treat a left button release seen by the event filter
// as a click.
bool IsClick(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease
           && static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

void ShowMenuAt(QMenu* menu, QWidget* widget, const QPoint& pos)
{
    menu->popup(widget->mapToGlobal(pos));
}

// A table whose current row is brought into view with its mark: a line
// wider than the window does not push the marks out of sight.
class TMarkedRowsTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        QTableWidget::scrollTo(index.sibling(index.row(), 0), hint);
    }
};

const QString kHideMarked = QStringLiteral("Спрятать отмеченные");
const QString kShowAll = QStringLiteral("Показать все");

} // namespace

void CopyTextToClipboard(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

TFrmErrorListCustom::TFrmErrorListCustom(QWidget* parent) : QFrame(parent)
{
    resize(kFrameWidth, kFrameHeight);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    lbCopy = MakeLink(QStringLiteral("Копировать"), Panel2);
    lbCopy->setObjectName(QStringLiteral("lbCopy"));
    lbCopy->installEventFilter(this);
    auto* strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(4, 2, 4, 2);
    // The stretch pushes the copy link to the right end of the strip and leaves the left end free
    // for a derived frame's link.
    strip->addStretch();
    strip->addWidget(lbCopy);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* list = new QVBoxLayout(Panel1);
    list->setContentsMargins(2, 2, 2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2);
    // The stretch factor gives all extra height to the list, and the strip above keeps its own.
    layout->addWidget(Panel1, 1);

    pmList = new QMenu(this);
    // Created here but not yet in the menu: each derived frame adds it where it belongs among its
    // own entries.
    miCopy = new QAction(QStringLiteral("Копировать"), this);
    connect(miCopy, &QAction::triggered, this, [this] { CopyErrors(false); });
}

void TFrmErrorListCustom::BeginAddErrors(const QString& ErrorListCode)
{
    FErrorListCode = ErrorListCode;
}

// Nothing to do by default, as the plain list has added its lines already.
void TFrmErrorListCustom::EndAddErrors()
{
}

void TFrmErrorListCustom::Clear()
{
}

// By default there is nothing to keep; the grid overrides this for its marks.
void TFrmErrorListCustom::CloseList()
{
}

void TFrmErrorListCustom::CopyErrors(bool Flash)
{
    if (Flash) {
        lbCopy->setStyleSheet(kFlashStyle);
        // The label is the timer's context object, so if it is destroyed within the 200 ms the
        // lambda does not run.
        QTimer::singleShot(kCopyFlashMs, lbCopy, [link = lbCopy] { link->setStyleSheet(kLinkStyle); });
    }
    CopyTextToClipboard(GetErrorsText());
}

// Clicks and keys pass their index here unchecked; -1 and an unset callback are both ignored.
void TFrmErrorListCustom::SelectError(int index)
{
    if (index >= 0 && OnErrorSelect)
        OnErrorSelect(this, index);
}

bool TFrmErrorListCustom::IsChoosingKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Key_Return is the main Enter key and Key_Enter the one on the keypad.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool TFrmErrorListCustom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbCopy && IsClick(event)) {
        CopyErrors(true);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

TfrmErrorList::TfrmErrorList(QWidget* parent) : TFrmErrorListCustom(parent)
{
    setObjectName(QStringLiteral("frmErrorList"));
    lbErrorList = new QListWidget(Panel1);
    lbErrorList->setObjectName(QStringLiteral("lbErrorList"));
    lbErrorList->setContextMenuPolicy(Qt::CustomContextMenu);
    Panel1->layout()->addWidget(lbErrorList);
    pmList->addAction(miCopy);
    connect(lbErrorList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowMenuAt(pmList, lbErrorList, pos); });
    connect(lbErrorList, &QListWidget::itemClicked, this, [this] { SelectError(GetSelectedErrorIndex()); });
    lbErrorList->installEventFilter(this);
}

QString TfrmErrorList::GetErrorsText() const
{
    QStringList lines;
    for (int i = 0; i < lbErrorList->count(); ++i)
        lines << lbErrorList->item(i)->text();
    return lines.join(QLatin1Char('\n'));
}

int TfrmErrorList::GetSelectedErrorIndex() const
{
    const QListWidgetItem* item = lbErrorList->currentItem();
    // The current item can be unselected, for example after a Ctrl+click on it, and then counts as
    // no choice.
    return item && item->isSelected() ? lbErrorList->row(item) : -1;
}

void TfrmErrorList::AddError(const QString& ErrorText)
{
    lbErrorList->addItem(ErrorText);
}

void TfrmErrorList::Clear()
{
    lbErrorList->clear();
}

bool TfrmErrorList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbErrorList && IsChoosingKey(event)) {
        SelectError(GetSelectedErrorIndex());
        return true;
    }
    return TFrmErrorListCustom::eventFilter(watched, event);
}

TfrmErrorListGrid::TfrmErrorListGrid(QWidget* parent) : TFrmErrorListCustom(parent)
{
    setObjectName(QStringLiteral("frmErrorListGrid"));
    // Column 0 holds the mark and column 1 the text; the click handler and ShowMark rely on this
    // order.
    grErrorList = new TMarkedRowsTable(0, 2, Panel1);
    grErrorList->setObjectName(QStringLiteral("grErrorList"));
    grErrorList->setHorizontalHeaderLabels({QStringLiteral("Обработано"), QStringLiteral("Ошибка")});
    grErrorList->horizontalHeader()->hide();
    grErrorList->verticalHeader()->hide();
    grErrorList->setShowGrid(false);
    grErrorList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grErrorList->setSelectionMode(QAbstractItemView::SingleSelection);
    grErrorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grErrorList->setFrameShape(QFrame::NoFrame);
    grErrorList->setContextMenuPolicy(Qt::CustomContextMenu);
    Panel1->layout()->addWidget(grErrorList);

    lbHideShowMark = MakeLink(kHideMarked, Panel2);
    lbHideShowMark->setObjectName(QStringLiteral("lbHideShowMark"));
    lbHideShowMark->installEventFilter(this);
    // Position 0 lies before the base frame's stretch, so this link sits at the left end, opposite
    // the copy link.
    static_cast<QHBoxLayout*>(Panel2->layout())->insertWidget(0, lbHideShowMark);

    miHideShowMark = new QAction(kHideMarked, this);
    miMarkAll = new QAction(QStringLiteral("Отметить все"), this);
    N2 = new QAction(QStringLiteral("Снять отметку у всех"), this);
    pmList->addAction(miHideShowMark);
    pmList->addSeparator();
    pmList->addAction(miMarkAll);
    pmList->addAction(N2);
    pmList->addSeparator();
    pmList->addAction(miCopy);
    connect(miHideShowMark, &QAction::triggered, this, [this] { SetHideMarked(!FRows.HideMarked()); });
    connect(miMarkAll, &QAction::triggered, this, [this] { SetAllMarks(true); });
    connect(N2, &QAction::triggered, this, [this] { SetAllMarks(false); });
    connect(grErrorList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowMenuAt(pmList, grErrorList, pos); });
    // A click on the mark column only toggles the mark; a click on the text chooses the line.
    connect(grErrorList, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            ToggleMark(row);
        else
            SelectError(GetSelectedErrorIndex());
    });
    grErrorList->installEventFilter(this);
}

QString TfrmErrorListGrid::GetErrorsText() const
{
    // The text comes from FRows rather than the table, so what is copied follows the rows'
    // visibility there.
    return FRows.VisibleText();
}

// Returns the index stored in the row, not the table row number, so table row N must stay in step
// with Rows()[N]. A hidden row can still be the current one and gives -1.
int TfrmErrorListGrid::GetSelectedErrorIndex() const
{
    const int row = grErrorList->currentRow();
    if (row < 0 || row >= int(FRows.Rows().size()) || grErrorList->isRowHidden(row))
        return -1;
    return FRows.Rows()[size_t(row)].index;
}

void TfrmErrorListGrid::BeginAddErrors(const QString& ErrorListCode)
{
    TFrmErrorListCustom::BeginAddErrors(ErrorListCode);
    FRows.BeginAdd(ErrorListCode);
}

// Only FRows changes here; the table shows the line after EndAddErrors.
void TfrmErrorListGrid::AddError(const QString& ErrorText)
{
    FRows.Add(ErrorText);
}

void TfrmErrorListGrid::EndAddErrors()
{
    FRows.EndAdd();
    // The row count has to be set first, because setItem needs an existing row. The table owns the
    // items and deletes those it replaces.
    grErrorList->setRowCount(int(FRows.Rows().size()));
    for (int row = 0; row < grErrorList->rowCount(); ++row) {
        auto* mark = new QTableWidgetItem;
        // Without ItemIsUserCheckable Qt does not flip the check box itself. Only ToggleMark
        // changes it, otherwise one click would toggle twice and the box would disagree with
        // FRows.
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grErrorList->setItem(row, 0, mark);
        auto* text = new QTableWidgetItem(FRows.Rows()[size_t(row)].text);
        text->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grErrorList->setItem(row, 1, text);
        ShowMark(row);
    }
    grErrorList->resizeColumnToContents(0);
    grErrorList->resizeColumnToContents(1);
    // Leaves 10 pixels of room beyond the longest text.
    grErrorList->setColumnWidth(1, grErrorList->columnWidth(1) + 10);
    // Each new filling starts with all lines shown, and this also resets the captions of the link
    // and the menu entry.
    SetHideMarked(false);
}

void TfrmErrorListGrid::Clear()
{
    // Must come before FRows.Clear, which would leave no marks to keep.
    CloseList();
    FRows.Clear();
    grErrorList->setRowCount(0);
}

void TfrmErrorListGrid::CloseList()
{
    FRows.Close();
}

void TfrmErrorListGrid::ShowMark(int row)
{
    if (QTableWidgetItem* item = grErrorList->item(row, 0))
        item->setCheckState(FRows.IsMarked(row) ? Qt::Checked : Qt::Unchecked);
}

// Rows are hidden, not removed, so table row numbers go on matching FRows.
void TfrmErrorListGrid::ShowRows()
{
    for (int row = 0; row < grErrorList->rowCount(); ++row) {
        ShowMark(row);
        grErrorList->setRowHidden(row, !FRows.IsVisible(row));
    }
}

void TfrmErrorListGrid::ToggleMark(int row)
{
    if (row < 0 || row >= int(FRows.Rows().size()))
        return;
    // FRows changes first, since ShowRows takes both check state and visibility from it. While
    // marked lines are hidden, a line marked here can disappear at once.
    FRows.Toggle(row);
    ShowRows();
    grErrorList->setCurrentCell(row, 0);
}

// Marks every line in one step, with painting off until the table is consistent again, and puts
// the current cell back on the row it had.
void TfrmErrorListGrid::SetAllMarks(bool marked)
{
    const int current = grErrorList->currentRow();
    grErrorList->setUpdatesEnabled(false);
    FRows.SetAll(marked);
    ShowRows();
    // The current row is -1 when no line was current, and then none is made current.
    if (current >= 0)
        grErrorList->setCurrentCell(current, grErrorList->currentColumn());
    grErrorList->setUpdatesEnabled(true);
}

void TfrmErrorListGrid::SetHideMarked(bool hide)
{
    FRows.SetHideMarked(hide);
    // The caption names what the next click will do, not the present state: "Показать все" stands
    // there while marked lines are hidden.
    const QString caption = hide ? kShowAll : kHideMarked;
    lbHideShowMark->setText(caption);
    miHideShowMark->setText(caption);
    ShowRows();
}

bool TfrmErrorListGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbHideShowMark && IsClick(event)) {
        SetHideMarked(!FRows.HideMarked());
        return true;
    }
    // The key is consumed even when the list is empty, so it does not reach the table's own
    // handling.
    if (watched == grErrorList && IsChoosingKey(event)) {
        if (!FRows.Rows().empty())
            SelectError(GetSelectedErrorIndex());
        return true;
    }
    return TFrmErrorListCustom::eventFilter(watched, event);
}
