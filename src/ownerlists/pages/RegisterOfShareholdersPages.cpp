/*
 * Describes the two manual-entry pages as data and registers them with the editor factory. Tables
 * of panels and fields make up the first page, and the second names the first as its base and
 * lists what it removes and adds. RegisterOfShareholdersDescription turns an id into a finished
 * description, which RegisterOwnerListPages pairs with the page class that runs it. Control names
 * are the link between the two sides: the page class and its events find controls by these
 * strings, so a name changed here must be changed there too.
 */
#include "ownerlists/pages/RegisterOfShareholdersPages.h"

#include "editing/frames/PgAuthorizationDoc2.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "ownerlists/pages/RegisterOfShareholdersPage.h"

#include <QPushButton>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Order numbers count within one parent: the four rows inside pnlRegisterOfShareholders run from
// 10 to 40 independently of the top-level panels. The gaps leave room for additions, as when the
// second page puts pnlPif at 15, between its issuer group at 10 and the account holder at 20.
const TPanelDesc kPanels[] = {
    {.name = "pnlIssuer", .kind = Group, .caption = "Эмитент", .order = 10},
    {.name = "pnlAccountHolder", .kind = Column, .order = 20},
    {.name = "pnlRegisterOfShareholders", .kind = Column, .order = 30},
    {.name = "pnRecordDate", .kind = Row, .parent = "pnlRegisterOfShareholders", .order = 10},
    {.name = "pnCorporateAction", .kind = Row, .parent = "pnlRegisterOfShareholders", .order = 20},
    {.name = "pnMessageFunction", .kind = Row, .parent = "pnlRegisterOfShareholders", .order = 30},
    {.name = "pnInformationIndicator", .kind = Row, .parent = "pnlRegisterOfShareholders", .order = 40},
    {.name = "pnlLink", .kind = Row, .order = 50},
    {.name = "gbLinked", .kind = Group, .caption = "  Связанные сообщения", .order = 60},
    {.name = "pnlShowRegisterList", .kind = Row, .order = 70},
};

// A field with a column is bound to that column of the body row; the account holder frame and the
// button have none and are built by their make functions. The dictionaries of
// ceCorporateActionCode and ceInformationIndicator are not given here, as OpenFrames sets them up,
// and the issuer's lookup is set when its control is entered. The message function carries its own
// query, which limits the choice to three codes. The linked numbers are not marked required,
// because SyntaxCheck judges them as a pair. Designated initializers must follow the order in
// which the members are declared.
const TFieldDesc kFields[] = {
    {.name = "ceIssCode", .column = "issuer_code", .caption = "Код", .kind = Code, .panel = "pnlIssuer", .order = 10,
     .length = 254, .codeField = "fcsm_code", .nameField = "short_name", .dialogCaption = "Эмитенты",
     .required = TRequired::Declared, .checkCaption = "Код эмитента"},
    {.name = "edIssueName", .column = "issuer_name", .caption = "Наименование", .panel = "pnlIssuer", .order = 20,
     .length = 254, .stretch = true, .required = TRequired::Declared, .checkCaption = "Наименование эмитента"},
    {.name = "frmAccountHolderInfo", .kind = Frame, .panel = "pnlAccountHolder", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmPg_AuthorizationDoc2(parent); }},
    {.name = "edRecordDate", .column = "record_date",
     .caption = "Дата, на окончание операционного дня которой составлены данные", .kind = Date,
     .panel = "pnRecordDate", .order = 10, .required = TRequired::Declared,
     .checkCaption = "Дата, на окончание операционного дня, которой составлены данные"},
    {.name = "ceCorporateActionCode", .column = "corporate_action_code", .caption = "Вид корпоративного действия",
     .kind = Code, .panel = "pnCorporateAction", .order = 10, .length = 12,
     .dialogCaption = "Типы корпоративных действий", .nameEdit = "edCorporateActionCodeName",
     .required = TRequired::Declared},
    {.name = "ceMessageFunction", .column = "message_function", .caption = "Назначение", .kind = Code,
     .panel = "pnMessageFunction", .order = 10, .length = 4, .nameField = "display_value",
     .dialogCaption = "Назначение предоставляемой информации",
     .sql = "select kvb_code as code, display_value\r\nfrom v_partad_dicts\r\n"
            "where partad_dict_id='MESF' and kvb_code in ('AMND', 'NEWM', 'REPL')",
     .nameEdit = "edMessageFunctionName", .required = TRequired::Declared},
    {.name = "ceInformationIndicator", .column = "information_indicator", .caption = "Тип списка", .kind = Code,
     .panel = "pnInformationIndicator", .order = 10, .length = 12, .dialogCaption = "Тип списка",
     .nameEdit = "edInformationIndicatorName", .required = TRequired::Declared},
    {.name = "edOutDocNum", .column = "out_doc_num", .caption = "Исходящий номер\nдокумента", .panel = "pnlLink",
     .order = 10, .length = 254, .stretch = true, .required = TRequired::Declared,
     .checkCaption = "Исходящий номер документа"},
    {.name = "edInDocNum", .column = "in_doc_num", .caption = "Входящий номер\nполученного документа",
     .panel = "pnlLink", .order = 20, .length = 254, .stretch = true, .required = TRequired::Declared,
     .checkCaption = "Входящий номер полученного документа"},
    {.name = "edLinkedInDocNum", .column = "linked_in_doc_num", .caption = "Входящий номер\nполученного документа",
     .panel = "gbLinked", .order = 10, .length = 254, .stretch = true},
    {.name = "edLinkedOutDocNum", .column = "linked_out_doc_num", .caption = "Исходящий номер\nсвязанного документа",
     .panel = "gbLinked", .order = 20, .length = 254, .stretch = true},
    {.name = "btShowRegisterList", .kind = Frame, .panel = "pnlShowRegisterList", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new QPushButton(QStringLiteral("Список / изменения"), parent); }},
};

// The rules object is created inside its function on first call, so its address can be taken here
// whatever order the program's static objects are initialised in.
const TPageTable kPage{.id = "pg_RegisterOfShareholders",
                       .table = "pg_register_of_shareholders",
                       .tabCaption = "Ввод списка вручную",
                       .panels = kPanels,
                       .fields = kFields,
                       .rules = &RegisterOfShareholdersEvents()};

// --- the second version: the issuer or a fund's management company ---

const TPanelDesc kPanels2[] = {
    {.name = "pnlIssuer2", .kind = Group, .caption = "Эмитент/Управляющая компания", .order = 10},
    {.name = "pnlPif", .kind = Group, .caption = "ПИФ", .order = 15},
};

// The code and the OGRN are separate bound edits, and neither is marked required: CheckVersion of
// the second page class judges them together. The presence of edOgrn also tells the shared events
// that this is the second version, so without that name a chosen issuer would no longer fill
// ogrn_code. The fund's edPifRegNum is bound itself, while its name reaches pif_name through the
// events.
const TFieldDesc kFields2[] = {
    // The lookup only chooses; the chosen issuer fills the bound edits.
    {.name = "ceIssCode", .caption = "Выбор", .kind = Code, .panel = "pnlIssuer2", .order = 5, .length = 254,
     .codeField = "fcsm_code", .nameField = "short_name", .dialogCaption = "Эмитенты и управляющие компании",
     .hideName = true},
    {.name = "edIssuerCode", .column = "issuer_code", .caption = "Код ФСФР", .panel = "pnlIssuer2", .order = 10,
     .length = 254},
    {.name = "edOgrn", .column = "ogrn_code", .caption = "ОГРН", .panel = "pnlIssuer2", .order = 20, .length = 254},
    {.name = "edIssueName", .column = "issuer_name", .caption = "Полное наименование", .panel = "pnlIssuer2",
     .order = 30, .length = 254, .stretch = true, .required = TRequired::Declared,
     .checkCaption = "Наименование эмитента"},
    {.name = "edPifRegNum", .column = "pif_reg_num", .caption = "Рег. номер правил", .kind = Code, .panel = "pnlPif",
     .order = 10, .length = 254, .codeField = "regulation_num", .nameField = "short_name", .dialogCaption = "Паи",
     .hideName = true},
    {.name = "edPifName", .column = "pif_name", .caption = "Полное наименование", .panel = "pnlPif", .order = 20,
     .length = 254, .stretch = true},
};

// The two fields come back in kFields2 under the same names but with other settings: ceIssCode
// loses its column and edIssueName moves to the new group. The old issuer panel gives way to
// pnlIssuer2.
const TDescChange kChanges2[] = {
    {.kind = TChangeKind::Remove, .name = "ceIssCode"},
    {.kind = TChangeKind::Remove, .name = "edIssueName"},
    {.kind = TChangeKind::Remove, .name = "pnlIssuer"},
};

// Gives just the differences from the base; the table, tab caption and rules are not repeated
// here.
const TPageTable kPage2{.id = "pg_RegisterOfShareholders2",
                        .base = "pg_RegisterOfShareholders",
                        .panels = kPanels2,
                        .fields = kFields2,
                        .changes = kChanges2};

// Holds the base next to the page built on it, since kPage2 refers to kPage by its id string and
// not by a pointer.
const TPageTable* const kTables_RegisterOfShareholdersPages[] = {&kPage, &kPage2};

} // namespace

TPageDescription RegisterOfShareholdersDescription(const QString& id)
{
    // The id must equal the id member of one of the tables above.
    return ReadPageDescription(kTables_RegisterOfShareholdersPages, id);
}

void RegisterOwnerListPages()
{
    // Has to run before either page can be created through the factory. Both descriptions are read
    // here, at registration, not each time a page opens.
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    registry.RegisterEditorOnce(
        QStringLiteral("pg_RegisterOfShareholders"),
        DescribedPageClass<TFrameRegisterOfShareholders>(RegisterOfShareholdersDescription(
            QStringLiteral("pg_RegisterOfShareholders"))));
    // The second id must go with the second class: its CheckVersion is what compares the rules
    // numbers of the rests and checks the issuer's code and OGRN. With the first class the page
    // would still show those fields but skip these checks.
    registry.RegisterEditorOnce(
        QStringLiteral("pg_RegisterOfShareholders2"),
        DescribedPageClass<TFrameRegisterOfShareholders2>(RegisterOfShareholdersDescription(
            QStringLiteral("pg_RegisterOfShareholders2"))));
}
