/*
 * Describes the pledge-section order page as constant data and registers it under two page ids.
 * Panels form a tree through their parent names, fields name the panel they sit in, and the base
 * table "174" ties both to order174 and to a rules object. The tables for "174_1" and "175_1" add
 * nothing but an id and take the rest from that base. At registration each id is resolved to a
 * finished description, which the factory then hands to every page it creates.
 */
#include "pages/orders-accounts/Order174Pages.h"

#include "editing/frames/SecList.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order174Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// A parent is found by its name, so renaming a panel means changing its children here and the
// fields that name it below. Places are numbered within one parent: in "gbOut" the row "pnOut" has
// 10 and the securities list from the field table has 20, which puts the edits above the list. The
// steps of ten leave room to insert.
const TPanelDesc kPanels_Order174Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnKontrAgent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnDeponent3", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "gbOut", .kind = Column, .caption = "Со счета депо", .parent = "pnMain", .order = 30},
    {.name = "pnOut", .kind = Row, .parent = "gbOut", .order = 10},
    {.name = "gbIn", .kind = Column, .caption = "На счет депо", .parent = "pnMain", .order = 40},
    {.name = "pnIn", .kind = Row, .parent = "gbIn", .order = 10},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 50},
};

// A depositor edit: its dictionary follows the order's receiver (set on page entry).
#define ORDER174_DEPOSITOR(Name, depositorColumn, depositorCaption, group)                                          \
    {.name = #Name, .column = depositorColumn, .caption = depositorCaption, .kind = Code, .panel = group,           \
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Депоненты", \
     .nameEdit = #Name "Name"}
// No query is given here, because the accounts on offer depend on the depositor entered beside
// them; SetAccountLookup of the page supplies it. Code and name are the same column, so the name
// edit would only repeat the code and is hidden.
#define ORDER174_ACCOUNT(Name, accountColumn, accountCaption, group, place)                                         \
    {.name = #Name, .column = accountColumn, .caption = accountCaption, .kind = Code, .panel = group,               \
     .order = place, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "ACCOUNT_CODE",                       \
     .codeCaption = "Счет депо", .hideName = true}
// The starting query reads the whole of sections, without depositor or account; SetSectionLookup
// narrows it once both are known.
#define ORDER174_SECTION(Name, sectionColumn, sectionCaption, group, place)                                         \
    {.name = #Name, .column = sectionColumn, .caption = sectionCaption, .kind = Code, .panel = group,               \
     .order = place, .length = 17, .codeField = "SECTION_CODE", .nameField = "SECTION_CODE",                       \
     .sql = "select *\nfrom sections", .codeCaption = "Раздел счета", .hideName = true}

// The macros turn their first argument into text, so ceDEPONENT1 gives the control name
// "ceDEPONENT1" and, by joining adjacent literals, the name edit "ceDEPONENT1Name". These names
// match the page's members and must be changed together with them. The two frame entries have no
// column: they are built by their make function and belong to the parent widget passed in.
const TFieldDesc kFields_Order174Pages[] = {
    {.name = "CEKontrAgent", .column = "CON_CODE", .caption = "Контрагент:", .kind = Code, .panel = "pnKontrAgent",
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Контрагенты",
     .sql = "select person_code,short_name from q_deponents", .nameEdit = "CEKontrAgentName"},
    {.name = "DBDeadNum", .column = "DEAL_NUM", .caption = "Сделка №", .panel = "pnKontrAgent", .order = 20,
     .length = 16},
    {.name = "kvbDBDateEdit1", .column = "DEAL_DATE", .caption = "от", .kind = Date, .panel = "pnKontrAgent",
     .order = 30},
    ORDER174_DEPOSITOR(ceDeponent3, "DEPONENT3", "Депонент:", "pnDeponent3"),
    ORDER174_ACCOUNT(CESchetNum, "BASE_ACC", "Номер счета депо:", "pnDeponent3", 20),
    ORDER174_SECTION(CEZalogRazdel, "BASE_SEC", "Залоговый раздел:", "pnDeponent3", 30),
    ORDER174_DEPOSITOR(ceDEPONENT1, "DEPONENT1", "Отправителя:", "pnOut"),
    ORDER174_ACCOUNT(CEDepoOut, "DEP_ACC_C", "Счет депо:", "pnOut", 20),
    ORDER174_SECTION(CESchetOut, "SEC_C", "Раздел счета депо:", "pnOut", 30),
    {.name = "frmSecList1", .kind = Frame, .panel = "gbOut", .order = 20,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmSecList(parent); }, .stretch = true},
    ORDER174_DEPOSITOR(ceDEPONENT2, "DEPONENT2", "Получателя:", "pnIn"),
    ORDER174_ACCOUNT(CEDepoIn, "COR_ACC_C", "Счет депо:", "pnIn", 20),
    ORDER174_SECTION(CESchetIn, "COR_SEC_C", "Раздел счета депо:", "pnIn", 30),
    {.name = "frmSecList2", .kind = Frame, .panel = "gbIn", .order = 20,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmSecList(parent); }, .stretch = true},
    {.name = "CEReason", .column = "BASE_ON", .caption = "Основание:", .kind = Code, .panel = "pnBase", .order = 10,
     .span = 2, .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = "select BASE\nfrom bases", .codeCaption = "Основание", .keepCase = true},
};
#undef ORDER174_DEPOSITOR
#undef ORDER174_ACCOUNT
#undef ORDER174_SECTION

// The call in .rules runs while this file's globals are being initialised, so Order174PageRules
// must not depend on globals of other source files being ready.
const TPageTable kBase_Order174Pages{.id = "174",
                                     .table = "order174",
                                     .tabCaption = "Поручение",
                                     .panels = kPanels_Order174Pages,
                                     .fields = kFields_Order174Pages,
                                     .rules = &Order174PageRules()};
// The id is the one thing that differs between these two, and so the one thing by which code
// holding a description can tell the orders apart.
const TPageTable k174_1{.id = "174_1", .base = "174"};
const TPageTable k175_1{.id = "175_1", .base = "174"};
// The base is listed along with the derived tables because they refer to it by id, and this list
// is what ReadPageDescription gets to search.
const TPageTable* const kTables_Order174Pages[] = {&kBase_Order174Pages, &k174_1, &k175_1};

} // namespace

TPageDescription Order174Description(const QString& id)
{
    return ReadPageDescription(kTables_Order174Pages, id);
}

void RegisterOrder174Pages(TOrderEditorFactory& registry)
{
    // The class names differ per order although both entries create the same page class; they are
    // labels passed to the factory, not types.
    for (const auto& [id, className] : {std::pair{"174_1", "TfrmOrder174View"}, std::pair{"175_1", "TfrmOrder175View"}}) {
        // Resolved once per id at registration. The lambda below captures it by value, since this
        // local is gone by the time a page is created, and passes a copy to each page.
        const TPageDescription description = Order174Description(QString::fromLatin1(id));
        registry.RegisterEditorOnce(
            QString::fromLatin1(id),
            TOrderViewClass{QString::fromLatin1(className),
                            [description]() -> TfrmBaseOrderView* { return new TfrmOrder174BaseView(description); },
                            &TfrmOrder174BaseView::VisibleForThisDoc});
    }
}
