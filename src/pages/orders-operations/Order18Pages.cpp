/*
 * Holds the 18-family order pages as constant tables and hands them to the editor factory. Four
 * root tables (18_1, 18par_1, 18y_1, 18Z_1) list panels and fields in full; every other table
 * names a base and gives only its differences: new panels and fields, changes to inherited ones,
 * or its own rules. Registration pairs an id with a page class, and the id is looked up in the
 * table list to read the description that the class is built with. The base links run parallel to
 * the inheritance of the page classes, so a new version needs a table, an entry in the list, a
 * class and a registration row that agree. The tables take the addresses of rule objects during
 * static initialisation, so descriptions must not be read from another unit's static initialiser.
 */
#include "pages/orders-operations/Order18Pages.h"

#include "editing/frames/SecList.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/ObligationOrderRules.h"
#include "pages/orders-operations/Order18Page.h"
#include "pages/orders-operations/TransferPageParts.h"

#include <utility>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The column names must stay in step with codeField and nameField of each person field that uses
// this query, PERSON_CODE and SHORT_NAME.
constexpr const char* kPersonsSql_Order18Pages = "select PERSON_CODE, SHORT_NAME \nfrom q_deponents\norder by person_code";
// Two reference lists in one result: union all keeps a code that occurs in both, so such a code
// gives two rows that differ in ref_name and ref_index. Sorting by ref_index first puts all rows
// of the first list (1) before those of the second (2), with codes ascending inside each. Rows
// whose in_use is not 'Y' are left out, so a stored code that has since been retired is not found
// by this query.
constexpr const char* kObligationTypeSql_Order18Pages =
    "select code, name, 'Типы ГС' ref_name, 1 ref_index\nfrom suo_agreem\nwhere in_use = 'Y'\nunion all\n"
    "select agreem_rule_code code, agreem_rule_name name, 'Группы сделок СУО' ref_name, 2 ref_index\n"
    "from suo_agreem_rule\nwhere in_use = 'Y'\n\norder by ref_index, code";

// Shows which of the two lists a row came from, the only visible difference when the same code
// stands in both. The field is the alias ref_name given in the query above; rename them together.
const PageBuilder::TLookupColumn kObligationTypeColumns_Order18Pages[] = {
    {.field = "ref_name", .caption = "Справочник"},
};
// currency_code has to remain in the select list of edBaseRate, the field that shows this column.
const PageBuilder::TLookupColumn kIndicatorColumns_Order18Pages[] = {
    {.field = "currency_code", .caption = "Код валюты"},
};
// The account field that uses this column carries no query in its description, so ACCOUNT_TYPE
// must be supplied by whatever fills the list; the same holds for SECTION_TYPE below.
const PageBuilder::TLookupColumn kAccountColumns_Order18Pages[] = {
    {.field = "ACCOUNT_TYPE", .caption = "Тип счёта"},
};
const PageBuilder::TLookupColumn kSectionColumns_Order18Pages[] = {
    {.field = "SECTION_TYPE", .caption = "Тип раздела"},
};

// A person's code edit with the name beside it.
#define ORDER18_PERSON(Name, columnName, Caption, CheckCaption, Panel, Order)                                        \
    {.name = Name, .column = columnName, .caption = Caption, .kind = Code, .panel = Panel, .order = Order,            \
     .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Клиенты КВБ",            \
     .sql = kPersonsSql_Order18Pages, .nameEdit = Name "Name", .required = TRequired::Declared,                       \
     .checkCaption = CheckCaption}
// The obligation type chosen from the combined list, shared by 18_1 and 18Z_1. Name must be a
// string literal, because the name edit's name is made by joining literals: "edObligationType"
// gives "edObligationTypeName". The column is fixed, so a page can hold just one such field. 18/Y
// writes its type field out instead, since this macro would declare it required.
#define ORDER18_TYPE(Name, Dialog, Panel, Order)                                                                      \
    {.name = Name, .column = "obligation_type", .caption = "Тип обязательства", .kind = Code, .panel = Panel,         \
     .order = Order, .length = 4, .codeField = "code", .nameField = "name", .dialogCaption = Dialog,                  \
     .sql = kObligationTypeSql_Order18Pages, .notFound = "Не найден", .codeCaption = "Код ГС / Группа сделок СУО",  \
     .nameEdit = Name "Name", .columns = kObligationTypeColumns_Order18Pages, .required = TRequired::Declared}
// A section identifier, digits only and up to 8 long. The name is hidden and no name edit is
// given, so unlike the person and type macros this one adds a single edit. It has no query of its
// own either, and it is not declared required: whether it must be filled is left to the rules.
#define ORDER18_IDENT(Name, columnName, Caption, Panel, Order)                                                        \
    {.name = Name, .column = columnName, .caption = Caption, .kind = Code, .panel = Panel, .order = Order,            \
     .length = 8, .codeField = "section_id", .nameField = "section_id_name",                                          \
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .hideName = true,                   \
     .columns = kTransferIdentifierColumns, .numeric = true}

// Maker for the Frame fields below: the description keeps this function's address and the widget
// is created when a page needs it. The new frame is given the parent at once, so the Qt parent
// owns and deletes it; the caller must not delete it separately.
QWidget* MakeSecList_Order18Pages(QWidget* parent)
{
    return new TfrmSecList(parent);
}

// --- the obligation: 18_1 ... 18_4 and 1854_2 ---

const TPanelDesc kObligationPanels_Order18Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbParty", .kind = Group, .caption = "Сторона по обязательству", .parent = "pnMain", .order = 10},
    {.name = "gbContragent", .kind = Group, .caption = "Контрагент по обязательству", .parent = "pnMain",
     .order = 20},
    {.name = "gbObligation", .kind = Group, .caption = "Обязательство", .parent = "pnMain", .order = 30},
    {.name = "pnObligation", .kind = Row, .parent = "pnMain", .order = 31},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 60},
};
// Each panel name here must exist in this table or its base. The orders of the panels in pnMain
// leave gaps that later versions fill: the obligation takes 30 and 31, the securities lines of
// 18_3 come at 39 and 40, the parameters of 18_2 at 50, and the additional information stays last
// at 60. Later tables also address these fields by name, so renaming edObligationType or
// edExposureNum means changing their change lists too.
const TFieldDesc kObligationFields_Order18Pages[] = {
    ORDER18_PERSON("edDeponentC", "deponent_c", "Депонент:", "Депонент", "gbParty", 10),
    ORDER18_PERSON("edConCode", "con_code", "Контрагент:", "Контрагент", "gbContragent", 10),
    ORDER18_TYPE("edObligationType", "Типы ГС и Группы сделок СУО", "gbObligation", 10),
    {.name = "edExposureNum", .column = "exposure_num", .caption = "Референс обязательства",
     .panel = "pnObligation", .order = 10, .length = 16, .required = TRequired::Declared},
    {.name = "edTermntnDt", .column = "termntn_dt", .caption = "Дата исполнения обязательства", .kind = Date,
     .panel = "pnObligation", .order = 20},
    {.name = "cbTermntnFlag", .column = "termntn_flag", .caption = "Прекращение обязательства", .kind = Check,
     .panel = "pnObligation", .order = 30},
    {.name = "edAddInfo", .column = "add_info", .caption = "Дополнительная информация", .panel = "pnAddInfo",
     .order = 10, .length = 128, .stretch = true},
};
// The root of the longest chain: 18_2 to 18_6 and both 1854 pages build on it, so an edit here
// reaches all of them. Only a root gives the database table and the tab caption. The rules are
// kept as an address, so the function must return an object that outlives the tables, not a
// temporary.
const TPageTable kV1_Order18Pages{.id = "18_1",
                                  .table = "order18",
                                  .tabCaption = "Поручение",
                                  .panels = kObligationPanels_Order18Pages,
                                  .fields = kObligationFields_Order18Pages,
                                  .rules = &Order18ObligationRules(TOrder18Version::V1)};

// 18_2: the parameters of the collateral management.
const TPanelDesc kV2Panels_Order18Pages[] = {
    {.name = "gbParams", .kind = Group, .caption = "Параметры СУО", .parent = "pnMain", .order = 50},
};
// Orders 10 to 30 leave room after them in the same group for the floating rate, which comes at 40
// and 50.
const TFieldDesc kV2Fields_Order18Pages[] = {
    {.name = "edRepoRate", .column = "repo_rate", .caption = "Ставка РЕПО", .kind = Decimal, .panel = "gbParams",
     .order = 10, .precision = 10, .scale = 5},
    {.name = "edThreshold", .column = "threshold", .caption = "Трешхолд в процентах", .kind = Decimal,
     .panel = "gbParams", .order = 20, .precision = 15, .scale = 4},
    {.name = "edEligType", .column = "elig_type", .caption = "Код корзины", .panel = "gbParams", .order = 30,
     .length = 12},
};
// The group added here is also the place where 18_4 and 1854_2 put their rate fields, so both
// depend on this table being in their base chain.
const TPageTable kV2_Order18Pages{.id = "18_2",
                                  .base = "18_1",
                                  .panels = kV2Panels_Order18Pages,
                                  .fields = kV2Fields_Order18Pages,
                                  .rules = &Order18ObligationRules(TOrder18Version::V2)};

// 18_3: the securities obligations.
const TPanelDesc kV3Panels_Order18Pages[] = {
    {.name = "lbSecList", .kind = Caption, .caption = "Обязательства по ценным бумагам", .parent = "pnMain",
     .order = 39},
};
// The frame has no column, because its content is a set of lines and not one value of the order;
// the page class reads and writes it. Its name is frmSecList here and in 18/Z but SecListFrm in
// 18/Y, so a search by one name would miss the other.
const TFieldDesc kV3Fields_Order18Pages[] = {
    {.name = "frmSecList", .kind = Frame, .panel = "pnMain", .order = 40, .make = MakeSecList_Order18Pages,
     .stretch = true},
};
// From this version on the 18_x chain has securities lines. The 1854 pages branch off at 18_2,
// below this point, and so have none.
const TPageTable kV3_Order18Pages{.id = "18_3",
                                  .base = "18_2",
                                  .panels = kV3Panels_Order18Pages,
                                  .fields = kV3Fields_Order18Pages,
                                  .rules = &Order18ObligationRules(TOrder18Version::V3)};

// 18_4 and 1854_2: the floating rate.
const TFieldDesc kFloatingFields_Order18Pages[] = {
    {.name = "edBaseRate", .column = "base_rate", .caption = "Код индикатора для плавающей ставки РЕПО",
     .kind = Code, .panel = "gbParams", .order = 40, .length = 8, .codeField = "code", .nameField = "item_name",
     .dialogCaption = "Денежные индикаторы",
     .sql = "select code, item_name, currency_code\nfrom interest_rate_type\nwhere in_use = 'Y'\norder by code",
     .nameEdit = "edBaseRateName", .columns = kIndicatorColumns_Order18Pages},
    {.name = "edSpreadRate", .column = "spread_rate", .caption = "Спрэд для плавающей ставки РЕПО",
     .kind = Decimal, .panel = "gbParams", .order = 50, .precision = 10, .scale = 5},
};
// The field array is shared with 1854_2. A change to the floating rate therefore shows on both
// branches and on the versions built on them: 18_5, 18_6 and 1854_3.
const TPageTable kV4_Order18Pages{.id = "18_4",
                                  .base = "18_3",
                                  .fields = kFloatingFields_Order18Pages,
                                  .rules = &Order18ObligationRules(TOrder18Version::V4)};

// 1854_2: the reference optional; it opens the parameters.
const TDescChange k1854Changes_Order18Pages[] = {
    {.kind = TChangeKind::Require, .name = "edExposureNum", .required = TRequired::No},
};
// Based on 18_2 and not on 18_4, which is why it lists the floating-rate fields again: it wants
// the rate but not the securities lines that 18_3 brings. The change relaxes the reference that
// 18_1 declares as required.
const TPageTable k1854_Order18Pages{.id = "1854_2",
                                    .base = "18_2",
                                    .fields = kFloatingFields_Order18Pages,
                                    .changes = k1854Changes_Order18Pages,
                                    .rules = &Order18ObligationRules(TOrder18Version::V1854)};

// --- the marking parameters: 18par_1, 18par_2 ---

const TPanelDesc kMarkingPanels_Order18Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDeponent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "gbMarking", .kind = Group, .caption = "Маркирование ресурсов", .parent = "pnMain", .order = 20},
    {.name = "pnFee", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnChangeable", .kind = Row, .parent = "pnMain", .order = 40},
};
// In the two combos, items and values are matched by position, so both lists need the same number
// of entries in the same order: "Да|Нет" with "Y|N" stores Y for the first choice and N for the
// second. The last fee item is split over two string literals with no bar between them, so they
// join into one and the list has three items for the values 0, 1 and 2. Account and section have
// an exact length equal to their limit, 12 and 17, so a shorter code is incomplete.
const TFieldDesc kMarkingFields_Order18Pages[] = {
    ORDER18_PERSON("DeponentCodeEdit", "deponent_c", "Депонент", "Депонент", "pnDeponent", 10),
    {.name = "AccountCodeEdit", .column = "acc_out", .caption = "Счет депо для вывода", .kind = Code,
     .panel = "gbMarking", .order = 10, .length = 12, .codeField = "ACCOUNT_CODE",
     .dialogCaption = "Счета инициатора", .codeCaption = "Счёт депо", .columns = kAccountColumns_Order18Pages,
     .exactLength = 12},
    {.name = "SectionCodeEdit", .column = "section_out", .caption = "Раздел счета депо для вывода", .kind = Code,
     .panel = "gbMarking", .order = 20, .length = 17, .codeField = "SECTION_CODE", .dialogCaption = "Разделы",
     .codeCaption = "Раздел счёта", .columns = kSectionColumns_Order18Pages, .exactLength = 17},
    {.name = "CompensationFeeComboBox", .column = "cfee", .caption = "Порядок не взимания компенсационных взносов",
     .kind = Combo, .panel = "pnFee", .order = 10,
     .items = "0 - взимать так же, как сейчас|1 - не взимать при переоценке|2 - не взимать при переоценке и первом "
              "клиринговом сеансе",
     .values = "0|1|2", .required = TRequired::Declared},
    {.name = "ChangeableComboBox", .column = "chn_collat", .caption = "Считать указанную в сделке корзину переменной",
     .kind = Combo, .panel = "pnChangeable", .order = 10, .items = "Да|Нет", .values = "Y|N",
     .required = TRequired::Declared},
};
// A second root, sharing the database table order18 with 18_1 but none of its panels or fields.
// The flag false selects the rules without a section identifier; 18par_2 passes true because it
// adds that field.
const TPageTable kPar1_Order18Pages{.id = "18par_1",
                                    .table = "order18",
                                    .tabCaption = "Поручение",
                                    .panels = kMarkingPanels_Order18Pages,
                                    .fields = kMarkingFields_Order18Pages,
                                    .rules = &Order18MarkingRules(false)};
// Order 30 puts the identifier after the account (10) and the section (20) in the same group.
const TFieldDesc kPar2Fields_Order18Pages[] = {
    ORDER18_IDENT("SectionIdentCodeEdit", "section_id", "Идентификатор раздела для вывода", "gbMarking", 30),
};
// The field and the flag go together: rules made with true are meant for a page that has
// SectionIdentCodeEdit.
const TPageTable kPar2_Order18Pages{.id = "18par_2",
                                    .base = "18par_1",
                                    .fields = kPar2Fields_Order18Pages,
                                    .rules = &Order18MarkingRules(true)};

// --- the obligation 18/Y ---

const TPanelDesc kYPanels_Order18Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbParty", .kind = Group, .caption = "Сторона по обязательству", .parent = "pnMain", .order = 10},
    {.name = "gbContragent", .kind = Group, .caption = "Контрагент по обязательству", .parent = "pnMain",
     .order = 20},
    {.name = "gbObligation", .kind = Group, .caption = "Обязательство", .parent = "pnMain", .order = 30},
    {.name = "lbSecList", .kind = Caption, .caption = "Обязательства по ценным бумагам", .parent = "pnMain",
     .order = 39},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 60},
};
// Only the depositor is declared required. The counterparty and the obligation type are written
// out in full and not through the person and type macros, because those would declare them
// required as well. The control names also differ from 18_1 (DeponentCodeEdit, not edDeponentC),
// so rules written for one root cannot look up controls of the other by name.
const TFieldDesc kYFields_Order18Pages[] = {
    ORDER18_PERSON("DeponentCodeEdit", "deponent_c", "Депонент", "Депонент", "gbParty", 10),
    {.name = "ContractorCodeEdit", .column = "con_code", .caption = "Контрагент", .kind = Code,
     .panel = "gbContragent", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Клиенты КВБ", .sql = kPersonsSql_Order18Pages, .nameEdit = "ContractorCodeEditName"},
    {.name = "ObligationTypeCodeEdit", .column = "obligation_type", .caption = "Тип обязательства", .kind = Code,
     .panel = "gbObligation", .order = 10, .length = 4, .codeField = "code", .nameField = "name",
     .dialogCaption = "Коды ГС", .sql = kObligationTypeSql_Order18Pages, .notFound = "Не найден",
     .codeCaption = "Код ГС / Группа сделок СУО", .nameEdit = "ObligationTypeCodeEditName",
     .columns = kObligationTypeColumns_Order18Pages},
    {.name = "SecListFrm", .kind = Frame, .panel = "pnMain", .order = 40, .make = MakeSecList_Order18Pages,
     .stretch = true},
    {.name = "AddInfoFrm", .column = "add_info", .caption = "Дополнительная информация", .panel = "pnAddInfo",
     .order = 10, .length = 128, .stretch = true},
};
// The list kind and the quantity rule of the lines are not in this table; they come from the page
// class, which returns SlOr18Y and qrPositive.
const TPageTable kY1_Order18Pages{.id = "18y_1",
                                  .table = "order18",
                                  .tabCaption = "Поручение",
                                  .panels = kYPanels_Order18Pages,
                                  .fields = kYFields_Order18Pages,
                                  .rules = &Order18YRules()};

// --- the obligation 18/Z: 18Z_1, 18z_2 ---

const TPanelDesc kZPanels_Order18Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbObligation", .kind = Group, .caption = "Обязательство", .parent = "pnMain", .order = 10},
    {.name = "gbParty", .kind = Group, .caption = "Сторона по обязательству", .parent = "pnMain", .order = 20},
    {.name = "gbContragent", .kind = Group, .caption = "Контрагент по обязательству", .parent = "pnMain",
     .order = 30},
    {.name = "lbSecList", .kind = Caption, .caption = "Обязательства по ценным бумагам", .parent = "pnMain",
     .order = 39},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 60},
};
// Person, account and section stand at 10, 20 and 30 on both sides, which leaves 15 free for the
// identifiers of 18z_2. The reference is not declared required here, unlike in 18_1. The two
// counterparty controls are named edCorrAccC and edConSecC, and 18z_3 moves them by exactly these
// names.
const TFieldDesc kZFields_Order18Pages[] = {
    ORDER18_TYPE("edObligationType", "Типы ГС и Группы сделок СУО", "gbObligation", 10),
    {.name = "edExposureNum", .column = "exposure_num", .caption = "Референс обязательства",
     .panel = "gbObligation", .order = 20, .length = 16},
    ORDER18_PERSON("edDeponentC", "deponent_c", "Депонент:", "Депонент:", "gbParty", 10),
    {.name = "edDepAccC", .column = "dep_acc_c", .caption = "Счет депо:", .kind = Code, .panel = "gbParty",
     .order = 20, .length = 12, .codeField = "ACCOUNT_CODE", .dialogCaption = "Счета депонента"},
    {.name = "edSecC", .column = "sec_c", .caption = "Раздел счета депо:", .kind = Code, .panel = "gbParty",
     .order = 30, .length = 17, .codeField = "SECTION_CODE", .dialogCaption = "Разделы депонента"},
    ORDER18_PERSON("edConCode", "con_code", "Контрагент:", "Контрагент:", "gbContragent", 10),
    {.name = "edCorrAccC", .column = "con_acc_c", .caption = "Счет депо:", .kind = Code, .panel = "gbContragent",
     .order = 20, .length = 12, .codeField = "ACCOUNT_CODE", .dialogCaption = "Счета депонента"},
    {.name = "edConSecC", .column = "con_sec_c", .caption = "Раздел счета депо:", .kind = Code,
     .panel = "gbContragent", .order = 30, .length = 17, .codeField = "SECTION_CODE",
     .dialogCaption = "Разделы депонента"},
    {.name = "frmSecList", .kind = Frame, .panel = "pnMain", .order = 40, .make = MakeSecList_Order18Pages,
     .stretch = true},
    {.name = "frmAddInfo21", .column = "add_info", .caption = "Дополнительная информация", .panel = "pnAddInfo",
     .order = 10, .length = 128, .stretch = true},
};
// The id has a capital Z, while 18z_2 and 18z_3 have a small one. The base of 18z_2 and the
// registration row repeat this spelling, so keep all three the same.
const TPageTable kZ1_Order18Pages{.id = "18Z_1",
                                  .table = "order18",
                                  .tabCaption = "Поручение",
                                  .panels = kZPanels_Order18Pages,
                                  .fields = kZFields_Order18Pages,
                                  .rules = &Order18ZRules(false)};
// Order 15 places each identifier between the person (10) and the account (20) of its side. Both
// fields pick from the same kind of list but write to different columns, section_id for the party
// and corr_sec_id for the counterparty.
const TFieldDesc kZ2Fields_Order18Pages[] = {
    ORDER18_IDENT("SectionIdentCodeEdit", "section_id", "Идентификатор раздела стороны", "gbParty", 15),
    ORDER18_IDENT("CorSectionIdentCodeEdit", "corr_sec_id", "Идентификатор раздела контрагента", "gbContragent",
                  15),
};
// The flag true selects the rules that know the two identifiers, so it belongs with the fields
// above.
const TPageTable kZ2_Order18Pages{
    .id = "18z_2", .base = "18Z_1", .fields = kZ2Fields_Order18Pages, .rules = &Order18ZRules(true)};

// --- the later versions: the obligation named by the deal's registration number ---

const PageBuilder::TLookupColumn kDealGroupColumns_Order18Pages[] = {
    {.field = "ref_name", .caption = "Справочник"},
};
// The deal group of the collateral service; a general-agreement type is taken too (the rules look it up).
#define ORDER18_GROUP(Panel, Order)                                                                                   \
    {.name = "edObligationType", .column = "obligation_type",                                                         \
     .caption = "Группа сделок СУО (код способа обслуживания ГС в КВБ)", .kind = Code, .panel = Panel,               \
     .order = Order, .length = 4, .codeField = "code", .nameField = "name", .dialogCaption = "Группы сделок СУО",    \
     .sql = kObligationDealGroupSql, .notFound = "Значение не найдено в справочнике",                               \
     .codeCaption = "Группа сделок СУО", .nameEdit = "edObligationTypeName",                                        \
     .columns = kDealGroupColumns_Order18Pages}
// The registration number, digits only and up to 12 long. It is not declared required, since an
// obligation may be named by its group and reference instead.
#define ORDER18_REGNO(Panel, Order)                                                                                   \
    {.name = "edRegNo", .column = "reg_no", .caption = "Регистрационный номер сделки", .panel = Panel,               \
     .order = Order, .length = 12, .numeric = true}

// Shared by 18_5 and 1854_3. The group field reuses both the name edObligationType and the column
// obligation_type, so a table that adds it must also remove the inherited field; otherwise two
// controls would claim one name and one column. Orders 5 and 10 put the number above the group.
const TFieldDesc kV5Fields_Order18Pages[] = {
    ORDER18_REGNO("gbObligation", 5),
    ORDER18_GROUP("gbObligation", 10),
};
// The group and the reference are required by the rules, only while the number is not given.
const TDescChange kV5Changes_Order18Pages[] = {
    {.kind = TChangeKind::Remove, .name = "edObligationType"},
    {.kind = TChangeKind::Require, .name = "edExposureNum", .required = TRequired::No},
};
// Two changes are needed because the base still has the old type field and still declares the
// reference required, both inherited from 18_1. 18_6 takes everything from here and names no rules
// of its own.
const TPageTable kV5_Order18Pages{.id = "18_5",
                                  .base = "18_4",
                                  .fields = kV5Fields_Order18Pages,
                                  .changes = kV5Changes_Order18Pages,
                                  .rules = &Order18LaterRules(TOrder18Later::V5)};
// 18_6: the lines' price-type priority, which the page's class shows.
const TPageTable kV6_Order18Pages{.id = "18_6", .base = "18_5"};

// One change is enough for 1854_3: its base 1854_2 has already made the reference optional.
const TDescChange kGroupChanges_Order18Pages[] = {
    {.kind = TChangeKind::Remove, .name = "edObligationType"},
};
// Uses the same new fields as 18_5 but on the 1854 branch, so the page gets the number and the
// group without securities lines. Its rules are a separate version for that reason too.
const TPageTable k1854_3_Order18Pages{.id = "1854_3",
                                      .base = "1854_2",
                                      .fields = kV5Fields_Order18Pages,
                                      .changes = kGroupChanges_Order18Pages,
                                      .rules = &Order18LaterRules(TOrder18Later::V1854_3)};

// 18y_2: the group on each line; the header's is not shown.
const TDescChange kY2Changes_Order18Pages[] = {{.kind = TChangeKind::Hide, .name = "gbObligation"}};
// The change hides the whole panel, and with it the type field inside. Hiding is not removing:
// ObligationTypeCodeEdit stays in the description with its column, so rules can still address it
// by name.
const TPageTable kY2_Order18Pages{.id = "18y_2",
                                  .base = "18y_1",
                                  .changes = kY2Changes_Order18Pages,
                                  .rules = &Order18LaterRules(TOrder18Later::Y2)};

// 18z_3: the counterparty's account, section and identifier kept in the body, no longer shown.
const TPanelDesc kZ3Panels_Order18Pages[] = {
    {.name = "pnConHidden", .kind = Row, .parent = "gbContragent", .order = 90, .hidden = true},
};
// Placed in the obligation group of 18/Z, where the reference stands at 20, so the group reads
// number (5), deal group (10), reference (20).
const TFieldDesc kZ3Fields_Order18Pages[] = {
    ORDER18_REGNO("gbObligation", 5),
    ORDER18_GROUP("gbObligation", 10),
};
// The old type field is removed because the new group field takes its name. The three counterparty
// fields are moved to the hidden row and not removed, so they keep their columns con_acc_c,
// con_sec_c and corr_sec_id. The reference needs no Require change as in 18_5, since 18/Z never
// declared it required.
const TDescChange kZ3Changes_Order18Pages[] = {
    {.kind = TChangeKind::Remove, .name = "edObligationType"},
    {.kind = TChangeKind::Move, .name = "edCorrAccC", .panel = "pnConHidden", .order = 10},
    {.kind = TChangeKind::Move, .name = "edConSecC", .panel = "pnConHidden", .order = 20},
    {.kind = TChangeKind::Move, .name = "CorSectionIdentCodeEdit", .panel = "pnConHidden", .order = 30},
};
// The base has to be 18z_2 and not 18Z_1: CorSectionIdentCodeEdit, which one of the moves names,
// is first added there.
const TPageTable kZ3_Order18Pages{.id = "18z_3",
                                  .base = "18z_2",
                                  .panels = kZ3Panels_Order18Pages,
                                  .fields = kZ3Fields_Order18Pages,
                                  .changes = kZ3Changes_Order18Pages,
                                  .rules = &Order18LaterRules(TOrder18Later::Z3)};

#undef ORDER18_PERSON
#undef ORDER18_TYPE
#undef ORDER18_IDENT
#undef ORDER18_GROUP
#undef ORDER18_REGNO

// The list in which ids are looked up. A table missing here cannot be found, neither as a page nor
// as the base of another, although it still compiles. Each base stands before the tables that
// build on it; keep that order when adding one.
const TPageTable* const kTables_Order18Pages[] = {
    &kV1_Order18Pages,   &kV2_Order18Pages,  &kV3_Order18Pages, &kV4_Order18Pages, &k1854_Order18Pages,
    &kPar1_Order18Pages, &kPar2_Order18Pages, &kY1_Order18Pages, &kZ1_Order18Pages, &kZ2_Order18Pages,
    &kV5_Order18Pages,   &kV6_Order18Pages,  &k1854_3_Order18Pages, &kY2_Order18Pages, &kZ3_Order18Pages};

// Ties a page class to the description of one id. Page must be constructible from a description
// and a parent, which the classes get by inheriting their base's constructors. Nothing checks that
// class and id belong together: 18_6 paired with TfrmOrder18View5 would compile, but without the
// OpenFrames override of TfrmOrder18View6.
template <class Page>
TOrderViewClass PageClass_Order18Pages(const char* id)
{
    // The description is read here, while the class entry is being made, so an error in a table
    // shows at registration and not when a page is first opened. The ids are plain ASCII, so
    // Latin-1 conversion keeps them unchanged.
    return DescribedPageClass<Page>(Order18Description(QString::fromLatin1(id)));
}

} // namespace

// The way in to the tables for code outside, since they are local to this unit. The result is
// returned by value, so a caller may alter its copy without touching the tables.
TPageDescription Order18Description(const QString& id)
{
    return ReadPageDescription(kTables_Order18Pages, id);
}

// Registers every table of the list above. It must run after static initialisation, when the
// tables already hold their rule addresses.
void RegisterOrder18Pages(TOrderEditorFactory& registry)
{
    // Each row writes its id twice, first as the key for the factory and then to read the
    // description. If the two differ, the factory opens one version's page under another's id and
    // the compiler does not notice. The rows match the table list one to one, 15 in each.
    const std::pair<const char*, TOrderViewClass> pages[] = {
        {"18_1", PageClass_Order18Pages<TfrmOrder18View1>("18_1")},
        {"18_2", PageClass_Order18Pages<TfrmOrder18View2>("18_2")},
        {"18_3", PageClass_Order18Pages<TfrmOrder18View3>("18_3")},
        {"18_4", PageClass_Order18Pages<TfrmOrder18View4>("18_4")},
        {"1854_2", PageClass_Order18Pages<TfrmOrder1854View2>("1854_2")},
        {"18par_1", PageClass_Order18Pages<TfrmOrder18PARView1>("18par_1")},
        {"18par_2", PageClass_Order18Pages<TfrmOrder18PARView2>("18par_2")},
        {"18y_1", PageClass_Order18Pages<TfrmOrder18YView1>("18y_1")},
        {"18Z_1", PageClass_Order18Pages<TfrmOrder18ZView>("18Z_1")},
        {"18z_2", PageClass_Order18Pages<TfrmOrder18ZView2>("18z_2")},
        {"18_5", PageClass_Order18Pages<TfrmOrder18View5>("18_5")},
        {"18_6", PageClass_Order18Pages<TfrmOrder18View6>("18_6")},
        {"1854_3", PageClass_Order18Pages<TfrmOrder1854View3>("1854_3")},
        {"18y_2", PageClass_Order18Pages<TfrmOrder18YView2>("18y_2")},
        {"18z_3", PageClass_Order18Pages<TfrmOrder18ZView3>("18z_3")},
    };
    for (const auto& [id, page] : pages)
        registry.RegisterEditorOnce(QString::fromLatin1(id), page);
}
