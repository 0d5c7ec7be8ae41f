// The exchange schemas of the tax disclosure order GF652 and of the
// identification verification request AC023: each takes its document as the
// writer lays it out, from the least it writes to every element filled,
// refuses what the message does not allow, and reaches the database under
// its key, where the program finds it by the document's descriptor.
#include "../unloaders/ReestrTestSupport.h"
#include "TempDir.h"

#include "core/MsgDialogs.h"
#include "core/text/CodePages.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/UpdateEngine.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Resource names, not file paths: LoadResourceBytes turns them into the schema's bytes, which the
// tests both write out as a file and compare with the database column.
const char kTaxResource[] = "printforms/TAX_DISCLOSURE_v1_0";
const char kIdentResource[] = "printforms/IDENT_VERIF_REQUEST_LEI_v1_0";

// Returns the whole fixture decoded as UTF-8, so a fixture must be stored in that encoding
// whatever a test does with it later. If the file cannot be opened, the failure is recorded with
// its name and the test goes on with an empty text.
QString Fixture_IsoTaxAndIdentSchemaTest(const char* name)
{
    // The directory and the subfolder are joined as adjacent literals at compile time, so
    // ZELT_FIXTURES_DIR must expand to a string literal.
    QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/iso_orders/") + QLatin1String(name));
    // A fatal ASSERT cannot be used here, because it returns without a value and this function
    // returns a QString.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// The least an order is written with: its header, the request it answers, the
// corporate action, the security and the account with its balance and record
// date; no owner, no tax agent, neither party's name known.
const char kLeastOrder[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GF652><AppHdr><Fr><OrgId><Id><OrgId><Othr><Id>MC0001200000</Id></Othr>"
    "</OrgId></Id></OrgId></Fr><To><OrgId><Id><OrgId><Othr><Id>NDC000000000</Id></Othr></OrgId></Id></OrgId></To>"
    "<BizMsgIdr>17</BizMsgIdr><MsgDefIdr>GF652</MsgDefIdr><BizSvc>GF652</BizSvc><CreDt>2024-05-17T07:15:30.000Z</CreDt>"
    "</AppHdr><Document><GF652><OthrDocId><AcctSvcrDocId>ZR-1</AcctSvcrDocId></OthrDocId><CorpActnGnlInf>"
    "<CorpActnEvtId>CA-1</CorpActnEvtId><EvtTp><Cd>INTR</Cd></EvtTp><UndrlygScty><FinInstrmId><ISIN>RU0009029540</ISIN>"
    "<Desc>SBER###</Desc></FinInstrmId></UndrlygScty></CorpActnGnlInf><AcctDtls><SfkpgAcct>AC0000000001</SfkpgAcct>"
    "<Bal><TtlElgblBal><Unit>100</Unit></TtlElgblBal></Bal><RcrdDt><Dt>2024-04-30</Dt></RcrdDt></AcctDtls></GF652>"
    "</Document></GF652>";

// The least a request is written with: its header, the message id and time,
// the assigner's registration number, the assignee and the identifier to verify.
const char kLeastRequest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><IdentificationVerificationRequest><AppHdr><Fr><OrgId><Id><OrgId><Othr>"
    "<Id>MC0001200000</Id></Othr></OrgId></Id></OrgId></Fr><To><OrgId><Id><OrgId><Othr><Id>NDC000000000</Id></Othr>"
    "</OrgId></Id></OrgId></To><BizMsgIdr>23</BizMsgIdr><MsgDefIdr>acmt.023.001.02</MsgDefIdr><BizSvc>AC023</BizSvc>"
    "<CreDt>2024-06-03T11:05:09.125Z</CreDt></AppHdr><Document><IdVrfctnReq><Assgnmt><MsgId>23</MsgId>"
    "<CreDtTm>2024-06-03T14:05:09</CreDtTm><Assgnr><Pty><Id><OrgId><Othr><Id>1027700000001</Id></Othr></OrgId></Id>"
    "</Pty></Assgnr><Assgne><Pty><Id><OrgId><Othr><Id>NDC000000000</Id></Othr></OrgId></Id></Pty></Assgne></Assgnmt>"
    "<Vrfctn><Id>253400JT3MQWNDKMJE44</Id><PtyAndAcctId><Pty><Id><OrgId><Othr><Id>1027700000001</Id></Othr></OrgId>"
    "</Id></Pty></PtyAndAcctId></Vrfctn></IdVrfctnReq></Document></IdentificationVerificationRequest>";

// Works on files alone, with no database: the schemas come straight from the program's resources.
// The test framework builds a new object for each test, so the directory, the schema files and the
// document counter start afresh every time.
class IsoTaxAndIdentSchema : public testing::Test
{
protected:
    void SetUp() override
    {
        // The check takes paths, not bytes, so both schemas are written out before a test body
        // runs.
        m_taxXsd = m_dir.write(QStringLiteral("tax.xsd"), LoadResourceBytes(QLatin1String(kTaxResource)));
        m_identXsd = m_dir.write(QStringLiteral("ident.xsd"), LoadResourceBytes(QLatin1String(kIdentResource)));
    }

    // The bytes checked against the schema: "(valid)" or the fault's reason.
    QString Checked(const QByteArray& bytes, const QString& xsd)
    {
        // Only a validation fault becomes text. Any other exception leaves the method and fails
        // the test, so a check that broke down for another reason is not mistaken for a refusal.
        try {
            // The counter gives every document its own name (doc1.xml, doc2.xml and so on), so one
            // test can check many without overwriting an earlier one. The bytes are written as
            // given, and their encoding has to agree with the one their XML declaration names.
            CheckXMLFileAgainstXSD(m_dir.write(QStringLiteral("doc%1.xml").arg(++m_files), bytes), xsd);
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }
    // Encodes as UTF-8, so the text's declaration must say UTF-8 too. A document in another
    // encoding has to be passed as bytes already encoded.
    QString Checked(const QString& text, const QString& xsd) { return Checked(text.toUtf8(), xsd); }

    TempDir m_dir;
    QString m_taxXsd;
    QString m_identXsd;
    // Raised before use, so the first document of a test is number 1.
    int m_files = 0;
};

TEST_F(IsoTaxAndIdentSchema, TheLeastAndTheFullestDocumentsOfBothKindsAreTaken)
{
    EXPECT_EQ(Checked(QString::fromUtf8(kLeastOrder), m_taxXsd), QStringLiteral("(valid)"));
    EXPECT_EQ(Checked(Fixture_IsoTaxAndIdentSchemaTest("gf652.xml"), m_taxXsd), QStringLiteral("(valid)"));
    EXPECT_EQ(Checked(QString::fromUtf8(kLeastRequest), m_identXsd), QStringLiteral("(valid)"));
    EXPECT_EQ(Checked(Fixture_IsoTaxAndIdentSchemaTest("ac023.xml"), m_identXsd), QStringLiteral("(valid)"));
    // as the writer saves them: in Windows-1251, with their Russian texts
    for (const auto& [fixture, xsd] : {std::pair{"gf652.xml", m_taxXsd}, std::pair{"ac023.xml", m_identXsd}}) {
        // The declaration has to change together with the bytes, since the parser decodes by it:
        // Windows-1251 bytes under a UTF-8 declaration would fail on the first Russian letters,
        // before the schema had any say. The replacement looks for this exact spelling, double
        // quotes included, so the fixtures must keep it.
        const QString text = Fixture_IsoTaxAndIdentSchemaTest(fixture).replace(QStringLiteral("encoding=\"UTF-8\""),
                                                      QStringLiteral("encoding=\"Windows-1251\""));
        EXPECT_EQ(Checked(UnicodeToAnsi(text), xsd), QStringLiteral("(valid)")) << fixture;
    }
    // each schema declares its own document only
    EXPECT_NE(Checked(QString::fromUtf8(kLeastRequest), m_taxXsd), QStringLiteral("(valid)"));
    // Any reason other than the valid mark is enough here; which element the fault names is not
    // fixed.
    EXPECT_NE(Checked(QString::fromUtf8(kLeastOrder), m_identXsd), QStringLiteral("(valid)"));
}

// Each case changes the fullest order ("G") or request ("A"); a valid variant
// is there to show that the refused one is refused for its fault alone.
TEST_F(IsoTaxAndIdentSchema, WhatTheMessageDoesNotAllowIsRefused)
{
    // Read once and left unchanged: each case edits its own copy, so no change carries over into
    // the next case.
    const QString order = Fixture_IsoTaxAndIdentSchemaTest("gf652.xml");
    const QString request = Fixture_IsoTaxAndIdentSchemaTest("ac023.xml");
    // Limits are tested from both sides where a pair of cases allows it. The account and section
    // is built from "AC0000000001/KRZD/", which is 18 characters: with 17 more it has 35 and must
    // pass, with 18 more it has 36 and must be refused at SfkpgAcct. The additional information is
    // paired in the same way at 1025 and 1026.
    const struct
    {
        const char* name;
        // Picks the document and its schema together: 'G' is the order with the tax schema, and
        // any other letter takes the request with the identification schema.
        char document;
        // Being a regular expression, it needs its plus signs and brackets escaped, as in the
        // phone cases. A greedy .* runs from the first opening tag to the last closing one, taking
        // several owners as one block; the lazy .*? in the tax country case removes each country
        // separately.
        QString from; // a pattern
        // May refer to the pattern's groups. For the related header, \1\4\3\2 puts the receiver,
        // group 4, before the sender, group 2, and keeps the white space between them; \1\1 writes
        // the identifier block twice.
        QString to;
        // Sought as a plain part of the reason. Short names need more context: "Id" alone would
        // also be found inside TaxId or MsgId, hence "Element 'Id'". For an element taken out, the
        // name is either the absent one, as with BizSvc, or the one left standing without it, as
        // with NmAndAdr.
        const char* element; // named by the fault; empty: valid
    } cases[] = {
        // the header
        {"another form code", 'G', QStringLiteral("<BizSvc>GF652</BizSvc>"), QStringLiteral("<BizSvc>CA334</BizSvc>"), "BizSvc"},
        {"no form code", 'G', QStringLiteral("<BizSvc>GF652</BizSvc>"), QString(), "BizSvc"},
        {"another message definition", 'A', QStringLiteral("<MsgDefIdr>acmt.023.001.02</MsgDefIdr>"),
         QStringLiteral("<MsgDefIdr>acmt.023.001.03</MsgDefIdr>"), "MsgDefIdr"},
        {"a creation time with an offset", 'G', QStringLiteral("2024-05-17T07:15:30.250Z"),
         QStringLiteral("2024-05-17T10:15:30.250+03:00"), "CreDt"},
        {"a 35-character message id", 'G', QStringLiteral("<BizMsgIdr>GF-000000000000017"),
         QStringLiteral("<BizMsgIdr>") + QString(35, QLatin1Char('M')), ""},
        {"a 36-character message id", 'A', QStringLiteral("<BizMsgIdr>LEI-0000000000023"),
         QStringLiteral("<BizMsgIdr>") + QString(36, QLatin1Char('M')), "BizMsgIdr"},
        {"a sender without its code", 'G', QStringLiteral("<Id><OrgId><Othr><Id>MC0001200000</Id></Othr></OrgId></Id></OrgId></Fr>"),
         QStringLiteral("<Id><OrgId></OrgId></Id></OrgId></Fr>"), "OrgId"},
        {"the related header with the receiver first", 'G',
         QStringLiteral("(<Rltd>\\s*)(<Fr>.*</Fr>)(\\s*)(<To>.*</To>)"), QStringLiteral("\\1\\4\\3\\2"), "To"},
        {"the related header without its sender", 'A', QStringLiteral("(<Rltd>\\s*)<Fr>.*</Fr>"), QStringLiteral("\\1"),
         "Fr"},
        {"a related message's own form code", 'G', QStringLiteral("<BizSvc>65/2</BizSvc>"), QStringLiteral("<BizSvc>GS652</BizSvc>"), ""},
        // the order
        {"a 19-character request number", 'G', QStringLiteral("ZR-642-000000001"), QString(19, QLatin1Char('Z')), "AcctSvcrDocId"},
        {"no corporate action", 'G', QStringLiteral("<CorpActnEvtId>CA-INT-4711</CorpActnEvtId>"), QString(), "CorpActnEvtId"},
        {"a 5-character event type", 'G', QStringLiteral("<Cd>DVCA</Cd>"), QStringLiteral("<Cd>DVCAX</Cd>"), "Cd"},
        {"an 11-character ISIN", 'G', QStringLiteral("US0378331005"), QStringLiteral("US037833100"), "ISIN"},
        {"a 35-character account and section", 'G', QStringLiteral("AC0000000001/KRZD/36000000000000001"),
         QStringLiteral("AC0000000001/KRZD/") + QString(17, QLatin1Char('S')), ""},
        {"a 36-character account and section", 'G', QStringLiteral("AC0000000001/KRZD/36000000000000001"),
         QStringLiteral("AC0000000001/KRZD/") + QString(18, QLatin1Char('S')), "SfkpgAcct"},
        {"a balance with a comma", 'G', QStringLiteral("<Unit>100</Unit>"), QStringLiteral("<Unit>100,5</Unit>"), "Unit"},
        {"a record date with its time", 'G', QStringLiteral("<Dt>2024-04-30</Dt>"), QStringLiteral("<Dt>2024-04-30T00:00:00</Dt>"), "Dt"},
        {"an owner neither individual nor entity", 'G', QStringLiteral("<BnfTp>214</BnfTp>"), QStringLiteral("<BnfTp>215</BnfTp>"),
         "BnfTp"},
        {"a jurisdiction in lower case", 'G', QStringLiteral("<Ctry>RU</Ctry>"), QStringLiteral("<Ctry>ru</Ctry>"), "Ctry"},
        {"an owner without a tax country", 'G', QStringLiteral("<TaxCtry>.*?</TaxCtry>"), QString(), ""},
        {"a tax country by its description alone", 'G', QStringLiteral("<Ctry>RU</Ctry>"), QString(), ""},
        {"an owner without a rate", 'G', QStringLiteral("<ReqdTaxtnRate>13</ReqdTaxtnRate>"), QString(), "ReqdTaxtnRate"},
        {"a rate of eleven decimals", 'G', QStringLiteral("<ReqdTaxtnRate>0.05<"), QStringLiteral("<ReqdTaxtnRate>0.12345678901<"),
         "ReqdTaxtnRate"},
        {"a 17-character owner number", 'G', QStringLiteral("<TaxId>\\s*<Id>1</Id>"),
         QStringLiteral("<TaxId><Id>") + QString(17, QLatin1Char('1')) + QStringLiteral("</Id>"), "Element 'Id'"},
        {"a law reference with its subparagraph alone", 'G', QStringLiteral("<RqrmtLaw><PntId>2</PntId></RqrmtLaw>"),
         QStringLiteral("<RqrmtLaw><SubprgrphId>4</SubprgrphId></RqrmtLaw>"), ""},
        {"an empty law reference", 'G', QStringLiteral("<RqrmtLaw><PntId>2</PntId></RqrmtLaw>"), QStringLiteral("<RqrmtLaw/>"),
         "RqrmtLaw"},
        {"a law's point before its article", 'G', QStringLiteral("<ArtcId>224</ArtcId><PntId>3</PntId>"),
         QStringLiteral("<PntId>3</PntId><ArtcId>224</ArtcId>"), "ArtcId"},
        {"an owner after the tax agent", 'G', QStringLiteral("(<TaxId>.*</TaxId>)(\\s*<TaxAgt>.*</TaxAgt>)"),
         QStringLiteral("\\2\\1"), "TaxId"},
        {"a tax agent of another issuer", 'G', QStringLiteral("<Issr>KVBR</Issr>"), QStringLiteral("<Issr>OTHR</Issr>"), "Issr"},
        {"a tax agent's name without its code", 'G', QStringLiteral("<PrtryId>.*</PrtryId>"), QString(), "NmAndAdr"},
        {"a 1025-character additional information", 'G', QStringLiteral("Раскрытие по решению собрания"),
         QString(1025, QLatin1Char('I')), ""},
        {"a 1026-character additional information", 'G', QStringLiteral("Раскрытие по решению собрания"),
         QString(1026, QLatin1Char('I')), "AddtlInf"},
        {"the signer the print adds", 'G', QStringLiteral("</GF652>\\s*</Document>"),
         QStringLiteral("</GF652><Footer><Signer><Name>Н</Name><Position>Д</Position></Signer></Footer></Document>"), "Footer"},
        // the request
        {"no message id", 'A', QStringLiteral("<MsgId>LEI-0000000000023</MsgId>"), QString(), "MsgId"},
        {"a creation time with a space", 'A', QStringLiteral("2024-06-03T14:05:09"), QStringLiteral("2024-06-03 14:05:09"), "CreDtTm"},
        {"a phone with a space", 'A', QStringLiteral("<PhneNb>\\+7-\\(495\\)111-22-33</PhneNb>"),
         QStringLiteral("<PhneNb>+7-(495) 111-22-33</PhneNb>"), "PhneNb"},
        {"a mobile number with a four-digit country code", 'A', QStringLiteral("<MobNb>\\+7-9161234567</MobNb>"),
         QStringLiteral("<MobNb>+7916-1234567</MobNb>"), "MobNb"},
        {"a fax without the plus", 'A', QStringLiteral("<FaxNb>\\+7-"), QStringLiteral("<FaxNb>7-"), "FaxNb"},
        {"a 141-character contact name", 'A', QStringLiteral("Петрова Анна Сергеевна"), QString(141, QLatin1Char('P')), "Nm"},
        {"a foreign registration number", 'A', QStringLiteral("<Issr>OGRN</Issr>"), QStringLiteral("<Issr>ARNU</Issr>"), ""},
        {"a registration number of another kind", 'A', QStringLiteral("<Issr>OGRN</Issr>"), QStringLiteral("<Issr>INN</Issr>"),
         "Issr"},
        {"contact details before the registration number", 'A', QStringLiteral("(<Pty>\\s*)(<Id>[^P]*</Id>)(\\s*<CtctDtls>.*</CtctDtls>)"),
         QStringLiteral("\\1\\3\\2"), "Element 'Id'"},
        {"no identifier to verify", 'A', QStringLiteral("<Vrfctn>.*</Vrfctn>"), QString(), "Vrfctn"},
        {"two identifiers to verify", 'A', QStringLiteral("(<Vrfctn>.*</Vrfctn>)"), QStringLiteral("\\1\\1"), "Vrfctn"},
        {"a 351-character legal name", 'A', QStringLiteral("Акционерное общество \"Заявитель\" &amp; Ко"),
         QString(351, QLatin1Char('L')), "FullLglNm"},
        {"an element of its own in the envelope", 'A', QStringLiteral("</FullLglNm>"),
         QStringLiteral("</FullLglNm><ShrtNm>З</ShrtNm>"), "ShrtNm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.document == 'G' ? order : request;
        // The dot must match line breaks as well, because the patterns reach across elements that
        // may be laid out over several lines.
        const QRegularExpression pattern(c.from, QRegularExpression::DotMatchesEverythingOption);
        // A pattern that matches nothing would leave the document as it was, and a case expected
        // to be valid would then pass without testing its change. The assertion is fatal, so a
        // fixture edited out of step with the table stops the test at the first such case.
        ASSERT_TRUE(text.contains(pattern));
        // Replaces every match, not just the first, so a value that occurs for several owners
        // changes for all of them.
        text.replace(pattern, c.to);
        const QString reason = Checked(text, c.document == 'G' ? m_taxXsd : m_identXsd);
        // An empty name means the changed document must still pass; otherwise the reason must
        // mention the element, and its remaining wording is left open.
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

// The schemas' rows on the chain's database: the program copies each by its
// document's descriptor, and a database already at the current version whose
// rows hold none takes them at the closing refresh.
class IsoTaxAndIdentSchemaRows : public ReestrTest
{
protected:
    // The type and version are part of the condition, so a schema filed under the right key but
    // with another type or version is not found. A null column comes back as an empty array, which
    // the refresh test relies on.
    QByteArray Stored(int key)
    {
        return Bound(QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = ? and schema_type = 'KVB' "
                                    "and version = '1.0'"),
                     {key})
            .toByteArray();
    }
};

// Ties the row's key in xml_schemas to the descriptor the program searches by, for example key 21
// to descriptor 214. The refresh test clears keys 21 and 43 by number in its own statement, so a
// row added here must be added there too, or it would be compared without having been emptied
// first.
const struct
{
    int key;
    // Passed to CopyByFormat; it is a different number from the table key and cannot stand in for
    // it.
    int orderDescId;
    const char* resource;
    const char* fixture;
} kRows[] = {
    {21, 214, kTaxResource, "gf652.xml"},
    {43, 272, kIdentResource, "ac023.xml"},
};

TEST_F(IsoTaxAndIdentSchemaRows, TheProgramFindsEachSchemaByItsDescriptor)
{
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.resource);
        const QByteArray resource = LoadResourceBytes(QLatin1String(r.resource));
        // Guards the comparisons below: if the resource came back empty, an empty column and an
        // empty copy would equal it and the test would prove nothing.
        ASSERT_TRUE(resource.startsWith("<?xml"));
        EXPECT_EQ(Stored(r.key), resource);
        const QString copy = m_dir.file(QStringLiteral("schema-%1.xsd").arg(r.key));
        // Only the descriptor is passed, not the key, so equal bytes in the copy show that the
        // lookup led to the right row.
        GetXSDContainer().CopyByFormat(false, r.orderDescId, copy, true);
        QFile copied(copy);
        // Also shows that the copy was made at all, since a missing file cannot be opened for
        // reading.
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), resource);
        const QString document = m_dir.write(QStringLiteral("doc-%1.xml").arg(r.key), Fixture_IsoTaxAndIdentSchemaTest(r.fixture).toUtf8());
        // Checks against the copied file rather than the resource, so the whole path from database
        // row to usable schema is covered with the fullest document.
        EXPECT_NO_THROW(CheckXMLFileAgainstXSD(document, copy));
    }
}

TEST_F(IsoTaxAndIdentSchemaRows, AnEarlierDatabaseTakesThemAtTheRefresh)
{
    // Empties the text but keeps the rows, so the refresh has to fill existing rows.
    Bound(QStringLiteral("update xml_schemas set xml_schema = null where xml_schema_id in (21, 43)"));
    // Confirms the starting state; without it, a statement that changed nothing would leave the
    // old schemas in place and the final comparison would pass by itself.
    ASSERT_TRUE(Stored(21).isEmpty());
    ASSERT_TRUE(Stored(43).isEmpty());
    // Declared before the scope object that refers to it, so it is destroyed after that object and
    // outlives its use.
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    // Runs the default steps as a whole instead of picking one, and ends the test if they fail,
    // since the rows would then say nothing about the schemas.
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps()));
    for (const auto& r : kRows)
        EXPECT_EQ(Stored(r.key), LoadResourceBytes(QLatin1String(r.resource))) << r.resource;
}

} // namespace
