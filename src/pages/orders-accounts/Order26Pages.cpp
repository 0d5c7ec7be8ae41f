/*
 * Describes the page "26_1" as constant tables and registers it with the editor factory. Panels
 * and fields refer to each other by name, so a field's panel string must equal a name in the panel
 * table, and kPage ties both tables to the rules object. Registration reads that table into a page
 * description and hands it to TOrder26View1Frame. The source and target sides come from one macro,
 * so a change to it reaches both of them.
 */
#include "pages/orders-accounts/Order26Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order26Page.h"
#include "pages/orders-accounts/Order26SecuritiesFrame.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Serves both depositor fields. Its two columns are the ones those fields name as codeField and
// nameField, so a column renamed here must be renamed there too.
constexpr const char* kDepositorsSql_Order26Pages = "select person_code, short_name from q_contrag";

// Extra columns for the identifier lookup, so one identifier can be told from another by its
// account and section. The identifier, account and section fields have no .sql in the table,
// because their lookups depend on the depositor and are set by the page class.
const PageBuilder::TLookupColumn kIdentifierColumns_Order26Pages[] = {
    {.field = "account_code", .caption = "Номер счета"},
    {.field = "section_code", .caption = "Номер раздела"},
};

// Every panel but the root hangs under pnMain. The orders run from 10 to 100 in steps of ten,
// which leaves room to insert a row without renumbering, and the securities frame, placed directly
// in pnMain, takes 110 to follow them.
const TPanelDesc kOrder26Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "lbSource", .kind = Caption, .caption = "Со счёта депо", .parent = "pnMain", .order = 10},
    {.name = "pnSource1", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnSource2", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "lbTarget", .kind = Caption, .caption = "На счёт депо", .parent = "pnMain", .order = 40},
    {.name = "pnTarget1", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnTarget2", .kind = Row, .parent = "pnMain", .order = 60},
    {.name = "lbBase", .kind = Caption, .caption = "Документы основания", .parent = "pnMain", .order = 70},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 80},
    {.name = "pnDeal", .kind = Row, .parent = "pnMain", .order = 90},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 100},
};

// The depositor, section identifier, account and section of one side.
#define ORDER26_SIDE(Depositor, depositorColumn, Identifier, identifierColumn, Account, accountColumn, Section,       \
                     sectionColumn, row1, row2)                                                                       \
    {.name = #Depositor "_code", .column = depositorColumn, .caption = "Депонент", .kind = Code, .panel = row1,        \
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",                                \
     .dialogCaption = "Код депонента", .sql = kDepositorsSql_Order26Pages, .notFound = "Депонент не найден",                       \
     .nameEdit = #Depositor "_name", .required = TRequired::Declared},                                                \
        {.name = #Identifier "CodeEdit", .column = identifierColumn, .caption = "Идентификатор раздела",               \
         .kind = Code, .panel = row1, .order = 20, .length = 8, .codeField = "section_id",                            \
         .nameField = "section_id_name", .dialogCaption = "Идентификаторы разделов",                                  \
         .codeCaption = "Идентификатор", .nameEdit = #Identifier "Edit", .hideName = true,                            \
         .columns = kIdentifierColumns_Order26Pages},                                                                               \
        {.name = #Account, .column = accountColumn, .caption = "Счет депо", .kind = Code, .panel = row2, .order = 10, \
         .length = 12, .codeField = "ACCOUNT_CODE", .dialogCaption = "Счета депонента"},                              \
        {.name = #Section, .column = sectionColumn, .caption = "Раздел счета депо", .kind = Code, .panel = row2,      \
         .order = 20, .length = 17, .codeField = "SECTION_CODE", .dialogCaption = "Разделы депонента"}

// The macro turns its arguments into control names with #: edDeponent1 gives "edDeponent1_code"
// and "edDeponent1_name", SectionIdent gives "SectionIdentCodeEdit" and "SectionIdentEdit". The
// code edits' names match the pointers in TOrder26View1Frame, so rename both together.
// frmSecurities has no column, since its lines are rows of their own and not a value of the order;
// its lambda passes the parent on, which makes the parent the owner of the frame.
const TFieldDesc kOrder26Fields[] = {
    ORDER26_SIDE(edDeponent1, "deponent_c", SectionIdent, "section_id", edAccount1, "dep_acc_c", edSection1, "sec_c",
                 "pnSource1", "pnSource2"),
    ORDER26_SIDE(edDeponent2, "corr_code", CorSectionIdent, "corr_sec_id", edAccount2, "corr_acc_c", edSection2,
                 "corr_sec_c", "pnTarget1", "pnTarget2"),
    {.name = "edBase", .column = "based_on", .caption = "Наименование документа", .kind = Code, .panel = "pnBase",
     .order = 10, .span = 2, .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = "select BASE\nfrom bases", .keepCase = true},
    {.name = "edBaseNumber", .column = "based_numb", .caption = "Номер документа", .panel = "pnBase", .order = 20,
     .length = 25},
    {.name = "edBaseDate", .column = "based_date", .caption = "Дата документа", .kind = Date, .panel = "pnBase",
     .order = 30},
    {.name = "edDealReference", .column = "deal_reference", .caption = "Референс", .panel = "pnDeal", .order = 10,
     .length = 16, .required = TRequired::Declared},
    {.name = "edDateDeal", .column = "date_deal", .caption = "Дата сделки", .kind = Date, .panel = "pnDeal",
     .order = 20, .required = TRequired::Declared},
    {.name = "edAddInfo", .column = "add_info", .caption = "Дополнительная\nинформация", .panel = "pnAddInfo",
     .order = 10, .length = 254, .stretch = true},
    {.name = "frmSecurities", .kind = Frame, .panel = "pnMain", .order = 110,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder26SecuritiesFrame(parent); }, .stretch = true},
};
#undef ORDER26_SIDE

// The rules function is called while this constant is initialised, and only the address of its
// result is kept. The object it returns must therefore be usable at that moment and live as long
// as the table.
const TPageTable kPage{.id = "26_1",
                       .table = "order26",
                       .tabCaption = "Поручение",
                       .panels = kOrder26Panels,
                       .fields = kOrder26Fields,
                       .rules = &Order26PageRules()};

const TPageTable* const kTables_Order26Pages[] = {&kPage};

} // namespace

TPageDescription Order26Description()
{
    // The identifier passed here must equal kPage.id, and the description is read anew on each
    // call.
    return ReadPageDescription(kTables_Order26Pages, QStringLiteral("26_1"));
}

void RegisterOrder26Pages(TOrderEditorFactory& registry)
{
    // The description is an argument, so it is built before RegisterEditorOnce decides whether the
    // identifier is taken. It is read at registration, not when a page is opened.
    registry.RegisterEditorOnce(QStringLiteral("26_1"), DescribedPageClass<TOrder26View1Frame>(Order26Description()));
}
