/*
 * Shows the dealer's report as a two-level tree of payments and their owners and lets the user
 * add, edit and delete both. The page is built from the static tables below; ContentPlaced() then
 * finds the controls by name and wires the buttons to the handlers. FPayments holds the data and
 * the tree is just a drawing of it: a handler changes the collection, sets its Modified flag and
 * calls RefreshView(). Tree positions double as collection indexes, so the two must keep the same
 * order. OpenBodyOrder() loads the report before editing, and UpdateEdit() writes it back.
 */
#include "pages/transit/redemption/RedemptReportView.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/transit/fatca/FatcaAnketaPage.h"
#include "pages/transit/fatca/FatcaTicketsPage.h"
#include "pages/transit/redemption/RedemptionDialogs.h"

#include <QHeaderView>
#include <QLocale>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

using namespace RedemptionReport;

namespace {

// The report's check errors are listed under this page index, whatever the page's place.
constexpr int kCheckPageIndex_RedemptReport = 2;

// The user cannot collapse a payment, as items are not expandable; owners are visible because
// RefreshView() expands the tree after filling it.
QWidget* MakeTree_RedemptReport(QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(4);
    tree->setHeaderLabels({QStringLiteral("Рег.номер выпуска/Тип выплаты"), QStringLiteral("Наименование владельца"),
                           QStringLiteral("Кол-во облигаций"), QStringLiteral("Денежная выплата")});
    tree->setItemsExpandable(false);
    tree->setRootIsDecorated(false);
    tree->header()->resizeSection(0, 340);
    tree->header()->resizeSection(1, 280);
    tree->header()->resizeSection(2, 120);
    tree->setMinimumHeight(400);
    return tree;
}

// The texts are template arguments because the table's make hook receives just the parent widget.
// A string literal cannot be such an argument, hence the named arrays below.
template <const char* Text, const char* Hint>
QWidget* MakeButton_RedemptReport(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(Text));
    button->setToolTip(QString::fromUtf8(Hint));
    return button;
}

constexpr char kAddPaymentText[] = "Выплата +";
constexpr char kAddPaymentHint[] = "Добавить информацию о выплате";
constexpr char kAddOwnerText[] = "Владелец +";
constexpr char kAddOwnerHint[] = "Добавить информацию о владельце ценных бумаг";
constexpr char kEditText[] = "Изменить";
constexpr char kEditHint[] = "Редактировать";
constexpr char kDeleteText[] = "Удалить";
constexpr char kDeleteHint[] = "Удалить";

const TPanelDesc kPanels_RedemptReport[] = {
    {.name = "pnReport", .kind = TPanelKind::Column, .order = 10},
    {.name = "pnButtons", .kind = TPanelKind::Row, .parent = "pnReport", .order = 10},
};

// ContentPlaced() looks the controls up by these names and by the widget types made here; renaming
// one side alone makes the page constructor throw.
const TFieldDesc kFields_RedemptReport[] = {
    {.name = "btAddPayment", .kind = TFieldKind::Frame, .panel = "pnButtons", .order = 10,
     .make = MakeButton_RedemptReport<kAddPaymentText, kAddPaymentHint>},
    {.name = "btAddOwner", .kind = TFieldKind::Frame, .panel = "pnButtons", .order = 20,
     .make = MakeButton_RedemptReport<kAddOwnerText, kAddOwnerHint>},
    {.name = "btEdit", .kind = TFieldKind::Frame, .panel = "pnButtons", .order = 30,
     .make = MakeButton_RedemptReport<kEditText, kEditHint>},
    {.name = "btDelete", .kind = TFieldKind::Frame, .panel = "pnButtons", .order = 40,
     .make = MakeButton_RedemptReport<kDeleteText, kDeleteHint>},
    {.name = "tlDoc", .kind = TFieldKind::Frame, .panel = "pnReport", .order = 20, .make = MakeTree_RedemptReport,
     .stretch = true},
};

// The id is also the key under which RegisterRedemptionPages() registers the page, and the caption
// becomes TabName when a document is opened.
const TPageTable kTable_RedemptReport{.id = "rd_RedemptRep",
                                      .tabCaption = "Отчет Дилера",
                                      .panels = kPanels_RedemptReport,
                                      .fields = kFields_RedemptReport};

// Puts the locale's decimal separator in place of the dot: 1234.5 reads "1234,50" where the locale
// uses a comma. Zero is shown too, while the dialogs leave it blank.
QString AmountShown_RedemptReport(const TBcd& value)
{
    return value.toString(2).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

TPageDescription RedemptReportPageDescription()
{
    const TPageTable* const tables[] = {&kTable_RedemptReport};
    return ReadPageDescription(tables, QString::fromLatin1(kTable_RedemptReport.id));
}

// The base class receives the description first, since ContentPlaced() needs the controls to exist
// already. The dialogs are kept as replaceable functions, so the handlers depend on nothing but
// their result.
TfrmRedemptReportView::TfrmRedemptReportView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    setObjectName(QStringLiteral("frmRedemptReportView"));
    ContentPlaced();
    // OK in a read-only dialog also returns true although nothing was stored, so a caller has to
    // test readOnly itself, as EditItem() does.
    EditPaymentDialog = [this](TPaymentRec& payment, bool readOnly) {
        Trd_PaymentsF dialog(this);
        dialog.Load(payment, readOnly);
        if (!dialog.EditItem())
            return false;
        if (!readOnly)
            dialog.Store(payment);
        return true;
    };
    EditOwnerDialog = [this](TOwnerRec& owner, bool readOnly) {
        Trd_OwnersF dialog(this);
        dialog.Load(owner, readOnly);
        if (!dialog.EditItem())
            return false;
        if (!readOnly)
            dialog.Store(owner);
        return true;
    };
}

TfrmRedemptReportView::~TfrmRedemptReportView() = default;

// Fills the control pointers and connects them. A missing control stops construction with an
// exception, so the other methods use the pointers without testing them.
void TfrmRedemptReportView::ContentPlaced()
{
    tlDoc = Control<QTreeWidget>(QStringLiteral("tlDoc"));
    btAddPayment = Control<QToolButton>(QStringLiteral("btAddPayment"));
    btAddOwner = Control<QToolButton>(QStringLiteral("btAddOwner"));
    btEdit = Control<QToolButton>(QStringLiteral("btEdit"));
    btDelete = Control<QToolButton>(QStringLiteral("btDelete"));
    if (!tlDoc || !btAddPayment || !btAddOwner || !btEdit || !btDelete)
        throw EPageDescriptionError(QStringLiteral("Страница отчета Дилера описана без своего дерева и кнопок"));
    // A failure of a button is told; the report stays as it was.
    const auto guarded = [](auto action) {
        // The wrapper takes no arguments, which lets it serve both clicked and itemDoubleClicked.
        // It catches Exception and its descendants; other exception types pass through.
        return [action] {
            try {
                action();
            } catch (const Exception& error) {
                MsgBox(error.message(), nullptr, MB_OK | MB_ICONSTOP);
            }
        };
    };
    connect(btAddPayment, &QToolButton::clicked, this, guarded([this] { AddPayment(); }));
    connect(btAddOwner, &QToolButton::clicked, this, guarded([this] { AddOwner(); }));
    connect(btEdit, &QToolButton::clicked, this, guarded([this] { EditItem(); }));
    connect(btDelete, &QToolButton::clicked, this, guarded([this] { DelItem(); }));
    connect(tlDoc, &QTreeWidget::itemDoubleClicked, this, guarded([this] { EditItem(); }));
}

// The second owner of the first payment gives (0, 1), the third payment itself gives (-1, 2). The
// numbers index FPayments.Items() and its Owners directly.
std::pair<int, int> TfrmRedemptReportView::FocusedNode() const
{
    QTreeWidgetItem* item = tlDoc->currentItem();
    if (!item)
        return {-1, -1};
    if (QTreeWidgetItem* parent = item->parent())
        return {tlDoc->indexOfTopLevelItem(parent), parent->indexOfChild(item)};
    return {-1, tlDoc->indexOfTopLevelItem(item)};
}

// An index past the end finds no item. For an owner the focus then falls back to the payment; for
// a payment the focus is cleared, as setCurrentItem() gets null.
void TfrmRedemptReportView::FocusNode(int parentIndex, int index)
{
    QTreeWidgetItem* item = nullptr;
    if (parentIndex < 0) {
        item = tlDoc->topLevelItem(index);
    } else if (QTreeWidgetItem* parent = tlDoc->topLevelItem(parentIndex)) {
        // The same owner of the same payment, else that payment.
        item = parent->child(index);
        if (!item)
            item = parent;
    }
    tlDoc->setCurrentItem(item);
}

// Rebuilds the whole tree from FPayments. The focus has to be read before clear(), which destroys
// the items it is read from.
void TfrmRedemptReportView::RefreshView()
{
    const auto [parentIndex, index] = FocusedNode();
    // Totals are computed before drawing, so a payment's last column matches its owners after an
    // owner was added, changed or removed.
    FPayments.Recalculate();
    tlDoc->clear();
    for (const TPaymentItem& payment : FPayments.Items()) {
        auto* top = new QTreeWidgetItem(tlDoc);
        top->setText(0, PaymentCaption(payment.Payment));
        top->setText(3, AmountShown_RedemptReport(payment.Payment.pnonpayment_amount));
        for (const TOwnerItem& owner : payment.Owners) {
            auto* child = new QTreeWidgetItem(top);
            child->setText(1, owner.Owner.owner_name);
            child->setText(2, QString::number(owner.Owner.sec_quantity));
            child->setText(3, AmountShown_RedemptReport(owner.Owner.payment_amount));
        }
    }
    // Expanding comes after the filling, because it affects just the items already in the tree.
    tlDoc->expandAll();
    FocusNode(parentIndex, index);
}

// The blank payment is appended first and the dialog edits it in place; Cancel removes it again
// and leaves Modified as it was.
void TfrmRedemptReportView::AddPayment()
{
    if (FPayments.ReadOnly)
        return;
    const int index = FPayments.AddPayment();
    if (!EditPaymentDialog(FPayments.Items()[std::size_t(index)].Payment, false)) {
        FPayments.DelItem(-1, index);
        return;
    }
    FPayments.Modified = true;
    RefreshView();
    // RefreshView() has restored the earlier focus, so the new payment is focused afterwards.
    FocusNode(-1, index);
}

void TfrmRedemptReportView::AddOwner()
{
    if (FPayments.ReadOnly)
        return;
    const auto [parentIndex, index] = FocusedNode();
    // With an owner focused, the new one joins the same payment: (0, 1) gives payment 0. With a
    // payment focused, (-1, 2) gives payment 2. No focus gives -1 and nothing is added.
    const int payment = parentIndex >= 0 ? parentIndex : index;
    if (payment < 0)
        return;
    const int owner = FPayments.AddOwner(payment);
    if (!EditOwnerDialog(FPayments.Items()[std::size_t(payment)].Owners[std::size_t(owner)].Owner, false)) {
        FPayments.DelItem(payment, owner);
        return;
    }
    FPayments.Modified = true;
    RefreshView();
    FocusNode(payment, owner);
}

// Edits a copy and writes it back after OK, so Cancel needs no undoing. Serves the button and the
// double click.
void TfrmRedemptReportView::EditItem()
{
    const auto [parentIndex, index] = FocusedNode();
    if (index < 0)
        return;
    const bool readOnly = FPayments.ReadOnly;
    // A read-only report shows a copy: nothing of it can change.
    if (parentIndex < 0) {
        TPaymentRec payment = FPayments.Items()[std::size_t(index)].Payment;
        // The dialog call stands first in the condition so that a read-only report still opens it
        // for viewing before the method returns.
        if (!EditPaymentDialog(payment, readOnly) || readOnly)
            return;
        FPayments.Items()[std::size_t(index)].Payment = payment;
    } else {
        TOwnerRec owner = FPayments.Items()[std::size_t(parentIndex)].Owners[std::size_t(index)].Owner;
        if (!EditOwnerDialog(owner, readOnly) || readOnly)
            return;
        FPayments.Items()[std::size_t(parentIndex)].Owners[std::size_t(index)].Owner = owner;
    }
    FPayments.Modified = true;
    RefreshView();
}

// Removing a payment removes its owners with it. Afterwards the same position is focused again,
// which is now the next entry, if there is one.
void TfrmRedemptReportView::DelItem()
{
    if (FPayments.ReadOnly)
        return;
    const auto [parentIndex, index] = FocusedNode();
    if (index < 0)
        return;
    if (!MsgYesNo(QStringLiteral("Вы действительно хотите удалить блок информации?")))
        return;
    FPayments.DelItem(parentIndex, index);
    FPayments.Modified = true;
    RefreshView();
}

// Loading resets the collection's Modified flag but not ReadOnly, which is set here for each
// opened document and then steers the handlers and UpdateEdit().
void TfrmRedemptReportView::OpenBodyOrder(int ADocID)
{
    // The report is no row of a body: the page reads its collection itself.
    DocID = ADocID;
    TabName = Description().tabCaption;
    FPayments.Initialize(ADocID);
    FPayments.ReadOnly = OrderReadOnly();
    // btEdit stays enabled, since a read-only report can still be viewed through the dialogs.
    for (QToolButton* button : {btAddPayment, btAddOwner, btDelete})
        button->setEnabled(!FPayments.ReadOnly);
    RefreshView();
    // Replaces whatever focus RefreshView() carried over from a previously opened document.
    if (tlDoc->topLevelItemCount() > 0)
        FocusNode(-1, 0);
    Modified = false;
}

// A read-only report is never written. Otherwise the stored rows are replaced by the collection,
// and SaveData() throws if no transit document was determined.
void TfrmRedemptReportView::UpdateEdit()
{
    if (FPayments.ReadOnly)
        return;
    FPayments.SaveData();
}

void TfrmRedemptReportView::CancelEdit() {}

// The collection's flag counts here, not the page's own Modified, because the handlers set just
// the former.
bool TfrmRedemptReportView::IsModified()
{
    return FPayments.Modified;
}

// Checks the records in memory, including edits not yet saved. The base check runs first, and the
// result covers what the shared checker has gathered.
TErrorType TfrmRedemptReportView::SyntaxCheck(int ADocID)
{
    TfrmDescribedPage::SyntaxCheck(ADocID);
    for (const QString& text : CheckTexts(FPayments.Items()))
        OrderSyntaxChecker().AddErrorInList(etError, text, kCheckPageIndex_RedemptReport, nullptr);
    return OrderSyntaxChecker().CheckResult();
}

// The keys select the page for a document part; the first must agree with the id in
// kTable_RedemptReport.
void RegisterRedemptionPages()
{
    OrderEditorFactoryRegistry().RegisterEditorOnce(
        QStringLiteral("rd_RedemptRep"), DescribedPageClass<TfrmRedemptReportView>(RedemptReportPageDescription()));
    OrderEditorFactoryRegistry().RegisterEditorOnce(
        QStringLiteral("trz_FATCA"), DescribedPageClass<TTranzitAnketaFATCA>(FatcaAnketaPageDescription()));
    OrderEditorFactoryRegistry().RegisterEditorOnce(
        QStringLiteral("trz_FAINF"), DescribedPageClass<TTranzitTicketFATCA>(FatcaTicketsPageDescription()));
}
