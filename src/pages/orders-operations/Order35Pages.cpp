/*
 * Describes the entry pages of orders 35, 35/1, 35/2 and 37 as constant tables and registers a
 * page class for each version of them. A version's table names the table it grows from by id and
 * gives the panels and fields it adds and the changes it makes to inherited ones.
 * Order35Description hands the whole list of tables to ReadPageDescription, so a version is read
 * together with its bases down to "35_base4". RegisterOrder35Pages then ties each version id to
 * the class that carries its rules. The class inheritance follows the same chain as the tables, so
 * the two must be changed together.
 */
#include "pages/orders-operations/Order35Pages.h"

#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/ports/HelpFiles.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order35Page.h"
#include "pages/orders-operations/TransferPageParts.h"

#include <QPushButton>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// --- the base page of the crediting orders ---

const TPanelDesc kBasePanels_Order35Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbReceiver", .kind = Group, .caption = "Получатель", .parent = "pnMain", .order = 10},
    {.name = "pnReceiverClient", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnPlace", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnOperation", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "gbSender", .kind = Group, .caption = "Отправитель", .parent = "pnMain", .order = 50},
    {.name = "gbSenderClient", .kind = Group, .caption = "Клиент отправителя", .parent = "pnMain", .order = 60},
    {.name = "pnSecurity", .kind = Row, .parent = "pnMain", .order = 70},
    {.name = "pnPrice", .kind = Row, .parent = "pnMain", .order = 80},
    // The deal, shown from the versions that ask for it.
    {.name = "pnDeal", .kind = Row, .parent = "pnMain", .order = 85, .hidden = true},
    {.name = "pnFlags", .kind = Row, .parent = "pnMain", .order = 90},
    {.name = "pnBases", .kind = Column, .parent = "pnMain", .order = 100},
    {.name = "pnBaseOn", .kind = Row, .parent = "pnMain", .order = 110},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 120},
};

// A field finds its place through .panel and .order, so a panel name here must match a row of the
// panels above. Later tables refer to these rows by .name, and renaming one means renaming it in
// their changes too. Each lambda states QWidget* as its result so that frames of different types
// fit the one .make member, and passes the parent on to the new frame. The amount, with precision
// 13 and scale 2, leaves eleven digits before the point; the quantity, with scale 0, is a whole
// number. The security's statement already has a where clause.
const TFieldDesc kBaseFields_Order35Pages[] = {
    {.name = "edDeponent", .column = "deponent_c", .caption = "Депонент", .kind = Code, .panel = "gbReceiver",
     .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Депоненты", .sql = "select person_code, short_name from q_deponents",
     .notFound = "Депонент не найден", .nameEdit = "edDeponentName", .required = TRequired::Declared},
    {.name = "edAccount", .column = "dep_acc_c", .caption = "Счет депо", .kind = Code, .panel = "gbReceiver",
     .order = 20, .length = 12, .codeField = "account_code", .dialogCaption = "Счета депонента"},
    {.name = "edSection", .column = "sec_c", .caption = "Раздел счета депо", .kind = Code, .panel = "gbReceiver",
     .order = 30, .length = 17, .codeField = "section_code", .dialogCaption = "Разделы депонента"},
    {.name = "edClientCode", .column = "client_cod", .caption = "Клиент получателя", .kind = Code,
     .panel = "pnReceiverClient", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Клиенты и инвесторы", .sql = "select person_code, short_name from q_clients",
     .notFound = "Депонент не найден", .nameEdit = "edClientName"},
    {.name = "FrameRegistratorCode", .kind = Frame, .panel = "pnPlace", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameRegistratorCode(parent); }},
    {.name = "cbOperMark", .column = "oper_mark", .caption = "Операция в реестре/другом депозитарии исполнена",
     .kind = Check, .panel = "pnOperation", .order = 10},
    {.name = "edOperNum", .column = "oper_num", .caption = "Номер операции в реестре/другом депозитарии",
     .panel = "pnOperation", .order = 20, .length = 20},
    {.name = "edSenderCode", .column = "sender_cod", .caption = "Код отправителя", .kind = Code, .panel = "gbSender",
     .order = 10, .length = 14, .codeField = "PERSON_CODE", .nameField = "NAME",
     .dialogCaption = "Контрагенты в реестрах/депозитариях", .sql = "select * from contragents", .hideName = true},
    {.name = "edSenderName", .column = "full_name", .caption = "Полное наименование юр.лица / ФИО физ.лица",
     .panel = "gbSender", .order = 20, .span = 2, .length = 254},
    {.name = "edSenderBic", .column = "person_bic", .caption = "BIC/BEI", .panel = "gbSender", .order = 30,
     .length = 11},
    {.name = "edSenderAccount", .column = "sr_acc_c", .caption = "Номер счета", .panel = "gbSender", .order = 40,
     .length = 35},
    {.name = "edSenderClientCode", .column = "pr_client_code", .caption = "Код клиента", .panel = "gbSenderClient",
     .order = 10, .length = 14},
    {.name = "edSenderClientName", .column = "pr_client_name",
     .caption = "Полное наименование юр.лица / ФИО физ.лица", .panel = "gbSenderClient", .order = 20, .length = 254},
    {.name = "edSenderClientBic", .column = "pr_client_bic", .caption = "BIC/BEI", .panel = "gbSenderClient",
     .order = 30, .length = 11},
    {.name = "edSenderClientAccount", .column = "pr_client_acc", .caption = "Номер счета",
     .panel = "gbSenderClient", .order = 40, .length = 35},
    {.name = "edSecurity", .column = "security_c", .caption = "Код ценной бумаги", .kind = Code,
     .panel = "pnSecurity", .order = 10, .length = 12, .codeField = "security_c", .nameField = "short_name",
     .dialogCaption = "Ценные бумаги",
     .sql = "select security_c, short_name, state_regi, issuer_code, sec_type_07, isin_code, kvb_dcc_bridge from "
            "v_securities where 1 = 1  and (dc = 'KVB' or dc = 'SLF') ",
     .notFound = "Код бумаги не найден в справочнике", .nameCaption = "Краткое наименование",
     .nameEdit = "edSecurityName", .columns = kTransferSecurityColumns, .required = TRequired::Declared},
    {.name = "edQuantity", .column = "security_q", .caption = "Количество (в шт.)", .kind = Decimal,
     .panel = "pnSecurity", .order = 20, .precision = 20, .scale = 0, .required = TRequired::Declared},
    {.name = "edPrice", .column = "sec_price", .caption = "Сумма (цена) сделки", .kind = Decimal, .panel = "pnPrice",
     .order = 10, .precision = 13, .scale = 2},
    {.name = "edCurrency", .column = "curr_code", .caption = "Валюта сделки", .kind = Code, .panel = "pnPrice",
     .order = 20, .length = 3, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюты",
     .sql = "select currency_code, name from currencies", .nameEdit = "edCurrencyName"},
    {.name = "FrameOrderDealInfo", .kind = Frame, .panel = "pnDeal", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameOrderDealInfo(parent); }},
    {.name = "cbNeedCvit", .column = "need_cvit", .caption = "Необходимость встречного поручения", .kind = Check,
     .panel = "pnFlags", .order = 10},
    {.name = "cbRecivPayment", .column = "reciv_payment", .caption = "Оплата операции в месте расчетов получателем",
     .kind = Check, .panel = "pnFlags", .order = 20, .defaultValue = "N"},
    {.name = "OrderDocBasesFrame", .kind = Frame, .panel = "pnBases", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmOrderDocBases(parent); }, .stretch = true},
    {.name = "edBaseOn", .column = "base_on", .caption = "Приложения", .panel = "pnBaseOn", .order = 10,
     .length = 254, .stretch = true},
    {.name = "edAddInfo", .column = "add_info", .caption = "Дополнительная информация", .panel = "pnAddInfo",
     .order = 10, .length = 254, .stretch = true},
};

// The root of every chain: it has no .base and, as "35_base4" is not registered as a page, serves
// just to be built upon. It is also the one table here that sets .rules. The address of what
// TransferOrderPageRules returns is kept, so that object has to live as long as the table does.
const TPageTable kBase_Order35Pages{.id = "35_base4",
                                    .table = "order35",
                                    .tabCaption = "Поручение",
                                    .panels = kBasePanels_Order35Pages,
                                    .fields = kBaseFields_Order35Pages,
                                    .rules = &TransferOrderPageRules()};

// --- what several versions add alike ---

// The help on filling in the crediting orders, a page of the database.
QWidget* MakeHelpButton_Order35Pages(QWidget* parent)
{
    // The key picks the help page. Order 37 reuses this button from 37_5 on, so changing the key
    // changes the help of both orders.
    return MakeTransferHelpButton(parent, QStringLiteral("ORD35_VEXH"));
}

// Order 5 puts the button above the receiver's group, which stands at 10. The row is repeated in
// the panels of 37_5, so a change here belongs there as well.
const TPanelDesc kHelpPanels_Order35Pages[] = {
    {.name = "pnHelp", .kind = Row, .parent = "pnMain", .order = 5},
};

// Kept as a single row, not an array, because it is used in two ways: alone in 35_4 and joined
// with the receiver's client in 37_5.
const TFieldDesc kHelpField_Order35Pages =
    {.name = "btHelp", .kind = Frame, .panel = "pnHelp", .order = 10, .make = MakeHelpButton_Order35Pages};

// The receiver's client given in full (code, name, BIC/BEI, account) in
// place of the single code.
const TPanelDesc kReceiverClientPanels_Order35Pages[] = {
    {.name = "gbReceiverClient", .kind = Group, .caption = "Клиент получателя", .parent = "pnMain", .order = 20},
};

// The code is still written to client_cod, but the lookup moves from q_clients to contragents. The
// field has a new name, so removing "edClientCode" does not touch it, and the column is left with
// one edit. Name, BIC/BEI and account bring columns of their own.
const TFieldDesc kReceiverClientFields_Order35Pages[] = {
    {.name = "edReceiverClientCode", .column = "client_cod", .caption = "Код клиента", .kind = Code,
     .panel = "gbReceiverClient", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "NAME",
     .dialogCaption = "Контрагенты в реестрах/депозитариях", .sql = "select * from contragents", .hideName = true},
    {.name = "edReceiverClientName", .column = "client_name",
     .caption = "Полное наименование юр.лица / ФИО физ.лица", .panel = "gbReceiverClient", .order = 20, .span = 2,
     .length = 254},
    {.name = "edReceiverClientBic", .column = "client_bic", .caption = "BIC/BEI", .panel = "gbReceiverClient",
     .order = 30, .length = 11},
    {.name = "edReceiverClientAccount", .column = "client_acc", .caption = "Номер счета", .panel = "gbReceiverClient",
     .order = 40, .length = 35},
};

// The old edit goes together with the row that held nothing else. The new group takes the same
// order, 20, so the client stays between the receiver and the place of settlement. The rows fit
// the versions whose base still has the single code: 35_5, 351_5 and 37_5.
const TDescChange kReceiverClientChanges_Order35Pages[] = {
    {.kind = TChangeKind::Remove, .name = "edClientCode"},
    {.kind = TChangeKind::Remove, .name = "pnReceiverClient"},
};

// The deal's frame is already described in the base inside a hidden panel, so showing the panel is
// enough and no field is added. It then appears at 85, between the price and the flags.
const TDescChange kShowDeal_Order35Pages[] = {
    {.kind = TChangeKind::Show, .name = "pnDeal"},
};

// The receiver named in full: participant, account and section.
const TDescChange kReceiverRequired_Order35Pages[] = {
    {.kind = TChangeKind::Require, .name = "edAccount", .required = TRequired::Declared},
    {.kind = TChangeKind::Require, .name = "edSection", .required = TRequired::Declared},
};

// The section identifier stands for the account and the section; the page's
// rules say which of them is asked for.
const TFieldDesc kIdentifierFields_Order35Pages[] = {
    {.name = "SectionIdentCodeEdit", .column = "section_id", .caption = "Идентификатор раздела", .kind = Code,
     .panel = "gbReceiver", .order = 15, .length = 8, .codeField = "section_id", .nameField = "section_id_name",
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .hideName = true,
     .columns = kTransferIdentifierColumns, .numeric = true},
};

// Lifts the requirement set earlier in both chains, by 35_7 for order 35 and by 37_7 for order 37.
// Without this an order that gives just the identifier would still be asked for the account and
// the section.
const TDescChange kIdentifierChanges_Order35Pages[] = {
    {.kind = TChangeKind::Require, .name = "edAccount", .required = TRequired::No},
    {.kind = TChangeKind::Require, .name = "edSection", .required = TRequired::No},
};

// The counter order asked for and the payment not, neither to be changed (order 37).
const TFieldDesc kV37_4Fields_Order35Pages[] = {
    {.name = "cbNeedCvit37", .column = "need_cvit", .caption = "Необходимость встречного поручения", .kind = Check,
     .panel = "pnFlags", .order = 10, .readOnly = true, .defaultValue = "Y"},
    {.name = "cbRecivPayment37", .column = "reciv_payment", .caption = "Оплата операции в месте расчетов получателем",
     .kind = Check, .panel = "pnFlags", .order = 20, .readOnly = true, .defaultValue = "N"},
};

// Takes the editable checks off before the fixed ones stand for them. Both pairs write need_cvit
// and reciv_payment; leaving the old ones would put two edits on one column.
const TDescChange kNoFlags_Order35Pages[] = {
    {.kind = TChangeKind::Remove, .name = "cbNeedCvit"},
    {.kind = TChangeKind::Remove, .name = "cbRecivPayment"},
};

// --- order 35: 35_4 ... 35_10 ---

// 35_4: no counter order; the help.
const TFieldDesc kV4Fields_Order35Pages[] = {kHelpField_Order35Pages};
// The removal carries on to every version built on 35_4, 352_1 included. The payment check stays,
// so the flags' row is not empty and keeps its default "N".
const TDescChange kV4Changes_Order35Pages[] = {
    {.kind = TChangeKind::Remove, .name = "cbNeedCvit"},
};
// The first version of order 35 and the point where its chain parts from 35/1 and 37, which start
// from "35_base4" themselves and so get neither this help button nor this removal.
const TPageTable kV4_Order35Pages{.id = "35_4",
                                  .base = "35_base4",
                                  .panels = kHelpPanels_Order35Pages,
                                  .fields = kV4Fields_Order35Pages,
                                  .changes = kV4Changes_Order35Pages};

// Shares its three arrays with 351_5, and its fields and changes with 37_5. An edit made for order
// 35 alone would therefore need a separate array.
const TPageTable kV5_Order35Pages{.id = "35_5",
                                  .base = "35_4",
                                  .panels = kReceiverClientPanels_Order35Pages,
                                  .fields = kReceiverClientFields_Order35Pages,
                                  .changes = kReceiverClientChanges_Order35Pages};

// A table may give changes and nothing else; panels and fields then come from the base as they
// are.
const TPageTable kV6_Order35Pages{.id = "35_6", .base = "35_5", .changes = kShowDeal_Order35Pages};

// 35_7: the sender with his person type, account type and identity documents,
// the whole width of the page for his documents' list.
const TPanelDesc kV7Panels_Order35Pages[] = {
    {.name = "pnSenderEx", .kind = Column, .caption = "Отправитель", .parent = "pnMain", .order = 50},
};
// One frame takes over what four separate edits held. Code that looks for the sender's edits on
// the page has to ask the frame from this version on, which is what SenderFrameUsed tells in the
// page class.
const TFieldDesc kV7Fields_Order35Pages[] = {
    {.name = "frameSenderEx", .kind = Frame, .panel = "pnSenderEx", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TframeClientRequisitionsEx(parent); }, .stretch = true},
};
// The four edits are removed with their group, and the new panel takes the group's order, 50. The
// group of the sender's client, at 60, is a separate one and stays. The last two rows repeat
// kReceiverRequired_Order35Pages because a table takes a single array of changes.
const TDescChange kV7Changes_Order35Pages[] = {
    {.kind = TChangeKind::Remove, .name = "edSenderCode"},
    {.kind = TChangeKind::Remove, .name = "edSenderName"},
    {.kind = TChangeKind::Remove, .name = "edSenderBic"},
    {.kind = TChangeKind::Remove, .name = "edSenderAccount"},
    {.kind = TChangeKind::Remove, .name = "gbSender"},
    {.kind = TChangeKind::Require, .name = "edAccount", .required = TRequired::Declared},
    {.kind = TChangeKind::Require, .name = "edSection", .required = TRequired::Declared},
};
// From here on the account and the section are required: optional in 35_base4 to 35_6, required in
// 35_7 to 35_9, optional again in 35_10. 352_1 inherits the requirement through 35_8.
const TPageTable kV7_Order35Pages{.id = "35_7",
                                  .base = "35_6",
                                  .panels = kV7Panels_Order35Pages,
                                  .fields = kV7Fields_Order35Pages,
                                  .changes = kV7Changes_Order35Pages};

// 35_8: the operation basis.
const TPageTable kV8_Order35Pages{
    .id = "35_8", .base = "35_7", .panels = kTransferBasisPanels, .fields = kTransferBasisFields};

// 35_9: the basis name and the encumbrances.
const auto kV9Panels_Order35Pages = JoinRows(kTransferBasisNamePanels, kTransferEncumbrancePanels);
// JoinRows takes sequences of rows, so the single basis name row is wrapped as a span of one
// element. The result is held in a named constant, not passed as a temporary, so that the rows
// last as long as the table that refers to them.
const auto kV9Fields_Order35Pages = JoinRows(std::span<const TFieldDesc>(&kTransferBasisNameField, 1), kTransferEncumbranceFields);
// The joined rows must be defined above this table: constants of one source file are initialised
// in the order they are written.
const TPageTable kV9_Order35Pages{
    .id = "35_9", .base = "35_8", .panels = kV9Panels_Order35Pages, .fields = kV9Fields_Order35Pages};

// 35_10: the section identifier.
const TPageTable kV10_Order35Pages{.id = "35_10",
                                   .base = "35_9",
                                   .fields = kIdentifierFields_Order35Pages,
                                   .changes = kIdentifierChanges_Order35Pages};

// --- order 35/2 (352_1): the fund-unit acquisition, most blocks withdrawn ---

const TFieldDesc kV352Fields_Order35Pages[] = {kTransferBasisNameField};
// Most of these blocks come from different steps of the chain: the help from 35_4, the shown deal
// from 35_6, the sender's frame from 35_7, the rest from the base. The deal is thus shown by 35_6
// and hidden again here. What remains is the receiver, his client, the security, the price and the
// bases. A panel that 35_8 or an earlier version gains later will show up on this page too unless
// it is also hidden here.
const TDescChange kV352Changes_Order35Pages[] = {
    {.kind = TChangeKind::Hide, .name = "pnOperation"}, {.kind = TChangeKind::Hide, .name = "pnSenderEx"},
    {.kind = TChangeKind::Hide, .name = "gbSenderClient"}, {.kind = TChangeKind::Hide, .name = "pnBaseOn"},
    {.kind = TChangeKind::Hide, .name = "pnAddInfo"},   {.kind = TChangeKind::Hide, .name = "pnFlags"},
    {.kind = TChangeKind::Hide, .name = "pnPlace"},     {.kind = TChangeKind::Hide, .name = "pnDeal"},
    {.kind = TChangeKind::Hide, .name = "pnHelp"},
};
// Built on 35_8 and not on 35_9, so it takes the basis name by itself and stays without the
// encumbrances. Its class descends from TfrmOrder35View8 in the same way.
const TPageTable kV352_Order35Pages{.id = "352_1",
                                    .base = "35_8",
                                    .panels = kTransferBasisNamePanels,
                                    .fields = kV352Fields_Order35Pages,
                                    .changes = kV352Changes_Order35Pages};

// --- order 35/1: 351_4 ... 351_7 ---

// 351_4: the operation mark and the counter order withdrawn; the payment by
// the receiver, shown and not to be changed.
const TFieldDesc kV351Fields_Order35Pages[] = {
    {.name = "cbRecivPayment351", .column = "reciv_payment", .caption = "Оплата операции в месте расчетов получателем",
     .kind = Check, .panel = "pnFlags", .order = 20, .readOnly = true, .defaultValue = "Y"},
};
// Without the mark, the operation's row keeps the number alone. The counter order has no successor
// here, while the payment check is replaced by the read-only one with the default "Y", the
// opposite of the base's "N".
const TDescChange kV351Changes_Order35Pages[] = {
    {.kind = TChangeKind::Remove, .name = "cbOperMark"},
    {.kind = TChangeKind::Remove, .name = "cbNeedCvit"},
    {.kind = TChangeKind::Remove, .name = "cbRecivPayment"},
};
// Starts from the common base and not from 35_4, so the counter order has to be removed here once
// more and there is no help button.
const TPageTable kV351_4_Order35Pages{
    .id = "351_4", .base = "35_base4", .fields = kV351Fields_Order35Pages, .changes = kV351Changes_Order35Pages};
// The receiver's client is the same as in 35_5, but the fixed payment check of 351_4 stays in
// force beneath it.
const TPageTable kV351_5_Order35Pages{.id = "351_5",
                                      .base = "351_4",
                                      .panels = kReceiverClientPanels_Order35Pages,
                                      .fields = kReceiverClientFields_Order35Pages,
                                      .changes = kReceiverClientChanges_Order35Pages};
// The account and the section stay optional in this chain: neither this table nor the others of
// order 35/1 change their requirement.
const TPageTable kV351_6_Order35Pages{.id = "351_6", .base = "351_5", .changes = kShowDeal_Order35Pages};
// 351_7 differs by its rules only.
const TPageTable kV351_7_Order35Pages{.id = "351_7", .base = "351_6"};

// --- order 37: 37_4 ... 37_10 ---

const TPageTable kV37_4_Order35Pages{
    .id = "37_4", .base = "35_base4", .fields = kV37_4Fields_Order35Pages, .changes = kNoFlags_Order35Pages};

// Both rows repeat ones given above, the help's and the receiver's client's. A new caption or
// order for either has to be set in both places, or the pages of orders 35 and 37 will differ.
const TPanelDesc kV37_5Panels_Order35Pages[] = {
    {.name = "pnHelp", .kind = Row, .parent = "pnMain", .order = 5},
    {.name = "gbReceiverClient", .kind = Group, .caption = "Клиент получателя", .parent = "pnMain", .order = 20},
};
// Unlike the panels, the field rows are taken from the shared definitions, so a change to them
// reaches orders 35 and 37 alike. The help row is first wrapped as a span of one, as the joining
// works on sequences.
const auto kV37_5Fields_Order35Pages =
    JoinRows(std::span<const TFieldDesc>(&kHelpField_Order35Pages, 1), std::span<const TFieldDesc>(kReceiverClientFields_Order35Pages));
// Does in one step what order 35 does in two, 35_4 for the help and 35_5 for the client. The
// single client code is still there to be removed, since 37_4 changes the flags only.
const TPageTable kV37_5_Order35Pages{.id = "37_5",
                                     .base = "37_4",
                                     .panels = kV37_5Panels_Order35Pages,
                                     .fields = kV37_5Fields_Order35Pages,
                                     .changes = kReceiverClientChanges_Order35Pages};
// The same change as in 35_6 and 351_6, so the deal takes the same place on the pages of the three
// orders.
const TPageTable kV37_6_Order35Pages{.id = "37_6", .base = "37_5", .changes = kShowDeal_Order35Pages};
// Adds no field: it makes the account and the section required, as 35_7 does for order 35. This
// holds for 37_7 and 37_8, until 37_9 lifts it.
const TPageTable kV37_7_Order35Pages{.id = "37_7", .base = "37_6", .changes = kReceiverRequired_Order35Pages};
// The encumbrances' rows are used without joining because this version adds nothing else; 35_9
// brings them together with the basis name.
const TPageTable kV37_8_Order35Pages{.id = "37_8",
                                     .base = "37_7",
                                     .panels = kTransferEncumbrancePanels,
                                     .fields = kTransferEncumbranceFields};
// Reuses the rows of 35_10. The identifier, at order 15, stands between the participant (10) and
// the account (20) in the receiver's group.
const TPageTable kV37_9_Order35Pages{.id = "37_9",
                                     .base = "37_8",
                                     .fields = kIdentifierFields_Order35Pages,
                                     .changes = kIdentifierChanges_Order35Pages};

// 37_10: the services of higher-tier depositories.
const TPanelDesc kV37Panels_Order35Pages[] = {
    {.name = "gbHigherTier", .kind = Group, .caption = "Сервисы вышестоящих депозитариев", .parent = "pnMain",
     .order = 125},
};

// The pool identifier asks for the letters to be kept as typed, the one field of these tables to
// do so. The priorities' statement has no condition on the place of settlement; narrowing the list
// to the order's place is the work of TfrmOrder37View10::ControlEntered, so it must not be
// expected from the description alone.
const TFieldDesc kV37Fields_Order35Pages[] = {
    {.name = "edPackReference", .column = "pack_reference", .caption = "Идентификатор пула ICSD",
     .panel = "gbHigherTier", .order = 10, .length = 16, .keepCase = true},
    {.name = "edPriorInd", .column = "prior_ind", .caption = "Приоритет исполнения поручения ICSD", .kind = Code,
     .panel = "gbHigherTier", .order = 20, .length = 4, .codeField = "exec_priority", .nameField = "NAME",
     .dialogCaption = "Приоритеты в местах расчетов", .sql = "select * from settl_places_priorities",
     .notFound = "Значение не найдено в справочнике", .codeCaption = "Приоритет исполнения поручения",
     .nameEdit = "edPriorIndName"},
};

// Though its name carries no version, this is the table of 37_10, the end of the chain 37_10,
// 37_9, 37_8, 37_7, 37_6, 37_5, 37_4, 35_base4. Its group has order 125 and so comes after the
// additional information, at 120.
const TPageTable kV37_Order35Pages{
    .id = "37_10", .base = "37_9", .panels = kV37Panels_Order35Pages, .fields = kV37Fields_Order35Pages};

// Tables are found by their ids in this list and nowhere else, so a new one has to be entered
// here, even if it serves just as a base. The list holds pointers, so the tables are not copied.
// It has twenty entries for nineteen registered pages, the extra one being "35_base4".
const TPageTable* const kTables_Order35Pages[] = {
    &kBase_Order35Pages,   &kV4_Order35Pages,     &kV5_Order35Pages,     &kV6_Order35Pages,
    &kV7_Order35Pages,     &kV8_Order35Pages,     &kV9_Order35Pages,     &kV10_Order35Pages,
    &kV352_Order35Pages,   &kV351_4_Order35Pages, &kV351_5_Order35Pages, &kV351_6_Order35Pages,
    &kV351_7_Order35Pages, &kV37_4_Order35Pages,  &kV37_5_Order35Pages,  &kV37_6_Order35Pages,
    &kV37_7_Order35Pages,  &kV37_8_Order35Pages,  &kV37_9_Order35Pages,  &kV37_Order35Pages};

// The page class of each identifier; the later formats show the newest pages.
template <class Page>
TOrderViewClass PageClass_Order35Pages(const char* id)
{
    // The description is read at once, while the registration runs, and handed to the page class.
    // Nothing checks that Page is the class written for this id, so the caller must pair them
    // rightly: a wrong pair compiles and would weigh one version's rules over another version's
    // fields.
    return DescribedPageClass<Page>(Order35Description(QString::fromLatin1(id)));
}

} // namespace

TPageDescription Order35Description(const QString& id)
{
    // The whole list is passed, not one table, because the bases are named by id. For "35_6" the
    // reading needs 35_6, 35_5, 35_4 and 35_base4.
    return ReadPageDescription(kTables_Order35Pages, id);
}

void RegisterOrder35Pages(TOrderEditorFactory& registry)
{
    // The id stands twice in a row: the first is the key in the registry, the second picks the
    // description, and the two must agree. A new version needs its table, an entry in
    // kTables_Order35Pages, a page class and a row here. The tables partly come from function
    // calls at start-up, so this function belongs after static initialisation, not in another
    // file's static constructor.
    const std::pair<const char*, TOrderViewClass> pages[] = {
        {"35_4", PageClass_Order35Pages<TfrmOrder35View4>("35_4")},
        {"35_5", PageClass_Order35Pages<TfrmOrder35View5>("35_5")},
        {"35_6", PageClass_Order35Pages<TfrmOrder35View6>("35_6")},
        {"35_7", PageClass_Order35Pages<TfrmOrder35View7>("35_7")},
        {"35_8", PageClass_Order35Pages<TfrmOrder35View8>("35_8")},
        {"35_9", PageClass_Order35Pages<TfrmOrder35View9>("35_9")},
        {"35_10", PageClass_Order35Pages<TfrmOrder35View10>("35_10")},
        {"351_4", PageClass_Order35Pages<TfrmOrder351View4>("351_4")},
        {"351_5", PageClass_Order35Pages<TfrmOrder351View5>("351_5")},
        {"351_6", PageClass_Order35Pages<TfrmOrder351View6>("351_6")},
        {"351_7", PageClass_Order35Pages<TfrmOrder351View7>("351_7")},
        {"352_1", PageClass_Order35Pages<TfrmOrder352View1>("352_1")},
        {"37_4", PageClass_Order35Pages<TfrmOrder37View4>("37_4")},
        {"37_5", PageClass_Order35Pages<TfrmOrder37View5>("37_5")},
        {"37_6", PageClass_Order35Pages<TfrmOrder37View6>("37_6")},
        {"37_7", PageClass_Order35Pages<TfrmOrder37View7>("37_7")},
        {"37_8", PageClass_Order35Pages<TfrmOrder37View8>("37_8")},
        {"37_9", PageClass_Order35Pages<TfrmOrder37View9>("37_9")},
        {"37_10", PageClass_Order35Pages<TfrmOrder37View10>("37_10")},
    };
    // The pairs are bound by reference, which spares a copy of each page class entry in the loop.
    // The ids are plain ASCII, so the Latin-1 conversion gives them unchanged.
    for (const auto& [id, page] : pages)
        registry.RegisterEditorOnce(QString::fromLatin1(id), page);
}
