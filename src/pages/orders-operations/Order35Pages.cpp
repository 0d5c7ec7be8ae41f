#include "pages/orders-operations/Order35Pages.h"

#include "editing/frames/EncumbrancesList.h"
#include "editing/ports/HelpFiles.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/RegistratorCode.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-operations/Order35Page.h"

#include <QPushButton>

namespace {

using enum TPanelKind;
using enum TFieldKind;

const PageBuilder::TLookupColumn kSecurityColumns_Order35Pages[] = {
    {.field = "security_c", .caption = "Код"},
    {.field = "short_name", .caption = "Наименование"},
    {.field = "state_regi", .caption = "Регистрационный номер"},
    {.field = "isin_code", .caption = "ISIN"},
    {.field = "issuer_code", .caption = "Код Эмитента/УК (для инв.паев)"},
    {.field = "sec_type_07", .caption = "Группа ценных бумаг"},
    {.field = "kvb_dcc_bridge", .caption = "Мост КВБ-ДКК"},
};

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
    {.name = "pnFlags", .kind = Row, .parent = "pnMain", .order = 90},
    {.name = "pnBases", .kind = Column, .parent = "pnMain", .order = 100},
    {.name = "pnBaseOn", .kind = Row, .parent = "pnMain", .order = 110},
    {.name = "pnAddInfo", .kind = Row, .parent = "pnMain", .order = 120},
};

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
     .nameEdit = "edSecurityName", .columns = kSecurityColumns_Order35Pages, .required = TRequired::Declared},
    {.name = "edQuantity", .column = "security_q", .caption = "Количество (в шт.)", .kind = Decimal,
     .panel = "pnSecurity", .order = 20, .precision = 20, .scale = 0, .required = TRequired::Declared},
    {.name = "edPrice", .column = "sec_price", .caption = "Сумма (цена) сделки", .kind = Decimal, .panel = "pnPrice",
     .order = 10, .precision = 13, .scale = 2},
    {.name = "edCurrency", .column = "curr_code", .caption = "Валюта сделки", .kind = Code, .panel = "pnPrice",
     .order = 20, .length = 3, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюты",
     .sql = "select currency_code, name from currencies", .nameEdit = "edCurrencyName"},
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

const TPageTable kBase_Order35Pages{.id = "35_base4",
                                    .table = "order35",
                                    .tabCaption = "Поручение",
                                    .panels = kBasePanels_Order35Pages,
                                    .fields = kBaseFields_Order35Pages,
                                    .rules = &Order35PageRules()};

// --- the modern crediting page: the section identifier, the deal block and
// the encumbrances, which both newest pages of 35 and 37 show ---

const PageBuilder::TLookupColumn kIdentifierColumns_Order35Pages[] = {
    {.field = "account_code", .caption = "Номер счета"},
    {.field = "section_code", .caption = "Номер раздела"},
};

// The help on filling in the crediting orders, a page of the database.
QWidget* MakeHelpButton_Order35Pages(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Подсказка"), parent);
    QObject::connect(button, &QPushButton::clicked, [] { OpenHelpPage(QStringLiteral("ORD35_VEXH")); });
    return button;
}

const TPanelDesc kModernPanels_Order35Pages[] = {
    {.name = "pnHelp", .kind = Row, .parent = "pnMain", .order = 5},
    {.name = "pnDeal", .kind = Row, .parent = "pnMain", .order = 85},
    {.name = "pnEncumbrancesFlag", .kind = Row, .parent = "pnMain", .order = 130},
    {.name = "pnEncumbrances", .kind = Column, .parent = "pnMain", .order = 140},
};

const TFieldDesc kModernFields_Order35Pages[] = {
    {.name = "btHelp", .kind = Frame, .panel = "pnHelp", .order = 10, .make = MakeHelpButton_Order35Pages},
    {.name = "SectionIdentCodeEdit", .column = "section_id", .caption = "Идентификатор раздела", .kind = Code,
     .panel = "gbReceiver", .order = 15, .length = 8, .codeField = "section_id", .nameField = "section_id_name",
     .dialogCaption = "Идентификаторы разделов", .codeCaption = "Идентификатор", .hideName = true,
     .columns = kIdentifierColumns_Order35Pages, .numeric = true},
    {.name = "edDateDeal", .column = "date_deal", .caption = "Дата сделки", .kind = Date, .panel = "pnDeal",
     .order = 10},
    {.name = "edDealReference", .column = "deal_reference", .caption = "Референс", .panel = "pnDeal", .order = 20,
     .length = 16},
    {.name = "EncumbrancesFrameEnableCheckBox", .column = "promise_ch",
     .caption = "Ценные бумаги обременены обязательствами", .kind = Check, .panel = "pnEncumbrancesFlag",
     .order = 10, .unchecked = " "},
    {.name = "EncumbrancesListFrame", .kind = Frame, .panel = "pnEncumbrances", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TEncumbrancesListFrame(parent); }, .stretch = true},
};

const TPageTable kModern_Order35Pages{.id = "35_modern",
                                      .base = "35_base4",
                                      .panels = kModernPanels_Order35Pages,
                                      .fields = kModernFields_Order35Pages};

// --- 35_10: no counter order; the operation basis ---

const TPanelDesc kV10Panels_Order35Pages[] = {
    {.name = "pnBasis", .kind = Row, .parent = "pnMain", .order = 95},
};

const TFieldDesc kV10Fields_Order35Pages[] = {
    {.name = "edCodeBaseTransactions", .column = "code_base_transactions", .caption = "Код основания операции",
     .kind = Code, .panel = "pnBasis", .order = 10, .length = 4, .codeField = "kvb_code",
     .nameField = "display_value", .dialogCaption = "Коды основания операций",
     .sql = "select kvb_code, display_value from v_partad_dicts_all_version where partad_dict_id = 'BACO'",
     .nameEdit = "edCodeBaseTransactionsName"},
    {.name = "TransactionBaseNameEdit", .column = "name_base_transactions",
     .caption = "Наименование основания операции", .panel = "pnBasis", .order = 20, .length = 210},
};

const TDescChange kV10Changes_Order35Pages[] = {
    // The counter order is no longer asked for.
    {.kind = TChangeKind::Remove, .name = "cbNeedCvit"},
};

const TPageTable kV10_Order35Pages{.id = "35_10",
                                   .base = "35_modern",
                                   .panels = kV10Panels_Order35Pages,
                                   .fields = kV10Fields_Order35Pages,
                                   .changes = kV10Changes_Order35Pages};

// --- 37_10: the counter order asked for and the payment not, neither to be
// changed; the services of higher-tier depositories ---

const TPanelDesc kV37Panels_Order35Pages[] = {
    {.name = "gbHigherTier", .kind = Group, .caption = "Сервисы вышестоящих депозитариев", .parent = "pnMain",
     .order = 125},
};

const TFieldDesc kV37Fields_Order35Pages[] = {
    {.name = "cbNeedCvit37", .column = "need_cvit", .caption = "Необходимость встречного поручения", .kind = Check,
     .panel = "pnFlags", .order = 10, .readOnly = true, .defaultValue = "Y"},
    {.name = "cbRecivPayment37", .column = "reciv_payment", .caption = "Оплата операции в месте расчетов получателем",
     .kind = Check, .panel = "pnFlags", .order = 20, .readOnly = true, .defaultValue = "N"},
    {.name = "edPackReference", .column = "pack_reference", .caption = "Идентификатор пула ICSD",
     .panel = "gbHigherTier", .order = 10, .length = 16, .keepCase = true},
    {.name = "edPriorInd", .column = "prior_ind", .caption = "Приоритет исполнения поручения ICSD", .kind = Code,
     .panel = "gbHigherTier", .order = 20, .length = 4, .codeField = "exec_priority", .nameField = "NAME",
     .dialogCaption = "Приоритеты в местах расчетов", .sql = "select * from settl_places_priorities",
     .notFound = "Значение не найдено в справочнике", .codeCaption = "Приоритет исполнения поручения",
     .nameEdit = "edPriorIndName"},
};

const TDescChange kV37Changes_Order35Pages[] = {
    {.kind = TChangeKind::Remove, .name = "cbNeedCvit"},
    {.kind = TChangeKind::Remove, .name = "cbRecivPayment"},
};

const TPageTable kV37_Order35Pages{.id = "37_10",
                                   .base = "35_modern",
                                   .panels = kV37Panels_Order35Pages,
                                   .fields = kV37Fields_Order35Pages,
                                   .changes = kV37Changes_Order35Pages};

const TPageTable* const kTables_Order35Pages[] = {&kBase_Order35Pages, &kModern_Order35Pages, &kV10_Order35Pages,
                                                   &kV37_Order35Pages};

} // namespace

TPageDescription Order35Description(const QString& id)
{
    return ReadPageDescription(kTables_Order35Pages, id);
}

void RegisterOrder35Pages(TOrderEditorFactory& registry)
{
    const auto page35 = DescribedPageClass<TfrmOrder35View10>(Order35Description(QStringLiteral("35_10")));
    registry.RegisterEditorOnce(QStringLiteral("35_10"), page35);
    const auto page37 = DescribedPageClass<TfrmOrder37View10>(Order35Description(QStringLiteral("37_10")));
    registry.RegisterEditorOnce(QStringLiteral("37_10"), page37);
    // The later formats show the same pages.
    registry.RegisterEditorOnce(QStringLiteral("35_11"), page35);
    registry.RegisterEditorOnce(QStringLiteral("37_11"), page37);
}
