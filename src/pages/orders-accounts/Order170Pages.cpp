/*
 * Holds the tables from which the order170 pages are built, and registers one editor per page id.
 * The base table describes the whole page, and a version table names the table it grows from and
 * lists just its differences: panels, fields, or changes that show, hide or remove what it
 * inherits. Order170Description turns an id into a finished description by giving
 * ReadPageDescription the full table list. RegisterOrder170Pages walks the ids, reads the
 * descriptions and hands the registry a creator for each. An edit to one table therefore reaches
 * every version further down its chain.
 */
#include "pages/orders-accounts/Order170Pages.h"

#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/AddInfo170.h"
#include "editing/frames/AddInfo1706.h"
#include "editing/frames/OrderPackInfo.h"
#include "editing/frames/SecList.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/Order170Page.h"

#include <QPushButton>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Shared by the depositor fields of both sides. The two selected columns are the ones
// ORDER170_SIDE names as codeField and nameField, so they have to be renamed together.
constexpr const char* kDepositorsSql_Order170Pages = "select PERSON_CODE, SHORT_NAME\nfrom q_deponents";

// --- the base page: counterparty, both sides, the deal, payment, lines, basis ---

const TPanelDesc kBasePanels_Order170Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnKontrAgent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "gbOut", .kind = Group, .caption = "Со счета депо", .parent = "pnMain", .order = 20},
    {.name = "gbIn", .kind = Group, .caption = "На счет депо", .parent = "pnMain", .order = 30},
    {.name = "pnDeal", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnBlockSecurities", .kind = Row, .parent = "pnMain", .order = 45, .hidden = true},
    {.name = "gbPayment", .kind = Column, .caption = "Платежные реквизиты", .parent = "pnMain", .order = 50},
    {.name = "pnPayAccounts", .kind = Row, .parent = "gbPayment", .order = 10},
    {.name = "pnSum", .kind = Row, .parent = "gbPayment", .order = 20},
    {.name = "pnSecList", .kind = Column, .parent = "pnMain", .order = 60},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 70},
};

// A depositor, its depo account and section of one side.
#define ORDER170_SIDE(Depositor, depositorColumn, NameBox, Account, accountColumn, Section, sectionColumn, group)   \
    {.name = #Depositor, .column = depositorColumn, .caption = "Депонента", .kind = Code, .panel = group,          \
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Депоненты", \
     .sql = kDepositorsSql_Order170Pages, .nameEdit = #NameBox},                                                  \
        {.name = #Account, .column = accountColumn, .caption = "Счет депо", .kind = Code, .panel = group,          \
         .order = 20, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "ACCOUNT_CODE",                      \
         .codeCaption = "Счет депо", .hideName = true},                                                            \
        {.name = #Section, .column = sectionColumn, .caption = "Раздел счета депо", .kind = Code, .panel = group,   \
         .order = 30, .length = 17, .codeField = "SECTION_CODE", .nameField = "SECTION_CODE",                      \
         .codeCaption = "Раздел счета", .hideName = true}

// The orders leave gaps that later versions fill: the section identifiers come in at 5, ahead of
// the depositor at 10, and the BICs at 20 and 40, around the receiver's account at 30. Most names
// repeat members of TfrmOrder170BaseView, so keep the two in step. The account and section fields
// carry no query, because their choice depends on the depositor picked on the page. DBSum, with
// precision 13 and scale 2, leaves eleven digits before the point. The securities frame has no
// column, as its lines are not a value of the body row.
const TFieldDesc kBaseFields_Order170Pages[] = {
    {.name = "CEKontrAgent", .column = "CON_CODE", .caption = "Контрагент", .kind = Code, .panel = "pnKontrAgent",
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Контрагенты",
     .sql = "select person_code,short_name from q_deponents", .nameEdit = "Edit1"},
    ORDER170_SIDE(ceDEPONENT1, "DEPONENT1", Edit2, CEDepoOut, "DEP_ACC_C", CESchetOut, "SEC_C", "gbOut"),
    ORDER170_SIDE(ceDEPONENT2, "DEPONENT2", Edit3, CEDepoIn, "COR_ACC_C", CESchetIn, "COR_SEC_C", "gbIn"),
    {.name = "DBDeadNum", .column = "DEAL_NUM", .caption = "Сделка №", .panel = "pnDeal", .order = 10, .length = 16},
    {.name = "kvbDBDateEdit1", .column = "DEAL_DATE", .caption = "от", .kind = Date, .panel = "pnDeal", .order = 20,
     .checkCaption = "Дата сделки"},
    {.name = "cbBlockSecurities", .column = "block_securities",
     .caption = "С предварительной блокировкой ценных бумаг", .kind = Check, .panel = "pnBlockSecurities",
     .order = 10},
    {.name = "DBSchetOut", .column = "SEN_ACC", .caption = "Счет денежных\nсредств отправителя",
     .panel = "pnPayAccounts", .order = 10, .length = 20},
    {.name = "DBSchetIn", .column = "REC_ACC", .caption = "Счет денежных\nсредств получателя",
     .panel = "pnPayAccounts", .order = 30, .length = 20},
    {.name = "DBSum", .column = "PAY_SUM", .caption = "Сумма платежа", .kind = Decimal, .panel = "pnSum", .order = 10,
     .precision = 13, .scale = 2},
    {.name = "CECurrency", .column = "PAY_CURR", .caption = "Валюта платежа", .kind = Code, .panel = "pnSum",
     .order = 20, .length = 12, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюты",
     .sql = "select currency_code, name from currencies", .nameEdit = "CECurrencyName"},
    {.name = "frmSecList1", .kind = Frame, .panel = "pnSecList", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmSecList(parent); }, .stretch = true},
    {.name = "edBase", .column = "BASE_ON", .caption = "Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .span = 2, .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = "select BASE\nfrom bases", .codeCaption = "Основание", .keepCase = true},
};
#undef ORDER170_SIDE

// The root of every chain. Table name, tab caption and rules are set here and in no version table,
// so the versions depend on inheriting them. It names no base, which is what keeps "170" out of
// Order170PageIds. Order170PageRules is called while the globals are being initialised, so it must
// not count on globals of other source files being ready.
const TPageTable kBase_Order170Pages{.id = "170",
                                     .table = "order170",
                                     .tabCaption = "Поручение",
                                     .panels = kBasePanels_Order170Pages,
                                     .fields = kBaseFields_Order170Pages,
                                     .rules = &Order170PageRules()};

// --- the pieces the versions add ---

#define ORDER170_BICS(senderCaption, receiverCaption)                                                              \
    {.name = "DBEdit1", .column = "SEN_BIC", .caption = senderCaption, .panel = "pnPayAccounts", .order = 20,        \
     .length = 11},                                                                                                \
        {.name = "DBEdit2", .column = "REC_BIC", .caption = receiverCaption, .panel = "pnPayAccounts", .order = 40, \
         .length = 11}

// With orders 20 and 40 the pair interleaves with the accounts at 10 and 30: sender's account,
// sender's BIC, receiver's account, receiver's BIC.
const TFieldDesc kBics[] = {ORDER170_BICS("БИК/BIC Банка\nотправителя", "БИК/BIC Банка\nполучателя")};
const TFieldDesc kBicsSpaced[] = {ORDER170_BICS("БИК/BIC Банка \nотправителя", "БИК/BIC Банка \nполучателя")};
const TFieldDesc kBicsIndented[] = {ORDER170_BICS("БИК/BIC Банка\n отправителя", "БИК/BIC Банка\n получателя")};
// Aimed at the inherited pair. A version that only wants other captions removes the two fields and
// declares them again under the same names, so that neither name is described twice.
const TDescChange kRemoveBics[] = {{.kind = TChangeKind::Remove, .name = "DBEdit1"},
                                   {.kind = TChangeKind::Remove, .name = "DBEdit2"}};

// A panel without a parent stands beside pnMain, not inside it, and is ordered against it: pnMain
// 10, the package 20, this one 30.
const TPanelDesc kAddInfo170Panels[] = {{.name = "pnAddInfo170", .kind = Column, .order = 30}};
const TFieldDesc kAddInfo170Fields[] = {
    {.name = "frmAddInfo1701", .kind = Frame, .panel = "pnAddInfo170", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmAddInfo170(parent); }},
};

// The panel and its check box are in the base already, hidden, so block_securities is described
// for every version. Version 4 of each order type only makes it visible.
const TDescChange kShowBlocking[] = {{.kind = TChangeKind::Show, .name = "pnBlockSecurities"}};

const TPanelDesc kPackPanels[] = {{.name = "pnlOrderPackInfo", .kind = Column, .caption = "Пакет поручений", .order = 20}};
const TFieldDesc kPackFields[] = {
    {.name = "FrameOrderPackInfo", .kind = Frame, .panel = "pnlOrderPackInfo", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameOrderPackInfo(parent); }},
};

const TPanelDesc kAddInfo1706Panels[] = {{.name = "pnAddInfo1706", .kind = Column, .order = 32}};
// Hidden, not removed: frmAddInfo1701 stays in the description of 162_6 and of the versions built
// on it, next to the new frame.
const TDescChange kHideAddInfo170[] = {{.kind = TChangeKind::Hide, .name = "pnAddInfo170"}};

const TPanelDesc kAutoBorrPanels[] = {{.name = "pnlOrderAutoBorr", .kind = Row, .order = 41}};

// Extra columns for the identifier dictionary, so that an identifier can be told by the account
// and section it belongs to.
const PageBuilder::TLookupColumn kIdentifierColumns_Order170Pages[] = {
    {.field = "account_code", .caption = "Номер счета"},
    {.field = "section_code", .caption = "Номер раздела"},
};
// Name is pasted into two control names: SectionIdent gives SectionIdentCodeEdit for the code and
// SectionIdentEdit for the name box. The first has to match the member of the page class. Order 5
// puts the identifier above the depositor of its side.
#define ORDER170_IDENTIFIER(Name, idColumn, group)                                                                  \
    {.name = #Name "CodeEdit", .column = idColumn, .caption = "Идентификатор раздела", .kind = Code, .panel = group, \
     .order = 5, .length = 8, .codeField = "section_id", .nameField = "section_id_name",                          \
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .nameEdit = #Name "Edit",         \
     .hideName = true, .columns = kIdentifierColumns_Order170Pages}
// Shared by 162_8 and 163_7; the first goes to the debit group, the second to the credit group.
const TFieldDesc kIdentifierFields_Order170Pages[] = {
    ORDER170_IDENTIFIER(SectionIdent, "section_id", "gbOut"),
    ORDER170_IDENTIFIER(CorSectionIdent, "corr_sec_id", "gbIn"),
};
#undef ORDER170_IDENTIFIER

// The package frame remains in the description, so page code may still meet FrameOrderPackInfo in
// versions where its panel is not shown.
const TDescChange kHidePack[] = {{.kind = TChangeKind::Hide, .name = "pnlOrderPackInfo"}};

// --- 16/2 ---

const TPageTable k162_1{.id = "162_1", .base = "170"};
// From here each version builds on the one before it. 162_3, for example, is the base, plus the
// BICs of 162_2, plus its own additional information frame.
const TPageTable k162_2{.id = "162_2", .base = "162_1", .fields = kBics};
const TPageTable k162_3{.id = "162_3", .base = "162_2", .panels = kAddInfo170Panels, .fields = kAddInfo170Fields};
const TPageTable k162_4{.id = "162_4", .base = "162_3", .changes = kShowBlocking};
const TPageTable k162_5{.id = "162_5", .base = "162_4", .panels = kPackPanels, .fields = kPackFields};
const TFieldDesc k162_6Fields[] = {
    {.name = "frmAddInfo1706", .kind = Frame, .panel = "pnAddInfo1706", .order = 10,
     .make = [](QWidget* parent) -> QWidget* {
         auto* frame = new TfrmAddInfo1706(parent);
         // The 16/2 pages go without the help button; 163_6 makes the same frame and leaves it
         // visible.
         frame->btHelp->hide();
         return frame;
     }},
};
const TPageTable k162_6{.id = "162_6",
                        .base = "162_5",
                        .panels = kAddInfo1706Panels,
                        .fields = k162_6Fields,
                        .changes = kHideAddInfo170};
// A table takes a single field array, so the BIC pair is spelled out here beside cbAutoBorr. The
// pair differs from the inherited one only in its captions, which have a space before the line
// break.
const TFieldDesc k162_7Fields[] = {
    ORDER170_BICS("БИК/BIC Банка \nотправителя", "БИК/BIC Банка \nполучателя"),
    {.name = "cbAutoBorr", .column = "auto_borr", .caption = "Расчетное РЕПО", .kind = Check,
     .panel = "pnlOrderAutoBorr", .order = 10, .defaultValue = "N"},
};
// The removal and the redeclared BICs belong together: dropping kRemoveBics would leave DBEdit1
// and DBEdit2 both inherited and declared anew.
const TPageTable k162_7{.id = "162_7",
                        .base = "162_6",
                        .panels = kAutoBorrPanels,
                        .fields = k162_7Fields,
                        .changes = kRemoveBics};
const TPageTable k162_8{.id = "162_8", .base = "162_7", .fields = kIdentifierFields_Order170Pages};
const TPageTable k162_9{.id = "162_9", .base = "162_8", .changes = kHidePack};

// --- 16/3 ---

const TPageTable k163_1{.id = "163_1", .base = "170"};
const TPageTable k163_2{.id = "163_2", .base = "163_1", .fields = kBics};
const TPageTable k163_3{.id = "163_3", .base = "163_2", .panels = kAddInfo170Panels, .fields = kAddInfo170Fields};
const TPageTable k163_4{.id = "163_4", .base = "163_3", .changes = kShowBlocking};
const TPageTable k163_5{.id = "163_5", .base = "163_4", .panels = kPackPanels, .fields = kPackFields};
// The single instruction: the settlement in money, its payment purpose in the
// additional information (the help tells how to write it).
const TPanelDesc k163_6Panels[] = {
    {.name = "pnAddInfo1706", .kind = Column, .order = 32},
    {.name = "pnUnionDirection", .kind = Row, .order = 40},
};
// The BIC pair again replaces the inherited one for the sake of its captions, here with the space
// after the line break. The check box starts as "N", so a new order has no settlement in money
// until it is ticked.
const TFieldDesc k163_6Fields[] = {
    ORDER170_BICS("БИК/BIC Банка\n отправителя", "БИК/BIC Банка\n получателя"),
    {.name = "frmAddInfo1706", .kind = Frame, .panel = "pnAddInfo1706", .order = 10,
     .make = [](QWidget* parent) -> QWidget* {
         auto* frame = new TfrmAddInfo1706(parent);
         // Limits what can be typed to 128 characters, the same length edADD_INFO has in the 17
         // family.
         frame->edDopInfo->setMaxLength(128);
         return frame;
     }},
    {.name = "cbUnionDirection", .column = "union_direction", .caption = "С расчетами по денежным средствам",
     .kind = Check, .panel = "pnUnionDirection", .order = 10, .defaultValue = "N"},
};
// One list per table, so hiding the old frame and removing the old BICs are written out together
// instead of reusing kHideAddInfo170 and kRemoveBics.
const TDescChange k163_6Changes[] = {
    {.kind = TChangeKind::Hide, .name = "pnAddInfo170"},
    {.kind = TChangeKind::Remove, .name = "DBEdit1"},
    {.kind = TChangeKind::Remove, .name = "DBEdit2"},
};
const TPageTable k163_6{.id = "163_6",
                        .base = "163_5",
                        .panels = k163_6Panels,
                        .fields = k163_6Fields,
                        .changes = k163_6Changes};
const TPageTable k163_7{.id = "163_7", .base = "163_6", .fields = kIdentifierFields_Order170Pages};
const TPageTable k163_8{.id = "163_8", .base = "163_7", .changes = kHidePack};

// --- the 17 family: eight types, each in versions 1 to 4 ---

// 17/6 and 17/7 move no securities from a side of their own.
const TDescChange kNoDebitSide[] = {{.kind = TChangeKind::Hide, .name = "gbOut"},
                                    {.kind = TChangeKind::Hide, .name = "pnSecList"}};
// 17/30 carries no payment.
const TDescChange kNoPayment[] = {{.kind = TChangeKind::Hide, .name = "gbPayment"}};
const TPanelDesc k17AddInfoPanels[] = {{.name = "pnAddInfo", .kind = Row, .order = 30}};
// The 17 family keeps its additional information in an ordinary field bound to ADD_INFO, where
// 16/2 and 16/3 use a frame of their own.
const TFieldDesc k17AddInfoFields[] = {
    {.name = "edADD_INFO", .column = "ADD_INFO", .caption = "Дополнительная\nинформация", .panel = "pnAddInfo",
     .order = 10, .length = 128, .stretch = true},
};

// Makes the four tables of one type, both variable names and ids coming from the type: 1720 gives
// k1720_1 with id "1720_1", up to k1720_4. Version 1 starts from the base and takes the type's own
// changes, which versions 2 to 4 inherit. Version 2 adds the BICs, 3 the additional information, 4
// shows prior blocking. Type 170 yields "170_1" and so on, distinct from the base id "170".
#define ORDER170_FAMILY(type, versionOneChanges)                                                                   \
    const TPageTable k##type##_1{.id = #type "_1", .base = "170", .changes = versionOneChanges};                    \
    const TPageTable k##type##_2{.id = #type "_2", .base = #type "_1", .fields = kBics};                            \
    const TPageTable k##type##_3{                                                                                    \
        .id = #type "_3", .base = #type "_2", .panels = k17AddInfoPanels, .fields = k17AddInfoFields};              \
    const TPageTable k##type##_4{.id = #type "_4", .base = #type "_3", .changes = kShowBlocking}

// An empty span, since C++ has no arrays of zero length to pass in its place.
const std::span<const TDescChange> kNoChanges{};
ORDER170_FAMILY(170, kNoChanges);
ORDER170_FAMILY(171, kNoChanges);
ORDER170_FAMILY(172, kNoChanges);
ORDER170_FAMILY(173, kNoChanges);
ORDER170_FAMILY(176, kNoDebitSide);
ORDER170_FAMILY(177, kNoDebitSide);
ORDER170_FAMILY(1720, kNoChanges);
// 1730_2 still gains the BICs, but their panel pnPayAccounts lies inside the hidden gbPayment, so
// they stay out of sight.
ORDER170_FAMILY(1730, kNoPayment);
#undef ORDER170_FAMILY
#undef ORDER170_BICS

// A new version has to be entered here as well as defined above; the lookup by id and the
// registration both work from this list.
const TPageTable* const kTables_Order170Pages[] = {
    &kBase_Order170Pages,
    &k162_1, &k162_2, &k162_3, &k162_4, &k162_5, &k162_6, &k162_7, &k162_8, &k162_9,
    &k163_1, &k163_2, &k163_3, &k163_4, &k163_5, &k163_6, &k163_7, &k163_8,
    &k170_1, &k170_2, &k170_3, &k170_4, &k171_1, &k171_2, &k171_3, &k171_4,
    &k172_1, &k172_2, &k172_3, &k172_4, &k173_1, &k173_2, &k173_3, &k173_4,
    &k176_1, &k176_2, &k176_3, &k176_4, &k177_1, &k177_2, &k177_3, &k177_4,
    &k1720_1, &k1720_2, &k1720_3, &k1720_4, &k1730_1, &k1730_2, &k1730_3, &k1730_4,
};

} // namespace

TPageDescription Order170Description(const QString& id)
{
    return ReadPageDescription(kTables_Order170Pages, id);
}

// Lists the ids in table order: 9 versions of 16/2, 8 of 16/3 and 8 times 4 of the 17 family, 49
// in all. The list is built on the first call and lives until the program ends, so the returned
// reference can be kept.
const QStringList& Order170PageIds()
{
    static const QStringList ids = [] {
        QStringList list;
        // Tables without a base are skipped. The test reads the first character of base, so that
        // pointer must not be null.
        for (const TPageTable* table : kTables_Order170Pages)
            if (*table->base)
                list << QString::fromLatin1(table->id);
        return list;
    }();
    return ids;
}

// Version 1 carries no number in its class name: "162_1" gives TfrmOrder162View, "162_3" gives
// TfrmOrder162View3. An id without an underscore has an empty version, so "170" would give the
// same name as "170_1".
QString Order170ClassName(const QString& id)
{
    const QString type = id.section(QLatin1Char('_'), 0, 0);
    const QString version = id.section(QLatin1Char('_'), 1, 1);
    return QStringLiteral("TfrmOrder%1View%2").arg(type, version == QLatin1String("1") ? QString() : version);
}

void RegisterOrder170Pages(TOrderEditorFactory& registry)
{
    for (const QString& id : Order170PageIds()) {
        // Read once per id at registration. The creator below captures it by value, because this
        // variable is gone long before a window is opened, and every page made receives its own
        // copy.
        const TPageDescription description = Order170Description(id);
        // All ids share the one page class; the versions differ in the description passed and in
        // the class name, which is only text here. The page is created without a parent, so the
        // caller of the creator has to take ownership.
        registry.RegisterEditorOnce(
            id, TOrderViewClass{Order170ClassName(id),
                                [description]() -> TfrmBaseOrderView* { return new TfrmOrder170BaseView(description); },
                                &TfrmOrder170BaseView::VisibleForThisDoc});
    }
}
