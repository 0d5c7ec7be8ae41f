/*
 * Describes three document pages as constant data, two owner-list orders and a notice of consent,
 * and registers them with the editor factory. Each page is built up from a panel array, a field
 * array and a page table that joins them to a database table and a rules object. Fields refer to
 * panels, and panels to parent panels, by name strings, which the compiler doesn't check. On
 * registration, an id is looked up among the page tables, the description read from the match is
 * paired with a view class, and the pair is stored under the same id. The tables have internal
 * linkage, so other code reaches them only through the two functions at the end.
 */
#include "pages/corporate-actions/ownerlists/OwnerListOrderPages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "ownerlists/editor/OlSummary.h"
#include "pages/corporate-actions/ownerlists/AsAdvicePage.h"
#include "pages/corporate-actions/ownerlists/Order62Page.h"
#include "pages/corporate-actions/ownerlists/Order63Page.h"

#include <QPushButton>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The corporate actions' lookup dialog, as every page of them shows it.
const PageBuilder::TLookupColumn kCorpActionLookupColumns[] = {
    {"reference", "Референс КД", -15},
    {"corp_action_code", "Код типа КД", -10},
    {"display_value", "Название типа КД", -30},
    {"fixing_dat", "Дата фиксации списка", -15},
    {"issuer_nam", "Эмитент / Управляющая компания", -30},
};
// Differs from the list above only in its second column: r_d_code stands in for corp_action_code.
// The notice's edReferenceKD takes its name from r_d_code, so the two lists can't be merged
// without changing that field.
const PageBuilder::TLookupColumn kAsAdviceColumns[] = {
    {"reference", "Референс КД", -15},
    {"r_d_code", "Тип списка", -10},
    {"display_value", "Название типа КД", -30},
    {"fixing_dat", "Дата фиксации списка", -15},
    {"issuer_nam", "Эмитент / Управляющая компания", -30},
};
// Used by the account field of both orders, edDepoAcc1 and edDepoAcc. Both read account_code as
// the code and short_name as the name, so renaming either key here means changing both fields as
// well.
const PageBuilder::TLookupColumn kAccountColumns[] = {
    {"account_code", "Номер счета", -35},
    {"description", "Наименование счета", -35},
    {"short_name", "Наименование владельца счета", -35},
};
// For edAndwNum, which puts doc_num into the order as the notification number. c_t_code is that
// field's name, but hideName is set there, so the type is seen in this list rather than beside the
// number.
const PageBuilder::TLookupColumn kAdviceColumns[] = {
    {"doc_num", "Рег.№", -40},
    {"doc_date", "Дата увед.", -30},
    {"c_t_code", "Тип увед.", -30},
};
// The query in edCurrency also selects central_bank_code, which has no column here. A column added
// to this list needs its key in that select.
const PageBuilder::TLookupColumn kCurrencyColumns[] = {
    {"currency_code", "Код валюты", -30},
    {"name", "Наименование валюты", -70},
};

// --- order 62 ---

const TPanelDesc kPanels62[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnPurpose", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnReference", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnIssuer", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnType", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnDates", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnListType", .kind = Row, .parent = "pnMain", .order = 60},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 70},
    {.name = "gbAnswer", .kind = Group, .caption = "В ответ на уведомление", .parent = "pnMain", .order = 80},
    {.name = "pnList", .kind = Row, .parent = "pnMain", .order = 90},
    {.name = "lbRestDisclosure", .kind = Caption, .caption = "Раскрытие остатка", .order = 20},
};

// Each .panel must match a name in kPanels62, and .order ranks a field among its neighbours: in
// pnReference the reference has 10 and the currency 20. The dictionary queries group by kvb_code
// and take min(display_value), so a code stored with several texts still gives one row. The
// default NEWM is one of the two codes the first query lets through, so narrowing that filter
// means checking the default too. edEndDate names no column, so it isn't bound to a field of
// ol_order62. frmOlSummary names no panel; its order 30 follows pnMain at 10 and the
// lbRestDisclosure caption at 20.
const TFieldDesc kFields62[] = {
    {.name = "edDestination", .column = "message_function", .caption = "Назначение", .kind = Code,
     .panel = "pnPurpose", .order = 10, .length = 4, .nameField = "display_value",
     .dialogCaption = "Назначение предоставляемой информации",
     .sql = "select kvb_code as code, min(display_value) as display_value from v_partad_dicts "
            "where partad_dict_id = 'MESF' and kvb_code in ('AMND', 'NEWM') group by kvb_code",
     .notFound = "Назначение не определено", .nameEdit = "edDestinationName", .required = TRequired::Declared,
     .defaultValue = "NEWM"},
    {.name = "edReferenceKD", .column = "corporate_action_reference_kvb", .caption = "Референс КД КВБ", .kind = Code,
     .panel = "pnReference", .order = 10, .length = 12, .codeField = "reference", .nameField = "issuer_nam",
     .dialogCaption = "Список КД", .keepCase = true, .hideName = true, .columns = kCorpActionLookupColumns,
     .required = TRequired::Declared},
    {.name = "edCurrency", .column = "currency_code", .caption = "Валюта", .kind = Code, .panel = "pnReference",
     .order = 20, .length = 4, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюты",
     .sql = "select currency_code, central_bank_code, name from currencies", .notFound = "Валюта не определена",
     .nameEdit = "edCurrencyName", .columns = kCurrencyColumns},
    {.name = "edIssuerCode", .column = "issuer_code", .caption = "Эмитент/Управляющая компания", .panel = "pnIssuer",
     .order = 10, .length = 12},
    {.name = "edIsuerName", .column = "issuer_name", .caption = " ", .panel = "pnIssuer", .order = 20, .length = 120,
     .stretch = true},
    {.name = "edTypeKD", .column = "corporate_action_code", .caption = "Тип корпоративного действия", .kind = Code,
     .panel = "pnType", .order = 10, .length = 4, .dialogCaption = "Типы корпоративных действий",
     .nameEdit = "edTypeKDName", .required = TRequired::Declared},
    {.name = "edFIX_DATE", .column = "record_date", .caption = "Дата фиксации списка", .kind = Date,
     .panel = "pnDates", .order = 10, .required = TRequired::Declared},
    {.name = "edEndDate", .caption = "Прием распоряжений до", .panel = "pnDates", .order = 20, .length = 20},
    {.name = "edListType", .column = "information_indicator", .caption = "Тип списка", .kind = Code,
     .panel = "pnListType", .order = 10, .length = 12, .nameField = "display_value", .dialogCaption = "Типы списков",
     .sql = "select kvb_code as code, min(display_value) as display_value from v_partad_dicts "
            "where partad_dict_id = 'INFR' group by kvb_code",
     .notFound = "Тип не определен", .nameEdit = "edListTypeName", .required = TRequired::Declared},
    {.name = "edDepoAcc1", .column = "account_code", .caption = "Счет депо", .kind = Code, .panel = "pnAccount",
     .order = 10, .length = 12, .codeField = "account_code", .nameField = "short_name",
     .dialogCaption = "Счета депонента", .columns = kAccountColumns, .required = TRequired::Declared},
    {.name = "edDepoSectionCode", .column = "section_code", .caption = "Субсчет счета депо", .kind = Code,
     .panel = "pnAccount", .order = 20, .length = 17, .codeField = "section_code", .nameField = "section_code",
     .dialogCaption = "Субсчета счета депо", .hideName = true},
    {.name = "edAndwNum", .column = "out_doc_num", .caption = "Номер", .kind = Code, .panel = "gbAnswer", .order = 10,
     .length = 12, .codeField = "doc_num", .nameField = "c_t_code", .dialogCaption = "Список уведомлений по КД",
     .keepCase = true, .hideName = true, .columns = kAdviceColumns, .required = TRequired::Declared,
     .checkCaption = "В ответ на уведомление / Номер"},
    {.name = "edOutDocDate", .column = "out_doc_date", .caption = "Дата", .kind = Date, .panel = "gbAnswer",
     .order = 20},
    {.name = "btShowRegisterList", .kind = Frame, .panel = "pnList", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new QPushButton(QStringLiteral("Список / изменения"), parent); }},
    // The rests of the owner list per security, under the order's header.
    {.name = "frmOlSummary", .kind = Frame, .order = 30,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmOlSummary(parent); }, .stretch = true},
};

// The id must equal the string used at registration, since the lookup goes by it. Only the address
// of the rules is stored, so Order62PageRules() has to return a reference to an object that
// outlives this table, not a temporary or a local.
const TPageTable kPage62{.id = "62_01",
                         .table = "ol_order62",
                         .tabCaption = "Распоряжение",
                         .panels = kPanels62,
                         .fields = kFields62,
                         .rules = &Order62PageRules()};

// --- order 63 ---

const TPanelDesc kPanels63[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnReference", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnIssuer", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnSecurity", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnDate", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnType", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 60},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 70},
};

// Some control names repeat those of order 62, but the bindings differ: edReferenceKD writes to
// reference here and to corporate_action_reference_kvb there, so entries can't be copied across
// unchanged. edSECURITY_C reads security_c from the view and keeps it in security_code; as its
// query is select *, the view itself must supply security_c and short_name. edTypeKD carries its
// own dictionary query, while its namesake in order 62 has none. edDepoAcc sets exactLength
// besides length, which edDepoAcc1 doesn't.
const TFieldDesc kFields63[] = {
    {.name = "edReferenceKD", .column = "reference", .caption = "Референс КД КВБ", .kind = Code,
     .panel = "pnReference", .order = 10, .length = 12, .codeField = "reference", .nameField = "issuer_nam",
     .dialogCaption = "Список КД", .keepCase = true, .hideName = true, .columns = kCorpActionLookupColumns,
     .required = TRequired::Declared},
    {.name = "edISSUER_COD", .column = "issuer_code", .caption = "Эмитент/Управляющая компания", .panel = "pnIssuer",
     .order = 10, .length = 12},
    {.name = "edISSUER_NAM", .column = "issuer_name", .caption = " ", .panel = "pnIssuer", .order = 20, .length = 254,
     .stretch = true},
    {.name = "edSECURITY_C", .column = "security_code", .caption = "Код ценной бумаги", .kind = Code,
     .panel = "pnSecurity", .order = 10, .length = 12, .codeField = "security_c", .nameField = "short_name",
     .dialogCaption = "Ценные бумаги", .sql = "select * from v_kvb_securities",
     .notFound = "Значение в справочнике не найдено", .nameEdit = "edSECURITY_CName"},
    {.name = "edFIX_DATE", .column = "fixing_date", .caption = "Дата фиксации списка", .kind = Date, .panel = "pnDate",
     .order = 10, .required = TRequired::Declared},
    {.name = "edTypeKD", .column = "corp_type_code", .caption = "Тип корпоративного действия", .kind = Code,
     .panel = "pnType", .order = 10, .length = 4, .nameField = "display_value",
     .dialogCaption = "Типы корпоративных действий",
     .sql = "select kvb_code as code, min(display_value) as display_value from v_partad_dicts "
            "where partad_dict_id = 'EVNT' group by kvb_code",
     .nameEdit = "edTypeKDCaption", .required = TRequired::Declared},
    {.name = "edDepoAcc", .column = "depo_acc_code", .caption = "Номер счета депо", .kind = Code, .panel = "pnAccount",
     .order = 10, .length = 12, .codeField = "account_code", .nameField = "short_name",
     .dialogCaption = "Счета депонента", .columns = kAccountColumns, .required = TRequired::Declared,
     .exactLength = 12},
    {.name = "edDepoSectionCode", .column = "section_code", .caption = "Субсчет счета депо", .kind = Code,
     .panel = "pnAccount", .order = 20, .length = 17, .codeField = "section_code", .nameField = "section_code",
     .dialogCaption = "Субсчета счета депо", .hideName = true},
    {.name = "EDBASEON", .column = "base_on", .caption = "Основание", .panel = "pnBase", .order = 10, .length = 254,
     .stretch = true},
};

// The table name has no ol_ prefix, unlike that of order 62. Both orders share one tab caption, so
// the id is what tells the two pages apart.
const TPageTable kPage63{.id = "63_01",
                         .table = "order63",
                         .tabCaption = "Распоряжение",
                         .panels = kPanels63,
                         .fields = kFields63,
                         .rules = &Order63PageRules()};

// --- the notice of consent ---

const TPanelDesc kPanelsAsAdvice[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnReference", .kind = Row, .parent = "pnMain", .order = 10},
};

// The name part is shown here, in edListType, whereas the orders hide it for their reference
// field. It receives r_d_code, so choosing a corporate action also shows its list type. The field
// is marked Painted, not Declared as the required fields of the orders are.
const TFieldDesc kFieldsAsAdvice[] = {
    {.name = "edReferenceKD", .column = "reference", .caption = "Референс КД КВБ", .kind = Code,
     .panel = "pnReference", .order = 10, .length = 12, .codeField = "reference", .nameField = "r_d_code",
     .dialogCaption = "Список КД", .nameEdit = "edListType", .keepCase = true, .columns = kAsAdviceColumns,
     .required = TRequired::Painted},
};

// Joined to its own view class at registration like the orders, although its id is a word and not
// a number pair; the spelling and case must be the same in all three places.
const TPageTable kPageAsAdvice{.id = "AsAdvice",
                               .table = "as_advice",
                               .tabCaption = "Уведомление",
                               .panels = kPanelsAsAdvice,
                               .fields = kFieldsAsAdvice,
                               .rules = &AsAdvicePageRules()};

// The set searched by id. A new page needs its pointer here as well as a registration below, and
// its id must be unique among these entries. The pointers stay valid for the whole run because the
// tables have static storage.
const TPageTable* const kTables_OwnerListOrderPages[] = {&kPage62, &kPage63, &kPageAsAdvice};

} // namespace

// Passes the whole set with the id to ReadPageDescription, so "63_01" leads to kPage63 and its
// panels, fields and rules. The description is returned by value, and the caller holds an object
// of its own.
TPageDescription OwnerListOrderDescription(const QString& id)
{
    return ReadPageDescription(kTables_OwnerListOrderPages, id);
}

// Descriptions are built here, at registration, not when a page is opened. Arguments are evaluated
// before the call, so each description is read even if its id is already in the registry. The page
// tables call functions in their initialisers and may be filled in at program start, so call this
// after static initialisation, not from another file's global object.
void RegisterOwnerListOrderPages(TOrderEditorFactory& registry)
{
    // The id is written twice, as the registry key and as the lookup key. If they differed, the
    // code would still compile, but the view would be given another page's fields. The view class
    // must also fit the rules in the table: TfrmOrder62View goes with Order62PageRules.
    registry.RegisterEditorOnce(QStringLiteral("62_01"),
                                DescribedPageClass<TfrmOrder62View>(OwnerListOrderDescription(QStringLiteral("62_01"))));
    registry.RegisterEditorOnce(QStringLiteral("63_01"),
                                DescribedPageClass<TfrmOrder63View>(OwnerListOrderDescription(QStringLiteral("63_01"))));
    registry.RegisterEditorOnce(QStringLiteral("AsAdvice"),
                                DescribedPageClass<TfrmAsAdviceView>(OwnerListOrderDescription(QStringLiteral("AsAdvice"))));
}
