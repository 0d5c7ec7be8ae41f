/*
 * Describes the LEI request page as data and registers it with the order editor factory. Panels
 * name their parent panel and fields name the panel they sit in, so the layout is a tree tied
 * together by these names. ReadPageDescription turns the tables into a description by the page id,
 * and registration pairs that description with the page class that adds the behaviour. The page
 * class finds its controls by the field names given here, so a name changed in the table must be
 * changed there too.
 */
#include "pages/corporate-actions/lei/OrderAC023Pages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/corporate-actions/lei/OrderAC023Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Everything hangs from pnMain: a group box per subject, and rows inside each box. The order
// values count among panels of the same parent, and steps of ten leave room to insert one without
// renumbering.
const TPanelDesc kPanels_OrderAC023Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbRequest", .kind = Column, .caption = "Заявление на верификацию кода LEI", .parent = "pnMain",
     .order = 10},
    {.name = "pnRequest1", .kind = Row, .parent = "gbRequest", .order = 10},
    {.name = "pnRequest2", .kind = Row, .parent = "gbRequest", .order = 20},
    {.name = "pnRequest3", .kind = Row, .parent = "gbRequest", .order = 30},
    {.name = "gbRecipient", .kind = Column, .caption = "Получатель", .parent = "pnMain", .order = 20},
    {.name = "pnRecipient", .kind = Row, .parent = "gbRecipient", .order = 10},
    {.name = "gbDeclarer", .kind = Column, .caption = "Организация заявитель", .parent = "pnMain", .order = 30},
    {.name = "pnDeclarer1", .kind = Row, .parent = "gbDeclarer", .order = 10},
    {.name = "pnDeclarer2", .kind = Row, .parent = "gbDeclarer", .order = 20},
    {.name = "gbContact", .kind = Column, .caption = "Контактная информация", .parent = "pnMain", .order = 40},
    {.name = "pnContact1", .kind = Row, .parent = "gbContact", .order = 10},
    {.name = "pnContact2", .kind = Row, .parent = "gbContact", .order = 20},
    {.name = "pnContact3", .kind = Row, .parent = "gbContact", .order = 30},
};

// Fields without a column, edContrDId and edDeclOrganizationShortName, are read-only and filled by
// the page class. In cbDocType the items and values pair up by position, "ОГРН" with OGRN, and the
// values must stay equal to the kinds RegistrationDocumentOf returns, or the default would match
// no item. The phones' length of 35 is the longest number the phone rule accepts: a plus, 3
// digits, a dash and 30 characters. The recipient edit also takes 35, though CrossCheck accepts
// exactly 12.
const TFieldDesc kFields_OrderAC023Pages[] = {
    {.name = "deCreateDate", .column = "create_date", .caption = "Дата и время создания :", .kind = Date,
     .panel = "pnRequest1", .order = 10, .required = TRequired::Declared},
    {.name = "edContrDId", .caption = "Исходящий номер:", .panel = "pnRequest2", .order = 5, .length = 35,
     .readOnly = true},
    {.name = "edDeclOrganizationName", .column = "decl_organization_name",
     .caption = "Полное фирменное наименование организации заявителя:", .panel = "pnRequest2", .order = 10,
     .length = 350},
    {.name = "edLEICode", .column = "lei_code", .caption = "Код LEI", .panel = "pnRequest3", .order = 10,
     .length = 35, .required = TRequired::Declared},
    {.name = "edRecipient", .column = "recipient", .caption = "Получатель распоряжения:", .kind = Code,
     .panel = "pnRecipient", .order = 10, .length = 35, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Получатель распоряжения", .sql = "select * from q_contrag", .notFound = "Получатель не найден",
     .nameEdit = "edRecipientName", .required = TRequired::Declared},
    {.name = "edDeclOrganizationShortName", .caption = "Краткое наименование организации-заявителя:",
     .panel = "pnDeclarer1", .order = 10, .length = 120, .readOnly = true},
    {.name = "cbDocType", .column = "doc_type", .caption = "Тип документа:", .kind = Combo, .panel = "pnDeclarer2",
     .order = 10, .items = "ОГРН|Номер Гос. регистрации", .values = "OGRN|ARNU"},
    {.name = "edRegistrationNum", .column = "registration_num", .caption = "ОГРН/ Номер Гос. регистрации:",
     .panel = "pnDeclarer2", .order = 20, .length = 35, .required = TRequired::Declared},
    {.name = "edContactFIO", .column = "contact_fio", .caption = "ФИО контактного лица:", .panel = "pnContact1",
     .order = 10, .length = 140},
    {.name = "edContactEMmail", .column = "contact_email", .caption = "Адрес электронной почты:",
     .panel = "pnContact1", .order = 20, .length = 2048},
    {.name = "edContactTel", .column = "contact_tel", .caption = "Номер телефона:", .panel = "pnContact2",
     .order = 10, .length = 35},
    {.name = "edContactMobileTel", .column = "contact_mobile_tel", .caption = "Номер мобильного телефона:",
     .panel = "pnContact2", .order = 20, .length = 35},
    {.name = "edContactFax", .column = "contact_fax", .caption = "Номер факса:", .panel = "pnContact2", .order = 30,
     .length = 35},
    {.name = "edContactAddInfo", .column = "contact_add_info", .caption = "Доп. информация:", .panel = "pnContact3",
     .order = 10, .length = 35},
};

// The rules are taken through a function whose static object is built on first call, so the
// address is valid even though this table is initialised at start, in no fixed order against other
// source files.
const TPageTable kPage_OrderAC023Pages{.id = "AC023_1",
                                       .table = "iso_ident_verification_request",
                                       .panels = kPanels_OrderAC023Pages,
                                       .fields = kFields_OrderAC023Pages,
                                       .rules = &OrderAC023PageRules()};

// Holds pointers to the page tables, so a further page would be added here and then picked by its
// own id.
const TPageTable* const kTables_OrderAC023Pages[] = {&kPage_OrderAC023Pages};

} // namespace

TPageDescription OrderAC023Description()
{
    // The id must equal the one in kPage_OrderAC023Pages, as it is what selects the table.
    return ReadPageDescription(kTables_OrderAC023Pages, QStringLiteral("AC023_1"));
}

void RegisterOrderAC023Pages(TOrderEditorFactory& registry)
{
    // The class named here is the one the rules object casts to; registering the id with another
    // class would break that cast.
    registry.RegisterEditorOnce(QStringLiteral("AC023_1"),
                                DescribedPageClass<TfrmOrderAC023View1>(OrderAC023Description()));
}

void RegisterIdentVerifPages()
{
    // Passes the program's own registry; RegisterOrderAC023Pages takes the registry as an
    // argument, so it can fill a different one as well.
    RegisterOrderAC023Pages(OrderEditorFactoryRegistry());
}
