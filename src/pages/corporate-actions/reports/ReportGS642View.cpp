/*
 * Builds a read-only view of a tax notice and lets the user make an order from it. The constructor
 * lays out the tabs, then reads the notice from its stored XML, the newest disclosure report for
 * the notice's internal reference, and a query of the documents with that reference. The notice
 * must be loaded first, because the other two steps search by the reference it supplies. Making an
 * order opens it in the document editor and then reruns the query. The form owns that query, while
 * the grid only points at it.
 */
#include "pages/corporate-actions/reports/ReportGS642View.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KvbTable.h"
#include "coreui/DialogRunner.h"
#include "documents/manager/DocManager.h"
#include "documents/rows/DocumentRows.h"
#include "editing/controls/FilteredGrid.h"
#include "xml/XMLDocHelper.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Two halves joined by a union, so they must keep the same columns in the same order. The first
// takes the tax reports of the two listed forms, the second the tax orders, which get the fixed
// form name GF652. The left joins keep a document whose kind has no name in the reference table,
// while the inner join on doc_status drops one whose status is not listed there. Each half has its
// own parameter, and both receive the same reference.
const char kDocumentsSql[] =
    "select d.doc_num, r.out_form, r.order_reg_date_sgd as reg_date, r.order_reg_no_sgd as reg_num, "
    "r.order_t_id as operation, dtcr.name as doc_kind, ds.description as status from documents d "
    "join reports r on r.doc_id = d.doc_id join tax_disclosure_reports tr on tr.doc_id = d.doc_id "
    "left join doc_type_code_reference as dtcr on r.out_form = dtcr.order_type_id "
    "inner join doc_status as ds on d.doc_status = ds.doc_status "
    "where d.keep_status <> 'ARCHIVE' and r.out_form in ('GS642', 'GS652') and tr.reference = :ref1 "
    "union select d.doc_num, 'GF652' as out_form, o.reg_dt as reg_date, o.reg_n as reg_num, "
    "od.order_type_id as operation, oc.order_name as doc_kind, ds.description as status from documents d "
    "join orders o on o.doc_id = d.doc_id join tax_orders tor on tor.doc_id = d.doc_id "
    "join order_descriptors od on o.order_desc_id = od.order_desc_id "
    "left join order_codes as oc on od.order_type_id = oc.order_type_id "
    "inner join doc_status as ds on d.doc_status = ds.doc_status where tor.internal_reference = :ref2";

struct TDocumentColumn
{
    const char* field;
    const char* caption;
};
// The field names must match the column names of the query above. The order of the entries is also
// the order of the columns on the screen, which OpenDocuments sets up from this array.
const TDocumentColumn kDocumentColumns[] = {
    {"doc_kind", "Тип документа"},      {"out_form", "Форма документа"},
    {"status", "Состояние"},            {"reg_date", "Дата регистрации в КВБ"},
    {"reg_num", "Номер регистрации в КВБ"}, {"doc_num", "Исх. № документа"},
    {"operation", "Код операции"},
};

// Twelve headings matched by position to the texts of TRegisteredDisclosure::Columns(). A column
// added or moved in one place has to be added or moved in the other, or values appear under the
// wrong heading.
const char* const kDisclosureColumns[] = {
    "Идентификатор записи", "Признак юр./физ. лица", "Код страны, раскрываемого лица", "Название страны",
    "Фактический получатель дохода", "Номер статьи", "Пункт статьи", "Подпункт/абзац", "Количество ценных бумаг",
    "Заявленная ставка", "Код причины отказа", "Причина отказа"};

// Makes a field that can be selected and copied but not edited. The object name given by the
// callers repeats the member's name, so the widget can be looked up by it.
QLineEdit* Field_ReportGS642View(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

// Makes a flat list out of a tree widget: without root decoration no space is kept for expand
// marks, as the rows have no children.
QTreeWidget* List(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->header()->setStretchLastSection(true);
    return list;
}

// Decodes the literals as UTF-8, which the Cyrillic headings need.
QStringList Texts_ReportGS642View(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// The code is bound as a string parameter rather than pasted into the SQL text, so its characters
// cannot change the statement.
QString CurrencyNameOf(const QString& code)
{
    return GetParamValue(QStringLiteral("select name from currencies where currency_code = :P0"), {code}, {ftString})
        .toString();
}

} // namespace

TfrmReportGS642View::TfrmReportGS642View(int docId, QWidget* parent) : TfrmBaseDialog(parent), FDocId(docId)
{
    setObjectName(QStringLiteral("frmReportGS642View"));
    // A first caption without a message id; ShowNotification replaces it once the notice has been
    // read.
    setWindowTitle(TaxNoticeCaption(QString()));
    resize(980, 640);

    tbMain = new QToolBar(pnBody);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acCreateTaxOrder = tbMain->addAction(QStringLiteral("Создать распоряжение"));
    acCreateTaxOrder->setObjectName(QStringLiteral("acCreateTaxOrder"));

    auto* action = new QGroupBox(QStringLiteral("Корпоративное действие"), pnBody);
    auto* actionGrid = new QGridLayout(action);
    InternalReference = Field_ReportGS642View(action, "InternalReference");
    ExternalReference = Field_ReportGS642View(action, "ExternalReference");
    ActionType = Field_ReportGS642View(action, "ActionType");
    ActionDesc = Field_ReportGS642View(action, "ActionDesc");
    FixationDate = Field_ReportGS642View(action, "FixationDate");
    actionGrid->addWidget(new QLabel(QStringLiteral("Референс (КВБ):"), action), 0, 0);
    actionGrid->addWidget(InternalReference, 0, 1);
    actionGrid->addWidget(new QLabel(QStringLiteral("Референс (внешний):"), action), 0, 2);
    actionGrid->addWidget(ExternalReference, 0, 3);
    actionGrid->addWidget(new QLabel(QStringLiteral("Тип:"), action), 1, 0);
    actionGrid->addWidget(ActionType, 1, 1);
    actionGrid->addWidget(new QLabel(QStringLiteral("Дата фиксации:"), action), 1, 2);
    actionGrid->addWidget(FixationDate, 1, 3);
    actionGrid->addWidget(new QLabel(QStringLiteral("Описание:"), action), 2, 0);
    actionGrid->addWidget(ActionDesc, 2, 1, 1, 3);

    PageControl = new QTabWidget(pnBody);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // --- the notice ---
    auto* noticePage = new QWidget(PageControl);
    auto* noticeLayout = new QVBoxLayout(noticePage);
    auto* disclosure = new QGroupBox(QStringLiteral("Налоговое раскрытие"), noticePage);
    auto* disclosureForm = new QFormLayout(disclosure);
    ClosingDate = Field_ReportGS642View(disclosure, "ClosingDate");
    DisclosureFormat = Field_ReportGS642View(disclosure, "DisclosureFormat");
    DisclosureFormatDesc = Field_ReportGS642View(disclosure, "DisclosureFormatDesc");
    disclosureForm->addRow(QStringLiteral("Окончание приема:"), ClosingDate);
    disclosureForm->addRow(QStringLiteral("Формат:"), DisclosureFormat);
    disclosureForm->addRow(QStringLiteral("Описание формата:"), DisclosureFormatDesc);
    auto* planning = new QFormLayout();
    PlaningDate = Field_ReportGS642View(noticePage, "PlaningDate");
    planning->addRow(QStringLiteral("Плановая дата выплаты:"), PlaningDate);
    LinkedActions = List(noticePage, "LinkedActions", Texts_ReportGS642View({"Референс", "Тип", "Комментарий"}));
    noticeLayout->addWidget(disclosure);
    noticeLayout->addLayout(planning);
    noticeLayout->addWidget(new QLabel(QStringLiteral("Информация о связанных корпоративных действиях:"), noticePage));
    noticeLayout->addWidget(LinkedActions, 1);
    PageControl->addTab(noticePage, QStringLiteral("Уведомление"));

    // --- the security ---
    auto* securityPage = new QWidget(PageControl);
    auto* securityLayout = new QVBoxLayout(securityPage);
    auto* security = new QGroupBox(QStringLiteral("Ценная бумага"), securityPage);
    auto* securityForm = new QFormLayout(security);
    SecurityCode = Field_ReportGS642View(security, "SecurityCode");
    SecurityName = Field_ReportGS642View(security, "SecurityName");
    ISIN = Field_ReportGS642View(security, "ISIN");
    securityForm->addRow(QStringLiteral("Код:"), SecurityCode);
    securityForm->addRow(QStringLiteral("Наименование:"), SecurityName);
    securityForm->addRow(QStringLiteral("ISIN:"), ISIN);
    BalanceHeading = new QLabel(QStringLiteral("Актуальные остатки по ценной бумаге на дату фиксации"), securityPage);
    BalanceHeading->setObjectName(QStringLiteral("BalanceHeading"));
    Balances = List(securityPage, "Balances", Texts_ReportGS642View({"Номер счета", "Номер субсчета/раздела", "Остаток"}));
    auto* profit = new QFormLayout();
    ProfitKind = Field_ReportGS642View(securityPage, "ProfitKind");
    CurrencyCode = Field_ReportGS642View(securityPage, "CurrencyCode");
    CurrencyName = Field_ReportGS642View(securityPage, "CurrencyName");
    profit->addRow(QStringLiteral("Тип дохода:"), ProfitKind);
    profit->addRow(QStringLiteral("Валюта:"), CurrencyCode);
    profit->addRow(QStringLiteral("Наименование влюты:"), CurrencyName);
    securityLayout->addWidget(security);
    securityLayout->addWidget(BalanceHeading);
    securityLayout->addWidget(Balances, 1);
    securityLayout->addLayout(profit);
    PageControl->addTab(securityPage, QStringLiteral("Информация о ценной бумаге"));

    // --- the registered disclosures ---
    auto* registeredPage = new QWidget(PageControl);
    auto* registeredLayout = new QVBoxLayout(registeredPage);
    auto* accountRow = new QHBoxLayout();
    AccountBox = new QComboBox(registeredPage);
    AccountBox->setObjectName(QStringLiteral("AccountBox"));
    AccountBox->setMinimumWidth(220);
    // The zero here and the dash of the status label below are the same texts that
    // LoadDisclosureReport puts back when it starts, so a notice without a report shows them.
    UndisclosedCount = new QLabel(QStringLiteral("0"), registeredPage);
    UndisclosedCount->setObjectName(QStringLiteral("UndisclosedCount"));
    accountRow->addWidget(new QLabel(QStringLiteral("Счет депо:"), registeredPage));
    accountRow->addWidget(AccountBox);
    accountRow->addSpacing(16);
    accountRow->addWidget(new QLabel(QStringLiteral("Количество ц/б с нераскрытой юрисдикцией:"), registeredPage));
    accountRow->addWidget(UndisclosedCount);
    accountRow->addStretch();
    auto* statusRow = new QHBoxLayout();
    ProcessingStatus = new QLabel(QStringLiteral("-"), registeredPage);
    ProcessingStatus->setObjectName(QStringLiteral("ProcessingStatus"));
    statusRow->addWidget(new QLabel(QStringLiteral("Статус обработки документа (раскрытия) : "), registeredPage));
    statusRow->addWidget(ProcessingStatus, 1);
    QStringList disclosureColumns;
    for (const char* column : kDisclosureColumns)
        disclosureColumns << QString::fromUtf8(column);
    Disclosures = List(registeredPage, "Disclosures", disclosureColumns);
    registeredLayout->addLayout(accountRow);
    registeredLayout->addLayout(statusRow);
    registeredLayout->addWidget(Disclosures, 1);
    PageControl->addTab(registeredPage, QStringLiteral("Зарегистрированное раскрытие"));

    // --- the documents of the action ---
    grdDocuments = new TFiltereddxDBGrid(PageControl);
    grdDocuments->setObjectName(QStringLiteral("grdDocuments"));
    grdDocuments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDocuments->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDocuments->verticalHeader()->hide();
    PageControl->addTab(grdDocuments, QStringLiteral("Документы"));

    Body()->addWidget(tbMain);
    Body()->addWidget(action);
    Body()->addWidget(PageControl, 1);
    // There is nothing to confirm in a view, so the one button left serves to close it.
    btOk->setText(QStringLiteral("Закрыть"));
    btCancel->hide();

    // Connected before the data is loaded, which is why LoadDisclosureReport blocks the box's
    // signals while it fills it.
    connect(AccountBox, &QComboBox::currentIndexChanged, this, &TfrmReportGS642View::ShowAccountDisclosures);
    // The exception is turned into a message here, because it must not travel out of a slot into
    // Qt's event loop.
    connect(acCreateTaxOrder, &QAction::triggered, this, [this] {
        try {
            CreateTaxOrder();
        } catch (const std::exception& e) {
            MsgWarning(QString::fromUtf8(e.what()), this);
        }
    });

    LoadNotification();
    LoadDisclosureReport();
    OpenDocuments();
    Prepare();
}

// The members are destroyed before the base class deletes the child widgets, so the query goes
// before the grid. The grid has to let go of it here, or it would hold a pointer to a deleted data
// set.
TfrmReportGS642View::~TfrmReportGS642View()
{
    grdDocuments->SetDataSet(nullptr);
}

void TfrmReportGS642View::OpenReport(int docId)
{
    // The view lives on the stack for the length of the modal run, and its query is closed with
    // it.
    TfrmReportGS642View view(docId);
    ExecDialog(view);
}

// The XML helper is local, so whatever the later steps need has to be in FNotice. The document
// number is kept apart from it, for CreateTaxOrder.
void TfrmReportGS642View::LoadNotification()
{
    FDocNum = GetDocNum(FDocId);
    TXMLDocHelper xml;
    LoadStoredXml(xml, StoredReportXml(FDocId, QStringLiteral("TAX_DISC")));
    FNotice = ReadTaxNotice(xml);
    ShowNotification();
}

void TfrmReportGS642View::ShowNotification()
{
    setWindowTitle(TaxNoticeCaption(FNotice.messageId));
    ActionType->setText(FNotice.actionType);
    ActionDesc->setText(FNotice.actionDesc);
    // The description can be longer than its field, so the tooltip repeats the full text. The
    // format description and the profit kind are treated likewise.
    ActionDesc->setToolTip(FNotice.actionDesc);
    InternalReference->setText(FNotice.internalReference);
    ExternalReference->setText(FNotice.externalReference);
    ClosingDate->setText(FNotice.closingDate);
    // The fixation date goes through TaxDateText, while the closing and planned dates are shown
    // just as the notice holds them.
    FixationDate->setText(TaxDateText(FNotice.fixationDate));
    DisclosureFormat->setText(FNotice.format);
    DisclosureFormatDesc->setText(FNotice.formatDesc);
    DisclosureFormatDesc->setToolTip(FNotice.formatDesc);
    ProfitKind->setText(FNotice.profitKind);
    ProfitKind->setToolTip(FNotice.profitKind);
    BalanceHeading->setText(FNotice.balanceHeading);
    CurrencyCode->setText(FNotice.currencyCode);
    // The database is asked for a name only when the notice gives a currency code; otherwise the
    // field is emptied.
    CurrencyName->setText(FNotice.currencyCode.isEmpty() ? QString() : CurrencyNameOf(FNotice.currencyCode));
    ISIN->setText(FNotice.isin);
    SecurityCode->setText(FNotice.securityCode);
    SecurityName->setText(FNotice.securityName);
    PlaningDate->setText(FNotice.planingDate);
    // Cleared first, so that showing a notice again would replace the rows instead of adding to
    // them.
    Balances->clear();
    for (const TTaxBalanceLine& line : FNotice.balances) {
        // An item built with the list as its parent is appended to it and owned by it, so nothing
        // deletes it here. Column 2 is the balance, aligned to the right as a number.
        auto* item = new QTreeWidgetItem(Balances, {line.account, line.section, line.balance});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    LinkedActions->clear();
    for (const TTaxLinkedAction& linked : FNotice.linkedActions)
        new QTreeWidgetItem(LinkedActions, {linked.reference, linked.type, linked.comment});
    // The widths are measured from the rows present, so this has to follow the filling of both
    // lists.
    for (QTreeWidget* list : {Balances, LinkedActions})
        for (int i = 0; i < list->columnCount(); ++i)
            list->resizeColumnToContents(i);
}

// Fills the account box and the disclosure list from the newest report, if there is one. The list
// of accounts ends up with one entry at most. Without a report the status stays a dash, the count
// stays 0, and the box and the list are empty.
void TfrmReportGS642View::LoadDisclosureReport()
{
    FAccountList.clear();
    ProcessingStatus->setText(QStringLiteral("-"));
    if (const std::optional<int> newest = NewestDisclosureReport(FNotice.internalReference)) {
        TXMLDocHelper xml;
        LoadStoredXml(xml, StoredReportXml(*newest, QStringLiteral("REPORT")));
        const TTaxDisclosureAccount account = ReadDisclosureReport(xml);
        // An account with neither a code nor disclosures is left out, so the box does not offer a
        // blank entry. The report's status is shown even then.
        if (!account.code.isEmpty() || !account.disclosures.isEmpty())
            FAccountList << account;
        ProcessingStatus->setText(DisclosureReportStatus(xml));
    }
    UndisclosedCount->setText(QStringLiteral("0"));
    // Adding the first item to an empty box moves its index from -1 to 0 and would call
    // ShowAccountDisclosures through the connection. With the signals blocked, the list is filled
    // once, by the direct call below.
    const QSignalBlocker blocker(AccountBox);
    AccountBox->clear();
    for (const TTaxDisclosureAccount& account : FAccountList)
        AccountBox->addItem(account.code);
    Disclosures->clear();
    if (!FAccountList.isEmpty()) {
        AccountBox->setCurrentIndex(0);
        // Called directly because the blocker is still in force and setCurrentIndex sends no
        // signal.
        ShowAccountDisclosures(0);
    }
}

// Serves both the box's signal and the direct call from LoadDisclosureReport. The index is a
// position in FAccountList, which holds because the box is filled from that list in the same
// order.
void TfrmReportGS642View::ShowAccountDisclosures(int index)
{
    Disclosures->clear();
    // A combo box reports -1 when it has no current item. The list is then left empty, and the
    // count keeps its former text.
    if (index < 0 || index >= FAccountList.size())
        return;
    const TTaxDisclosureAccount& account = FAccountList.at(index);
    for (const TRegisteredDisclosure& disclosure : account.disclosures)
        new QTreeWidgetItem(Disclosures, disclosure.Columns());
    for (int i = 0; i < Disclosures->columnCount(); ++i)
        Disclosures->resizeColumnToContents(i);
    UndisclosedCount->setText(account.undisclosedCount);
}

// Opens the query for the notice's reference, gives its fields Russian captions and arranges the
// grid's columns. A field that is not found in the result is skipped in both loops.
void TfrmReportGS642View::OpenDocuments()
{
    FDocuments = std::make_unique<TKVBADOQuery>(ThreadDU().prior());
    FDocuments->SetSQLText(QString::fromUtf8(kDocumentsSql));
    FDocuments->ParamByName(QStringLiteral("ref1")).Value = FNotice.internalReference;
    FDocuments->ParamByName(QStringLiteral("ref2")).Value = FNotice.internalReference;
    FDocuments->Open();
    for (const TDocumentColumn& column : kDocumentColumns)
        if (TField* field = FDocuments->FindField(QLatin1String(column.field)))
            field->SetDisplayLabel(QString::fromUtf8(column.caption));
    grdDocuments->SetDataSet(FDocuments.get());
    QHeaderView* header = grdDocuments->horizontalHeader();
    int position = 0;
    // The moves work on visual positions, and each one shifts the columns in between, so the
    // current position is looked up anew every time. If the columns start in query order, doc_kind
    // moves from 5 to 0, which pushes out_form from 1 to 2, and the next step moves it from there
    // to 1. The target advances only for columns that were found, so a missing one leaves no gap.
    for (const TDocumentColumn& column : kDocumentColumns) {
        const int logical = grdDocuments->DataSetModel()->ColumnOfField(QLatin1String(column.field));
        if (logical < 0)
            continue;
        header->moveSection(header->visualIndex(logical), position++);
        grdDocuments->resizeColumnToContents(logical);
    }
    // These two hold descriptive texts that could take up much of the grid. Their fixed width has
    // to be set after the loop above, which would otherwise size them to their contents again.
    for (const char* field : {"doc_kind", "status"}) {
        const int logical = grdDocuments->DataSetModel()->ColumnOfField(QLatin1String(field));
        if (logical >= 0)
            header->resizeSection(logical, 100);
    }
}

// The order is inserted first and then opened in the editor, so it already exists while the user
// works on it. An exception from the editor is passed on after the current document is set back,
// and the button's handler shows it.
int TfrmReportGS642View::CreateTaxOrder()
{
    const int docId = InsertTaxOrder(FNotice, FDocNum);
    // The new order is the document being opened; cancelling its editor
    // erases it and gives its number back.
    SetCurrentDocID(docId);
    bool kept = false;
    try {
        kept = DocManager().ViewDoc(docId, true, true);
    } catch (...) {
        // Without this a failed editor would leave the new order as the current document while the
        // notice is still on the screen.
        SetCurrentDocID(FDocId);
        throw;
    }
    SetCurrentDocID(FDocId);
    // Reopening reads the list again with the reference bound in OpenDocuments, so a kept order
    // can appear in it. This is done after a cancelled editor as well.
    FDocuments->Close();
    FDocuments->Open();
    return kept ? docId : 0;
}
