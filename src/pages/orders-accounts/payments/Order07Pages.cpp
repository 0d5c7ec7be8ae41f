/*
 * Describes the six versions of one order page as constant tables and registers a creator for
 * each. The table of 07_1 is complete. Each later table names the version before it as its base
 * and lists only added panels, added fields and changes to inherited ones. Order07Description
 * hands the whole table array with an identifier to ReadPageDescription, and RegisterOrder07Pages
 * stores the resulting description in a function that makes a TfrmOrder07Page. Tables refer to
 * each other, to panels and to fields by name strings, so a renamed item has to be renamed in
 * every later table that mentions it.
 */
#include "pages/orders-accounts/payments/Order07Pages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/payments/Order07Page.h"
#include "pages/orders-accounts/payments/Order07SetsFrame.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The field names are result columns of the ceAnketCode query and equal its codeField and
// nameField, so the query and this list change together.
const PageBuilder::TLookupColumn kAnketColumns_Order07Pages[] = {
    {.field = "person_code", .caption = "Депозитарный код"},
    {.field = "short_name", .caption = "Краткое наименование"},
};
// Shared by both ceRekvizitAssignment fields and by ceDestinationDel. Every query behind them, the
// Relookup ones included, has to go on selecting both columns.
const PageBuilder::TLookupColumn kDestinationColumns_Order07Pages[] = {
    {.field = "dest_type_id", .caption = "Код назначения"},
    {.field = "destination_name", .caption = "Наименование"},
};

// Parents are given by panel name. The gap between orders 20 and 40 is where 07_2 puts
// pnDestination with order 30, between the action row and the sets.
const TPanelDesc kPanels_Order07Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnHead", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnAction", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnSets", .kind = Column, .parent = "pnMain", .order = 40},
};
const TFieldDesc kFields_Order07Pages[] = {
    {.name = "ceAnketCode", .column = "person_cod", .caption = "Код анкеты", .kind = Code, .panel = "pnHead",
     .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Допустимые инициаторы",
     .sql = "select person_code, short_name from q_contrag order by person_code", .notFound = "Депонент не найден",
     .codeCaption = "Депозитарный код", .nameCaption = "Краткое наименование", .nameEdit = "edAnketName",
     .columns = kAnketColumns_Order07Pages},
    {.name = "ceRekvizitAssignment", .column = "destinatio", .caption = "Назначение", .kind = Code, .panel = "pnHead",
     .order = 20, .length = 12, .codeField = "dest_type_id", .nameField = "destination_name",
     .dialogCaption = "Назначение платежных реквизитов",
     .sql = "select dest_type_id, destination_name from o_dest_types where dest_type_id <> '13' order by "
            "dest_type_id",
     .notFound = "Не найдено в справочнике", .codeCaption = "Код назначения", .nameEdit = "edDestinationName",
     .columns = kDestinationColumns_Order07Pages},
    {.name = "rgChange", .column = "change", .caption = "  Действие  ", .kind = Combo, .panel = "pnAction",
     .order = 10, .items = "Ввод|Внесение изменений", .values = "I|C", .defaultValue = "I"},
    {.name = "frmSets", .kind = Frame, .panel = "pnSets", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder07SetsFrame(parent); }, .stretch = true},
};
// The root of the chain: it has no base, and it alone sets the database table, the tab caption and
// the rules object.
const TPageTable kV07_1{.id = "07_1",
                        .table = "order07",
                        .tabCaption = "Поручение",
                        .panels = kPanels_Order07Pages,
                        .fields = kFields_Order07Pages,
                        .rules = &Order07PageRules()};

// 07_2: the destination drives the page; its fixing date and corporate
// action; the action group hidden (the action stays "Ввод").
const TDescChange kV07_2Changes[] = {
    {.kind = TChangeKind::Remove, .name = "ceRekvizitAssignment"},
    {.kind = TChangeKind::Hide, .name = "pnAction"},
};
const TPanelDesc kV07_2Panels[] = {
    {.name = "pnDestination", .kind = Row, .parent = "pnMain", .order = 30},
};
// ceRekvizitAssignment is declared afresh under the same name, panel and order, now 2 characters
// long instead of 12 and limited to destinations with use_dest = 'Y'. The 16 characters of
// cbCorporateCode match the cut made by Order07CorporateCode.
const TFieldDesc kV07_2Fields[] = {
    {.name = "ceRekvizitAssignment", .column = "destinatio", .caption = "Назначение", .kind = Code,
     .panel = "pnHead", .order = 20, .length = 2, .codeField = "dest_type_id", .nameField = "destination_name",
     .dialogCaption = "Назначение платежных реквизитов",
     .sql = "select dest_type_id, destination_name from o_dest_types where use_dest = 'Y' and dest_type_id <> '13' "
            "order by dest_type_id",
     .notFound = "Не найдено в справочнике", .codeCaption = "Код назначения", .nameEdit = "edDestinationName",
     .columns = kDestinationColumns_Order07Pages},
    {.name = "edFixingDate", .column = "fixing_date", .caption = "Дата фиксации \r\nсписка", .kind = Date,
     .panel = "pnDestination", .order = 10},
    {.name = "cbCorporateCode", .column = "corporate_code", .caption = "Референс КД (КВБ)", .kind = Combo,
     .panel = "pnDestination", .order = 20, .length = 16, .editable = true},
};
// The changes remove ceRekvizitAssignment and the fields add one of that name, so the removal has
// to meet the inherited field and not the new one.
const TPageTable kV07_2{.id = "07_2",
                        .base = "07_1",
                        .panels = kV07_2Panels,
                        .fields = kV07_2Fields,
                        .changes = kV07_2Changes};
// 07_3 and 07_4 add clearing sets, copying and the help: all in the page's code.
const TPageTable kV07_3{.id = "07_3", .base = "07_2"};
// An empty delta still needs its own table, because the identifier is what tells the versions
// apart: Order07DestinationButtons shows the help button from version 4.
const TPageTable kV07_4{.id = "07_4", .base = "07_3"};

// 07_5: every destination in use, "13" with the destination of the removed requisites.
const TDescChange kV07_5Changes[] = {
    {.kind = TChangeKind::Relookup, .name = "ceRekvizitAssignment",
     .sql = "select dest_type_id, destination_name from o_dest_types where use_dest = 'Y' order by dest_type_id"},
};
// The query leaves out "13", since deregistration cannot itself be the destination whose
// requisites are removed. The field is not declared required here: Order07DestinationFindings asks
// for it only when the main destination is "13".
const TFieldDesc kV07_5Fields[] = {
    {.name = "ceDestinationDel", .column = "destin_del", .caption = "Назначение\r\nудаляемых\r\nреквизитов",
     .kind = Code, .panel = "pnDestination", .order = 30, .length = 2, .codeField = "dest_type_id",
     .nameField = "destination_name", .dialogCaption = "Назначение платежных реквизитов",
     .sql = "select dest_type_id, destination_name from o_dest_types where use_dest = 'Y' and dest_type_id <> '13' "
            "order by dest_type_id",
     .notFound = "Не найдено в справочнике", .codeCaption = "Код назначения", .nameEdit = "edDestinationDelName",
     .columns = kDestinationColumns_Order07Pages},
};
const TPageTable kV07_5{.id = "07_5", .base = "07_4", .fields = kV07_5Fields, .changes = kV07_5Changes};

// 07_6: destinations a depositor alone may not register left out; the
// questionnaire code and the destination required.
const TDescChange kV07_6Changes[] = {
    {.kind = TChangeKind::Relookup, .name = "ceRekvizitAssignment",
     .sql = "select dest_type_id, destination_name from o_dest_types where use_dest = 'Y' and allow_only_depon <> '4' "
            "order by dest_type_id"},
    {.kind = TChangeKind::Require, .name = "ceAnketCode", .required = TRequired::Declared},
    {.kind = TChangeKind::Require, .name = "ceRekvizitAssignment", .required = TRequired::Declared},
};
// The new query of ceRekvizitAssignment also drops rows whose allow_only_depon is null, because in
// SQL a comparison with null is not true. The query of ceDestinationDel stays as 07_5 gave it.
const TPageTable kV07_6{.id = "07_6", .base = "07_5", .changes = kV07_6Changes};

// Bases are named by identifier, so each base has to be in this array with the versions built on
// it. A new version also needs an entry in kClasses_Order07Pages, or it is not registered, and in
// Order07PageIds.
const TPageTable* const kTables_Order07Pages[] = {&kV07_1, &kV07_2, &kV07_3, &kV07_4, &kV07_5, &kV07_6};

// The page classes the identifiers are known by.
const std::pair<const char*, const char*> kClasses_Order07Pages[] = {
    {"07_1", "TfrmOrder07View"},  {"07_2", "TfrmOrder07View2"}, {"07_3", "TfrmOrder07View3"},
    {"07_4", "TfrmOrder07View4"}, {"07_5", "TfrmOrder07View5"}, {"07_6", "TfrmOrder07View6"},
};

} // namespace

const QStringList& Order07PageIds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList ids{QStringLiteral("07_1"), QStringLiteral("07_2"), QStringLiteral("07_3"),
                                 QStringLiteral("07_4"), QStringLiteral("07_5"), QStringLiteral("07_6")};
    return ids;
}

// Resolving an identifier runs down the chain of bases: 07_3 rests on 07_2, which rests on 07_1.
TPageDescription Order07Description(const QString& id)
{
    return ReadPageDescription(kTables_Order07Pages, id);
}

void RegisterOrder07Pages(TOrderEditorFactory& registry)
{
    for (const auto& [id, className] : kClasses_Order07Pages) {
        // The description is read once, at registration, and the creator captures it by value. A
        // captured reference would dangle as soon as this loop step ends, long before a page is
        // opened.
        const TPageDescription description = Order07Description(QString::fromLatin1(id));
        registry.RegisterEditorOnce(QString::fromLatin1(id),
                                    TOrderViewClass{QString::fromLatin1(className),
                                                    [description]() -> TfrmBaseOrderView* {
                                                        // The page is made without a parent, so its
                                                        // ownership passes to whoever calls the creator.
                                                        return new TfrmOrder07Page(description);
                                                    },
                                                    &TfrmOrder07Page::VisibleForThisDoc});
    }
}
