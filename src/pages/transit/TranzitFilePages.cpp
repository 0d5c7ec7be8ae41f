/*
 * Describes the transit document page as constant tables and enters it in the registry of order
 * editors. The panel and field arrays are gathered in one page table, together with the database
 * table and the page's event rules, and the description read from it goes to the page class at
 * registration. Panels, fields and the page are tied together by name strings, so a renamed entry
 * has to be renamed wherever it is mentioned. Registration also calls the registration functions
 * of the neighbouring page groups.
 */
#include "pages/transit/TranzitFilePages.h"

#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/transit/FileDocPages.h"
#include "pages/transit/RegistrarMessagePages.h"
#include "pages/transit/TranzitFilePage.h"
#include "pages/transit/TranzitFileTable.h"
#include "pages/transit/TrztFileInfoFrame.h"
#include "pages/transit/agreements/SaleAgreementPages.h"
#include "pages/transit/basket/BsktCalcPages.h"
#include "pages/transit/fkextract/FkotchPages.h"
#include "pages/transit/redemption/RedemptReportView.h"
#include "pages/transit/instruction/InstToDeliverPages.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// pnMain is the outer column and the others are rows inside it, attached through parent. The
// orders go in tens, which leaves room to insert a row without renumbering: frmFiles in the field
// table takes 110 in pnMain and so follows pnDelivery with its 100. Four rows start hidden:
// pnVersion, pnVoting, pnRegNum and pnDocCode.
const TPanelDesc kTranzitFilePanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDoc", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnParties", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnMail", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnFlags", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnVersion", .kind = Row, .parent = "pnMain", .order = 50, .hidden = true},
    {.name = "pnVoting", .kind = Row, .parent = "pnMain", .order = 60, .hidden = true},
    {.name = "pnSubject", .kind = Row, .parent = "pnMain", .order = 70},
    {.name = "pnRegNum", .kind = Row, .parent = "pnMain", .order = 80, .hidden = true},
    {.name = "pnDocCode", .kind = Row, .parent = "pnMain", .order = 90, .hidden = true},
    {.name = "pnDelivery", .kind = Row, .parent = "pnMain", .order = 100},
};

// The code fields ed_deposit_c and ed_contrag_c name PERSON_CODE and SHORT_NAME as their lookup
// columns, so the results of both queries must keep these two.
const char kRecipientsSql[] = "select * from q_deponents";
const char kOriginatorsSql[] = "select * from q_persons";

// An entry with a column names the tranzit_docs column behind it; entries without one, such as
// SendToEDO, cbPARTADVersion or IsinCodeEdit, are tied to no column by this table. Designated
// initializers have to follow the declaration order of TFieldDesc, so a new attribute can't go at
// just any place in an entry. frmKVB and frmRecipient are made by the same class and start on the
// same side; a SetTranzitDocId call tells them apart.
const TFieldDesc kTranzitFileFields[] = {
    // The number and date are the documents row's; the page binds them itself.
    {.name = "ed_contr_d_id", .caption = "Исходящий №", .panel = "pnDoc", .order = 10, .length = 50},
    {.name = "ed_createdate", .caption = "Дата формирования", .kind = Date, .panel = "pnDoc", .order = 20},
    {.name = "ed_ORDER_T_ID", .caption = "Тип документа", .panel = "pnDoc", .order = 30, .readOnly = true},
    {.name = "edMaxDelivTime", .column = "MAX_DELIVERY_TIME", .caption = "Действителен до", .kind = Date,
     .panel = "pnDoc", .order = 40},
    {.name = "ed_contrag_c", .column = "ORIGINATOR_code", .caption = "Отправитель", .kind = Code, .panel = "pnParties",
     .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME", .dialogCaption = "Депоненты",
     .sql = kOriginatorsSql, .notFound = "Депонент не найден", .nameEdit = "ed_contrag_name"},
    {.name = "ed_deposit_c", .column = "RECIPIENT_CODE", .caption = "Получатель", .kind = Code, .panel = "pnParties",
     .order = 20, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Возможные получатели (депоненты)", .sql = kRecipientsSql, .notFound = "Депонент не найден",
     .nameEdit = "ed_deposit_name"},
    {.name = "SendToEDO", .caption = "Отправлять на адрес анкеты ЭДО", .kind = Check, .panel = "pnMail", .order = 10},
    {.name = "Mail_type", .column = "MAIL_TYPE", .caption = "Почта", .kind = Combo, .panel = "pnMail", .order = 20,
     .items = "INT|OPM", .values = "INT|OPM"},
    {.name = "Mail_Address", .column = "MAIL_address", .caption = "Адрес", .panel = "pnMail", .order = 30,
     .length = 255, .stretch = true},
    {.name = "cbSaveNrd", .column = "STORE_IN_KVB", .caption = "Хранить в КВБ", .kind = Check, .panel = "pnFlags",
     .order = 10},
    {.name = "cbClosedEnvelope", .column = "ENCRYPTED", .caption = "\"Закрытый конверт\"", .kind = Check,
     .panel = "pnFlags", .order = 20},
    {.name = "cbTransferAgentContract", .column = "TRANSFER_AGENT_CONTRACT", .caption = "Через трансфер-агента",
     .kind = Check, .panel = "pnFlags", .order = 30},
    {.name = "cbValidateOnCheck", .column = "validate_on_check", .caption = "Сверять формат при проверке",
     .kind = Check, .panel = "pnFlags", .order = 40},
    // The versions' texts are filled on opening; the chosen one's id goes into doc_version_id on saving.
    {.name = "cbPARTADVersion", .caption = "Версия ПАРТАД", .kind = Combo, .panel = "pnVersion", .order = 10},
    {.name = "IsinCodeEdit", .caption = "ISIN", .panel = "pnVoting", .order = 10, .length = 12},
    {.name = "ListDateEdit", .caption = "Дата составления списка лиц, имеющих право на участие в собрании",
     .kind = Date, .panel = "pnVoting", .order = 20},
    {.name = "edSubject", .column = "subject", .caption = "Тема сообщения", .panel = "pnSubject", .order = 10,
     .length = 255, .stretch = true},
    {.name = "edComment", .column = "comment", .caption = "Комментарий", .panel = "pnSubject", .order = 20,
     .length = 255, .stretch = true},
    // The registration number is the subject of a currency-control document.
    {.name = "edCurrRegNum", .caption = "Рег.номер поручения", .panel = "pnRegNum", .order = 10, .length = 255},
    {.name = "edDocCode", .column = "doc_code", .caption = "Код документа", .panel = "pnDocCode", .order = 10,
     .length = 50},
    {.name = "frmKVB", .kind = Frame, .panel = "pnDelivery", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TTrzt_FileInfo_Frm(parent); }},
    {.name = "frmRecipient", .kind = Frame, .panel = "pnDelivery", .order = 20,
     .make = [](QWidget* parent) -> QWidget* { return new TTrzt_FileInfo_Frm(parent); }},
    {.name = "frmFiles", .kind = Frame, .panel = "pnMain", .order = 110,
     .make = [](QWidget* parent) -> QWidget* { return new TTranzitFileTable(parent); }, .stretch = true},
};

// The rules member keeps the address of the object TranzitFilePageEvents returns, so that object
// has to outlive this table. The id must equal the one TranzitFilePageDescription asks for.
const TPageTable kPage{.id = "trz_stnd",
                       .table = "tranzit_docs",
                       .tabCaption = "Рег.форма",
                       .panels = kTranzitFilePanels,
                       .fields = kTranzitFileFields,
                       .rules = &TranzitFilePageEvents()};

const TPageTable* const kTables_TranzitFilePages[] = {&kPage};

} // namespace

TPageDescription TranzitFilePageDescription()
{
    return ReadPageDescription(kTables_TranzitFilePages, QStringLiteral("trz_stnd"));
}

void RegisterTranzitPages()
{
    // The description is built here, when the function runs, so later the page class works from
    // what was read at registration. The key repeats the id of the page table.
    OrderEditorFactoryRegistry().RegisterEditorOnce(QStringLiteral("trz_stnd"),
                                                    DescribedPageClass<TfrmTranzitFilePage>(TranzitFilePageDescription()));
    RegisterRegistrarMessagePages();
    RegisterFileDocPages();
    RegisterBsktCalcPages();
    RegisterFkExtractPages();
    RegisterSaleAgreementPages();
    RegisterRedemptionPages();
    RegisterInstToDeliverPages();
}
