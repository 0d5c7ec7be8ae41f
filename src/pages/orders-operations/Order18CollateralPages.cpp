/*
 * Describes the creditors' pages as tables of panels and fields and registers a page class for
 * each identifier. A table either stands whole or names a base and states only what differs from
 * it. On registration each table is looked up by its identifier, read into a description and
 * joined to the C++ class that will show it. The control names in the tables are the link to the
 * rest: the rules and the page classes find their controls by these texts, so a name changed here
 * must be changed there too.
 */
#include "pages/orders-operations/Order18CollateralPages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order18BASKCriteriaFrame.h"
#include "pages/orders-operations/Order18CollateralPage.h"
#include "pages/orders-operations/Order18GETSecuritiesFrame.h"
#include "pages/orders-operations/TransferPageParts.h"

#include <utility>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The two columns selected are the ones ORDER18C_PERSON names as its code and name fields. The
// statement has no condition, so it offers every deponent of q_deponents, unlike the selection's
// lookups, which are narrowed to the initiator.
constexpr const char* kPersonsSql_Order18CollateralPages =
    "select PERSON_CODE, SHORT_NAME \nfrom q_deponents\norder by person_code";

// An extra column for the account's lookup dialog. Its field must be among those the lookup's
// statement returns; the selection's rules bind one that selects every column of accounts.
const PageBuilder::TLookupColumn kAccountColumns_Order18CollateralPages[] = {
    {.field = "account_type", .caption = "Тип счёта"},
};
// The same for the section's lookup, whose statement reads every column of sections.
const PageBuilder::TLookupColumn kSectionColumns_Order18CollateralPages[] = {
    {.field = "section_type", .caption = "Тип раздела"},
};

// The field for a person, shared by the basket's owner and the creditor, both kept in deponent_c.
// Name must be a string literal, because the name edit's own name is made by joining adjacent
// literals: "DeponentCodeEdit" gives "DeponentCodeEditName". The field is declared required here,
// so the rules add only the check of its characters.
#define ORDER18C_PERSON(Name, Caption, Panel)                                                                         \
    {.name = Name, .column = "deponent_c", .caption = Caption, .kind = Code, .panel = Panel, .order = 10,             \
     .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Клиенты КВБ",            \
     .sql = kPersonsSql_Order18CollateralPages, .notFound = "Депонент не найден", .nameEdit = Name "Name",          \
     .required = TRequired::Declared}

// --- the basket: 18bask_1, 18bask_2 ---

const TPanelDesc kBasketPanels_Order18CollateralPages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnOwner", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnBasket", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnPublic", .kind = Row, .parent = "pnMain", .order = 30, .hidden = true},
    {.name = "pnCriteria", .kind = Column, .parent = "pnMain", .order = 40},
};
// The flag in the hidden panel stays a field of the page, bound to no_public with the default "N".
// CriteriaFrame has no column, as its rows live in a table of their own; the page class finds the
// frame by this name and opens, saves and closes them. The basket name is not marked required here
// because that depends on the code and is left to the rules.
const TFieldDesc kBasketFields_Order18CollateralPages[] = {
    ORDER18C_PERSON("DeponentCodeEdit", "Владелец корзины", "pnOwner"),
    {.name = "BasketCodeEdit", .column = "basket_code", .caption = "Код корзины", .panel = "pnBasket", .order = 10,
     .length = 12},
    {.name = "BasketNameEdit", .column = "basket_name", .caption = "Наименование корзины", .panel = "pnBasket",
     .order = 20, .length = 30, .stretch = true},
    {.name = "NoPublicCheckBox", .column = "no_public", .caption = "Не публичная", .kind = Check,
     .panel = "pnPublic", .order = 10, .defaultValue = "N"},
    {.name = "CriteriaFrame", .kind = Frame, .panel = "pnCriteria", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder18BASKCriteriaFrame(parent); }, .stretch = true},
};
// The root of the basket pages: the later ones reach its panels, fields and table through their
// base. The rules are held by address, with the flag left unlocked.
const TPageTable kBasket1_Order18CollateralPages{.id = "18bask_1",
                                                 .table = "order18",
                                                 .tabCaption = "Поручение",
                                                 .panels = kBasketPanels_Order18CollateralPages,
                                                 .fields = kBasketFields_Order18CollateralPages,
                                                 .rules = &Order18BasketRules(false)};
// Only the rules differ from 18bask_1; they are the variant that also disables the flag.
const TPageTable kBasket2_Order18CollateralPages{
    .id = "18bask_2", .base = "18bask_1", .rules = &Order18BasketRules(true)};
// 18bask_3: the criteria's price-type priority, which the page's class shows.
const TPageTable kBasket3_Order18CollateralPages{.id = "18bask_3", .base = "18bask_2"};

// --- the creditor's questionnaire: 18car_1, 18car_2 ---

const TPanelDesc kCreditorPanels_Order18CollateralPages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDeponent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnKeepBad", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnThreshold", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnSearch", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnBasketCode", .kind = Row, .parent = "pnMain", .order = 50},
};
// BasketCodeEdit and DeponentCodeEdit bear the same names as on the basket page but belong to
// another page, with other captions and other rules. The threshold's limits beyond its precision
// and scale are checked by those rules.
const TFieldDesc kCreditorFields_Order18CollateralPages[] = {
    ORDER18C_PERSON("DeponentCodeEdit", "Депонент", "pnDeponent"),
    {.name = "KeepBadSecCheckBox", .column = "keep_bad_sec",
     .caption = "Сохранять в сделках исключенные из корзины бумаги", .kind = Check, .panel = "pnKeepBad",
     .order = 10, .defaultValue = "N"},
    {.name = "ThresholdEdit", .column = "threshold", .caption = "Трешхолд", .kind = Decimal, .panel = "pnThreshold",
     .order = 10, .precision = 10, .scale = 5},
    {.name = "SearchSecCheckBox", .column = "search_sec",
     .caption = "Поиск заменяемых бумаг в сделках с конечными кредиторами", .kind = Check, .panel = "pnSearch",
     .order = 10, .defaultValue = "N"},
    {.name = "BasketCodeEdit", .column = "basket_code", .caption = "Код корзины ценных бумаг по умолчанию",
     .panel = "pnBasketCode", .order = 10, .length = 12},
};
// The whole questionnaire, and the base that 18car_2 alters.
const TPageTable kCreditor1_Order18CollateralPages{.id = "18car_1",
                                                   .table = "order18",
                                                   .tabCaption = "Поручение",
                                                   .panels = kCreditorPanels_Order18CollateralPages,
                                                   .fields = kCreditorFields_Order18CollateralPages,
                                                   .rules = &Order18CreditorRules()};
// 18car_2: the switch of the excluded securities hidden, the fields below it moved up.
const TDescChange kCreditor2Changes_Order18CollateralPages[] = {
    {.kind = TChangeKind::Hide, .name = "pnKeepBad"},
};
// The rules are not named, so they come from 18car_1 with the rest. The change names the panel and
// not the checkbox in it, so the checkbox's own entry is left unaltered in the base.
const TPageTable kCreditor2_Order18CollateralPages{
    .id = "18car_2", .base = "18car_1", .changes = kCreditor2Changes_Order18CollateralPages};

// --- the selection of securities: 18get_1 ---

const TPanelDesc kSelectionPanels_Order18CollateralPages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbSection", .kind = Group, .caption = "Раздел / субсчёт подбора", .parent = "pnMain", .order = 10},
    {.name = "pnSum", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnSecurities", .kind = Column, .parent = "pnMain", .order = 30},
};
// The three code fields give no statement: the rules bind one at run time, since it depends on the
// initiator and, for the section, on the account. The code and name fields named here must
// therefore be columns of those statements, such as section_id_name, which is computed there. The
// lengths are repeated in the rules' length checks. SecuritiesFrame has no column, because the
// page class keeps its rows.
const TFieldDesc kSelectionFields_Order18CollateralPages[] = {
    {.name = "SectionIdentCodeEdit", .column = "section_id", .caption = "Идентификатор раздела счёта депо",
     .kind = Code, .panel = "gbSection", .order = 10, .length = 8, .codeField = "section_id",
     .nameField = "section_id_name", .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор",
     .nameEdit = "SectionIdentCodeEditName", .hideName = true, .columns = kTransferIdentifierColumns,
     .numeric = true},
    {.name = "AccountCodeEdit", .column = "dep_acc_c", .caption = "Счет депо подбора", .kind = Code,
     .panel = "gbSection", .order = 20, .length = 12, .codeField = "account_code", .dialogCaption = "Счета депонента",
     .codeCaption = "Счёт", .columns = kAccountColumns_Order18CollateralPages},
    {.name = "SectionCodeEdit", .column = "sec_c", .caption = "Код раздела / субсчет подбора", .kind = Code,
     .panel = "gbSection", .order = 30, .length = 17, .codeField = "section_code", .dialogCaption = "Разделы",
     .codeCaption = "Раздел счёта", .columns = kSectionColumns_Order18CollateralPages},
    {.name = "SumRequiredEdit", .column = "sum_required", .caption = "Сумма к подбору", .kind = Decimal,
     .panel = "pnSum", .order = 10, .precision = 15, .scale = 2},
    {.name = "SecuritiesFrame", .kind = Frame, .panel = "pnSecurities", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder18GETSecuritiesFrame(parent); }, .stretch = true},
};
// It stands alone, without a base, and takes the order18 table like the basket and the
// questionnaire.
const TPageTable kSelection1_Order18CollateralPages{.id = "18get_1",
                                                    .table = "order18",
                                                    .tabCaption = "Поручение",
                                                    .panels = kSelectionPanels_Order18CollateralPages,
                                                    .fields = kSelectionFields_Order18CollateralPages,
                                                    .rules = &Order18SelectionRules()};

#undef ORDER18C_PERSON

// The list that descriptions are looked up in. A base is named only by its identifier, so it must
// be listed here as well as the pages built on it. Reading 18bask_3, for example, leads to
// 18bask_2 for the locking rules and from there to 18bask_1 for the panels and fields.
const TPageTable* const kTables_Order18CollateralPages[] = {
    &kBasket1_Order18CollateralPages,   &kBasket2_Order18CollateralPages,  &kBasket3_Order18CollateralPages,  &kCreditor1_Order18CollateralPages,
    &kCreditor2_Order18CollateralPages, &kSelection1_Order18CollateralPages};

// The identifier chooses the description and Page the class, and nothing in the types ties them
// together, so the caller must pair them rightly. TfrmOrder18GETView1 given a basket's
// description, for example, would look for SecuritiesFrame where there is only CriteriaFrame, and
// would have no rows.
template <class Page>
TOrderViewClass PageClass_Order18CollateralPages(const char* id)
{
    return DescribedPageClass<Page>(Order18CollateralDescription(QString::fromLatin1(id)));
}

} // namespace

TPageDescription Order18CollateralDescription(const QString& id)
{
    return ReadPageDescription(kTables_Order18CollateralPages, id);
}

void RegisterOrder18CollateralPages(TOrderEditorFactory& registry)
{
    // Each description is read while this array is being built, before the first registration. An
    // exception thrown while reading one would therefore leave the registry as it was. The
    // identifier appears twice in a row of the array, once as the registered key and once to
    // choose the description, and the two must agree.
    const std::pair<const char*, TOrderViewClass> pages[] = {
        {"18bask_1", PageClass_Order18CollateralPages<TfrmOrder18BASKView1>("18bask_1")},
        {"18bask_2", PageClass_Order18CollateralPages<TfrmOrder18BASKView2>("18bask_2")},
        {"18car_1", PageClass_Order18CollateralPages<TfrmOrder18CARView1>("18car_1")},
        {"18car_2", PageClass_Order18CollateralPages<TfrmOrder18CARView2>("18car_2")},
        {"18get_1", PageClass_Order18CollateralPages<TfrmOrder18GETView1>("18get_1")},
        {"18bask_3", PageClass_Order18CollateralPages<TfrmOrder18BASKView3>("18bask_3")},
    };
    // The identifiers differ from one another, so the order of the array has no effect on the
    // result.
    for (const auto& [id, page] : pages)
        registry.RegisterEditorOnce(QString::fromLatin1(id), page);
}
