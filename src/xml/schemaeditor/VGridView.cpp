/*
 * Shows a grid of rows as a Qt tree, with captions in column 0 and values in the columns after it,
 * and lets the user edit them. Each tree item carries a pointer to its grid row, and texts,
 * colours, visibility and expansion are copied from the rows on each refresh. An edit passes from
 * the delegate's widget to the view's commit step, which validates the text, writes it through the
 * row's mapping and refreshes the tree. With a table attached and the multi-record layout on, each
 * value column is one record, and selecting a cell makes its record current. A nested table opens
 * in a modal popup holding another view of the same class, which can be moved into its own window
 * and back.
 */
#include "xml/schemaeditor/VGridView.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/MemDataSetModel.h"
#include "xml/schemaeditor/DataSetEditor.h"
#include "xml/schemaeditor/ValueEditors.h"
#include "xml/schemaeditor/XsdViewFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The item data role that holds the address of the TVGridRow as an integer. It is set on column 0
// alone, so readers must go there whichever column they start from.
constexpr int RowRole = Qt::UserRole + 1;

// Finds the description by a linear search in which the first match wins. A value that is not in
// the list is returned as it stands, so it stays visible instead of turning into an empty cell.
QString ItemDescription(const TEditProperties& props, const QString& value)
{
    for (const TListItem& item : props.Items)
        if (item.Value == value)
            return item.Description;
    return value;
}

// The value as the row edits it: a decimal with the workstation's separator, anything else as XML text.
QString EditText(const TVGridRow& row)
{
    // The field is read through ValueMapping, which an editor may override, so it need not be the
    // mapping the row was made for. A decimal row whose mapping has no field falls through to the
    // XML text.
    TDataMapping* mapping = row.Editor->ValueMapping();
    if (dynamic_cast<const TDecimalEditor*>(row.Editor) && mapping->Field())
        return mapping->Field()->AsString();
    return mapping->AsString();
}

// The grid's lines between rows and cells.
const QColor GridLineColour(170, 120, 89);
constexpr int RecordColumnWidth = 200;

// The header of a category or choice row: in the explorer look a band fading
// from the style's colour into the grid's base, in the classic look the plain colour.
QBrush HeaderBrush(const QColor& colour, bool explorer, const QPalette& palette)
{
    // An empty brush leaves the cell with the widget's own background, which is how a style
    // without a colour of its own is drawn.
    if (!colour.isValid())
        return QBrush();
    if (!explorer)
        return QBrush(colour);
    QLinearGradient band(0, 0, 1, 0);
    // In object mode the coordinates 0 to 1 span the painted area, so the fade stretches with the
    // cell instead of ending after one pixel.
    band.setCoordinateMode(QGradient::ObjectMode);
    band.setColorAt(0, colour);
    band.setColorAt(1, palette.color(QPalette::Base));
    return QBrush(band);
}

// Tells whether the row's editor refuses to open its list at the moment. Editors other than a
// choice or an enumeration have no say here and are not refused.
bool ListRefused(const TVGridRow& row)
{
    if (auto* choice = dynamic_cast<const TChoiceEditor*>(row.Editor))
        return !choice->CanOpenList();
    if (auto* enumeration = dynamic_cast<const TEnumEditor*>(row.Editor))
        return !enumeration->CanOpenList();
    return false;
}

// The editors of the value column, from the row's edit properties.
class TVGridDelegate : public QStyledItemDelegate
{
public:
    explicit TVGridDelegate(TVGridView* view) : QStyledItemDelegate(view), FView(view) {}

    // Works for an index in any column, since it steps to column 0 of the same row, where the
    // pointer is stored. An item without the pointer gives nullptr.
    static TVGridRow* RowAt(const QModelIndex& index)
    {
        return reinterpret_cast<TVGridRow*>(index.siblingAtColumn(0).data(RowRole).value<quintptr>());
    }

    // Returning nullptr makes Qt open no editor, so every refusal below simply leaves the cell as
    // it is. Although const, the method can change the current record and refresh the view through
    // MoveToColumn.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        TVGridRow* row = RowAt(index);
        if (index.column() < 1)
            return nullptr;
        // Only the current record is edited: a cell of another record makes its record the current one.
        FView->MoveToColumn(index.column());
        // The move can fail, for instance when leaving the current record throws. If column 3
        // (record 2) is clicked and record 0 stays current, 2 differs from 0 and no editor opens,
        // so the text cannot land in the wrong record. In the single-record layout both calls give
        // the current record.
        if (FView->RecordOfColumn(index.column()) != FView->RecordOfColumn(0))
            return nullptr;
        if (!row || !row->Editor || !row->HasValueCell() || row->Properties.ReadOnly)
            return nullptr;
        const TEditProperties& props = row->Properties;
        switch (props.Kind) {
        case TEditKind::ImageCombo: {
            if (ListRefused(*row))
                return nullptr;
            auto* combo = new QComboBox(parent);
            for (const TListItem& item : props.Items)
                combo->addItem(item.Description, item.Value);
            return combo;
        }
        case TEditKind::Lookup: {
            // The cast is unchecked: a row with the Lookup kind must have a THrefLookupEditor as
            // its editor.
            auto* lookup = static_cast<THrefLookupEditor*>(row->Editor);
            if (!lookup->OpenList())
                return nullptr;
            auto* combo = new QComboBox(parent);
            combo->setMinimumWidth(500);
            TMemDataSet* list = lookup->LookupList()->DataSet();
            // The field positions are looked up once, before the loop over the records. A record
            // with ID 7 and caption Main is shown as "7  Main", while the item's data is the bare
            // 7, which is what setModelData commits.
            const int id = list->FieldByName(QStringLiteral("ID"))->Index();
            const int caption = list->FieldByName(QStringLiteral("Caption"))->Index();
            for (int i = 0; i < list->RecordCount(); ++i)
                combo->addItem(list->ValueAt(i, id).toString() + QStringLiteral("  ") + list->ValueAt(i, caption).toString(),
                               list->ValueAt(i, id));
            return combo;
        }
        case TEditKind::CheckBox:
            return new QCheckBox(parent);
        case TEditKind::Date:
            return new QDateEdit(parent);
        case TEditKind::DateTime:
            return new QDateTimeEdit(parent);
        case TEditKind::Time:
        case TEditKind::HourMinuteTime: {
            auto* edit = new QTimeEdit(parent);
            edit->setDisplayFormat(props.Kind == TEditKind::Time ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
            return edit;
        }
        // A nested table has no in-cell editor; the double-click handler set up in the constructor
        // opens it in a popup.
        case TEditKind::PopupTable:
            return nullptr;
        case TEditKind::Mask:
        case TEditKind::Text: {
            auto* edit = new QLineEdit(parent);
            // The mask is a regular expression which the whole text must match. The line edit is
            // the validator's parent and so deletes it.
            if (!props.Mask.isEmpty())
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(props.Mask), edit));
            // A length of zero or less means no limit of the row's own, so the widget's default
            // stays.
            if (props.MaxLength > 0)
                edit->setMaxLength(props.MaxLength);
            return edit;
        }
        }
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        TVGridRow* row = RowAt(index);
        const QString value = EditText(*row);
        // The order of the casts matters: QTimeEdit and QDateEdit both derive from QDateTimeEdit
        // and must be tested before it. A value missing from a combo gives index -1, so nothing is
        // selected. A date takes the first ten characters, so "2024-05-17T08:30:00" is read as
        // "2024-05-17". Empty dates open on the current day.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findData(value));
        else if (auto* check = qobject_cast<QCheckBox*>(editor))
            check->setChecked(value == CheckBoxValue(true));
        else if (auto* time = qobject_cast<QTimeEdit*>(editor))
            time->setTime(QTime::fromString(value, Qt::ISODate));
        else if (auto* date = qobject_cast<QDateEdit*>(editor))
            date->setDate(value.isEmpty() ? QDate::currentDate() : QDate::fromString(value.left(10), Qt::ISODate));
        else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(editor))
            dateTime->setDateTime(value.isEmpty() ? QDateTime::currentDateTime() : QDateTime::fromString(value, Qt::ISODate));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(value);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        TVGridRow* row = RowAt(index);
        QString text;
        // The same cast order as in setEditorData applies. A combo with nothing selected yields
        // empty text, which CommitText treats as clearing the value. Times are written with
        // seconds even if the editor shows hours and minutes, so 08:30 becomes "08:30:00".
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentData().toString();
        else if (auto* check = qobject_cast<QCheckBox*>(editor))
            text = CheckBoxValue(check->isChecked());
        else if (auto* time = qobject_cast<QTimeEdit*>(editor))
            text = time->time().toString(QStringLiteral("HH:mm:ss"));
        else if (auto* date = qobject_cast<QDateEdit*>(editor))
            text = date->date().toString(Qt::ISODate);
        else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(editor))
            text = dateTime->dateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        // The item model passed in is not written to: the cell gets its new text from the Refresh
        // inside CommitText. If the value is refused, CommitText shows the warning and the cell
        // keeps its old text.
        FView->CommitText(*row, text);
    }

private:
    TVGridView* FView;
};

// The short sign on a navigator button; its hint names it.
QString NavigatorGlyph(TNavButton button)
{
    switch (button) {
    case TNavButton::First: return QStringLiteral("|◀");
    case TNavButton::Prior: return QStringLiteral("◀");
    case TNavButton::Next: return QStringLiteral("▶");
    case TNavButton::Last: return QStringLiteral("▶|");
    case TNavButton::Append: return QStringLiteral("+");
    case TNavButton::Delete: return QStringLiteral("−");
    case TNavButton::Edit: return QStringLiteral("▲");
    case TNavButton::Post: return QStringLiteral("✔");
    }
    return QString();
}

// The window a detached table lives in; closing it gives the table back.
class TDetachedWindow : public QWidget
{
public:
    // The Window flag makes this a top-level window although it has an owner. It deletes itself
    // and its children on closing, so a widget that must survive has to be moved out in OnClose.
    explicit TDetachedWindow(QWidget* owner) : QWidget(owner, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose); }
    std::function<void()> OnClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The handler runs before the close is completed, while the window's children still exist
        // and can be given another parent.
        if (OnClose)
            OnClose();
        QWidget::closeEvent(event);
    }
};

} // namespace

// Gives the background and text colours of a style. An invalid QColor in either place means that
// the style does not set it, so callers must test isValid before painting; None leaves both unset.
TStyleColours StyleColours(TRowStyle style, const QPalette& palette)
{
    switch (style) {
    case TRowStyle::Required:
        return {QColor(0, 255, 255), QColor()};
    case TRowStyle::Requiable:
        return {QColor(192, 255, 255), QColor()};
    case TRowStyle::ChildHeader:
        return {QColor(240, 251, 255), QColor()};
    case TRowStyle::Category:
        return {palette.color(QPalette::Inactive, QPalette::Window), QColor()};
    case TRowStyle::RequiredCategory:
        return {palette.color(QPalette::Active, QPalette::Highlight).lighter(160),
                palette.color(QPalette::Active, QPalette::WindowText)};
    case TRowStyle::ReadOnly:
        return {palette.color(QPalette::Button), palette.color(QPalette::Text)};
    case TRowStyle::Disabled:
        return {palette.color(QPalette::Mid), QColor()};
    case TRowStyle::Standard:
        return {palette.color(QPalette::Base), palette.color(QPalette::Text)};
    case TRowStyle::None:
        break;
    }
    return {};
}

// The table is the editor whose records the grid shows, or nullptr for a grid without records. The
// final Rebuild fills the tree, so the grid's rows should exist by then.
TVGridView::TVGridView(TXsdViewFrame& frame, TVGrid& grid, TDataSetEditor* table, QWidget* parent)
    : QTreeWidget(parent), FFrame(frame), FGrid(grid), FTable(table)
{
    setColumnCount(2);
    setHeaderHidden(true);
    header()->resizeSection(0, 309);
    header()->setMinimumSectionSize(100);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new TVGridDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowMenu(at); });
    // createEditor returns nullptr for nested tables, so the double click that would start editing
    // opens the popup here instead.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (TVGridRow* row = RowOf(item); row && row->Properties.Kind == TEditKind::PopupTable)
            OpenTable(*row);
    });
    // Covers moves by mouse and keyboard alike. When the current cell goes away, as on clear, the
    // index is invalid and its column is -1, which MoveToColumn ignores.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { MoveToColumn(current.column()); });
    // The state is stored in the row because Refresh applies row->Expanded to each item; without
    // this, the next refresh would undo what the user opened or closed.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (TVGridRow* row = RowOf(item))
            row->Expanded = true;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (TVGridRow* row = RowOf(item))
            row->Expanded = false;
    });
    Rebuild();
}

// Makes all items anew. It is needed whenever rows are added or removed, because items hold plain
// pointers to rows and Refresh follows them without a check. For changed values or styles Refresh
// alone is enough.
void TVGridView::Rebuild()
{
    clear();
    AddItems(FGrid.Root(), nullptr);
    Refresh();
}

// Adds the children of the row recursively, in grid order. The row passed in gets no item itself,
// so the grid's root stays invisible and its children become top-level items when the parent is
// nullptr.
void TVGridView::AddItems(TVGridRow* row, QTreeWidgetItem* parent)
{
    for (int i = 0; i < row->Count(); ++i) {
        TVGridRow* child = row->RowAt(i);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setData(0, RowRole, QVariant::fromValue(quintptr(child)));
        // Item flags hold for the whole line, caption included, which is why createEditor also
        // turns down column 0.
        if (child->HasValueCell())
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        // Image 1 of the header images marks the rows of repeated elements.
        if (child->ImageIndex == 1)
            item->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogListView));
        AddItems(child, item);
    }
}

TVGridRow* TVGridView::RowOf(const QTreeWidgetItem* item) const
{
    return item ? reinterpret_cast<TVGridRow*>(item->data(0, RowRole).value<quintptr>()) : nullptr;
}

// Walks the whole tree, hidden items included, and gives nullptr when no item stands for the row.
// The const_cast is there because the iterator takes a non-const widget.
QTreeWidgetItem* TVGridView::ItemOf(const TVGridRow* row) const
{
    for (QTreeWidgetItemIterator it(const_cast<TVGridView*>(this)); *it; ++it)
        if (RowOf(*it) == row)
            return *it;
    return nullptr;
}

// The text of the current record, read through the row's editor. A nested table gives its own
// summary, and a list row shows the description in place of the stored value.
QString TVGridView::ValueText(const TVGridRow& row)
{
    if (!row.Editor || !row.HasValueCell())
        return QString();
    if (auto* table = dynamic_cast<const TDataSetEditor*>(row.Editor))
        return table->RowText();
    const QString value = EditText(row);
    if (row.Properties.Kind == TEditKind::ImageCombo)
        return ItemDescription(row.Properties, value);
    return value;
}

// The number of value columns, at least one even for an empty table. With three records and a
// fourth being inserted the result is 4.
int TVGridView::RecordColumns() const
{
    if (!FGrid.MultiRecord || !FTable)
        return 1;
    TMemDataSet* records = FTable->DataSet();
    // A record being appended has a column of its own after the others.
    const int count = records->RecordCount() + (records->State() == TMemDataSetState::Insert ? 1 : 0);
    return std::max(1, count);
}

// Value columns start at 1 and records at 0, so column 3 shows record 2. Column 0 stands for the
// current record, and callers pass 0 to ask for it. Without a table the answer is 0.
int TVGridView::RecordOfColumn(int column) const
{
    const int current = FTable ? FTable->DataSet()->RecNo() : 0;
    if (!FGrid.MultiRecord || !FTable || column < 1)
        return current;
    return column - 1;
}

void TVGridView::MoveToColumn(int column)
{
    if (!FTable || !FGrid.MultiRecord || column < 1)
        return;
    TMemDataSet* records = FTable->DataSet();
    const int record = RecordOfColumn(column);
    // Nothing is done if the record is already current. The extra column of a record being
    // inserted lies at RecordCount, past the stored records, so it is no target either.
    if (record == records->RecNo() || record >= records->RecordCount())
        return;
    try {
        // This must come before SetRecNo: if the current record cannot be left, the exception
        // skips the move and the user sees the warning. The refresh and OnRecordMoved below run in
        // both cases.
        records->CheckBrowseMode();
        records->SetRecNo(record);
    } catch (const Exception& e) {
        MsgWarning(e.message());
    }
    Refresh();
    if (OnRecordMoved)
        OnRecordMoved();
}

// The text of a record that need not be the current one. It reads the stored value by record
// number, so the data set's position does not change while the other columns are painted.
QString TVGridView::RecordText(const TVGridRow& row, int record) const
{
    // A nested table's record count is known only for the current record.
    if (!FTable || !row.Editor || !row.HasValueCell() || dynamic_cast<const TDataSetEditor*>(row.Editor))
        return QString();
    const TMemField* field = row.Editor->ValueMapping()->Field();
    // The record number has a meaning in this table's data set alone, so a field from another one
    // gives an empty cell.
    if (!field || field->DataSet() != FTable->DataSet())
        return QString();
    const QVariant value = FTable->DataSet()->ValueAt(record, field->Index());
    if (!value.isValid() || value.isNull())
        return QString();
    QString text;
    // Dates and times are put into the XML form by hand, since the mapping's own text is available
    // for the current record only.
    switch (row.Properties.Kind) {
    case TEditKind::Date:
        text = value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case TEditKind::Time:
    case TEditKind::HourMinuteTime:
        text = value.toDateTime().time().toString(QStringLiteral("hh:mm:ss"));
        break;
    case TEditKind::DateTime:
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
        break;
    default:
        text = value.toString();
        break;
    }
    if (row.Properties.Kind == TEditKind::ImageCombo)
        return ItemDescription(row.Properties, text);
    return text;
}

void TVGridView::Refresh()
{
    const QPalette& colours = palette();
    const int records = RecordColumns();
    // Widths are reset only when the number of columns changes, so columns the user has resized
    // keep their width over ordinary refreshes. Three records need four columns, the first being
    // for captions.
    if (columnCount() != records + 1) {
        setColumnCount(records + 1);
        for (int column = 1; column <= records; ++column)
            header()->resizeSection(column, RecordColumnWidth);
    }
    const bool explorer = FGrid.CategoryExplorerStyle;
    const int current = RecordOfColumn(0);
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem* item = *it;
        TVGridRow* row = RowOf(item);
        item->setText(0, row->Caption);
        // A nested table on a deselected alternative cannot be reached.
        auto* nested = dynamic_cast<TDataSetEditor*>(row->Editor);
        item->setHidden(!row->Visible);
        item->setDisabled(FTable && nested && nested->TableHidden());
        item->setExpanded(row->Expanded);
        // The explorer look draws a plain category as one band over the whole row.
        item->setFirstColumnSpanned(explorer && row->Kind == TRowKind::Category);
        const TStyleColours header = StyleColours(row->HeaderStyle, colours);
        item->setBackground(0, HeaderBrush(header.Background, explorer && row->Kind != TRowKind::Editor, colours));
        for (int column = 1; column <= records; ++column) {
            const int record = RecordOfColumn(column);
            // The current record goes through the editor, which also knows nested tables and the
            // decimal separator; the others are read straight from the data set.
            item->setText(column, record == current ? ValueText(*row) : RecordText(*row, record));
            const TRowStyle valueStyle = FTable ? FTable->ValueStyle(*row, record) : row->ValueStyle;
            // A row without a value cell takes its header style here too, so its colour runs on
            // across the value columns. Empty brushes clear what an earlier refresh may have set.
            const TStyleColours value =
                StyleColours(row->HasValueCell() ? valueStyle : row->HeaderStyle, colours);
            item->setBackground(column, value.Background.isValid() ? QBrush(value.Background) : QBrush());
            item->setForeground(column, value.Text.isValid() ? QBrush(value.Text) : QBrush());
        }
        if (row->Kind != TRowKind::Editor) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
        }
    }
}

// The lines are drawn after the base class has painted the cells, or the backgrounds would cover
// them.
void TVGridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeWidget::drawRow(painter, option, index);
    painter->save();
    painter->setPen(GridLineColour);
    const QRect& area = option.rect;
    painter->drawLine(area.left(), area.bottom(), area.right(), area.bottom());
    if (!isFirstColumnSpanned(index.row(), index.parent()))
        for (int column = 1; column < columnCount(); ++column) {
            // The position already allows for scrolling. The line takes the last pixel of the
            // column before: with column 1 starting at 309 it is drawn at 308.
            const int x = header()->sectionViewportPosition(column) - 1;
            painter->drawLine(x, area.top(), x, area.bottom());
        }
    painter->restore();
}

// Writes the text to the row's value; returns true once written and false after a warning. Empty
// text skips validation, so a value can be removed whatever its format rules are.
bool TVGridView::CommitText(TVGridRow& row, const QString& text)
{
    QString value = text;
    QString error;
    if (auto* valueEditor = dynamic_cast<TValueEditor*>(row.Editor); valueEditor && !value.isEmpty()
                                                                       && !valueEditor->Validate(value, error)) {
        MsgWarning(error);
        return false;
    }
    try {
        TDataMapping* mapping = row.Editor->ValueMapping();
        // Empty text clears the field to null instead of storing an empty string. Clear acts on
        // the field directly, so a browsing data set is first put into edit state; one already
        // editing or inserting is left as it is.
        if (value.isEmpty() && mapping->Field()) {
            TMemDataSet* dataSet = mapping->Field()->DataSet();
            if (dataSet->State() == TMemDataSetState::Browse)
                dataSet->Edit();
            mapping->Field()->Clear();
        } else {
            mapping->SetAsString(value);
        }
    } catch (const Exception& e) {
        MsgWarning(e.message());
        return false;
    }
    Refresh();
    return true;
}

// Runs the nested table in a modal popup and returns when it closes. A successful
// table->OpenTable() is paired with CloseTable at the end. The popup is a local object, so its
// widgets are gone on return.
void TVGridView::OpenTable(TVGridRow& row)
{
    auto* table = dynamic_cast<TDataSetEditor*>(row.Editor);
    if (!table || !table->OpenTable())
        return;
    QDialog popup(this);
    popup.setWindowTitle(row.Caption);
    popup.resize(800, 300);
    auto* layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(0, 0, 0, 0);
    // The outer panel's text shows while the inner panel (table and navigator) is away.
    auto* away = new QLabel(table->OuterPanelText(), &popup);
    away->setAlignment(Qt::AlignCenter);
    away->hide();
    layout->addWidget(away, 1);
    auto* inner = new QWidget(&popup);
    layout->addWidget(inner, 1);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TVGridView(FFrame, *table->Table(), table, inner);
    innerLayout->addWidget(grid, 1);
    auto* navigator = new QHBoxLayout;
    auto* info = new QLabel(inner);
    auto refresh = [=] {
        grid->Refresh();
        info->setText(table->NavigatorInfo());
    };
    // MoveToColumn has already refreshed the grid when it calls this, so just the navigator text
    // is updated.
    grid->OnRecordMoved = [=] { info->setText(table->NavigatorInfo()); };
    for (const TNavButtonInfo& button : table->NavigatorButtons()) {
        auto* tool = new QToolButton(inner);
        tool->setToolTip(button.Hint);
        tool->setText(NavigatorGlyph(button.Button));
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        navigator->addWidget(tool);
        const TNavButton which = button.Button;
        connect(tool, &QToolButton::clicked, inner, [=] {
            TMemDataSet* records = table->DataSet();
            try {
                // The moves and Post first settle a pending edit through CheckBrowseMode; if that
                // throws, the move is skipped. The refresh after the try block also runs on
                // failure, so the view shows the state the data set is really in.
                switch (which) {
                case TNavButton::First: records->CheckBrowseMode(); records->First(); break;
                case TNavButton::Prior: records->CheckBrowseMode(); records->Prior(); break;
                case TNavButton::Next: records->CheckBrowseMode(); records->Next(); break;
                case TNavButton::Last: records->CheckBrowseMode(); records->Last(); break;
                case TNavButton::Append: records->Append(); break;
                case TNavButton::Delete: records->Delete(); break;
                case TNavButton::Edit: records->Edit(); break;
                case TNavButton::Post: records->CheckBrowseMode(); break;
                }
            } catch (const Exception& e) {
                MsgWarning(e.message());
            }
            refresh();
        });
    }
    navigator->addStretch(1);
    navigator->addWidget(info);
    innerLayout->addLayout(navigator);

    // "[#]": the table moves into a window of its own until that window closes.
    QPointer<TDetachedWindow> window;
    auto* detach = new QToolButton(&popup);
    detach->setText(QStringLiteral("[#]"));
    navigator->addWidget(detach);
    // Capturing the local variables by reference works because the button can be clicked only
    // while popup.exec() below is running.
    connect(detach, &QToolButton::clicked, &popup, [&, table, inner, away, layout, refresh] {
        if (window || !table->DetachGrid())
            return;
        // As a child of the popup the window stays usable although the popup is modal.
        window = new TDetachedWindow(&popup);
        window->setWindowTitle(table->WindowCaption());
        window->resize(800, 600);
        auto* windowLayout = new QVBoxLayout(window);
        windowLayout->setContentsMargins(0, 0, 0, 0);
        windowLayout->addWidget(inner);
        away->show();
        // Adding the inner panel to the popup's layout takes it out of the closing window, which
        // would otherwise delete it along with itself.
        window->OnClose = [table, inner, away, layout, refresh] {
            table->CloseDetached();
            layout->addWidget(inner, 1);
            away->hide();
            refresh();
        };
        refresh();
        window->show();
    });
    refresh();
    popup.exec();
    // If the popup is closed first, the window is closed here, so its handler returns the panel
    // and calls CloseDetached before CloseTable.
    if (window)
        window->close();
    table->CloseTable();
    Refresh();
}

// Shows the ID records in a window that does not block the grid. It is built on the first call and
// reused later; the view owns it.
QWidget* TVGridView::ShowIDList()
{
    if (!FIDForm) {
        FIDForm = new QWidget(this, Qt::Window);
        FIDForm->setWindowTitle(QStringLiteral("Список ID"));
        FIDForm->resize(800, 640);
        auto* layout = new QVBoxLayout(FIDForm);
        auto* view = new QTableView(FIDForm);
        view->setModel(new TMemDataSetModel(FFrame.Mapping()->IDDS(), view));
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->horizontalHeader()->setDefaultSectionSize(80);
        layout->addWidget(view);
    }
    FIDForm->show();
    return FIDForm;
}

void TVGridView::ShowMenu(const QPoint& at)
{
    QMenu menu(this);
    for (const TXsdViewFrame::TMenuItem& item : TXsdViewFrame::MenuItems()) {
        if (item.Name.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        // The name travels with the action and decides what is run, so captions can change freely.
        // It must match one of the names compared below, or choosing the item does nothing of its
        // own.
        QAction* action = menu.addAction(item.Caption);
        action->setObjectName(item.Name);
    }
    QAction* chosen = menu.exec(viewport()->mapToGlobal(at));
    if (!chosen)
        return;
    const QString name = chosen->objectName();
    // This is nullptr when the tree has no current item, and it is passed on as such to the
    // handlers that take a row.
    const TVGridRow* focused = RowOf(currentItem());
    if (name == QLatin1String("SingleRecordItem"))
        FFrame.SingleRecordItemClick(FGrid);
    else if (name == QLatin1String("MultipleRecordsItem"))
        FFrame.MultipleRecordsItemClick(FGrid);
    else if (name == QLatin1String("FullExpandItem"))
        FFrame.FullExpandItemClick(FGrid);
    else if (name == QLatin1String("FullCollapseItem"))
        FFrame.FullCollapseItemClick(FGrid);
    else if (name == QLatin1String("DotNetStyleItem"))
        FFrame.DotNetStyleItemClick(FGrid);
    else if (name == QLatin1String("ClassicStyleItem"))
        FFrame.ClassicStyleItemClick(FGrid);
    else if (name == QLatin1String("InfoItem"))
        FFrame.InfoItemClick(focused);
    else if (name == QLatin1String("XMLItem"))
        FFrame.XMLItemClick();
    else if (name == QLatin1String("ClearItem"))
        FFrame.ClearItemClick(focused);
    else if (name == QLatin1String("IDListItem"))
        ShowIDList();
    // The handlers are given the grid and not this view, so its settings are read again here.
    // Cutting text with an ellipsis and wrapping it exclude each other, and Refresh adapts the
    // columns and the look.
    setWordWrap(!FGrid.CellEndEllipsis);
    Refresh();
}
