/*
 * Leads the user from a client table through the binding of its columns to a preview of the
 * converted rows, which OK loads into the owner list. FdsDBF gives FBinding its source columns,
 * FBinding gives Convert the mapping, Convert fills FEthalonTable, and RunImport passes that table
 * to the loader. The page, the file name, FFlagConvert and FRunning decide the buttons together,
 * so UpdateButtons must be called after any of them changes. The grids only point at the datasets
 * and are detached before one is dropped or refilled.
 */
#include "ownerlists/dbfimport/O62ImportDialog.h"

#include "core/MsgDialogs.h"
#include "core/ProgressService.h"
#include "core/data/KVBClientDataSet.h"
#include "core/dbf/HalcUtil.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/import/ImportDbfToZelt.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/ports/OpenDocParam.h"
#include "ownerlists/dbfimport/ImportConvert.h"
#include "ownerlists/dbfimport/ImportLoad.h"
#include "ownerlists/dbfimport/ImportSource.h"
#include "ownerlists/dbfimport/ImportTargets.h"
#include "ownerlists/model/DBOrder62.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// What a dragged field of the binding page carries: the list it left and its
// name, so that a drop needs nothing of the drag's own bookkeeping.
const QString kImportFieldMime = QStringLiteral("application/x-zelt-import-field");

// A list of the binding page whose items are dragged onto the other list's
// items: only drops from the partner list over an item are taken.
class TBindingList : public QTreeWidget
{
public:
    TBindingList(QWidget* parent, const QString& name, const QStringList& headers) : QTreeWidget(parent)
    {
        setObjectName(name);
        setHeaderLabels(headers);
        setRootIsDecorated(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

    // Dragging is switched on only here, so a list without a partner merely displays its rows. The
    // drop handler receives the dragged field first and the field it was dropped on second,
    // whichever list that is.
    void SetPartner(QTreeWidget* partner, std::function<void(const QString& dragged, const QString& target)> drop)
    {
        FPartner = partner;
        FDrop = std::move(drop);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
    }

protected:
    QStringList mimeTypes() const override { return {kImportFieldMime}; }

    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        auto* data = new QMimeData;
        // The payload is the list's object name, a line feed and the text of the first column,
        // such as "lvLeft" and "INN". DraggedField takes it apart again, so the two must change
        // together.
        if (!items.isEmpty())
            data->setData(kImportFieldMime, (objectName() + QLatin1Char('\n') + items.first()->text(0)).toUtf8());
        return data;
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Only the origin of the drag is checked on entry; whether there is an item under the
        // cursor is decided at each move.
        if (!DraggedField(event->mimeData()).isEmpty())
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        if (item && !DraggedField(event->mimeData()).isEmpty()) {
            // The item under the cursor becomes the current one, so the user sees which field the
            // drop would bind.
            setCurrentItem(item);
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }

    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        const QString dragged = DraggedField(event->mimeData());
        // The items stay where they are: the lists are filled anew from the binding.
        event->setDropAction(Qt::IgnoreAction);
        // A plain accept keeps the action set above. acceptProposedAction would restore the
        // proposed one, and after a move the source view removes the dragged row by itself.
        event->accept();
        // The item's text is taken before the handler runs, because the handler may refill the
        // lists and so delete this very item.
        if (item && !dragged.isEmpty() && FDrop)
            FDrop(dragged, item->text(0));
    }

private:
    // The name of the field dragged from the partner list; empty for any other drag.
    QString DraggedField(const QMimeData* data) const
    {
        if (!FPartner || !data || !data->hasFormat(kImportFieldMime))
            return {};
        const QStringList parts = QString::fromUtf8(data->data(kImportFieldMime)).split(QLatin1Char('\n'));
        // On lvLeft, whose partner is lvRight, a payload of "lvRight" and "INN" gives "INN". A
        // drag begun in lvLeft itself fails the name comparison and gives an empty text, which the
        // event handlers treat as foreign.
        return parts.size() == 2 && parts[0] == FPartner->objectName() ? parts[1] : QString();
    }

    // Not owned: both lists are children of the same page.
    QTreeWidget* FPartner = nullptr;
    std::function<void(const QString&, const QString&)> FDrop;
};

// Clearing deletes the old items, so no pointer to an item may be kept across a call. The texts of
// a row go to the columns in their order.
void FillList(QTreeWidget* list, const QList<QStringList>& rows)
{
    list->clear();
    for (const QStringList& row : rows)
        list->addTopLevelItem(new QTreeWidgetItem(row));
}

} // namespace

// Without an order the current one is taken, and ShowPage allows for there being none either. The
// pages, the buttons and the staging dataset must all exist before the first ShowPage, which sets
// the state of the buttons.
TfrmO62_ImportDialog::TfrmO62_ImportDialog(QWidget* parent, const QString& currencyCode, TBankPropType bankPropType,
                                           TDBOrder62* order)
    : TfrmBaseDialog(parent), FOrderCurrencyCode(currencyCode), FDB62(order ? order : CurrentDBOrder62()),
      FImportDbf(std::make_unique<TImportDbfToZelt>())
{
    setObjectName(QStringLiteral("frmO62_ImportDialog"));
    resize(1000, 705);
    FImportDbf->SetBankPropType(bankPropType);
    pcMain = new QStackedWidget(pnBody);
    Body()->addWidget(pcMain);
    // The pages are added in the order of TImportPage, because ShowPage uses the enumeration's
    // value as the index in the stack.
    BuildSelectFilePage();
    BuildVisibleFieldPage();
    BuildViewResultPage();
    btBack = new QPushButton(QStringLiteral("Назад"), pnBottom);
    btNext = new QPushButton(QStringLiteral("Вперед"), pnBottom);
    if (auto* bottom = qobject_cast<QHBoxLayout*>(pnBottom->layout())) {
        // Next goes in at OK's place and Back at Next's, which gives the order Back, Next, OK.
        bottom->insertWidget(bottom->indexOf(btOk), btNext);
        bottom->insertWidget(bottom->indexOf(btNext), btBack);
    }
    connect(btBack, &QPushButton::clicked, this, &TfrmO62_ImportDialog::GoBack);
    connect(btNext, &QPushButton::clicked, this, &TfrmO62_ImportDialog::GoNext);
    FEthalonTable = CreateStagingDataSet();
    // The staging dataset's own columns are the targets. Its key ol_tempdbf_id is left out, so no
    // client column can be bound to it.
    FBinding.SetTargets(ImportColumnsOf(*FEthalonTable, {QStringLiteral("ol_tempdbf_id")}));
    FBinding.SetCompareField(&FindCompareField);
    btnOpenFileKVB->setVisible(GetOpenDocParam().GetPBNS(QStringLiteral("TranzitType")) == QLatin1String("4RESTR08"));
    // Without a settings store the defaults set by BuildViewResultPage stay on the screen.
    if (ParamStore())
        ShowOptions(TImportOptions::Read(*ParamStore()));
    ShowPage(ipSelectFile);
    Prepare();
}

// The datasets are members and are destroyed before the base class deletes the child widgets, so
// the grids have to let go of them first.
TfrmO62_ImportDialog::~TfrmO62_ImportDialog()
{
    gridSource->SetDataSet(nullptr);
    gridResult->SetDataSet(nullptr);
}

void TfrmO62_ImportDialog::BuildSelectFilePage()
{
    auto* page = new QWidget(pcMain);
    page->setObjectName(QStringLiteral("SelectFile"));
    auto* layout = new QVBoxLayout(page);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Имя файла"), page));
    edFileName = new QLineEdit(page);
    edFileName->setToolTip(QStringLiteral("Введите имя файла"));
    fileRow->addWidget(edFileName, 1);
    btnBrowse = new QPushButton(QStringLiteral("..."), page);
    fileRow->addWidget(btnBrowse);
    fileRow->addWidget(new QLabel(QStringLiteral("Кодировка"), page));
    cbCod = new QComboBox(page);
    cbCod->addItems(ImportCodePageItems());
    cbCod->setCurrentIndex(0);
    fileRow->addWidget(cbCod);
    btnOpen = new QPushButton(QStringLiteral("Открыть"), page);
    fileRow->addWidget(btnOpen);
    layout->addLayout(fileRow);
    gridSource = new TFiltereddxDBGrid(page);
    gridSource->hide();
    layout->addWidget(gridSource, 1);
    pcMain->addWidget(page);
    // The signal also comes when the field merely loses the focus; the comparison keeps an
    // unchanged name from being opened again.
    connect(edFileName, &QLineEdit::editingFinished, this, [this] {
        if (edFileName->text() != FFileName)
            SetFileName(edFileName->text());
    });
    // Opens the file already named once more. The code page box has no handler of its own, so this
    // is how another code page is applied to the same file.
    connect(btnOpen, &QPushButton::clicked, this, &TfrmO62_ImportDialog::OpenFile);
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        // The files the platform can read: DBF tables (the binary client
        // dataset format of the other filter entry is not documented).
        const QString name = QFileDialog::getOpenFileName(
            this, QString(), FFileName, QStringLiteral("Файлы DBase (*.dbf);;Все файлы (*.*)"));
        if (!name.isEmpty())
            SetFileName(name);
    });
}

void TfrmO62_ImportDialog::BuildVisibleFieldPage()
{
    auto* page = new QWidget(pcMain);
    page->setObjectName(QStringLiteral("VisibleField"));
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    cbWarnOnTypeDowncast = new QCheckBox(QStringLiteral("Предупреждать о преобразованиях"), page);
    cbWarnOnTypeDowncast->setToolTip(QStringLiteral("Предупреждать о несовпадении типов и размеров полей"));
    cbWarnOnTypeDowncast->setChecked(true);
    top->addWidget(cbWarnOnTypeDowncast);
    top->addStretch();
    btnBindFieldByName = new QPushButton(QStringLiteral("Связать поля по названию"), page);
    btnOpenFileKVB = new QPushButton(QStringLiteral("Файл КВБ"), page);
    top->addWidget(btnBindFieldByName);
    top->addWidget(btnOpenFileKVB);
    layout->addLayout(top);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Поля исходной таблицы:"), page));
    auto* leftList = new TBindingList(page, QStringLiteral("lvLeft"),
                                      {QStringLiteral("Имя поля"), QStringLiteral("Тип "), QStringLiteral("Размер")});
    leftList->setToolTip(QStringLiteral("Поля исходной таблицы\r\n«Перетащите» поле в правый список для связи"));
    lvLeft = leftList;
    left->addWidget(lvLeft);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Поля списка..."), page));
    auto* rightList = new TBindingList(
        page, QStringLiteral("lvRight"), {QStringLiteral("Имя поля"), QStringLiteral("Тип"), QStringLiteral("Размер"), QStringLiteral("Описание")});
    lvRight = rightList;
    right->addWidget(lvRight);
    lists->addLayout(left, 2);
    lists->addLayout(right, 3);
    layout->addLayout(lists, 2);
    layout->addWidget(new QLabel(QStringLiteral("Отображение полей входной таблицы на поля списка..."), page));
    // No partner is set, so this list takes no drops. A row shows the source field in the first
    // three columns and the staging field after the untitled one.
    lvBottom = new TBindingList(page, QStringLiteral("lvBottom"), {QStringLiteral("Источник"), QStringLiteral("Тип"), QStringLiteral("Размер"),
                                       QString(), QStringLiteral("Приемник"), QStringLiteral("Тип"),
                                       QStringLiteral("Размер"), QStringLiteral("Описание")});
    layout->addWidget(lvBottom, 1);
    pcMain->addWidget(page);
    // On the left list the dragged field is the staging one and the field under it the source, so
    // the arguments are swapped; on the right list they already come in the order BindDropped
    // expects.
    leftList->SetPartner(lvRight, [this](const QString& target, const QString& source) { BindDropped(source, target); });
    rightList->SetPartner(lvLeft, [this](const QString& source, const QString& target) { BindDropped(source, target); });
    connect(btnBindFieldByName, &QPushButton::clicked, this, &TfrmO62_ImportDialog::BindFieldsByName);
    connect(btnOpenFileKVB, &QPushButton::clicked, this, &TfrmO62_ImportDialog::OpenFileKVB);
}

void TfrmO62_ImportDialog::BuildViewResultPage()
{
    auto* page = new QWidget(pcMain);
    page->setObjectName(QStringLiteral("ViewResult"));
    auto* layout = new QVBoxLayout(page);
    lbResult = new QLabel(page);
    layout->addWidget(lbResult);
    gridResult = new TFiltereddxDBGrid(page);
    gridResult->hide();
    layout->addWidget(gridResult, 1);
    gbOptions = new QGroupBox(QStringLiteral("Параметры импорта "), page);
    auto* options = new QHBoxLayout(gbOptions);
    cbSubstitutePayName = new QCheckBox(QStringLiteral("Заполнить поле \"Получатель платежа\""), gbOptions);
    cbSubstitutePayName->setToolTip(QStringLiteral("Пустое поле \"Получатель платежа\" заполняется наименованием "
                                                   "владельца, к нему добавляется наименование отделения банка"));
    options->addWidget(cbSubstitutePayName);
    // Radio buttons exclude each other among the children of one parent, so each choice has a
    // group box of its own; in a shared one the four buttons would act as a single choice.
    rgListImportType = new QGroupBox(QStringLiteral(" Способ загрузки списка "), gbOptions);
    auto* listLayout = new QVBoxLayout(rgListImportType);
    rbFullReplace = new QRadioButton(QStringLiteral("Полная замена списка"), rgListImportType);
    rbAddToExistList = new QRadioButton(QStringLiteral("Добавление в существующий список"), rgListImportType);
    listLayout->addWidget(rbFullReplace);
    listLayout->addWidget(rbAddToExistList);
    options->addWidget(rgListImportType);
    rgShareholderImportType =
        new QGroupBox(QStringLiteral(" При совпадении с ранее зарегистрированным владельцем "), gbOptions);
    auto* holderLayout = new QVBoxLayout(rgShareholderImportType);
    rbReplace = new QRadioButton(QStringLiteral("Заменить владельца"), rgShareholderImportType);
    rbAddNew = new QRadioButton(QStringLiteral("Добавить нового владельца"), rgShareholderImportType);
    holderLayout->addWidget(rbReplace);
    holderLayout->addWidget(rbAddNew);
    options->addWidget(rgShareholderImportType);
    layout->addWidget(gbOptions);
    pcMain->addWidget(page);
    // Gives both choices a checked button from the start, whether or not saved settings are read
    // later.
    ShowOptions(TImportOptions());
}

TImportOptions TfrmO62_ImportDialog::OptionsShown() const
{
    TImportOptions options;
    options.substitutePayName = cbSubstitutePayName->isChecked();
    options.listImportType = rbAddToExistList->isChecked() ? AddToExistList : FullReplace;
    options.shareholderImportType = rbAddNew->isChecked() ? AddNew : Replace;
    return options;
}

// Checking one radio button clears the other in its group, so only the chosen one is touched.
void TfrmO62_ImportDialog::ShowOptions(const TImportOptions& options)
{
    cbSubstitutePayName->setChecked(options.substitutePayName);
    (options.listImportType == AddToExistList ? rbAddToExistList : rbFullReplace)->setChecked(true);
    (options.shareholderImportType == AddNew ? rbAddNew : rbReplace)->setChecked(true);
}

// OpenFile empties the file name when no table could be opened, so Next remains disabled until a
// file has been read.
void TfrmO62_ImportDialog::UpdateButtons()
{
    const TImportButtons buttons = ImportButtons(FPage, !FFileName.isEmpty(), FFlagConvert, FRunning);
    btBack->setEnabled(buttons.backEnabled);
    btNext->setVisible(buttons.nextVisible);
    btNext->setEnabled(buttons.nextEnabled);
    btOk->setVisible(buttons.okVisible);
    SetEnabledOk(buttons.okEnabled);
    btCancel->setEnabled(buttons.cancelEnabled);
}

// The conversion runs on every arrival at the last page, so going back, changing the binding and
// coming forward again shows rows made with the new binding.
void TfrmO62_ImportDialog::ShowPage(TImportPage page)
{
    FPage = page;
    pcMain->setCurrentIndex(int(page));
    setWindowTitle(ImportPageCaption(page));
    UpdateButtons();
    if (page == ipViewResult) {
        // The choice about an already registered owner is hidden for a list of type rltRestr08;
        // without an order it is shown.
        rgShareholderImportType->setVisible(!FDB62 || FDB62->RegisterListType() != rltRestr08);
        Convert();
    }
}

void TfrmO62_ImportDialog::GoNext()
{
    // The page is tested here as well as in the button states, so the sum cannot pass the last
    // page.
    if (FPage != ipViewResult && !FFileName.isEmpty())
        ShowPage(TImportPage(FPage + 1));
}

void TfrmO62_ImportDialog::GoBack()
{
    if (FPage != ipSelectFile)
        ShowPage(TImportPage(FPage - 1));
}

// Setting the text from code does not emit editingFinished, so the file is opened once, by the
// call below.
void TfrmO62_ImportDialog::SetFileName(const QString& fileName)
{
    FFileName = fileName;
    edFileName->setText(fileName);
    OpenFile();
}

void TfrmO62_ImportDialog::OpenFile()
{
    // The mark set by OpenFileKVB belongs to the previous file and must not pass to the next one.
    FBinding.SetDbfFromDpo(false);
    gridSource->hide();
    // The grid lets go of the old table before the table is destroyed.
    gridSource->SetDataSet(nullptr);
    FdsDBF.reset();
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FdsDBF = OpenImportSource(FFileName, TImportCodePage(cbCod->currentIndex()), error);
        QApplication::restoreOverrideCursor();
    }
    if (!FdsDBF) {
        // No error text means that there is no such file: nothing is shown and the typed name
        // stays for correction. A file that could not be read is reported and its name is cleared
        // from the field.
        if (!error.isEmpty()) {
            MsgBox(ImportReadErrorText(FFileName, error), this, MB_OK | MB_ICONSTOP);
            edFileName->clear();
        }
        FFileName.clear();
        UpdateButtons();
        return;
    }
    gridSource->SetDataSet(FdsDBF.get());
    FBinding.SetSources(ImportColumnsOf(*FdsDBF));
    FBinding.BindByName(true);
    FillListViews();
    gridSource->show();
    UpdateButtons();
}

void TfrmO62_ImportDialog::FillListViews()
{
    FillList(lvLeft, FBinding.LeftRows());
    FillList(lvRight, FBinding.RightRows());
    FillList(lvBottom, FBinding.BottomRows());
}

void TfrmO62_ImportDialog::BindFieldsByName()
{
    FBinding.BindByName(false);
    FillListViews();
}

// The mark is set before the binding and stays until a file is opened again; Convert and RunImport
// pass it on to the conversion and the loader.
void TfrmO62_ImportDialog::OpenFileKVB()
{
    FBinding.SetDbfFromDpo(true);
    BindFieldsByName();
}

// A binding that FBinding refuses leaves the lists as they are; an accepted one refills all three,
// since they show nothing but the state of the binding.
bool TfrmO62_ImportDialog::BindDropped(const QString& source, const QString& target)
{
    if (!FBinding.BindByHand(source, target, cbWarnOnTypeDowncast->isChecked()))
        return false;
    FillListViews();
    return true;
}

void TfrmO62_ImportDialog::Convert()
{
    FRunning = true;
    UpdateButtons();
    gridResult->hide();
    // Detached so that the grid does not follow the deletions and insertions row by row.
    gridResult->SetDataSet(nullptr);
    // Rows of an earlier conversion are deleted one at a time while the columns stay; otherwise a
    // second visit to the page would add the same rows again.
    while (!FEthalonTable->IsEmpty()) {
        FEthalonTable->First();
        FEthalonTable->Delete();
    }
    lbResult->setText(QStringLiteral("Преобразование данных"));
    {
        // The inner block ends the life of the progress window before the result is shown.
        ScopedProgressWindow progress;
        if (FdsDBF) {
            TImportConversion conversion;
            conversion.mapping = FBinding.FieldMapping();
            conversion.dbfFromDpo = FBinding.DbfFromDpo();
            conversion.countryA3 = &CountryA3Of;
            conversion.Run(*FdsDBF, *FEthalonTable);
        }
    }
    lbResult->setText(QStringLiteral("Результаты преобразования входных данных"));
    // The key serves the staging table and means nothing to the user, so it is hidden before the
    // grid takes the dataset.
    if (TField* id = FEthalonTable->FindField(QStringLiteral("ol_tempdbf_id")))
        id->SetVisible(false);
    gridResult->SetDataSet(FEthalonTable.get());
    gridResult->show();
    // From here on OK is enabled on the last page and FormCloseQuery may start the import.
    FFlagConvert = true;
    FRunning = false;
    UpdateButtons();
}

// The options are saved before the import starts, so the user's choice is remembered even when the
// load is refused. The loader holds references to the staging dataset and to FImportDbf and lives
// only for this call.
bool TfrmO62_ImportDialog::RunImport()
{
    const TImportOptions options = OptionsShown();
    FImportDbf->SetSubstitutePayName(options.substitutePayName);
    if (ParamStore())
        options.Write(*ParamStore());
    TOwnerListDbfImport import(FDB62, *FEthalonTable, *FImportDbf);
    import.SetContragC(FContragC);
    import.SetDbfFromDpo(FBinding.DbfFromDpo());
    import.SetOptions(options);
    import.SetOrderCurrencyCode(FOrderCurrencyCode);
    FRunning = true;
    UpdateButtons();
    bool loaded = false;
    try {
        // The loader works through the same dataset, so the grid is detached meanwhile and
        // attached again on both ways out.
        gridResult->SetDataSet(nullptr);
        loaded = import.Run();
    } catch (...) {
        // The grid and the buttons are restored before the exception goes on. FFlagConvert is
        // still set, so OK can be pressed again.
        gridResult->SetDataSet(FEthalonTable.get());
        FRunning = false;
        UpdateButtons();
        throw;
    }
    gridResult->SetDataSet(FEthalonTable.get());
    FRunning = false;
    UpdateButtons();
    return loaded;
}

// OK answers with the outcome of the import, so a refused load answers False; any other result is
// left to the base class. FFlagConvert is tested first, so nothing is imported before a conversion
// has finished.
bool TfrmO62_ImportDialog::FormCloseQuery(int& result)
{
    if (result != QDialog::Accepted)
        return TfrmBaseDialog::FormCloseQuery(result);
    return FFlagConvert && RunImport();
}
