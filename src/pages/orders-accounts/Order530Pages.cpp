/*
 * Describes the two order change pages as constant tables of panels and fields and registers a
 * page class for each. The second table names the first as its base and holds only the
 * differences: the fields it adds and the inherited items it removes or hides. Order530Description
 * resolves an identifier against both tables, and RegisterOrder530Pages passes the result to the
 * factory with the matching frame class. TOrder530View2Frame looks its controls up by the names
 * given here, so a name changed in a table must change in that class too.
 */
#include "pages/orders-accounts/Order530Pages.h"

#include "editing/frames/OrderDocBases.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order530Page.h"
#include "pages/orders-accounts/Order530Page2.h"
#include "pages/orders-accounts/Order530ParamList.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The order numbers leave gaps for a delta to use: "530_2" puts frmParams at 35 in pnMain, between
// pnAddInfo at 30 and OrderDocBasesFrame at 40.
const TPanelDesc kOrder530Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbChanged", .kind = Group, .caption = "Изменяемое поручение", .parent = "pnMain", .order = 10},
    {.name = "pnStatus", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 30},
};

// The combo box's items and values are parallel lists split at '|', so they must keep the same
// length and order. The leading '|' makes the first choice empty, which lets the user leave the
// status unset; the second choice stores PREA, the third NEWM.
const TFieldDesc kOrder530Fields[] = {
    {.name = "RegNumberCodeEdit", .column = "num_ord_mod", .caption = "Регистрационный № поручения",
     .panel = "gbChanged", .order = 10, .length = 16, .required = TRequired::Declared, .readOnly = true},
    {.name = "RegDateDateEdit", .column = "dat_ord_mod", .caption = "Дата регистрации", .kind = Date,
     .panel = "gbChanged", .order = 20, .required = TRequired::Declared, .readOnly = true},
    {.name = "OperationCodeEdit", .column = "oper_cod", .caption = "Код операции", .panel = "gbChanged", .order = 30,
     .length = 8, .required = TRequired::Declared, .readOnly = true},
    {.name = "NewOrderStatusComboBox", .column = "ord_stat_new", .caption = "Новый статус поручения", .kind = Combo,
     .panel = "pnStatus", .order = 10, .items = "|PREA - для сверки|NEWM - для исполнения", .values = "|PREA|NEWM"},
    {.name = "AddInfoMemo", .column = "add_info", .caption = "Дополнительная информация", .panel = "pnAddInfo",
     .order = 10, .length = 254, .stretch = true},
    {.name = "OrderDocBasesFrame", .kind = Frame, .panel = "pnMain", .order = 40,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmOrderDocBases(parent); }, .stretch = true},
};

const TPageTable kV1_Order530Pages{.id = "530_1",
                     .table = "order530",
                     .tabCaption = "Поручение",
                     .panels = kOrder530Panels,
                     .fields = kOrder530Fields,
                     .rules = &Order530PageRules()};

// --- 530_2: the operation code chosen among the active order types, no new
// status, and the changed parameters ---

const TFieldDesc kV2Fields_Order530Pages[] = {
    {.name = "edOperationCode", .column = "oper_cod", .caption = "Код операции", .kind = Code, .panel = "gbChanged",
     .order = 30, .length = 12, .codeField = "order_type_id", .nameField = "order_name",
     .dialogCaption = "Поручения депо",
     .sql = "select distinct oc.order_type_id, oc.order_name from order_codes oc join order_descriptors od on "
            "od.order_type_id = oc.order_type_id where od.isactive = 'Y' order by oc.order_type_id",
     .notFound = "Код не найден", .nameEdit = "edOperationName", .keepCase = true, .required = TRequired::Declared},
    {.name = "frmParams", .kind = Frame, .panel = "pnMain", .order = 35,
     .make = [](QWidget* parent) -> QWidget* { return new TframeParam530List(parent); }, .stretch = true},
};
// The inherited OperationCodeEdit has to go because edOperationCode takes its place at order 30 on
// the same column, oper_cod. With the combo box removed, pnStatus has no field left, so it is
// hidden.
const TDescChange kV2Changes_Order530Pages[] = {
    {.kind = TChangeKind::Remove, .name = "OperationCodeEdit"},
    {.kind = TChangeKind::Remove, .name = "NewOrderStatusComboBox"},
    {.kind = TChangeKind::Hide, .name = "pnStatus"},
};
const TPageTable kV2_Order530Pages{.id = "530_2",
                                   .base = "530_1",
                                   .fields = kV2Fields_Order530Pages,
                                   .changes = kV2Changes_Order530Pages,
                                   .rules = &Order530View2Rules()};

// The base is named by identifier and looked for among these tables, so "530_1" must stay listed
// as long as "530_2" builds on it.
const TPageTable* const kTables_Order530Pages[] = {&kV1_Order530Pages, &kV2_Order530Pages};

} // namespace

TPageDescription Order530Description(const QString& id)
{
    return ReadPageDescription(kTables_Order530Pages, id);
}

void RegisterOrder530Pages(TOrderEditorFactory& registry)
{
    // The description is read here, at registration, and not each time a page is opened. The
    // identifier is written twice and must be the same in both places, or the page would be made
    // from another format's tables.
    registry.RegisterEditorOnce(QStringLiteral("530_1"),
                                DescribedPageClass<TOrder530View1Frame>(Order530Description(QStringLiteral("530_1"))));
    registry.RegisterEditorOnce(QStringLiteral("530_2"),
                                DescribedPageClass<TOrder530View2Frame>(Order530Description(QStringLiteral("530_2"))));
}
