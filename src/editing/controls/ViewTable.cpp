/*
 * Shows a dataset in a dialog with a grid, a filter panel, a navigator and two closing buttons, or
 * exports it through the same grid without showing it. ShowTable sets up the viewer, binds the
 * dataset, arranges the columns and then exports, shows or runs it. The first show loads the
 * stored layout and lets FormShow set the buttons from the options given before. Both buttons
 * leave through done, which may refuse to close, and otherwise saves the layout and gives the
 * dataset its delete handler back. The dataset belongs to the caller and is held by pointer only.
 */
#include "editing/controls/ViewTable.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/DBNavigator.h"
#include "editing/controls/DataSetStruct.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "editing/controls/TabOrder.h"
#include "editing/controls/ViewTableRules.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString ViewTableName = QStringLiteral("frmViewTable");

// A null dataset gives false, so a caller that got true may use the pointer without a check of its
// own.
bool IsSqlDataSet(const TDataSet* ds)
{
    return dynamic_cast<const TSqlDataSet*>(ds) != nullptr;
}

TKVBBatchQuery* BatchQueryOf(TDataSet* ds)
{
    return dynamic_cast<TKVBBatchQuery*>(ds);
}

// Layouts go to the profile folder only: without one nothing is kept.
bool LayoutStorable()
{
    return !ProfilePath().isEmpty();
}

} // namespace

// Builds the widgets without a dataset. The button captions and the navigator's state are
// provisional until FormShow; the filter panel has no grid until ShowTable attaches one or frees
// the panel.
TfrmViewTable::TfrmViewTable(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(ViewTableName);
    setWindowTitle(QStringLiteral("Просмотр таблицы"));
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    setSizeGripEnabled(true);

    pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    lbDescription = new QLabel(pnTop);
    lbDescription->setObjectName(QStringLiteral("lbDescription"));
    lbDescription->setWordWrap(true);
    auto* topLayout = new QVBoxLayout(pnTop);
    topLayout->setContentsMargins(4, 4, 4, 4);
    topLayout->addWidget(lbDescription);
    pnTop->hide();

    grdGrid = new TFiltereddxDBGrid(this);
    grdGrid->setObjectName(QStringLiteral("grdGrid"));
    grdGrid->setSortingEnabled(false);
    // The grid has the keyboard focus, so its Delete key is caught through eventFilter.
    grdGrid->installEventFilter(this);
    SetGridEditable(true);

    pnlFilters = new TFltPanel(this);
    pnlFilters->setObjectName(QStringLiteral("pnlFilters"));

    DBN = new TDBNavigator(this);
    DBN->setObjectName(QStringLiteral("DBN"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Push buttons in a dialog are auto-default and would take over Enter when focused; switching
    // that off leaves Enter with the button marked as default.
    btnOk->setAutoDefault(false);
    btnOk->setDefault(true);
    BtnADO = new QPushButton(QStringLiteral("OK"), this);
    BtnADO->setObjectName(QStringLiteral("BtnADO"));
    BtnADO->setAutoDefault(false);
    BtnADO->hide();
    connect(btnOk, &QPushButton::clicked, this, &TfrmViewTable::btnOkClick);
    connect(BtnADO, &QPushButton::clicked, this, &TfrmViewTable::BtnADOClick);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("Структура..."));
    connect(N1, &QAction::triggered, this, [this] {
        if (m_dataSet)
            ShowDataSetStruct(*m_dataSet);
    });
    grdGrid->SetPopupMenu(PopupMenu1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DBN);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(BtnADO);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(pnTop);
    layout->addWidget(grdGrid, 1);
    layout->addWidget(pnlFilters);
    layout->addLayout(buttons);
    resize(640, 420);

    // The flag is read at the time of the click, so the connection can be made here although
    // FormShow sets the flag later. The click goes to the navigator's edit button instead of
    // calling EditThroughForm directly.
    connect(grdGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_editThroughForm)
            DBN->BtnClick(nbEdit);
    });
    DBN->OnClick = [this](TNavigateBtn button) {
        if (m_editThroughForm && (button == nbInsert || button == nbEdit))
            EditThroughForm();
    };
}

// Covers the ways out that do not pass done, such as an export or an exception in ShowTable: the
// delete handler captures this viewer and must not outlive it.
TfrmViewTable::~TfrmViewTable()
{
    ReleaseDataSet();
}

void TfrmViewTable::SetDataSet(TDataSet* dataSet)
{
    // Must come before the grid is bound anew, because ReleaseDataSet recognises the old dataset
    // by the grid still holding it.
    ReleaseDataSet();
    m_dataSet = dataSet;
    if (dataSet) {
        // If opening throws, no handler has been installed yet and the grid is not bound, so there
        // is nothing to undo on the dataset.
        if (!dataSet->Active())
            dataSet->Open();
        AskBeforeDelete(*dataSet);
    }
    grdGrid->SetDataSet(dataSet);
    DBN->SetDataSet(dataSet);
    if (m_customCaption.isEmpty() && dataSet)
        setWindowTitle(ViewTableCaption(dataSet->Name()));
}

void TfrmViewTable::AskBeforeDelete(TDataSet& dataSet)
{
    m_oldBeforeDelete = dataSet.BeforeDelete;
    // Only an empty handler is replaced. A dataset with a handler of its own keeps it, and
    // ReleaseDataSet then leaves it alone.
    m_handlerInstalled = !dataSet.BeforeDelete;
    if (!m_handlerInstalled)
        return;
    dataSet.BeforeDelete = [this](TDataSet&) {
        // The exception is what stops the deletion; eventFilter swallows it without a message.
        if (!MsgYesNo(DeleteRowQuestion(), this))
            throw EAbort(QString());
    };
}

void TfrmViewTable::ReleaseDataSet()
{
    // The dataset may be gone already: the grid's model forgets it then.
    if (m_dataSet && grdGrid->DataSet() == m_dataSet && m_handlerInstalled)
        m_dataSet->BeforeDelete = m_oldBeforeDelete;
    // Clearing the flag makes a second call harmless: done releases the dataset and the destructor
    // calls this again.
    m_handlerInstalled = false;
    m_oldBeforeDelete = nullptr;
}

void TfrmViewTable::SetCustomCaption(const QString& caption)
{
    m_customCaption = caption;
    setWindowTitle(caption);
}

bool TfrmViewTable::GridEditable() const
{
    // The grid's edit triggers are the only record of this setting; there is no separate flag to
    // keep in step.
    return grdGrid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

void TfrmViewTable::SetGridEditable(bool on)
{
    grdGrid->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

void TfrmViewTable::SetDescription(const QString& text, const QColor& color)
{
    lbDescription->setText(text);
    // An invalid colour, the default of the parameter, leaves the label's present colour as it is.
    if (color.isValid()) {
        QPalette palette = lbDescription->palette();
        palette.setColor(QPalette::WindowText, color);
        lbDescription->setPalette(palette);
    }
    pnTop->setVisible(!text.isEmpty());
}

QString TfrmViewTable::IniSection() const
{
    return m_iniSection.isEmpty() ? ViewTableName : m_iniSection;
}

void TfrmViewTable::FreeFilterPanel()
{
    // Deleting the widget also takes it out of the layout. The pointer is cleared because it is
    // public and would otherwise dangle.
    delete pnlFilters;
    pnlFilters = nullptr;
}

void TfrmViewTable::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; the layout, tab order and buttons are set up
    // the first time only. SaveLayout reads the same flag, so a viewer that was never shown stores
    // nothing.
    if (m_formShown)
        return;
    m_formShown = true;
    LoadLayout();
    ArrangeTabOrder(this);
    FormShow();
}

// Gathers the options and the kind of dataset into a state, lets ViewTableButtons decide, and
// applies the answer to the widgets. It runs once, so an option that feeds this state must be set
// before the window is shown.
void TfrmViewTable::FormShow()
{
    grdGrid->setFocus();
    TViewTableShowState state;
    state.gridEditable = GridEditable();
    state.hasEditForm = bool(m_editForm);
    state.sqlDataSet = IsSqlDataSet(m_dataSet);
    const TKVBBatchQuery* batch = BatchQueryOf(m_dataSet);
    state.batchOptimistic = batch && batch->LockType() == ltBatchOptimistic;
    state.showCancelButton = m_showCancelButton;
    state.btnOkCaption = m_btnOkCaption;
    state.btnAdoCaption = m_btnAdoCaption;
    const TViewTableButtons b = ViewTableButtons(state);

    DBN->setVisible(b.navigatorVisible);
    // With the buttons cut to three, the navigator gets a fixed width to match; otherwise its own
    // set and width stay.
    if (b.navigatorEditOnly) {
        DBN->SetVisibleButtons({nbInsert, nbDelete, nbEdit});
        DBN->setFixedWidth(75);
    }
    m_editThroughForm = b.editThroughForm;
    btnOk->setText(b.okCaption);
    btnOk->setDefault(b.okDefault);
    if (!b.okGlyph)
        btnOk->setIcon(QIcon());
    m_okAccepts = b.okAccepts;
    BtnADO->setVisible(b.adoVisible);
    BtnADO->setText(b.adoCaption);
    BtnADO->setDefault(b.adoDefault);
    // A negative current row means there is no row to stand on, so a new one is begun. A failure
    // is reported here, since an exception must not leave through Qt's event handling.
    if (b.appendWhenEmpty && m_dataSet && m_dataSet->Active() && m_dataSet->CurrentRow() < 0) {
        try {
            m_dataSet->Append();
        } catch (const std::exception& e) {
            MsgWarning(QString::fromUtf8(e.what()), this);
        }
    }
}

void TfrmViewTable::btnOkClick()
{
    if (IsSqlDataSet(m_dataSet) && m_dataSet->Active()) {
        // Discarding cannot go wrong in a way worth telling: what fails stays as it was.
        try {
            // The row being edited is given up first, then the changes held by the batch. If the
            // first step throws, the second is skipped and the window still goes on to close.
            if (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert)
                m_dataSet->Cancel();
            if (TKVBBatchQuery* batch = BatchQueryOf(m_dataSet))
                batch->CancelBatch();
        } catch (const std::exception&) {
        }
    }
    // FormShow decides what this button answers; until then it accepts.
    done(m_okAccepts ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmViewTable::BtnADOClick()
{
    // A dataset that is no batch query, or is closed, has nothing to write and the viewer simply
    // accepts.
    if (TKVBBatchQuery* batch = BatchQueryOf(m_dataSet); batch && batch->Active()) {
        try {
            batch->UpdateBatch(arAll);
        } catch (const std::exception& e) {
            MsgWarning(QStringLiteral("Ошибка добавления, обновления или удаления записей!\n\n")
                           + QString::fromUtf8(e.what()),
                       this);
            // Leaving before done keeps the window open, so the user can correct the rows and try
            // again.
            return;
        }
    }
    done(QDialog::Accepted);
}

// The factory's form passes to this method, which runs it and deletes it, so the factory must make
// a new one for each call. A null form means there is nothing to edit.
void TfrmViewTable::EditThroughForm()
{
    if (!m_editForm || !m_dataSet)
        return;
    QDialog* form = m_editForm(*m_dataSet, this);
    if (!form)
        return;
    form->setWindowTitle(windowTitle());
    ExecDialog(*form);
    delete form;
}

// The common way out for both buttons and for the window's own closing. The question comes first:
// a refusal, an EAbort or an error returns before anything is saved or released, so the viewer
// stays fully usable.
void TfrmViewTable::done(int result)
{
    try {
        if (!ViewTableCloseQuery(m_dataSet, result == QDialog::Accepted, m_askToSave))
            return;
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        MsgWarning(QString::fromUtf8(e.what()), this);
        return;
    }
    SaveLayout();
    // Done here and not left to the destructor, so the dataset has its handler back before a modal
    // caller gets the result.
    ReleaseDataSet();
    QDialog::done(result);
}

void TfrmViewTable::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the right button while it shows, and nothing else.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (BtnADO->isVisible())
            BtnADO->click();
        // Passed on to QDialog, a plain Escape would reject the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmViewTable::eventFilter(QObject* watched, QEvent* event)
{
    // Delete removes a row only while the grid is editable, a row is current and the dataset is
    // browsing. During an edit or insert the key goes on to its usual handling, so it can erase
    // text in a cell.
    if (watched == grdGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && m_dataSet && m_dataSet->Active()
        && m_dataSet->CurrentRow() >= 0 && GridEditable() && m_dataSet->State() == dsBrowse) {
        try {
            m_dataSet->Delete();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            MsgWarning(QString::fromUtf8(e.what()), this);
        }
        // The key is used up even when the user declined or the deletion failed, so the grid does
        // not act on it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmViewTable::LoadLayout()
{
    if (!LayoutStorable())
        return;
    grdGrid->SetIniSectionName(IniSection() + QStringLiteral("_grid"));
    grdGrid->LoadFromIniFile();
    TWindowPositionStore store(IniSection());
    store.ReadData();
    // Without a stored place the size set in the constructor stays.
    if (store.PositionStored()) {
        const TRect r = store.WindowPosition();
        setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
}

void TfrmViewTable::SaveLayout()
{
    if (!LayoutStorable() || !m_formShown)
        return;
    grdGrid->SetIniSectionName(IniSection() + QStringLiteral("_grid"));
    grdGrid->SaveToIniFile();
    TWindowPositionStore store(IniSection());
    store.ReadData();
    const QRect g = geometry();
    // Right and Bottom lie one past the last pixel, as LoadLayout expects: left 100 and width 640
    // give 740, read back as 640. QRect::right() would give 739, and the window would lose a pixel
    // with every save and load.
    store.SetWindowPosition(TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    store.WriteData();
}

namespace {

// The fields listed (pairs of name and caption) that the dataset has, in
// list order, with their captions.
std::vector<std::pair<TField*, QString>> ListedFields(const TDataSet& ds, const QStringList& fieldCaptions)
{
    std::vector<std::pair<TField*, QString>> fields;
    // Steps over whole pairs. A name the dataset does not have is left out, so the result can be
    // shorter than the list.
    for (int i = 0; i + 1 < fieldCaptions.size(); i += 2)
        if (TField* f = ds.FindField(fieldCaptions.at(i)))
            fields.emplace_back(f, fieldCaptions.at(i + 1));
    return fields;
}

// Fits the column widths, then puts the listed fields first and hides the rest. The order matters:
// a hidden section reports a size of 0, so widths are fitted before columns are hidden.
void ArrangeColumns(TFiltereddxDBGrid& grid, TDataSet& ds, const QStringList& fieldCaptions, bool sizeByFields)
{
    const auto listed = ListedFields(ds, fieldCaptions);
    const int columns = sizeByFields ? ds.FieldCount() : int(fieldCaptions.size() / 2);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed width stands in when there is no primary screen.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    const int gridWidth = grid.viewport()->width();
    QHeaderView* header = grid.horizontalHeader();
    const auto fit = [&](int column) {
        header->resizeSection(column, ViewTableColumnWidth(header->sectionSize(column), gridWidth, columns,
                                                           screenWidth));
    };
    for (int c = 0; c < header->count(); ++c)
        fit(c);
    // With no listed field found, the columns keep their order and all stay visible.
    if (listed.empty())
        return;
    const TDataSetModel& model = *grid.DataSetModel();
    for (size_t i = 0; i < listed.size(); ++i) {
        // The caption goes onto the dataset's own field, not into the viewer.
        listed[i].first->SetDisplayLabel(listed[i].second);
        const int column = model.ColumnOfField(listed[i].first->FieldName());
        if (column < 0)
            continue;
        // Moving changes only the visual place; the logical index stays, which is why it is turned
        // into a visual one each time. For columns A, B, C and the list C, A, the first step gives
        // C, A, B and the second leaves A at 1.
        header->moveSection(header->visualIndex(column), int(i));
        fit(column);
    }
    for (int c = 0; c < header->count(); ++c)
        grid.setColumnHidden(c, true);
    for (const auto& [field, caption] : listed) {
        const int column = model.ColumnOfField(field->FieldName());
        if (column >= 0)
            grid.setColumnHidden(column, false);
    }
}

} // namespace

// Once made, the viewer is freed on the export, modal and exception paths, while a modeless one
// frees itself. The dataset must therefore outlive a modeless viewer, which goes on using it after
// this returns.
int ShowTable(TDataSet& dataSet, const QStringList& fieldCaptions, const TShowTableOptions& options)
{
    // Checked before the viewer exists, so a bad list leaves nothing to free.
    CheckFieldCaptions(fieldCaptions);
    auto* viewer = new TfrmViewTable;
    try {
        if (!options.caption.isEmpty())
            viewer->SetCustomCaption(options.caption);
        viewer->SetBtnOKCaption(options.btnOkCaption);
        viewer->SetBtnADOCaption(options.btnAdoCaption);
        viewer->SetDescription(options.description, options.descriptionColor);
        viewer->SetDataSet(&dataSet);
        viewer->grdGrid->SetShowTooltips(stIfNeed);
        viewer->SetIniSection(options.iniSection);
        // Zero or negative counts are raised to one line. Two lines of a font 16 pixels high give
        // at least 2 * 16 + 6 = 38 pixels.
        const int lines = std::max(1, options.headerRows);
        viewer->grdGrid->horizontalHeader()->setMinimumHeight(lines * viewer->fontMetrics().height() + 6);
        viewer->SetGridEditable(!options.readOnly);
        viewer->SetShowCancelButton(options.showCancelButton);
        viewer->SetAskToSaveChangedRecord(options.askToSaveChangedRecord);
        viewer->SetEditForm(options.editForm);
        // The columns share the grid's width as the window will show it.
        viewer->layout()->activate();
        ArrangeColumns(*viewer->grdGrid, dataSet, fieldCaptions, options.sizeByFields);
        if (!options.showFilters) {
            viewer->FreeFilterPanel();
        } else {
            // The current row is remembered across binding the panel to the grid and returned to
            // only if its bookmark is still valid.
            const TBookmark current = dataSet.GetBookmark();
            viewer->pnlFilters->SetGrid(viewer->grdGrid);
            if (dataSet.BookmarkValid(current))
                dataSet.GotoBookmark(current);
        }
        // Comes after the columns are arranged, so the grid already has its captions, order and
        // hidden columns. The window was never shown, so no stored layout is applied or
        // overwritten.
        if (!options.exportFileName.isEmpty()) {
            viewer->grdGrid->ExportToXlsFile(options.exportFileName);
            delete viewer;
            return 1;
        }
        if (!options.modal) {
            viewer->setAttribute(Qt::WA_DeleteOnClose);
            viewer->show();
            return 0;
        }
        const int result = ExecDialog(*viewer);
        delete viewer;
        return result;
    } catch (...) {
        // The destructor also takes the viewer's delete handler off the dataset before the
        // exception reaches the caller.
        delete viewer;
        throw;
    }
}
