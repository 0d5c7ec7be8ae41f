/*
 * Fills xmlpath_rel_field, which ties a place in an order's XML to a field, a frame and a caption,
 * for descriptors 301 to 304. The lists for 301 and 302 are written out in full; the one for 303
 * is put together from helpers, because the same account and party parts recur for several
 * participants. Each list replaces the rows of its descriptor as a whole. Descriptor 304 has no
 * list and is copied in the database from 303, so 303 has to be written first.
 */
#include "updatelib/steps/XmlPathMaps51.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

#include <QStringList>

#include <vector>

namespace {

// One row of the map without its descriptor number. A field name alone is not unique: "id" stands
// for the account, the holder and the initiator in one list, and only the frame tells them apart.
// An empty frame marks a field that belongs to no group.
struct PathRow {
    QString field;
    QString frame;
    QString path;
    QString caption;
};

// Reads all four texts as UTF-8, which the Cyrillic captions need. The arguments follow the member
// order of PathRow; as they share one type, a swapped pair would compile and put the path into the
// caption.
PathRow row(const char* field, const char* frame, const char* path, const char* caption)
{
    return {QString::fromUtf8(field), QString::fromUtf8(frame), QString::fromUtf8(path), QString::fromUtf8(caption)};
}

// Starts with a space because it is joined directly to a party's name, as in "Залогодержатель
// (Полное наименование ...".
const char* const kPartyName = " (Полное наименование юридического лица/ Ф.И.О. физического лица)";

// The closing "block" rows describe a whole frame and not a value: their path is the element
// itself, here account_holder and initiating_party. The registration number has the field name
// "ogrn" in this list but "OGRN" in those of 302 and 303, while the path ends in "ogrn" in all
// three, so names are not interchangeable between descriptors.
std::vector<PathRow> rows301()
{
    return {
        row("form_code", "", "form_code", "Код бумажной формы"),
        row("settlement_transaction_type", "", "settlement_transaction_type", "Тип инструкции"),
        row("id", "account_dtls", "account_dtls/account_id/id", "Счет депо"),
        row("issuer", "account_dtls", "account_dtls/account_id/issuer", "В депозитарии №"),
        row("section_code", "account_dtls", "account_dtls/section/section_code", "Раздел счета депо"),
        row("account_type", "account_dtls", "account_dtls/account_type", "Тип счета"),
        row("id", "account_holder", "account_holder/id/id", "Владелец счета депо (ИНН)"),
        row("name", "account_holder", "account_holder/name",
            "Владелец счета депо (Полное наименование юридического лица/ Ф.И.О. физического лица)"),
        row("ogrn", "account_holder", "account_holder/ogrn", "Владелец счета депо (ОГРН)"),
        row("in_doc_num", "doc_link", "confirmation/doc_link/in_doc_num", "№ поручения депо"),
        row("in_reg_date", "doc_link", "confirmation/doc_link/in_reg_date/date", "Дата регистрации поручения депо"),
        row("section_type_code", "", "section_type/section_type_code", "Код назначения раздела"),
        row("section_type_name", "", "section_type/section_type_name", "Назначение раздела "),
        row("initiating_party_role", "", "initiating_party/initiating_party_role", "Тип инициатора"),
        row("id", "initiating_party", "initiating_party/initiating_party_dtls/id/id", "Инициатор операции (ИНН)"),
        row("name", "initiating_party", "initiating_party/initiating_party_dtls/name",
            "Инициатор операции (Полное наименование юридического лица/ Ф.И.О. физического лица)"),
        row("ogrn", "initiating_party", "initiating_party/initiating_party_dtls/ogrn", "Инициатор операции (ОГРН)"),
        row("add_info", "", "add_info", "Дополнительная информация"),
        row("block", "account_holder", "account_holder", "Владелец счета"),
        row("block", "initiating_party", "initiating_party", "Инициатор операции"),
    };
}

// A frame need not match one XML element. The frame security_info takes its numbers from
// statement/security but its quantity from statement/quantity/units, which lies beside that
// element, while its block row points to statement/security.
std::vector<PathRow> rows302()
{
    return {
        row("form_code", "", "form_code", "Код бумажной формы документа (поручения депо)"),
        row("settlement_transaction_type", "", "settlement_transaction_type", "Вид поручения"),
        row("id", "account_dtls", "account_dtls/account_id/id", "Счет Депо"),
        row("issuer", "account_dtls", "account_dtls/account_id/issuer", "В депозитарии №/ № РД"),
        row("section_code", "account_dtls", "account_dtls/section/section_code", "Раздел счета депо"),
        row("account_type", "account_dtls", "account_dtls/account_type", "Тип счета"),
        row("id", "account_holder", "account_holder/id/id", "Владелец счета депо (ИНН)"),
        row("name", "account_holder", "account_holder/name",
            "Владелец счета депо (Полное наименование юридического лица/ Ф.И.О. физического лица)"),
        row("OGRN", "account_holder", "account_holder/ogrn", "Владелец счета депо (ОГРН)"),
        row("requested_form_code", "", "requested_form_code", "Код бумажной формы Выписки/справки"),
        row("statement_date", "", "statement/date", "Дата"),
        row("statement_start_date", "", "statement/start_date", "Дата начало периода"),
        row("statement_end_date", "", "statement/end_date", "Дата окончания периода"),
        row("state_reg_num", "security_info", "statement/security/state_reg_num", "№ Гос. регистрации"),
        row("ISIN_identifier", "security_info", "statement/security/ISIN_identifier", "ISIN"),
        row("quantity", "security_info", "statement/quantity/units", "Количество ЦБ (в шт)"),
        row("in_doc_num", "doc_link", "confirmation/doc_link/in_doc_num", " Поручение депо - №"),
        row("in_reg_date", "doc_link", "confirmation/doc_link/in_reg_date/date", "Поручение депо - Дата"),
        row("initiating_party_role", "", "initiating_party/initiating_party_role", "Тип инициатора"),
        row("id", "initiating_party", "initiating_party/initiating_party_dtls/id/id", "Инициатор операции (ИНН)"),
        row("name", "initiating_party", "initiating_party/initiating_party_dtls/name",
            "Инициатор операции (Полное наименование юридического лица/ Ф.И.О. физического лица)"),
        row("OGRN", "initiating_party", "initiating_party/initiating_party_dtls/ogrn", "Инициатор операции (ОГРН)"),
        row("add_info", "", "add_info", "Дополнительная информация"),
        row("block", "account_holder", "account_holder", "Владелец счета"),
        row("block", "initiating_party", "initiating_party", "Инициатор операции"),
        row("block", "security_info", "statement/security", "Описание ценной бумаги"),
    };
}

// The four rows of an account: its id, the depository that keeps it, its
// section and its type.
void accountGroup(std::vector<PathRow>& rows, const QString& frame, const QString& prefix)
{
    // Rows are appended to the caller's list, so the order of the calls is the order of the rows.
    // The prefix must come without a closing slash, since each path adds its own: account_dtls
    // gives account_dtls/account_id/id.
    rows.push_back({QStringLiteral("id"), frame, prefix + QStringLiteral("/account_id/id"), QStringLiteral("Счет Депо")});
    rows.push_back({QStringLiteral("issuer"), frame, prefix + QStringLiteral("/account_id/issuer"),
                    QStringLiteral("В депозитарии №/ № РД")});
    rows.push_back({QStringLiteral("section_code"), frame, prefix + QStringLiteral("/section/section_code"),
                    QStringLiteral("Раздел счета депо")});
    rows.push_back({QStringLiteral("account_type"), frame, prefix + QStringLiteral("/account_type"), QStringLiteral("Тип счета")});
}

// The three rows of a party: its tax number, its name and its registration number.
void partyGroup(std::vector<PathRow>& rows, const QString& frame, const QString& prefix, const QString& name,
                const QString& idPath = QStringLiteral("/id/id"))
{
    // The default id path has two levels, so account_holder gives account_holder/id/id; a caller
    // whose XML holds the number one level higher passes its own idPath. The party's name opens
    // all three captions, as in "Залогодержатель (ИНН)".
    rows.push_back({QStringLiteral("id"), frame, prefix + idPath, name + QStringLiteral(" (ИНН)")});
    rows.push_back({QStringLiteral("name"), frame, prefix + QStringLiteral("/name"), name + QString::fromUtf8(kPartyName)});
    rows.push_back({QStringLiteral("OGRN"), frame, prefix + QStringLiteral("/ogrn"), name + QStringLiteral(" (ОГРН)")});
}

// The largest list: three header fields, the sender's account and holder, the deal and the
// security, then the other participants, the initiator and at last the block rows. Any change here
// reaches descriptor 304 as well, because its rows are copied from these.
std::vector<PathRow> rows303()
{
    // Common start of the participants' paths. With the delivering agent's part and the account
    // helper it grows to
    // transaction/settlement_parties/delivering_agent/account_dtls/account_id/id.
    const QString s = QStringLiteral("transaction/settlement_parties");
    std::vector<PathRow> rows{
        row("form_code", "", "form_code", "Код бумажной формы"),
        row("settlement_transaction_type", "", "settlement_transaction_type", "Тип инструкции"),
        row("message_function", "", "message_function", "Назначение сообщения"),
    };
    accountGroup(rows, QStringLiteral("account_dtls"), QStringLiteral("account_dtls"));
    partyGroup(rows, QStringLiteral("account_holder"), QStringLiteral("account_holder"), QStringLiteral("Владелец счета депо"));
    // The frame trade_info gathers values from three branches of the XML: trade_info itself,
    // settlement_conditions and transaction. The path therefore cannot be worked out from the
    // frame and is written in full for each row.
    for (const PathRow& r : {
             row("common_reference", "trade_info", "trade_info/common_reference", "№(референс) сделки"),
             row("settlement_date", "trade_info", "trade_info/settlement_date", "Дата рачетов"),
             row("trade_date", "trade_info", "trade_info/trade_date", "Дата заключения"),
             row("deal_price_ccy_code", "trade_info", "trade_info/deal_price/ccy_code", "Цена за 1 шт. - валюта"),
             row("deal_price_amount", "trade_info", "trade_info/deal_price/amount", "Цена за 1 шт. - сумма"),
             row("reregistration_dtls", "trade_info", "settlement_conditions/reregistration_dtls",
                 "Перерегистрацию в реестре осуществляет"),
             row("settlement_amount_ccy_code", "trade_info", "transaction/settlement_amount/ccy_code", "Сумма сделки - валюта"),
             row("settlement_amount", "trade_info", "transaction/settlement_amount/amount", "Сумма сделки - сумма"),
             row("state_reg_num", "security_info", "transaction/security/state_reg_num", "№ Гос. регистрации"),
             row("ISIN_identifier", "security_info", "transaction/security/ISIN_identifier", "ISIN"),
             row("quantity", "security_info", "transaction/quantity/units", "Количество ЦБ (в шт)"),
         })
        rows.push_back(r);
    // From here each participant gets two frames, one ending in _account and one in _party, so
    // that the "id" of the account and the "id" of the party stay distinct.
    accountGroup(rows, QStringLiteral("delivering_agent_account"), s + QStringLiteral("/delivering_agent/account_dtls"));
    partyGroup(rows, QStringLiteral("delivering_agent_party"), s + QStringLiteral("/delivering_agent/delivering_party"),
               QStringLiteral("Депозитарий-посредник/агент отправителя"));
    // The place of settlement has only its identifier in the map. The party helper would add a
    // name and a registration number too, so the row is written by hand.
    rows.push_back({QStringLiteral("id"), QStringLiteral("place_of_settlement"),
                    s + QStringLiteral("/place_of_settlement/place_of_settlement_party/id/id"),
                    QStringLiteral("Депозитарий / Регистратор (место расчетов)")});
    accountGroup(rows, QStringLiteral("receiving_agent_account"), s + QStringLiteral("/receiving_agent/account_dtls"));
    partyGroup(rows, QStringLiteral("receiving_agent_party"), s + QStringLiteral("/receiving_agent/receiving_party"),
               QStringLiteral("Получатель ценных бумаг/ Владелец счета зачисления"));
    accountGroup(rows, QStringLiteral("contragent_account"), s + QStringLiteral("/contragent/account_dtls"));
    // The element is called party_contragent, with the words the other way round from
    // pledgee_party or receiving_party, while the frame keeps the usual order. The path has to
    // follow the XML, not the frame.
    partyGroup(rows, QStringLiteral("contragent_party"), s + QStringLiteral("/contragent/party_contragent"),
               QStringLiteral("Клиент получателя ценных бумаг (контрагент)"));
    accountGroup(rows, QStringLiteral("pledgee_account"), s + QStringLiteral("/pledgee/account_dtls"));
    partyGroup(rows, QStringLiteral("pledgee_party"), s + QStringLiteral("/pledgee/pledgee_party"), QStringLiteral("Залогодержатель"));
    // The role has an empty frame although its path lies under initiating_party, just as in the
    // lists for 301 and 302.
    rows.push_back(row("initiating_party_role", "", "initiating_party/initiating_party_role", "Тип инициатора"));
    // The last argument shortens the id path: it becomes
    // initiating_party/initiating_party_dtls/id, where descriptors 301 and 302 have id/id at the
    // end.
    partyGroup(rows, QStringLiteral("initiating_party"), QStringLiteral("initiating_party/initiating_party_dtls"),
               QStringLiteral("Инициатор"), QStringLiteral("/id"));
    rows.push_back(row("add_info", "", "add_info", "Дополнительная информация"));
    // The path is a QString because many of them are built from the common start s at run time;
    // frame and caption can stay plain literals. A block's frame must be spelled as in the rows
    // above to belong to the same group. The frames trade_info and place_of_settlement have no
    // block row, and based_info has nothing but its block row.
    const struct {
        const char* frame;
        QString path;
        const char* caption;
    } blocks[] = {
        {"based_info", QStringLiteral("transaction/based_info"), "Основание"},
        {"account_dtls", QStringLiteral("account_dtls"), "Информация о счете Владелеца счета депо / Отправителя ценных бумаг"},
        {"account_holder", QStringLiteral("account_holder"), "Владелец счета депо / Отправитель ценных бумаг"},
        {"delivering_agent_account", s + QStringLiteral("/delivering_agent/account_dtls"),
         "Информация о счете Депозитария - посредника / агента отправителя ценных бумаг"},
        {"delivering_agent_party", s + QStringLiteral("/delivering_agent/delivering_party"),
         "Депозитарий - посредник / агент отправителя ценных бумаг"},
        {"receiving_agent_account", s + QStringLiteral("/receiving_agent/account_dtls"),
         "Информация о счете Получателя ценных бумаг/ Владелец счета зачисления "},
        {"receiving_agent_party", s + QStringLiteral("/receiving_agent/receiving_party"),
         "Получатель ценных бумаг/ Владелец счета зачисления Счет депо/ счет зачисления"},
        {"contragent_account", s + QStringLiteral("/contragent/account_dtls"),
         "Информация о счете Клиента получателя ценных бумаг (контрагента)"},
        {"contragent_party", s + QStringLiteral("/contragent/party_contragent"), "Клиент получателя ценных бумаг (контрагент)"},
        {"pledgee_account", s + QStringLiteral("/pledgee/account_dtls"), "Информация о счете Залогодержателя"},
        {"pledgee_party", s + QStringLiteral("/pledgee/pledgee_party"), "Залогодержатель"},
        {"initiating_party", QStringLiteral("initiating_party"), "Инициатор операции"},
        {"security_info", QStringLiteral("transaction/security"), "Описание ценной бумаги"},
    };
    // Frame names are plain ASCII, so Latin-1 is enough for them; the captions are Cyrillic and
    // would be garbled unless read as UTF-8.
    for (const auto& b : blocks)
        rows.push_back({QStringLiteral("block"), QString::fromLatin1(b.frame), b.path, QString::fromUtf8(b.caption)});
    return rows;
}

// Replaces the whole map of one descriptor, so a repeated run ends with the same rows. Rows that
// something else added for that descriptor are lost, while other descriptors are not touched.
void replaceRows(int orderDescId, const std::vector<PathRow>& rows)
{
    ExecuteStatement(QStringLiteral("delete from xmlpath_rel_field where order_desc_id = %1").arg(orderDescId));
    // The number fills %1 first. The four texts then go in through one arg call, which fills %2 to
    // %5 in a single pass, so a percent sign inside a caption could not be mistaken for a marker.
    // The table name is written empty for each row.
    for (const PathRow& r : rows)
        ExecuteInsertOrUpdate(QStringLiteral("insert into xmlpath_rel_field (order_desc_id, field_name, frame_name, xml_path, "
                                             "caption, table_name) values (%1, %2, %3, %4, %5, '')")
                                  .arg(orderDescId)
                                  .arg(StepLiteral(r.field), StepLiteral(r.frame), StepLiteral(r.path), StepLiteral(r.caption)),
                              QString());
}

} // namespace

void FillDepositoryOrderXmlPathMaps()
{
    // The first three calls do not depend on each other; only the copy for 304 has to wait for
    // 303.
    replaceRows(301, rows301());
    replaceRows(302, rows302());
    replaceRows(303, rows303());
    // Clears 304 before the copy, since the insert below adds rows without looking for earlier
    // ones.
    ExecuteStatement(QStringLiteral("delete from xmlpath_rel_field where order_desc_id = 304"));
    // Reads what was just stored for 303 and changes only the descriptor number. The selected
    // columns must stay in the order of the insert list: most of them are texts, so a swap could
    // go through without an error.
    ExecuteStatement(QStringLiteral("insert into xmlpath_rel_field (order_desc_id, xml_path, field_name, table_name, frame_name, "
                                    "caption) select 304 as order_desc_id, xml_path, field_name, table_name, frame_name, caption "
                                    "from xmlpath_rel_field where order_desc_id = 303"));
}
