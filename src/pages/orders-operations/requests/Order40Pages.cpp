/*
 * Describes the request pages of orders 40 to 44 and 48 as constant tables and registers an editor
 * for each version. A version's table names its base by identifier and states its differences:
 * panels and fields added, inherited ones hidden or removed. The chains end at the table "40",
 * which has no base. RegisterOrder40Pages reads a description for each listed identifier through
 * kTables and hands the factory a function that builds TfrmOrder40BaseView from it. Since the
 * versions share that one class, behaviour that differs by order type or version belongs to the
 * page, which can take both from the identifier through the two parsing functions here.
 */
#include "pages/orders-operations/requests/Order40Pages.h"

#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/requests/Order40BaseView.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"
#include "pages/orders-operations/requests/RequestRules.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The radio groups are not bound: the page maps their items to the stored codes.
QWidget* MakeRadioGroup(QWidget* parent, const QString& title, const QStringList& items, int columns)
{
    // The order of the items matters more than their text: the page works with item indexes and
    // maps them to stored codes, so inserting or swapping an item changes which code a choice
    // stands for.
    return new TRequestRadioGroup(title, items, columns, parent);
}

// A field's make function receives nothing but the parent widget, so each number of output forms
// needs a function of its own.
QWidget* MakeOutputForms3(QWidget* parent)
{
    return MakeRadioGroup(parent, QStringLiteral("  Форма выдачи отчета  "), OutputFormItems(3), 3);
}

// Used from 40_5, 41_5 and 42_4 on, always through k40_5Fields.
QWidget* MakeOutputForms6(QWidget* parent)
{
    return MakeRadioGroup(parent, QStringLiteral("  Форма выдачи отчета  "), OutputFormItems(6), 6);
}

// 41_3 names the e-mail item after the participant's questionnaire.
QWidget* MakeOutputForms41_3(QWidget* parent)
{
    QStringList items = OutputFormItems(3);
    // Only the caption changes. The item keeps its index oiEmail, so code that tests for the
    // e-mail item by index works the same for 41_3. The list must hold more than oiEmail items, or
    // this access is out of range.
    items[oiEmail] = QStringLiteral("По анкете ЭДО");
    return MakeRadioGroup(parent, QStringLiteral("  Форма выдачи отчета  "), items, 3);
}

// The one periodicity group for all versions: no table here replaces rgPERIOD, though 48_1 hides
// its panel.
QWidget* MakePeriods(QWidget* parent)
{
    return MakeRadioGroup(parent, QStringLiteral("  Периодичность запроса  "), kPeriodItems, 4);
}

// --- the request base page ---

const TPanelDesc kBasePanels[] = {
    {.name = "RzPanel1", .kind = Column, .order = 10},
    {.name = "pnlRqType", .kind = Row, .parent = "RzPanel1", .order = 10},
    {.name = "pnlSecList", .kind = Row, .parent = "RzPanel1", .order = 20},
    {.name = "pnlRptForm", .kind = Row, .parent = "RzPanel1", .order = 30},
    {.name = "pnlRepWhenMove", .kind = Row, .parent = "RzPanel1", .order = 40},
    {.name = "pnlEndOperDay", .kind = Row, .parent = "RzPanel1", .order = 50},
    {.name = "pnlRegDate", .kind = Row, .parent = "RzPanel1", .order = 60},
    {.name = "pnlPeriod", .kind = Row, .parent = "RzPanel1", .order = 70},
    {.name = "pnlReportPeriods", .kind = Row, .parent = "RzPanel1", .order = 80},
    {.name = "pnlDeponent", .kind = Row, .parent = "RzPanel1", .order = 90},
    {.name = "pnlServicePlace", .kind = Row, .parent = "RzPanel1", .order = 100},
    {.name = "pnlOpenClose", .kind = Row, .parent = "RzPanel1", .order = 110},
    {.name = "pnlAccountNo", .kind = Row, .parent = "RzPanel1", .order = 120},
    {.name = "pnlRazdel", .kind = Row, .parent = "RzPanel1", .order = 130},
    {.name = "pnlSecCode", .kind = Row, .parent = "RzPanel1", .order = 140},
    {.name = "pnlEmitentCode", .kind = Row, .parent = "RzPanel1", .order = 150},
};

// One column is enough, because the account edits that use this list take both code and name from
// account_code and hide the name.
const PageBuilder::TLookupColumn kAccountColumns[] = {{.field = "account_code", .caption = "Счет депо"}};

// Each field's panel must match a panel name exactly, and its order counts within that panel: in
// pnlReportPeriods the start date has 10 and the end date 20. A field without a column, such as
// rgFULL or rgPERIOD, is not bound to the body row. The names rgFULL, rgPERIOD and edREP_FORM are
// also members of the page class, so renaming one here means checking the page too. edREP_FORM,
// edDEPO_ACC_C and edSECTION_C have no sql in this table, unlike the other code edits.
const TFieldDesc kBaseFields[] = {
    {.name = "edREP_FORM", .column = "REP_FORM", .caption = "Вид запроса", .kind = Code, .panel = "pnlRqType",
     .order = 10, .length = 1, .codeField = "REP_FORM", .nameField = "DESCRIPTION", .dialogCaption = "Вид запроса",
     .notFound = "Вид запроса не определен", .codeCaption = "Вид запроса", .nameEdit = "edREP_FORMName"},
    {.name = "cbSEC_LIST", .column = "SEC_LIST", .caption = "По ценным бумагам", .kind = Combo,
     .panel = "pnlSecList", .order = 10},
    {.name = "rgFULL", .kind = Frame, .panel = "pnlRptForm", .order = 10, .make = MakeOutputForms3, .stretch = true},
    {.name = "cbMAKE_TRANS", .column = "MAKE_TRANS",
     .caption = "Формировать отчет только в случае  движения ценных бумаг", .kind = Check,
     .panel = "pnlRepWhenMove", .order = 10},
    {.name = "cbON_FINISH", .column = "ON_FINISH", .caption = "На конец операционного дня", .kind = Check,
     .panel = "pnlEndOperDay", .order = 10},
    {.name = "cbDPARAM", .column = "DPARAM", .caption = "По дате проведения операции в реестре", .kind = Check,
     .panel = "pnlRegDate", .order = 10},
    {.name = "rgPERIOD", .kind = Frame, .panel = "pnlPeriod", .order = 10, .make = MakePeriods, .stretch = true},
    {.name = "edSTART_DATE", .column = "START_DATE", .caption = "Отчетный период c", .kind = Date,
     .panel = "pnlReportPeriods", .order = 10},
    {.name = "edEND_DATE", .column = "END_DATE", .caption = "по", .kind = Date, .panel = "pnlReportPeriods",
     .order = 20},
    {.name = "edPERSON_C", .column = "PERSON_C", .caption = "Депонент", .kind = Code, .panel = "pnlDeponent",
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Код депонента", .sql = "select person_code, short_name\nfrom q_deponents",
     .notFound = "Депонент не найден", .nameEdit = "edPERSON_CName"},
    {.name = "edSECTION_T", .column = "SECTION_T", .caption = "Место обслуживания", .kind = Code,
     .panel = "pnlServicePlace", .order = 10, .length = 1, .codeField = "SERVPLACE", .nameField = "DESCRIPTION",
     .dialogCaption = "Места обслуживания", .sql = "select * from o_serv_place", .notFound = "Не определено",
     .nameEdit = "edSECTION_TName"},
    {.name = "cbOPEN_CLOSE", .column = "OPEN_CLOSE", .caption = "Открытые/закрытые\nсчета", .kind = Combo,
     .panel = "pnlOpenClose", .order = 10},
    {.name = "edDEPO_ACC_C", .column = "DEPO_ACC_C", .caption = "Номер счета депо", .kind = Code,
     .panel = "pnlAccountNo", .order = 10, .length = 12, .codeField = "account_code", .nameField = "account_code",
     .codeCaption = "Код", .nameCaption = "Счет депо", .hideName = true, .columns = kAccountColumns},
    {.name = "edSECTION_C", .column = "SECTION_C", .caption = "Раздел счета депо", .kind = Code,
     .panel = "pnlRazdel", .order = 10, .length = 17, .codeField = "SECTION_CODE", .nameField = "SECTION_CODE",
     .hideName = true},
    {.name = "edSECURITY_C", .column = "SECURITY_C", .caption = "Код ценной бумаги", .kind = Code,
     .panel = "pnlSecCode", .order = 10, .length = 12, .codeField = "SECURITY_C", .nameField = "SHORT_NAME",
     .dialogCaption = "Ценные бумаги", .sql = "select SECURITY_C, SHORT_NAME\nfrom securities\nwhere isactive = 'Y'",
     .nameEdit = "edSECURITY_CName"},
    {.name = "edDEPOS_CODE", .column = "DEPOS_CODE", .caption = "Код эмитента", .kind = Code,
     .panel = "pnlEmitentCode", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Код депонента", .sql = "select person_code, short_name\nfrom q_persons",
     .notFound = "Депонент не найден", .nameEdit = "edDEPOS_CODEName"},
};

// The root of every chain and the only table here that sets the body table, the tab caption and
// the rules. It has no entry in kPageIds_Order40Pages, so it is a base to build on and not an
// editor registered by this code.
const TPageTable kBase{.id = "40",
                       .table = "order40",
                       .tabCaption = "Поручение",
                       .panels = kBasePanels,
                       .fields = kBaseFields,
                       .rules = &RequestPageRules()};

// --- order 40 ---

// 40_1: the issuer hidden.
const TDescChange k40_1Changes[] = {{.kind = TChangeKind::Hide, .name = "pnlEmitentCode"}};
// The change list is shared: 41_1 and 42_2 use k40_1Changes as well, so another change added to it
// would reach orders 41 and 42 too.
const TPageTable k40_1{.id = "40_1", .base = "40", .changes = k40_1Changes};

// 40_2: the quantity.
const TPanelDesc k40_2Panels[] = {{.name = "pnlQuantity", .kind = Row, .parent = "RzPanel1", .order = 145}};
// A scale of 0 makes this a whole number, with up to 33 digits. Its panel has order 145, which
// puts it between the security code at 140 and the issuer at 150; the steps of ten in the base
// table leave room for such insertions.
const TFieldDesc k40_2Fields[] = {
    {.name = "dbeQuantity", .column = "Quantity", .caption = "Количество", .kind = Decimal, .panel = "pnlQuantity",
     .order = 10, .precision = 33, .scale = 0},
};
// Built on 40_1 and not on 40, so the issuer panel stays hidden here and in the later versions of
// order 40.
const TPageTable k40_2{.id = "40_2", .base = "40_1", .panels = k40_2Panels, .fields = k40_2Fields};

// 40_3: the sections with zero balances.
const TPanelDesc k40_3Panels[] = {{.name = "pnlZeroSec", .kind = Row, .parent = "RzPanel1", .order = 25}};
// Bound to zero_sec, so the tick is saved with the body. The check box of the same name in 41_3
// and in the third versions of orders 43 and 44 has no column.
const TFieldDesc k40_3Fields[] = {
    {.name = "cbZeroSec", .column = "zero_sec", .caption = "С включением разделов с нулевыми остатками",
     .kind = Check, .panel = "pnlZeroSec", .order = 10},
};
// The panel's order 25 places it between the securities list at 20 and the output form at 30.
const TPageTable k40_3{.id = "40_3", .base = "40_2", .panels = k40_3Panels, .fields = k40_3Fields};

// 40_4: the deponent's client.
const TPanelDesc k40_4Panels[] = {
    {.name = "pnClientInfo", .kind = Column, .caption = "Информация о клиенте депонента", .parent = "RzPanel1",
     .order = 160},
    // One row each: the captions stand above their edits.
    {.name = "pnClientName", .kind = Row, .parent = "pnClientInfo", .order = 10},
    {.name = "pnRegDocument", .kind = Row, .parent = "pnClientInfo", .order = 20},
    {.name = "pnJuryAddr", .kind = Row, .parent = "pnClientInfo", .order = 30},
    {.name = "pnPostAddr", .kind = Row, .parent = "pnClientInfo", .order = 40},
};
// Only the name and the code are shown in the lookup. The query behind it also returns reg_docs,
// jury_addr and post_addr, which correspond to the three edits below the client's name.
const PageBuilder::TLookupColumn kClientColumns[] = {{.field = "name", .caption = "Наименование"},
                                                     {.field = "person_code", .caption = "Код"}};
// The lookup runs by name: the code field is the client's name, so client_name stores the name and
// person_code is only the hidden second value. keepCase leaves the name as typed. In the query,
// coalesce keeps one missing part from making the whole document text null, and the left join
// keeps clients whose document type is not found. For f_or_p = 'J' the two addresses come from the
// columns of the same name; for other clients they are exchanged, so jury_addr returns
// qc.post_addr.
const TFieldDesc k40_4Fields[] = {
    {.name = "edClientName", .column = "client_name", .caption = "Полное наименование / ФИО клиента депонента",
     .kind = Code, .panel = "pnClientName", .order = 10, .length = 254, .codeField = "name",
     .nameField = "person_code", .dialogCaption = "Код депонента",
     .sql = "select qc.person_code, qc.name, case when qc.f_or_p = 'J' then coalesce(qc.registr_c, '') || "
            "' выдан ' || coalesce(to_char(qc.regist_dat, 'DD.MM.YYYY'), '') || ' ' || coalesce(qc.regist_org, '') "
            "else coalesce(dt.description, '') || ' № ' || coalesce(qc.num_reg, '') || ' серия ' || "
            "coalesce(qc.docum_ser, '') || ' выдан ' || coalesce(to_char(qc.rat_o_date, 'DD.MM.YYYY'), '') || ' ' "
            "|| coalesce(qc.who_r_out, '') end as reg_docs, case when qc.f_or_p = 'J' then qc.jury_addr else "
            "qc.post_addr end as jury_addr, case when qc.f_or_p = 'J' then qc.post_addr else qc.jury_addr end as "
            "post_addr from q_clients qc left join docum_types dt on dt.docum_type = qc.docum_type",
     .notFound = "Клиент не найден",
     .codeCaption = "Наименование", .nameCaption = "Код", .keepCase = true, .hideName = true,
     .columns = kClientColumns, .stretch = true},
    {.name = "edRegDocument", .column = "reg_document",
     .caption = "Свидетельство о регистрации/ удостоверяющий документ", .panel = "pnRegDocument", .order = 20,
     .length = 254, .stretch = true},
    {.name = "edJuryAddr", .column = "jury_addr", .caption = "Место нахождения", .panel = "pnJuryAddr",
     .order = 30, .length = 254, .stretch = true},
    {.name = "edPostAddr", .column = "post_addr", .caption = "Почтовый адрес", .panel = "pnPostAddr", .order = 40,
     .length = 254, .stretch = true},
};
const TPageTable k40_4{.id = "40_4", .base = "40_3", .panels = k40_4Panels, .fields = k40_4Fields};

// 40_5: six output forms, the addresses and the requisites' destination.
const TPanelDesc k40_5Panels[] = {
    {.name = "pnlEmails", .kind = Column, .parent = "RzPanel1", .order = 35},
    {.name = "pnBIC", .kind = Row, .parent = "pnlEmails", .order = 20},
    {.name = "pnlDestination", .kind = Row, .parent = "RzPanel1", .order = 170},
};
// Taking out the inherited three-item group first leaves the name rgFULL free for the six-item
// one; otherwise two fields would carry the same name.
const TDescChange k40_5Changes[] = {{.kind = TChangeKind::Remove, .name = "rgFULL"}};
// 41_5 and 42_4 use this array together with k40_5Panels and k40_5Changes, so an edit here changes
// three lines of orders. The address frame stands directly in pnlEmails at order 10, with the
// pnBIC row at 20 below it. The lambda states QWidget* as its return type to match the other make
// functions.
const TFieldDesc k40_5Fields[] = {
    {.name = "rgFULL", .kind = Frame, .panel = "pnlRptForm", .order = 10, .make = MakeOutputForms6, .stretch = true},
    {.name = "OrderEmailFrame", .kind = Frame, .panel = "pnlEmails", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrderEmailFrame(parent); }, .stretch = true},
    {.name = "RecivBICEdit", .column = "reciv_bik", .caption = "BIC получателя", .panel = "pnBIC", .order = 10,
     .length = 11},
    {.name = "ceDestination", .column = "destination", .caption = "Назначение б. реквизитов", .kind = Code,
     .panel = "pnlDestination", .order = 10, .length = 2, .codeField = "dest_type_id",
     .nameField = "destination_name", .dialogCaption = "Назначение платежных реквизитов",
     .sql = "select dest_type_id, destination_name from o_dest_types where use_dest = 'Y' order by dest_type_id",
     .notFound = "Не найдено в справочнике", .codeCaption = "Код назначения", .nameEdit = "ceDestinationName"},
};
const TPageTable k40_5{.id = "40_5", .base = "40_4", .panels = k40_5Panels, .fields = k40_5Fields,
                       .changes = k40_5Changes};

// 40_6: the section identifier.
const PageBuilder::TLookupColumn kIdentifierColumns[] = {{.field = "account_code", .caption = "Номер счета"},
                                                         {.field = "section_code", .caption = "Номер раздела"}};
// Shares the pnlRazdel row with the section code, standing after it at order 20 against 10. The
// query joins the code and name for reading: account A1 with section S2 gives "A1 / S2". Both
// joins are inner, so a section is offered only if its account exists and the account's person is
// found in q_contrag. k41_6Fields copies the first element of this array, so keep the identifier
// first.
const TFieldDesc k40_6Fields[] = {
    {.name = "SectionIdentCodeEdit", .column = "section_id", .caption = "Идентификатор раздела", .kind = Code,
     .panel = "pnlRazdel", .order = 20, .length = 8, .codeField = "section_id", .nameField = "section_id_name",
     .dialogCaption = "Идентификаторы разделов",
     .sql = "select s.section_id, s.account_code, s.section_code, s.account_code || ' / ' || s.section_code "
            "as section_id_name from sections s join accounts a on a.account_code = s.account_code "
            "join q_contrag qc on qc.person_code = a.person_code",
     .codeCaption = "Идентификатор", .hideName = true, .columns = kIdentifierColumns, .numeric = true},
};
const TPageTable k40_6{.id = "40_6", .base = "40_5", .fields = k40_6Fields};

// --- order 41 ---

// 41_1: the issuer hidden; the deponent, the open/closed selector and the
// registry date are closed by the page.
const TPageTable k41_1{.id = "41_1", .base = "40", .changes = k40_1Changes};

// 41_2: the report on movements, the order's own rules (the page).
const TPageTable k41_2{.id = "41_2", .base = "41_1"};

// 41_3: the questionnaire's output form; the zero sections shown, never stored.
const TDescChange k41_3Changes[] = {{.kind = TChangeKind::Remove, .name = "rgFULL"}};
// The second element, cbZeroSec, is copied by index into kZeroSecShown further down. A field
// inserted before it would silently put a different control on 43_3 and 44_3.
const TFieldDesc k41_3Fields[] = {
    {.name = "rgFULL", .kind = Frame, .panel = "pnlRptForm", .order = 10, .make = MakeOutputForms41_3,
     .stretch = true},
    {.name = "cbZeroSec", .caption = "С включением разделов с нулевыми остатками", .kind = Check,
     .panel = "pnlZeroSec", .order = 10},
};
// Order 41 descends from 40 and not from 40_3, so pnlZeroSec is not inherited and has to be
// brought in with k40_3Panels.
const TPageTable k41_3{.id = "41_3", .base = "41_2", .panels = k40_3Panels, .fields = k41_3Fields,
                       .changes = k41_3Changes};

// 41_4: the opening and closing balances.
const TFieldDesc k41_4Fields[] = {
    {.name = "rgFULL", .kind = Frame, .panel = "pnlRptForm", .order = 10, .make = MakeOutputForms3, .stretch = true},
    {.name = "cbInclBegEndRests", .column = "incl_bal", .caption = "С включением вх./исх. остатков", .kind = Check,
     .panel = "pnlZeroSec", .order = 20},
};
// The removal here drops the group of 41_3 with its renamed e-mail item, and the plain three forms
// return. No panels are needed: pnlZeroSec comes from 41_3, and the new check box stands in it
// after cbZeroSec.
const TPageTable k41_4{.id = "41_4", .base = "41_3", .fields = k41_4Fields, .changes = k41_3Changes};

// 41_5: six output forms, the addresses and the requisites' destination, as 40_5.
const TPageTable k41_5{.id = "41_5", .base = "41_4", .panels = k40_5Panels, .fields = k40_5Fields,
                       .changes = k40_5Changes};

// 41_6: the section identifier; the account of twelve characters exactly.
const TDescChange k41_6Changes[] = {{.kind = TChangeKind::Remove, .name = "edDEPO_ACC_C"}};
// The account edit is replaced to add exactLength and checkCaption. Removing a field drops its
// whole description, so the other settings are repeated from the base table and a later change
// there must be made here too. The base edit has length 12 but no exactLength.
const TFieldDesc k41_6Fields[] = {
    {.name = "edDEPO_ACC_C", .column = "DEPO_ACC_C", .caption = "Номер счета депо", .kind = Code,
     .panel = "pnlAccountNo", .order = 10, .length = 12, .codeField = "account_code", .nameField = "account_code",
     .codeCaption = "Код", .nameCaption = "Счет депо", .hideName = true, .columns = kAccountColumns,
     .exactLength = 12, .checkCaption = "Номер счета депо"},
    k40_6Fields[0],
};
// The chain runs 41_6, 41_5, 41_4, 41_3, 41_2, 41_1, 40. Followed from the base, rgFULL has three
// items, then three with the renamed e-mail item in 41_3, three plain ones in 41_4 and six from
// 41_5 on.
const TPageTable k41_6{.id = "41_6", .base = "41_5", .fields = k41_6Fields, .changes = k41_6Changes};

// --- order 42 ---

// 42_1: a one-off request; the kind's panels are the page's.
const TPageTable k42_1{.id = "42_1", .base = "40"};

// 42_2: the corporate action; the issuer hidden.
const TPanelDesc k42_2Panels[] = {{.name = "plnReferenceCode", .kind = Row, .parent = "RzPanel1", .order = 155}};
// The type's name comes from the dictionary joined in the query below and is empty for an action
// whose type has no entry there.
const PageBuilder::TLookupColumn kCorpActionColumns[] = {{.field = "reference", .caption = "Референс КД"},
                                                         {.field = "corp_action_code", .caption = "Код типа КД"},
                                                         {.field = "display_value", .caption = "Название типа КД"},
                                                         {.field = "fixing_dat", .caption = "Дата фиксации списка"},
                                                         {.field = "issuer_nam",
                                                          .caption = "Эмитент / Управляющая компания"}};
// The condition on partad_dict_id belongs in the join and not in a where clause: there it would
// drop every corporate action without a dictionary entry, which the left join is meant to keep.
// The panel's name is spelled plnReferenceCode in both the panel and the field, and the two must
// stay alike.
const TFieldDesc k42_2Fields[] = {
    {.name = "edReferenceCode", .column = "corporate_action_reference_kvb", .caption = "Референс КД (КВБ)",
     .kind = Code, .panel = "plnReferenceCode", .order = 10, .length = 30, .codeField = "reference",
     .nameField = "corp_action_code", .dialogCaption = "Список КД",
     .sql = "select oca.reference, oca.corp_action_code, d.display_value, oca.fixing_dat, oca.issuer_nam "
            "from ol_corp_actions oca left join v_partad_dicts_all_version d on d.kvb_code = oca.corp_action_code "
            "and d.partad_dict_id = 'EVNT'",
     .keepCase = true, .columns = kCorpActionColumns, .stretch = true, .required = TRequired::Painted},
};
// 42_1 comes straight from the base table and still has the issuer panel, so the hiding starts
// only here, through the list shared with 40_1.
const TPageTable k42_2{.id = "42_2", .base = "42_1", .panels = k42_2Panels, .fields = k42_2Fields,
                       .changes = k40_1Changes};

// 42_3: the account lookup over every counterparty's accounts, the list's group check (the page).
const TPageTable k42_3{.id = "42_3", .base = "42_2"};

// 42_4: six output forms, the addresses and the requisites' destination, as 40_5.
const TPageTable k42_4{.id = "42_4", .base = "42_3", .panels = k40_5Panels, .fields = k40_5Fields,
                       .changes = k40_5Changes};

// 42_5: the account mode and the accounts with sections.
const TDescChange k42_5Changes[] = {{.kind = TChangeKind::Remove, .name = "cbOPEN_CLOSE"}};
// The items and values pair up by position: "Открыт" goes with 1 and "Закрыт" with 2, so both
// strings must be changed together. The inherited combo names no items of its own. The check box
// shares the row, after the combo.
const TFieldDesc k42_5Fields[] = {
    {.name = "cbOPEN_CLOSE", .column = "OPEN_CLOSE", .caption = "Режим счета депо", .kind = Combo,
     .panel = "pnlOpenClose", .order = 10, .items = "Открыт|Закрыт", .values = "1|2"},
    {.name = "AccWithSecCheckBox", .column = "acc_with_sec", .caption = "Счета с разделами", .kind = Check,
     .panel = "pnlOpenClose", .order = 20},
};
const TPageTable k42_5{.id = "42_5", .base = "42_4", .fields = k42_5Fields, .changes = k42_5Changes};

// --- orders 43 and 44 ---

// The section type in place of the service place, whose edit stays unbound;
// no section and no issuer.
const TPanelDesc k43_1Panels[] = {{.name = "pnlSectionType", .kind = Row, .parent = "RzPanel1", .order = 105}};
// edSECTION_T is removed so that it can return without its column. Left bound, it would share
// SECTION_T with the section type's edit, and two controls would write one value.
const TDescChange k43_1Changes[] = {{.kind = TChangeKind::Remove, .name = "edSECTION_T"},
                                    {.kind = TChangeKind::Hide, .name = "pnlRazdel"},
                                    {.kind = TChangeKind::Hide, .name = "pnlEmitentCode"}};
// For orders 43 and 44 the body column SECTION_T holds a section type of up to two characters,
// while under the base table it holds a service place of one. Code that reads the column must
// therefore know the order type. The service place's edit keeps its name and lookup, but what is
// entered in it does not reach the body through a binding.
const TFieldDesc k43_1Fields[] = {
    {.name = "edSECTION_T", .caption = "Место обслуживания", .kind = Code, .panel = "pnlServicePlace", .order = 10,
     .length = 1, .codeField = "SERVPLACE", .nameField = "DESCRIPTION", .dialogCaption = "Места обслуживания",
     .sql = "select * from o_serv_place", .notFound = "Не определено", .nameEdit = "edSECTION_TName"},
    {.name = "DBCodeEdit1", .column = "SECTION_T", .caption = "Тип раздела", .kind = Code, .panel = "pnlSectionType",
     .order = 10, .length = 2, .codeField = "SECTION_TYPE", .nameField = "DESCRIPTION",
     .dialogCaption = "Типы разделов", .sql = "select * from section_types", .notFound = "Не определено",
     .nameEdit = "DBCodeEdit1Name"},
};
const TPageTable k43_1{.id = "43_1", .base = "40", .panels = k43_1Panels, .fields = k43_1Fields,
                       .changes = k43_1Changes};
// The zero sections shown, never stored.
const TFieldDesc kZeroSecShown[] = {k41_3Fields[1]};
// Based directly on 43_1, as there is no 43_2 among the tables. The panel has to be added because
// order 43 does not descend from 40_3.
const TPageTable k43_3{.id = "43_3", .base = "43_1", .panels = k40_3Panels, .fields = kZeroSecShown};
// The same panels, fields and changes as 43_1, with only the identifier different. Any difference
// between orders 43 and 44 is thus made by the page from the order type, not by these tables.
const TPageTable k44_1{.id = "44_1", .base = "40", .panels = k43_1Panels, .fields = k43_1Fields,
                       .changes = k43_1Changes};
const TPageTable k44_3{.id = "44_3", .base = "44_1", .panels = k40_3Panels, .fields = kZeroSecShown};

// --- order 48 ---

// The request base page without periodicity, open or closed accounts,
// service place, section, registry date and securities list.
const TDescChange k48_1Changes[] = {
    {.kind = TChangeKind::Hide, .name = "pnlPeriod"},       {.kind = TChangeKind::Hide, .name = "pnlOpenClose"},
    {.kind = TChangeKind::Hide, .name = "pnlServicePlace"}, {.kind = TChangeKind::Hide, .name = "pnlRazdel"},
    {.kind = TChangeKind::Hide, .name = "pnlRegDate"},      {.kind = TChangeKind::Hide, .name = "pnlSecList"},
};
// The changes hide panels and do not remove fields, so the controls stay part of the description.
// The issuer panel is not in the list, so order 48 keeps it, unlike the versions that use
// k40_1Changes.
const TPageTable k48_1{.id = "48_1", .base = "40", .changes = k48_1Changes};

// A new version needs an entry here and another in kPageIds_Order40Pages. The base table must be
// listed although it is no page of its own, because the chains are followed by identifier and end
// at "40".
const TPageTable* const kTables[] = {&kBase, &k40_1, &k40_2, &k40_3, &k40_4, &k40_5, &k40_6, &k41_1, &k41_2, &k41_3,
                                     &k41_4, &k41_5, &k41_6, &k42_1, &k42_2, &k42_3, &k42_4, &k42_5, &k43_1,
                                     &k43_3, &k44_1, &k44_3, &k48_1};

// The class names follow no single pattern, so they are listed and not built from the identifier:
// 42_2 goes with TfrmOrder42View1, yet 42_3 with TfrmOrder42_3View. They are only names given to
// the factory; every entry creates the same TfrmOrder40BaseView.
const TOrder40PageId kPageIds_Order40Pages[] = {
    {"40_1", "TfrmOrder40View"},   {"40_2", "TfrmOrder40_2View"}, {"40_3", "TfrmOrder40_3View"},
    {"40_4", "TfrmOrder40_4View"}, {"40_5", "TfrmOrder40_5View"}, {"40_6", "TfrmOrder40View6"},
    {"41_1", "TfrmOrder41View"},   {"41_2", "TfrmOrder41View2"},  {"41_3", "TfrmOrder41_3View"},
    {"41_4", "TfrmOrder41_4View"}, {"41_5", "TfrmOrder41_5View"}, {"41_6", "TfrmOrder41View6"},
    {"42_1", "TfrmOrder42View"},   {"42_2", "TfrmOrder42View1"},  {"42_3", "TfrmOrder42_3View"},
    {"42_4", "TfrmOrder42_4View"}, {"42_5", "TfrmOrder42View5"},  {"43_1", "TfrmOrder43View"},
    {"43_3", "TfrmOrder43_3View"}, {"44_1", "TfrmOrder44View"},   {"44_3", "TfrmOrder44_3View"},
    {"48_1", "TfrmOrder48View"},
};

} // namespace

TPageDescription Order40Description(const QString& id)
{
    return ReadPageDescription(kTables, id);
}

// The number after the first underscore: "41_6" gives 6. The base identifier "40" has no
// underscore and gives 0, as does a tail that is not a number, because toInt returns 0 when it
// fails.
int Order40Version(const QString& id)
{
    const qsizetype bar = id.indexOf(QLatin1Char('_'));
    return bar < 0 ? 0 : id.mid(bar + 1).toInt();
}

// The part before the underscore: "41_6" gives "41". For the base identifier "40" the result is
// empty and not "40"; the page's Is40 accepts an empty type as order 40 for this reason.
QString RequestOrderType(const QString& id)
{
    const qsizetype bar = id.indexOf(QLatin1Char('_'));
    return bar < 0 ? QString() : id.left(bar);
}

// The span refers to the constant array itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const TOrder40PageId> Order40PageIds()
{
    return kPageIds_Order40Pages;
}

void RegisterOrder40Pages(TOrderEditorFactory& registry)
{
    for (const TOrder40PageId& page : kPageIds_Order40Pages) {
        // Read once per version at registration, not each time a page is opened.
        const TPageDescription description = Order40Description(QString::fromLatin1(page.id));
        // The lambda captures the description by value because it runs later, when the loop's
        // local variable is gone. Each call copies it into a new page, so pages of one version do
        // not share it. The page is made without a parent, so the caller has to take ownership of
        // it.
        registry.RegisterEditorOnce(
            QString::fromLatin1(page.id),
            TOrderViewClass{QString::fromLatin1(page.className),
                            [description]() -> TfrmBaseOrderView* { return new TfrmOrder40BaseView(description); },
                            &TfrmOrder40BaseView::VisibleForThisDoc});
    }
}
