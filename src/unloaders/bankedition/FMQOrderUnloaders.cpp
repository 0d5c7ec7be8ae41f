/*
 * Converts depository orders between database rows and XML documents, in both directions. One
 * class covers administrative and information orders, the other delivery and receipt orders; the
 * four registered classes choose between them and set the table name. On saving, the body row
 * supplies plain texts directly, while its link columns lead to blocks in other tables that shared
 * writers turn into nested elements. On loading, the same blocks are read first and their results
 * stored in the link columns of the order's row. Each SaveBody and LoadBody pair must therefore
 * agree on element and column names. Saving also refuses orders whose finished elements contradict
 * each other or lack a settlement party.
 */
#include "unloaders/bankedition/FMQOrderUnloaders.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/text/MiscUtil.h"
#include "unloaders/UnloaderTable.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <memory>

namespace {

const QString AdmTable = QStringLiteral("depo_order_adm");
const QString InvTable = QStringLiteral("depo_order_inv");
// Compared with FDocType in SaveBody: only this document type is held to the rule that a statement
// request and a confirmation request exclude each other.
const QString InformationOrder = QStringLiteral("REQUEST_FOR_STATEMENT_DEPO");

// A column the row does not have and a NULL column both give an empty text, so a caller can't tell
// them apart. Blanks at either end are dropped, and a value of blanks alone becomes empty as well.
QString TextOfFMQ(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    return field && !field->IsNull() ? field->AsString().trimmed() : QString();
}

} // namespace

// --- administrative and information orders ---

void TFMQOrderAdmUnloader::SaveBody()
{
    // The base method has to run first, because the body row is taken from FBodyQuery after it.
    TFMQUnloader::SaveBody();
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr root = FXMLDoc->Root();
    // Without a body row the document keeps what the base method put into it, and none of the
    // checks below run.
    if (body.Eof())
        return;
    // The elements follow the order of the format's schema.
    FXMLDoc->AppendChild(root, QStringLiteral("form_code"), TextOfFMQ(body, QStringLiteral("form_code")));
    FXMLDoc->AppendChild(root, QStringLiteral("settlement_transaction_type"),
                         TextOfFMQ(body, QStringLiteral("settlement_transaction_type")));
    // The arguments after the parent name the block's table, the element to write, the row that
    // holds the link, and the link column in that row. Here element and column share a name; in
    // SaveSettlementParties they differ.
    SaveBlock(root, QStringLiteral("depo_account_dtls"), QStringLiteral("account_dtls"), body, QStringLiteral("account_dtls"),
              [this](xmlNodePtr e, const TDataSet& r) { SaveAccountDtls(e, r); });
    SaveBlock(root, QStringLiteral("depo_party_dtls"), QStringLiteral("account_holder"), body, QStringLiteral("account_holder"),
              [this](xmlNodePtr e, const TDataSet& r) { SavePartyDtls(e, r); });
    FXMLDoc->AppendChild(root, QStringLiteral("statement_type"), TextOfFMQ(body, QStringLiteral("statement_type")));
    FXMLDoc->AppendChild(root, QStringLiteral("requested_form_code"), TextOfFMQ(body, QStringLiteral("requested_form_code")));

    // The statement and confirmation elements are appended whether or not the row has data for
    // them. The check further down therefore asks for their content, not for their presence.
    const xmlNodePtr statement = FXMLDoc->AppendChild(root, QStringLiteral("statement"));
    WriteDateTimeNode(statement, QStringLiteral("date"), false, false, body.FieldByName(QStringLiteral("statement_date")).Value());
    WriteDateTimeNode(statement, QStringLiteral("start_date"), false, false,
                      body.FieldByName(QStringLiteral("statement_start_date")).Value());
    WriteDateTimeNode(statement, QStringLiteral("end_date"), false, false,
                      body.FieldByName(QStringLiteral("statement_end_date")).Value());
    SaveSecurity(FXMLDoc->AppendChild(statement, QStringLiteral("security")), body);
    SaveQuantity(FXMLDoc->AppendChild(statement, QStringLiteral("quantity")), body);

    const xmlNodePtr confirmation = FXMLDoc->AppendChild(root, QStringLiteral("confirmation"));
    SaveBlock(confirmation, QStringLiteral("depo_doc_link"), QStringLiteral("doc_link"), body, QStringLiteral("doc_link"),
              [this](xmlNodePtr e, const TDataSet& r) { SaveDocLink(e, r); });
    // This can be decided only once both elements are filled, since it looks at what was written
    // and not at the columns. Leaving both empty passes, and so does filling both in an order of
    // another type. The exception leaves the document unfinished, without section_type and what
    // follows it.
    if (FDocType.compare(InformationOrder, Qt::CaseInsensitive) == 0 && HasContent(statement) && HasContent(confirmation))
        throw Exception(QStringLiteral("В поручении на информационную операцию заполнены и запрос выписки, и запрос "
                                       "подтверждения поручения: укажите что-то одно."));

    const xmlNodePtr section = FXMLDoc->AppendChild(root, QStringLiteral("section_type"));
    FXMLDoc->AppendChild(section, QStringLiteral("section_type_code"), TextOfFMQ(body, QStringLiteral("section_type_code")));
    FXMLDoc->AppendChild(section, QStringLiteral("section_type_name"), TextOfFMQ(body, QStringLiteral("section_type_name")));
    SaveInitiatingParty(FXMLDoc->AppendChild(root, QStringLiteral("initiating_party")), body);
    SaveAddInfo(root);
}

// Reads back by element name what SaveBody writes. A nested block is loaded first, and the value
// its loader returns goes through StoreLink into the column of the order's row that SaveBody later
// follows.
void TFMQOrderAdmUnloader::LoadBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    LoadText(root, QStringLiteral("form_code"), QStringLiteral("form_code"));
    LoadText(root, QStringLiteral("settlement_transaction_type"), QStringLiteral("settlement_transaction_type"));
    LoadText(root, QStringLiteral("statement_type"), QStringLiteral("statement_type"));
    LoadText(root, QStringLiteral("requested_form_code"), QStringLiteral("requested_form_code"));
    // The argument is evaluated before StoreLink runs, so the block's loader has finished by the
    // time the link is stored.
    StoreLink(QStringLiteral("account_dtls"), LoadAccountDtls(Child(root, QStringLiteral("account_dtls"))));
    StoreLink(QStringLiteral("account_holder"), LoadPartyDtls(Child(root, QStringLiteral("account_holder"))));
    if (const xmlNodePtr statement = Child(root, QStringLiteral("statement"))) {
        // The elements have short names inside the statement, while the columns carry a
        // "statement_" prefix, so each pair must match the one in SaveBody. FWhere and FTableName
        // direct the write to the order's own row.
        LoadDateTimeField(statement, QStringLiteral("date"), FWhere, QStringLiteral("statement_date"), FTableName);
        LoadDateTimeField(statement, QStringLiteral("start_date"), FWhere, QStringLiteral("statement_start_date"), FTableName);
        LoadDateTimeField(statement, QStringLiteral("end_date"), FWhere, QStringLiteral("statement_end_date"), FTableName);
        LoadSecurity(Child(statement, QStringLiteral("security")));
        LoadQuantity(Child(statement, QStringLiteral("quantity")));
    }
    // A document with both a statement and a confirmation is loaded with both; the rule against
    // that is applied in SaveBody, not here.
    if (const xmlNodePtr confirmation = Child(root, QStringLiteral("confirmation")))
        StoreLink(QStringLiteral("doc_link"), LoadDocLinkBlock(Child(confirmation, QStringLiteral("doc_link"))));
    if (const xmlNodePtr section = Child(root, QStringLiteral("section_type"))) {
        LoadText(section, QStringLiteral("section_type_code"), QStringLiteral("section_type_code"));
        LoadText(section, QStringLiteral("section_type_name"), QStringLiteral("section_type_name"));
    }
    LoadInitiatingParty(Child(root, QStringLiteral("initiating_party")));
    LoadAddInfo(root);
}

// --- delivery and receipt orders ---

void TFMQOrderInvUnloader::SaveBody()
{
    TFMQUnloader::SaveBody();
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr root = FXMLDoc->Root();
    if (body.Eof())
        return;
    // One name serves as both element and column in this list, so renaming either side means
    // taking that name out of the loop. LoadBody repeats the same list.
    for (const char* name : {"form_code", "settlement_transaction_type", "message_function"})
        FXMLDoc->AppendChild(root, QLatin1String(name), TextOfFMQ(body, QLatin1String(name)));
    SaveBlock(root, QStringLiteral("depo_account_dtls"), QStringLiteral("account_dtls"), body, QStringLiteral("account_dtls"),
              [this](xmlNodePtr e, const TDataSet& r) { SaveAccountDtls(e, r); });
    SaveBlock(root, QStringLiteral("depo_party_dtls"), QStringLiteral("account_holder"), body, QStringLiteral("account_holder"),
              [this](xmlNodePtr e, const TDataSet& r) { SavePartyDtls(e, r); });
    SaveBlock(root, QStringLiteral("depo_trade_info"), QStringLiteral("trade_info"), body, QStringLiteral("trade_info"),
              [this](xmlNodePtr e, const TDataSet& r) { SaveTradeInfo(e, r); });
    // The three texts sit in the order's own row, not in a linked table, so the element is
    // appended directly instead of through SaveBlock.
    const xmlNodePtr conditions = FXMLDoc->AppendChild(root, QStringLiteral("settlement_conditions"));
    for (const char* name : {"special_delivery", "reregistration_dtls", "settlement_system_method"})
        FXMLDoc->AppendChild(conditions, QLatin1String(name), TextOfFMQ(body, QLatin1String(name)));
    // SaveTransaction reads FBodyQuery again by itself, so it must stay behind the Eof check
    // above.
    SaveTransaction(FXMLDoc->AppendChild(root, QStringLiteral("transaction")));
    SaveInitiatingParty(FXMLDoc->AppendChild(root, QStringLiteral("initiating_party")), body);
    SaveAddInfo(root);
}

// Writes what is to be moved, any blocking, the amount, the parties and the grounds of the order.
// Flat columns of the body row are spread over nested elements here, and LoadBody gathers them
// again.
void TFMQOrderInvUnloader::SaveTransaction(xmlNodePtr transaction)
{
    const TDataSet& body = *FBodyQuery;
    FXMLDoc->AppendChild(transaction, QStringLiteral("transaction_type"), TextOfFMQ(body, QStringLiteral("transaction_type")));
    SaveSecurity(FXMLDoc->AppendChild(transaction, QStringLiteral("security")), body);
    SaveQuantity(FXMLDoc->AppendChild(transaction, QStringLiteral("quantity")), body);
    // The schema places the block indicator after the quantity.
    FXMLDoc->AppendChild(transaction, QStringLiteral("block_indicator"), TextOfFMQ(body, QStringLiteral("block_indicator")));
    const xmlNodePtr blockType = FXMLDoc->AppendChild(transaction, QStringLiteral("block_type"));
    FXMLDoc->AppendChild(blockType, QStringLiteral("block_type_code"), TextOfFMQ(body, QStringLiteral("block_type_code")));
    // The element is plain "narrative", but the column is block_type_narrative; LoadBlockType
    // makes the same change of name in reverse.
    FXMLDoc->AppendChild(blockType, QStringLiteral("narrative"), TextOfFMQ(body, QStringLiteral("block_type_narrative")));
    const xmlNodePtr amount = FXMLDoc->AppendChild(transaction, QStringLiteral("settlement_amount"));
    FXMLDoc->AppendChild(amount, QStringLiteral("ccy_code"), TextOfFMQ(body, QStringLiteral("settlement_amount_ccy_code")));
    const TField& value = body.FieldByName(QStringLiteral("settlement_amount"));
    // The test is for NULL, not for zero: an amount of 0 is still written, while a missing one
    // leaves out the amount element. The currency code is handled separately and does not depend
    // on it.
    if (!value.IsNull())
        FXMLDoc->AppendChild(amount, QStringLiteral("amount"), FloatToStrDot(value.AsFloat()));
    const xmlNodePtr parties = FXMLDoc->AppendChild(transaction, QStringLiteral("settlement_parties"));
    SaveSettlementParties(parties);
    // SaveSettlementParties appends an element for every side even when the order has no data for
    // it, so counting children would prove nothing. Content in a single side is enough to pass,
    // which side it is does not matter, and the check must follow the call that fills them.
    if (!HasContent(parties))
        throw Exception(QStringLiteral("В распоряжении не указан ни один участник расчётов: контрагент, "
                                       "поставляющий или принимающий агент, место расчётов или залогодержатель."));
    // An order can have several grounds, so they hang on a link table instead of a column of the
    // body row. Each linked row gives one based_info element, and ordering by pk keeps their
    // sequence the same from one save to the next.
    SaveRowsAsElements(transaction,
                       QStringLiteral("select bi.* from depo_based_info bi inner join depo_order_inv_based_info oibi "
                                      "on oibi.based_info=bi.pk where oibi.order_inv = :P0 order by bi.pk"),
                       QStringLiteral("based_info"), [this](xmlNodePtr e, const TDataSet& r) { SaveBasedInfo(e, r); },
                       FTranzitDocId);
}

// Every side uses the same two writers for accounts and parties; what changes is the element name
// and the link column. A column carries the name of its side, as in delivering_agent_account,
// while the account element is called account_dtls under each of them. The pairs must match the
// table in LoadSettlementParties, or a loaded order would be saved without that block.
void TFMQOrderInvUnloader::SaveSettlementParties(xmlNodePtr parties)
{
    const TDataSet& body = *FBodyQuery;
    const auto account = [this](xmlNodePtr e, const TDataSet& r) { SaveAccountDtls(e, r); };
    const auto party = [this](xmlNodePtr e, const TDataSet& r) { SavePartyDtls(e, r); };
    const QString accounts = QStringLiteral("depo_account_dtls");
    const QString partiesTable = QStringLiteral("depo_party_dtls");

    const xmlNodePtr contragent = FXMLDoc->AppendChild(parties, QStringLiteral("contragent"));
    SaveBlock(contragent, accounts, QStringLiteral("account_dtls"), body, QStringLiteral("contragent_account"), account);
    SaveBlock(contragent, partiesTable, QStringLiteral("party_contragent"), body, QStringLiteral("contragent_party"), party);
    // The document link exists for this side alone, which is why LoadSettlementParties reads it
    // outside its loop.
    SaveBlock(contragent, QStringLiteral("depo_doc_link"), QStringLiteral("doc_link"), body,
              QStringLiteral("contragent_doc_link"), [this](xmlNodePtr e, const TDataSet& r) { SaveDocLink(e, r); });

    const xmlNodePtr delivering = FXMLDoc->AppendChild(parties, QStringLiteral("delivering_agent"));
    SaveBlock(delivering, accounts, QStringLiteral("account_dtls"), body, QStringLiteral("delivering_agent_account"), account);
    SaveBlock(delivering, partiesTable, QStringLiteral("delivering_party"), body, QStringLiteral("delivering_agent_party"),
              party);

    // This side has no account. Its party comes from depo_party_id_name and is written by
    // SavePartyIdName, not by the party writer the other sides share.
    const xmlNodePtr place = FXMLDoc->AppendChild(parties, QStringLiteral("place_of_settlement"));
    FXMLDoc->AppendChild(place, QStringLiteral("place_of_settlement_type"),
                         TextOfFMQ(body, QStringLiteral("place_of_settlement_type")));
    SaveBlock(place, QStringLiteral("depo_party_id_name"), QStringLiteral("place_of_settlement_party"), body,
              QStringLiteral("place_of_settlement_party"), [this](xmlNodePtr e, const TDataSet& r) { SavePartyIdName(e, r); });

    const xmlNodePtr receiving = FXMLDoc->AppendChild(parties, QStringLiteral("receiving_agent"));
    SaveBlock(receiving, accounts, QStringLiteral("account_dtls"), body, QStringLiteral("receiving_agent_account"), account);
    SaveBlock(receiving, partiesTable, QStringLiteral("receiving_party"), body, QStringLiteral("receiving_agent_party"), party);

    const xmlNodePtr pledgee = FXMLDoc->AppendChild(parties, QStringLiteral("pledgee"));
    SaveBlock(pledgee, accounts, QStringLiteral("account_dtls"), body, QStringLiteral("pledgee_account"), account);
    SaveBlock(pledgee, partiesTable, QStringLiteral("pledgee_party"), body, QStringLiteral("pledgee_party"), party);
}

void TFMQOrderInvUnloader::LoadBlockType(xmlNodePtr transaction)
{
    // The paths reach through block_type to its children in one step, so the caller passes the
    // transaction element itself.
    LoadText(transaction, QStringLiteral("block_type/block_type_code"), QStringLiteral("block_type_code"));
    LoadText(transaction, QStringLiteral("block_type/narrative"), QStringLiteral("block_type_narrative"));
}

// Restores the order's row and its linked blocks from the document. Texts and amounts go into the
// row itself, single blocks are tied to it by link columns, and the repeated grounds by rows of a
// link table.
void TFMQOrderInvUnloader::LoadBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    for (const char* name : {"form_code", "settlement_transaction_type", "message_function"})
        LoadText(root, QLatin1String(name), QLatin1String(name));
    StoreLink(QStringLiteral("account_dtls"), LoadAccountDtls(Child(root, QStringLiteral("account_dtls"))));
    StoreLink(QStringLiteral("account_holder"), LoadPartyDtls(Child(root, QStringLiteral("account_holder"))));
    // The trade block is loaded and linked only when the element is there; otherwise its link
    // column is not touched.
    if (const xmlNodePtr trade = Child(root, QStringLiteral("trade_info")))
        StoreLink(QStringLiteral("trade_info"), LoadTradeInfo(trade));
    if (const xmlNodePtr conditions = Child(root, QStringLiteral("settlement_conditions")))
        for (const char* name : {"special_delivery", "reregistration_dtls", "settlement_system_method"})
            LoadText(conditions, QLatin1String(name), QLatin1String(name));
    if (const xmlNodePtr transaction = Child(root, QStringLiteral("transaction"))) {
        LoadText(transaction, QStringLiteral("transaction_type"), QStringLiteral("transaction_type"));
        LoadText(transaction, QStringLiteral("block_indicator"), QStringLiteral("block_indicator"));
        LoadSecurity(Child(transaction, QStringLiteral("security")));
        LoadQuantity(Child(transaction, QStringLiteral("quantity")));
        LoadBlockType(transaction);
        if (const xmlNodePtr amount = Child(transaction, QStringLiteral("settlement_amount"))) {
            LoadText(amount, QStringLiteral("ccy_code"), QStringLiteral("settlement_amount_ccy_code"));
            LoadNumber(amount, QStringLiteral("amount"), QStringLiteral("settlement_amount"));
        }
        if (const xmlNodePtr parties = Child(transaction, QStringLiteral("settlement_parties")))
            LoadSettlementParties(parties);
        // The walk starts at the first based_info and stops at the first element of another name,
        // so the grounds must stand next to each other: two in a row, then a different element,
        // then a third would load two. LoadBasedInfo is evaluated before the insert runs, so its
        // result is ready as the second key of the link row. Each element adds its own link row.
        for (xmlNodePtr based = Child(transaction, QStringLiteral("based_info"));
             based && NodeName(based).compare(QLatin1String("based_info"), Qt::CaseInsensitive) == 0;
             based = NextElement(based))
            ExecParamSQL(QStringLiteral("insert into depo_order_inv_based_info (order_inv, based_info) values (:P0, :P1)"),
                         {FTranzitDocId, LoadBasedInfo(based)});
    }
    LoadInitiatingParty(Child(root, QStringLiteral("initiating_party")));
    LoadAddInfo(root);
}

void TFMQOrderInvUnloader::LoadSettlementParties(xmlNodePtr parties)
{
    // Ties one side's element to the two link columns of the order's row. The account element
    // needs no field, because it is account_dtls for every side.
    struct TSide
    {
        const char* element;
        const char* accountColumn; // nullptr: the side has no account
        const char* partyElement;
        const char* partyColumn;
    };
    // All four rows have both an account and a party of the common kind. The place of settlement
    // has neither, so it is read separately after the loop.
    static const TSide sides[] = {
        {"contragent", "contragent_account", "party_contragent", "contragent_party"},
        {"delivering_agent", "delivering_agent_account", "delivering_party", "delivering_agent_party"},
        {"receiving_agent", "receiving_agent_account", "receiving_party", "receiving_agent_party"},
        {"pledgee", "pledgee_account", "pledgee_party", "pledgee_party"},
    };
    // Both StoreLink calls run for every row of the table, without a test for whether the document
    // has that side.
    for (const TSide& side : sides) {
        const xmlNodePtr element = Child(parties, QLatin1String(side.element));
        StoreLink(QLatin1String(side.accountColumn), LoadAccountDtls(Child(element, QStringLiteral("account_dtls"))));
        StoreLink(QLatin1String(side.partyColumn), LoadPartyDtls(Child(element, QLatin1String(side.partyElement))));
    }
    const xmlNodePtr contragent = Child(parties, QStringLiteral("contragent"));
    StoreLink(QStringLiteral("contragent_doc_link"), LoadDocLinkBlock(Child(contragent, QStringLiteral("doc_link"))));
    if (const xmlNodePtr place = Child(parties, QStringLiteral("place_of_settlement"))) {
        LoadText(place, QStringLiteral("place_of_settlement_type"), QStringLiteral("place_of_settlement_type"));
        // The link column is written only when the party element exists; the type above it is
        // loaded independently.
        if (const xmlNodePtr party = Child(place, QStringLiteral("place_of_settlement_party")))
            StoreLink(QStringLiteral("place_of_settlement_party"), LoadPartyIdName(party));
    }
}

// --- the registered orders ---

TFMQ01Unloader::TFMQ01Unloader(const TUnloaderRegistration& registration)
    : TFMQOrderAdmUnloader(registration)
{
    // The load passes FTableName on with its writes, so it has to be set before any order is
    // processed. TFMQ02Unloader shares this table.
    FTableName = AdmTable;
}

TFMQ02Unloader::TFMQ02Unloader(const TUnloaderRegistration& registration)
    : TFMQOrderAdmUnloader(registration)
{
    FTableName = AdmTable;
}

TFMQ03Unloader::TFMQ03Unloader(const TUnloaderRegistration& registration)
    : TFMQOrderInvUnloader(registration)
{
    // TFMQ04Unloader uses the same table, so the two differ here only by class, not by where their
    // orders are kept.
    FTableName = InvTable;
}

TFMQ04Unloader::TFMQ04Unloader(const TUnloaderRegistration& registration)
    : TFMQOrderInvUnloader(registration)
{
    FTableName = InvTable;
}

void RegisterFMQUnloaders()
{
    // The order of this list decides the rows: TFMQ01Unloader takes row 18 and TFMQ04Unloader row
    // 21. The number of factories must stay equal to the hook's rows, and the call must come
    // before the registry is made; either mistake raises EAssertionFailed.
    FillUnloaderHook(QStringLiteral("RegisterFMQUnloaders"),
                     {MakeUnloader<TFMQ01Unloader>, MakeUnloader<TFMQ02Unloader>, MakeUnloader<TFMQ03Unloader>,
                      MakeUnloader<TFMQ04Unloader>});
}
