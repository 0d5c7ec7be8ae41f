/*
 * Builds the administrator journal window and runs its searches. The controls are gathered into a
 * filter, which together with the current sort becomes a server query; its result is held in
 * FResult and shown through FModel. A click on a column header changes the sort and runs the query
 * again, so the grid does no sorting itself. The model only points at the result, so it is
 * detached before the result is replaced or destroyed. Size and column layout are read when the
 * window is built and saved when it closes.
 */
#include "mainwindow/admin/AdmActionsDlg.h"

#include "core/Clock.h"
#include "core/data/DataSetModel.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "coreui/TabSaveDialog.h"
#include "coreui/ZeltStartup.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/GridLayout.h"
#include "mainwindow/admin/DateRangeFrame.h"
#include "mainwindow/export/ExportAuxiliaryClasses.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

const char* const kWindowName = "TfrmAdmActionsDlg";
// Names the grid's part of the layout file; loading and saving must use the same text, or stored
// widths are not found again.
const char* const kGridSection = "TfrmAdmActionsDlg.grdActions";

// The save dialog with the journal's title and default extension.
class TJournalSaveDialog final : public TabSaveDialog
{
public:
    QString DefaultExt;

protected:
    void SetUpMode(QFileDialog& dialog) const override
    {
        // The base set-up runs first so that the title and suffix set below are the ones that
        // remain.
        TabSaveDialog::SetUpMode(dialog);
        dialog.setWindowTitle(QStringLiteral("Укажите имя файла для сохранения"));
        // Qt adds the suffix to a name typed without one: "journal" with "xml" becomes
        // "journal.xml".
        dialog.setDefaultSuffix(DefaultExt);
    }
};

QLineEdit* TextEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TfrmAdmActionsDlg::TfrmAdmActionsDlg(QWidget* parent)
    : TfrmBaseDialog(parent)
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("Журнал административных действий"));
    btOk->hide();
    btCancel->setText(QStringLiteral("Закрыть"));

    auto* search = new QGroupBox(QStringLiteral(" Параметры поиска"), pnBody);
    search->setObjectName(QStringLiteral("gbSearch"));
    auto* searchLayout = new QHBoxLayout(search);
    auto* fields = new QFormLayout;
    frDateRange = new TDateRangeFrame(search);
    frDateRange->lbDateRange->setText(QStringLiteral("За период с"));
    fields->addRow(frDateRange);
    // The length limits equal those TAdmAction::Write cuts to (60 for the user, 15 for the
    // address, 120 for the rest), since a longer text could not match a stored value.
    edUserName = TextEdit(search, "edUserName", 60);
    edObject = TextEdit(search, "edObject", 120);
    edDescription = TextEdit(search, "edDescription", 120);
    edNewValue = TextEdit(search, "edNewValue", 120);
    edOldValue = TextEdit(search, "edOldValue", 120);
    edCompName = TextEdit(search, "edCompName", 120);
    edIPAddress = TextEdit(search, "edIPAddress", 15);
    cbResult = new QComboBox(search);
    cbResult->setObjectName(QStringLiteral("cbResult"));
    // The item data, not the caption, goes into the filter; the empty first item means no result
    // is chosen.
    cbResult->addItem(QString(), QString());
    cbResult->addItem(QStringLiteral("успешное"), QStringLiteral("Y"));
    cbResult->addItem(QStringLiteral("неуспешное"), QStringLiteral("N"));
    fields->addRow(QStringLiteral("Имя пользователя"), edUserName);
    fields->addRow(QStringLiteral("Объект изменения"), edObject);
    fields->addRow(QStringLiteral("Описание события"), edDescription);
    fields->addRow(QStringLiteral("Новое значение"), edNewValue);
    fields->addRow(QStringLiteral("Старое значение"), edOldValue);
    fields->addRow(QStringLiteral("Имя компьютера"), edCompName);
    fields->addRow(QStringLiteral("Протокол/Адрес"), edIPAddress);
    fields->addRow(QStringLiteral("Результат"), cbResult);
    searchLayout->addLayout(fields, 2);

    auto* typesColumn = new QVBoxLayout;
    clbActionTypes = new QTreeWidget(search);
    clbActionTypes->setObjectName(QStringLiteral("clbActionTypes"));
    clbActionTypes->setColumnCount(2);
    clbActionTypes->setHeaderLabels({QStringLiteral("Тип действия"), QString()});
    clbActionTypes->setRootIsDecorated(false);
    clbActionTypes->hideColumn(1);
    typesColumn->addWidget(clbActionTypes, 1);
    auto* searchButtons = new QHBoxLayout;
    btnRefresh = new QPushButton(QStringLiteral("Обновить"), search);
    btnReset = new QPushButton(QStringLiteral("Сбросить"), search);
    searchButtons->addStretch(1);
    searchButtons->addWidget(btnRefresh);
    searchButtons->addWidget(btnReset);
    typesColumn->addLayout(searchButtons);
    searchLayout->addLayout(typesColumn, 1);
    Body()->addWidget(search);

    auto* tools = new QHBoxLayout;
    btnExcel = new QPushButton(QStringLiteral("Выгрузить в Excel"), pnBody);
    btnXml = new QPushButton(QStringLiteral("Выгрузить в XML"), pnBody);
    btnPrint = new QPushButton(QStringLiteral("Печать"), pnBody);
    tools->addWidget(btnExcel);
    tools->addWidget(btnXml);
    tools->addWidget(btnPrint);
    tools->addStretch(1);
    Body()->addLayout(tools);

    grdActions = new QTableView(pnBody);
    grdActions->setObjectName(QStringLiteral("grdActions"));
    grdActions->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdActions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdActions->horizontalHeader()->setSectionsClickable(true);
    grdActions->horizontalHeader()->setSortIndicatorShown(true);
    // The grid owns the model, so the model outlives this class's own members; see the destructor.
    FModel = new TDataSetModel(nullptr, grdActions);
    grdActions->setModel(FModel);
    Body()->addWidget(grdActions, 1);

    connect(btnRefresh, &QPushButton::clicked, this, [this] { RunQuery(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { ResetAndRun(); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { ExportToExcel(); });
    connect(btnXml, &QPushButton::clicked, this, [this] { ExportToXml(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(grdActions->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column); });
    connect(clbActionTypes, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { TypeItemChanged(item); });

    // This read is not guarded: an error leaves the constructor, and the window is not shown.
    FTypes.Fill(TAdmActionTypeList::ReadTypes());
    for (int i = 0; i < FTypes.Count(); ++i) {
        auto* item = new QTreeWidgetItem(clbActionTypes);
        item->setText(0, FTypes.Caption(i));
        // Row 0 stands for no single type and has no ID, so the rows are shifted by one against
        // Types(): row 3 carries the ID of Types()[2].
        item->setText(1, i == 0 ? QString() : QString::number(FTypes.Types()[i - 1].ID));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    // Must come after the rows are filled. Setting their texts already raises itemChanged, and
    // TypeItemChanged then marks the new entry unchecked; CheckAll inside ResetFilter sets them
    // all again before the first query.
    ResetFilter();
    RestoreLayout();
    FSort = TAdmActionsSort();
    RunQuery();
    // Stored sizes are raised to a minimum: 700 by 650 becomes 900 by 650.
    resize(qMax(width(), 900), qMax(height(), 600));
    Prepare();
}

TfrmAdmActionsDlg::~TfrmAdmActionsDlg()
{
    // FResult is destroyed with the members, before the base class deletes the grid and its model,
    // so the model has to let go of it here.
    FModel->SetDataSet(nullptr);
}

TAdmActionsFilter TfrmAdmActionsDlg::Filter() const
{
    TAdmActionsFilter filter;
    filter.DateFrom = frDateRange->DateFrom();
    filter.DateTo = frDateRange->DateTo();
    filter.UserName = edUserName->text();
    filter.Description = edDescription->text();
    filter.OldValue = edOldValue->text();
    filter.NewValue = edNewValue->text();
    filter.Object = edObject->text();
    filter.Result = cbResult->currentData().toString();
    filter.CompName = edCompName->text();
    filter.IPAddress = edIPAddress->text();
    filter.Types = FTypes.Types();
    return filter;
}

void TfrmAdmActionsDlg::ResetFilter()
{
    // Clock::now() is also what TAdmAction::Write stamps rows with, so "today" follows the same
    // clock as the journal.
    const QDate today = Clock::now().date();
    frDateRange->SetDates(today, today);
    FTypes.CheckAll();
    ShowTypeChecks();
    for (QLineEdit* edit : {edUserName, edObject, edDescription, edNewValue, edOldValue, edCompName, edIPAddress})
        edit->clear();
    cbResult->setCurrentIndex(0);
}

void TfrmAdmActionsDlg::ResetAndRun()
{
    ResetFilter();
    RunQuery();
}

void TfrmAdmActionsDlg::ShowTypeChecks()
{
    // setCheckState raises itemChanged; the flag keeps TypeItemChanged from taking these changes
    // for the user's clicks and calling back into this method.
    FShowingChecks = true;
    for (int i = 0; i < clbActionTypes->topLevelItemCount() && i < FTypes.Count(); ++i)
        clbActionTypes->topLevelItem(i)->setCheckState(0, FTypes.Checked(i) ? Qt::Checked : Qt::Unchecked);
    FShowingChecks = false;
}

void TfrmAdmActionsDlg::TypeItemChanged(QTreeWidgetItem* item)
{
    if (FShowingChecks)
        return;
    const int index = clbActionTypes->indexOfTopLevelItem(item);
    if (index < 0)
        return;
    FTypes.SetChecked(index, item->checkState(0) == Qt::Checked);
    // All rows are shown anew, so anything else SetChecked altered in FTypes becomes visible too.
    ShowTypeChecks();
}

void TfrmAdmActionsDlg::Guarded(const std::function<void()>& step)
{
    // The steps start from button clicks, and an exception must not travel through Qt's event
    // loop. Only std::exception and its descendants are caught.
    try {
        step();
    } catch (const std::exception& e) {
        ReportException(e);
    }
}

void TfrmAdmActionsDlg::RunQuery()
{
    Guarded([this] {
        QHeaderView* header = grdActions->horizontalHeader();
        // Taken only while a result is attached: after a failed query the grid has no columns, and
        // saving that state would lose the user's widths.
        if (FModel->DataSet())
            FHeaderState = header->saveState();
        // The model is detached before the old result is freed. If the new query then fails, the
        // grid stays empty and FResult null, while filter, sort and FHeaderState survive for the
        // next try.
        FModel->SetDataSet(nullptr);
        FResult.reset();
        std::unique_ptr<TKVBQuery> result = BuildAdmActionsQuery(Filter(), FSort.Column, FSort.Order).OpenQuery();
        // Counts only queries that opened; a failing OpenQuery throws before this line.
        ++FQueryRuns;
        // Labels and visibility are settled before the model receives the result. A column absent
        // from the result is passed over.
        for (const TAdmJournalColumn& column : AdmJournalColumns()) {
            if (TField* field = result->FindField(QString::fromLatin1(column.Alias)))
                field->SetDisplayLabel(QString::fromUtf8(column.Caption));
        }
        if (TField* type = result->FindField(QStringLiteral("aat_id")))
            type->SetVisible(false);
        FResult = std::move(result);
        FModel->SetDataSet(FResult.get());
        if (!FHeaderState.isEmpty())
            header->restoreState(FHeaderState);
        else {
            // Without a stored layout each column is as wide as its caption and values.
            grdActions->resizeColumnsToContents();
            // A missing or unreadable layout is no reason to fail the search; the widths fitted to
            // the contents then stay.
            try {
                LoadGridLayout(*grdActions, *FModel, GridLayoutFileName(QString()), QString::fromLatin1(kGridSection));
            } catch (const std::exception&) {
            }
            FHeaderState = header->saveState();
        }
        // Has to follow restoreState, because the saved header state contains the former sort
        // indicator and would bring it back.
        const int sorted = FModel->ColumnOfField(FSort.Column);
        header->setSortIndicator(sorted, FSort.Order == TAdmSortOrder::Descending ? Qt::DescendingOrder
                                                                                   : Qt::AscendingOrder);
    });
}

void TfrmAdmActionsDlg::SortByColumn(int column)
{
    const TField* field = FModel->FieldOfColumn(column);
    // Without a field there is nothing to sort by, for instance when the last query failed.
    if (!field)
        return;
    QString alias = field->FieldName();
    // The database may return a field name in another letter case than the alias list uses, so the
    // list's spelling is taken for the sort.
    for (const QString& name : AdmJournalAliases()) {
        if (name.compare(alias, Qt::CaseInsensitive) == 0)
            alias = name;
    }
    // Click reports whether the sort changed; if not, no query is run.
    if (FSort.Click(alias))
        RunQuery();
}

QString TfrmAdmActionsDlg::AskFileName(const QString& defaultExt, const QString& filter) const
{
    TJournalSaveDialog dialog;
    dialog.DefaultExt = defaultExt;
    dialog.Filter = filter;
    return dialog.Execute() ? dialog.FileName : QString();
}

void TfrmAdmActionsDlg::ExportToExcel()
{
    Guarded([this] {
        const QString file = AskFileName(QStringLiteral("xls"), QStringLiteral("Файлы XLS (*.xls)|*.XLS|Все файлы (*.*)|*.*"));
        // An empty name means the dialog was cancelled. The export works from the grid, while XML
        // and printing work from FResult.
        if (!file.isEmpty())
            ExportGridToExcel(*grdActions, file, true, QString());
    });
}

void TfrmAdmActionsDlg::ExportToXml()
{
    Guarded([this] {
        // Checked before the dialog opens, so the user is not asked for a name when there is
        // nothing to write.
        if (!FResult)
            return;
        const QString file = AskFileName(QStringLiteral("xml"), QStringLiteral("Файлы XML (*.xml)|*.XML|Все файлы (*.*)|*.*"));
        // The columns come from the alias list and not from the grid, so hiding or moving grid
        // columns does not decide what is passed on.
        if (!file.isEmpty())
            WriteAdmJournalXml(*FResult, AdmJournalAliases(), file);
    });
}

void TfrmAdmActionsDlg::Print()
{
    Guarded([this] {
        if (FResult)
            PrintAdmJournal(*FResult, AdmJournalAliases(),
                            ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("TempDir")) : QString());
    });
}

void TfrmAdmActionsDlg::RestoreLayout()
{
    try {
        TWindowPositionStore store(QString::fromLatin1(kWindowName));
        store.ReadData();
        // With no stored position the window keeps its default geometry; an error while reading
        // has the same effect.
        if (store.PositionStored()) {
            const TRect rect = store.WindowPosition();
            setGeometry(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
        }
    } catch (const std::exception&) {
    }
}

void TfrmAdmActionsDlg::StoreLayout()
{
    try {
        TWindowPositionStore store(QString::fromLatin1(kWindowName));
        store.ReadData();
        const QRect rect = geometry();
        // Right and bottom are computed as left plus width and top plus height because
        // QRect::right() is one less. Left 100 and width 900 store 1000, and RestoreLayout gets
        // 1000 - 100 = 900 back; with right() the window would shrink by a pixel each time.
        store.SetWindowPosition(TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
        store.WriteData();
        // After a failed query the grid has no columns, and the layout stored earlier is left
        // alone.
        if (FModel->DataSet())
            SaveGridLayout(*grdActions, *FModel, GridLayoutFileName(QString()), QString::fromLatin1(kGridSection));
    } catch (const std::exception&) {
    }
}

void TfrmAdmActionsDlg::done(int r)
{
    // QDialog's accept and reject both end in done, so the layout is saved however the window is
    // closed. StoreLayout swallows its errors, so they cannot keep it open.
    StoreLayout();
    TfrmBaseDialog::done(r);
}

void ShowAdmActionsDlg(QWidget* parent)
{
    // The constructor has already run the first query, for today's rows, before the window
    // appears.
    TfrmAdmActionsDlg dialog(parent);
    ExecDialog(dialog);
}
