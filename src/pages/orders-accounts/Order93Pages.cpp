/*
 * Describes the three formats of order 93 as static tables and registers a page class for each.
 * The first table is complete; each later one names its predecessor as base and holds only the
 * difference, a section field in the second and a required depositor in the third.
 * Order93Description turns an id into a description from these tables, and registration passes it
 * to the page class. Control names are shared with TfrmOrder93View1, which finds its controls and
 * tells its events apart by them, so a rename must be made in both places.
 */
#include "pages/orders-accounts/Order93Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order93Page.h"
#include "pages/orders-accounts/Order93ParamsFrame.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

const PageBuilder::TLookupColumn kAccountColumns_Order93Pages[] = {
    {.field = "person_code", .caption = "Депонент", .width = 0},
};

const TPanelDesc kOrder93Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbSender", .kind = Group, .caption = "Отправитель", .parent = "pnMain", .order = 10},
    {.name = "gbParams", .kind = Column, .caption = "Изменяемые параметры счета депо", .parent = "pnMain",
     .order = 20},
};

// The account has no statement here, unlike the depositor, because its statement depends on the
// depositor; the page binds it at run time in SetAccountLookup. Orders 10 and 20 leave the second
// format's section, order 30, to follow the account.
const TFieldDesc kOrder93Fields[] = {
    {.name = "ceDeponent", .column = "deponent_c", .caption = "Депонент", .kind = Code, .panel = "gbSender",
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Депоненты",
     .sql = "select PERSON_CODE, SHORT_NAME from q_deponents", .nameEdit = "edDeponentName"},
    {.name = "ceAccount", .column = "depo_acc_c", .caption = "Счет депо", .kind = Code, .panel = "gbSender",
     .order = 20, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "account_type",
     .dialogCaption = "Счета депонента", .codeCaption = "Счет", .nameCaption = "Тип счета"},
    {.name = "frmo93_changeParams1", .kind = Frame, .panel = "gbParams", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder93ParamsFrame(parent); }, .stretch = true},
};

// The second format: the section of the account.
const TFieldDesc kOrder93V2Fields[] = {
    {.name = "ceSection", .column = "section_co", .caption = "Раздел счета депо", .kind = Code, .panel = "gbSender",
     .order = 30, .length = 17, .codeField = "SECTION_CODE", .dialogCaption = "Разделы счета депо"},
};

// The third format: the depositor required.
const TDescChange kOrder93V3Changes[] = {
    {.kind = TChangeKind::Require, .name = "ceDeponent", .required = TRequired::Declared},
};

const TPageTable kV1_Order93Pages{.id = "93_1",
                                  .table = "order93",
                                  .tabCaption = "Поручение",
                                  .panels = kOrder93Panels,
                                  .fields = kOrder93Fields,
                                  .rules = &Order93PageRules()};
// Table, panels and rules are not repeated, as they come from the base. The third format builds on
// this one and so has the section field too.
const TPageTable kV2_Order93Pages{.id = "93_2", .base = "93_1", .fields = kOrder93V2Fields};
const TPageTable kV3_Order93Pages{.id = "93_3", .base = "93_2", .changes = kOrder93V3Changes};

// The list in which ids are looked up: a new format needs an entry here as well as its own
// registration below.
const TPageTable* const kTables_Order93Pages[] = {&kV1_Order93Pages, &kV2_Order93Pages, &kV3_Order93Pages};

} // namespace

TPageDescription Order93Description(const QString& id)
{
    return ReadPageDescription(kTables_Order93Pages, id);
}

// Each id goes with its own class, yet the page takes its format from the description's id, not
// from the class, so the two must be paired correctly here.
void RegisterOrder93Pages(TOrderEditorFactory& registry)
{
    registry.RegisterEditorOnce(QStringLiteral("93_1"),
                                DescribedPageClass<TfrmOrder93View1>(Order93Description(QStringLiteral("93_1"))));
    registry.RegisterEditorOnce(QStringLiteral("93_2"),
                                DescribedPageClass<TfrmOrder93View2>(Order93Description(QStringLiteral("93_2"))));
    registry.RegisterEditorOnce(QStringLiteral("93_3"),
                                DescribedPageClass<TfrmOrder93View3>(Order93Description(QStringLiteral("93_3"))));
}
