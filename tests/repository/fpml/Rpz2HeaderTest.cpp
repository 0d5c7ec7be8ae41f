// Recognising a repository message and storing its header with its document.
#include "FpmlDatabaseTest.h"

#include "documents/lookups/Rpz2Messages.h"
#include "documents/reference/RepozitCheckInfo.h"
#include "xml/XMLDocHelper.h"

#include <QDateTime>

namespace {

// The root declares both namespaces, so the bodies in the tests can use plain FpML names and the
// kvbext prefix without declaring anything themselves.
const QByteArray kOpen = "<nonpublicExecutionReport xmlns=\"http://www.fpml.org/FpML-5/recordkeeping\" "
                         "xmlns:kvbext=\"http://www.fpml.org/FpML-5/recordkeeping/kvb-ext\" fpmlVersion=\"5-4\">";
const QByteArray kClose = "</nonpublicExecutionReport>";

// The tests parse messages from memory and, where a header is stored, compare the columns written
// to the database.
class Rpz2HeaderTest : public FpmlDatabaseTest
{
protected:
    // The returned reference points into doc, which the next call replaces. Use it within the same
    // statement and do not keep it across another Load.
    TXMLDocHelper& Load(const QByteArray& body)
    {
        doc = std::make_unique<TXMLDocHelper>();
        doc->LoadFromString(QString::fromUtf8(kOpen + body + kClose));
        // The method returns a reference, so a parse failure can only be recorded here and the
        // helper is handed back all the same.
        EXPECT_NE(doc->Root(), nullptr) << body.constData();
        return *doc;
    }

    // A message document of the type's descriptor with an empty header row.
    int AddMessage(const QString& orderType)
    {
        const int id = AddDocument();
        // A type may have several descriptors, and the newest id is taken. For an unknown type
        // coalesce turns the null into -1, which the check below reports.
        const int descriptor = Scalar(QStringLiteral("select coalesce(max(order_desc_id), -1) from order_descriptors "
                                                     "where order_type_id = '%1'")
                                          .arg(orderType))
                                   .toInt();
        EXPECT_GT(descriptor, 0) << orderType.toStdString();
        // The header columns are left unset, so whatever a test finds in them later was put there
        // by SaveRpz2Header.
        Exec(QStringLiteral("insert into rpz2_docs (doc_id, order_desc_id) values (%1, %2)").arg(id).arg(descriptor));
        return id;
    }

    // Owns the message that the reference from Load points to.
    std::unique_ptr<TXMLDocHelper> doc;
};

// A message counts as the participant's own only if sentBy is present, equals the id of the party
// "Sender" and is not the depository's code. Letter case does not matter, and the Sender party may
// stand at any depth. Everything else is incoming, including a message where both values are
// empty.
TEST_F(Rpz2HeaderTest, IncomingMessages)
{
    const struct
    {
        const char* what;
        QByteArray body;
        bool incoming;
    } cases[] = {
        {"the depository's code in lower case", "<header><sentBy>kvb000000000</sentBy></header>"
                                                "<party id=\"Sender\"><partyId>kvb000000000</partyId></party>", true},
        {"the participant's own", "<header><sentBy>P00000000001</sentBy></header>"
                                  "<party id=\"Sender\"><partyId>p00000000001</partyId></party>", false},
        {"Sender's id differing", "<header><sentBy>P00000000001</sentBy></header>"
                                  "<party id=\"Sender\"><partyId>P00000000002</partyId></party>", true},
        {"no sentBy", "<header/><party id=\"Sender\"><partyId></partyId></party>", true},
        {"no Sender party", "<header><sentBy>P00000000001</sentBy></header>"
                            "<party id=\"Other\"><partyId>P00000000001</partyId></party>", true},
        {"Sender nested", "<header><sentBy>P00000000001</sentBy></header><trade><kvbext:terms>"
                          "<party id=\"Sender\"><partyId>P00000000001</partyId></party></kvbext:terms></trade>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRpz2IncomingMessage(Load(c.body)), c.incoming) << c.what;
}

// Without a version element the format is taken as 3.0. The second message shows that element
// names are matched in any letter case.
TEST_F(Rpz2HeaderTest, FormatVersionMessageIdAndDate)
{
    EXPECT_EQ(GetRpz2FormatVersion(Load("<header/>")), QStringLiteral("3.0"));
    EXPECT_EQ(GetRpz2FormatVersion(Load("<HEADER><implementationspecification><Version>4.2</Version>"
                                        "</implementationspecification></HEADER>")),
              QStringLiteral("4.2"));
    QString id;
    QDateTime created;
    EXPECT_TRUE(GetRpz2MessageIdAndDate(
        Load("<header><messageId>M-1</messageId><creationTimestamp>2026-03-02T10:11:12</creationTimestamp></header>"),
        id, created));
    EXPECT_EQ(id, QStringLiteral("M-1"));
    // The timestamp carries no offset, so it is compared with a local time.
    EXPECT_EQ(created, QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12)));
    // Both values are required: a message with only an id, or only a timestamp, answers false.
    EXPECT_FALSE(GetRpz2MessageIdAndDate(Load("<header><messageId>M-1</messageId></header>"), id, created));
    EXPECT_FALSE(GetRpz2MessageIdAndDate(
        Load("<header><creationTimestamp>2026-03-02T10:11:12</creationTimestamp></header>"), id, created));
}

// Runs in three stages: empty reference tables, tables filled with known codes, and a message
// whose root lacks the kvbext declaration.
TEST_F(Rpz2HeaderTest, EventsModelAndProductElements)
{
    // The link rows and the messages go before the events models they refer to. Clearing out_form
    // empties the list of product forms, so the seeded data cannot influence the results.
    Exec(QStringLiteral("delete from rpz2_ref_events_model; delete from rpz2_docs; delete from rpz2_events_model;"
                        "update order_codes set out_form = null"));
    // Empty lists answer empty.
    EXPECT_EQ(GetRpz2EventsModelXPath(), QString());
    EXPECT_EQ(GetRpz2EventsModel(Load("<kvbext:reportAmendment/>")), QString());
    EXPECT_EQ(GetRpz2OutForm(Load("<trade><fxSwap/></trade>")), QString());

    // Any descriptor of a REPOZIT2 type will do, since it only serves to link one events model.
    const int descriptor = Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors od join order_codes oc "
                                                 "on oc.order_type_id = od.order_type_id where oc.doc_type = 'REPOZIT2'"))
                               .toInt();
    // One of the two events models stays without a link on purpose. The forms cover both kinds:
    // fxSwap without a prefix and kvbext:transfersAndExecution with one.
    Exec(QStringLiteral("insert into rpz2_events_model (code, name) values ('kvbext:reportAmendment', 'a'), "
                        "('kvbext:unlinked', 'u');"
                        "insert into rpz2_ref_events_model (events_model_id, order_desc_id) "
                        "select id, %1 from rpz2_events_model where code = 'kvbext:reportAmendment';"
                        "update order_codes set out_form = 'fxSwap' where order_type_id = 'CM001';"
                        "update order_codes set out_form = 'kvbext:transfersAndExecution' where order_type_id = 'CM092'")
             .arg(descriptor));
    // The path lists every events model, linked or not; the restriction to linked codes shows only
    // in GetRpz2EventsModel.
    EXPECT_EQ(GetRpz2EventsModelXPath(), QStringLiteral("(kvbext:reportAmendment | kvbext:unlinked)"));
    // Only the root's own children, and only a code linked to a descriptor.
    EXPECT_EQ(GetRpz2EventsModel(Load("<trade><kvbext:reportAmendment/></trade>")), QString());
    // The unlinked element stands first in the message and is still passed over.
    EXPECT_EQ(GetRpz2EventsModel(Load("<kvbext:unlinked/><kvbext:reportAmendment/>")),
              QStringLiteral("kvbext:reportAmendment"));
    // A product under a trade; a report form anywhere.
    EXPECT_EQ(GetRpz2OutForm(Load("<fxSwap/>")), QString());
    // The trade itself may be nested, here inside an amendment. The bare fxSwap under the root
    // above gives nothing because it has no trade around it.
    EXPECT_EQ(GetRpz2OutForm(Load("<amendment><trade><fxSwap/></trade></amendment>")), QStringLiteral("fxSwap"));
    EXPECT_EQ(GetRpz2OutForm(Load("<a><kvbext:transfersAndExecution/></a>")),
              QStringLiteral("kvbext:transfersAndExecution"));
    // A message that does not declare the extension's prefix still names its product.
    TXMLDocHelper plain;
    // The list of forms still contains a kvbext name at this point, while this root leaves that
    // prefix undeclared. The lookup must not fail over it.
    plain.LoadFromString(QStringLiteral("<nonpublicExecutionReport xmlns=\"http://www.fpml.org/FpML-5/recordkeeping\">"
                                        "<trade><fxSwap/></trade></nonpublicExecutionReport>"));
    EXPECT_EQ(GetRpz2OutForm(plain), QStringLiteral("fxSwap"));
    EXPECT_EQ(GetRpz2EventsModel(plain), QString());
}

// The long values show the limits of the columns. The message id of 42 characters is stored as its
// first 35, and the 16 characters of sentBy as the first 12, KVB000000000. The timestamp
// 10:11:12+03:00 is stored in UTC as 07:11:12.
TEST_F(Rpz2HeaderTest, TheHeaderColumnsOfAMessage)
{
    const QByteArray header = "<header><messageId>M-0123456789012345678901234567890123456789</messageId>"
                              "<inReplyTo>R-1</inReplyTo><sentBy>KVB0000000001234</sentBy><sendTo>P00000000001</sendTo>"
                              "<creationTimestamp>2026-03-02T10:11:12+03:00</creationTimestamp></header>"
                              "<parentCorrelationId>PC-1</parentCorrelationId><correlationId>C-1</correlationId>";
    const QByteArray registered = "<kvbext:answer><kvbext:registeredInformation><kvbext:operDay>2026-03-05"
                                  "</kvbext:operDay></kvbext:registeredInformation></kvbext:answer>";
    // Registration and rejection carry different days, so the stored date tells which of the two
    // was read.
    const QByteArray rejected = "<kvbext:answer><originalMessage><kvbext:rejectionInformation><kvbext:operDay>"
                                "2026-03-06</kvbext:operDay></kvbext:rejectionInformation></originalMessage>"
                                "</kvbext:answer>";
    const QByteArray trade = "<trade><tradeHeader><partyTradeInformation><nonStandardTerms>true</nonStandardTerms>"
                             "</partyTradeInformation></tradeHeader><fxSwap><productType>SWAP</productType></fxSwap>"
                             "</trade>";
    // The same registered and rejected blocks give the 5th for RM001 and the 6th for RM002, so the
    // order type chooses the source of the date. CM001 takes no date at all, even though a
    // registration is present.
    const struct
    {
        const char* orderType;
        QByteArray body;
        const char* asOfDate;
        const char* terms;
        bool productType;
    } cases[] = {
        {"RM001", header + registered + rejected, "2026-03-05", "N", false},
        {"RM002", header + registered + rejected, "2026-03-06", "N", false},
        {"CM001", header + registered + trade, "NULL", "Y", true},
    };
    for (const auto& c : cases) {
        const int id = AddMessage(QString::fromLatin1(c.orderType));
        // The code SWAP has to exist for the message's own descriptor before the header is saved,
        // because the message row refers to the product type by id.
        Exec(QStringLiteral("insert into rpz2_product_type (order_desc_id, code, name) "
                            "select order_desc_id, 'SWAP', 'swap' from rpz2_docs where doc_id = %1 on conflict do nothing")
                 .arg(id));
        SaveRpz2Header(id, Load(c.body));
        // concat_ws drops nulls together with their separator, so the date is turned into the text
        // NULL to keep its place in the comparison.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', in_reply_to, sent_by, send_to, parent_correlation_id, "
                                        "correlation_id, coalesce(to_char(as_of_date, 'YYYY-MM-DD'), 'NULL'), "
                                        "non_standard_terms) from rpz2_docs where doc_id = %1")
                             .arg(id)),
                  QStringLiteral("R-1|KVB000000000|P00000000001|PC-1|C-1|%1|%2").arg(c.asOfDate, c.terms))
            << c.orderType;
        // The left join still returns a row when no product type is set, and its null code reads
        // as an empty string.
        EXPECT_EQ(Scalar(QStringLiteral("select pt.code from rpz2_docs r left join rpz2_product_type pt "
                                        "on pt.id = r.product_type_id where r.doc_id = %1")
                             .arg(id))
                      .toString(),
                  c.productType ? QStringLiteral("SWAP") : QString())
            << c.orderType;
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_num, to_char(doc_date, 'YYYY-MM-DD HH24:MI:SS')) "
                                        "from documents where doc_id = %1")
                             .arg(id)),
                  QStringLiteral("M-012345678901234567890123456789012|2026-03-02 07:11:12"))
            << c.orderType;
    }
    // A message without the elements leaves the columns as they were, the terms "N".
    const int bare = AddMessage(QStringLiteral("CM001"));
    // Both columns start with values that differ from a fresh row, which separates "left alone"
    // from "overwritten".
    Exec(QStringLiteral("update rpz2_docs set sent_by = 'OLD', non_standard_terms = 'Y' where doc_id = %1").arg(bare));
    // An absent sentBy keeps the old value, but an absent terms element is written as "N".
    SaveRpz2Header(bare, Load("<header/>"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', sent_by, non_standard_terms) from rpz2_docs where doc_id = %1")
                         .arg(bare)),
              QStringLiteral("OLD|N"));
}

TEST_F(Rpz2HeaderTest, RepositoryClients)
{
    // The rows cover a client with both codes, one with an empty LEI, one with null codes and one
    // that is out of use.
    Exec(QStringLiteral("insert into rpz_clients (rpztr_code, short_name, lei_code, snils_code, in_use) values "
                        "('BOTH', 'Оба', 'L1', 'S1', 'Y'), ('SNILS', 'Снилс', '', 'S2', 'Y'), "
                        "('NONE', 'Никакой', null, null, 'Y'), ('GONE', 'Ушедший', 'L3', null, 'N')"));
    const struct
    {
        const char* code;
        const char* name;
        const char* partyId;
    } cases[] = {
        {"BOTH", "Оба", "LEI_L1"},
        {"SNILS", "Снилс", "SNILS_S2"},
        {"NONE", "Никакой", ""},
        {"GONE", "", ""},
        {"MISSING", "", ""},
    };
    // The LEI is preferred and the SNILS serves as fallback; an empty LEI counts as missing. The
    // prefix LEI_ or SNILS_ says which code was taken. A client out of use is answered like one
    // that does not exist.
    for (const auto& c : cases) {
        EXPECT_EQ(GetRepozitClientName(QString::fromLatin1(c.code)), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(GetRepozitClientPartyId(QString::fromLatin1(c.code)), QString::fromLatin1(c.partyId)) << c.code;
    }
}

} // namespace
