/*
 * Holds the layout of the order 03 page as static data and registers one editor per version. Each
 * identifier is resolved through its chain of base tables into a full description, which is then
 * given to the shared page class. The page class replaces the lookups at run time, so the
 * statements here are starting values.
 */
#include "pages/orders-accounts/Order03Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/AnketChoicePage.h"
#include "pages/orders-accounts/Order03Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Three rows are stacked in pnMain by their order values: the account with its section, the
// operator, then the questionnaire controls.
const TPanelDesc kOrder03Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnOperator", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnAnket", .kind = Row, .parent = "pnMain", .order = 30},
};

// CESchet and CESchetIn are looked up by these names in the page's constructor. Their statements
// hold :p0 and :p1, which stay without values until the page binds them. In both, the code and
// name fields are the same column, so the name part is hidden.
const TFieldDesc kOrder03Fields[] = {
    {.name = "CESchet", .column = "DEPO_ACC_C", .caption = "Номер счета депо", .kind = Code, .panel = "pnAccount",
     .order = 10, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "ACCOUNT_CODE",
     .dialogCaption = "Счета депонента", .sql = "select * from accounts where person_code = :p0", .hideName = true},
    {.name = "CESchetIn", .column = "SECTION_C", .caption = "Раздел счета депо:", .kind = Code, .panel = "pnAccount",
     .order = 20, .length = 17, .codeField = "SECTION_CODE", .nameField = "SECTION_CODE",
     .dialogCaption = "Разделы депонента",
     .sql = "select * from sections where person_code = :p0 and account_code = :p1", .hideName = true},
    {.name = "edPersonCode", .column = "PERSON_C", .caption = "Оператор ", .kind = Code, .panel = "pnOperator",
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Возможные операторы/Депоненты", .sql = "select person_code, short_name from q_deponents",
     .nameEdit = "edPersonName"},
    {.name = "RBChange", .caption = "  Анкета депонента  ", .kind = Frame, .panel = "pnAnket", .order = 10,
     .make = MakeAnketChoiceGroup},
    {.name = "rbAnketType", .caption = "  Тип анкеты  ", .kind = Frame, .panel = "pnAnket", .order = 20,
     .make = MakeAnketKindGroup},
    {.name = "BitBtnAnketa", .kind = Frame, .panel = "pnAnket", .order = 30, .make = MakeAnketButton},
};

// The later versions add nothing of their own: "03_3" leads to "03_2" and on to "03_1", where the
// table, panels and fields are.
const TPageTable kOrder03_1{.id = "03_1", .table = "order03", .panels = kOrder03Panels, .fields = kOrder03Fields};
const TPageTable kOrder03_2{.id = "03_2", .base = "03_1"};
const TPageTable kOrder03_3{.id = "03_3", .base = "03_2"};

// Base tables have to be listed as well, because the description reader is given only this list to
// resolve an identifier.
const TPageTable* const kOrder03Tables[] = {&kOrder03_1, &kOrder03_2, &kOrder03_3};

} // namespace

std::span<const TPageTable* const> Order03PageTables()
{
    return kOrder03Tables;
}

const QStringList& Order03PageIds()
{
    static const QStringList ids{QStringLiteral("03_1"), QStringLiteral("03_2"), QStringLiteral("03_3")};
    return ids;
}

TPageDescription Order03Description(const QString& id)
{
    return ReadPageDescription(Order03PageTables(), id);
}

void RegisterOrder03Pages(TOrderEditorFactory& registry)
{
    for (const QString& id : Order03PageIds())
        registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder03Page>(Order03Description(id)));
}
