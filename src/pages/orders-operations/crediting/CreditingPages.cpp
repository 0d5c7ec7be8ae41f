/*
 * Describes the pages of the crediting and debiting orders as constant tables and registers an
 * editor for each identifier. A table names its base and lists only what differs: added panels and
 * fields, and changes that remove, hide, show or repaint inherited ones. Both order families start
 * from a table ending in "base0", which holds the database table, the tab caption and the rules
 * object, and later tables build on it by identifier. Registration walks a list of rows, reads the
 * description for each identifier and binds it to a page class. The tables and joined field lists
 * are set up at start-up in the order written, so a list must precede the table that refers to it.
 */
#include "pages/orders-operations/crediting/CreditingPages.h"

#include "editing/controls/DBControls.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order35Page.h"
#include "pages/orders-operations/Order35Pages.h"
#include "pages/orders-operations/Order36Page.h"
#include "pages/orders-operations/Order36Pages.h"
#include "pages/orders-operations/crediting/CreditingPage.h"
#include "pages/orders-operations/crediting/Order3536AddInfoPages.h"
#include "pages/orders-operations/crediting/Order38Page.h"
#include "pages/orders-operations/TransferPageParts.h"

#include <functional>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Whether the securities are pledged: "N" unless the body says "Y".
QWidget* MakePromise_CreditingPages(QWidget* parent)
{
    // Captions and stored values are matched by position: the first caption stands for "N", the
    // second for "Y". The group names its column itself because the rgPROMISE row that creates it
    // has none; the data source is still null at this point.
    auto* group = new TDBRadioGroup(parent);
    group->setTitle(QStringLiteral("Вышеуказанные ценные бумаги"));
    group->SetItems({QStringLiteral("Не обременены никакими обязательствами"), QStringLiteral("Являются предметом залога")},
                    {QStringLiteral("N"), QStringLiteral("Y")});
    group->SetDataSource(nullptr, QStringLiteral("promise_ch"));
    return group;
}

// --- what both version-1 bases share: the registrar, the security, the bases ---

#define CREDITING_REGISTRAR_FIELD(sqlText, paint)                                                                     \
    {.name = "edREESTR_COD", .column = "reestr_cod", .caption = "Реестродержатель/\nДепозитарий", .kind = Code,      \
     .panel = "pnRegistrar", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",        \
     .dialogCaption = "Код депонента", .sql = sqlText, .notFound = "Депонент не найден",                              \
     .nameEdit = "edREESTR_NAME", .required = paint}

// Shared by both version-1 bases, so each has to declare the pnSecurity and pnPrice rows that
// these fields sit on. Nothing is painted required here, because the two families differ in that:
// the crediting base paints the security and its quantity through its changes, while the debiting
// base leaves them unpainted.
const TFieldDesc kSecurityFields_CreditingPages[] = {
    {.name = "edSECURITY_C", .column = "security_c", .caption = "Код ценной бумаги", .kind = Code,
     .panel = "pnSecurity", .order = 10, .length = 12, .codeField = "SECURITY_C", .nameField = "SHORT_NAME",
     .dialogCaption = "Ценные бумаги", .sql = "select SECURITY_C, SHORT_NAME from securities where isactive = 'Y'",
     .notFound = "Код бумаги не найден в справочнике", .nameCaption = "Краткое наименование",
     .nameEdit = "edSECURITY_NAME"},
    {.name = "edSECURITY_Q", .column = "security_q", .caption = "Количество", .kind = Decimal, .panel = "pnSecurity",
     .order = 20, .precision = 20, .scale = 0},
    {.name = "edSEC_PRICE", .column = "sec_price", .caption = "Сумма (цена) сделки", .kind = Decimal,
     .panel = "pnPrice", .order = 10, .precision = 13, .scale = 2},
    {.name = "edCURR_CODE", .column = "curr_code", .caption = "Валюта сделки", .kind = Code, .panel = "pnPrice",
     .order = 20, .length = 12, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюты",
     .sql = "select currency_code, name from currencies", .nameEdit = "edCURR_NAME"},
};

// Three pairs of number and date sit on pnBasis2 to pnBasis4, under the document type and above
// the attachments. The numbers carry no length here; the version-2 bases remove these three rows
// and add them again with a length of 16, so a change to a number field must be made in both
// places.
const TFieldDesc kBasisFields_CreditingPages[] = {
    {.name = "edDOC_TYPE", .column = "doc_type", .caption = "Тип документа", .panel = "pnBasis1", .order = 10,
     .length = 254, .stretch = true},
    {.name = "edDOC_NUM", .column = "doc_num", .caption = "№ документа", .panel = "pnBasis2", .order = 10},
    {.name = "edDOC_DATE", .column = "doc_date", .caption = "Дата документа", .kind = Date, .panel = "pnBasis2",
     .order = 20},
    {.name = "edDOC2_NUM", .column = "doc2_num", .caption = "№ документа", .panel = "pnBasis3", .order = 10},
    {.name = "edDOC2_DATE", .column = "doc2_date", .caption = "Дата документа", .kind = Date, .panel = "pnBasis3",
     .order = 20},
    {.name = "edDOC3_NUM", .column = "doc3_num", .caption = "№ документа", .panel = "pnBasis4", .order = 10},
    {.name = "edDOC3_DATE", .column = "doc3_date", .caption = "Дата документа", .kind = Date, .panel = "pnBasis4",
     .order = 20},
    {.name = "edBASE_ON", .column = "base_on", .caption = "Приложения", .panel = "pnBaseOn", .order = 10,
     .length = 254, .stretch = true},
};

// --- the crediting orders' version-1 base ("35_base") ---

const TPanelDesc kBase35Panels_CreditingPages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbReceiver", .kind = Group, .caption = "Получатель", .parent = "pnMain", .order = 10},
    {.name = "pnReceiverClient", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnRegistrar", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "gbSender", .kind = Group, .caption = "Отправитель", .parent = "pnMain", .order = 40},
    {.name = "gbOperation", .kind = Group, .caption = "Операция в реестре/депозитарии", .parent = "pnMain",
     .order = 50},
    {.name = "pnSecurity", .kind = Row, .parent = "pnMain", .order = 60},
    {.name = "pnPrice", .kind = Row, .parent = "pnMain", .order = 70},
    {.name = "pnBasis", .kind = Column,
     .caption = "Основанием для внесения записи по лицевому счету (счету депо) является:", .parent = "pnMain",
     .order = 90},
    {.name = "pnBasis1", .kind = Row, .parent = "pnBasis", .order = 10},
    {.name = "pnBasis2", .kind = Row, .parent = "pnBasis", .order = 20},
    {.name = "pnBasis3", .kind = Row, .parent = "pnBasis", .order = 30},
    {.name = "pnBasis4", .kind = Row, .parent = "pnBasis", .order = 40},
    {.name = "pnBaseOn", .kind = Row, .parent = "pnBasis", .order = 50},
};

// The account and section fields have no query of their own: TCreditingPageRules binds one when
// the control is entered, using the deponent and, for the section, the account then in the body. A
// fixed query here could not follow those values. The sender's code hides its name part because
// edFULL_NAME holds the name in a column of its own, which SenderCodeChanged fills. That handler
// and SenderCodeLeft are reached through the control name edSENDER_COD, so renaming the field
// would cut them off.
const TFieldDesc kBase35Fields_CreditingPages[] = {
    {.name = "edDEP_ACC_C", .column = "dep_acc_c", .caption = "На счет депо", .kind = Code, .panel = "gbReceiver",
     .order = 10, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "ACCOUNT_CODE", .dialogCaption = "Счета депо",
     .codeCaption = "Счет", .hideName = true, .required = TRequired::Painted},
    {.name = "edDEPONENT_C", .column = "deponent_c", .caption = "Депонент", .kind = Code, .panel = "gbReceiver",
     .order = 20, .length = 12, .codeField = "person_code", .nameField = "short_name", .dialogCaption = "Код депонента",
     .sql = "select person_code, short_name from q_contrag", .notFound = "Депонент не найден",
     .nameEdit = "edDEPONENT_NAME", .required = TRequired::Painted},
    {.name = "edSEC_C", .column = "sec_c", .caption = "Раздел счета депо", .kind = Code, .panel = "gbReceiver",
     .order = 30, .length = 17, .codeField = "SECTION_CODE", .nameField = "SECTION_CODE", .hideName = true,
     .required = TRequired::Painted},
    {.name = "edCLIENT_COD", .column = "client_cod", .caption = "Клиент получателя", .kind = Code,
     .panel = "pnReceiverClient", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Код депонента", .sql = "select person_code, short_name from q_clients",
     .notFound = "Депонент не найден", .nameEdit = "edCLIENT_NAME"},
    CREDITING_REGISTRAR_FIELD("select person_code, short_name from q_deponents", TRequired::No),
    {.name = "edSENDER_COD", .column = "sender_cod", .caption = "Код отправителя", .kind = Code, .panel = "gbSender",
     .order = 10, .length = 14, .codeField = "person_code", .nameField = "name", .dialogCaption = "Отправитель",
     .sql = "select person_code, name from contragents", .nameCaption = "Полное наименование", .hideName = true},
    {.name = "edFULL_NAME", .column = "full_name", .caption = "Полное наименование", .panel = "gbSender", .order = 20,
     .span = 2, .length = 254, .required = TRequired::Painted},
    {.name = "edSR_ACC_C", .column = "sr_acc_c", .caption = "Номер счета в реестре/депозитарии", .panel = "gbSender",
     .order = 30, .length = 35},
    {.name = "cbOPER_MARK", .column = "oper_mark", .caption = "Исполнена", .kind = Check, .panel = "gbOperation",
     .order = 10},
    {.name = "edOPER_NUM", .column = "oper_num", .caption = "Номер операции", .panel = "gbOperation", .order = 20,
     .length = 20},
    {.name = "edOPER_DATE", .column = "oper_date", .caption = "Дата операции", .kind = Date, .panel = "gbOperation",
     .order = 30},
};

// The security, amount and basis fields of the crediting base: the security,
// its quantity and the first basis document painted required.
const TDescChange kBase35Required_CreditingPages[] = {
    {.kind = TChangeKind::Require, .name = "edSECURITY_C", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edSECURITY_Q", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edDOC_TYPE", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edDOC_NUM", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edDOC_DATE", .required = TRequired::Painted},
};

// The shared fields are joined to the base's own in a first table; the
// required paint follows in the second.
const auto kBase35AllFields_CreditingPages =
    JoinRows(std::span<const TFieldDesc>(JoinRows(std::span<const TFieldDesc>(kBase35Fields_CreditingPages),
                                                  std::span<const TFieldDesc>(kSecurityFields_CreditingPages))),
             std::span<const TFieldDesc>(kBasisFields_CreditingPages));

// The root of the crediting chain and the only crediting table here that names the database table,
// tab caption and rules; the others rely on inheriting them. Its field list is a vector built at
// start-up, so that vector must stay defined above this table.
const TPageTable kBase35Own_CreditingPages{.id = "35_base0",
                                           .table = "order35",
                                           .tabCaption = "Поручение",
                                           .panels = kBase35Panels_CreditingPages,
                                           .fields = kBase35AllFields_CreditingPages,
                                           .rules = &CreditingPageRules()};
// Adds only the required paint. It is a table of its own because changes address inherited rows:
// the fields painted here have to exist in the base before a change can find them by name.
const TPageTable kBase35_CreditingPages{
    .id = "35_base", .base = "35_base0", .changes = kBase35Required_CreditingPages};

// 35_1 and 351_1: the registrar typed only.
const TFieldDesc kTypedRegistrar_CreditingPages[] = {
    {.name = "edREESTR_COD", .column = "reestr_cod", .caption = "Реестродержатель/\nДепозитарий", .kind = Code,
     .panel = "pnRegistrar", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .sql = "select person_code, short_name from q_deponents", .nameEdit = "edREESTR_NAME", .noButton = true,
     .noFastFind = true},
};
// Pairs with the new edREESTR_COD row: the change takes the inherited field out and the table's
// own field, of the same name, takes its place. Without the removal the description would hold two
// fields called edREESTR_COD on one column.
const TDescChange kRemoveRegistrar_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "edREESTR_COD"},
};
// The replacement field switches off both the lookup button and the fast find, yet keeps the query
// over q_deponents and the name control beside the code. Everything else, including the painted
// fields, comes from 35_base.
const TPageTable kV35_1_CreditingPages{.id = "35_1",
                                       .base = "35_base",
                                       .fields = kTypedRegistrar_CreditingPages,
                                       .changes = kRemoveRegistrar_CreditingPages};
// Equal to 35_1 in fields and changes. The separate identifier still matters, because the page
// reads Order351 from "351" and passes that order to the defaults and checks.
const TPageTable kV351_1_CreditingPages{.id = "351_1",
                                        .base = "35_base",
                                        .fields = kTypedRegistrar_CreditingPages,
                                        .changes = kRemoveRegistrar_CreditingPages};

// 37_1: the bridge's registrars only, painted required; the sender's account
// required; no operation block.
const TFieldDesc kV37Registrar_CreditingPages[] = {
    CREDITING_REGISTRAR_FIELD("select person_code, short_name from q_deponents where person_code in ('MC0079900000', "
                              "'MC0002500000', 'MC0070200000')",
                              TRequired::Painted),
};
// The inherited registrar, which offers all of q_deponents, gives way to the one limited to three
// codes. The operation group is hidden rather than removed, so its fields remain in the
// description but cannot be seen.
const TDescChange kV37_1Changes_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "edREESTR_COD"},
    {.kind = TChangeKind::Require, .name = "edSR_ACC_C", .required = TRequired::Painted},
    {.kind = TChangeKind::Hide, .name = "gbOperation"},
};
// The registrar is painted by its own row and not by a Require change. That is possible because
// the row is new in this table, while edSR_ACC_C is inherited and so needs the change.
const TPageTable kV37_1_CreditingPages{
    .id = "37_1", .base = "35_base", .fields = kV37Registrar_CreditingPages, .changes = kV37_1Changes_CreditingPages};

// --- the crediting orders' version-2 base ("35_base2") ---

const TPanelDesc kBase2Panels_CreditingPages[] = {
    {.name = "pnPlace", .kind = Row, .parent = "pnMain", .order = 35},
    {.name = "pnReceiverPays", .kind = Row, .parent = "pnMain", .order = 75},
    {.name = "gbExecution", .kind = Row, .parent = "pnMain", .order = 80},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 100},
};

// Used inside the field arrays of both version-2 bases. The list ends without a comma, so the
// array that uses it writes one. The table around it, or its base, must provide pnPlace,
// gbExecution and pnAddInfo, as the fields name those panels. DBCheckBox1 and DBLookupComboBox1
// are also looked up by these names in CreditingPage.cpp, where they are disabled and, for the
// combo, filled on opening.
#define CREDITING_BASE2_FIELDS                                                                          \
    {.name = "edREESTR_BIC", .column = "reestr_bic", .caption = "BIC места расчетов", .panel = "pnPlace", .order = 10, \
     .length = 11},                                                                                                    \
        {.name = "edSETTL_DATE", .column = "oper_date", .caption = "Дата расчетов", .kind = Date, .panel = "pnPlace",  \
         .order = 20},                                                                                                 \
        {.name = "DBCheckBox1", .column = "need_cvit", .caption = "Необходимость встречного поручения", .kind = Check,  \
         .panel = "gbExecution", .order = 10},                                                     \
        {.name = "DBLookupComboBox1", .column = "oper_mode", .caption = "Режим исполнения операции", .kind = Combo,    \
         .panel = "gbExecution", .order = 20},                                                                         \
        {.name = "edADD_INFO", .column = "add_info", .caption = "Дополнительная\nинформация", .panel = "pnAddInfo",    \
         .order = 10, .length = 254, .stretch = true}

// The receiver-pays box stands outside the shared macro because only the crediting orders have it;
// the debiting base declares no pnReceiverPays row to hold it.
const TFieldDesc kBase35_2Fields_CreditingPages[] = {
    CREDITING_BASE2_FIELDS,
    {.name = "DBCheckBox2", .column = "reciv_payment", .caption = "Оплата перевода получателем", .kind = Check,
     .panel = "pnReceiverPays", .order = 10},
};
// The old operation date gives way to the settlement date; the basis numbers
// take 16 characters.
const TFieldDesc kBasisNumbers_CreditingPages[] = {
    {.name = "edDOC_NUM", .column = "doc_num", .caption = "№ документа", .panel = "pnBasis2", .order = 10,
     .length = 16},
    {.name = "edDOC2_NUM", .column = "doc2_num", .caption = "№ документа", .panel = "pnBasis3", .order = 10,
     .length = 16},
    {.name = "edDOC3_NUM", .column = "doc3_num", .caption = "№ документа", .panel = "pnBasis4", .order = 10,
     .length = 16},
};
// The settlement date from the macro is bound to oper_date, the same column as the inherited
// edOPER_DATE, so the old control has to go or two would edit one column. The three number fields
// are removed because kBasisNumbers_CreditingPages brings them back with a length.
const TDescChange kBase35_2Changes_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "edOPER_DATE"},
    {.kind = TChangeKind::Remove, .name = "edDOC_NUM"},
    {.kind = TChangeKind::Remove, .name = "edDOC2_NUM"},
    {.kind = TChangeKind::Remove, .name = "edDOC3_NUM"},
};
// The spans are written out because the row type of JoinRows cannot be deduced from a plain array.
// The result is a new vector holding copies of the rows, so it must be defined before the table
// that refers to it.
const auto kBase35_2AllFields_CreditingPages = JoinRows(std::span<const TFieldDesc>(kBase35_2Fields_CreditingPages),
                                                        std::span<const TFieldDesc>(kBasisNumbers_CreditingPages));
// The paint that 35_base gave edDOC_NUM was lost when that field was removed and added again, so
// it is set once more. The type and date of the document were not replaced and keep theirs. The
// receiver-pays row starts hidden; 35_3, 351_3 and 37_3 show it, while 35_2 and 37_2 leave it
// hidden.
const TDescChange kBase35_2Paint_CreditingPages[] = {
    {.kind = TChangeKind::Require, .name = "edDOC_NUM", .required = TRequired::Painted},
    {.kind = TChangeKind::Hide, .name = "pnReceiverPays"},
};
// The first half of the version-2 base: it swaps fields and adds panels. By their orders the place
// row (35) falls between the registrar (30) and the sender (40), receiver pays (75) and execution
// (80) between the price (70) and the basis (90), and the additional information (100) comes last.
const TPageTable kBase35_2Own_CreditingPages{.id = "35_base2a",
                                             .base = "35_base",
                                             .panels = kBase2Panels_CreditingPages,
                                             .fields = kBase35_2AllFields_CreditingPages,
                                             .changes = kBase35_2Changes_CreditingPages};
// The second half, split off for the same reason as 35_base from 35_base0: edDOC_NUM and
// pnReceiverPays first appear in 35_base2a in the form that these changes must find. Derived
// tables should name this one as their base, or they miss the paint and the hidden row.
const TPageTable kBase35_2_CreditingPages{
    .id = "35_base2", .base = "35_base2a", .changes = kBase35_2Paint_CreditingPages};

// 35_2: the sender typed only; the receiver-pays box named as the place's.
const TFieldDesc kTypedSender_CreditingPages[] = {
    {.name = "edSENDER_COD", .column = "sender_cod", .caption = "Код отправителя", .kind = Code, .panel = "gbSender",
     .order = 10, .length = 14, .codeField = "person_code", .nameField = "name", .dialogCaption = "Отправитель",
     .sql = "select person_code, name from contragents", .nameCaption = "Полное наименование", .hideName = true,
     .noButton = true},
    {.name = "DBCheckBox2", .column = "reciv_payment", .caption = "Оплата операции в месте расчетов получателем",
     .kind = Check, .panel = "pnReceiverPays", .order = 10},
};
// Both names return in the table's own fields. The sender comes back without its button; the
// receiver-pays box gets another caption but stays out of sight, since its panel is still hidden
// here.
const TDescChange kV35_2Changes_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "edSENDER_COD"},
    {.kind = TChangeKind::Remove, .name = "DBCheckBox2"},
};
// Also the base of 35_3 and 351_3, so an edit here reaches them too, except for the sender and
// receiver-pays fields, which both replace again.
const TPageTable kV35_2_CreditingPages{.id = "35_2",
                                       .base = "35_base2",
                                       .fields = kTypedSender_CreditingPages,
                                       .changes = kV35_2Changes_CreditingPages};

// 35_3: the sender's lookup back, the counter order unbound, the receiver-pays box shown.
const TFieldDesc kV35_3Fields_CreditingPages[] = {
    {.name = "edSENDER_COD", .column = "sender_cod", .caption = "Код отправителя", .kind = Code, .panel = "gbSender",
     .order = 10, .length = 14, .codeField = "person_code", .nameField = "name", .dialogCaption = "Отправитель",
     .sql = "select person_code, name from contragents", .nameCaption = "Полное наименование", .hideName = true},
    {.name = "DBCheckBox1", .caption = "Необходимость встречного поручения", .kind = Check, .panel = "gbExecution",
     .order = 10},
    {.name = "DBCheckBox2", .column = "reciv_payment", .caption = "Оплата операции в месте расчетов получателем",
     .kind = Check, .panel = "pnReceiverPays", .order = 10, .defaultValue = "N"},
};
// Shared by 35_3 and 351_3, so each of them has to add its own edSENDER_COD, DBCheckBox1 and
// DBCheckBox2; a table that left one out would lose that control altogether. Show undoes the Hide
// made in 35_base2.
const TDescChange kV35_3Changes_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "edSENDER_COD"},
    {.kind = TChangeKind::Remove, .name = "DBCheckBox1"},
    {.kind = TChangeKind::Remove, .name = "DBCheckBox2"},
    {.kind = TChangeKind::Show, .name = "pnReceiverPays"},
};
// DBCheckBox1 has no column here, so ticking it could not reach the body. To match, OpenBodyOrder
// clears a stored need_cvit for this version. The receiver-pays box defaults to "N" and is left
// enabled.
const TPageTable kV35_3_CreditingPages{
    .id = "35_3", .base = "35_2", .fields = kV35_3Fields_CreditingPages, .changes = kV35_3Changes_CreditingPages};

// 351_3: as 35_3, the receiver paying and not to be changed.
const TFieldDesc kV351_3Fields_CreditingPages[] = {
    kV35_3Fields_CreditingPages[0],
    kV35_3Fields_CreditingPages[1],
    {.name = "DBCheckBox2", .column = "reciv_payment", .caption = "Оплата операции в месте расчетов получателем",
     .kind = Check, .panel = "pnReceiverPays", .order = 10, .defaultValue = "Y"},
};
// The first two fields are copied from kV35_3Fields_CreditingPages by position: index 0 is the
// sender's code, index 1 the unbound counter-order box. Reordering that array would silently
// change this page. The third field differs only in its default, "Y" in place of "N", and
// DisabledControls_CreditingPage keeps the user from altering it.
const TPageTable kV351_3_CreditingPages{
    .id = "351_3", .base = "35_2", .fields = kV351_3Fields_CreditingPages, .changes = kV35_3Changes_CreditingPages};

// 37_2 differs by its rules; 37_3 shows the receiver-pays box disabled.
const TPageTable kV37_2_CreditingPages{.id = "37_2", .base = "35_base2"};
// Replaces the inherited box only to give it the default "N"; column, caption and place are the
// same. CreditingPage.cpp disables the box for Order37 from version 3, so on this page the user
// cannot switch it.
const TFieldDesc kV37_3Fields_CreditingPages[] = {
    {.name = "DBCheckBox2", .column = "reciv_payment", .caption = "Оплата перевода получателем", .kind = Check,
     .panel = "pnReceiverPays", .order = 10, .defaultValue = "N"},
};
const TDescChange kV37_3Changes_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "DBCheckBox2"},
    {.kind = TChangeKind::Show, .name = "pnReceiverPays"},
};
// The counter order stays bound to need_cvit here, unlike in 35_3. The rules object gives it the
// default "Y", and OpenBodyOrder turns a stored "N" into "Y", so neither value has to be stated in
// this table.
const TPageTable kV37_3_CreditingPages{
    .id = "37_3", .base = "37_2", .fields = kV37_3Fields_CreditingPages, .changes = kV37_3Changes_CreditingPages};

// --- the debiting orders' version-1 base ("36_base") ---

const TPanelDesc kBase36Panels_CreditingPages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbSenderAccount", .kind = Group, .caption = "Со счета депо", .parent = "pnMain", .order = 10},
    {.name = "pnSenderClient", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnRegistrar", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "gbReceiver", .kind = Group, .caption = "Получатель, НА СЧЕТ которого должны быть зачислены ценные бумаги",
     .parent = "pnMain", .order = 40},
    {.name = "gbIdentity", .kind = Group, .caption = "Удостоверяющий документ", .parent = "pnMain", .order = 50},
    {.name = "pnSecurity", .kind = Row, .parent = "pnMain", .order = 60},
    {.name = "pnPrice", .kind = Row, .parent = "pnMain", .order = 70},
    {.name = "pnPromise", .kind = Row, .parent = "pnMain", .order = 85},
    {.name = "pnBasis", .kind = Column,
     .caption = "Основанием для внесения записи по лицевому счету (счету депо) является:", .parent = "pnMain",
     .order = 90},
    {.name = "pnBasis1", .kind = Row, .parent = "pnBasis", .order = 10},
    {.name = "pnBasis2", .kind = Row, .parent = "pnBasis", .order = 20},
    {.name = "pnBasis3", .kind = Row, .parent = "pnBasis", .order = 30},
    {.name = "pnBasis4", .kind = Row, .parent = "pnBasis", .order = 40},
    {.name = "pnBaseOn", .kind = Row, .parent = "pnBasis", .order = 50},
};

// As in the crediting base, the account and section get their queries from the rules object on
// entry. Here the deponent is the sender and the receiver is described by free text, so there is
// no edSENDER_COD and the sender lookups do not apply. The pledge question is a frame without a
// column in its row; MakePromise_CreditingPages names promise_ch itself, and OpenBodyOrder and
// UpdateEdit treat the control's presence as the sign that the pledge has to be normalised.
const TFieldDesc kBase36Fields_CreditingPages[] = {
    {.name = "edDEP_ACC_C", .column = "dep_acc_c", .caption = "Счет депо", .kind = Code, .panel = "gbSenderAccount",
     .order = 10, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "ACCOUNT_CODE", .dialogCaption = "Счета депо",
     .codeCaption = "Счет", .hideName = true},
    {.name = "edDEPONENT_C", .column = "deponent_c", .caption = "Отправитель", .kind = Code,
     .panel = "gbSenderAccount", .order = 20, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Код депонента", .sql = "select person_code, short_name from q_contrag",
     .notFound = "Депонент не найден", .nameEdit = "edDEPONENT_NAME"},
    {.name = "edSEC_C", .column = "sec_c", .caption = "Раздел счета депо", .kind = Code, .panel = "gbSenderAccount",
     .order = 30, .length = 17, .codeField = "SECTION_CODE", .nameField = "SECTION_CODE", .hideName = true},
    {.name = "edCLIENT_COD", .column = "client_cod", .caption = "Клиент отправителя", .kind = Code,
     .panel = "pnSenderClient", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Код депонента", .sql = "select person_code, short_name from q_clients",
     .notFound = "Депонент не найден", .nameEdit = "edCLIENT_NAME"},
    CREDITING_REGISTRAR_FIELD("select person_code, short_name from q_deponents", TRequired::No),
    {.name = "cbIS_ACCOUNT", .column = "is_account", .caption = "Наличие счета в реестре/депозитарии", .kind = Check,
     .panel = "gbReceiver", .order = 10},
    {.name = "edACC_TYPE", .column = "acc_type", .caption = "Тип счета получателя", .kind = Code, .panel = "gbReceiver",
     .order = 20, .length = 12, .codeField = "ACCOUNT_TYPE", .nameField = "type_name",
     .dialogCaption = "Тип счета получателя", .sql = "select * from o_account_type", .notFound = "Тип не найден",
     .nameEdit = "edACC_TYPE_NAME"},
    {.name = "edRECV_ACC_C", .column = "recv_acc_c", .caption = "Номер счета в реестре/депоз.", .panel = "gbReceiver",
     .order = 30, .length = 35},
    {.name = "edFULL_NAME", .column = "full_name", .caption = "Полное наим. получателя", .panel = "gbReceiver",
     .order = 40, .span = 2, .length = 254},
    {.name = "edRECV_NAME", .column = "recv_name", .caption = "Документ", .panel = "gbIdentity", .order = 10,
     .length = 254},
    {.name = "edRECV_NUM", .column = "recv_num", .caption = "Номер", .panel = "gbIdentity", .order = 20, .length = 20},
    {.name = "edRECV_PART", .column = "recv_part", .caption = "Серия", .panel = "gbIdentity", .order = 30,
     .length = 20},
    {.name = "edRECV_DATE", .column = "recv_date", .caption = "Дата выдачи", .kind = Date, .panel = "gbIdentity",
     .order = 40},
    {.name = "edRECV_ORGAN", .column = "recv_organ", .caption = "Наименование органа,\nосуществившего выдачу",
     .panel = "gbIdentity", .order = 50, .length = 254},
    {.name = "rgPROMISE", .kind = Frame, .panel = "pnPromise", .order = 10, .make = MakePromise_CreditingPages},
};

// The inner call returns a temporary vector whose rows the outer call copies before the temporary
// is destroyed at the end of the statement. The same security and basis rows are thus copied into
// both families, and an edit to the shared arrays changes both.
const auto kBase36AllFields_CreditingPages =
    JoinRows(std::span<const TFieldDesc>(JoinRows(std::span<const TFieldDesc>(kBase36Fields_CreditingPages),
                                                  std::span<const TFieldDesc>(kSecurityFields_CreditingPages))),
             std::span<const TFieldDesc>(kBasisFields_CreditingPages));
// Only the document date is painted, against five fields in the crediting base. The debiting
// version-2 base takes even this paint away.
const TDescChange kBase36Required_CreditingPages[] = {
    {.kind = TChangeKind::Require, .name = "edDOC_DATE", .required = TRequired::Painted},
};
// The root of the debiting chain, bound to order36 where the crediting one uses order35. It shares
// the rules object with the crediting pages, which tells the two apart by the order read from the
// identifier.
const TPageTable kBase36Own_CreditingPages{.id = "36_base0",
                                           .table = "order36",
                                           .tabCaption = "Поручение",
                                           .panels = kBase36Panels_CreditingPages,
                                           .fields = kBase36AllFields_CreditingPages,
                                           .rules = &CreditingPageRules()};
const TPageTable kBase36_CreditingPages{
    .id = "36_base", .base = "36_base0", .changes = kBase36Required_CreditingPages};

// 36_1: the identity document painted required.
const TDescChange kV36_1Changes_CreditingPages[] = {
    {.kind = TChangeKind::Require, .name = "edRECV_NAME", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edRECV_NUM", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edRECV_PART", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edRECV_DATE", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edRECV_ORGAN", .required = TRequired::Painted},
};
// The five identity fields are painted here once and for all. In 36_2 the same question is settled
// while the page is in use: PaintIdentity decides it from the registrar's code and BIC.
const TPageTable kV36_1_CreditingPages{.id = "36_1", .base = "36_base", .changes = kV36_1Changes_CreditingPages};

// 38_1: the registrar, the receiver's account and name painted required.
const TDescChange kV38_1Changes_CreditingPages[] = {
    {.kind = TChangeKind::Require, .name = "edREESTR_COD", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edRECV_ACC_C", .required = TRequired::Painted},
    {.kind = TChangeKind::Require, .name = "edFULL_NAME", .required = TRequired::Painted},
};
// Painted by changes alone: the registrar row made by the macro says TRequired::No, and the other
// two rows say nothing.
const TPageTable kV38_1_CreditingPages{.id = "38_1", .base = "36_base", .changes = kV38_1Changes_CreditingPages};
// Adds nothing to 36_base. It exists for its identifier, from which the page reads Order381 and
// version 1.
const TPageTable kV381_1_CreditingPages{.id = "381_1", .base = "36_base"};

// --- the debiting orders' version-2 base ("36_base2") ---

const TFieldDesc kBase36_2Fields_CreditingPages[] = {
    CREDITING_BASE2_FIELDS,
    {.name = "edRECV_NUM", .column = "recv_num", .caption = "Номер", .panel = "gbIdentity", .order = 20, .length = 16},
    {.name = "edRECV_PART", .column = "recv_part", .caption = "Серия", .panel = "gbIdentity", .order = 30,
     .length = 16},
};
// The number and series of the identity document are replaced to shorten them from 20 to 16
// characters; the basis numbers get their length of 16 in the same way. Nothing has to be
// repainted afterwards, as 36_base paints none of these five. The last change cancels the paint
// that 36_base put on the document date, and it can stand in this table because that field is
// inherited and not replaced.
const TDescChange kBase36_2Removed_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "edRECV_NUM"},
    {.kind = TChangeKind::Remove, .name = "edRECV_PART"},
    {.kind = TChangeKind::Remove, .name = "edDOC_NUM"},
    {.kind = TChangeKind::Remove, .name = "edDOC2_NUM"},
    {.kind = TChangeKind::Remove, .name = "edDOC3_NUM"},
    {.kind = TChangeKind::Require, .name = "edDOC_DATE", .required = TRequired::No},
};
// Takes the same kBasisNumbers_CreditingPages rows as the crediting base, so the basis numbers
// have one length in both families. The three removals of these names in the changes belong to
// this join and must stay with it.
const auto kBase36_2AllFields_CreditingPages = JoinRows(std::span<const TFieldDesc>(kBase36_2Fields_CreditingPages),
                                                        std::span<const TFieldDesc>(kBasisNumbers_CreditingPages));
// Execution stands at 87 here, after the pledge question at 85 and before the basis at 90; the
// crediting pages have it at 80. No receiver-pays row is declared, which fits the missing
// DBCheckBox2.
const TPanelDesc kBase36_2Panels_CreditingPages[] = {
    {.name = "pnPlace", .kind = Row, .parent = "pnMain", .order = 35},
    {.name = "gbExecution", .kind = Row, .parent = "pnMain", .order = 87},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 100},
};
// One table is enough here, where the crediting side needs two, because none of the changes has to
// touch a field in the form this table adds.
const TPageTable kBase36_2_CreditingPages{.id = "36_base2",
                                          .base = "36_base",
                                          .panels = kBase36_2Panels_CreditingPages,
                                          .fields = kBase36_2AllFields_CreditingPages,
                                          .changes = kBase36_2Removed_CreditingPages};

// 36_2: the counter order asked for by default; the rest by the rules.
const TFieldDesc kV36_2Fields_CreditingPages[] = {
    {.name = "DBCheckBox1", .column = "need_cvit", .caption = "Необходимость встречного поручения", .kind = Check,
     .panel = "gbExecution", .order = 10, .defaultValue = "Y"},
};
// Makes room for the same box with the default "Y". The rest of what sets this page apart, such as
// the paint and check of the identity document, is chosen in CreditingPage.cpp for Order36 from
// version 2.
const TDescChange kV36_2Changes_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "DBCheckBox1"},
};
const TPageTable kV36_2_CreditingPages{
    .id = "36_2", .base = "36_base2", .fields = kV36_2Fields_CreditingPages, .changes = kV36_2Changes_CreditingPages};

// 38_2: no account-existence box, identity document, BIC or settlement date;
// the counter order unbound and disabled.
const TFieldDesc kV38_2Fields_CreditingPages[] = {
    {.name = "DBCheckBox1", .caption = "Необходимость встречного поручения", .kind = Check, .panel = "gbExecution",
     .order = 10},
};
// The identity group and the place row are hidden but their fields stay bound, so an order could
// still carry old values in them. UpdateEdit therefore clears reestr_bic, oper_date and several
// recv_ columns for this page before the body is written. A change to what is hidden here should
// be matched against that list.
const TDescChange kV38_2Changes_CreditingPages[] = {
    {.kind = TChangeKind::Remove, .name = "DBCheckBox1"},
    {.kind = TChangeKind::Remove, .name = "cbIS_ACCOUNT"},
    {.kind = TChangeKind::Hide, .name = "gbIdentity"},
    {.kind = TChangeKind::Hide, .name = "pnPlace"},
};
// The counter-order box has lost its column, and UpdateEdit clears need_cvit as well, so its state
// on the page does not reach the order. The execution mode is still inherited, disabled, and also
// cleared.
const TPageTable kV38_2_CreditingPages{
    .id = "38_2", .base = "36_base2", .fields = kV38_2Fields_CreditingPages, .changes = kV38_2Changes_CreditingPages};

// Every table above has to be listed, including the bases that no page opens directly: a
// description finds its base by identifier, and this list is all that CreditingDescription passes
// on. A new table left out of it cannot be found, either as a page or as a base.
const TPageTable* const kTables_CreditingPages[] = {
    &kBase35Own_CreditingPages, &kBase35_CreditingPages,   &kV35_1_CreditingPages,      &kV351_1_CreditingPages,
    &kV37_1_CreditingPages,     &kBase35_2Own_CreditingPages, &kBase35_2_CreditingPages, &kV35_2_CreditingPages,
    &kV35_3_CreditingPages,     &kV351_3_CreditingPages,   &kV37_2_CreditingPages,      &kV37_3_CreditingPages,
    &kBase36Own_CreditingPages, &kBase36_CreditingPages,   &kV36_1_CreditingPages,      &kV38_1_CreditingPages,
    &kV381_1_CreditingPages,    &kBase36_2_CreditingPages, &kV36_2_CreditingPages,      &kV38_2_CreditingPages};

// Both templates turn an identifier into a page class entry and share one signature, so the
// registration rows can store either as a plain function pointer. The description is read when the
// function is called, not when the row is created.
template <class Page>
TOrderViewClass Described_CreditingPages(const char* id)
{
    return DescribedPageClass<Page>(CreditingDescription(QString::fromLatin1(id)));
}

// A page of the later versions, over the descriptions of Order35Pages and Order36Pages.
template <class Page>
TOrderViewClass Newest_CreditingPages(const char* id)
{
    // Differs from the function above only in the source of the description. The identifiers sent
    // here, such as "35_11" and "38_5", have no entry in kTables_CreditingPages, so
    // CreditingDescription could not serve them.
    return DescribedPageClass<Page>(NewestCreditingDescription(QString::fromLatin1(id)));
}

} // namespace

// Reads the description of one identifier, following its chain of bases through the list. For
// "35_3" the chain is 35_2, 35_base2, 35_base2a, 35_base and 35_base0.
TPageDescription CreditingDescription(const QString& id)
{
    return ReadPageDescription(kTables_CreditingPages, id);
}

// Each row joins an identifier, a class name, the name of its parent class and the function that
// makes the page. The names are plain text which the compiler does not compare with the template
// argument, so all of them must be changed together. A page made by Described_CreditingPages must
// derive from TfrmCreditingPage, since the rules object in its description casts to that class.
std::span<const TCreditingRegistration> CreditingRegistrations()
{
    static const TCreditingRegistration rows[] = {
        {"35_1", "TfrmOrder35View", "TfrmOrder35BaseView", Described_CreditingPages<TfrmOrder35View>},
        {"35_2", "TfrmOrder35View2", "TfrmOrder35BaseView2", Described_CreditingPages<TfrmOrder35View2>},
        {"35_3", "TfrmOrder35View3", "TfrmOrder35View2", Described_CreditingPages<TfrmOrder35View3>},
        {"35_11", "TfrmOrder35View11", "TfrmOrder35View10", Newest_CreditingPages<TfrmOrder35View11>},
        {"351_1", "TfrmOrder351View", "TfrmOrder35BaseView", Described_CreditingPages<TfrmOrder351View>},
        {"351_3", "TfrmOrder351View3", "TfrmOrder35View2", Described_CreditingPages<TfrmOrder351View3>},
        {"37_1", "TfrmOrder37View", "TfrmOrder35BaseView", Described_CreditingPages<TfrmOrder37View>},
        {"37_2", "TfrmOrder37View2", "TfrmOrder35BaseView2", Described_CreditingPages<TfrmOrder37View2>},
        {"37_3", "TfrmOrder37View3", "TfrmOrder37View2", Described_CreditingPages<TfrmOrder37View3>},
        {"37_11", "TfrmOrder37View11", "TfrmOrder37View10", Newest_CreditingPages<TfrmOrder37View11>},
        {"36_1", "TfrmOrder36View", "TfrmOrder36BaseView", Described_CreditingPages<TfrmOrder36View>},
        {"36_2", "TfrmOrder36View2", "TfrmOrder36BaseView2", Described_CreditingPages<TfrmOrder36View2>},
        {"36_12", "TfrmOrder36View12", "TfrmOrder36View11", Newest_CreditingPages<TfrmOrder36View12>},
        {"36_13", "TfrmOrder36View13", "TfrmOrder36View12", Newest_CreditingPages<TfrmOrder36View13>},
        {"38_1", "TfrmOrder38View", "TfrmOrder36BaseView", Described_CreditingPages<TfrmOrder38View>},
        {"38_2", "TfrmOrder38View2", "TfrmOrder36BaseView2", Described_CreditingPages<TfrmOrder38View2>},
        {"38_4", "TfrmOrder38View4", "TfrmOrder36BaseView4", Newest_CreditingPages<TfrmOrder38View4>},
        {"38_5", "TfrmOrder38View5", "TfrmOrder38View4", Newest_CreditingPages<TfrmOrder38View5>},
        {"381_1", "TfrmOrder381View", "TfrmOrder36BaseView", Described_CreditingPages<TfrmOrder381View>},
    };
    // The returned span refers to the static array, so it stays valid after the call and callers
    // need not copy the rows.
    return rows;
}

// Reads each description as it registers the row, so the cost of building them falls on this call
// and not on opening a page. The identifier is used twice, as the key in the factory and as the
// name of the description, which keeps the two in step.
void RegisterCreditingPages(TOrderEditorFactory& registry)
{
    for (const TCreditingRegistration& row : CreditingRegistrations())
        registry.RegisterEditorOnce(QString::fromLatin1(row.id), row.page(row.id));
}
