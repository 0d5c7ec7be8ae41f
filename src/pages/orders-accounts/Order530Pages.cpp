#include "pages/orders-accounts/Order530Pages.h"

#include "editing/frames/OrderDocBases.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order530Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

const TPanelDesc kOrder530Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbChanged", .kind = Group, .caption = "Изменяемое поручение", .parent = "pnMain", .order = 10},
    {.name = "pnStatus", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 30},
};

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

const TPageTable* const kTables_Order530Pages[] = {&kV1_Order530Pages};

} // namespace

TPageDescription Order530Description(const QString& id)
{
    return ReadPageDescription(kTables_Order530Pages, id);
}

void RegisterOrder530Pages(TOrderEditorFactory& registry)
{
    registry.RegisterEditorOnce(QStringLiteral("530_1"),
                                DescribedPageClass<TOrder530View1Frame>(Order530Description(QStringLiteral("530_1"))));
}
