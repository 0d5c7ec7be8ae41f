/*
 * Runs an editable list of rows: a grid with add, edit and delete buttons over one dataset, and a
 * check of the rows and their number. A click goes through RunCommand to its command, which adds
 * or deletes a row itself and leaves the editing to EditItem and an item editor made by
 * FEditDialogClass. The check walks the same dataset with a single editor,
 * EditDialogForSyntaxCheck, made before the walk and released after it. FIndexList hands the
 * current row's key to lists inside the editor. Checking needs FEditDialogClass set; adding and
 * editing need FIndexList.
 */
#include "directories/requisites/CustomList.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSetModel.h"
#include "core/data/IndexList.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/text/FormatText.h"
#include "core/text/StrUtils.h"
#include "coreui/ControlUtils.h"
#include "coreui/ZeltStartup.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/ListButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kDeleteQuestion = QStringLiteral("Вы уверены, что хотите удалить строку?");
const QString kMinEntriesText = QStringLiteral("Необходимо указать как минимум %d элемент%s списка");
const QString kMaxEntriesText = QStringLiteral("Допускается указать максимум %d элемент%s списка");

// Cells drawn without the focus rectangle: the whole row shows where the list stands.
class TNoFocusRectDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

// The text of a broken limit: the owner's text with its placeholders filled
// (limitName naming the limit's own one) on a copy, the stored one keeping
// its placeholders for the next check; or the default text.
QString EntriesText(const QString& custom, const QString& limitName, const QString& defaultText, int limit,
                    int count)
{
    // Only the default texts go through FormatText, with the limit and its ending in that order.
    // An owner's text uses named placeholders: "%CurEntries/%MaxEntries" with 5 rows and a limit
    // of 3 becomes "5/3".
    if (custom.isEmpty())
        return FormatText(defaultText, {limit, PluralEnding(limit)});
    QString text = custom;
    text.replace(limitName, QString::number(limit));
    text.replace(QStringLiteral("%CurEntries"), QString::number(count));
    text.replace(QStringLiteral("%NumeralSuffix"), PluralEnding(limit));
    return text;
}

// The row count of a dataset that may be missing or closed.
int RowCount(const TDataSet* dataSet)
{
    return dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
}

} // namespace

QString MinEntriesViolatedText(const QString& templateText, int minEntries, int curEntries)
{
    return EntriesText(templateText, QStringLiteral("%MinEntries"), kMinEntriesText, minEntries, curEntries);
}

QString MaxEntriesViolatedText(const QString& templateText, int maxEntries, int curEntries)
{
    return EntriesText(templateText, QStringLiteral("%MaxEntries"), kMaxEntriesText, maxEntries, curEntries);
}

// Builds the caption, grid and buttons, then connects them. The handlers come last because they
// reach the grid and buttons through the members, which have to exist by then.
TfrmCustomList::TfrmCustomList(QWidget* parent)
    : TFrameBaseTypeF(parent)
{
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    frameLayout->addWidget(Panel4);

    auto* body = new QVBoxLayout(Panel4);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    Panel6 = new QWidget(Panel4);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFixedHeight(22);
    body->addWidget(Panel6);
    auto* captionLayout = new QHBoxLayout(Panel6);
    captionLayout->setContentsMargins(4, 0, 4, 0);
    lbCaption = new QLabel(Panel6);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    lbCaption->setFont(bold);
    captionLayout->addWidget(lbCaption);

    auto* rows = new QHBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    body->addLayout(rows);
    grid = new TFiltereddxDBGrid(Panel4);
    grid->setObjectName(QStringLiteral("grid"));
    rows->addWidget(grid);
    Panel5 = new QWidget(Panel4);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedWidth(34);
    rows->addWidget(Panel5);
    auto* buttons = new QVBoxLayout(Panel5);
    buttons->setContentsMargins(3, 0, 3, 0);
    buttons->setSpacing(3);
    bt_Add = MakeListButton(Panel5, QStringLiteral("bt_Add"), QStringLiteral("Добавить"), QStyle::SP_FileDialogNewFolder);
    bt_Edit = MakeListButton(Panel5, QStringLiteral("bt_Edit"), QStringLiteral("Редактировать"),
                         QStyle::SP_FileDialogDetailedView);
    bt_Del = MakeListButton(Panel5, QStringLiteral("bt_Del"), QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    buttons->addWidget(bt_Add);
    buttons->addWidget(bt_Edit);
    buttons->addWidget(bt_Del);
    buttons->addStretch();

    // Rows are edited in the item editor only; the grid shows and selects them.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setItemDelegate(new TNoFocusRectDelegate(grid));
    grid->setTextElideMode(Qt::ElideRight);
    grid->SetShowFilterMenu(true);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setFrameShape(QFrame::StyledPanel);
    SetHeaderMinRowCount(m_headerMinRowCount);

    // Every command goes through RunCommand, so an exception is reported there and does not escape
    // into Qt's event loop.
    connect(bt_Add, &QToolButton::clicked, this, [this] { RunCommand(&TfrmCustomList::bt_AddClick); });
    connect(bt_Edit, &QToolButton::clicked, this, [this] { RunCommand(&TfrmCustomList::bt_EditClick); });
    connect(bt_Del, &QToolButton::clicked, this, [this] { RunCommand(&TfrmCustomList::bt_DelClick); });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { RunCommand(&TfrmCustomList::gridDblClick); });
    connect(grid, &TFiltereddxDBGrid::DataLinkChanged, this, &TfrmCustomList::ApplyColumns);
    // A list is usually bound before its page is laid out: the shares of the
    // width follow the grid's size until the user sizes a column himself.
    grid->installEventFilter(this);
    // Mouse presses on a header arrive at its viewport, not at the header widget, so the viewport
    // is watched as well.
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    // ApplyColumn also causes this signal when it sets widths. Only a resize with the mouse button
    // held down on the header counts as the user's own.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (m_headerPressed)
            m_userSizedColumns = true;
    });
    ds()->OnDataChange = [this] { dsDataChange(); };
    UpdateButtons();
}

TfrmCustomList::~TfrmCustomList()
{
    // The handler captures this, so it is unhooked while this part of the object still exists; a
    // data change during the base's destruction can then no longer reach it.
    ds()->OnDataChange = nullptr;
}

TDataSet* TfrmCustomList::DataSet() const
{
    return ds()->DataSet();
}

void TfrmCustomList::SetMaxEntries(int value)
{
    // Zero means no limit and a negative value bars adding altogether; CanAdd tells them apart.
    // Only the Add button depends on this value.
    FMaxEntries = value;
    bt_Add->setEnabled(CanAdd());
}

void TfrmCustomList::SetMinEntries(int value)
{
    FMinEntries = value;
    bt_Del->setEnabled(CanDelete());
}

void TfrmCustomList::SetViewOnly(bool value)
{
    // View-only carries read-only with it in both directions: switching it off also makes the list
    // editable, whatever SetReadOnly was given before.
    SetReadOnly(value);
    FViewOnly = value;
    Panel5->setVisible(!value);
    grid->setSelectionMode(value ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    if (value) {
        grid->setFrameShape(QFrame::Box);
        grid->setFrameShadow(QFrame::Plain);
    } else {
        grid->setFrameShape(QFrame::StyledPanel);
        UpdateButtons();
    }
}

void TfrmCustomList::SetLabelCaption(const QString& caption)
{
    lbCaption->setText(caption);
}

void TfrmCustomList::SetHeaderMinRowCount(int rows)
{
    m_headerMinRowCount = rows;
    QHeaderView* header = grid->horizontalHeader();
    // The height follows the header's font: 2 rows at a line spacing of 13 give 2 * 13 + 6 = 32
    // pixels.
    header->setMinimumHeight(rows * header->fontMetrics().lineSpacing() + 6);
}

bool TfrmCustomList::Empty() const
{
    const TDataSet* d = DataSet();
    return !d || !d->Active() || d->IsEmpty();
}

void TfrmCustomList::BeforeRecordSyntaxCheck()
{
}

void TfrmCustomList::UpdateButtons()
{
    bt_Add->setEnabled(CanAdd());
    bt_Edit->setEnabled(CanEdit());
    bt_Del->setEnabled(CanDelete());
}

void TfrmCustomList::SetReadOnly(bool value)
{
    FReadOnly = value;
    UpdateButtons();
}

void TfrmCustomList::FillOtherFields()
{
}

// Opens the item editor on the current row and answers true only if it was confirmed and something
// was modified. Confirming an untouched row answers false, which makes bt_AddClick remove the row
// it has just added. Without an editor class the answer is false too, though AfterChange still
// runs.
bool TfrmCustomList::EditItem()
{
    if (IsEditDisabled())
        return false;
    bool result = false;
    if (FEditDialogClass.IsSet()) {
        TDataSet& d = *DataSet();
        TfrmDirectoryItemBase* editor = FEditDialogClass.Create(this);
        // Released however the editor ends, also when a descendant put another in its place.
        struct TRelease
        {
            // A reference to the pointer, not a copy: if UpdateEditDialog swaps the editor, the
            // one in use at the end is deleted.
            TfrmDirectoryItemBase*& editor;
            ~TRelease() { delete editor; }
        } release{editor};
        // IsEditDisabled as written here has already turned a read-only list away. This step
        // matters where a descendant answers otherwise and lets a read-only row be opened for
        // viewing.
        if (ReadOnly())
            SetControlListReadOnly({editor}, true, true, true);
        UpdateEditDialog(editor);
        editor->SetDataSet(&d);
        // Taken before the editor runs, since the editor writes straight into this row; it is what
        // a cancelled edit is restored from.
        const QVariant snapshot = DataSetRowToVariant(d);
        const bool confirmed = editor->EditItem(this);
        const bool modified = editor->Modified();
        result = confirmed && modified;
        // A cancelled editor leaves the row as it found it; the fields it did not touch stay unwritten.
        if (modified && !confirmed)
            VarArrayToRecord(d, snapshot);
    }
    AfterChange();
    return result;
}

bool TfrmCustomList::IsEditDisabled()
{
    return ReadOnly();
}

void TfrmCustomList::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    if (OnUpdateEditDialog)
        OnUpdateEditDialog(editor);
}

void TfrmCustomList::AfterChange()
{
}

bool TfrmCustomList::CanDeleteRecord()
{
    return true;
}

void TfrmCustomList::DeleteRecord()
{
    // Expects a bound dataset standing on the row to delete; the callers see to that. ClearList
    // relies on each call removing a row, so a replacement that keeps the row would make its loop
    // endless.
    DataSet()->Delete();
}

bool TfrmCustomList::SyntaxCheckOneRecord()
{
    return true;
}

// Makes the one editor that serves all rows of a check and disables ds, so that what is bound to
// it does not follow the walk. Each successful call needs a FinishSytaxCheck; a failed one undoes
// its own work and needs none.
void TfrmCustomList::PrepareToSytaxCheck()
{
    if (!FEditDialogClass.IsSet())
        throw EAssertionFailed(QStringLiteral("TfrmCustomList.PrepareToSytaxCheck: EditDialogClass не задан"));
    // Comes after the class test, so a failed assertion leaves nothing to switch back on.
    ds()->SetEnabled(false);
    try {
        EditDialogForSyntaxCheck = FEditDialogClass.Create(this);
        EditDialogForSyntaxCheck->PrepareToSytaxCheck();
        EditDialogForSyntaxCheck->SetChecks(DataSet());
    } catch (...) {
        // The pointer has to be null again, because CheckEachRow takes a non-null one as an editor
        // prepared by its caller.
        delete EditDialogForSyntaxCheck;
        EditDialogForSyntaxCheck = nullptr;
        ds()->SetEnabled(true);
        throw;
    }
}

void TfrmCustomList::FinishSytaxCheck()
{
    ds()->SetEnabled(true);
    TfrmDirectoryItemBase* editor = EditDialogForSyntaxCheck;
    // Cleared before the editor's own finishing step, so that an exception there leaves no pointer
    // to a deleted editor. The local release still deletes it.
    EditDialogForSyntaxCheck = nullptr;
    struct TRelease
    {
        TfrmDirectoryItemBase* editor;
        ~TRelease() { delete editor; }
    } release{editor};
    if (editor)
        editor->FinishSytaxCheck();
}

bool TfrmCustomList::AddQuery()
{
    bool canAdd = true;
    if (OnAddQuery)
        OnAddQuery(this, canAdd);
    return canAdd;
}

// Says whether one more row fits. With FMaxEntries 3 it holds at 2 rows and fails at 3; with 0 any
// number fits; below 0 none does. A missing, closed or read-only list takes no rows.
bool TfrmCustomList::CanAdd()
{
    const TDataSet* d = DataSet();
    if (!d || !d->Active() || ReadOnly())
        return false;
    if (FMaxEntries == 0)
        return true;
    if (FMaxEntries < 0)
        return false;
    return d->RecordCount() < FMaxEntries;
}

bool TfrmCustomList::CanEdit()
{
    const TDataSet* d = DataSet();
    // Read-only is not looked at here: whether the row may really be edited is decided by
    // IsEditDisabled inside EditItem.
    return d && !IsDataSetEmpty(*d);
}

bool TfrmCustomList::CanDelete()
{
    const TDataSet* d = DataSet();
    return d && d->Active() && !ReadOnly() && d->RecordCount() > 0;
}

void TfrmCustomList::dsDataChange()
{
    const TDataSet* d = DataSet();
    // Skipped while a row is being edited or inserted, when the row count the buttons depend on is
    // not settled yet. SetDataSet and SetReadOnly refresh the buttons themselves.
    if (d && d->State() != dsEdit && d->State() != dsInsert && State() == ovsPresent && !ReadOnly())
        UpdateButtons();
}

void TfrmCustomList::SetDataSet(TDataSet* DataSet)
{
    // Both the grid and ds have to be bound before ApplyColumns, which finds columns in the grid's
    // model and fields through ds.
    grid->SetDataSet(DataSet);
    TFrameBaseTypeF::SetDataSet(DataSet);
    // A newly bound dataset starts as unmodified; the commands set the mark again.
    FModified = false;
    ApplyColumns();
    UpdateButtons();
}

void TfrmCustomList::FixChanges()
{
}

// Checks the rows first and the entry limits second, and always does both, so that one run lists
// row errors and a broken limit together. A missing or closed dataset skips the row walk but still
// counts as 0 rows against the minimum.
bool TfrmCustomList::SyntaxCheck()
{
    TDataSet* d = DataSet();
    if (d && d->Active())
        d->CheckBrowseMode();
    bool result = true;
    if (!FEditDialogClass.IsSet())
        throw EAssertionFailed(QStringLiteral("TfrmCustomList.SyntaxCheck: EditDialogClass не задан"));
    if (d && d->Active() && FEditDialogClass.NeedSyntaxCheck())
        result = CheckEachRow(
            *d, [d](TfrmDirectoryItemBase& editor) { editor.SetDataSet(d); },
            [this, d] { return d->FieldByName(FIDFieldName).Value(); });
    const bool countsHold = CheckEntryCount(d, FMinEntries, FMinEtriesConstraintViolatedMsg, FMaxEntries,
                                            FMaxEtriesConstraintViolatedMsg);
    // A broken limit fails the check as well: the answer agrees with the error list.
    return result && countsHold;
}

// Runs the item editor's check on every row. bind puts the editor on the current row and keyOf
// gives the key that the row's errors will lead back to. Rows are not left out after a failure, so
// the error list covers them all. The dataset ends on its first row, even after an exception.
bool TfrmCustomList::CheckEachRow(TDataSet& rows, const std::function<void(TfrmDirectoryItemBase&)>& bind,
                                  const std::function<QVariant()>& keyOf)
{
    bool result = true;
    // True only if the editor is made here. If the caller has already prepared one, it is used and
    // left for the caller to release.
    const bool prepared = EditDialogForSyntaxCheck == nullptr;
    if (prepared)
        PrepareToSytaxCheck();
    const auto finish = [&] {
        // The return to the first row happens while ds is still disabled, so its controls come
        // back to a row that is already in place.
        rows.First();
        if (prepared)
            FinishSytaxCheck();
    };
    try {
        // A plain walk rather than the thread's one scan loop: an item
        // editor whose own lists check their rows walks its datasets too.
        for (rows.First(); !rows.Eof(); rows.Next()) {
            BeforeRecordSyntaxCheck();
            bind(*EditDialogForSyntaxCheck);
            // Marks where this row's errors begin. With 3 errors listed before and 5 after,
            // entries 3 and 4 belong to this row.
            const int before = OrderSyntaxChecker().ListError().Count();
            const bool ownCheck = SyntaxCheckOneRecord();
            const bool editorCheck = EditDialogForSyntaxCheck->SyntaxCheck();
            // Both answers are taken before they are combined. Calling the checks inside this
            // expression would skip them after the first failure and lose their messages.
            result = result && ownCheck && editorCheck;
            RetargetRowErrors(before, keyOf());
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

// Points the errors from index onwards at the grid and the row's key. They were reported against
// the controls of the check's editor, which is deleted after the walk. Entries of other types are
// left as they are.
void TfrmCustomList::RetargetRowErrors(int index, const QVariant& key)
{
    TListError& list = OrderSyntaxChecker().ListError();
    for (int i = index; i < list.Count(); ++i) {
        auto* info = dynamic_cast<TDefaultErrorInfo*>(&list.GetItem(i));
        if (!info)
            continue;
        info->SetResponsibleControls({grid});
        info->KeyFields = FIDFieldName;
        info->KeyValues = {key};
    }
}

// Adds one error for each broken limit, tied to the grid. Limits of 0 or less are not checked.
// With a minimum of 2, a single row gives an error, and so does a dataset that is missing or
// closed.
bool TfrmCustomList::CheckEntryCount(const TDataSet* rows, int minEntries, const QString& minTemplate,
                                     int maxEntries, const QString& maxTemplate)
{
    const int count = RowCount(rows);
    bool holds = true;
    if (minEntries > 0 && count < minEntries) {
        OrderSyntaxChecker().AddErrorInList(etError, MinEntriesViolatedText(minTemplate, minEntries, count), kNoPage,
                                            grid);
        holds = false;
    }
    if (maxEntries > 0 && count > maxEntries) {
        OrderSyntaxChecker().AddErrorInList(etError, MaxEntriesViolatedText(maxTemplate, maxEntries, count), kNoPage,
                                            grid);
        holds = false;
    }
    return holds;
}

void TfrmCustomList::AddColumn(const QString& fieldName, const QString& caption, TFieldType fieldType,
                               int widthPercent)
{
    m_columns.push_back(TColumn{fieldName, caption, fieldType, widthPercent});
    ApplyColumns();
}

void TfrmCustomList::ShowOnlyColumns(const std::vector<std::pair<QString, QString>>& fieldCaptions)
{
    std::vector<TColumn> shown;
    // Integer division: three fields get 33 percent each and the last percent stays unused. An
    // empty list gets 0, which avoids dividing by zero.
    const int share = fieldCaptions.empty() ? 0 : (100 / static_cast<int>(fieldCaptions.size()));
    for (const auto& fieldCaption : fieldCaptions) {
        const QString& fieldName = fieldCaption.first;
        // A field that already had a column keeps its type; an unknown one is taken as a string.
        // Width and caption are replaced in either case.
        const auto known = std::find_if(m_columns.begin(), m_columns.end(), [&](const TColumn& column) {
            return column.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0;
        });
        shown.push_back(
            TColumn{fieldName, fieldCaption.second, known != m_columns.end() ? known->fieldType : ftString, share});
    }
    m_columns = std::move(shown);
    ApplyColumns();
}

void TfrmCustomList::SetColumnWidthPercent(const QString& fieldName, int widthPercent)
{
    for (TColumn& column : m_columns)
        if (column.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            column.widthPercent = widthPercent;
    ApplyColumns();
}

void TfrmCustomList::SetColumnsFitCaptions(bool Fit)
{
    m_columnsFitCaptions = Fit;
    ApplyColumns();
}

// Rebuilds the visible columns from m_columns and can be called at any time. Without columns or an
// open dataset it changes nothing; binding a dataset calls it again.
void TfrmCustomList::ApplyColumns()
{
    const TDataSetModel* model = grid->DataSetModel();
    const TDataSet* d = DataSet();
    if (m_columns.empty() || !d || !d->Active())
        return;
    QHeaderView* header = grid->horizontalHeader();
    // Only the fields given a column are shown, in the order they were given.
    for (int c = 0; c < header->count(); ++c)
        grid->setColumnHidden(c, true);
    int visual = 0;
    for (const TColumn& column : m_columns) {
        const int index = model->ColumnOfField(column.fieldName);
        if (index < 0)
            continue;
        // Sections are placed from left to right. With fields A, B, C and columns C, A, moving C
        // to 0 gives C, A, B; A then stays at 1 and B remains hidden. The current visual index is
        // looked up each time because earlier moves shift it.
        header->moveSection(header->visualIndex(index), visual++);
        ApplyColumn(column);
    }
}

bool TfrmCustomList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid && event->type() == QEvent::Show)
        m_gridShown = true;
    // The shares are worked out anew at each new grid size, until the user has sized a column or
    // saved widths were loaded.
    if (watched == grid && event->type() == QEvent::Resize && !m_userSizedColumns)
        ApplyColumns();
    else if (watched == grid->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    }
    // Events are only observed here; the base decides whether one is consumed.
    return TFrameBaseTypeF::eventFilter(watched, event);
}

// Sets the caption and width of one column. A share of 0 or less hides it but still sets the
// field's label.
void TfrmCustomList::ApplyColumn(const TColumn& column)
{
    TField* field = DataSet()->FindField(column.fieldName);
    const int index = grid->DataSetModel()->ColumnOfField(column.fieldName);
    if (!field || index < 0)
        return;
    field->SetDisplayLabel(column.caption);
    if (column.widthPercent <= 0) {
        grid->setColumnHidden(index, true);
        return;
    }
    grid->setColumnHidden(index, false);
    QHeaderView* header = grid->horizontalHeader();
    // The constructor's Stretch mode ignores widths set from code or by the user, so it has to be
    // replaced before setColumnWidth.
    header->setSectionResizeMode(QHeaderView::Interactive);
    const int clientWidth = grid->width() - 2 * grid->frameWidth();
    // The indicator counts before the list is first shown as well.
    const int indicator = grid->verticalHeader()->isHidden() ? 0 : grid->verticalHeader()->width();
    // Room for the vertical scroll bar is kept whether or not it is showing, so its appearance
    // does not push the columns out of view.
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int usable = std::max(0, clientWidth - indicator - scrollBar);
    // Rounded up. A grid 400 wide with a frame of 1, an indicator of 20 and a scroll bar of 16
    // leaves 362; 33 percent of that is 119.46, so the column gets 120.
    const int share = (usable * column.widthPercent + 99) / 100;
    // When captions have to fit, a column may exceed its share, and the columns together may then
    // be wider than the grid.
    grid->setColumnWidth(index, m_columnsFitCaptions ? std::max(share, header->sectionSizeHint(index)) : share);
}

void TfrmCustomList::SaveGridSettings(const QString& section, const QString& iniFileName)
{
    // A grid never shown (the hidden editor of a check, a list never opened)
    // was never laid out: its widths are shares of no width, and keeping them
    // would shrink the columns of every list opened after it to slivers.
    if (!m_gridShown)
        return;
    grid->SetIniSectionName(section);
    grid->SaveToIniFile(iniFileName);
}

void TfrmCustomList::LoadGridSettings(const QString& section, const QString& iniFileName)
{
    grid->SetIniSectionName(section);
    // The widths kept are the user's; without any kept the columns still
    // take their shares of the width the grid gets once laid out.
    if (grid->LoadFromIniFile(iniFileName))
        m_userSizedColumns = true;
}

// Deletes row by row through DeleteRecord, so a descendant's way of deleting applies here too.
// Unlike bt_DelClick it asks no question and calls no delete handlers.
void TfrmCustomList::ClearList()
{
    if (ReadOnly())
        return;
    while (DataSet() && !IsDataSetEmpty(*DataSet()))
        DeleteRecord();
}

void TfrmCustomList::bt_AddClick()
{
    // The owner is asked first and the limits are tested afterwards, so whatever OnAddQuery
    // changed in the list is taken into account.
    if (!AddQuery() || !CanAdd())
        return;
    // Stays outside the try: if it fails it cancels its own row, and the DeleteRecord below would
    // then hit a different one.
    AddRecordWithKeys();
    try {
        if (OnBeforeInsert)
            OnBeforeInsert(this);
        if (EditItem()) {
            FModified = true;
            if (OnAfterInsert)
                OnAfterInsert(this);
        } else {
            DeleteRecord();
        }
    } catch (...) {
        // The row was made for the editor: it goes with it. Its key is not given back.
        DeleteRecord();
        throw;
    }
}

void TfrmCustomList::bt_EditClick()
{
    if (!CanEdit())
        return;
    if (!FIndexList)
        throw EAssertionFailed(QStringLiteral("TfrmCustomList.bt_EditClick: IndexList не задан"));
    // Set before the editor opens, because lists inside it read their parent key from here when
    // they add rows.
    FIndexList->SetIndex(FIDFieldName, DataSet()->FieldByName(FIDFieldName).AsInteger());
    if (OnBeforeUpdate)
        OnBeforeUpdate(this);
    const bool changed = EditItem();
    // Once set, the mark survives later edits that change nothing.
    FModified = FModified || changed;
    if (changed && OnAfterUpdate)
        OnAfterUpdate(this);
}

void TfrmCustomList::bt_DelClick()
{
    TDataSet* d = DataSet();
    // The question comes last, so the user is not asked about a row that CanDeleteRecord refuses.
    if (d && !IsDataSetEmpty(*d) && !ReadOnly() && CanDeleteRecord() && MsgYesNo(kDeleteQuestion, this)) {
        if (OnBeforeDelete)
            OnBeforeDelete(this);
        DeleteRecord();
        FModified = true;
        if (OnAfterDelete)
            OnAfterDelete(this);
        d->First();
    }
    // Also runs when nothing was deleted, so an AfterChange must not assume that a row is gone.
    AfterChange();
}

void TfrmCustomList::gridDblClick()
{
    if (!FViewOnly)
        bt_EditClick();
}

// Adds a row, fills in its keys and leaves it posted and open for editing, ready for EditItem. The
// parents' keys come from FIndexList and the row's own from GetNextID.
void TfrmCustomList::AddRecordWithKeys()
{
    if (!FIndexList)
        throw EAssertionFailed(QStringLiteral("TfrmCustomList.AddRecordWithKeys: IndexList не задан"));
    TDataSet& d = *DataSet();
    if (FAppendRows)
        d.Append();
    else
        d.Insert();
    try {
        // The keys of the parent rows, as the owner's lists left them.
        for (const QString& entry : std::as_const(*FIndexList)) {
            // Entries have the form name=value and only the name is cut out here; the number is
            // read by GetIndex. The list's own key is skipped because it still belongs to the row
            // used last. Names the dataset lacks are passed over.
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            if (name.compare(FIDFieldName, Qt::CaseInsensitive) == 0)
                continue;
            if (TField* field = d.FindField(name))
                field->SetAsInteger(FIndexList->GetIndex(name));
        }
        // Drawn after the parent keys, so a failure among them uses up no number.
        const int id = GetNextID();
        d.FieldByName(FIDFieldName).SetAsInteger(id);
        // Lists inside the item editor take it as their parent key.
        FIndexList->SetIndex(FIDFieldName, id);
        FillOtherFields();
    } catch (...) {
        // No half-made row is left behind.
        d.Cancel();
        throw;
    }
    // Posted first, so the row exists in the dataset with its keys before the editor starts, then
    // reopened for the editor's changes.
    d.Post();
    d.Edit();
}

int TfrmCustomList::GetNextID()
{
    // A counter name that is empty or only blanks falls back to the key field's name, so lists
    // with the same key field then draw from the same counter.
    const QString counter = FCounterId.trimmed().isEmpty() ? FIDFieldName : FCounterId;
    return GetCounterList()->GetNextID(counter);
}

void TfrmCustomList::RunCommand(void (TfrmCustomList::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}
