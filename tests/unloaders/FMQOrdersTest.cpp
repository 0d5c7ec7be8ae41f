// The orders to the bank depository on the chain's database: each kind
// written from its body and block rows, valid against the format's schema,
// read into a new document with new block rows and written again the same;
// the blocks' rules, the refusals of a load (every row of it rolled back), the
// refusals of files the depository would reject, and the copy of a body.

#include "../xmldocs/XmlDocsTestSupport.h"

#include "ErrorOf.h"
#include "core/settings/ParamStores.h"
#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderTable.h"
#include "unloaders/bankedition/FMQOrderUnloaders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <thread>

namespace {

// The schema of the bank depository's orders in the table of schemas.
constexpr int kFMQSchema = 4;

// The tables whose rows BlockTables counts: the two order bodies, the blocks they refer to, and
// the link tables between them. The tables documents and tranzit_docs are left out, so an order
// document created just before a load does not change the digest. A block table added to the
// format has to be added here too, or rows left in it by a refused load go unnoticed.
const char* const kBlockTables[] = {"depo_id", "depo_account_dtls", "depo_party_dtls", "depo_party_dtls_id",
                                    "depo_entity_reg_dtls", "depo_individual_document", "depo_trade_info",
                                    "depo_party_id_name", "depo_doc_link", "depo_based_info", "depo_order_adm",
                                    "depo_order_inv", "depo_order_inv_based_info"};

// Fixture for tests that compare rows, files and rows again. The Add methods insert the source
// orders with plain SQL, so what a converter writes is checked against rows no converter made.
// Write and Read then go through the converters, and BlockTables tells whether block rows came or
// went. An order has two keys here: the document id, passed to Write, and the transit version,
// stored in tranzit_doc_id of the body.
class FMQOrdersTest : public CountersXmlDocsTest
{
protected:
    // The converter of the order descriptor, as the registry's row makes it.
    static std::unique_ptr<TCustomDocUnloader> Converter(int orderDescId)
    {
        // The makers stand in the order of the descriptors 301 to 304. The registration test at
        // the end fills the hook with the same list and checks which class each descriptor then
        // gives.
        TUnloaderHooks hooks;
        hooks.Fill(QStringLiteral("RegisterFMQUnloaders"),
                   {MakeUnloader<TFMQ01Unloader>, MakeUnloader<TFMQ02Unloader>, MakeUnloader<TFMQ03Unloader>,
                    MakeUnloader<TFMQ04Unloader>});
        const TUnloaderCollection registry(hooks.Apply(UnloaderRegistrationTable()));
        std::unique_ptr<TCustomDocUnloader> unloader;
        // EXPECT is used because ASSERT needs a function returning void. Callers dereference the
        // result at once, so the descriptor must be one the registry knows.
        EXPECT_TRUE(registry.FindByOrderType(orderDescId, unloader)) << orderDescId;
        return unloader;
    }

    // A bank-edition order of the descriptor numbered "FMQ-1"; its document
    // id, its current transit version in version.
    int AddFMQDoc(int orderDescId, int& version)
    {
        // Each call gives the document the same number and date, whether it is a source or a copy.
        // The header of a file written from a copy therefore equals the source's header, and two
        // whole files can be compared as text.
        const int doc = AddTranzit(orderDescId, &version);
        Bound(QStringLiteral("update documents set doc_num = 'FMQ-1', doc_date = timestamp '2024-05-17 00:00:00' "
                             "where doc_id = ?"),
              {doc});
        return doc;
    }

    // The key the insert returns.
    int Key(const QString& insert, const QVariantList& values = {}) { return Bound(insert, values).toInt(); }

    // The id is the identifier's text, such as MC0001, while the returned pk is what other rows
    // store to refer to it. Each call inserts a new row, so the same text can stand under several
    // keys.
    int AddId(const QString& id, const QString& scheme = QString(), const QString& issuer = QString())
    {
        return Key(QStringLiteral("insert into depo_id (id, scheme_name, issuer) values (?, nullif(?, ''), nullif(?, '')) "
                                  "returning pk"),
                   {id, scheme, issuer});
    }
    // Makes its own depo_id row first, because the account refers to it by key. Two accounts of an
    // order therefore never share an identifier row, and a copy can be checked for sharing by
    // comparing keys.
    int AddAccount(const QString& number)
    {
        return Key(QStringLiteral("insert into depo_account_dtls (account_id, section_code, section_name, "
                                  "sub_ledger_account, account_status, account_type) values (?, 'S-01', 'Основной', "
                                  "'SL-7', 'ACTIVE', '01') returning pk"),
                   {AddId(number, QStringLiteral("RUIC"), QStringLiteral("БАНК"))});
    }
    // A legal entity with its registration and two identifiers.
    int AddEntity(const QString& name)
    {
        // The order of inserts follows the references: the registration comes before the party
        // that holds its key, and the identifiers come after it, since a link row needs the
        // party's key as well.
        const int reg = Key(QStringLiteral(
            "insert into depo_entity_reg_dtls (doc_type_code, narrative, reg_num, reg_doc_part, date_of_incorporation, "
            "reg_org) values ('OGRN', 'Свидетельство', '1027700000001', 'A', date '2001-02-03', 'ИФНС № 46') returning pk"));
        const int party = Key(QStringLiteral("insert into depo_party_dtls (name, ogrn, individual_or_entity, "
                                             "resident_indicator, entity_reg_dtls) values (?, '1027700000001', 'LEGL', "
                                             "'Yes', ?) returning pk"),
                              {name, reg});
        // These two texts are the same for each entity, so tests expect the list 7700000001,EO-17
        // for a holder whatever its name is. The rows behind them are new on each call.
        for (const QString& id : {QStringLiteral("7700000001"), QStringLiteral("EO-17")})
            Bound(QStringLiteral("insert into depo_party_dtls_id (party_dtls, id) values (?, ?)"),
                  {party, AddId(id, QStringLiteral("EOCC"))});
        return party;
    }
    // A person with an identity document and no identifier.
    int AddPerson(const QString& name)
    {
        // The counterpart of AddEntity: the party refers to an identity document and leaves the
        // registration null. With both used in one delivery, writing and reading have to handle
        // either sort of party.
        const int document = Key(QStringLiteral(
            "insert into depo_individual_document (doc_type_code, narrative, doc_ser, doc_num, doc_date, org, place) "
            "values ('21', 'Паспорт', '45 01', '123456', date '2005-06-07', 'ОВД Арбат', 'Москва') returning pk"));
        return Key(QStringLiteral("insert into depo_party_dtls (name, individual_or_entity, resident_indicator, "
                                  "individual_document) values (?, 'INDV', 'Yes', ?) returning pk"),
                   {name, document});
    }
    // Only the incoming number varies. The outgoing number OUT-5 and the days 2024-03-10 and
    // 2024-03-11 are fixed, and the cancellation's expected fragment and the check of the link's
    // dates rely on them.
    int AddDocLink(const QString& inNum)
    {
        return Key(QStringLiteral("insert into depo_doc_link (out_doc_num, in_doc_num, out_doc_date, in_reg_date) values "
                                  "('OUT-5', ?, date '2024-03-10', date '2024-03-11') returning pk"),
                   {inNum});
    }

    // A delivery order with every block: account and holder, trade
    // information, settlement conditions, the transaction with its
    // counterparty, the place of settlement and three bases, the initiator.
    int AddDelivery(int orderDescId, int& version)
    {
        // Must come first, because it sets version, which the body row and the links to the bases
        // below use as their key.
        const int doc = AddFMQDoc(orderDescId, version);
        const int trade = Key(QStringLiteral(
            "insert into depo_trade_info (common_reference, settlement_date, trade_date, deal_price_ccy_code, "
            "deal_price_amount) values ('TR-9', date '2013-05-14', date '2013-05-13', 'RUB', 1234.5) returning pk"));
        const int place = Key(QStringLiteral("insert into depo_party_id_name (id, name) values (?, 'НРД') returning pk"),
                              {AddId(QStringLiteral("MC0001"), QStringLiteral("CEDE"))});
        // Nine placeholders take the values in this order: version, own account, holder, trade
        // information, counterparty's account, party and document link, place of settlement,
        // initiator. The pledgee's columns are left out, which the check for -1 in a missing
        // pledgee needs. The additional information holds angle brackets and an ampersand, so the
        // order only survives a round trip if they are escaped in the file.
        Bound(QStringLiteral(
                  "insert into depo_order_inv (tranzit_doc_id, dc, form_code, settlement_transaction_type, "
                  "message_function, account_dtls, account_holder, trade_info, special_delivery, reregistration_dtls, "
                  "settlement_system_method, transaction_type, security_classification, security_name, "
                  "security_classification_CFI, financial_instrument_type, security_category, security_type, "
                  "nominal_ccy_code, nominal_amount, state_reg_num, serial_number, state_reg_date, ISIN_identifier, "
                  "quantity, fraction_numerator, fraction_denominator, block_indicator, block_type_code, "
                  "block_type_narrative, settlement_amount_ccy_code, settlement_amount, contragent_account, "
                  "contragent_party, contragent_doc_link, place_of_settlement_type, place_of_settlement_party, "
                  "initiating_party_role, initiating_party, add_info) values (?, 'D01', 'ПР-02', 'OWNE', 'NEWM', ?, ?, ?, "
                  "'No', 'SELL', 'Yes', 'DELI', 'SHAR', 'Газпром ао', 'ESVUFR', 'COMM', 'ORDN', 'Акция обыкновенная', "
                  "'RUB', 5, '1-02-00028-A', 2, date '2003-04-05', 'RU0007661625', 1500, 1, 3, 'Yes', 'BLOK', "
                  "'Арест', 'RUB', 2500000.25, ?, ?, ?, 'DEPO', ?, 'ACCM', ?, 'Примечание <важное> & срочное')"),
              {version, AddAccount(QStringLiteral("ACC-1")), AddEntity(QStringLiteral("ООО «Продавец»")), trade,
               AddAccount(QStringLiteral("ACC-2")), AddPerson(QStringLiteral("Иванов Иван")),
               AddDocLink(QStringLiteral("IN-4")), place, AddEntity(QStringLiteral("АО «Управляющий»"))});
        // The bases hang on the order through a link table, because an order can have several. The
        // column order_inv takes the transit version, the same key as tranzit_doc_id of the body.
        for (const char* num : {"D-1", "D-2", "D-3"})
            Bound(QStringLiteral("insert into depo_order_inv_based_info (order_inv, based_info) values (?, ?)"),
                  {version, Key(QStringLiteral("insert into depo_based_info (contract_code, narrative, doc_num, doc_date) "
                                               "values ('BYSA', 'Договор купли-продажи', ?, date '2024-01-15') returning pk"),
                                {QLatin1String(num)})});
        return doc;
    }

    // An administrative order cancelling a linked order.
    int AddCancellation(int& version)
    {
        // The linked order is what makes this a cancellation in the file: doc_link points to the
        // row with IN-77, which the writer puts into the confirmation element.
        const int doc = AddFMQDoc(301, version);
        Bound(QStringLiteral("insert into depo_order_adm (tranzit_doc_id, dc, form_code, settlement_transaction_type, "
                             "account_dtls, account_holder, doc_link, section_type_code, section_type_name, "
                             "initiating_party_role, initiating_party) values (?, 'D01', 'ПР-01', 'CANC', ?, ?, ?, "
                             "'00', 'Основной раздел', 'ACCO', ?)"),
              {version, AddAccount(QStringLiteral("ACC-3")), AddPerson(QStringLiteral("Петров Пётр")),
               AddDocLink(QStringLiteral("IN-77")), AddEntity(QStringLiteral("АО «Оператор»"))});
        return doc;
    }

    // An information order for movements over a period.
    int AddStatementRequest(int& version)
    {
        // No linked order is given, only the statement's type, form and period. The test of
        // refused orders adds a link to this same row to get an order that asks for two things at
        // once.
        const int doc = AddFMQDoc(302, version);
        Bound(QStringLiteral("insert into depo_order_adm (tranzit_doc_id, form_code, account_dtls, account_holder, "
                             "statement_type, requested_form_code, statement_start_date, statement_end_date, "
                             "security_classification, ISIN_identifier, quantity, add_info) values (?, 'ПР-01', ?, ?, "
                             "'TRAN', 'ВП-02', date '2024-04-01', "
                             "date '2024-04-30', 'BOND', 'RU000A0JX0J2', 10, 'Срочно')"),
              {version, AddAccount(QStringLiteral("ACC-4")), AddEntity(QStringLiteral("ООО «Клиент»"))});
        return doc;
    }

    // A receipt with the receiving agent only.
    int AddReceipt(int& version)
    {
        // The receiving agent is the one settlement party filled in, with no counterparty and no
        // place of settlement. The order is still written and valid, so one party is enough for a
        // receipt.
        const int doc = AddFMQDoc(304, version);
        Bound(QStringLiteral("insert into depo_order_inv (tranzit_doc_id, form_code, account_dtls, account_holder, "
                             "transaction_type, security_name, state_reg_num, quantity, receiving_agent_party) values "
                             "(?, 'ПР-02', ?, ?, 'RECE', 'ОФЗ 26207', 'SU26207RMFS9', 700, ?)"),
              {version, AddAccount(QStringLiteral("ACC-5")), AddPerson(QStringLiteral("Сидоров С.")),
               AddEntity(QStringLiteral("АО «Агент»"))});
        return doc;
    }

    // The order written by its converter into the file of the name.
    QString Write(int orderDescId, int doc, const QString& name)
    {
        // The file goes into the test's own directory. UnloadToFile takes the document id, so the
        // caller passes no version here, while LoadFromFile below needs both keys.
        const QString file = m_dir.file(name);
        Converter(orderDescId)->UnloadToFile(doc, file, false);
        return file;
    }

    // The file read by the converter into a new document of the descriptor;
    // its current version in version. The load runs in a transaction that a
    // failure rolls back; the failure's message, or "(no error)".
    QString Read(int orderDescId, const QString& file, int& version)
    {
        // The document is made before the transaction begins, so a rollback takes away what the
        // load inserted and leaves the document. That is harmless to the checks, as its tables are
        // not among those counted.
        const int doc = AddFMQDoc(orderDescId, version);
        db().transaction();
        const QString error = ErrorOf([&] { Converter(orderDescId)->LoadFromFile(file, doc, version); });
        // The text is the only sign of success, so it decides between commit and rollback. The
        // transaction has to end on both paths, or the next Read in the same test would start
        // inside an open one.
        if (error == QLatin1String("(no error)"))
            db().commit();
        else
            db().rollback();
        return error;
    }

    // A digest of row counts in the order of kBlockTables, thirteen numbers joined by a bar. Equal
    // digests mean that no table gained or lost rows in number. Changed values in an existing row
    // do not show, so tests that care about values query them separately.
    QString BlockTables()
    {
        QStringList digests;
        for (const char* table : kBlockTables)
            digests << Scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toString();
        return digests.join(QLatin1Char('|'));
    }

    // The text is converted to the single-byte encoding that callers name in the XML declaration
    // they put in front. Both have to agree, or the Cyrillic values would be read wrongly.
    // Characters outside that encoding cannot be used in a test's replacement text.
    QString WriteText(const QString& name, const QString& text)
    {
        QFile file(m_dir.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UnicodeToAnsi(text));
        return file.fileName();
    }

    // Returns the first empty element found, so a failing test shows which one it was, or a null
    // string when there is none.
    static QString EmptyElements(const QString& file)
    {
        // The first alternative finds a self-closed element such as <org/>, the second an opening
        // tag followed by its own closing tag with at most blanks between, as in <org> </org>. The
        // back reference \2 ties the two names together. Names of letters and underscores without
        // attributes are matched.
        static const QRegularExpression empty(QStringLiteral("<([A-Za-z_]+)\\s*/>|<([A-Za-z_]+)>\\s*</\\2>"));
        const QRegularExpressionMatch match = empty.match(Body(file));
        return match.hasMatch() ? match.captured(0) : QString();
    }
};

} // namespace

// Each kind: written with no empty element and valid against the schema,
// read into a new document whose block rows are new, and written again the same.
TEST_F(FMQOrdersTest, EachKindIsWrittenValidReadIntoNewBlockRowsAndWrittenAgainTheSame)
{
    // One order kind. The maker is a std::function taking only the version, because AddDelivery
    // also wants the descriptor; the lambdas in the table level that out. The fragment is a part
    // of the file that is peculiar to the kind.
    struct TCase
    {
        const char* name;
        int descriptor;
        std::function<int(int&)> add;
        const char* root;
        const char* fragment;
    };
    // The fragments spell out nesting and order exactly, without blanks between elements. The
    // delivery's one, for example, shows the columns quantity 1500, numerator 1 and denominator 3
    // becoming units and a nested fraction.
    const TCase cases[] = {
        {"cancellation", 301, [this](int& v) { return AddCancellation(v); },
         "MODIFICATION_CLIENT_OR_ACCOUNT_DTLS_DEPO",
         "<confirmation><doc_link><out_doc_num>OUT-5</out_doc_num><in_doc_num>IN-77</in_doc_num><out_doc_date><date>"
         "2024-03-10</date></out_doc_date><in_reg_date><date>2024-03-11</date></in_reg_date></doc_link></confirmation>"},
        {"statement for a period", 302, [this](int& v) { return AddStatementRequest(v); },
         "REQUEST_FOR_STATEMENT_DEPO",
         "</account_holder><statement_type>TRAN</statement_type><requested_form_code>ВП-02</requested_form_code>"
         "<statement><start_date>2024-04-01</start_date><end_date>2024-04-30</end_date><security>"},
        {"delivery", 303, [this](int& v) { return AddDelivery(303, v); }, "INSTRUCTION_TO_DELIVER_DEPO",
         "<quantity><units>1500</units><fraction><numerator>1</numerator><denominator>3</denominator></fraction>"
         "</quantity><block_indicator>Yes</block_indicator>"},
        {"receipt", 304, [this](int& v) { return AddReceipt(v); }, "INSTRUCTION_TO_RECEIVE_DEPO",
         "<settlement_parties><receiving_agent><receiving_party><id><id>7700000001</id>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        int version = 0;
        const int doc = c.add(version);
        const QString first = Write(c.descriptor, doc, QStringLiteral("%1-first.xml").arg(c.descriptor));
        const QString written = Body(first);
        // Body gives the text without the XML declaration, so it starts with the root element. The
        // version follows as an element, and the header shows the number and day set by AddFMQDoc.
        EXPECT_TRUE(written.startsWith(QStringLiteral("<%1><version>1.2</version><header><doc_num>FMQ-1</doc_num><doc_date>"
                                                      "<date>2024-05-17</date></doc_date></header>")
                                           .arg(QLatin1String(c.root))))
            << written.toStdString();
        EXPECT_TRUE(written.contains(QString::fromUtf8(c.fragment))) << written.toStdString();
        EXPECT_EQ(EmptyElements(first), QString());
        EXPECT_EQ(SchemaVerdict(first, kFMQSchema), QStringLiteral("(valid)"));

        // Taken once the source order is in place, so any difference seen later comes from the
        // load.
        const QString blocksBefore = BlockTables();
        int copy = 0;
        // ASSERT stops the test here, since without a loaded copy there is nothing to write again.
        // Read hands back only the version, so the document id is looked up from it on the next
        // line.
        ASSERT_EQ(Read(c.descriptor, first, copy), QStringLiteral("(no error)"));
        const int copyDoc = Bound(QStringLiteral("select doc_id from tranzit_docs where tranzit_doc_id = ?"), {copy}).toInt();
        const QString second = Write(c.descriptor, copyDoc, QStringLiteral("%1-second.xml").arg(c.descriptor));
        // Comparing whole files covers the columns that no query here names: a value the loader
        // dropped or altered would be missing or different in the second file.
        EXPECT_EQ(Body(second), written);
        // the copy's blocks are rows of its own
        const QString table = c.descriptor <= 302 ? QStringLiteral("depo_order_adm") : QStringLiteral("depo_order_inv");
        // Counts a match if the source and the copy share either the holder or the account, so 0
        // means both are separate rows. The four kinds fill both columns with real keys. Two
        // orders read without an account would each hold -1 and would count as sharing.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from %1 a join %1 b on a.account_holder = b.account_holder or "
                                        "a.account_dtls = b.account_dtls where a.tranzit_doc_id = %2 and b.tranzit_doc_id = %3")
                             .arg(table)
                             .arg(version)
                             .arg(copy))
                      .toInt(),
                  0);
        // A count of 0 above would also come from a copy with no body row. The changed digest
        // shows that the load did insert rows.
        EXPECT_NE(BlockTables(), blocksBefore);
    }
}

// The blocks' rules, seen in the rows a file is read into.
TEST_F(FMQOrdersTest, TheBlocksAreReadByTheirRules)
{
    // The source is written once, and each case alters its own copy of the text. The cases
    // therefore do not build on each other, though their rows stay in the database and the queries
    // must pick them by version.
    int version = 0;
    const QString written = Body(Write(303, AddDelivery(303, version), QStringLiteral("delivery.xml")));

    // The field from is a regular expression, to is its replacement, and query returns one value
    // compared as text. The query's %1 is filled with the version of the order just read.
    struct TCase
    {
        const char* name;
        const char* from;
        const char* to;
        const char* query; // %1: the new transit version
        const char* expected;
    };
    // In the first case an entity gets a short registration R-1, then an identity document, then
    // its old registration. The result R-1 shows that the first registration counts and that the
    // identity document is not linked. In the case of the missing account the lazy .*? stops at
    // the first closing tag, so the counterparty's account stays. The amount written as 2 500
    // 000,25 must arrive as 2500000.25.
    const TCase cases[] = {
        {"a party with a registration and an identity document keeps the registration",
         "</resident_indicator><entity_reg_dtls>",
         "</resident_indicator><entity_reg_dtls><reg_num>R-1</reg_num></entity_reg_dtls><individual_document><doc_num>9"
         "</doc_num></individual_document><entity_reg_dtls>",
         "select (p.entity_reg_dtls is not null and p.individual_document is null)::text || ' ' || r.reg_num "
         "from depo_order_inv o "
         "join depo_party_dtls p on p.pk = o.account_holder join depo_entity_reg_dtls r on r.pk = p.entity_reg_dtls "
         "where o.tranzit_doc_id = %1",
         "true R-1"},
        {"the trade date-time is the day", "", "",
         "select settlement_date || ' ' || trade_date from depo_trade_info t join depo_order_inv o on o.trade_info = t.pk "
         "where o.tranzit_doc_id = %1",
         "2013-05-14 2013-05-13"},
        {"a plain date is the same day", "<settlement_date>2013-05-14T00:00:00.0Z", "<settlement_date>2013-05-14",
         "select settlement_date::text from depo_trade_info t join depo_order_inv o on o.trade_info = t.pk "
         "where o.tranzit_doc_id = %1",
         "2013-05-14"},
        {"a missing account is -1", "<account_dtls><account_id><id>ACC-1</id>.*?</account_dtls>", "",
         "select account_dtls from depo_order_inv where tranzit_doc_id = %1", "-1"},
        {"a missing pledgee is -1", "", "",
         "select pledgee_account || ' ' || pledgee_party from depo_order_inv where tranzit_doc_id = %1", "-1 -1"},
        {"a party's identifiers are linked to it", "", "",
         "select string_agg(i.id, ',' order by i.id) from depo_order_inv o join depo_party_dtls_id pi on "
         "pi.party_dtls = o.account_holder join depo_id i on i.pk = pi.id where o.tranzit_doc_id = %1",
         "7700000001,EO-17"},
        {"three bases give three rows and three links", "", "",
         "select count(*) || ' ' || string_agg(b.doc_num, ',' order by b.doc_num) from depo_order_inv_based_info l "
         "join depo_based_info b on b.pk = l.based_info where l.order_inv = %1",
         "3 D-1,D-2,D-3"},
        {"quantity and fraction", "", "",
         "select quantity || ' ' || fraction_numerator || '/' || fraction_denominator from depo_order_inv "
         "where tranzit_doc_id = %1",
         "1500 1/3"},
        {"numbers with a comma and blanks", "<amount>2500000.25</amount>", "<amount>2 500 000,25</amount>",
         "select settlement_amount from depo_order_inv where tranzit_doc_id = %1", "2500000.25"},
        {"the document link's dates come from their date", "", "",
         "select l.in_reg_date::text from depo_doc_link l join depo_order_inv o on o.contragent_doc_link = l.pk "
         "where o.tranzit_doc_id = %1",
         "2024-03-11"},
        {"markup in the additional information is text", "", "",
         "select add_info from depo_order_inv where tranzit_doc_id = %1", "Примечание <важное> & срочное"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        // A case without a pattern reads the file unchanged. Without this check an empty pattern
        // would match at each position of the text.
        if (*c.from)
            text.replace(QRegularExpression(QString::fromUtf8(c.from)), QString::fromUtf8(c.to));
        int copy = 0;
        // The counter gives each case a file of its own. The declaration is put back because Body
        // leaves it off, and the reader needs it to decode the Cyrillic text.
        ASSERT_EQ(Read(303, WriteText(QStringLiteral("case%1.xml").arg(++n),
                                       QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + text),
                       copy),
                  QStringLiteral("(no error)"));
        EXPECT_EQ(Scalar(QString::fromUtf8(c.query).arg(copy)).toString(), QString::fromUtf8(c.expected));
    }
}

// A refused load names its fault, and its transaction leaves no row behind.
TEST_F(FMQOrdersTest, ARefusedLoadNamesItsFaultAndLeavesNoRow)
{
    int version = 0;
    const QString written = Body(Write(303, AddDelivery(303, version), QStringLiteral("delivery.xml")));
    const QString id36 = QString(36, QLatin1Char('7'));
    // The fields are QString, not plain character pointers as in the other tables, because some
    // values are built at run time from a repeated character. Here from is plain text, not a
    // pattern.
    struct TCase
    {
        QString name;
        QString from;
        QString to;
        QString expected; // the start of the message
    };
    // The width cases go one character past the limit: 36 against 35, 129 against 128, and the
    // four of Yes! against 3. The 129 are Cyrillic letters, so the limit is shown to count
    // characters, not UTF-8 bytes. The number cases expect the message to quote the value and name
    // the element with its parent, such as quantity/units. The date-time case has a month of 15.
    const TCase cases[] = {
        {QStringLiteral("identifier of 36 characters"), QStringLiteral("<id>ACC-1</id>"),
         QStringLiteral("<id>%1</id>").arg(id36),
         QStringLiteral("Количество символов в поле id превышает максимально допустимое значение 35")},
        {QStringLiteral("identifier without id"), QStringLiteral("<id>ACC-1</id>"), QStringLiteral(""),
         QStringLiteral("Не указан обязательный атрибут id_t/id.")},
        // the registering body's column is 128 characters wide since version 108.1
        {QStringLiteral("registering body wider than its column"), QStringLiteral("<reg_org>ИФНС № 46</reg_org>"),
         QStringLiteral("<reg_org>%1</reg_org>").arg(QString(129, QChar(0x416))),
         QStringLiteral("Количество символов в поле reg_org превышает максимально допустимое значение 128")},
        {QStringLiteral("settlement method wider than its column"),
         QStringLiteral("<settlement_system_method>Yes</settlement_system_method>"),
         QStringLiteral("<settlement_system_method>Yes!</settlement_system_method>"),
         QStringLiteral("Количество символов в поле settlement_system_method превышает максимально допустимое значение 3")},
        {QStringLiteral("a number that is none"), QStringLiteral("<units>1500</units>"), QStringLiteral("<units>12a</units>"),
         QStringLiteral("Значение «12a» элемента quantity/units не является числом")},
        {QStringLiteral("a number carrying SQL"), QStringLiteral("<amount>2500000.25</amount>"),
         QStringLiteral("<amount>1; delete from depo_id; --</amount>"),
         QStringLiteral("Значение «1; delete from depo_id; --» элемента settlement_amount/amount не является числом")},
        {QStringLiteral("a date of neither form"), QStringLiteral("<doc_date>2024-01-15</doc_date>"),
         QStringLiteral("<doc_date>15.01.2024</doc_date>"), QStringLiteral("'15.01.2024' is not a valid date")},
        {QStringLiteral("a date-time that is none"), QStringLiteral("2013-05-14T00:00:00.0Z"),
         QStringLiteral("2013-15-14T00:00:00.0Z"), QStringLiteral("'2013-15-14T00:00:00.0Z' is not a valid date and time")},
        {QStringLiteral("a file that does not parse"), QStringLiteral("</INSTRUCTION_TO_DELIVER_DEPO>"), QStringLiteral(""),
         QStringLiteral("failed to parse XML document")},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString text = written;
        // Guards the table against changes in the written order: if the text to spoil is not
        // there, the position below would be -1 and the case would test nothing.
        ASSERT_TRUE(text.contains(c.from));
        // Only the first occurrence is replaced. The day 2024-01-15 stands in all three bases, for
        // example, and one spoiled base is enough to refuse the whole file.
        text.replace(text.indexOf(c.from), c.from.size(), c.to);
        // Taken anew for each case, after the source order exists. Equal counts after Read show
        // that rows inserted before the fault was met are gone again.
        const QString before = BlockTables();
        int copy = 0;
        const QString error = Read(303, WriteText(QStringLiteral("bad%1.xml").arg(++n),
                                                   QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + text),
                                   copy);
        EXPECT_TRUE(error.startsWith(c.expected)) << error.toStdString();
        EXPECT_EQ(BlockTables(), before);
    }
    // The source order's identifiers must still be there. This would fail if the statement carried
    // in the amount had been run, and it also shows that the counts compared above were not all of
    // empty tables.
    EXPECT_GT(Scalar(QStringLiteral("select count(*) from depo_id")).toInt(), 0);
}

// The writer refuses what the depository would reject before any file is
// there; the schema refuses files that are not of the format.
TEST_F(FMQOrdersTest, OrdersTheDepositoryWouldRejectAreRefused)
{
    // The file is written while the order is still complete. The rows are spoiled afterwards for
    // the writer's refusals, and the saved text serves the schema cases further down.
    int delivery = 0;
    const int deliveryDoc = AddDelivery(303, delivery);
    const QString written = Body(Write(303, deliveryDoc, QStringLiteral("delivery.xml")));

    // Removes the counterparty and the place of settlement, using -1 or null for none as the
    // columns do. The holder and the initiating party stay, and the order is refused all the same,
    // so neither counts as a settlement party.
    Bound(QStringLiteral("update depo_order_inv set contragent_account = -1, contragent_party = null, "
                         "contragent_doc_link = -1, place_of_settlement_type = null, place_of_settlement_party = null "
                         "where tranzit_doc_id = ?"),
          {delivery});
    const QString noParties = m_dir.file(QStringLiteral("no-parties.xml"));
    EXPECT_TRUE(ErrorOf([&] { Converter(303)->UnloadToFile(deliveryDoc, noParties, false); })
                    .startsWith(QStringLiteral("В распоряжении не указан ни один участник расчётов")));
    EXPECT_FALSE(QFile::exists(noParties));

    // The statement request alone can be written, as the test of each kind shows. The linked order
    // added here makes it ask for a statement and refer to another order at once, which the writer
    // refuses.
    int request = 0;
    const int requestDoc = AddStatementRequest(request);
    Bound(QStringLiteral("update depo_order_adm set doc_link = ? where tranzit_doc_id = ?"),
          {AddDocLink(QStringLiteral("IN-1")), request});
    const QString both = m_dir.file(QStringLiteral("both.xml"));
    EXPECT_TRUE(ErrorOf([&] { Converter(302)->UnloadToFile(requestDoc, both, false); })
                    .startsWith(QStringLiteral("В поручении на информационную операцию заполнены и запрос выписки")));
    EXPECT_FALSE(QFile::exists(both));

    // The field element is a name the schema's verdict must mention; a case without one expects
    // the file to be valid.
    struct TCase
    {
        const char* name;
        const char* from;
        const char* to;
        const char* element;
    };
    // The two refusal codes look alike but differ in one letter: the schema's list has the Latin
    // T, and the Cyrillic one is rejected. Retyping either string can silently swap them. The last
    // two cases show that the schema fixes the order of elements: with the account gone it
    // complains of account_holder, which comes too early, and with a block indicator put in early
    // it asks for security.
    const TCase cases[] = {
        {"a form code outside its list", "<form_code>ПР-02</form_code>", "<form_code>ПР-99</form_code>", "form_code"},
        {"a refusal's form code with its Latin T", "<form_code>ПР-02</form_code>", "<form_code>ОT-02</form_code>", ""},
        {"the same with a Cyrillic one", "<form_code>ПР-02</form_code>", "<form_code>ОТ-02</form_code>", "form_code"},
        {"no account", "<account_dtls><account_id><id>ACC-1</id>.*?</account_dtls>", "", "account_holder"},
        {"a block indicator before the security", "</transaction_type>", "</transaction_type><block_indicator>Yes</block_indicator>",
         "security"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        // The patterns are applied to the whole text, and the lazy .*? keeps the removal to the
        // first account block. These files are only checked against the schema and never loaded,
        // so no rows change.
        text.replace(QRegularExpression(QString::fromUtf8(c.from)), QString::fromUtf8(c.to));
        const QString reason = SchemaVerdict(
            WriteText(QStringLiteral("schema%1.xml").arg(++n), QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + text),
            kFMQSchema);
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

// A copy of the body: through a temporary file that is not one already
// there, with the depository code and new rows for every block.
TEST_F(FMQOrdersTest, ACopyGoesThroughAFreeTemporaryFileAndMakesNewBlocks)
{
    int source = 0;
    const int sourceDoc = AddDelivery(303, source);
    // Set on the source alone, so finding it at the target later shows that CopyBody carried it
    // over. The order's file is not what is compared for it.
    Bound(QStringLiteral("update tranzit_docs set DEPOSITARY_CODE = 'BANK-77' where tranzit_doc_id = ?"), {source});
    const QString temp = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
    // Occupies a temporary name before the copy, so CopyBody has to pass over it. The check below
    // looks at the next number, tmp1, which must not be left behind.
    const QString taken = QDir(temp).filePath(QStringLiteral("~~tmp0.xml"));
    {
        // The inner block ends the file's life before the copy starts. The destructor closes it,
        // so its content is on disk and can be compared afterwards.
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's");
    }
    const QString before = BlockTables();
    int target = 0;
    const int targetDoc = AddFMQDoc(303, target);
    // CopyBody takes the two transit versions, not the document ids that Write takes. The target
    // document has to exist already, with no body row of its own.
    Converter(303)->CopyBody(source, target);

    EXPECT_EQ(ReadFile(taken), QByteArray("someone else's"));
    EXPECT_FALSE(QFile::exists(QDir(temp).filePath(QStringLiteral("~~tmp1.xml"))));
    EXPECT_EQ(Scalar(QStringLiteral("select DEPOSITARY_CODE from tranzit_docs where tranzit_doc_id = %1").arg(target)).toString(),
              QStringLiteral("BANK-77"));
    // Both documents have the number and date of AddFMQDoc, so the files must agree to the last
    // character if each block was copied in full.
    EXPECT_EQ(Body(Write(303, targetDoc, QStringLiteral("copy.xml"))), Body(Write(303, sourceDoc, QStringLiteral("source.xml"))));
    EXPECT_EQ(Scalar(QStringLiteral("select dc from depo_order_inv where tranzit_doc_id = %1").arg(target)).toString(),
              QStringLiteral("D01"));
    // every block of the copy is a new row
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from depo_order_inv a, depo_order_inv b where a.tranzit_doc_id = %1 "
                                    "and b.tranzit_doc_id = %2 and (a.account_dtls = b.account_dtls or a.account_holder = "
                                    "b.account_holder or a.trade_info = b.trade_info or a.contragent_account = "
                                    "b.contragent_account or a.contragent_party = b.contragent_party or "
                                    "a.contragent_doc_link = b.contragent_doc_link or a.place_of_settlement_party = "
                                    "b.place_of_settlement_party or a.initiating_party = b.initiating_party)")
                         .arg(source)
                         .arg(target))
                  .toInt(),
              0);
    // The bases are linked through their own table and not by a column of the order, so the query
    // above cannot see them and they need this second one.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from depo_order_inv_based_info a join depo_order_inv_based_info b "
                                    "on a.based_info = b.based_info where a.order_inv = %1 and b.order_inv = %2")
                         .arg(source)
                         .arg(target))
                  .toInt(),
              0);
    // Rules out that the two counts are 0 merely because the copy made no rows.
    EXPECT_NE(BlockTables(), before);
}

// Two workstations reading files at once: every link of each document
// points to the rows its own file made.
TEST_F(FMQOrdersTest, TwoConnectionsReadingAtOnceLinkOnlyTheirOwnRows)
{
    int version = 0;
    const QString written = Body(Write(303, AddDelivery(303, version), QStringLiteral("delivery.xml")));
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>");
    QString files[2];
    // The sides differ in the account's identifier and the holder's name, which makes a link to
    // the other side's row visible. The holder's identifiers are left alike on purpose of the
    // final query: each party must list exactly two, so a stray link shows as a longer or shorter
    // list. The text is copied first because replace changes a string in place.
    for (int no : {0, 1})
        files[no] = WriteText(QStringLiteral("side%1.xml").arg(no),
                              declaration + QString(written)
                                                .replace(QStringLiteral("ACC-1"), QStringLiteral("ACC-SIDE%1").arg(no))
                                                .replace(QStringLiteral("ООО «Продавец»"), QStringLiteral("Сторона %1").arg(no)));
    constexpr int kRounds = 15;
    int versions[2][kRounds];
    int docs[2][kRounds];
    // All thirty documents are made beforehand on the test's own connection, so the threads do
    // nothing but load and their inserts overlap as much as possible.
    for (int no : {0, 1})
        for (int round = 0; round < kRounds; ++round)
            docs[no][round] = AddFMQDoc(303, versions[no][round]);
    // Made on the main thread, one for each worker, so the threads share no converter and whatever
    // state it keeps during a load.
    const std::unique_ptr<TCustomDocUnloader> converters[2] = {Converter(303), Converter(303)};
    QString errors[2];
    auto worker = [&](int no) {
        // An exception leaving a thread's function would end the whole program. It is kept as text
        // instead, each worker writing only its own element, so no lock is needed. The first
        // failure ends that side's rounds.
        try {
            // A Qt database connection may be used only in the thread that opened it, so each
            // worker gets one under its own name.
            WithOwnConnection(QStringLiteral("fmq_%1").arg(no), [&] {
                for (int round = 0; round < kRounds; ++round)
                    converters[no]->LoadFromFile(files[no], docs[no][round], versions[no][round]);
            });
        } catch (const std::exception& e) {
            errors[no] = QString::fromUtf8(e.what());
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    // Both joins must come before the results are read. The workers also refer to local arrays of
    // this test, which must outlive them.
    first.join();
    second.join();
    for (int no : {0, 1}) {
        EXPECT_EQ(errors[no], QString());
        // Follows the links from the order to the account and its identifier, and to the holder
        // and its identifiers. For side 0 the result must be ACC-SIDE0 Сторона 0 7700000001,EO-17
        // in each round; a key taken from the other connection's insert would bring in the other
        // side's name or change the list. One arg call fills both places of %1.
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(Scalar(QStringLiteral("select i.id || ' ' || p.name || ' ' || (select string_agg(x.id, ',' order by "
                                            "x.id) from depo_party_dtls_id l join depo_id x on x.pk = l.id where "
                                            "l.party_dtls = p.pk) from depo_order_inv o join depo_account_dtls a on "
                                            "a.pk = o.account_dtls join depo_id i on i.pk = a.account_id join "
                                            "depo_party_dtls p on p.pk = o.account_holder where o.tranzit_doc_id = %1")
                                 .arg(versions[no][round]))
                          .toString(),
                      QStringLiteral("ACC-SIDE%1 Сторона %1 7700000001,EO-17").arg(no));
    }
}

// The registry's rows 18 to 21 are the four orders once their hook is filled.
TEST(FMQRegistration, TheHookFillsTheFourOrdersOfTheRegistry)
{
    // Needs no database, so this is a plain TEST without the fixture. It builds the registry the
    // same way as Converter and thereby checks what the other tests rely on.
    TUnloaderHooks hooks;
    hooks.Fill(QStringLiteral("RegisterFMQUnloaders"),
               {MakeUnloader<TFMQ01Unloader>, MakeUnloader<TFMQ02Unloader>, MakeUnloader<TFMQ03Unloader>,
                MakeUnloader<TFMQ04Unloader>});
    const TUnloaderCollection registry(hooks.Apply(UnloaderRegistrationTable()));
    const struct
    {
        int descriptor;
        const char* className;
        const char* root;
        const char* table;
    } rows[] = {{301, "TFMQ01Unloader", "MODIFICATION_CLIENT_OR_ACCOUNT_DTLS_DEPO", "depo_order_adm"},
                {302, "TFMQ02Unloader", "REQUEST_FOR_STATEMENT_DEPO", "depo_order_adm"},
                {303, "TFMQ03Unloader", "INSTRUCTION_TO_DELIVER_DEPO", "depo_order_inv"},
                {304, "TFMQ04Unloader", "INSTRUCTION_TO_RECEIVE_DEPO", "depo_order_inv"}};
    for (const auto& row : rows) {
        std::unique_ptr<TCustomDocUnloader> unloader;
        // ASSERT, because the lines below dereference the pointer.
        ASSERT_TRUE(registry.FindByOrderType(row.descriptor, unloader));
        EXPECT_EQ(unloader->ClassName(), QLatin1String(row.className));
        EXPECT_EQ(unloader->DocType(), QLatin1String(row.root));
        EXPECT_EQ(unloader->Version(), QStringLiteral("1.2"));
        EXPECT_EQ(unloader->TableName(), QLatin1String(row.table));
        // The version is not an attribute of the root but an element inside it, as the start of
        // each written file shows.
        EXPECT_FALSE(unloader->VersionInRootAttr());
        std::unique_ptr<TCustomDocUnloader> byType;
        // The opposite way in: from the root element, version and descriptor, as found for a file,
        // to the converter. It must give the same class as the search by descriptor.
        ASSERT_TRUE(registry.FindByTypeVersion(QLatin1String(row.root), QStringLiteral("1.2"), row.descriptor, byType));
        EXPECT_EQ(byType->ClassName(), QLatin1String(row.className));
    }
}
