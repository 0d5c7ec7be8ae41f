/*
 * Describes the pages for deals against payment and for money withdrawals as tables of panels,
 * fields and changes, and registers a page maker for each format version. A table names its base
 * by identifier and gives just what differs, so "194_7" leads through "194_6", "194_5", "194_4",
 * "194_3" and "19_identifiers" back to "19". Registration walks the list of page identifiers, has
 * each chain read into one description and hands the factory a maker that keeps it. The tables
 * call the rules functions, so they are filled during static initialisation, and descriptions must
 * not be asked for before that has finished.
 */
#include "pages/orders-operations/Order19Pages.h"

#include "editing/frames/CurrencyReq3.h"
#include "editing/frames/CurrencyReq5.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/SecList.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order199Page.h"
#include "pages/orders-operations/Order199View1.h"
#include "pages/orders-operations/Order19Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Serves the counterparty and the client of both blocks. The account and section fields have no
// query here, because what they may offer depends on the client chosen.
constexpr const char* kPersonsSql_Order19Pages = "select PERSON_CODE, SHORT_NAME from q_deponents order by person_code";
constexpr const char* kCurrenciesSql_Order19Pages = "select currency_code, name from currencies";
// The items and the values below are parallel lists split at "|". The leading bar makes an empty
// first entry, so the user can leave the question unanswered: position 0 is blank, 1 is "Да" and
// stores "Y", 2 is "Нет" and stores "N".
constexpr const char* kYesNoItems = "|Да|Нет";
// Must keep the same number and order of entries as the items above, or a choice would be stored
// under another one's value.
constexpr const char* kYesNoValues = "|Y|N";

// --- the base page ---

const TPanelDesc kBasePanels_Order19Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnClearing", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "gbSender", .kind = Group, .caption = "Со счета депо", .parent = "pnMain", .order = 20},
    {.name = "gbReceiver", .kind = Group, .caption = "На счет депо", .parent = "pnMain", .order = 30},
    {.name = "pnReserve", .kind = Row, .parent = "pnMain", .order = 35, .hidden = true},
    {.name = "pnDeal", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "lbDocBases", .kind = Caption, .caption = "Документы основания", .parent = "pnMain", .order = 50},
    {.name = "gbPayment", .kind = Group, .caption = "Платежные реквизиты", .parent = "pnMain", .order = 70},
    {.name = "pnSum", .kind = Row, .parent = "pnMain", .order = 80},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 100},
};

// A client of one block, its account and section.
#define ORDER19_BLOCK(Client, clientColumn, clientCaption, Account, accountColumn, Section, sectionColumn, group)   \
    {.name = #Client, .column = clientColumn, .caption = clientCaption, .kind = Code, .panel = group, .order = 10,  \
     .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Клиенты КВБ",            \
     .sql = kPersonsSql_Order19Pages, .nameEdit = #Client "Name"},                                                  \
        {.name = #Account, .column = accountColumn, .caption = "Счет депо", .kind = Code, .panel = group,          \
         .order = 20, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "ACCOUNT_CODE",                      \
         .dialogCaption = "Счета депонента", .codeCaption = "Счет депо", .nameCaption = "Раздел счета",           \
         .hideName = true},                                                                                        \
        {.name = #Section, .column = sectionColumn, .caption = "Раздел счета депо", .kind = Code, .panel = group,   \
         .order = 30, .length = 17, .codeField = "SECTION_CODE", .nameField = "SECTION_CODE",                      \
         .dialogCaption = "Разделы депонента", .codeCaption = "Счет депо", .nameCaption = "Раздел счета",         \
         .hideName = true}

// Fields and panels share one order inside their parent: the base documents frame at 60 falls
// between its caption at 50 and the payment group at 70, and the securities frame at 90 between
// the sum at 80 and the additional information at 100. The two frames have a maker and no column,
// since their rows are not part of the body table. Accounts, sections and money accounts have no
// query, as the page narrows those lookups while the user works. The names matter beyond the
// layout, because later tables and the page's code address controls by them.
const TFieldDesc kBaseFields_Order19Pages[] = {
    {.name = "ceClrClient", .column = "clr_client_code", .caption = "Клиент участника клиринга", .kind = Code,
     .panel = "pnClearing", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Клиенты и инвесторы",
     .sql = "select PERSON_CODE, SHORT_NAME from q_clients where clr_client_member = 'Y' order by person_code",
     .nameEdit = "ceClrClientName"},
    {.name = "ceContragent", .column = "con_code", .caption = "Контрагент", .kind = Code, .panel = "pnClearing",
     .order = 20, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Клиенты КВБ",
     .sql = kPersonsSql_Order19Pages, .nameEdit = "ceContragentName", .required = TRequired::Declared},
    ORDER19_BLOCK(ceCLIENTS, "CLIENT_S", "Отправителя", CEDepoOut, "DEP_ACC_C", CESchetOut, "SEC_C", "gbSender"),
    ORDER19_BLOCK(ceCLIENTR, "CLIENT_R", "Получателя", CEDepoIn, "CORR_ACC_C", CESchetIn, "CORR_SEC_C",
                  "gbReceiver"),
    {.name = "cbBlockSecurities", .column = "reserv_money", .caption = "С резервированием денежных средств",
     .kind = Check, .panel = "pnReserve", .order = 10, .checked = "Y", .unchecked = "N"},
    {.name = "edDealNum", .column = "deal_num", .caption = "Сделка №", .panel = "pnDeal", .order = 10, .length = 16},
    {.name = "edDateDeal", .column = "DEAL_DATE", .caption = "от", .kind = Date, .panel = "pnDeal", .order = 20,
     .required = TRequired::Declared, .checkCaption = "Дата сделки"},
    {.name = "cePlaceTrade", .column = "place_of_trade", .caption = "Место заключения сделки", .kind = Code,
     .panel = "pnDeal", .order = 30, .length = 8, .codeField = "code_place", .nameField = "name_place",
     .dialogCaption = "Место заключения сделки", .sql = "select code_place, name_place from place_trade",
     .nameEdit = "cePlaceTradeName"},
    {.name = "cbDealType", .column = "deal_type", .caption = "Тип расчетов", .kind = Combo, .panel = "pnDeal",
     .order = 40, .items = "|DVP1|DVP2|DVP3", .values = "|DVP1|DVP2|DVP3"},
    {.name = "frmOrderDocBases", .kind = Frame, .panel = "pnMain", .order = 60,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmOrderDocBases(parent); }},
    {.name = "edSenAcc", .column = "sen_acc", .caption = "Номер счета отправителя денежных средств", .kind = Code,
     .panel = "gbPayment", .order = 10, .length = 34, .codeField = "number", .nameField = "bic",
     .dialogCaption = "Банковские счета для ППП", .keepCase = true, .hideName = true},
    {.name = "edSenBic", .column = "sen_bic", .caption = "БИК/BIC Банка отправителя", .panel = "gbPayment",
     .order = 20, .length = 11},
    {.name = "edRecAcc", .column = "rec_acc", .caption = "Номер счета получателя денежных средств", .kind = Code,
     .panel = "gbPayment", .order = 30, .length = 34, .codeField = "number", .nameField = "bic",
     .dialogCaption = "Банковские счета для ППП", .keepCase = true, .hideName = true},
    {.name = "edRecBic", .column = "rec_bic", .caption = "БИК/BIC Банка получателя", .panel = "gbPayment",
     .order = 40, .length = 11},
    {.name = "DBSum", .column = "PAY_SUM", .caption = "Сумма сделки", .kind = Decimal, .panel = "pnSum", .order = 10,
     .precision = 13, .scale = 2, .required = TRequired::Declared, .checkCaption = "Сумма платежа"},
    {.name = "CECurrency", .column = "PAY_CURR", .caption = "Валюта сделки", .kind = Code, .panel = "pnSum",
     .order = 20, .length = 3, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюта платежа",
     .sql = kCurrenciesSql_Order19Pages, .nameEdit = "CECurrencyName", .required = TRequired::Declared,
     .checkCaption = "Валюта платежа"},
    {.name = "frmSecList", .kind = Frame, .panel = "pnMain", .order = 90,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmSecList(parent); }, .stretch = true},
    {.name = "edADD_INFO", .column = "ADD_INFO", .caption = "Дополнительная информация", .panel = "pnAddInfo",
     .order = 10, .length = 254, .stretch = true},
};
#undef ORDER19_BLOCK

// The root of the deal pages and not a page to open: "19" is absent from the page identifiers. Its
// rules take a default kind, with no clearing side, no identifiers and no second part, so a
// version that needs any of these has to bring rules of its own.
const TPageTable kBase_Order19Pages{.id = "19",
                                    .table = "order19",
                                    .tabCaption = "Поручение",
                                    .panels = kBasePanels_Order19Pages,
                                    .fields = kBaseFields_Order19Pages,
                                    .rules = &Order19PageRules({})};

// --- the section identifiers beside each block's account ---

const PageBuilder::TLookupColumn kIdentifierColumns_Order19Pages[] = {
    {.field = "account_code", .caption = "Номер счета"},
    {.field = "section_code", .caption = "Номер раздела"},
};
// Name is turned into text and joined to the endings, so SectionIdent gives the code control
// "SectionIdentCodeEdit" and the name control "SectionIdentEdit". Order 40 puts the field after
// the section, which stands at 30 in the same group. The extra columns let the user see which
// account and section an identifier belongs to before choosing it.
#define ORDER19_IDENTIFIER(Name, idColumn, group)                                                                    \
    {.name = #Name "CodeEdit", .column = idColumn, .caption = "Идентификатор раздела", .kind = Code, .panel = group,  \
     .order = 40, .length = 8, .codeField = "section_id", .nameField = "section_id_name",                          \
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .nameEdit = #Name "Edit",          \
     .hideName = true, .columns = kIdentifierColumns_Order19Pages}
// An extra column in the money indicator's lookup. Its field has to be a column of that lookup's
// query, which selects the whole table, so renaming the column in the database breaks this without
// a change in the query text.
const PageBuilder::TLookupColumn kRateColumns_Order19Pages[] = {
    {.field = "currency_code", .caption = "Код валюты"},
};
// The same arrangement for the interest methods: swift_code comes from a query that selects the
// whole table and is shown next to the code and the base name.
const PageBuilder::TLookupColumn kMethodColumns_Order19Pages[] = {
    {.field = "swift_code", .caption = "Код SWIFT"},
};
// Used by the second versions of both sides and by "19_identifiers". The fields alone are not
// enough: a table that adds them also sets identifiers in its kind, which is how the page's rules
// learn that they are there.
const TFieldDesc kIdentifierFields_Order19Pages[] = {
    ORDER19_IDENTIFIER(SectionIdent, "section_id", "gbSender"),
    ORDER19_IDENTIFIER(CorSectionIdent, "corr_sec_id", "gbReceiver"),
};
#undef ORDER19_IDENTIFIER

// --- 19/0 and 19/1 ---

const TDescChange kShowReserve_Order19Pages[] = {{.kind = TChangeKind::Show, .name = "pnReserve"}};

// The first sending version adds no controls to the base and differs by its rules alone. The kind
// passed in is a temporary that ends with this initialiser, while the address of the rules object
// is kept, so the rules object must live as long as the program and hold no reference to that
// kind.
const TPageTable kV190_1{.id = "190_1",
                         .base = "19",
                         .rules = &Order19PageRules(
                             {.clearing = TOrder19Kind::ClearingSender, .senderRequired = true})};
// A kind is a complete value and is not merged with the base's. Leaving senderRequired out here
// therefore switches it back to false, although "190_1" sets it, while the clearing side has to be
// repeated to stay in force.
const TPageTable kV190_2{.id = "190_2",
                         .base = "190_1",
                         .fields = kIdentifierFields_Order19Pages,
                         .rules = &Order19PageRules({.clearing = TOrder19Kind::ClearingSender, .identifiers = true})};
// The row for reserving money is declared hidden in the base, and this change brings it into view.
// "191_2" and "191_3" get it through their base chain; the sending versions start from "190_1" and
// leave it hidden. The account that decides the clearing client is the receiver's here.
const TPageTable kV191_1{.id = "191_1",
                         .base = "19",
                         .changes = kShowReserve_Order19Pages,
                         .rules = &Order19PageRules(
                             {.clearing = TOrder19Kind::ClearingReceiver, .senderRequired = true})};
// Goes from the receiving side's first version to its second just as "190_2" does for the sender:
// identifiers come in and senderRequired falls back to false.
const TPageTable kV191_2{.id = "191_2",
                         .base = "191_1",
                         .fields = kIdentifierFields_Order19Pages,
                         .rules = &Order19PageRules({.clearing = TOrder19Kind::ClearingReceiver, .identifiers = true})};

// --- 190_3, 190_4 and 191_3: the selection of securities and the pool of orders ---

const TFieldDesc kCarrySelSecFields_Order19Pages[] = {
    {.name = "cbCarrySelSec", .column = "carry_sel_sec", .caption = "Осуществлять подбор ценных бумаг",
     .kind = Check, .panel = "pnDeal", .order = 15, .checked = "Y", .unchecked = "N", .defaultValue = "N"},
};
// Adds one check box at order 15, between the deal number at 10 and the deal date at 20. It gives
// no rules, so the kind that applies is the one set by "190_2" further down the chain. A new order
// starts with "N".
const TPageTable kV190_3{.id = "190_3", .base = "190_2", .fields = kCarrySelSecFields_Order19Pages};

// Order 42 places the group right after the deal row at 40 and before the caption of the base
// documents at 50. Other versions put their own groups between 44 and 49, so a new group needs a
// number that is free in its chain.
const TPanelDesc kPoolPanels_Order19Pages[] = {
    {.name = "gbPool", .kind = Group, .caption = "Пул поручений", .parent = "pnMain", .order = 42},
};
// Pool type and priority begin with an empty entry, so an order outside any pool can leave them
// blank. Number and count are limited to three characters, which allows up to 999. None of these
// fields is declared required; what they need from one another is for the page's pool check,
// switched on by the kind.
const TFieldDesc kPoolFields_Order19Pages[] = {
    {.name = "edPoolReference", .column = "pool_reference", .caption = "Пул №", .panel = "gbPool", .order = 10,
     .length = 16},
    {.name = "cbPoolType", .column = "pool_type", .caption = "Вид пула", .kind = Combo, .panel = "gbPool",
     .order = 20, .items = "|DCR|RCD", .values = "|DCR|RCD"},
    {.name = "edPoolOrderNum", .column = "pool_order_num", .caption = "Порядковый номер поручения в пуле",
     .panel = "gbPool", .order = 30, .length = 3},
    {.name = "edPoolOrderCount", .column = "pool_order_count", .caption = "Количество поручений в пуле",
     .panel = "gbPool", .order = 40, .length = 3},
    {.name = "cbPriority", .column = "priority", .caption = "Приоритет", .kind = Combo, .panel = "gbPool",
     .order = 50, .items = "|1|2|3", .values = "|1|2|3"},
};
// The pool flag goes together with the pool fields: the panel alone would show them without their
// checks, and the flag alone would check controls that do not exist. The clearing side and
// identifiers are repeated because this kind replaces the one from "190_2".
const TPageTable kV190_4{.id = "190_4",
                         .base = "190_3",
                         .panels = kPoolPanels_Order19Pages,
                         .fields = kPoolFields_Order19Pages,
                         .rules = &Order19PageRules(
                             {.clearing = TOrder19Kind::ClearingSender, .identifiers = true, .pool = true})};
// Uses the same pool panel and fields as "190_4", but is based on "191_2", so the receiver's
// clearing side and the visible reserve row stay. The priority field is still in the description;
// priorityClosed tells the rules that on this side it is not open to the user.
const TPageTable kV191_3{.id = "191_3",
                         .base = "191_2",
                         .panels = kPoolPanels_Order19Pages,
                         .fields = kPoolFields_Order19Pages,
                         .rules = &Order19PageRules({.clearing = TOrder19Kind::ClearingReceiver,
                                                     .identifiers = true,
                                                     .pool = true,
                                                     .priorityClosed = true})};

// --- 19/4 and 19/5 with the second part ---

const TPanelDesc kSecondPartPanels_Order19Pages[] = {
    {.name = "gbSecondPart", .kind = Group, .caption = "Вторая часть сделки", .parent = "pnMain", .order = 45},
    {.name = "gbSecondPart2", .kind = Row, .parent = "pnMain", .order = 46},
    {.name = "gbSUO", .kind = Column, .caption = "Параметры СУО сделки", .parent = "pnMain", .order = 47},
    {.name = "SUOFirstPanel", .kind = Row, .parent = "gbSUO", .order = 10},
    {.name = "SUOSecondPanel", .kind = Row, .parent = "gbSUO", .order = 20},
    {.name = "SUOThirdPanel", .kind = Row, .parent = "gbSUO", .order = 30},
    {.name = "gbPack", .kind = Group, .caption = "Пакет поручений", .parent = "pnMain", .order = 48},
};

// The second part's obligation, reference and execution date.
#define ORDER19_OBLIGATION                                                                                          \
    {.name = "ObligationTypeDBCodeEdit", .column = "obligation_type",                                               \
     .caption = "Код типа генерального соглашения (ГС)", .kind = Code, .panel = "gbSecondPart", .order = 10,       \
     .length = 4, .codeField = "code", .nameField = "name", .dialogCaption = "Справочник Генеральных соглашений",   \
     .sql = "select code, name, 'Типы ГС' ref_name, 1 ref_index from suo_agreem where in_use = 'Y'",               \
     .notFound = "Не найден", .nameCaption = "Коды ГС", .nameEdit = "ObligationTypeName"},                          \
        {.name = "ExposureNumDBEdit", .column = "exposure_num", .caption = "Референс обязательства",                \
         .panel = "gbSecondPart", .order = 20, .length = 16},                                                      \
        {.name = "TermntnDtDBDateEdit", .column = "termntn_dt", .caption = "Дата исполнения \r\nобязательства",    \
         .kind = Date, .panel = "gbSecondPart", .order = 30},                                                      \
        {.name = "AnnuRateEdit", .column = "annu_rate", .caption = "Годовая процентная \r\nставка",               \
         .kind = Decimal, .panel = "gbSecondPart2", .order = 30, .precision = 12, .scale = 5}

// The collateral-management parameters and the package; the lists' names end as Suffix.
#define ORDER19_SUO(Suffix, withoutSuoCaption, shiftCaption, shiftItems, shiftValues)                             \
    {.name = "ThresholdEdit", .column = "threshold", .caption = "Максимальный \r\nпроцент отклонения",            \
     .kind = Decimal, .panel = "SUOFirstPanel", .order = 10, .precision = 12, .scale = 5},                        \
        {.name = "WithoutSuo" Suffix, .column = "without_suo", .caption = withoutSuoCaption, .kind = Combo,        \
         .panel = "SUOFirstPanel", .order = 20, .items = kYesNoItems, .values = kYesNoValues},                     \
        {.name = "ShiftTermDt" Suffix, .column = "shift_term_dt", .caption = shiftCaption, .kind = Combo,          \
         .panel = "SUOFirstPanel", .order = 30, .items = shiftItems, .values = shiftValues},                       \
        {.name = "KeepBadSec" Suffix, .column = "keep_bad_sec",                                                    \
         .caption = "Сохранение бумаги в \r\nсделке при исключении \r\nиз корзины", .kind = Combo,                \
         .panel = "SUOSecondPanel", .order = 10, .items = kYesNoItems, .values = kYesNoValues},                    \
        {.name = "IncomeRefundEdit", .column = "income_refund_code", .caption = "Вариант возврата доходов",        \
         .kind = Code, .panel = "SUOThirdPanel", .order = 10, .length = 1, .codeField = "code", .nameField = "name", \
         .dialogCaption = "Варианты возврата доходов",                                                              \
         .sql = "select code, name from income_refunds where relevance = 'Y'", .notFound = "Не найден",            \
         .codeCaption = "Вариант", .nameCaption = "Наименование варианта", .nameEdit = "IncomeRefundName"},        \
        {.name = "Reuse" Suffix, .column = "reuse", .caption = "С реюзом", .kind = Combo, .panel = "SUOThirdPanel", \
         .order = 20, .items = kYesNoItems, .values = kYesNoValues},                                               \
        {.name = "EconomicActivityEdit", .column = "economic_activity_code", .caption = "Вид эк. деятельности",    \
         .kind = Code, .panel = "SUOThirdPanel", .order = 30, .length = 6, .codeField = "code",                    \
         .nameField = "item_name", .dialogCaption = "Виды экономической деятельности",                             \
         .sql = "select code, item_name from economic_activity_type", .notFound = "Не найден",                     \
         .codeCaption = "Код вида", .nameEdit = "EconomicActivityName"},                                           \
        {.name = "PackReferenceDBEdit", .column = "pack_reference", .caption = "Пакет №", .panel = "gbPack",       \
         .order = 10, .length = 16},                                                                               \
        {.name = "PackOrderNumDBEdit", .column = "pack_order_num", .caption = "Количество \r\nпоручений в пакете", \
         .panel = "gbPack", .order = 20, .length = 3},                                                             \
        {.name = "PackOrderCountDBEdit", .column = "pack_order_count",                                             \
         .caption = "Порядковый номер \r\nпоручения в пакете", .panel = "gbPack", .order = 30, .length = 3}

// Shared by both uses of the parameter block, so the two pages read alike until "194_4" replaces
// the field. The line breaks are part of the caption and keep the label narrow enough for its row.
constexpr const char* kShiftCaption =
    "Возможность кредитора \r\nпотребовать досрочного \r\nисполнения";
// The version with a fixed amount to return. In the second row the amount stands at 10, its
// currency at 20 and the yearly rate from the obligation block at 30. The ending "DBComboBox" is
// glued to the list names, giving for example "ShiftTermDtDBComboBox"; a change that addresses
// such a list must use the full name.
const TFieldDesc kSecondPartFields_Order19Pages[] = {
    ORDER19_OBLIGATION,
    {.name = "CashAmountEdit", .column = "cash_amount", .caption = "Сумма подлежащая \r\nвозврату", .kind = Decimal,
     .panel = "gbSecondPart2", .order = 10, .precision = 13, .scale = 2},
    {.name = "CashCurrEdit", .column = "cash_curr", .caption = "Валюта суммы", .kind = Code, .panel = "gbSecondPart2",
     .order = 20, .length = 3, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюта платежа",
     .sql = kCurrenciesSql_Order19Pages, .nameEdit = "CashCurrName"},
    ORDER19_SUO("DBComboBox", "Без оказания услуг СУО", kShiftCaption, kYesNoItems, kYesNoValues),
};

// Starts from the plain base, so it has the second part without section identifiers, and combines
// the sender's required block with the first design of the second part.
const TPageTable kV194_1{.id = "194_1",
                         .base = "19",
                         .panels = kSecondPartPanels_Order19Pages,
                         .fields = kSecondPartFields_Order19Pages,
                         .rules = &Order19PageRules({.clearing = TOrder19Kind::ClearingSender,
                                                     .senderRequired = true,
                                                     .secondPart = TOrder19Kind::SecondPart})};
const TPageTable kV194_2{.id = "194_2",
                         .base = "194_1",
                         .fields = kIdentifierFields_Order19Pages,
                         .rules = &Order19PageRules({.clearing = TOrder19Kind::ClearingSender,
                                                     .identifiers = true,
                                                     .secondPart = TOrder19Kind::SecondPart})};
// Based on "194_1", not on a receiving page, because the controls are the same on both sides. Only
// the rules differ: the clearing client follows the receiver's account instead of the sender's.
const TPageTable kV195_1{.id = "195_1",
                         .base = "194_1",
                         .rules = &Order19PageRules({.clearing = TOrder19Kind::ClearingReceiver,
                                                     .senderRequired = true,
                                                     .secondPart = TOrder19Kind::SecondPart})};
// Takes its controls from "195_1" and adds the identifiers. The reserve row stays hidden here,
// since this chain does not pass through "191_1", where it is shown.
const TPageTable kV195_2{.id = "195_2",
                         .base = "195_1",
                         .fields = kIdentifierFields_Order19Pages,
                         .rules = &Order19PageRules({.clearing = TOrder19Kind::ClearingReceiver,
                                                     .identifiers = true,
                                                     .secondPart = TOrder19Kind::SecondPart})};

// --- the merged 19/4 and 19/5 page: the section identifiers built in, the
// money indicator and the interest method in place of the amount to return ---

const TPageTable kIdentified_Order19Pages{.id = "19_identifiers", .base = "19", .fields = kIdentifierFields_Order19Pages};

// The obligation block still supplies the yearly rate at order 30, and the indicator, spread and
// method follow at 40, 50 and 60, so the places 10 and 20 of the amount and its currency stay
// empty. The interest method keeps the case of its code as typed. The lists end in "ComboBox"
// here, not "DBComboBox", and the later versions' changes rely on that spelling.
const TFieldDesc kMergedFields_Order19Pages[] = {
    ORDER19_OBLIGATION,
    {.name = "BaseRateEdit", .column = "base_rate", .caption = "Код денежного индикатора", .kind = Code,
     .panel = "gbSecondPart2", .order = 40, .length = 8, .codeField = "code", .nameField = "item_name",
     .dialogCaption = "Справочник денежных индикаторов", .sql = "select * from interest_rate_type where in_use = 'Y'",
     .notFound = "Не найден", .codeCaption = "Код КВБ", .nameEdit = "BaseRateName",
     .columns = kRateColumns_Order19Pages},
    {.name = "SpreadRateEdit", .column = "spread_rate", .caption = "Спрэд денежного \r\nиндикатора", .kind = Decimal,
     .panel = "gbSecondPart2", .order = 50, .precision = 12, .scale = 5},
    {.name = "IntMethEdit", .column = "int_meth", .caption = "Метод расчета процентов", .kind = Code,
     .panel = "gbSecondPart2", .order = 60, .length = 8, .codeField = "code", .nameField = "base_name",
     .dialogCaption = "Справочник методов расчета процентов", .sql = "select * from methods_calculation_percent",
     .notFound = "Не найден", .codeCaption = "Код КВБ", .nameCaption = "Наименование базы",
     .nameEdit = "IntMethName", .keepCase = true, .columns = kMethodColumns_Order19Pages},
    ORDER19_SUO("ComboBox", "Без оказания услуг СУО", kShiftCaption, kYesNoItems, kYesNoValues),
};

// One page serves both order types, so no side can be fixed here: ClearingByOrderType leaves the
// choice between sender's and receiver's account to the type the window publishes. Kept as a
// constant apart from the table so that the set of flags can be compared with its successors
// below.
constexpr TOrder19Kind kMergedKind{.clearing = TOrder19Kind::ClearingByOrderType,
                                   .identifiers = true,
                                   .secondPart = TOrder19Kind::MergedSecondPart};
// Based on "19_identifiers" and not on "194_2", which would bring in the amount to return and its
// currency. That base has no second-part panels, so they are named again here; without them the
// merged fields would refer to panels that do not exist.
const TPageTable kV194_3{.id = "194_3",
                         .base = "19_identifiers",
                         .panels = kSecondPartPanels_Order19Pages,
                         .fields = kMergedFields_Order19Pages,
                         .rules = &Order19PageRules(kMergedKind)};

// 194_4: the shift-date right as a list of who may shift it, "4" on a new order.
const TDescChange kV194_4Changes[] = {{.kind = TChangeKind::Remove, .name = "ShiftTermDtComboBox"}};
// Takes the name, column and place of the list removed above. The removal has to hit the inherited
// list before this one is added, or the new list would be lost with it. The same column now stores
// "1" to "4" in place of "Y" and "N", and the fifth entry, "только встречными поручениями", is the
// "4" given to a new order. That start value comes from the kind's shiftTermDefault, as no default
// is declared here.
const TFieldDesc kV194_4Fields[] = {
    {.name = "ShiftTermDtComboBox", .column = "shift_term_dt", .caption = "Право переопределения\r\nдаты исполнения",
     .kind = Combo, .panel = "SUOFirstPanel", .order = 30,
     .items = "|только Кредитор|только Заемщик|обе стороны|только встречными поручениями", .values = "|1|2|3|4"},
};
// The merged kind with the start value for the shift right added. The other three members are
// repeated because a kind does not take anything over from an earlier one.
constexpr TOrder19Kind kShiftKind{.clearing = TOrder19Kind::ClearingByOrderType,
                                  .identifiers = true,
                                  .secondPart = TOrder19Kind::MergedSecondPart,
                                  .shiftTermDefault = true};
// Keeps the controls of "194_3" except for the one list it exchanges. The flag in its rules and
// the value "4" in its list belong together: the start value must be one that the list offers.
const TPageTable kV194_4{.id = "194_4",
                         .base = "194_3",
                         .fields = kV194_4Fields,
                         .changes = kV194_4Changes,
                         .rules = &Order19PageRules(kShiftKind)};

// 194_5: no keep-security parameter; the collateral service's caption renamed.
const TDescChange kV194_5Changes[] = {
    {.kind = TChangeKind::Hide, .name = "SUOSecondPanel"},
    {.kind = TChangeKind::Remove, .name = "WithoutSuoComboBox"},
};
// Replaces a list to change its caption; the column, the place at 20 and the stored "Y" and "N"
// are the same as before. The keep-security list is handled differently: its panel is hidden and
// holds nothing else, so the field remains in the description and just leaves the screen.
const TFieldDesc kV194_5Fields[] = {
    {.name = "WithoutSuoComboBox", .column = "without_suo", .caption = "Без автоматического маржирования",
     .kind = Combo, .panel = "SUOFirstPanel", .order = 20, .items = kYesNoItems, .values = kYesNoValues},
};
// No rules are given, because neither the new caption nor the hidden panel alters what is checked.
// The kind of "194_4" remains in force, with its start value for the shift right.
const TPageTable kV194_5{.id = "194_5", .base = "194_4", .fields = kV194_5Fields, .changes = kV194_5Changes};

// 194_6: the second part's obligation kept in the body, not shown; the
// parties' affiliation and the deal's UTI.
const TPanelDesc kV194_6Panels[] = {
    {.name = "pnObligationHidden", .kind = Row, .parent = "gbSecondPart", .order = 90, .hidden = true},
    {.name = "pnAffiliated", .kind = Row, .parent = "pnMain", .order = 44},
    {.name = "gbUti", .kind = Group, .caption = "Данные по UTI", .parent = "pnMain", .order = 49},
};
// The affiliation box starts at "N" on a new order. None of the UTI fields is declared required:
// which details of the maker are needed depends on what has already been entered, so the page sets
// that while the user works. The code, the LEI and the name are three ways to identify the same
// maker, and 20 is the full length of an LEI.
const TFieldDesc kV194_6Fields[] = {
    {.name = "cbAffiliated", .column = "parties_are_affiliated", .caption = "Связанность (аффилированность) сторон",
     .kind = Check, .panel = "pnAffiliated", .order = 10, .checked = "Y", .unchecked = "N", .defaultValue = "N"},
    {.name = "edUti", .column = "uti", .caption = "UTI", .panel = "gbUti", .order = 10, .length = 52},
    {.name = "edUtiGenCode", .column = "uti_gen_code", .caption = "Лицо формирующее UTI (репозитарный код)",
     .panel = "gbUti", .order = 20, .length = 12},
    {.name = "edUtiGenLei", .column = "uti_gen_lei", .caption = "Лицо формирующее UTI (LEI-код)", .panel = "gbUti",
     .order = 30, .length = 20},
    {.name = "edUtiGenName", .column = "uti_gen_name", .caption = "Лицо формирующее UTI (наименование)",
     .panel = "gbUti", .order = 40, .length = 256, .stretch = true},
};
// The two controls are moved to a hidden row, not removed, so they stay bound to their columns and
// an order that already has an agreement type or reference keeps it when saved. The execution date
// is not moved and remains visible in the group. The target panel is added by this same table, so
// it must exist by the time the moves are applied.
const TDescChange kV194_6Changes[] = {
    {.kind = TChangeKind::Move, .name = "ObligationTypeDBCodeEdit", .panel = "pnObligationHidden", .order = 10},
    {.kind = TChangeKind::Move, .name = "ExposureNumDBEdit", .panel = "pnObligationHidden", .order = 20},
};
// Besides switching on the UTI checks, uti tells the rules not to require the obligation moved out
// of sight above. Without it the user could be asked to fill in a control that cannot be seen.
constexpr TOrder19Kind kUtiKind{.clearing = TOrder19Kind::ClearingByOrderType,
                                .identifiers = true,
                                .secondPart = TOrder19Kind::MergedSecondPart,
                                .shiftTermDefault = true,
                                .uti = true};
// Brings panels, fields, changes and rules at once, and they depend on one another: the moves need
// the hidden panel, and the flag needs the UTI fields.
const TPageTable kV194_6{.id = "194_6",
                         .base = "194_5",
                         .panels = kV194_6Panels,
                         .fields = kV194_6Fields,
                         .changes = kV194_6Changes,
                         .rules = &Order19PageRules(kUtiKind)};
// 194_7: no package of orders.
const TDescChange kV194_7Changes[] = {{.kind = TChangeKind::Hide, .name = "gbPack"}};
// Hides the whole package group and leaves its three fields in the description. The rules of
// "194_6" go on applying, so the UTI checks and the start value for the shift right need no
// mention.
const TPageTable kV194_7{.id = "194_7", .base = "194_6", .changes = kV194_7Changes};

#undef ORDER19_OBLIGATION
#undef ORDER19_SUO

// --- 19/9: the money withdrawal ---

const TPanelDesc kWithdrawalPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnPeriod", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "gbSender", .kind = Group, .caption = "Со счета", .parent = "pnMain", .order = 20},
    {.name = "pnSum", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "gbRequisites", .kind = Column, .caption = "Платежные реквизиты получателя денежных средств",
     .parent = "pnMain", .order = 40},
};
// The period has no empty entry, unlike the lists on the deal pages, so one of the two answers is
// always in place, and a new order starts with "0", "Единожды". The sender's account is typed
// freely here, without a lookup. The bank code accepts Latin letters, digits, spaces, line breaks
// and the listed signs, so a Cyrillic "В" is refused although it looks like the Latin "B".
const TFieldDesc kWithdrawalFields[] = {
    {.name = "rgPeriod", .column = "Period", .caption = "Периодичность запроса", .kind = Combo, .panel = "pnPeriod",
     .order = 10, .items = "Единожды|Ежедневно", .values = "0|1", .defaultValue = "0"},
    {.name = "cbOnFinish", .column = "on_finish", .caption = "На конец операционного дня", .kind = Check,
     .panel = "pnPeriod", .order = 20, .checked = "Y", .unchecked = "N", .defaultValue = "Y"},
    {.name = "edSenAcc", .column = "sen_acc", .caption = "Счет денежных средств отправителя", .panel = "gbSender",
     .order = 10, .length = 34, .required = TRequired::Declared},
    {.name = "edSenBic", .column = "sen_bic", .caption = "БИК/BIC Банка отправителя", .panel = "gbSender",
     .order = 20, .length = 11, .required = TRequired::Declared,
     .allowedChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n"},
    {.name = "DBSum", .column = "PAY_SUM", .caption = "Сумма платежа", .kind = Decimal, .panel = "pnSum",
     .order = 10, .precision = 13, .scale = 2},
    {.name = "ceCurrency", .column = "pay_curr", .caption = "Валюта платежа", .kind = Code, .panel = "pnSum",
     .order = 20, .length = 12, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Код валюты",
     .sql = "select currency_code, name\nfrom currencies\norder by currency_code", .notFound = "Код валюты не найден!",
     .codeCaption = "Код валюты", .nameEdit = "ceCurrencyName"},
    {.name = "FrmCurrencyReq", .kind = Frame, .panel = "gbRequisites", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrmCurrencyReq4(parent); }, .stretch = true},
};
// A root with no base, so it has to name its own body table, tab caption and panels. Its rules
// come from a function without a kind, since the withdrawal versions do not differ in the ways a
// kind describes.
const TPageTable kV199_2{.id = "199_2",
                         .table = "order199",
                         .tabCaption = "Поручение",
                         .panels = kWithdrawalPanels,
                         .fields = kWithdrawalFields,
                         .rules = &Order199PageRules()};
// 199_3: the requisites frame's successor.
const TDescChange kV199_3Changes[] = {{.kind = TChangeKind::Remove, .name = "FrmCurrencyReq"}};
// Same name and place as the frame removed above, so the rest of the page is laid out as before
// and only the class of the requisites frame changes.
const TFieldDesc kV199_3Fields[] = {
    {.name = "FrmCurrencyReq", .kind = Frame, .panel = "gbRequisites", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrmCurrencyReq5(parent); }, .stretch = true},
};
// Needs both lists: without the removal there would be two frames of one name in the requisites
// group, and without the field there would be none.
const TPageTable kV199_3{.id = "199_3", .base = "199_2", .fields = kV199_3Fields, .changes = kV199_3Changes};

// 199_1: the first format, a page of its own with the first requisites frame.
const PageBuilder::TLookupColumn kCurrencyColumns_Order19Pages[] = {
    {.field = "name", .caption = "Наименование"},
};
// A full list of its own and not a set of changes to "199_2". Amount and currency write to the
// same columns but are called edPaySum and ceCurrencyCode, where the later pages use DBSum and
// ceCurrency, so code that finds controls by name cannot be carried over unchanged. The bank code
// has no list of allowed characters here.
const TFieldDesc kV199_1Fields[] = {
    {.name = "rgPeriod", .column = "Period", .caption = "Периодичность запроса", .kind = Combo, .panel = "pnPeriod",
     .order = 10, .items = "Единожды|Ежедневно", .values = "0|1", .defaultValue = "0"},
    {.name = "cbOnFinish", .column = "on_finish", .caption = "На конец операционного дня", .kind = Check,
     .panel = "pnPeriod", .order = 20, .checked = "Y", .unchecked = "N", .defaultValue = "Y"},
    {.name = "edSenAcc", .column = "sen_acc", .caption = "Счет денежных средств отправителя", .panel = "gbSender",
     .order = 10, .length = 34, .required = TRequired::Declared},
    {.name = "edSenBic", .column = "sen_bic", .caption = "БИК/BIC Банка отправителя", .panel = "gbSender",
     .order = 20, .length = 11, .required = TRequired::Declared, .checkCaption = "БИК/BIC банка отправителя"},
    {.name = "edPaySum", .column = "PAY_SUM", .caption = "Сумма платежа", .kind = Decimal, .panel = "pnSum",
     .order = 10, .precision = 13, .scale = 2},
    {.name = "ceCurrencyCode", .column = "pay_curr", .caption = "Валюта платежа", .kind = Code, .panel = "pnSum",
     .order = 20, .length = 12, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Код валюты",
     .sql = "select currency_code, name\nfrom currencies\norder by currency_code", .notFound = "Код валюты не найден!",
     .codeCaption = "Код валюты", .nameEdit = "ceCurrencyCodeName", .columns = kCurrencyColumns_Order19Pages},
    {.name = "FrmCurrencyReq", .kind = Frame, .panel = "gbRequisites", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrmCurrencyReq3(parent); }, .stretch = true},
};
// Shares the panels with "199_2", so a change to them shows on all three withdrawal versions. The
// fields and the rules are separate, which matches the separate page class chosen at registration.
const TPageTable kV199_1{.id = "199_1",
                         .table = "order199",
                         .tabCaption = "Поручение",
                         .panels = kWithdrawalPanels,
                         .fields = kV199_1Fields,
                         .rules = &Order199View1Rules()};

// Bases are found by identifier in this list, so a new table must be entered here even if it is
// never opened itself. It holds 21 tables for 19 page identifiers; the two extra are "19" and
// "19_identifiers". A table that is to be opened also needs a row in the identifiers below.
const TPageTable* const kTables_Order19Pages[] = {
    &kBase_Order19Pages, &kV190_1, &kV190_2, &kV191_1, &kV191_2, &kV194_1, &kV194_2, &kV195_1, &kV195_2,
    &kIdentified_Order19Pages, &kV194_3, &kV194_4, &kV194_5, &kV199_2, &kV199_3, &kV190_3, &kV190_4, &kV191_3,
    &kV194_6, &kV194_7, &kV199_1};

// The registration table of family 19 and of the money withdrawal: each
// identifier, its description and the page class it names. "195_2" is the
// receiving side's second version, which no format of the chain names (its
// descriptor shows "194_2"); it is kept for a document that names it.
const TOrder19PageId kPageIds[] = {
    {"190_1", "190_1", "TfrmOrder190View1"}, {"190_2", "190_2", "TfrmOrder190View2"},
    {"190_3", "190_3", "TfrmOrder190View3"}, {"190_4", "190_4", "TfrmOrder190View4"},
    {"191_1", "191_1", "TfrmOrder191View1"}, {"191_2", "191_2", "TfrmOrder191View2"},
    {"191_3", "191_3", "TfrmOrder191View3"}, {"194_1", "194_1", "TOrder194ViewFrm"},
    {"194_2", "194_2", "TOrder194View2Frm"}, {"194_3", "194_3", "TOrder194View3Frm"},
    {"194_4", "194_4", "TOrder194View4Frm"}, {"194_5", "194_5", "TOrder194View5Frm"},
    {"194_6", "194_6", "TOrder194View6Frm"}, {"194_7", "194_7", "TOrder194View7Frm"},
    {"195_1", "195_1", "TOrder195ViewFrm"},  {"195_2", "195_2", "TOrder195View2Frm"},
    {"199_1", "199_1", "TfrmOrder199View1"}, {"199_2", "199_2", "TfrmOrder199View2"},
    {"199_3", "199_3", "TfrmOrder199View3"},
};

// Page must be constructible from a description, derive from TfrmBaseOrderView and provide
// VisibleForThisDoc. This makes one function do for the three page classes, whose constructors
// could not otherwise be passed to the factory.
template <class Page>
TOrderViewClass PageClass_Order19Pages(const TOrder19PageId& page)
{
    // The chain is resolved once, at registration, and not each time a page is opened.
    const TPageDescription description = Order19Description(QString::fromLatin1(page.description));
    // The maker captures the description by value, because the local one is gone when the factory
    // calls it later. It passes no parent, so whoever calls the maker has to take charge of the
    // new page. The class name is a text from the table and need not be the C++ type:
    // "TfrmOrder190View1" is the name under which a TfrmOrder19BaseView is created.
    return TOrderViewClass{QString::fromLatin1(page.className),
                           [description]() -> TfrmBaseOrderView* { return new Page(description); },
                           &Page::VisibleForThisDoc};
}

} // namespace

// Searches the tables and not the page identifiers, so it can also describe "19" or
// "19_identifiers", which are never registered. The result is a value of its own, and a caller may
// change it without touching the tables.
TPageDescription Order19Description(const QString& id)
{
    return ReadPageDescription(kTables_Order19Pages, id);
}

// Gives other code the registered identifiers together with their description and class names, in
// the order of the table.
std::span<const TOrder19PageId> Order19PageIds()
{
    // The span points at the static array and copies nothing, so it stays valid for the whole run
    // and must be treated as read-only.
    return kPageIds;
}

// Joins each identifier to one of three page classes. It resolves every registered description as
// it goes, so a mistake in a chain comes up here and not when a user opens the page.
void RegisterOrder19Pages(TOrderEditorFactory& registry)
{
    for (const TOrder19PageId& page : kPageIds) {
        // Wrapped so that it can be compared by content and tested for a prefix; comparing the raw
        // pointers would compare addresses.
        const QByteArray id(page.id);
        // The order of the tests matters: "199_1" also starts with "199", so it must be picked out
        // first or it would get the class of the later withdrawal versions. "199_2" and "199_3"
        // fall to the second test, and an identifier such as "194_7" passes both and gets the deal
        // page.
        const TOrderViewClass pageClass = id == "199_1"       ? PageClass_Order19Pages<TfrmOrder199View1>(page)
                                          : id.startsWith("199") ? PageClass_Order19Pages<TfrmOrder199Page>(page)
                                                                 : PageClass_Order19Pages<TfrmOrder19BaseView>(page);
        // Registered under the page's own identifier, while the description was looked up by the
        // second column. The two are equal in every row today, but they are separate so that an
        // identifier can borrow another version's description.
        registry.RegisterEditorOnce(QString::fromLatin1(page.id), pageClass);
    }
}
