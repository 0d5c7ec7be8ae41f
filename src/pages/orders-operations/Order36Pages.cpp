/*
 * Describes the pages of the debiting orders as constant tables and registers each with the class
 * that carries its rules. A table names its base by identifier and holds only what differs: panels
 * and fields added, and changes that show, hide, remove or require what the base has.
 * ReadPageDescription gets the whole set of tables and an identifier, and RegisterOrder36Pages
 * passes the results to the factory. The classes in Order36Page.h derive along the same bases, and
 * their code finds controls by the field names given here, so the two must change together.
 */
#include "pages/orders-operations/Order36Pages.h"

#include "editing/controls/DBControls.h"
#include "editing/frames/ClientRequisitions.h"
#include "editing/frames/OrderDealInfo.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/FundUnitRequestPage.h"
#include "pages/orders-operations/Order36Page.h"
#include "pages/orders-operations/TransferPageParts.h"

#include "editing/controls/kvbEditReadOnly.h"

#include <QLabel>

#include <utility>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// A client's frame bound to the body's columns of that client.
QWidget* MakeClientFrame_Order36Pages(QWidget* parent, const char* code, const char* name, const char* bic,
                                      const char* account)
{
    // The edits get a column but no dataset; TfrmOrder36BaseView4::OpenFrames hands the frame the
    // order's dataset later. The parent widget owns the frame, as usual in Qt.
    auto* frame = new TframeClientRequisitions(parent);
    frame->lbClientCode->setText(QStringLiteral("Код клиента"));
    frame->edClientCode->SetDataSource(nullptr, QString::fromLatin1(code));
    frame->edFullName->SetDataSource(nullptr, QString::fromLatin1(name));
    frame->edBic->SetDataSource(nullptr, QString::fromLatin1(bic));
    frame->edAccount->SetDataSource(nullptr, QString::fromLatin1(account));
    return frame;
}

// Whether the securities are pledged, as the older pages ask it.
QWidget* MakePromise_Order36Pages(QWidget* parent)
{
    auto* group = new TDBRadioGroup(parent);
    group->setTitle(QStringLiteral("Вышеуказанные ценные бумаги"));
    // Captions and stored values pair by position: the first caption stands for "N", the second
    // for "Y". TfrmOrder36View4::SetDefaultValue writes "N" to the same promise_ch column when it
    // is null, so reordering one list alone would turn that default, and the stored answers,
    // round.
    group->SetItems({QStringLiteral("Не обременены никакими обязательствами"), QStringLiteral("Являются предметом залога")},
                    {QStringLiteral("N"), QStringLiteral("Y")});
    group->SetDataSource(nullptr, QStringLiteral("promise_ch"));
    return group;
}

// --- the base page of the debiting orders ---

const TPanelDesc kBasePanels_Order36Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnHelp", .kind = Row, .parent = "pnMain", .order = 5},
    {.name = "gbSender", .kind = Group, .caption = "Отправитель", .parent = "pnMain", .order = 10},
    {.name = "pnSenderClient", .kind = Row, .parent = "pnMain", .order = 20},
    // The sender's client given in full, shown from 36_5.
    {.name = "gbSenderClientReq", .kind = Column, .caption = "Клиент отправителя", .parent = "pnMain", .order = 21,
     .hidden = true},
    {.name = "pnReceiver", .kind = Column, .caption = "Получатель", .parent = "pnMain", .order = 30},
    {.name = "gbReceiverClient", .kind = Column, .caption = "Клиент получателя", .parent = "pnMain", .order = 40},
    {.name = "pnPlace", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnSecurity", .kind = Row, .parent = "pnMain", .order = 70},
    {.name = "pnPrice", .kind = Row, .parent = "pnMain", .order = 80},
    // The deal, shown from the versions that ask for it.
    {.name = "pnDeal", .kind = Row, .parent = "pnMain", .order = 85, .hidden = true},
    {.name = "pnPromise", .kind = Row, .parent = "pnMain", .order = 88},
    {.name = "pnFlags", .kind = Row, .parent = "pnMain", .order = 90},
    {.name = "pnBases", .kind = Column, .parent = "pnMain", .order = 100},
    {.name = "pnBaseOn", .kind = Row, .parent = "pnMain", .order = 110},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 120},
};

// Order counts within a panel and leaves gaps for later versions: in gbSender the participant has
// 10, the account 20 and the section 30, and 36_11 sets its section identifier at 15, between the
// first two. Page code looks controls up by name, such as edPrice, edAddInfo and rgPromise, so a
// row renamed here must be renamed there too.
const TFieldDesc kBaseFields_Order36Pages[] = {
    {.name = "btHelp", .kind = Frame, .panel = "pnHelp", .order = 10,
     .make = [](QWidget* parent) { return MakeTransferHelpButton(parent, QStringLiteral("ORD36_VEXH")); }},
    {.name = "edDeponent", .column = "deponent_c", .caption = "Депонент", .kind = Code, .panel = "gbSender",
     .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Депоненты", .sql = "select person_code, short_name from q_deponents",
     .notFound = "Депонент не найден", .nameEdit = "edDeponentName"},
    {.name = "edAccount", .column = "dep_acc_c", .caption = "Счет депо", .kind = Code, .panel = "gbSender",
     .order = 20, .length = 12, .codeField = "account_code", .dialogCaption = "Счета депонента"},
    {.name = "edSection", .column = "sec_c", .caption = "Раздел счета депо", .kind = Code, .panel = "gbSender",
     .order = 30, .length = 17, .codeField = "section_code", .dialogCaption = "Разделы депонента"},
    {.name = "edClientCode", .column = "client_cod", .caption = "Клиент отправителя", .kind = Code,
     .panel = "pnSenderClient", .order = 10, .length = 25, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Клиенты и инвесторы", .sql = "select person_code, short_name from q_clients",
     .notFound = "Депонент не найден", .nameEdit = "edClientName"},
    {.name = "frameSenderClientReq", .kind = Frame, .panel = "gbSenderClientReq", .order = 10,
     .make = [](QWidget* parent) {
         // The column client_cod is also that of edClientCode above, so the client's code stays in
         // one place in the body when 36_5 removes the single edit and shows this frame.
         return MakeClientFrame_Order36Pages(parent, "client_cod", "client_name", "client_bic", "client_acc");
     }},
    {.name = "frameReceiver", .kind = Frame, .panel = "pnReceiver", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TframeClientRequisitionsEx(parent); }, .stretch = true},
    {.name = "frameReceiverClientReq", .kind = Frame, .panel = "gbReceiverClient", .order = 10,
     .make = [](QWidget* parent) {
         return MakeClientFrame_Order36Pages(parent, "pr_client_code", "pr_client_name", "pr_client_bic",
                                             "pr_client_acc");
     }},
    {.name = "FrameRegistratorCode", .kind = Frame, .panel = "pnPlace", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameRegistratorCode(parent); }},
    {.name = "edSecurity", .column = "security_c", .caption = "Код ценной бумаги", .kind = Code,
     .panel = "pnSecurity", .order = 10, .length = 12, .codeField = "security_c", .nameField = "short_name",
     .dialogCaption = "Ценные бумаги",
     .sql = "select security_c, short_name, state_regi, issuer_code, sec_type_07, isin_code, kvb_dcc_bridge from "
            "v_securities where 1 = 1  and (dc = 'KVB' or dc = 'SLF') ",
     .notFound = "Код бумаги не найден в справочнике", .nameCaption = "Краткое наименование",
     .nameEdit = "edSecurityName", .columns = kTransferSecurityColumns},
    {.name = "edQuantity", .column = "security_q", .caption = "Количество (в шт.)", .kind = Decimal,
     .panel = "pnSecurity", .order = 20, .precision = 20, .scale = 0},
    {.name = "edPrice", .column = "sec_price", .caption = "Сумма (цена) сделки", .kind = Decimal, .panel = "pnPrice",
     .order = 10, .precision = 13, .scale = 2},
    {.name = "edCurrency", .column = "curr_code", .caption = "Валюта сделки", .kind = Code, .panel = "pnPrice",
     .order = 20, .length = 12, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюты",
     .sql = "select currency_code, name from currencies", .nameEdit = "edCurrencyName"},
    {.name = "FrameOrderDealInfo", .kind = Frame, .panel = "pnDeal", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameOrderDealInfo(parent); }},
    {.name = "rgPromise", .kind = Frame, .panel = "pnPromise", .order = 10, .make = MakePromise_Order36Pages},
    {.name = "cbNeedCvit", .column = "need_cvit", .caption = "Необходимость встречного поручения", .kind = Check,
     .panel = "pnFlags", .order = 10},
    {.name = "OrderDocBasesFrame", .kind = Frame, .panel = "pnBases", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmOrderDocBases(parent); }, .stretch = true},
    {.name = "edBaseOn", .column = "base_on", .caption = "Приложения", .panel = "pnBaseOn", .order = 10,
     .length = 254, .stretch = true},
    {.name = "edAddInfo", .column = "add_info", .caption = "Дополнительная информация", .panel = "pnAddInfo",
     .order = 10, .length = 254, .stretch = true},
};

// The root of the bases: the order36 table, the tab caption and the rules are given here alone,
// for the later tables to build on. The address is taken of what TransferOrderPageRules returns,
// so that must be a reference to an object outliving this constant.
const TPageTable kBase_Order36Pages{.id = "36_base4",
                                    .table = "order36",
                                    .tabCaption = "Поручение",
                                    .panels = kBasePanels_Order36Pages,
                                    .fields = kBaseFields_Order36Pages,
                                    .rules = &TransferOrderPageRules()};

// --- order 36: 36_4 ... 36_11 ---

// 36_4 differs by its rules only.
const TPageTable kV4_Order36Pages{.id = "36_4", .base = "36_base4"};

// 36_5: the sender's client given in full in place of the single code.
const TDescChange kV5Changes_Order36Pages[] = {
    {.kind = TChangeKind::Remove, .name = "edClientCode"},
    {.kind = TChangeKind::Remove, .name = "pnSenderClient"},
    {.kind = TChangeKind::Show, .name = "gbSenderClientReq"},
};
// The single code goes together with its panel, which held nothing else. Showing gbSenderClientReq
// is also what makes TfrmOrder36BaseView4::SenderClientShown answer true from this version on.
const TPageTable kV5_Order36Pages{.id = "36_5", .base = "36_4", .changes = kV5Changes_Order36Pages};

const TDescChange kV6Changes_Order36Pages[] = {
    {.kind = TChangeKind::Show, .name = "pnDeal"},
};
const TPageTable kV6_Order36Pages{.id = "36_6", .base = "36_5", .changes = kV6Changes_Order36Pages};

// 36_7: the notice source.
const TPanelDesc kV7Panels_Order36Pages[] = {
    {.name = "pnNotif", .kind = Row, .parent = "pnMain", .order = 55},
};
// The select takes from display_values only the rows of this order's notif_reg, with field_value
// as the code and display_value as the name beside it. The base page's ControlChanged compares
// with the name edNotifReg, and 36_7 sets its dictionary check on the same control. The panel's 55
// puts the row between the place at 50 and the security at 70.
const TFieldDesc kV7Fields_Order36Pages[] = {
    {.name = "edNotifReg", .column = "notif_reg", .caption = "Уведомление из", .kind = Code, .panel = "pnNotif",
     .order = 10, .length = 12, .codeField = "field_value", .nameField = "display_value",
     .dialogCaption = "Уведомление из",
     .sql = "select nr_dv.field_value, nr_dv.display_value from display_values nr_dv where nr_dv.group_id = "
            "'order36' and nr_dv.field_name = 'notif_reg'",
     .notFound = "Тип не найден", .nameEdit = "edNotifRegName"},
};
const TPageTable kV7_Order36Pages{
    .id = "36_7", .base = "36_6", .panels = kV7Panels_Order36Pages, .fields = kV7Fields_Order36Pages};

// 36_8: the sender and the security required.
const TDescChange kV8Changes_Order36Pages[] = {
    {.kind = TChangeKind::Require, .name = "edDeponent", .required = TRequired::Declared},
    {.kind = TChangeKind::Require, .name = "edAccount", .required = TRequired::Declared},
    {.kind = TChangeKind::Require, .name = "edSection", .required = TRequired::Declared},
    {.kind = TChangeKind::Require, .name = "edSecurity", .required = TRequired::Declared},
    {.kind = TChangeKind::Require, .name = "edQuantity", .required = TRequired::Declared},
};
// Five fields become required at once. 36_11 releases the account and the section again, while the
// participant, the security and the quantity keep the demand.
const TPageTable kV8_Order36Pages{.id = "36_8", .base = "36_7", .changes = kV8Changes_Order36Pages};

// 36_9: the operation basis.
const TPageTable kV9_Order36Pages{
    .id = "36_9", .base = "36_8", .panels = kTransferBasisPanels, .fields = kTransferBasisFields};

// 36_10: the basis name and the encumbrances in place of the pledge question.
const auto kV10Panels_Order36Pages = JoinRows(kTransferBasisNamePanels, kTransferEncumbrancePanels);
const auto kV10Fields_Order36Pages =
    JoinRows(std::span<const TFieldDesc>(&kTransferBasisNameField, 1), kTransferEncumbranceFields);
// Removed, not hidden as in 362_1, so these pages have no control for the pledge question;
// TfrmOrder36View4::SetDefaultValue leaves promise_ch alone where the encumbrance box exists.
const TDescChange kV10Changes_Order36Pages[] = {
    {.kind = TChangeKind::Remove, .name = "rgPromise"},
    {.kind = TChangeKind::Remove, .name = "pnPromise"},
};
const TPageTable kV10_Order36Pages{.id = "36_10",
                                   .base = "36_9",
                                   .panels = kV10Panels_Order36Pages,
                                   .fields = kV10Fields_Order36Pages,
                                   .changes = kV10Changes_Order36Pages};

// 36_11: the section identifier stands for the account and the section.
const TFieldDesc kV11Fields_Order36Pages[] = {
    {.name = "SectionIdentCodeEdit", .column = "section_id", .caption = "Идентификатор раздела", .kind = Code,
     .panel = "gbSender", .order = 15, .length = 8, .codeField = "section_id", .nameField = "section_id_name",
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .hideName = true,
     .columns = kTransferIdentifierColumns, .numeric = true},
};
// Undoes for two fields what 36_8 set: left required, they would make the user give the account
// and the section even beside an identifier that stands for both.
const TDescChange kV11Changes_Order36Pages[] = {
    {.kind = TChangeKind::Require, .name = "edAccount", .required = TRequired::No},
    {.kind = TChangeKind::Require, .name = "edSection", .required = TRequired::No},
};
const TPageTable kV11_Order36Pages{
    .id = "36_11", .base = "36_10", .fields = kV11Fields_Order36Pages, .changes = kV11Changes_Order36Pages};

// --- order 36/2 (362_1): the fund-unit redemption, the receiver and the place withdrawn ---

const TPanelDesc kV362Panels_Order36Pages[] = {
    {.name = "pnSecurityCaption", .kind = Caption, .caption = "Погашаемые ценные бумаги", .parent = "pnMain",
     .order = 69},
    {.name = "pnBasisName", .kind = Row, .parent = "pnMain", .order = 96},
};
// 362_1 builds on 36_9 and so lacks the basis name that 36_10 brings; the shared row is taken in
// here, with its own panel above at 96, between the flags at 90 and the bases at 100.
const TFieldDesc kV362Fields_Order36Pages[] = {kTransferBasisNameField};
// Hidden panels keep their controls, and TfrmOrder362View1 needs them: its constructor disables
// the receiver's frame, and the base page's OpenFrames uses both clients' frames without a null
// test. Remove in place of Hide would break this. gbSenderClientReq is not listed, so the sender's
// client, shown since 36_5, stays on the page.
const TDescChange kV362Changes_Order36Pages[] = {
    {.kind = TChangeKind::Hide, .name = "pnReceiver"}, {.kind = TChangeKind::Hide, .name = "gbReceiverClient"},
    {.kind = TChangeKind::Hide, .name = "pnPrice"},    {.kind = TChangeKind::Hide, .name = "pnPromise"},
    {.kind = TChangeKind::Hide, .name = "pnFlags"},    {.kind = TChangeKind::Hide, .name = "pnBaseOn"},
    {.kind = TChangeKind::Hide, .name = "pnAddInfo"},  {.kind = TChangeKind::Hide, .name = "pnHelp"},
    {.kind = TChangeKind::Hide, .name = "pnPlace"},    {.kind = TChangeKind::Hide, .name = "pnNotif"},
    {.kind = TChangeKind::Hide, .name = "pnDeal"},
};
// The base is 36_9, just as TfrmOrder362View1 derives from TfrmOrder36View9, so what 36_10 and
// 36_11 add does not reach this page or 3635_1 built on it.
const TPageTable kV362_Order36Pages{.id = "362_1",
                                    .base = "36_9",
                                    .panels = kV362Panels_Order36Pages,
                                    .fields = kV362Fields_Order36Pages,
                                    .changes = kV362Changes_Order36Pages};

// --- order 36/35 (3635_1): the exchange, the security given up and the one taken ---

QWidget* MakeExchangeSecurity_Order36Pages(QWidget* parent)
{
    // codeField and nameField name columns returned by the select below, so the three must change
    // together. The length of 12 is that of edSecurity, whose code this one is compared with in
    // TfrmOrder3635View1::CheckOrder.
    PageBuilder::TCodeLookup lookup;
    lookup.length = 12;
    lookup.codeField = QStringLiteral("SECURITY_C");
    lookup.nameField = QStringLiteral("SHORT_NAME");
    lookup.dialogCaption = QStringLiteral("Ценные бумаги");
    lookup.sql = QStringLiteral("select SECURITY_C, SHORT_NAME\r\nfrom securities\r\nwhere isactive = 'Y'");
    lookup.nameCaption = QStringLiteral("Краткое наименование");
    // Bound by the application's page to its own body.
    return PageBuilder::CodeEdit(parent, QString(), QString(), lookup);
}

// The numbers fit around an inherited row: the first caption at 69, the security given up in
// pnSecurity at 70, the second caption at 72 and the security taken at 73.
const TPanelDesc kV3635Panels_Order36Pages[] = {
    {.name = "pnSecurityCaption3635", .kind = Caption, .caption = "Ценные бумаги, подлежащие обмену",
     .parent = "pnMain", .order = 69},
    {.name = "pnExchangeCaption", .kind = Caption, .caption = "Ценные бумаги, на которые проводится обмен",
     .parent = "pnMain", .order = 72},
    {.name = "pnExchange", .kind = Row, .parent = "pnMain", .order = 73},
};
// No column is given, as the edit does not belong to the order's body; BindExchangeSecurity binds
// it to the application's security_code. That method and CheckOrder look it up by this upper-case
// name.
const TFieldDesc kV3635Fields_Order36Pages[] = {
    {.name = "EDSECURITY_C_EXCH", .caption = "Код ценной бумаги", .kind = Frame, .panel = "pnExchange", .order = 10,
     .nameEdit = "EDSECURITY_C_EXCH_NAME", .make = MakeExchangeSecurity_Order36Pages},
};
// Takes out the redemption caption inherited from 362_1, which stands at the same 69. The new
// caption bears another name, so this removal cannot mean it.
const TDescChange kV3635Changes_Order36Pages[] = {
    {.kind = TChangeKind::Remove, .name = "pnSecurityCaption"},
};
const TPageTable kV3635_Order36Pages{.id = "3635_1",
                                     .base = "362_1",
                                     .panels = kV3635Panels_Order36Pages,
                                     .fields = kV3635Fields_Order36Pages,
                                     .changes = kV3635Changes_Order36Pages};

// A table's base is only a text, so 36_base4 has to be listed here to be found, although no page
// is registered under it. A new version needs an entry here and another in RegisterOrder36Pages.
const TPageTable* const kTables_Order36Pages[] = {
    &kBase_Order36Pages, &kV4_Order36Pages, &kV5_Order36Pages,  &kV6_Order36Pages,   &kV7_Order36Pages,
    &kV8_Order36Pages,   &kV9_Order36Pages, &kV10_Order36Pages, &kV11_Order36Pages,  &kV362_Order36Pages,
    &kV3635_Order36Pages};

// Puts the description together when called, that is at registration, and pairs it with the page
// class. The compiler cannot tell whether the class and the identifier belong together.
template <class Page>
TOrderViewClass PageClass_Order36Pages(const char* id)
{
    return DescribedPageClass<Page>(Order36Description(QString::fromLatin1(id)));
}

} // namespace

// Bases are followed by identifier down to the root. For "3635_1" the path is 362_1, 36_9, 36_8,
// 36_7, 36_6, 36_5, 36_4 and 36_base4, so a change in an early table reaches the versions built on
// it unless a later one alters the same row.
TPageDescription Order36Description(const QString& id)
{
    return ReadPageDescription(kTables_Order36Pages, id);
}

void RegisterOrder36Pages(TOrderEditorFactory& registry)
{
    // In each row of order 36 the key and the identifier passed to PageClass_Order36Pages must
    // agree: the first is what the page is registered under, the second picks its tables. A
    // mismatch would compile and put one version's page under another's identifier.
    const std::pair<const char*, TOrderViewClass> pages[] = {
        {"36_4", PageClass_Order36Pages<TfrmOrder36View4>("36_4")},
        {"36_5", PageClass_Order36Pages<TfrmOrder36View5>("36_5")},
        {"36_6", PageClass_Order36Pages<TfrmOrder36View6>("36_6")},
        {"36_7", PageClass_Order36Pages<TfrmOrder36View7>("36_7")},
        {"36_8", PageClass_Order36Pages<TfrmOrder36View8>("36_8")},
        {"36_9", PageClass_Order36Pages<TfrmOrder36View9>("36_9")},
        {"36_10", PageClass_Order36Pages<TfrmOrder36View10>("36_10")},
        {"36_11", PageClass_Order36Pages<TfrmOrder36View11>("36_11")},
        {"362_1", PageClass_Order36Pages<TfrmOrder362View1>("362_1")},
        {"3635_1", PageClass_Order36Pages<TfrmOrder3635View1>("3635_1")},
        // The application of the fund-unit orders (35/2 too).
        {"3536_request_1", DescribedPageClass<TfrmOrder3536RequestView1>(FundUnitRequestDescription())},
    };
    for (const auto& [id, page] : pages)
        registry.RegisterEditorOnce(QString::fromLatin1(id), page);
}
