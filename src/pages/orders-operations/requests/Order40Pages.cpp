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
    return new TRequestRadioGroup(title, items, columns, parent);
}

QWidget* MakeOutputForms3(QWidget* parent)
{
    return MakeRadioGroup(parent, QStringLiteral("  Форма выдачи отчета  "), OutputFormItems(3), 3);
}

QWidget* MakeOutputForms6(QWidget* parent)
{
    return MakeRadioGroup(parent, QStringLiteral("  Форма выдачи отчета  "), OutputFormItems(6), 6);
}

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

const PageBuilder::TLookupColumn kAccountColumns[] = {{.field = "account_code", .caption = "Счет депо"}};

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

const TPageTable kBase{.id = "40",
                       .table = "order40",
                       .tabCaption = "Поручение",
                       .panels = kBasePanels,
                       .fields = kBaseFields,
                       .rules = &RequestPageRules()};

// --- order 40 ---

// 40_1: the issuer hidden.
const TDescChange k40_1Changes[] = {{.kind = TChangeKind::Hide, .name = "pnlEmitentCode"}};
const TPageTable k40_1{.id = "40_1", .base = "40", .changes = k40_1Changes};

// 40_2: the quantity.
const TPanelDesc k40_2Panels[] = {{.name = "pnlQuantity", .kind = Row, .parent = "RzPanel1", .order = 145}};
const TFieldDesc k40_2Fields[] = {
    {.name = "dbeQuantity", .column = "Quantity", .caption = "Количество", .kind = Decimal, .panel = "pnlQuantity",
     .order = 10, .precision = 33, .scale = 0},
};
const TPageTable k40_2{.id = "40_2", .base = "40_1", .panels = k40_2Panels, .fields = k40_2Fields};

// 40_3: the sections with zero balances.
const TPanelDesc k40_3Panels[] = {{.name = "pnlZeroSec", .kind = Row, .parent = "RzPanel1", .order = 25}};
const TFieldDesc k40_3Fields[] = {
    {.name = "cbZeroSec", .column = "zero_sec", .caption = "С включением разделов с нулевыми остатками",
     .kind = Check, .panel = "pnlZeroSec", .order = 10},
};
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
const PageBuilder::TLookupColumn kClientColumns[] = {{.field = "name", .caption = "Наименование"},
                                                     {.field = "person_code", .caption = "Код"}};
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
const TDescChange k40_5Changes[] = {{.kind = TChangeKind::Remove, .name = "rgFULL"}};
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

const TPageTable* const kTables[] = {&kBase, &k40_1, &k40_2, &k40_3, &k40_4, &k40_5, &k40_6};

const TOrder40PageId kPageIds_Order40Pages[] = {
    {"40_1", "TfrmOrder40View"},   {"40_2", "TfrmOrder40_2View"}, {"40_3", "TfrmOrder40_3View"},
    {"40_4", "TfrmOrder40_4View"}, {"40_5", "TfrmOrder40_5View"}, {"40_6", "TfrmOrder40View6"},
};

} // namespace

TPageDescription Order40Description(const QString& id)
{
    return ReadPageDescription(kTables, id);
}

int Order40Version(const QString& id)
{
    return id.startsWith(QLatin1String("40_")) ? id.mid(3).toInt() : 0;
}

std::span<const TOrder40PageId> Order40PageIds()
{
    return kPageIds_Order40Pages;
}

void RegisterOrder40Pages(TOrderEditorFactory& registry)
{
    for (const TOrder40PageId& page : kPageIds_Order40Pages) {
        const TPageDescription description = Order40Description(QString::fromLatin1(page.id));
        registry.RegisterEditorOnce(
            QString::fromLatin1(page.id),
            TOrderViewClass{QString::fromLatin1(page.className),
                            [description]() -> TfrmBaseOrderView* { return new TfrmOrder40BaseView(description); },
                            &TfrmOrder40BaseView::VisibleForThisDoc});
    }
}
