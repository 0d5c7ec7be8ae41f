/*
 * Describes the page "653N_1" as constant tables: nested panels, fields with their columns,
 * captions, lookups and places, and one page record that joins them to the table
 * tax_deduction_change_order and a rules object. At registration a description is read from these
 * tables and handed, with the window class, to the editor factory, so the layout is changed here
 * and the behaviour in the window class and its rules. Panels, fields and parents refer to one
 * another by name strings, which the compiler does not check: a renamed panel has to be renamed in
 * the entries that place something in it.
 */
#include "pages/corporate-actions/beneficiary/Order653NPages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653NPage.h"
#include "pages/corporate-actions/beneficiary/Order653NReferencedDocumentsFrame.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Extra columns of the section identifier's lookup. That field carries no statement of its own, so
// the one bound when the deponent changes must return account_code and section_code next to
// section_id and section_id_name.
const PageBuilder::TLookupColumn kIdentifierColumns_Order653NPages[] = {
    {.field = "account_code", .caption = "Номер счета"},
    {.field = "section_code", .caption = "Номер раздела"},
};
// Extra columns when a security is looked up by ISIN. Several securities may share one ISIN, so
// the security's code is shown to tell such rows apart. The field "unserved" is computed by the
// statement: 'Нет' when isactive is 'Y', 'Да' for another value, and also for NULL, which falls to
// the else branch.
const PageBuilder::TLookupColumn kIsinColumns_Order653NPages[] = {
    {.field = "security_c", .caption = "Код КВБ"},
    {.field = "unserved", .caption = "Снята с обслуживания"},
};
// The mirror of the list above, for a lookup by the security's code: here the ISIN is the extra
// column. Both lookups share one statement, so an alias renamed there has to be renamed in both
// lists and in the codeField and nameField of the two fields.
const PageBuilder::TLookupColumn kSecurityColumns_Order653NPages[] = {
    {.field = "isin_code", .caption = "Код ISIN"},
    {.field = "unserved", .caption = "Снята с обслуживания"},
};

// The securities looked up by ISIN or by code, with whether they are still serviced.
constexpr char kSecuritiesSql_Order653NPages[] =
    "select security_c, short_name, isin_code, case when isactive = 'Y' then 'Нет' else 'Да' end unserved "
    "from securities";

// The nesting comes from .parent and the place among neighbours from .order. The two frames are
// declared among the fields but sit in pnMain with orders 30 and 40, so they share one numbering
// with gbOrder (10) and gbAction (20) and come below them. The steps of ten let a row be put in
// between without renumbering the rest.
const TPanelDesc kPanels_Order653NPages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbOrder", .kind = Column, .caption = "Поручение на изменение ранее предоставленного налогового вычета",
     .parent = "pnMain", .order = 10},
    {.name = "pnOrder1", .kind = Row, .parent = "gbOrder", .order = 10},
    {.name = "pnOrder2", .kind = Row, .parent = "gbOrder", .order = 20},
    {.name = "gbAction", .kind = Column, .caption = "Информация о корпоративном действии", .parent = "pnMain",
     .order = 20},
    {.name = "pnAction1", .kind = Row, .parent = "gbAction", .order = 10},
    {.name = "pnAction2", .kind = Row, .parent = "gbAction", .order = 20},
    {.name = "pnAction3", .kind = Row, .parent = "gbAction", .order = 30},
    {.name = "pnAction4", .kind = Row, .parent = "gbAction", .order = 40},
    {.name = "pnAction5", .kind = Row, .parent = "gbAction", .order = 50},
    {.name = "pnAction6", .kind = Row, .parent = "gbAction", .order = 60},
    {.name = "pnAction7", .kind = Row, .parent = "gbAction", .order = 70},
};

// The lookups of the deponent's accounts and sections get their statements
// with the deponent bound when the deponent changes (Order653NPage); so does
// the security code's, narrowed by the ISIN.
const TFieldDesc kFields_Order653NPages[] = {
    {.name = "ceDeponent", .column = "deponent", .caption = "Депонент", .kind = Code, .panel = "pnOrder1",
     .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name", .dialogCaption = "Клиенты КВБ",
     .sql = "select person_code, short_name from q_deponents order by person_code", .notFound = "Депонент не найден",
     .nameEdit = "edDeponentName"},
    {.name = "ceSectionId", .column = "section_id", .caption = "Идентификатор раздела счета депо", .kind = Code,
     .panel = "pnOrder2", .order = 10, .length = 8, .codeField = "section_id", .nameField = "section_id_name",
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .nameEdit = "edSectionIdName",
     .columns = kIdentifierColumns_Order653NPages},
    {.name = "ceAccount", .column = "account", .caption = "Номер счета депо", .kind = Code, .panel = "pnOrder2",
     .order = 20, .length = 12, .codeField = "account_code", .nameField = "account_code",
     .dialogCaption = "Счета депонента", .hideName = true},
    {.name = "ceSection", .column = "section", .caption = "Раздел/субсчет депо", .kind = Code, .panel = "pnOrder2",
     .order = 30, .length = 17, .codeField = "section_code", .nameField = "section_code",
     .dialogCaption = "Разделы депонента", .hideName = true},
    {.name = "ceActionType", .column = "action_type", .caption = "Тип КД", .kind = Code, .panel = "pnAction1",
     .order = 10, .length = 4, .codeField = "code", .nameField = "name", .dialogCaption = "Типы корпоративных действий",
     .codeCaption = "Код КД", .nameEdit = "edActionTypeName", .required = TRequired::Declared},
    {.name = "edCAReference", .column = "reference", .caption = "Референс КД", .panel = "pnAction2", .order = 10,
     .length = 16, .required = TRequired::Declared},
    {.name = "ceIsin", .column = "isin", .caption = "ISIN ценной бумаги", .kind = Code, .panel = "pnAction2",
     .order = 20, .length = 12, .codeField = "isin_code", .nameField = "short_name", .dialogCaption = "Ценные бумаги",
     .sql = kSecuritiesSql_Order653NPages, .codeCaption = "Код ISIN", .hideName = true,
     .columns = kIsinColumns_Order653NPages, .required = TRequired::Declared},
    {.name = "ceSecurityCode", .column = "security_code", .caption = "Код КВБ ценной бумаги ", .kind = Code,
     .panel = "pnAction3", .order = 10, .length = 12, .codeField = "security_c", .nameField = "short_name",
     .dialogCaption = "Ценные бумаги", .sql = kSecuritiesSql_Order653NPages,
     .notFound = "Код ценной бумаги не найден в справочнике", .codeCaption = "Код ценной бумаги",
     .nameEdit = "edSecurityShortName", .columns = kSecurityColumns_Order653NPages},
    // The option number: "001" offered, another typed (three digits or "UNSO"), four characters at most.
    {.name = "cbOptionNumber", .column = "option_number", .caption = "Номер варианта КД", .kind = Combo,
     .panel = "pnAction4", .order = 10, .length = 4, .items = "001", .editable = true,
     .required = TRequired::Declared},
    {.name = "ceOptionType", .column = "option_type", .caption = "Признак варианта КД", .kind = Code,
     .panel = "pnAction4", .order = 20, .length = 4, .codeField = "code", .nameField = "name",
     .dialogCaption = "Признак варианта корпоративного действия", .nameEdit = "edOptionTypeName",
     .required = TRequired::Declared},
    {.name = "edSecQuantity", .column = "securities_quantity", .caption = "Количество ц/б", .panel = "pnAction4",
     .order = 30, .length = 15, .required = TRequired::Declared, .numeric = true},
    {.name = "ceOldBeneficiar", .column = "old_beneficiary_code", .caption = "Код старого бенефициара", .kind = Code,
     .panel = "pnAction5", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Клиенты и инвесторы", .sql = "select person_code, short_name from q_clients order by person_code",
     .notFound = "Депонент не найден", .nameEdit = "edOldBeneficiarName"},
    {.name = "edOldWithholdingTaxRate", .column = "old_withholding_tax_rate",
     .caption = "Старая ставка удерживаемого налога в процентах", .kind = Decimal, .panel = "pnAction5", .order = 20,
     .precision = 13, .scale = 10},
    {.name = "ceNewBeneficiar", .column = "new_beneficiary_code", .caption = "Код  нового бенефициара", .kind = Code,
     .panel = "pnAction6", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Клиенты и инвесторы", .sql = "select person_code, short_name from q_clients order by person_code",
     .notFound = "Депонент не найден", .nameEdit = "edNewBeneficiarName"},
    {.name = "edNewWithholdingTaxRate", .column = "new_withholding_tax_rate",
     .caption = "Новая ставка удерживаемого налога в процентах", .kind = Decimal, .panel = "pnAction6", .order = 30,
     .precision = 13, .scale = 10},
    {.name = "ceCurrency", .column = "withholding_tax_currency", .caption = "Код валюты выплаты", .kind = Code,
     .panel = "pnAction7", .order = 10, .length = 3, .codeField = "currency_code", .nameField = "name",
     .dialogCaption = "Код валюты", .sql = "select currency_code, central_bank_code, name from currencies",
     .notFound = "Валюта не определена", .codeCaption = "Код валюты", .nameCaption = "Наименование валюты",
     .nameEdit = "edCurrencyName"},
    {.name = "IntermediariesFrame", .kind = Frame, .panel = "pnMain", .order = 30,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder653IntermediariesFrame(parent); }, .stretch = true},
    {.name = "ReferencedDocumentsFrame", .kind = Frame, .panel = "pnMain", .order = 40,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder653NReferencedDocumentsFrame(parent); },
     .stretch = true},
};


// Ties the tables above to the database table and the rules. Only the address of the rules object
// is kept, so Order653NPageRules must return an object that lives as long as the program, not a
// temporary. The two rate fields it brings in have precision 13 and scale 10, which leaves three
// digits before the decimal point: 100.0000000000 takes up all 13.
const TPageTable kPage_Order653NPages{.id = "653N_1",
                                      .table = "tax_deduction_change_order",
                                      .tabCaption = "Распоряжение",
                                      .panels = kPanels_Order653NPages,
                                      .fields = kFields_Order653NPages,
                                      .rules = &Order653NPageRules()};

// The list from which a page is picked by its identifier. It has one entry; a second page of this
// family would need its own TPageTable and a pointer to it here.
const TPageTable* const kTables_Order653NPages[] = {&kPage_Order653NPages};

} // namespace

// Makes a separate description at each call and returns it by value; the window's constructor
// takes it by value too, so a window does not share its description with the caller.
TPageDescription Order653NDescription()
{
    // The identifier must equal the .id of a table in the list. The same text is written again in
    // the registration below, so a change of the identifier has to be made in three places.
    return ReadPageDescription(kTables_Order653NPages, QStringLiteral("653N_1"));
}

// Makes the page known to the editor factory. The description is read here, at registration, and
// not when a window is opened, so the tables must be initialised before this is called.
void RegisterOrder653NPages(TOrderEditorFactory& registry)
{
    // Pairs the identifier with the window class. The class named here must have a constructor
    // that takes a description and a parent, and must suit the rules object named in the page
    // table, because the rules work on that class's controls.
    registry.RegisterEditorOnce(QStringLiteral("653N_1"),
                                DescribedPageClass<TfrmOrder653NView1>(Order653NDescription()));
}
