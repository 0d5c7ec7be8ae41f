/*
 * Lays out the "653_1" page as constant tables: nested panels, fields tied to body columns, and
 * the two list frames below them. The parts refer to one another by name: a panel names its
 * parent, a field names its panel, and a code field may name the edit that shows the found name.
 * kPage_Order653Pages joins panels, fields and the rules object, Order653Description turns that
 * table into a description, and RegisterOrder653Pages hands the description to the factory
 * together with the window class TfrmOrder653View1. A renamed panel therefore has to be renamed in
 * each row that refers to it.
 */
#include "pages/corporate-actions/beneficiary/Order653Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Extra columns for the list of SectionIdentCodeEdit, which show the account and the section
// beside each identifier. That field carries no statement of its own, so these names have to agree
// with the columns of the statement the page gives it later.
const PageBuilder::TLookupColumn kIdentifierColumns_Order653Pages[] = {
    {.field = "account_code", .caption = "Номер счета"},
    {.field = "section_code", .caption = "Номер раздела"},
};

// The order value counts among the children of one parent, not over the whole page: pnMain,
// gbRequest and pnRequest1 all have 10 without clashing. The frames in the field table continue
// the sequence of pnMain, so its children come as gbRequest 10, gbAction 20, BeneficiariesFrame 30
// and IntermediariesFrame 40. A new child of pnMain placed between the groups and the lists needs
// a value from 21 to 29.
const TPanelDesc kPanels_Order653Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbRequest", .kind = Column, .caption = "Запрос на раскрытие", .parent = "pnMain", .order = 10},
    {.name = "pnRequest1", .kind = Row, .parent = "gbRequest", .order = 10},
    {.name = "pnRequest2", .kind = Row, .parent = "gbRequest", .order = 20},
    {.name = "pnRequest3", .kind = Row, .parent = "gbRequest", .order = 30},
    {.name = "gbAction", .kind = Column, .caption = "Информация о корпоративном действии", .parent = "pnMain",
     .order = 20},
    {.name = "pnAction1", .kind = Row, .parent = "gbAction", .order = 10},
    {.name = "pnAction2", .kind = Row, .parent = "gbAction", .order = 20},
    {.name = "pnAction3", .kind = Row, .parent = "gbAction", .order = 30},
    {.name = "pnAction4", .kind = Row, .parent = "gbAction", .order = 40},
};

// The lookups of the deponent's accounts and sections get their statements
// with the deponent bound when the deponent changes (Order653Page).
const TFieldDesc kFields_Order653Pages[] = {
    {.name = "OutgoingNumberEdit", .column = "outgoing_number", .caption = "Исходящий № запроса на раскрытие",
     .panel = "pnRequest1", .order = 10, .length = 35, .required = TRequired::Declared},
    {.name = "DeponentCodeEdit", .column = "deponent", .caption = "Депонент", .kind = Code, .panel = "pnRequest1",
     .order = 20, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Код депонента",
     .sql = "select person_code, short_name from q_contrag order by person_code",
     .notFound = "Депонент не найден", .nameEdit = "DeponentNameEdit", .required = TRequired::Declared},
    {.name = "SectionIdentCodeEdit", .column = "section_id", .caption = "Идентификатор раздела", .kind = Code,
     .panel = "pnRequest2", .order = 10, .length = 8, .codeField = "section_id", .nameField = "section_id_name",
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .nameEdit = "SectionIdentNameEdit",
     .hideName = true, .columns = kIdentifierColumns_Order653Pages},
    {.name = "AccountCodeEdit", .column = "account", .caption = "Номер счета депо", .kind = Code,
     .panel = "pnRequest2", .order = 20, .length = 12, .codeField = "account_code", .nameField = "account_code",
     .dialogCaption = "Счета депонента", .hideName = true},
    {.name = "SectionCodeEdit", .column = "section", .caption = "Номер субсчета депо", .kind = Code,
     .panel = "pnRequest2", .order = 30, .length = 17, .codeField = "section_code", .nameField = "section_code",
     .dialogCaption = "Разделы депонента", .hideName = true},
    {.name = "AccountEuroclearEdit", .column = "account_euroclear", .caption = "Номер счета КВБ",
     .panel = "pnRequest3", .order = 10, .length = 35},
    {.name = "TotalQuantityEdit", .column = "total_quantity",
     .caption = "Суммарное количество раскрытых ц/б бумаг в поручении", .kind = Decimal, .panel = "pnRequest3",
     .order = 20, .precision = 18, .scale = 0},
    {.name = "ActionTypeCodeEdit", .column = "action_type", .caption = "Тип КД", .kind = Code, .panel = "pnAction1",
     .order = 10, .length = 4, .codeField = "code", .nameField = "name",
     .dialogCaption = "Типы корпоративных действий", .codeCaption = "Код КД", .nameEdit = "ActionTypeNameEdit"},
    {.name = "ReferenceEdit", .column = "reference", .caption = "Референс КД", .panel = "pnAction2", .order = 10,
     .length = 35},
    {.name = "FixationDateDateEdit", .column = "fixation_date", .caption = "Дата фиксации", .kind = Date,
     .panel = "pnAction2", .order = 20},
    {.name = "SecurityCodeCodeEdit", .column = "security_code", .caption = "Код ценной бумаги", .kind = Code,
     .panel = "pnAction3", .order = 10, .length = 12, .codeField = "security_c", .nameField = "short_name",
     .dialogCaption = "Ценные бумаги", .nameEdit = "SecurityCodeNameEdit"},
    {.name = "IsinEdit", .column = "isin", .caption = "ISIN", .panel = "pnAction3", .order = 20, .length = 12},
    {.name = "OptionNumberEdit", .column = "option_number", .caption = "Номер варианта", .panel = "pnAction4",
     .order = 10, .length = 3},
    {.name = "OptionTypeCodeEdit", .column = "option_type", .caption = "Признак варианта КД", .kind = Code,
     .panel = "pnAction4", .order = 20, .length = 4, .codeField = "code", .nameField = "name",
     .dialogCaption = "Признак варианта корпоративного действия", .nameEdit = "OptionTypeNameEdit"},
    {.name = "BeneficiariesFrame", .kind = Frame, .panel = "pnMain", .order = 30,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder653BeneficiariesFrame(parent); }, .stretch = true},
    {.name = "IntermediariesFrame", .kind = Frame, .panel = "pnMain", .order = 40,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder653IntermediariesFrame(parent); }, .stretch = true},
};

// Order653PageRules() is called while this constant is being initialized, and only the address of
// its result is kept. The rules object must therefore be usable during static initialization,
// whichever source file is initialized first, and must live as long as the table does.
const TPageTable kPage_Order653Pages{.id = "653_1",
                                     .table = "beneficiary_order",
                                     .tabCaption = "Распоряжение",
                                     .panels = kPanels_Order653Pages,
                                     .fields = kFields_Order653Pages,
                                     .rules = &Order653PageRules()};

// ReadPageDescription takes a list of tables with the identifier wanted, so even this single page
// is passed through an array. The array holds pointers, which stay valid because the table has
// static storage.
const TPageTable* const kTables_Order653Pages[] = {&kPage_Order653Pages};

} // namespace

// Reads the tables anew at each call and returns the description by value. Call it once static
// initialization is over, since a call from another file's static initializer could come before
// the table above is filled.
TPageDescription Order653Description()
{
    // The identifier has to equal the id of kPage_Order653Pages.
    return ReadPageDescription(kTables_Order653Pages, QStringLiteral("653_1"));
}

// The description is read here, at registration, and not when a window is opened. It is an
// argument, so it is built on each call of this function, before RegisterEditorOnce gets control.
void RegisterOrder653Pages(TOrderEditorFactory& registry)
{
    // The key repeats the id of the page table; change the two together with the one in
    // Order653Description.
    registry.RegisterEditorOnce(QStringLiteral("653_1"), DescribedPageClass<TfrmOrder653View1>(Order653Description()));
}
