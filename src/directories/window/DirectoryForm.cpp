/*
 * Runs the directory window, whose rows come either from a statement opened in tblDirectory or
 * from a plug-in held in FDirectory. SetDirectoryType does the set-up and has to come before a
 * filter, a parent key or a stored layout, since it replaces the rows. The button handlers run
 * inside Guard and, where rows are edited, turn to the plug-in if there is one, else to the item
 * editor over tblDirectory. Edits are kept back until Save or Drop, and done calls one of them
 * when a changed window closes.
 */
#include "directories/window/DirectoryForm.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "directories/editors/DirectoryItemPayOrderAccount.h"
#include "directories/editors/DirectoryItemSubSection.h"
#include "directories/items/OwnerListDir.h"
#include "directories/items/Plugin.h"
#include "directories/items/ReestrContragents.h"
#include "directories/items/Reminder.h"
#include "directories/requisites/import/ImportDataSet.h"
#include "directories/window/DeponentsXml.h"
#include "directories/window/DirectoryConfig.h"
#include "directories/window/DirectoryEditors.h"
#include "directories/window/DirectoryLayout.h"
#include "directories/window/LookupDatasetCollection.h"
#include "directories/window/ShowDirectory.h"
#include "documents/ports/DepositoryRequests.h"
#include "documents/ports/FileDialogs.h"
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltEdit.h"
#include "editing/controls/FltPanel.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

const QString sDirectoryNoRights = QStringLiteral("У Вас нет прав для совершения этой операции.");
const QString sUnknownDirectory = QStringLiteral("Неизвестный справочник");

namespace {

const QString sReadOnlySuffix = QStringLiteral(" [Только просмотр]");
const QString sSaveChangesQuestion =
    QStringLiteral("Элементы справочника были изменены. Сохранить изменения в справочнике?");
const QString sExported = QStringLiteral("Справочник выгружен в файл \"%1\"");

// The parent widget owns the button and the layout just places it. Without a hint the caption
// doubles as the tool tip.
QToolButton* MakeButton_DirectoryForm(QWidget* parent, QLayout* layout, const char* name, const QString& text,
                        const QString& hint = QString())
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint.isEmpty() ? text : hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    layout->addWidget(button);
    return button;
}

// Each group of buttons sits in a widget of its own, so that ApplyButtons can hide the group as
// one, whatever the state of the single buttons.
QWidget* MakeBar(QWidget* parent, QHBoxLayout* row, const char* name)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    row->addWidget(bar);
    return bar;
}

// A failed rights lookup counts as no right: the window then opens read-only instead of failing,
// and the reason goes to the log.
bool HasEditRight()
{
    try {
        return HasPermission(QString::fromLatin1(PermissionKey::EditDirectory));
    } catch (const std::exception& e) {
        LogMsg(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

// Builds and connects the widgets without loading rows; the rows and the choice of visible buttons
// come with SetDirectoryType.
TfrmDirectory::TfrmDirectory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDirectory"));
    setSizeGripEnabled(true);

    auto* bars = new QHBoxLayout;
    bars->setSpacing(6);
    tbMain = MakeBar(this, bars, "tbMain");
    QLayout* main = tbMain->layout();
    btAdd = MakeButton_DirectoryForm(tbMain, main, "btAdd", QStringLiteral("Добавить"));
    btEdit = MakeButton_DirectoryForm(tbMain, main, "btEdit", QStringLiteral("Редактировать"));
    btDel = MakeButton_DirectoryForm(tbMain, main, "btDel", QStringLiteral("Удалить"));
    btDependedDir = MakeButton_DirectoryForm(tbMain, main, "btDependedDir", QStringLiteral("Показать зависимый справочник"));
    btnAddCurrencyRequisitions =
        MakeButton_DirectoryForm(tbMain, main, "btnAddCurrencyRequisitions", QStringLiteral("Добавить валютные реквизиты"));
    btnAddRoubleRequisitions =
        MakeButton_DirectoryForm(tbMain, main, "btnAddRoubleRequisitions", QStringLiteral("Добавить рублевые реквизиты"));
    btnCopy = MakeButton_DirectoryForm(tbMain, main, "btnCopy", QStringLiteral("Копировать"));
    btnSentRequestCerts =
        MakeButton_DirectoryForm(tbMain, main, "btnSentRequestCerts", QStringLiteral("Отправить \"Запрос сертификатов\""));
    tbImport = MakeBar(this, bars, "tbImport");
    btImport = MakeButton_DirectoryForm(tbImport, tbImport->layout(), "btImport", QStringLiteral("Импорт реквизитов клиентов"));
    tbExportXlsx = MakeBar(this, bars, "tbExportXlsx");
    btExportXlsx = MakeButton_DirectoryForm(tbExportXlsx, tbExportXlsx->layout(), "btExportXlsx", QStringLiteral("В Excel"),
                              QStringLiteral("Выгрузка в формат xlsx всех владельцев ценных бумаг из справочника"));
    tbExportXML = MakeBar(this, bars, "tbExportXML");
    btExportXML = MakeButton_DirectoryForm(tbExportXML, tbExportXML->layout(), "btExportXML", QStringLiteral("В XML"));
    bars->addStretch();

    grdDirectory = new TFiltereddxDBGrid(this);
    // A reset of the rows (a new filter, a refresh) gives the grid its columns
    // anew; they are laid out again as the type shows them.
    connect(grdDirectory->model(), &QAbstractItemModel::modelReset, this, [this] {
        // The function is empty until rows are first bound, and the destructor clears it; a reset
        // at such times leaves the columns alone.
        if (FApplyColumns)
            FApplyColumns();
    });
    grdDirectory->setObjectName(QStringLiteral("grdDirectory"));
    grdDirectory->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDirectory->setSelectionMode(QAbstractItemView::SingleSelection);
    grdDirectory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDirectory->setSortingEnabled(false);
    // Once the user drags a header, the visual order differs from the logical one. That is why
    // ShownFields, ColumnWidths and ApplyLayout walk visual positions and translate them.
    grdDirectory->horizontalHeader()->setSectionsMovable(true);
    grdDirectory->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grdDirectory->verticalHeader()->setVisible(true);
    grdDirectory->verticalHeader()->setDefaultSectionSize(grdDirectory->fontMetrics().height() + 6);

    FltPanel = new TFltPanel(this);
    FltPanel->setObjectName(QStringLiteral("FltPanel"));
    FltPanel->OnKeyDown = [this](TFltPanel&, QKeyEvent& event) { FilterKeyUp(event); };

    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter pressed in
    // another field, such as a filter, could then click it and close the window.
    btOk->setAutoDefault(false);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(btOk);
    closing->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addLayout(bars);
    layout->addWidget(grdDirectory, 1);
    layout->addWidget(FltPanel);
    layout->addLayout(closing);
    resize(800, 500);

    // These stay hidden until ApplyButtons finds the matching trait of the type. The casts give
    // the braced list a single element type, without which the loop does not compile.
    for (QWidget* hidden : {static_cast<QWidget*>(btDependedDir), static_cast<QWidget*>(btnAddCurrencyRequisitions),
                            static_cast<QWidget*>(btnAddRoubleRequisitions), static_cast<QWidget*>(btnCopy),
                            static_cast<QWidget*>(btnSentRequestCerts), tbImport, tbExportXlsx, tbExportXML})
        hidden->hide();

    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The pressed button is passed on down to the item editor's EditItem, which is how the ruble
    // and the currency add buttons can share one handler.
    connect(btAdd, &QToolButton::clicked, this, [this] { btAddClick(btAdd); });
    connect(btnAddCurrencyRequisitions, &QToolButton::clicked, this,
            [this] { btAddClick(btnAddCurrencyRequisitions); });
    connect(btnAddRoubleRequisitions, &QToolButton::clicked, this, [this] { btAddClick(btnAddRoubleRequisitions); });
    connect(btEdit, &QToolButton::clicked, this, [this] { btEditClick(btEdit); });
    connect(btDel, &QToolButton::clicked, this, [this] { btDelClick(); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { btnCopyClick(); });
    connect(btDependedDir, &QToolButton::clicked, this, [this] { btDependedDirClick(); });
    connect(btnSentRequestCerts, &QToolButton::clicked, this, [this] { btnSentRequestCertsClick(); });
    connect(btImport, &QToolButton::clicked, this, [this] { btImportClick(); });
    connect(btExportXML, &QToolButton::clicked, this, [this] { btExportXMLClick(); });
    connect(btExportXlsx, &QToolButton::clicked, this, [this] { btExportXlsxClick(); });
    // A view-only type ignores the double click silently, while a window that is merely read-only
    // gets as far as Refused and shows its message.
    connect(grdDirectory, &QAbstractItemView::doubleClicked, this, [this] {
        if (!FViewOnly)
            btEditClick(btEdit);
    });
}

TfrmDirectory::~TfrmDirectory()
{
    // The editor and the grid let go of the rows before the rows go.
    FApplyColumns = nullptr;
    grdDirectory->SetDataSet(nullptr);
    // Deleted by hand because Qt removes child widgets in the base class destructor, by which time
    // members such as tblDirectory are already gone.
    delete FDirectoryItemForm;
    FDirectoryItemForm = nullptr;
    FReminder.reset();
    FDirectory.reset();
}

// The grid is asked and not a member, so the answer is right for table and plug-in alike. Callers
// check for null, as nothing is bound after ResetSetUp or during an import.
TDataSet* TfrmDirectory::DataSet() const
{
    return grdDirectory->DataSet();
}

// Returns the window to its state before any type was set. The grid is detached first, because it
// shows rows that belong to FDirectory or tblDirectory, both replaced below.
void TfrmDirectory::ResetSetUp()
{
    grdDirectory->SetDataSet(nullptr);
    FDirectory.reset();
    // The editor may still hold the old dataset from SetDataSet, so it goes before tblDirectory is
    // replaced.
    delete FDirectoryItemForm;
    FDirectoryItemForm = nullptr;
    FReminder.reset();
    // A new query object instead of a reopened one, so that no statement, key fields, filter or
    // text handlers of the previous type remain.
    tblDirectory = std::make_unique<TKVBBatchQuery>(ThreadDU().prior());
    tblDirectory->SetName(QStringLiteral("tblDirectory"));
    tblDirectory->SetParamCheck(false);
    FIssueList.clear();
    FSelectText.clear();
    FConfigured = false;
    FViewOnly = false;
    FCheckFilterDataSet = false;
}

// Sets up in a fixed order: reset, editor or plug-in, buttons, read-only state, rows. An unknown
// type, a type not to be opened and a plug-in type without its plug-in return early with
// FConfigured still false, so done neither asks about changes nor stores a layout for them.
void TfrmDirectory::SetDirectoryType(TDirectoryType type)
{
    FDirectoryType = type;
    ResetSetUp();
    const TDirectoryConfig& config = DirectoryConfig(type);
    if (config.kind == dskUnknown) {
        LogMsgBox(sUnknownDirectory, nullptr, MB_ICONWARNING);
        return;
    }
    if (config.kind == dskNone)
        return;

    const TDirectoryEditorRow row = DirectoryEditorRow(type);
    if (config.kind == dskPlugin) {
        if (!row.plugin) {
            LogMsgBox(QStringLiteral("Справочник \"%1\" недоступен в этой версии программы").arg(DirectoryTypeName(type)),
                      nullptr, MB_ICONWARNING);
            return;
        }
        FDirectory = row.plugin(ThreadDU().prior());
        // The window's Options are handed over here, before BindPlugin asks for the rows, so a
        // caller has to set them before SetDirectoryType.
        if (auto* owners = dynamic_cast<TOwnerListDir*>(FDirectory.get()))
            owners->Options = Options;
    } else if (row.editor) {
        FDirectoryItemForm = row.editor(this);
    }
    FCaption = config.caption;
    ApplyButtons(config);
    if (config.Has(dxIssuerNames)) {
        // Loaded before OpenTable, which copies the map into its text handler. Codes are trimmed
        // here and again at the lookup, so "AB  " in one table matches "AB" in the other.
        const auto issuers = OpenParamQuery(QStringLiteral("select person_code, short_name from issuers"), {});
        for (issuers->First(); !issuers->Eof(); issuers->Next())
            FIssueList.insert(issuers->FieldByName(QStringLiteral("person_code")).AsString().trimmed(),
                              issuers->FieldByName(QStringLiteral("short_name")).AsString());
    }
    if (config.Has(dxOwnerList)) {
        FReminder = std::make_unique<TReminder>(this);
        FReminder->SetTextMessage(QStringLiteral("Во избежание возможной потери введенных данных\r\n"
                                                 "рекомендуется сохранить справочник."));
        FReminder->SetParamName(QStringLiteral("IntervalAutoMessageOwnerList"));
        FReminder->Start();
    }

    // A type whose rows no editor serves yet is only viewed, as by a user
    // without the right to edit.
    const bool editable = FDirectory || FDirectoryItemForm;
    FReadOnly = false;
    // One reason is enough: no edit right, the trait of the type, or nothing to edit with. A type
    // with an empty editor row is thus read-only even for a user who has the right.
    SetReadOnly(!HasEditRight() || config.Has(dxAlwaysReadOnly) || !editable);

    // The plug-in's own name replaces the configured caption, hence the second UpdateCaption
    // further down.
    if (FDirectory) {
        BindPlugin();
        FCaption = FDirectory->GetName();
    } else {
        // Needs the editor made above and has to run before OpenTable, which prefers this text to
        // the configured source.
        if (row.selectText && FDirectoryItemForm)
            FSelectText = row.selectText(*FDirectoryItemForm);
        OpenTable(config);
        if (FDirectoryItemForm) {
            FDirectoryItemForm->SetDirectoryForm(this);
            // The table is still closed when there was no statement to open; the editor then gets
            // no dataset.
            if (tblDirectory->Active())
                FDirectoryItemForm->SetDataSet(tblDirectory.get());
        }
    }
    UpdateCaption();
    // Set after the rows are open: if opening throws, the window counts as not set up, and closing
    // it asks nothing and leaves the stored layout as it was.
    FConfigured = true;
    RefreshXmlExport();
}

// Turns the traits of the type into visible controls. The read-only state plays no part here, so a
// user without rights still sees the buttons and is stopped by Refused. The header height for two
// rows is worked out from the font: a height of 14 gives 2 * 14 + 8 = 36 pixels, and 0 lifts the
// minimum again.
void TfrmDirectory::ApplyButtons(const TDirectoryConfig& config)
{
    FViewOnly = config.Has(dxViewOnly);
    FCheckFilterDataSet = config.Has(dxOwnerList);
    // The dependent-directory button sits on this bar, so a view-only type that has one keeps the
    // bar, with the add, edit and delete buttons hidden one by one below.
    tbMain->setVisible(!FViewOnly || config.Has(dxDependedDir));
    btAdd->setVisible(!FViewOnly && !config.Has(dxHideAdd) && !config.Has(dxAddRequisites));
    btEdit->setVisible(!FViewOnly && !config.Has(dxHideEdit));
    btDel->setVisible(!FViewOnly && !config.Has(dxHideDel));
    btDependedDir->setVisible(config.Has(dxDependedDir));
    btnAddCurrencyRequisitions->setVisible(config.Has(dxAddRequisites));
    btnAddRoubleRequisitions->setVisible(config.Has(dxAddRequisites));
    btnCopy->setVisible(config.Has(dxCopy));
    btnSentRequestCerts->setVisible(config.Has(dxCertRequest));
    tbImport->setVisible(config.Has(dxOwnerList));
    tbExportXlsx->setVisible(config.Has(dxOwnerList));
    tbExportXML->setVisible(config.Has(dxXmlExport));
    btExportXML->setToolTip(config.xmlHint.isEmpty() ? btExportXML->text() : config.xmlHint);
    grdDirectory->setSelectionMode(config.Has(dxOwnerList) ? QAbstractItemView::ExtendedSelection
                                                           : QAbstractItemView::SingleSelection);
    // Captions of two header rows wrap onto a second line.
    grdDirectory->horizontalHeader()->setMinimumHeight(
        config.Has(dxTwoHeaderRows) ? 2 * grdDirectory->fontMetrics().height() + 8 : 0);
}

// Opens the statement, attaches the text handlers and then shows the rows. With no statement it
// returns early, leaving the table closed and the grid unbound.
void TfrmDirectory::OpenTable(const TDirectoryConfig& config)
{
    const QString sql = FSelectText.isEmpty() ? DirectorySelectText(config) : FSelectText;
    // The statement of the payment requisites comes from their item editor.
    if (sql.isEmpty())
        return;
    tblDirectory->SetSQLText(sql);
    // The write key and, where there is one, the separate table for writing are given before Open.
    // For a view that is not written directly, the view's name is passed along too.
    tblDirectory->SetKeyFields(DirectoryWriteKey(config));
    if (const QString table = DirectoryWriteTable(config); !table.isEmpty()) {
        tblDirectory->SetUniqueTable(table);
        tblDirectory->SetWrittenThroughView(config.source);
    }
    tblDirectory->Open();
    // Runs after Open, when the fields exist, and before the grid is bound, so that the first
    // painting already has the derived texts.
    if (const TDirectoryEditorRow row = DirectoryEditorRow(FDirectoryType); row.afterOpen)
        row.afterOpen(*tblDirectory);
    for (const TYesNoColumnDef& column : config.yesNo) {
        TField* field = tblDirectory->FindField(column.field);
        if (!field)
            continue;
        const QString source = column.source;
        // The text is worked out at display time from the same row's source column, so it follows
        // an edit of that column. "Y " reads "Да" after trimming; "N", an empty value or a missing
        // source column reads "Нет".
        field->OnGetText = [source](const TField& f, bool) {
            const TField* value = f.DataSet().FindField(source);
            return value && value->AsString().trimmed() == QLatin1String("Y") ? QStringLiteral("Да")
                                                                                : QStringLiteral("Нет");
        };
    }
    if (config.Has(dxAttorneyLookup)) {
        if (TField* field = tblDirectory->FindField(QStringLiteral("managing_attorney_lkp"))) {
            // The names are copied into the handler, so the column keeps the texts read at opening
            // even if the shared lookup changes later. A code not found shows as blank.
            QMap<QString, QString> names;
            TDataSet* lookup = TLookupDatasetCollection::Instance().GetDataset(sYesNoAppliedKey, sYesNoAppliedSql);
            // Rows are read by number, without stepping the current row of a dataset that others
            // share.
            for (int row = 0; row < lookup->RecordCount(); ++row)
                names.insert(lookup->ValueAt(row, 0).toString().trimmed(), lookup->DisplayTextAt(row, 1));
            field->OnGetText = [names](const TField& f, bool) {
                const TField* key = f.DataSet().FindField(QStringLiteral("managing_attorney"));
                return key ? names.value(key->AsString().trimmed()) : QString();
            };
        }
    }
    if (config.Has(dxIssuerNames)) {
        if (TField* field = tblDirectory->FindField(QStringLiteral("issuer_short_name"))) {
            // The handler holds its own copy, so clearing FIssueList in ResetSetUp does not touch
            // it.
            const QMap<QString, QString> issuers = FIssueList;
            field->OnGetText = [issuers](const TField& f, bool) {
                const TField* code = f.DataSet().FindField(QStringLiteral("issuer_code"));
                return code ? issuers.value(code->AsString().trimmed()) : QString();
            };
        }
    }
    grdDirectory->SetDataSet(tblDirectory.get());
    // The configuration is captured by reference and used at later model resets, so OpenTable must
    // be given a row that outlives the window's use of it, not a temporary.
    FApplyColumns = [this, &config] {
        if (grdDirectory->DataSet())
            ShowConfigColumns(config);
    };
    FApplyColumns();
}

// Hides the columns first, then shows the configured ones in their order with caption and width.
// It runs again at each model reset, which puts the configured widths and order back.
void TfrmDirectory::ShowConfigColumns(const TDirectoryConfig& config)
{
    // Before the window is first shown the grid does not have its final size; activating the
    // layout gives the widths below something real to measure.
    if (QLayout* l = layout())
        l->activate();
    const TDataSet* data = tblDirectory.get();
    const TDataSetModel* model = grdDirectory->DataSetModel();
    QHeaderView* header = grdDirectory->horizontalHeader();
    const int clientWidth = grdDirectory->width() - 2 * grdDirectory->frameWidth();
    const int indicator = grdDirectory->verticalHeader()->isHidden() ? 0 : grdDirectory->verticalHeader()->sizeHint().width();
    const int scrollBar = grdDirectory->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdDirectory);
    // Room for a vertical scroll bar is set aside whether or not it shows. For example, a grid 800
    // wide with a frame of 1 has 798 inside; less 20 for row headers and 16 for the bar, 762 are
    // left, and a column of 33 per cent gets 251.46 rounded up to 252.
    const int usable = clientWidth - indicator - scrollBar;
    for (int c = 0; c < header->count(); ++c)
        grdDirectory->setColumnHidden(c, true);
    int visual = 0;
    for (const TDirectoryColumnDef& column : config.columns) {
        const int index = model->ColumnOfField(column.field);
        TField* field = data->FindField(column.field);
        if (index < 0 || !field)
            continue;
        field->SetDisplayLabel(column.caption);
        // moveSection works on visual positions, hence the translation. With A, B, C in the grid
        // and C, A configured, C moves from 2 to 0, giving C, A, B, and A then stays at 1. Skipped
        // fields do not advance the counter, so they leave no gap.
        header->moveSection(header->visualIndex(index), visual++);
        int width = DirectoryColumnPixels(usable, column.width);
        // This share is of the whole inner width, without the deductions above: 798 gives 319
        // pixels.
        if (config.Has(dxNameColumn40) && column.field == QLatin1String("order_name"))
            width = qRound(clientWidth * 0.4);
        grdDirectory->setColumnHidden(index, width == 0);
        grdDirectory->setColumnWidth(index, width);
    }
    // A stretched last column would take a width of its own, and ColumnWidths would pass that on
    // to the stored layout.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
}

// Attaches the plug-in to the grid: the read-only state first, then the columns, then the rows.
// The set-up uses it, and so does the import after making a new plug-in.
void TfrmDirectory::BindPlugin()
{
    if (QLayout* l = layout())
        l->activate();
    FDirectory->SetReadOnly(FReadOnly);
    FDirectory->AddColumnToGrid(grdDirectory);
    grdDirectory->SetDataSet(FDirectory->GetDataSet());
    // The check covers the time during an import when the old plug-in is gone and the function is
    // still set.
    FApplyColumns = [this] {
        if (FDirectory)
            FDirectory->ShowColumns(grdDirectory);
    };
    FApplyColumns();
    FDirectory->DirectoryForm = this;
}

// Built from FCaption and not from the current title, so repeated calls do not add the suffix
// twice.
void TfrmDirectory::UpdateCaption()
{
    setWindowTitle(FReadOnly ? FCaption + sReadOnlySuffix : FCaption);
}

// May also be called after the set-up. The plug-in is told as well, because it carries its own
// read-only state.
void TfrmDirectory::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    if (FDirectory)
        FDirectory->SetReadOnly(readOnly);
    UpdateCaption();
}

// Does nothing while no rows are bound. The filter belongs to the current dataset, so a later
// SetDirectoryType loses it.
void TfrmDirectory::SetFilter(const QString& filter)
{
    TDataSet* data = DataSet();
    if (!data)
        return;
    data->SetFilter(filter);
    data->SetFiltered(true);
}

// The field and value lists are kept as well as filtered by: btAddClick writes them into new rows,
// and the KRVH section editor gets the value as its person. With empty fields the filter stays as
// it is, but the value is still remembered.
void TfrmDirectory::SetParent(const QString& field, const QString& value, TValType valueType)
{
    FParentField = field;
    FParentValue = value;
    FValueType = valueType;
    if (!field.isEmpty())
        SetFilter(ParentFilterText(field, value, valueType));
    RefreshXmlExport();
}

// FModified covers confirmed edits and deletions made through this window. Beyond that a plug-in
// answers for itself, and without one the editor and the pending rows of the table are asked.
bool TfrmDirectory::Modified() const
{
    if (FModified)
        return true;
    if (FDirectory)
        return FDirectory->Modified();
    if (FDirectoryItemForm && FDirectoryItemForm->Modified())
        return true;
    return tblDirectory && tblDirectory->Active() && tblDirectory->HasPendingChanges();
}

// Called after the set-up and after row commands, as the current row may have come or gone. The
// deponents' further check runs when there is a row to export, and a failure in it counts as a
// refusal.
void TfrmDirectory::RefreshXmlExport()
{
    const TDataSet* data = DataSet();
    bool enabled = data && data->Active() && data->CurrentRow() >= 0;
    if (enabled && FDirectoryType == dtDeponents) {
        try {
            enabled = DeponentsXmlExportAllowed();
        } catch (const std::exception& e) {
            LogMsg(QString::fromUtf8(e.what()));
            enabled = false;
        }
    }
    btExportXML->setEnabled(enabled);
}

// Tells the user and answers true when the window is read-only; the caller then has to leave at
// once.
bool TfrmDirectory::Refused()
{
    if (!FReadOnly)
        return false;
    LogMsgBox(sDirectoryNoRights, nullptr, MB_ICONWARNING);
    return true;
}

// Keeps exceptions out of Qt's event loop, which does not support them passing through a slot.
// EAbort ends the command without a message, and its handler must stay ahead of the general one,
// because handlers are tried in order.
void TfrmDirectory::Guard(const std::function<void()>& command)
{
    try {
        command();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgWarning(QString::fromUtf8(e.what()), this);
    }
}

void TfrmDirectory::btAddClick(QObject* sender)
{
    Guard([&] {
        TDataSet* data = DataSet();
        // Concerns the owners' list, the type with this flag. With the filter left on, a new row
        // that does not match it would not be shown.
        if (FCheckFilterDataSet && data && data->Filtered() && (!data->Filter().isEmpty() || FltPanel->Filtering())) {
            LogMsgBox(QStringLiteral("При добавлении новой записи фильтр будет очищен!"), nullptr, MB_ICONWARNING);
            FltPanel->ClearFilters();
            data->SetFilter(QString());
            data->SetFiltered(false);
        }
        if (Refused())
            return;
        if (FDirectory) {
            FDirectory->AddItem();
            RefreshXmlExport();
            return;
        }
        if (!FDirectoryItemForm || !tblDirectory->Active())
            return;
        // KRVH sections get no new row here; EditStep opens their editor on the rows as they are,
        // even when there are none.
        if (FDirectoryType != dtKRVHSections) {
            tblDirectory->Append();
            // The number is drawn before the editor opens, so an add that is cancelled afterwards
            // has asked for one too.
            if (FDirectoryType == dtBankProps)
                tblDirectory->FieldByName(QStringLiteral("bank_prop_id"))
                    .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("bank_prop_id")));
            // Defaults go in before the parent key, so a parent value wins where both name the
            // same field.
            for (const auto& [name, value] : NewRowDefaults(FDirectoryType))
                if (TField* field = tblDirectory->FindField(name))
                    field->SetAsString(value);
            // Fields and values are paired by position: "PERSON_CODE;ACCOUNT_CODE" with "P1;7"
            // sets the person to P1 and the account to 7. With "P1" alone the account gets empty
            // text, which is also what the parent filter compares with.
            if (!FParentField.isEmpty()) {
                const QStringList fields = FParentField.split(QLatin1Char(';'));
                const QStringList values = FParentValue.split(QLatin1Char(';'));
                for (int i = 0; i < fields.size(); ++i)
                    if (TField* field = tblDirectory->FindField(fields.at(i).trimmed()))
                        field->SetAsString(values.value(i));
            }
        }
        EditStep(sender);
    });
}

void TfrmDirectory::btEditClick(QObject* sender)
{
    Guard([&] { EditStep(sender); });
}

// Edits the current row or the one just appended, leaving the table posted or put back. Add, edit
// and copy end up here, and the state of the dataset tells a new row from an existing one.
void TfrmDirectory::EditStep(QObject* sender)
{
    if (Refused())
        return;
    if (FDirectory) {
        FDirectory->EditItem(QVariant());
        RefreshXmlExport();
        return;
    }
    if (!FDirectoryItemForm || !tblDirectory->Active())
        return;
    TKVBBatchQuery& data = *tblDirectory;
    // Taken before Edit below changes the state.
    const bool inserting = data.State() == dsInsert;
    if (!inserting && data.IsEmpty() && FDirectoryType != dtKRVHSections)
        return;
    // The KRVH section editor links a section to the client the window was opened for.
    if (auto* subSection = qobject_cast<TfrmDirectoryItemSubSection*>(FDirectoryItemForm))
        subSection->personId = FParentValue;
    // A copy of the row for a cancelled edit. A new row needs none, since Cancel removes it.
    const QVariant kept = inserting || data.IsEmpty() ? QVariant() : RecordToVarArray(data);
    // A row just appended is in the insert state and must stay there, so Edit is called from
    // browsing alone.
    if (data.State() == dsBrowse && !data.IsEmpty())
        data.Edit();
    FDirectoryItemForm->SetDataSet(&data);
    bool confirmed = false;
    try {
        confirmed = FDirectoryItemForm->EditItem(sender);
    } catch (...) {
        // An open insert or edit is dropped before the error goes on to Guard, so that the next
        // command does not find a half-filled row.
        if (data.State() == dsInsert || data.State() == dsEdit)
            data.Cancel();
        throw;
    }
    if (confirmed) {
        // The editor may have posted the row itself, so Post is called just when it is still open.
        if (data.State() == dsInsert || data.State() == dsEdit)
            data.Post();
        FModified = true;
    } else if (!FReadOnly) {
        // What the editor changed goes back; errors in doing so change nothing more.
        try {
            if (data.State() == dsInsert || data.State() == dsEdit)
                data.Cancel();
            // Cancel cannot take back what the editor has already posted, so the values kept above
            // are written over the row and posted again.
            if (kept.isValid() && !data.IsEmpty()) {
                VarArrayToRecord(data, kept);
                if (data.State() == dsEdit)
                    data.Post();
            }
        } catch (const std::exception& e) {
            LogMsg(QString::fromUtf8(e.what()));
        }
    }
    RefreshXmlExport();
}

void TfrmDirectory::btDelClick()
{
    Guard([&] {
        if (Refused())
            return;
        // Emptiness is checked before the question, so the user is not asked to confirm deleting
        // nothing.
        const bool hasRow = FDirectory ? !FDirectory->IsEmpty() : (DataSet() && !DataSet()->IsEmpty());
        if (!hasRow)
            return;
        if (!LogMsgYesNo(QStringLiteral("Вы уверены, что хотите удалить элемент справочника?")))
            return;
        if (FDirectory)
            FDirectory->DeleteItem(QVariant());
        else if (FDirectoryItemForm)
            FDirectoryItemForm->DeleteCurRecord();
        FModified = true;
        RefreshXmlExport();
    });
}

// Appends a copy of the current requisites under a new id and opens the editor on it as if the
// matching add button had been pressed.
void TfrmDirectory::btnCopyClick()
{
    Guard([&] {
        if (Refused() || !FDirectoryItemForm || !tblDirectory->Active() || tblDirectory->IsEmpty())
            return;
        TKVBBatchQuery& data = *tblDirectory;
        const TBookmark position = data.GetBookmark();
        // Both the values and the currency mark are read before Append, after which the current
        // row is the new one.
        const QVariant kept = RecordToVarArray(data);
        const bool rouble = data.FieldByName(QStringLiteral("prop_curr")).AsString().trimmed() == QLatin1String("R");
        data.Append();
        data.FieldByName(QStringLiteral("bank_prop_id"))
            .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("bank_prop_id")));
        // The new id must be left out or the old one would overwrite it. The bank name, currency,
        // account and BIC are not carried over, so they stay as Append left them.
        CopyVarArrayToRecordExcept(data, kept,
                                   {QStringLiteral("bank_prop_id"), QStringLiteral("bank_nm"),
                                    QStringLiteral("currency_code"), QStringLiteral("account"), QStringLiteral("bic")});
        data.FieldByName(QStringLiteral("proper_cod")).Clear();
        // "R" picks the ruble button, whatever else the currency one. Whether the copy is
        // confirmed or cancelled, the grid then returns to the row copied from, if its bookmark
        // still holds.
        EditStep(rouble ? btnAddRoubleRequisitions : btnAddCurrencyRequisitions);
        if (data.BookmarkValid(position))
            data.GotoBookmark(position);
    });
}

// Writes the pending changes by way of whoever manages the rows: the plug-in, the editor, or the
// table itself. The flag is cleared last, so a failed save leaves the window modified and done
// keeps it open.
void TfrmDirectory::Save()
{
    if (FDirectory)
        FDirectory->UpdateChange();
    else if (FDirectoryItemForm)
        FDirectoryItemForm->UpdateBatch(tblDirectory.get());
    else if (tblDirectory->Active())
        tblDirectory->UpdateBatch();
    FModified = false;
}

// Discards the pending changes along the same three ways as Save, again clearing the flag last.
void TfrmDirectory::Drop()
{
    if (FDirectory)
        FDirectory->CancelChange();
    else if (FDirectoryItemForm)
        FDirectoryItemForm->CancelBatch(tblDirectory.get());
    else if (tblDirectory->Active())
        tblDirectory->CancelBatch();
    FModified = false;
}

void TfrmDirectory::btDependedDirClick()
{
    Guard([&] {
        TDataSet* data = DataSet();
        if (!data || data->IsEmpty())
            return;
        // For these types unsaved changes have to be saved before the dependent window opens;
        // answering no gives up the command.
        static const QList<TDirectoryType> asking = {dtDeponents, dtAccounts, dtClients, dtEntrustors};
        if (asking.contains(FDirectoryType) && Modified() && !FReadOnly) {
            if (!LogMsgYesNo(QStringLiteral("Сохранить изменения?")))
                return;
            Save();
        }
        // The right is looked up under the type of this window, not of the one about to open.
        if (!HasDictionaryRight(DirectoryTypeToStr(FDirectoryType))) {
            LogMsgBox(QStringLiteral("У вас нет полномочий для просмотра зависимого справочника."), nullptr,
                      MB_ICONWARNING);
            return;
        }
        // Values are trimmed before they are joined with ";", so padding in the key columns does
        // not get into the parent key. Fields and values must be listed in the same order, for
        // example "PERSON_CODE;ACCOUNT_CODE" with "P1;7".
        const auto value = [data](const char* field) {
            return data->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
        };
        switch (FDirectoryType) {
        case dtDeponents:
        case dtClients:
        case dtEntrustors:
            ShowDirectory(dtAccounts, QStringLiteral("PERSON_CODE"), value("PERSON_CODE"));
            break;
        case dtAccounts:
            ShowDirectory(dtSections, QStringLiteral("PERSON_CODE;ACCOUNT_CODE"),
                          value("PERSON_CODE") + QLatin1Char(';') + value("ACCOUNT_CODE"));
            break;
        case dtPayOrderAccounts:
            ShowDirectory(dtPayOrderAccounts, QStringLiteral("PERSON_CODE;ACCOUNT_CODE;SECTION_CODE"),
                          value("PERSON_CODE") + QLatin1Char(';') + value("ACCOUNT_CODE") + QLatin1Char(';')
                              + value("SECTION_CODE"));
            break;
        default:
            break;
        }
    });
}

void TfrmDirectory::btnSentRequestCertsClick()
{
    Guard([&] {
        // Both rights are needed. Refused is not used here, so the request can also be sent from a
        // read-only window.
        if (!HasDocCategoryRight(QString::fromLatin1(DocCategoryCode::OtherDocs))
            || !HasPermission(QString::fromLatin1(PermissionKey::SendReceiveDocs))) {
            LogMsgBox(sDirectoryNoRights, nullptr, MB_ICONWARNING);
            return;
        }
        // Answering no does not stop the request; it goes out with the changes still pending.
        if (Modified() && !FReadOnly && LogMsgYesNo(sSaveChangesQuestion))
            Save();
        DepositoryRequests().SendDepositoryRequest(TZeltRequestType::zrtCertificate, {});
    });
}

void TfrmDirectory::btImportClick()
{
    Guard([&] {
        if (FReadOnly)
            return;
        // The plug-in that holds the pending changes is destroyed below, so they are either saved
        // now or the import does not start.
        if (Modified()) {
            if (!LogMsgYesNo(QStringLiteral("Для продолжения надо сохранить изменения. Сохраняем?")))
                return;
            Save();
        }
        MsgInfo(QStringLiteral("Укажите файл реквизитов инвесторов (*.cds), сохраненный программой "
                               "редактирования списка владельцев."),
                this);
        // The grid lets go of the rows before their owner is destroyed. A new plug-in is made
        // after the import, so its rows are bound afresh.
        grdDirectory->SetDataSet(nullptr);
        FDirectory.reset();
        const auto recreate = [this] {
            const TDirectoryEditorRow row = DirectoryEditorRow(dtOwnerList);
            if (!row.plugin)
                return;
            FDirectory = row.plugin(ThreadDU().prior());
            BindPlugin();
        };
        try {
            // If the import throws, the plug-in is made again before the error goes on to Guard;
            // otherwise the window would stay without rows.
            ImportClientRequisites();
        } catch (...) {
            recreate();
            throw;
        }
        recreate();
    });
}

// Remembers the folder of the chosen file, which both the XML and the Excel export offer next
// time. Without a parameter store nothing is kept.
void TfrmDirectory::KeepLastDir(const QString& fileName)
{
    TZELTParamStore* params = ParamStore();
    if (!params)
        return;
    params->SetPBNS(QStringLiteral("LastDir"), QFileInfo(fileName).absolutePath());
    params->SetPersistent(QStringLiteral("LastDir"), true);
    params->UpdateFile();
}

void TfrmDirectory::btExportXMLClick()
{
    Guard([&] {
        // Guard turns this into a warning, and nothing has been touched by then.
        if (FDirectoryType != dtDeponents && FDirectoryType != dtContragents)
            throw Exception(QStringLiteral("Экспорт данного справочника не осуществляется"));
        btExportXML->setEnabled(false);
        // Its destructor runs on each way out, be it success, a cancelled file dialog or an error.
        // It calls RefreshXmlExport and does not simply enable the button, so the conditions are
        // checked afresh.
        struct Enable
        {
            TfrmDirectory* form;
            ~Enable() { form->RefreshXmlExport(); }
        } enable{this};
        const QString folder = ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("LastDir")) : QString();
        const QString proposed = (FDirectoryType == dtDeponents ? QStringLiteral("KVB_CLIENTS_")
                                                                : QStringLiteral("CONTRPARTIES_"))
                                 + Clock::now().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QStringLiteral(".xml");
        int filterIndex = 1;
        QString fileName = FileDialogs().SaveFile(proposed, QStringLiteral("Файл XML (*.xml)|*.xml"),
                                                  QStringLiteral("xml"), folder, filterIndex);
        if (fileName.isEmpty())
            return;
        KeepLastDir(fileName);
        // Just a name without a suffix is completed: "report" becomes "report.xml", while
        // "report.v2" stays, as "v2" counts as its suffix.
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".xml");
        // Qt stacks override cursors, so this call needs exactly one restore on either way out. On
        // success that comes before the message box, which would otherwise show the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            if (FDirectoryType == dtContragents) {
                if (auto* contragents = dynamic_cast<TReestrContragentsDir*>(FDirectory.get()))
                    contragents->ExportContragentsToXML(fileName);
            } else {
                WriteDeponentsXml(fileName);
            }
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        MsgInfo(sExported.arg(fileName), this);
    });
}

void TfrmDirectory::btExportXlsxClick()
{
    Guard([&] {
        const QString folder = ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("LastDir")) : QString();
        const QString proposed = QStringLiteral("Owner_list_")
                                 + Clock::now().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QStringLiteral(".xlsx");
        int filterIndex = 1;
        const QString fileName = FileDialogs().SaveFile(proposed, QStringLiteral("Книга Excel (*.xlsx)|*.xlsx"),
                                                        QStringLiteral("xlsx"), folder, filterIndex);
        if (fileName.isEmpty())
            return;
        KeepLastDir(fileName);
        // The message appears when the export answers true; an exception is shown by Guard
        // instead.
        if (ExportOwnerListToExcel(fileName))
            MsgInfo(sExported.arg(fileName), this);
    });
}

void TfrmDirectory::BindFilterPanel()
{
    FltPanel->SetGrid(grdDirectory);
    // FilterForGrid is a flat list of field and value in turn, and an odd last entry is ignored:
    // "A", "1", "B" filters A by 1 and drops B. Fields the grid does not have are skipped.
    for (int i = 0; i + 1 < FilterForGrid.size(); i += 2) {
        if (grdDirectory->DataSetModel()->ColumnOfField(FilterForGrid.at(i)) < 0)
            continue;
        FltPanel->SetFilterValue(FilterForGrid.at(i), FilterForGrid.at(i + 1));
    }
}

// Lists the visible columns from left to right. A column without a field gives an empty name and
// is not left out, so the positions match those of ColumnWidths.
QStringList TfrmDirectory::ShownFields() const
{
    QStringList fields;
    const QHeaderView* header = grdDirectory->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (grdDirectory->isColumnHidden(logical))
            continue;
        const TField* field = grdDirectory->DataSetModel()->FieldOfColumn(logical);
        fields << (field ? field->FieldName() : QString());
    }
    return fields;
}

std::vector<int> TfrmDirectory::ColumnWidths() const
{
    std::vector<int> widths;
    const QHeaderView* header = grdDirectory->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grdDirectory->isColumnHidden(logical))
            widths.push_back(grdDirectory->columnWidth(logical));
    }
    return widths;
}

// Stored widths belong to positions among the visible columns, not to fields, so this has to run
// after the columns are laid out.
void TfrmDirectory::ApplyLayout()
{
    const TDirectoryLayout stored = ReadDirectoryLayout(FDirectoryType);
    if (stored.bounds)
        setGeometry(*stored.bounds);
    const std::vector<int> widths = WidthsToApply(stored, int(ColumnWidths().size()));
    if (widths.empty())
        return;
    const QHeaderView* header = grdDirectory->horizontalHeader();
    size_t next = 0;
    // Hidden columns use up no width: with A hidden and B, C visible, the widths 100 and 60 go to
    // B and C. The loop ends with whichever list is shorter.
    for (int visual = 0; visual < header->count() && next < widths.size(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grdDirectory->isColumnHidden(logical))
            grdDirectory->setColumnWidth(logical, widths[next++]);
    }
}

void TfrmDirectory::StoreLayout()
{
    // A window whose set-up did not finish must not overwrite the stored layout of its type.
    if (!FConfigured)
        return;
    WriteDirectoryLayout(FDirectoryType, geometry(), ColumnWidths());
}

// Lets the arrow keys step between filter fields once the cursor is at the edge of the text: in
// "abc" Right moves on from position 3 and Left moves back from 0. Shift and an existing selection
// are left to the field, and the first and last fields have no neighbour to go to.
void TfrmDirectory::FilterKeyUp(QKeyEvent& event)
{
    const auto& edits = FltPanel->Edits();
    const auto focused = std::find_if(edits.begin(), edits.end(), [](TFltEdit* e) { return e->hasFocus(); });
    if (focused == edits.end() || (event.modifiers() & Qt::ShiftModifier))
        return;
    TFltEdit* edit = *focused;
    if (edit->hasSelectedText())
        return;
    if (event.key() == Qt::Key_Right && edit->cursorPosition() == edit->text().length() && focused + 1 != edits.end())
        (*(focused + 1))->setFocus();
    else if (event.key() == Qt::Key_Left && edit->cursorPosition() == 0 && focused != edits.begin())
        (*(focused - 1))->setFocus();
}

// OK, Cancel and the close button all end up here, as QDialog routes them through done. OK saves
// without asking; the others ask, and no discards the changes. If saving or discarding fails, the
// window stays open with its changes.
void TfrmDirectory::done(int result)
{
    // A second call, once the closing steps have run, must not ask, save or store the layout
    // again.
    if (FClosed) {
        QDialog::done(result);
        return;
    }
    if (FConfigured && Modified() && !FReadOnly) {
        try {
            if (result == QDialog::Accepted || LogMsgYesNo(sSaveChangesQuestion))
                Save();
            else
                Drop();
        } catch (const EAbort&) {
            return;
        } catch (const std::exception& e) {
            MsgWarning(QString::fromUtf8(e.what()), this);
            return;
        }
    }
    // The layout is kept as far as it can be.
    try {
        // Reached after the changes are settled, so a window that stays open stores nothing. A
        // failure here is logged and does not keep the window from closing.
        StoreLayout();
    } catch (const std::exception& e) {
        LogMsg(QString::fromUtf8(e.what()));
    }
    FClosed = true;
    // The reminder is stopped now and not in the destructor, since the window object can outlive
    // its closing.
    FReminder.reset();
    QDialog::done(result);
}
