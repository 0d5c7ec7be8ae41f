/*
 * Describes the transfer order page as a chain of tables. The base table holds the whole layout,
 * and each later version names the one before it and lists just the panels and fields it adds and
 * the changes it makes. Order10Description reads one id through that chain, and
 * RegisterOrder10Pages gives the factory a page class for each version. Control names tie the
 * tables to the page class and its rules, which find the edits by name, and column names tie them
 * to the body table and the declared checks. A rename therefore has to be made on both sides.
 */
#include "pages/orders-accounts/Order10Pages.h"

#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/OrderPackInfo.h"
#include "editing/frames/SecList.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order10Page.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

constexpr const char* kDepositorsSql = "select person_code, short_name\nfrom q_deponents";

// --- the base page ---

const TPanelDesc kBasePanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "lbSource", .kind = Caption, .caption = "Со счета депо", .parent = "pnMain", .order = 10},
    {.name = "pnSource1", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnDeponent1", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "lbTarget", .kind = Caption, .caption = "На счет депо", .parent = "pnMain", .order = 40},
    {.name = "pnTarget1", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnAccount2_part1", .kind = Row, .parent = "pnMain", .order = 60},
    {.name = "pnDeponent2", .kind = Row, .parent = "pnMain", .order = 70},
    {.name = "pnAccount2_part2", .kind = Row, .parent = "pnMain", .order = 80},
    {.name = "pnLoroAcc", .kind = Row, .parent = "pnMain", .order = 90, .hidden = true},
    {.name = "lnBaseAbove", .kind = Separator, .parent = "pnMain", .order = 100},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 110},
    {.name = "lnBaseBelow", .kind = Separator, .parent = "pnMain", .order = 120},
    {.name = "pnlOrderPackInfo", .kind = Column, .caption = "Пакет поручений", .order = 20, .hidden = true},
    {.name = "pnlOrderDealInfo", .kind = Column, .order = 30, .hidden = true},
};

// Fields with no column, such as edSource1 and edTarget1, are not tied to a column of order10. The
// account and section edits carry no sql because their statement depends on the chosen depositor
// and is bound by the page's lookup methods. Designated initialisers must follow the order in
// which the struct declares its members, so a new attribute cannot be put just anywhere in an
// entry.
const TFieldDesc kBaseFields[] = {
    // The account the securities leave.
    {.name = "edSource1", .caption = "Счет субдепозитария", .kind = Code, .panel = "pnSource1", .order = 10,
     .length = 12, .codeField = "ACCOUNT_CODE"},
    {.name = "edSource1_code", .caption = "Код субдепозитария", .kind = Code, .panel = "pnSource1", .order = 20,
     .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Код депонента",
     .sql = kDepositorsSql, .notFound = "Депонент не найден", .nameEdit = "edSource1_name"},
    {.name = "edAccount1_part1", .caption = "Раздел счета депо", .kind = Code, .panel = "pnSource1", .order = 30,
     .length = 17, .codeField = "SECTION_CODE", .dialogCaption = "Раздел счета"},
    {.name = "edDeponent1", .column = "DEP_ACC_C", .caption = "Счет депо", .kind = Code, .panel = "pnDeponent1",
     .order = 10, .length = 12, .codeField = "ACCOUNT_CODE"},
    {.name = "edDeponent1_code", .column = "DEPONENT_C", .caption = "Депонент", .kind = Code,
     .panel = "pnDeponent1", .order = 20, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Код депонента", .sql = kDepositorsSql, .notFound = "Депонент не найден",
     .nameEdit = "edDeponent1_name"},
    {.name = "edAccount1_part2", .column = "SEC_C", .caption = "Раздел счета депо", .kind = Code,
     .panel = "pnDeponent1", .order = 30, .length = 17, .codeField = "SECTION_CODE", .dialogCaption = "Раздел счета"},
    // The account that receives them.
    {.name = "edTarget1", .caption = "Счет субдепозитария", .kind = Code, .panel = "pnTarget1", .order = 10,
     .length = 12, .codeField = "ACCOUNT_CODE", .dialogCaption = "Счет депонента"},
    {.name = "edTarget1_code", .caption = "Код субдепозитария", .kind = Code, .panel = "pnTarget1", .order = 20,
     .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Код депонента",
     .sql = kDepositorsSql, .notFound = "Депонент не найден", .nameEdit = "edTarget1_name"},
    {.name = "edAccount2_part1", .caption = "Раздел счета депо", .kind = Code, .panel = "pnAccount2_part1",
     .order = 10, .length = 17, .codeField = "SECTION_CODE", .dialogCaption = "Раздел счета"},
    {.name = "edDeponent2", .column = "COR_ACC_C", .caption = "Счет депо", .kind = Code, .panel = "pnDeponent2",
     .order = 10, .length = 12, .codeField = "ACCOUNT_CODE", .dialogCaption = "Счет депонента"},
    {.name = "edDeponent2_code", .column = "CORR_CODE", .caption = "Депонент", .kind = Code,
     .panel = "pnDeponent2", .order = 20, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Код депонента", .sql = kDepositorsSql, .notFound = "Депонент не найден",
     .nameEdit = "edDeponent2_name"},
    {.name = "edAccount2_part2", .column = "COR_SEC_C", .caption = "Раздел счета депо", .kind = Code,
     .panel = "pnAccount2_part2", .order = 10, .length = 17, .codeField = "SECTION_CODE",
     .dialogCaption = "Раздел счета"},
    {.name = "DBCodeEdit1", .column = "LORO_ACC_C", .caption = "Номер счета депо\nклиента депонента", .kind = Code,
     .panel = "pnLoroAcc", .order = 10, .length = 17, .codeField = "ACCOUNT_CODE", .dialogCaption = "Раздел счета"},
    // The basis of the transfer.
    {.name = "edBase", .column = "BASE_ON", .caption = "Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .span = 2, .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = "select BASE\nfrom bases", .keepCase = true},
    {.name = "DBEdit1", .column = "BASED_NUMB", .caption = "Номер документа основания перевода",
     .panel = "pnBase", .order = 20},
    {.name = "kvbDBDateEdit1", .column = "BASED_DATE", .caption = "Дата документа основания перевода",
     .kind = Date, .panel = "pnBase", .order = 30},
    // The lines, and the package and deal blocks below the main panel.
    {.name = "frmSecList1", .kind = Frame, .panel = "pnMain", .order = 130,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmSecList(parent); }, .stretch = true},
    {.name = "FrameOrderPackInfo", .kind = Frame, .panel = "pnlOrderPackInfo", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameOrderPackInfo(parent); }},
    {.name = "FrameOrderDealInfo", .kind = Frame, .panel = "pnlOrderDealInfo", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameOrderDealInfo(parent); }},
};

// The root of the chain and the one table with no base. Its id is not among Order10PageIds, so it
// is not registered here as a page of its own.
const TPageTable kBase{.id = "10",
                       .table = "order10",
                       .tabCaption = "Поручение",
                       .panels = kBasePanels,
                       .fields = kBaseFields,
                       .rules = &Order10BaseRules()};

// --- 10_1: the sub-depositary panels hidden, the required fields painted ---

constexpr const char* kSectionsSql = "select sections.SECTION_CODE, section_types.DESCRIPTION\n"
                                     "from sections, section_types\n"
                                     "where sections.SECTION_TYPE = section_types.SECTION_TYPE";
// For edDeponent1_code this statement lasts until the page is entered; PageEntered then puts in
// the one that suits the order's receiver. For edDeponent2_code the rules do not replace it.
constexpr const char* kCapitalDepositorsSql = "select PERSON_CODE, SHORT_NAME\nfrom q_deponents";
// Serves the sub-depositary edits, whose panels 10_1 hides.
constexpr const char* kPersonsSql = "select PERSON_CODE, SHORT_NAME\nfrom persons";

// Used by 10_1 for fields that are marked as required. 10_3 later changes the account, depositor
// and section edits from this to Declared.
TDescChange Painted(const char* name)
{
    return {.kind = TChangeKind::Require, .name = name, .required = TRequired::Painted};
}
// The requirement becomes a declared check, the kind that the page's rules can delete and add
// again by column.
TDescChange Declared(const char* name)
{
    return {.kind = TChangeKind::Require, .name = name, .required = TRequired::Declared};
}
// Takes back a requirement set earlier in the chain: 10_1 paints edBase, and 10_2 makes it
// optional again.
TDescChange Optional(const char* name)
{
    return {.kind = TChangeKind::Require, .name = name, .required = TRequired::No};
}
// Given panel names here. The edits on a hidden panel still exist, so the page finds them, and
// CheckBasePage goes on checking the accounts among them.
TDescChange Hidden(const char* name)
{
    return {.kind = TChangeKind::Hide, .name = name};
}
// The name field changes together with the statement, because this one returns DESCRIPTION as its
// second column. It is an inner join, so a section whose type has no row in section_types is not
// offered.
TDescChange Sections(const char* name, const char* nameCaption)
{
    return {.kind = TChangeKind::Relookup, .name = name, .sql = kSectionsSql, .nameField = "DESCRIPTION",
            .nameCaption = nameCaption};
}
// Just the statement is replaced and the name field stays SHORT_NAME, so any statement passed in
// must return both PERSON_CODE and SHORT_NAME.
TDescChange Participants(const char* name, const char* sql)
{
    return {.kind = TChangeKind::Relookup, .name = name, .sql = sql};
}

// A control may be listed more than once when the changes concern different things:
// edDeponent1_code is made required in one entry and gets its statement in another.
const TDescChange kV1Changes[] = {
    Hidden("pnSource1"),
    Hidden("pnTarget1"),
    Hidden("pnAccount2_part1"),
    Painted("edDeponent1"),
    Painted("edDeponent1_code"),
    Painted("edAccount1_part2"),
    Painted("edDeponent2"),
    Painted("edDeponent2_code"),
    Painted("edAccount2_part2"),
    Painted("edBase"),
    Painted("DBEdit1"),
    Painted("kvbDBDateEdit1"),
    Participants("edDeponent1_code", kCapitalDepositorsSql),
    Participants("edDeponent2_code", kCapitalDepositorsSql),
    Participants("edSource1_code", kPersonsSql),
    Participants("edTarget1_code", kPersonsSql),
    Sections("edAccount1_part1", "Тип"),
    Sections("edAccount1_part2", "Тип"),
    Sections("edAccount2_part1", "Тип раздела"),
    Sections("edAccount2_part2", "Тип раздела"),
};
// From here on the lookups are narrowed as soon as a depositor or account changes, not when the
// edit is entered. The later tables name no rules of their own and build on this one through their
// base.
const TPageTable kV1{.id = "10_1", .base = "10", .changes = kV1Changes, .rules = &Order10VersionRules()};

// --- 10_2: the settlement repo mark; the basis no longer required ---

const TPanelDesc kV2Panels[] = {{.name = "pnAutoBorr", .kind = Row, .order = 40}};
// The default equals the unchecked value, so a new order starts with the mark cleared and a
// definite "N" in the column, not an empty field.
const TFieldDesc kV2Fields[] = {
    {.name = "cbAutoBorr", .column = "auto_borr", .caption = "Расчетное РЕПО", .kind = Check, .panel = "pnAutoBorr",
     .order = 10, .checked = "Y", .unchecked = "N", .defaultValue = "N"},
};
// These three were painted as required in 10_1; the other required fields stay as they were.
const TDescChange kV2Changes[] = {Optional("edBase"), Optional("DBEdit1"), Optional("kvbDBDateEdit1")};
// The added panel has no parent, so its order of 40 is counted among the outer panels: after the
// main panel at 10, the package block at 20 and the deal block at 30.
const TPageTable kV2{.id = "10_2", .base = "10_1", .panels = kV2Panels, .fields = kV2Fields, .changes = kV2Changes};

// --- 10_3: the final parties in blocks that fold, additional information;
// the accounts, depositors and sections required by declared checks ---

const TPanelDesc kV3Panels[] = {
    {.name = "pnSellDecu", .kind = Collapse, .caption = "Информация о конечном отправителе", .parent = "pnMain",
     .order = 35},
    {.name = "gbdecu", .kind = Group, .caption = "  Депозитарий", .parent = "pnSellDecu", .order = 10},
    {.name = "gbsell", .kind = Group, .caption = "Отправитель", .parent = "pnSellDecu", .order = 20},
    {.name = "pnBuyrRecu", .kind = Collapse, .caption = "Информация о конечном получателе", .parent = "pnMain",
     .order = 85},
    {.name = "gbrecu", .kind = Group, .caption = "  Депозитарий", .parent = "pnBuyrRecu", .order = 10},
    {.name = "gbbuyr", .kind = Group, .caption = "Получатель", .parent = "pnBuyrRecu", .order = 20},
    {.name = "pnAddInfo", .kind = Group, .caption = "Дополнительная информация", .order = 50},
};

// Account, BIC and name of one block of the final parties.
#define ORDER10_PARTY_BLOCK(Prefix, prefix)                                                                         \
    {.name = "ed" #Prefix "Acc", .column = #prefix "_acc", .caption = "Номер счета", .panel = "gb" #prefix,          \
     .order = 10, .length = 35},                                                                                    \
        {.name = "ed" #Prefix "Bic", .column = #prefix "_bic", .caption = "BIC", .panel = "gb" #prefix, .order = 20, \
         .length = 11},                                                                                             \
        {.name = "ed" #Prefix "Name", .column = #prefix "_name", .caption = "Наименование", .panel = "gb" #prefix,   \
         .order = 30, .length = 140, .stretch = true}

// The macro joins its arguments into names: (Decu, decu) gives edDecuAcc on decu_acc, edDecuBic on
// decu_bic and edDecuName on decu_name, all in the panel gbdecu. The rules recognise these edits
// by the endings Bic and Name, and their column lists go by the same column names, so the pattern
// must hold for a new block too.
const TFieldDesc kV3Fields[] = {
    ORDER10_PARTY_BLOCK(Decu, decu),
    ORDER10_PARTY_BLOCK(Sell, sell),
    ORDER10_PARTY_BLOCK(Recu, recu),
    ORDER10_PARTY_BLOCK(Buyr, buyr),
    {.name = "edAddInfo", .column = "ADD_INFO", .caption = "Дополнительная\nинформация", .panel = "pnAddInfo",
     .order = 10, .length = 254},
};
#undef ORDER10_PARTY_BLOCK

// The same six edits that 10_1 painted. The basis fields are missing from the list because 10_2
// has made them optional.
const TDescChange kV3Changes[] = {
    Declared("edDeponent1"), Declared("edDeponent1_code"), Declared("edAccount1_part2"),
    Declared("edDeponent2"), Declared("edDeponent2_code"), Declared("edAccount2_part2"),
};
// Gaps in the order numbers let the blocks slip in: the sender's at 35 falls between the source
// row at 30 and the target caption at 40, and the receiver's at 85 comes after the target section
// at 80.
const TPageTable kV3{.id = "10_3", .base = "10_2", .panels = kV3Panels, .fields = kV3Fields, .changes = kV3Changes};

// --- 10_4: the encumbrance mark and list between the lines and the package block ---

const TPanelDesc kV4Panels[] = {
    {.name = "pnEncumbrancesFlag", .kind = Row, .order = 15},
    {.name = "pnEncumbrances", .kind = Column, .order = 16},
};
// No default is given, so a mark that was never set stays empty and differs from the blank of a
// cleared one. That difference survives reading because the page turns off trimming of string
// fields when it has the list; with trimming, both would read as empty.
const TFieldDesc kV4Fields[] = {
    // A cleared mark is stored as a blank.
    {.name = "EncumbrancesFrameEnableCheckBox", .column = "promise_ch",
     .caption = "Ценные бумаги обременены обязательствами", .kind = Check, .panel = "pnEncumbrancesFlag",
     .order = 10, .checked = "Y", .unchecked = " "},
    {.name = "EncumbrancesListFrame", .kind = Frame, .panel = "pnEncumbrances", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TEncumbrancesListFrame(parent); }},
};
// The orders 15 and 16 put the mark and the list after the main panel at 10 and before the package
// block at 20. The box and the list must stay in one table, because the page uses the box without
// a test once it has found the list.
const TPageTable kV4{.id = "10_4", .base = "10_3", .panels = kV4Panels, .fields = kV4Fields};

// --- 10_5: on each side the section's identifier stands for the account with its section ---

const PageBuilder::TLookupColumn kIdentifierColumns[] = {
    {.field = "account_code", .caption = "Номер счета"},
    {.field = "section_code", .caption = "Номер раздела"},
};
// At 25 and 65 each identifier row stands right above the row with the account it can replace,
// pnDeponent1 at 30 and pnDeponent2 at 70.
const TPanelDesc kV5Panels[] = {
    {.name = "pnSectionIdent", .kind = Row, .parent = "pnMain", .order = 25},
    {.name = "pnCorSectionIdent", .kind = Row, .parent = "pnMain", .order = 65},
};
// No sql is given: the statement is bound once a depositor is known, and its alias section_id_name
// supplies the name field. The lookup columns must likewise be columns that statement returns,
// here account_code and section_code.
const TFieldDesc kV5Fields[] = {
    {.name = "SectionIdentCodeEdit", .column = "section_id", .caption = "Идентификатор раздела", .kind = Code,
     .panel = "pnSectionIdent", .order = 10, .length = 8, .codeField = "section_id", .nameField = "section_id_name",
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .nameEdit = "SectionIdentEdit",
     .hideName = true, .columns = kIdentifierColumns, .numeric = true},
    {.name = "CorSectionIdentCodeEdit", .column = "corr_sec_id", .caption = "Идентификатор раздела", .kind = Code,
     .panel = "pnCorSectionIdent", .order = 10, .length = 8, .codeField = "section_id",
     .nameField = "section_id_name", .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор",
     .nameEdit = "CorSectionIdentEdit", .hideName = true, .columns = kIdentifierColumns, .numeric = true},
};
// The accounts and sections are required by the identifiers' rules instead.
const TDescChange kV5Changes[] = {
    Optional("edDeponent1"), Optional("edAccount1_part2"), Optional("edDeponent2"), Optional("edAccount2_part2"),
};
// The depositor edits are not among the changes, so they keep the declared requirement of 10_3: an
// identifier can stand for the account and section but not for the depositor.
const TPageTable kV5{.id = "10_5", .base = "10_4", .panels = kV5Panels, .fields = kV5Fields, .changes = kV5Changes};

// Listed from the base to the newest version. A new version needs an entry here as well as its id
// in Order10PageIds, which is a separate list.
const TPageTable* const kTables[] = {&kBase, &kV1, &kV2, &kV3, &kV4, &kV5};

} // namespace

// The span refers to a static array and stays valid for the whole run. The tables receive their
// rules during start-up, so this should be read after the globals are initialised.
std::span<const TPageTable* const> Order10PageTables()
{
    return kTables;
}

const QStringList& Order10PageIds()
{
    // The base id "10" is left out on purpose of registration: a table can be in the chain without
    // being a page that is offered.
    static const QStringList ids{QStringLiteral("10_1"), QStringLiteral("10_2"), QStringLiteral("10_3"),
                                 QStringLiteral("10_4"), QStringLiteral("10_5")};
    return ids;
}

TPageDescription Order10Description(const QString& id)
{
    // For "10_3" the bases lead through 10_2 and 10_1 to 10, so a change in an earlier table also
    // reaches the versions built on it.
    return ReadPageDescription(Order10PageTables(), id);
}

void RegisterOrder10Pages(TOrderEditorFactory& registry)
{
    // The description is read once for each id, at registration, and handed to the page class. All
    // versions share TfrmOrder10Page and differ by their description alone, so a new version needs
    // no class of its own.
    for (const QString& id : Order10PageIds())
        registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder10Page>(Order10Description(id)));
}
