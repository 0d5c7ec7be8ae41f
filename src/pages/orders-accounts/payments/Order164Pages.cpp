/*
 * Describes two versions of one order page as constant tables and registers an editor for each.
 * kV164_1 is a whole page; kV164_2 names it as its base and lists only what is removed and added.
 * ReadPageDescription turns an identifier into a description, and registration stores that in a
 * function that builds the page. Field names are a contract with TfrmOrder164Page, which looks its
 * controls up by them, and each field names the panel it sits in.
 */
#include "pages/orders-accounts/payments/Order164Pages.h"

#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/payments/Order164Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The order numbers leave gaps so that a later version can put panels between these without
// renumbering.
const TPanelDesc kPanels_Order164Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbSender", .kind = Group, .caption = "Отправитель денежных средств", .parent = "pnMain", .order = 20},
    {.name = "gbReceiver", .kind = Column, .caption = "Получатель денежных средств", .parent = "pnMain", .order = 30},
    {.name = "pnPeriod", .kind = Row, .parent = "pnMain", .order = 40},
};
// The items and values of rgPeriod pair up by position: the first caption stores Q, the second D,
// and Q is the default. The 16 characters of edPayment_su fit the limit set by the page: 13
// digits, a separator and 2 decimals.
const TFieldDesc kFields_Order164Pages[] = {
    {.name = "DBEdit1", .column = "BIC", .caption = "БИК/BIC SWIFT Банка", .panel = "gbSender", .order = 10,
     .length = 11},
    {.name = "DBEdit2", .column = "FACIAL_ACC", .caption = "Лицевой счет", .panel = "gbSender", .order = 20,
     .length = 35},
    {.name = "FrmCurrencyReq", .kind = Frame, .panel = "gbReceiver", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmCurrencyReq2(parent); }, .stretch = true},
    {.name = "rgPeriod", .column = "PERIOD", .caption = "Периодичность", .kind = Combo, .panel = "pnPeriod",
     .order = 10, .items = "По запросу|Ежедневно", .values = "Q|D", .defaultValue = "Q"},
    {.name = "edPayment_su", .column = "Payment_su", .caption = "Сумма платежа", .panel = "pnPeriod", .order = 20,
     .length = 16},
};
// kV164_2 gives no table, tab caption or rules of its own and relies on these, so a change here
// reaches both versions.
const TPageTable kV164_1{.id = "164_1",
                         .table = "order164",
                         .tabCaption = "Поручение",
                         .panels = kPanels_Order164Pages,
                         .fields = kFields_Order164Pages,
                         .rules = &Order164PageRules()};

// 164_2: the currency chooses the requisites; the deal; the sender's bank code under its own name.
const TDescChange kV164_2Changes[] = {
    {.kind = TChangeKind::Remove, .name = "DBEdit1"},
    {.kind = TChangeKind::Remove, .name = "DBEdit2"},
    {.kind = TChangeKind::Remove, .name = "edPayment_su"},
};
// pnCurrency at 10 comes before gbSender at 20, and pnDeal at 45 after pnPeriod at 40.
const TPanelDesc kV164_2Panels[] = {
    {.name = "pnCurrency", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnDeal", .kind = Row, .parent = "pnMain", .order = 45},
};
// ceCurrencyCode does more than show a code: its presence is how the page knows it is the later
// version. DBEdit2 and edPayment_su are removed above and described anew, the account going from
// 35 characters to 20 and the amount from a plain edit to a decimal. The column BIC moves from
// DBEdit1 to edBic. frmRubleReq at 5 stands ahead of FrmCurrencyReq, which stays from the base at
// 10.
const TFieldDesc kV164_2Fields[] = {
    {.name = "ceCurrencyCode", .column = "Currency_c", .caption = "Код валюты", .kind = Code, .panel = "pnCurrency",
     .order = 10, .length = 3, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Код валюты",
     .sql = "select currency_code, name\nfrom currencies\norder by currency_code", .notFound = "Код валюты не найден!",
     .codeCaption = "Код валюты", .nameEdit = "Edit1"},
    {.name = "edBic", .column = "BIC", .caption = "БИК/BIC SWIFT Банка", .panel = "gbSender", .order = 10,
     .length = 11},
    {.name = "DBEdit2", .column = "FACIAL_ACC", .caption = "Лицевой счет", .panel = "gbSender", .order = 20,
     .length = 20},
    {.name = "frmRubleReq", .kind = Frame, .panel = "gbReceiver", .order = 5,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmRubleRequisitions2(parent); }},
    {.name = "edPayment_su", .column = "Payment_su", .caption = "Сумма платежа", .kind = Decimal, .panel = "pnPeriod",
     .order = 20, .precision = 15, .scale = 2},
    {.name = "edDealNum", .column = "deal_num", .caption = "Номер сделки", .panel = "pnDeal", .order = 10,
     .length = 16},
    {.name = "edDealDate", .column = "deal_date", .caption = "Дата заключения", .kind = Date, .panel = "pnDeal",
     .order = 20},
};
const TPageTable kV164_2{.id = "164_2",
                         .base = "164_1",
                         .panels = kV164_2Panels,
                         .fields = kV164_2Fields,
                         .changes = kV164_2Changes};

// The base is named by its identifier, so 164_1 has to be in this list for 164_2 to be read.
const TPageTable* const kTables_Order164Pages[] = {&kV164_1, &kV164_2};

// The page classes the identifiers are known by.
const std::pair<const char*, const char*> kClasses_Order164Pages[] = {
    {"164_1", "TfrmOrder164View"},
    {"164_2", "TfrmOrder164View2"},
};

} // namespace

const QStringList& Order164PageIds()
{
    // Kept by hand beside kTables and kClasses: a new version needs an entry in all three.
    static const QStringList ids{QStringLiteral("164_1"), QStringLiteral("164_2")};
    return ids;
}

TPageDescription Order164Description(const QString& id)
{
    return ReadPageDescription(kTables_Order164Pages, id);
}

void RegisterOrder164Pages(TOrderEditorFactory& registry)
{
    for (const auto& [id, className] : kClasses_Order164Pages) {
        // Read once for each version at registration. The function below captures it by value,
        // because it outlives this loop.
        const TPageDescription description = Order164Description(QString::fromLatin1(id));
        registry.RegisterEditorOnce(QString::fromLatin1(id),
                                    TOrderViewClass{QString::fromLatin1(className),
                                                    [description]() -> TfrmBaseOrderView* {
                                                        // Both versions build the same class; only the
                                                        // description makes them differ. The page is made
                                                        // without a parent, so whoever calls this has to
                                                        // take it over.
                                                        return new TfrmOrder164Page(description);
                                                    },
                                                    &TfrmOrder164Page::VisibleForThisDoc});
    }
}
