/*
 * Describes the order 90 pages as constant tables of panels and fields, and registers an editor
 * for each page id. Versions 90_2 to 90_4 build on the one before, while 90ECS_1 has a layout of
 * its own. Registration walks the ids, reads the description for each from the tables and pairs it
 * with a page class, whose constructor then looks up the controls by the names given here.
 */
#include "pages/orders-accounts/Order90Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order90ECSPage.h"
#include "pages/orders-accounts/Order90Page.h"
#include "pages/orders-accounts/OrderRowsFrame.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

constexpr const char* kBasesSql_Order90Pages = "select Base from bases";

const TPanelDesc kOrder90Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 20},
};

// The page class fetches edDepoAcc and frmSections by these names, so a renaming must be made in
// both places. A lookup's select has to return the columns named in codeField and nameField. The
// frame has no column, since its rows are stored outside the body table.
const TFieldDesc kOrder90Fields[] = {
    {.name = "edDepoAcc", .column = "depo_acc_c", .caption = "Номер счета депо", .kind = Code, .panel = "pnAccount",
     .order = 10, .length = 12, .codeField = "account_code", .nameField = "short_name",
     .dialogCaption = "Номер счета депо",
     .sql = "select a.account_code, q.short_name\nfrom accounts a, q_contrag q\nwhere a.person_code = q.person_code\n"
            "order by 1",
     .hideName = true},
    {.name = "edBase", .column = "base_on", .caption = "Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .length = 120, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = kBasesSql_Order90Pages, .keepCase = true, .hideName = true},
    {.name = "frmSections", .kind = Frame, .panel = "pnMain", .order = 30, .make = MakeOrderRowsFrame,
     .stretch = true},
};

const TPageTable kOrder90_1{.id = "90_1", .table = "order90", .panels = kOrder90Panels, .fields = kOrder90Fields};
// This version and the two after it give just an id and a base. What sets them apart is the number
// at the end of the id, by which TfrmOrder90Page chooses its checks.
const TPageTable kOrder90_2{.id = "90_2", .base = "90_1"};
const TPageTable kOrder90_3{.id = "90_3", .base = "90_2"};
const TPageTable kOrder90_4{.id = "90_4", .base = "90_3"};

// --- 90/ECS: the depositor, the action and the bank accounts ---

const TPanelDesc kOrder90EcsPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDeponent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 30},
};

// The items and values of ActionComboBox pair up by position: "открытие раздела" stores 1 and
// "закрытие раздела" stores 2. The :p0 in the select of edDepoAcc is the depositor, bound by the
// page in BindAccountLookup. The bank accounts' frame is the one that stretches, as the section
// list holds one row at most.
const TFieldDesc kOrder90EcsFields[] = {
    {.name = "ceDeponentCode", .column = "DEPONENT_C", .caption = "&Депонент", .kind = Code, .panel = "pnDeponent",
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Депонент",
     .sql = "select PERSON_CODE, SHORT_NAME \nfrom q_contrag", .notFound = "Депонент не найден",
     .nameEdit = "edDeponentName"},
    {.name = "edDepoAcc", .column = "depo_acc_c", .caption = "&Номер счета депо", .kind = Code, .panel = "pnAccount",
     .order = 10, .length = 12, .codeField = "account_code", .nameField = "short_name",
     .dialogCaption = "Номер счета депо",
     .sql = "select a.account_code, '' short_name from accounts a where a.person_code = :p0 order by 1",
     .hideName = true},
    {.name = "ActionComboBox", .column = "action", .caption = "&Тип действия", .kind = Combo, .panel = "pnAccount",
     .order = 20, .items = "открытие раздела|закрытие раздела", .values = "1|2"},
    {.name = "edBase", .column = "base_on", .caption = "&Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = kBasesSql_Order90Pages, .keepCase = true, .hideName = true},
    {.name = "frmSections", .kind = Frame, .panel = "pnMain", .order = 40, .make = MakeOrderRowsFrame},
    {.name = "frmBankAccounts", .kind = Frame, .panel = "pnMain", .order = 50, .make = MakeOrderRowsFrame,
     .stretch = true},
};

const TPageTable kOrder90Ecs_1{
    .id = "90ECS_1", .table = "order90", .panels = kOrder90EcsPanels, .fields = kOrder90EcsFields};

// Descriptions are looked up by id in this list, so it also has to hold the tables that others
// name as their base.
const TPageTable* const kOrder90Tables[] = {&kOrder90_1, &kOrder90_2, &kOrder90_3, &kOrder90_4, &kOrder90Ecs_1};

} // namespace

std::span<const TPageTable* const> Order90PageTables()
{
    return kOrder90Tables;
}

// These ids must match those of the tables above. A new version needs its table, an entry in
// kOrder90Tables and its id here, or it is not registered.
const QStringList& Order90PageIds()
{
    static const QStringList ids{QStringLiteral("90_1"), QStringLiteral("90_2"), QStringLiteral("90_3"),
                                 QStringLiteral("90_4"), QStringLiteral("90ECS_1")};
    return ids;
}

TPageDescription Order90Description(const QString& id)
{
    return ReadPageDescription(Order90PageTables(), id);
}

void RegisterOrder90Pages(TOrderEditorFactory& registry)
{
    for (const QString& id : Order90PageIds()) {
        // The 90/ECS page has its own class; the other ids share one class and differ by
        // description.
        if (id == QLatin1String("90ECS_1"))
            registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder90ECSPage>(Order90Description(id)));
        else
            registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder90Page>(Order90Description(id)));
    }
}
