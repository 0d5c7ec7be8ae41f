/*
 * Describes the pages of a basket calculation with static tables, registers them with the editor
 * factory, and fills the heading and orders pages. ReadPageDescription picks a table by page id,
 * and RegisterBsktCalcPages pairs that description with the page's class. Both pages take DocID in
 * OpenBodyOrder before the base class opens, since SetSqlOrder builds its text from it. The
 * heading is filled by two queries on opening, while the orders page keeps its own dataset,
 * FOrders, which is read on opening and again after each print or preview.
 */
#include "pages/transit/basket/BsktCalcPages.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "documents/manager/AfterItOpenDoc.h"
#include "documents/manager/DocManager.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/transit/basket/BsktCalcBodyPage.h"
#include "pages/transit/dealsinfo/DealsInfoPage.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Panels nest through parent: pnMain is the root column and the four others name it. A field's
// panel in kHeaderFields has to be one of these names.
const TPanelDesc kHeaderPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnBasket", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "grpDealsInfo", .kind = Group, .caption = "Обязательства по сделке", .parent = "pnMain", .order = 20},
    {.name = "pnDealsInfoParties", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnDealsInfoType", .kind = Row, .parent = "pnMain", .order = 40},
};

// OpenBodyOrder fills these controls through Show by their names, so a rename here must be
// repeated there. For a Code field, codeField and nameField name columns of its sql: edDocType
// reads ORDER_TYPE_ID and ORDER_NAME, which is why its query selects both.
const TFieldDesc kHeaderFields[] = {
    {.name = "edBasketNum", .caption = "Номер", .panel = "pnBasket", .order = 10, .length = 50, .readOnly = true},
    {.name = "edBasketDate", .caption = "Дата формирования", .panel = "pnBasket", .order = 20, .length = 20,
     .readOnly = true},
    {.name = "edDealsInfoNum", .caption = "Исходящий №", .panel = "grpDealsInfo", .order = 10, .length = 50,
     .readOnly = true},
    {.name = "edDealsInfoDate", .caption = "Дата формирования", .panel = "grpDealsInfo", .order = 20, .length = 20,
     .readOnly = true},
    {.name = "edSender", .caption = "Отправитель", .kind = Code, .panel = "pnDealsInfoParties", .order = 10,
     .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Депоненты",
     .sql = "select * from q_persons", .notFound = "Депонент не найден", .nameEdit = "edSenderName", .readOnly = true},
    {.name = "edRecipient", .caption = "Получатель", .kind = Code, .panel = "pnDealsInfoParties", .order = 20,
     .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Возможные получатели (депоненты)", .sql = "select * from q_deponents",
     .notFound = "Депонент не найден", .nameEdit = "edRecipientName", .readOnly = true},
    {.name = "edDocType", .caption = "Тип документа", .kind = Code, .panel = "pnDealsInfoType", .order = 10,
     .length = 10, .codeField = "ORDER_TYPE_ID", .nameField = "ORDER_NAME", .dialogCaption = "Тип документа",
     .sql = "select distinct oc.order_type_id, oc.order_name from order_codes oc join order_descriptors od "
            "on od.order_type_id = oc.order_type_id where od.isactive = 'Y' and oc.doc_type = 'TRANZIT'", .notFound = "Код не найден",
     .nameEdit = "edDocTypeName", .readOnly = true},
};

const TPageTable kHeaderPage{.id = "bsktcalc_header",
                             .table = "clc_basket_calc",
                             .tabCaption = "Рег.форма",
                             .panels = kHeaderPanels,
                             .fields = kHeaderFields};

const TPanelDesc kOrdersPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
};

// The single field is a frame whose content is built in the constructor of TFrameBsktCalcOrders.
// That constructor finds it by the name frmOrders and relies on the vertical layout
// NewBasketPageHost gives it.
const TFieldDesc kOrdersFields[] = {
    {.name = "frmOrders", .kind = Frame, .panel = "pnMain", .order = 10,
     .make = NewBasketPageHost,
     .stretch = true},
};

const TPageTable kOrdersPage{.id = "bsktcalc_orders",
                             .table = "clc_basket_calc",
                             .tabCaption = "Поручения",
                             .panels = kOrdersPanels,
                             .fields = kOrdersFields};

// The set ReadPageDescription searches for the two ids used below. The body page is not listed, as
// its description comes from BsktCalcBodyPageDescription.
const TPageTable* const kTables_BsktCalc[] = {&kHeaderPage, &kOrdersPage};

// The calculation is doc1 and the order doc2 of a BSKT_ORD link. The inner joins drop an order
// without its order10, descriptor or status rows; only v_order_request may be absent, leaving
// info_text null. The base column joins three values into one text: "Договор", "15" and a date
// give "Договор № 15 от " followed by the date. doc_id is selected for SelectedOrder and Locate
// although it is not shown.
const char kOrdersSql_BsktCalc[] =
    "select d.doc_date, d.doc_num, ds.description as doc_status_desc, oreq.info_text, oc.order_name, "
    "oc.order_type_id, o.reg_n, o.reg_dt, "
    "concat(o10.base_on, ' № ', o10.based_numb, ' от ', to_char(o10.based_date, 'DD.MM.YYYY')) as base, "
    "d.doc_id, d.doc_status, dks.description as keep_status_desc "
    "from doc_doc dd join documents d on d.doc_id = dd.doc2_id join orders o on o.doc_id = d.doc_id "
    "join order10 o10 on o10.doc_id = o.doc_id join order_descriptors od on od.order_desc_id = o.order_desc_id "
    "join order_codes oc on oc.order_type_id = od.order_type_id join doc_status ds on ds.doc_status = d.doc_status "
    "join doc_keep_status dks on dks.keep_status = d.keep_status "
    "left join v_order_request oreq on oreq.doc_id = d.doc_id "
    "where dd.relation_type = 'BSKT_ORD' and d.doc_type = 'ORDER' and dd.doc1_id = cast(:P0 as integer) order by d.doc_id";

struct TOrderColumn
{
    const char* field;
    const char* caption;
};
// Decides which query fields are visible and under what caption. ReadOrders matches by field name,
// so the position in this list has no effect there, and a field not named here, such as doc_id,
// stays hidden but readable.
const TOrderColumn kOrderColumns[] = {{"doc_date", "Дата формирования"},
                                      {"doc_num", "Исходящий №"},
                                      {"doc_status_desc", "Состояние документа"},
                                      {"info_text", "Состояние документа в КВБ"},
                                      {"order_name", "Наименование операции"},
                                      {"order_type_id", "Код операции"},
                                      {"reg_n", "Рег. № поручения"},
                                      {"reg_dt", "Дата регистрации поручения"},
                                      {"base", "Основание"}};

// The parent owns the button, so callers keep plain pointers; it also supplies the style the icon
// is taken from.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon));
    return button;
}

} // namespace

TPageDescription BsktCalcHeaderPageDescription()
{
    return ReadPageDescription(kTables_BsktCalc, QStringLiteral("bsktcalc_header"));
}

TPageDescription BsktCalcOrdersPageDescription()
{
    return ReadPageDescription(kTables_BsktCalc, QStringLiteral("bsktcalc_orders"));
}

void RegisterBsktCalcPages()
{
    TOrderEditorFactory& pages = OrderEditorFactoryRegistry();
    // Pages are found by these string keys. For the heading and orders pages the key repeats the
    // id in their tables, so the two are changed together.
    pages.RegisterEditorOnce(QStringLiteral("deals_info"),
                             DescribedPageClass<TFrameDealsInfo>(DealsInfoPageDescription()));
    pages.RegisterEditorOnce(QStringLiteral("bsktcalc_header"),
                             DescribedPageClass<TFrameBsktCalcHeader>(BsktCalcHeaderPageDescription()));
    pages.RegisterEditorOnce(QStringLiteral("bsktcalc_body"),
                             DescribedPageClass<TFrameBsktCalcBody>(BsktCalcBodyPageDescription()));
    pages.RegisterEditorOnce(QStringLiteral("bsktcalc_orders"),
                             DescribedPageClass<TFrameBsktCalcOrders>(BsktCalcOrdersPageDescription()));
}

// ---------------------------------------------------------------------------

TFrameBsktCalcHeader::TFrameBsktCalcHeader(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
}

TFrameBsktCalcHeader::~TFrameBsktCalcHeader()
{
    Unhook();
    // A destructor is noexcept by default, so an exception leaving it would end the program; it
    // has to stop here.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

QString TFrameBsktCalcHeader::SetSqlOrder()
{
    return QStringLiteral("select * from clc_basket_calc where doc_id = %1").arg(DocID);
}

// Writes text into a control found by name: a code control takes it through SetCodeStr, a plain
// edit through setText. A null pointer or another kind of widget fails both casts and is passed
// over silently.
void TFrameBsktCalcHeader::Show(const char* control, const QString& text)
{
    QWidget* widget = Control(QString::fromLatin1(control));
    if (auto* code = dynamic_cast<TCodeEdit*>(widget))
        code->SetCodeStr(text);
    else if (auto* edit = dynamic_cast<QLineEdit*>(widget))
        edit->setText(text);
}

void TFrameBsktCalcHeader::OpenBodyOrder(int ADocID)
{
    // Assigned before the base class opens the body, because SetSqlOrder reads DocID: 42 gives
    // "where doc_id = 42", while a late assignment would leave the previous document's number in
    // the text.
    DocID = ADocID;
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    // Both panels only show: nothing of the heading is edited here.
    for (const TFieldDesc& field : Description().fields) {
        QWidget* control = Control(QString::fromLatin1(field.name));
        if (auto* code = dynamic_cast<TCodeEdit*>(control))
            code->SetReadOnly(true);
        else if (auto* edit = dynamic_cast<QLineEdit*>(control))
            edit->setReadOnly(true);
    }
    // The calculation is itself a document, so its number and date are in documents under the same
    // doc_id.
    const std::unique_ptr<TKVBQuery> own = OpenParamQuery(
        QStringLiteral("select doc_num, doc_date from documents where doc_id = cast(:P0 as integer)"), {ADocID});
    // Without a row the boxes and the parameter store are left as they were.
    if (!own->IsEmpty()) {
        const QString number = own->FieldByName(QStringLiteral("doc_num")).AsString();
        const QDateTime date = own->FieldByName(QStringLiteral("doc_date")).AsDateTime();
        Show("edBasketNum", number);
        Show("edBasketDate", date.toString(QStringLiteral("dd.MM.yyyy")));
        // The store may be null, and then the values are only shown. The date is stored as the
        // same dd.MM.yyyy text that is on the screen.
        if (DocParamStore) {
            DocParamStore->SetPBNS(QStringLiteral("DocNum"), number);
            DocParamStore->SetPBNS(QStringLiteral("DocDate"), date.toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    // Goes from the calculation to its deals information through doc_id_deals_info, then to the
    // current tranzit_docs row. Without a current row the result is empty and the five boxes below
    // stay untouched; without an order descriptor the row is still returned, with a null order
    // type.
    const std::unique_ptr<TKVBQuery> info = OpenParamQuery(
        QStringLiteral("select d.doc_num, d.doc_date, t.recipient_code, t.originator_code, od.order_type_id, "
                       "h.participant_code from clc_basket_calc clc join documents d on d.doc_id = clc.doc_id_deals_info "
                       "join tranzit_docs t on t.doc_id = d.doc_id and t.is_current = 'Y' "
                       "left join order_descriptors od on od.order_desc_id = t.order_desc_id "
                       "left join clc_di_header h on h.tranzit_doc_id = t.tranzit_doc_id "
                       "where clc.doc_id = cast(:P0 as integer)"),
        {ADocID});
    if (!info->IsEmpty()) {
        const auto text = [&](const char* field) { return info->FieldByName(QString::fromLatin1(field)).AsString(); };
        Show("edDealsInfoNum", text("doc_num"));
        // Formatted from the date value rather than through text(), so that it looks the same as
        // edBasketDate.
        Show("edDealsInfoDate",
             info->FieldByName(QStringLiteral("doc_date")).AsDateTime().toString(QStringLiteral("dd.MM.yyyy")));
        Show("edSender", text("originator_code"));
        Show("edRecipient", text("recipient_code"));
        Show("edDocType", text("order_type_id"));
    }
}

// ---------------------------------------------------------------------------

TFrameBsktCalcOrders::TFrameBsktCalcOrders(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent), FOrders(std::make_unique<TKVBADOQuery>())
{
    // Available already because the base class constructor has run with the description.
    QWidget* frame = Control(QStringLiteral("frmOrders"));
    // The cast is unchecked: the host must carry a QVBoxLayout, as NewBasketPageHost promises.
    // Another layout type there would make this undefined behaviour.
    auto* layout = static_cast<QVBoxLayout*>(frame->layout());
    auto* bar = new QHBoxLayout;
    btnOpen = ToolButton(frame, "btnOpen", QStringLiteral("Открыть поручение"), QStyle::SP_DirOpenIcon);
    btnPrintDoc = ToolButton(frame, "btnPrintDoc", QStringLiteral("Печать поручения"), QStyle::SP_DialogSaveButton);
    btnPreview =
        ToolButton(frame, "btnPreview", QStringLiteral("Предварительный просмотр"), QStyle::SP_FileDialogContentsView);
    for (QToolButton* button : {btnOpen, btnPrintDoc, btnPreview})
        bar->addWidget(button);
    // Takes the spare width, keeping the buttons together at the left.
    bar->addStretch();
    layout->addLayout(bar);
    grdBsktCalcOrders = new TFiltereddxDBGrid(frame);
    grdBsktCalcOrders->setObjectName(QStringLiteral("grdBsktCalcOrders"));
    grdBsktCalcOrders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdBsktCalcOrders->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stretch factor 1 gives the grid the height left over by the button bar.
    layout->addWidget(grdBsktCalcOrders, 1);

    connect(btnOpen, &QToolButton::clicked, this, &TFrameBsktCalcOrders::btnOpenClick);
    connect(btnPrintDoc, &QToolButton::clicked, this, &TFrameBsktCalcOrders::btnPrintDocClick);
    connect(btnPreview, &QToolButton::clicked, this, &TFrameBsktCalcOrders::btnPreviewClick);
    // The slot drops the clicked index and works from the current row of FOrders, just as the
    // button does.
    connect(grdBsktCalcOrders, &QAbstractItemView::doubleClicked, this, &TFrameBsktCalcOrders::btnOpenClick);
}

TFrameBsktCalcOrders::~TFrameBsktCalcOrders()
{
    Unhook();
    // Called while FOrders and the grid still exist, since members are destroyed only after this
    // body. A base class destructor could no longer reach this class's CloseData.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

QString TFrameBsktCalcOrders::SetSqlOrder()
{
    // Gives the calculation's own row only; the orders in the grid come from kOrdersSql_BsktCalc.
    return QStringLiteral("select * from clc_basket_calc where doc_id = %1").arg(DocID);
}

void TFrameBsktCalcOrders::OpenBodyOrder(int ADocID)
{
    DocID = ADocID;
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    TabName = Description().tabCaption;
    grdBsktCalcOrders->SetIniSectionName(QStringLiteral("FrameBsktCalcOrders\\grdBsktCalcOrders"));
    // Comes before the saved layout is loaded: reading rebinds the grid and fits the columns to
    // their contents, which would overwrite restored widths.
    ReadOrders();
    try {
        grdBsktCalcOrders->LoadFromIniFile(GetGridSettingsFileName());
    } catch (const std::exception&) {
        // A layout that cannot be read leaves the grid as it is made.
    }
}

void TFrameBsktCalcOrders::ReadOrders()
{
    // Taken before Close, since SelectedOrder returns 0 for a closed dataset.
    const int keep = SelectedOrder();
    FOrders->Close();
    FOrders->SetConnection(ThreadDU().prior());
    FOrders->SetReadOnly(true);
    FOrders->SetSQLText(QString::fromUtf8(kOrdersSql_BsktCalc));
    FOrders->ParamByName(QStringLiteral("P0")).Value = DocID;
    FOrders->Open();
    // Runs after Open, when the fields of the result exist. Each is hidden first and shown again
    // only if kOrderColumns names it, ignoring case.
    for (int i = 0; i < FOrders->FieldCount(); ++i) {
        TField& field = FOrders->Fields(i);
        field.SetVisible(false);
        for (const TOrderColumn& column : kOrderColumns)
            if (field.FieldName().compare(QString::fromLatin1(column.field), Qt::CaseInsensitive) == 0) {
                field.SetVisible(true);
                field.SetDisplayLabel(QString::fromUtf8(column.caption));
            }
    }
    // 0 means nothing was selected, as on the first reading, so there is no row to return to.
    if (keep > 0)
        FOrders->Locate(QStringLiteral("doc_id"), keep);
    // The grid takes the visible fields as its columns when it is given its dataset.
    grdBsktCalcOrders->SetDataSet(nullptr);
    grdBsktCalcOrders->SetDataSet(FOrders.get());
    grdBsktCalcOrders->resizeColumnsToContents();
}

// Returns the doc_id of the current row, or 0 when the dataset is closed or empty; callers treat 0
// as nothing to do.
int TFrameBsktCalcOrders::SelectedOrder() const
{
    if (!FOrders->Active() || FOrders->IsEmpty())
        return 0;
    return FOrders->FieldByName(QStringLiteral("doc_id")).AsInteger();
}

void TFrameBsktCalcOrders::btnOpenClick()
{
    const int order = SelectedOrder();
    // With no order selected the test stops at its first half, and the question is not asked.
    if (order <= 0 || !LogMsgYesNo(QStringLiteral("Текущий документ будет закрыт. Продолжить?")))
        return;
    // The order is handed over before the window is closed, while this page still exists.
    GetAfterItOpenDoc().AfterItOpenDoc(order, false);
    // The cast gives null when the page is not inside a dialog, and then no window is closed.
    if (auto* window = qobject_cast<QDialog*>(this->window()))
        window->done(QDialog::Rejected);
}

void TFrameBsktCalcOrders::PrintSelected(bool preview)
{
    const int order = SelectedOrder();
    if (order <= 0)
        return;
    // A failed print is shown as a warning and does not leave the method, so the list is read
    // again in either case.
    try {
        DocManager().PrintDoc(order, preview, true);
    } catch (const std::exception& e) {
        LogMsgWarning(QString::fromUtf8(e.what()));
    }
    // Shows any status that changed meanwhile; ReadOrders returns to the same order if it is still
    // listed.
    ReadOrders();
    if (preview) {
        window()->raise();
        window()->activateWindow();
    }
}

void TFrameBsktCalcOrders::btnPrintDocClick()
{
    PrintSelected(false);
}

void TFrameBsktCalcOrders::btnPreviewClick()
{
    PrintSelected(true);
}

void TFrameBsktCalcOrders::CloseData()
{
    TfrmDescribedPage::CloseData();
    // Makes a repeated call harmless: the destructor calls CloseData again after an ordinary
    // close, and an inactive dataset skips both the saving and the closing.
    if (FOrders && FOrders->Active()) {
        try {
            // Saved while the dataset is open, because the grid's columns come from its fields.
            grdBsktCalcOrders->SaveToIniFile(GetGridSettingsFileName());
        } catch (const std::exception&) {
            // A layout that cannot be written is not worth a message on closing.
        }
        FOrders->Close();
    }
}
