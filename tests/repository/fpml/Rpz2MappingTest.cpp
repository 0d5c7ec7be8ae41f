// The mapping of a repository message over the package's own schemas.
#include "FpmlTestSupport.h"

#include "xml/XMLDocHelper.h"
#include "xml/schema/DetailsTree.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/XsdModel.h"

#include <QRegularExpression>

#include <libxml/c14n.h>

namespace {

const QByteArray kHeader = "<header><messageId>M-1</messageId><sentBy>P00000000001</sentBy>"
                           "<sendTo>KVB000000000</sendTo><creationTimestamp>2026-03-02T10:11:12</creationTimestamp>"
                           "</header>";

// The same fragment goes into the Sender party and into the party of the agreement, so a rule for
// one of them can be seen to leave the other alone.
const QByteArray kParty = "<partyId>P00000000001</partyId><partyName>Сторона</partyName>";

// A master agreement questionnaire (CM010) with its parties.
QByteArray QuestionnaireBody()
{
    // The body holds three parties in different places. The last one, R1, has an identifier but no
    // name; its mapping still has a partyName item, because the items follow the schema and not
    // the message.
    return kHeader + "<correlationId>C-1</correlationId><trade><tradeHeader><partyTradeIdentifier>"
                     "<partyReference href=\"Sender\"/><tradeId>T-1</tradeId></partyTradeIdentifier>"
                     "<tradeDate>2026-03-01</tradeDate></tradeHeader>"
                     "<kvbext:masterAgreementTerms><kvbext:masterAgreementType>GMRA</kvbext:masterAgreementType>"
                     "<kvbext:masterAgreementPartiesRelation><kvbext:party1BasedReportingParty id=\"P1\">"
                   + kParty
                   + "</kvbext:party1BasedReportingParty><kvbext:masterAgreementReportingParty>"
                     "<kvbext:reportingParty id=\"R1\"><partyId>P00000000002</partyId></kvbext:reportingParty>"
                     "</kvbext:masterAgreementReportingParty></kvbext:masterAgreementPartiesRelation>"
                     "</kvbext:masterAgreementTerms></trade><party id=\"Sender\">"
                   + kParty + "</party>";
}

// The tests share the cached schema tree, and each opens its own mapping over it through Open.
class Rpz2MappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The tree belongs to the cache; the fixture only borrows it.
        tree = GetXsdCache().GetXsdTree(PackageSchema());
    }

    // Puts the message into a file, builds a mapping over the current tree and loads the file.
    // Setting tree beforehand changes the schema used.
    TRpz2Mapping& Open(const TRpz2DocInfo& info, const QByteArray& message, const QString& options = QString())
    {
        input = dir.filePath(QStringLiteral("in.xml"));
        WriteBytes(input, message);
        // The mapping is stored in the fixture before the load, so when LoadData throws, a test
        // can still examine what is left in it. A previous mapping is released only after the new
        // one is built.
        mapping = std::make_unique<TRpz2Mapping>(info, options, tree);
        mapping->LoadData(input);
        return *mapping;
    }

    // The mapping of an element by its path from the root element.
    TDataMapping* At(const char* path) const
    {
        // The steps are separated by "|" and start below the root element, whose own name is left
        // out.
        TDataMapping* found = mapping->ItemAt(0)->Find(QString::fromUtf8(path));
        // A missing element is recorded as a failure and comes back as null, so a caller that goes
        // on to use the result should check it first.
        EXPECT_NE(found, nullptr) << path;
        return found;
    }

    // The names of the parent's items, in order; the column beside a party identifier as "LEI".
    static QStringList Names(const TDataMapping* parent)
    {
        QStringList names;
        for (int i = 0; i < parent->Count(); ++i) {
            const TDataNode* node = parent->ItemAt(i)->XsdNode();
            // The added column is recognised by its type name PartyIdLei. An item without a schema
            // node gives an empty string, so positions in the list match those in the parent.
            names << (!node ? QString() : node->TypeName == QLatin1String("PartyIdLei") ? QStringLiteral("LEI") : node->NodeName);
        }
        return names;
    }

    QTemporaryDir dir;
    TXsdSchemaTree* tree = nullptr;
    QString input;
    // Declared after dir, so it is destroyed first and the mapping is gone before its folder is
    // removed.
    std::unique_ptr<TRpz2Mapping> mapping;
};

// The column has to appear wherever a party occurs: at the root, in an element of an extension
// type and in a nested reporting party.
TEST_F(Rpz2MappingTest, EachPartyIdentifierGetsALeiColumnBeforeThePartyName)
{
    Open(InfoOf("CM010", ""), Message("nonpublicExecutionReport", QuestionnaireBody()));
    EXPECT_TRUE(mapping->LoadErrors().isEmpty()) << mapping->LoadErrors().join(QLatin1Char('\n')).toStdString();
    // The field name is partyId followed by eight upper-case hexadecimal digits. The digits are
    // not fixed by the test, so only the pattern is checked.
    const QRegularExpression fieldName(QStringLiteral("^partyId[0-9A-F]{8}$"));
    for (const char* path :
         {"party", "trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|kvbext:party1BasedReportingParty",
          "trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|"
          "kvbext:masterAgreementReportingParty|kvbext:reportingParty"}) {
        TDataMapping* party = At(path);
        ASSERT_NE(party, nullptr);
        // Shown right before the party's name.
        EXPECT_EQ(Names(party), (QStringList{QStringLiteral("id"), QStringLiteral("partyId"), QStringLiteral("LEI"),
                                             QStringLiteral("partyName")}))
            << path;
        // Follows from the order just compared: id is 0, partyId is 1 and the added column is 2.
        const int lei = 2;
        const TDataMapping* column = party->ItemAt(lei);
        ASSERT_NE(column->Field(), nullptr);
        EXPECT_TRUE(fieldName.match(column->Field()->Name).hasMatch()) << column->Field()->Name.toStdString();
        EXPECT_EQ(column->Field()->Size, 39);
        EXPECT_EQ(column->Field()->DisplayLabel, QStringLiteral("LEI, SNILS"));
        EXPECT_EQ(column->XsdNode()->Caption(), QStringLiteral("LEI, SNILS"));
        EXPECT_TRUE(column->XsdNode()->Required);
        EXPECT_EQ(column->XsdNode()->MinOccurs, 1);
        // The column has the same owner as the first item of the party, so it does not bring a
        // dataset of its own.
        EXPECT_EQ(column->Owner(), party->ItemAt(0)->Owner());
        // The identifier's own value stays in its own column.
        EXPECT_EQ(party->Find(QStringLiteral("partyId"))->AsString().left(3), QStringLiteral("P00"));
        // Loading leaves the added column empty, as the message has no element for it.
        EXPECT_TRUE(column->AsString().isEmpty());
    }
}

TEST_F(Rpz2MappingTest, APartyWithoutANameGetsItsLeiColumnLast)
{
    // A schema of parties without names, decorated as the cache decorates.
    const QString schema = dir.filePath(QStringLiteral("nameless.xsd"));
    // The target namespace and the qualified element form match the default namespace that Message
    // writes, so the message below fits this schema.
    WriteBytes(schema,
               "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
               "xmlns=\"http://www.fpml.org/FpML-5/recordkeeping\" "
               "targetNamespace=\"http://www.fpml.org/FpML-5/recordkeeping\" elementFormDefault=\"qualified\">"
               "<xsd:complexType name=\"PartyId\"><xsd:simpleContent><xsd:extension base=\"xsd:string\"/>"
               "</xsd:simpleContent></xsd:complexType>"
               "<xsd:complexType name=\"Party\"><xsd:sequence><xsd:element name=\"partyId\" type=\"PartyId\"/>"
               "<xsd:element name=\"country\" type=\"xsd:string\" minOccurs=\"0\"/></xsd:sequence>"
               "<xsd:attribute name=\"id\" type=\"xsd:ID\"/></xsd:complexType>"
               "<xsd:complexType name=\"Message\"><xsd:sequence>"
               "<xsd:element name=\"party\" type=\"Party\" maxOccurs=\"unbounded\"/></xsd:sequence></xsd:complexType>"
               "<xsd:element name=\"nonpublicExecutionReport\" type=\"Message\"/></xsd:schema>");
    TXsdSchemaTree nameless;
    // The rules are attached to the empty tree before the schema is loaded into it.
    PrepareRpz2SchemaTree(nameless);
    nameless.LoadSchema(schema);
    // Open takes the tree from this member, so the local one replaces the cached one for the rest
    // of the test.
    tree = &nameless;
    Open(InfoOf("CM010", ""), Message("nonpublicExecutionReport", "<party id=\"P\"><partyId>A</partyId></party>"));
    // With no partyName to stand before, the column goes behind the last element, country.
    EXPECT_EQ(Names(At("party")), (QStringList{QStringLiteral("id"), QStringLiteral("partyId"),
                                               QStringLiteral("country"), QStringLiteral("LEI")}));
    // The mapping refers to the local tree, which ends with this function while the fixture lives
    // on. Without the reset the mapping would outlive its tree.
    mapping.reset();
}

// Compares the two files by content, not byte by byte, and then validates the output against the
// package schema.
TEST_F(Rpz2MappingTest, AMessageLoadedAndSavedAgainEqualsItsInputAndValidates)
{
    const QByteArray message = Message("nonpublicExecutionReport", QuestionnaireBody());
    Open(InfoOf("CM010", ""), message);
    const QString output = dir.filePath(QStringLiteral("out.xml"));
    mapping->SaveToXml(output);
    TXMLDocHelper expected, written;
    expected.LoadFromFile(input, true);
    written.LoadFromFile(output, true);
    EXPECT_STREQ(reinterpret_cast<const char*>(written.Root()->name), reinterpret_cast<const char*>(expected.Root()->name));
    // Canonical XML evens out attribute order, quoting and empty tags. The replacements then drop
    // what the writer adds by itself: the xsi and fpmlext declarations, the schema location and
    // the white space between elements.
    const auto canonical = [](TXMLDocHelper& doc) {
        xmlChar* bytes = nullptr;
        const int size = xmlC14NDocDumpMemory(doc.Root()->doc, nullptr, XML_C14N_1_0, nullptr, 0, &bytes);
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), size);
        // libxml2 allocated the buffer, so it is released with xmlFree, after the text has been
        // copied.
        xmlFree(bytes);
        text.remove(QRegularExpression(QStringLiteral("\\s+xmlns:(xsi|fpmlext)=\"[^\"]*\"")));
        text.remove(QRegularExpression(QStringLiteral("\\s+xsi:schemaLocation=\"[^\"]*\"")));
        text.remove(QRegularExpression(QStringLiteral(">\\s+<")));
        return text.simplified();
    };
    // Compared as standard strings so that a failure prints readable text.
    EXPECT_EQ(canonical(written).toStdString(), canonical(expected).toStdString());
    // The comparison ignores the parts the writer adds, so validation is what covers the file as a
    // whole.
    const TXMLParseError error = written.ValidateAgainstExternalXSD(PackageSchema());
    EXPECT_EQ(error.ErrorCode, 0) << error.Reason.toStdString() << " line " << error.Line;
}

// The root element is missing from the schema, so the load has to throw and leave the mapping
// empty.
TEST_F(Rpz2MappingTest, AMessageTypeThePackageDoesNotDescribeIsRefused)
{
    try {
        Open(InfoOf("CM030", ""), Message("kvbext:statementRequest", kHeader));
        ADD_FAILURE() << "a message the package does not describe was opened";
    } catch (const EXsdSchemaError& e) {
        // The message names the element without its prefix and quotes the FpML namespace, although
        // the root was written with kvbext.
        EXPECT_EQ(e.message(), QStringLiteral("В XSD \"%1\" отсутствует описание элемента \"statementRequest\"")
                                   .arg(Rpz2FpmlNS));
    }
    // This can be checked because Open keeps the mapping even when its load fails.
    EXPECT_EQ(mapping->Count(), 0) << "nothing half-read stays";
}

// The result is a fixed text: each entry begins with a space and ends with a line break,
// declarations come first and attributes after them. The input declares neither fpmlext nor xsi,
// so these and the schema location are added by the mapping.
TEST_F(Rpz2MappingTest, RootAttributesAreTheDeclarationsOneALine)
{
    Open(InfoOf("CM010", ""), Message("nonpublicExecutionReport", QuestionnaireBody()));
    EXPECT_EQ(mapping->GetRootAttributes(),
              QStringLiteral(" xmlns=\"http://www.fpml.org/FpML-5/recordkeeping\"\r\n"
                             " xmlns:kvbext=\"http://www.fpml.org/FpML-5/recordkeeping/kvb-ext\"\r\n"
                             " xmlns:fpmlext=\"http://www.fpml.org/FpML-5/ext\"\r\n"
                             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
                             " fpmlVersion=\"5-4\"\r\n"
                             " xsi:schemaLocation=\"http://www.fpml.org/FpML-5/recordkeeping "
                             "fpml-recordkeeping-merged-schema.xsd "
                             "http://www.fpml.org/FpML-5/recordkeeping/kvb-ext kvb-ext-merged-schema.xsd\"\r\n"));
}

// Counterpart to the answer documents, where the original message is expanded into items: here it
// stays one piece of text.
TEST_F(Rpz2MappingTest, TheOriginalMessageOfAnOrdinaryAcknowledgementIsKeptRaw)
{
    const QByteArray original = "<nonpublicExecutionReport><header><messageId>M-0</messageId></header>"
                                "</nonpublicExecutionReport>";
    Open(InfoOf("RM001", ""), Message("nonpublicExecutionReportAcknowledgement",
                                      kHeader + "<originalMessage>" + original + "</originalMessage>"));
    EXPECT_TRUE(mapping->LoadErrors().isEmpty()) << mapping->LoadErrors().join(QLatin1Char('\n')).toStdString();
    TDataMapping* wrapped = At("originalMessage");
    ASSERT_NE(wrapped, nullptr);
    ASSERT_NE(wrapped->Field(), nullptr);
    // A memo field takes the whole nested message, markup included, which is why the next check
    // looks for a tag inside the value.
    EXPECT_EQ(wrapped->Field()->Kind, TMemFieldKind::Memo);
    EXPECT_TRUE(wrapped->AsString().contains(QStringLiteral("<messageId>M-0</messageId>")))
        << wrapped->AsString().toStdString();
    // The inner elements get no mappings of their own.
    EXPECT_EQ(wrapped->Count(), 0);
    // No stub beside it: it is no answer document.
    EXPECT_EQ(Names(wrapped->Parent()).count(QStringLiteral("originalMessage")), 1);
}

// One line is written per mapping, indented by one tab for each level below the nameless top.
TEST_F(Rpz2MappingTest, MappingDescListsEveryMappingDepthFirst)
{
    Open(InfoOf("RM001", ""), Message("nonpublicExecutionReportAcknowledgement", kHeader));
    const QStringList lines = mapping->MappingDesc().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Guards the access by index below.
    ASSERT_GT(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral("NodeName: ; TypeName: ; DataType: 0; NodeNameNS: ; TypeNameNS: ; "
                                          "TypeClass: ; DataSet: True"));
    EXPECT_EQ(lines.at(1), QStringLiteral("\tNodeName: nonpublicExecutionReportAcknowledgement; TypeName: "
                                          "Acknowledgement; DataType: 0; NodeNameNS: %1; TypeNameNS: %1; "
                                          "TypeClass: Acknowledgement; DataSet: False")
                               .arg(Rpz2FpmlNS));
    // Three tabs stand for three levels: root element, header and messageId.
    EXPECT_TRUE(lines.contains(QStringLiteral("\t\t\tNodeName: messageId; TypeName: MessageId; DataType: 17; "
                                              "NodeNameNS: %1; TypeNameNS: %1; TypeClass: normalizedString; "
                                              "DataSet: False")
                                   .arg(Rpz2FpmlNS)))
        << mapping->MappingDesc().toStdString();
    // The repeated party has its own dataset.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        // The two tabs make sure that this is the party directly below the root element.
        return line.startsWith(QStringLiteral("\t\tNodeName: party;")) && line.endsWith(QStringLiteral("DataSet: True"));
    })) << mapping->MappingDesc().toStdString();
}

// The rules of one document live in its own tree, which is linked to the shared cached tree and
// must be gone from it when the mapping ends.
TEST_F(Rpz2MappingTest, TheDocumentTreeIsLinkedForTheMappingsLifeOnly)
{
    // The cached tree is shared, so the test counts relative to the links it already has.
    const int before = tree->LinkCount();
    Open(InfoOf("CM010", ""), Message("nonpublicExecutionReport", QuestionnaireBody()));
    EXPECT_EQ(tree->LinkCount(), before + 1);
    EXPECT_EQ(mapping->DocTree()->Prefixes, tree->Prefixes);
    // A rule of the document is seen through the cached tree.
    mapping->DocTree()->AddDetails(QStringLiteral("fpml:Party#fpml:party|fpml:PartyId#fpml:partyId"),
                                   new TCaptionDetails(QStringLiteral("Девять")));
    // This shorter rule is added after the longer one and matches the same element. The longer
    // path still wins below, so the order of adding does not decide between paths of different
    // length.
    mapping->DocTree()->AddDetails(QStringLiteral("fpml:partyId"), new TCaptionDetails(QStringLiteral("Два")));
    const TDataNode* partyId = At("party|partyId")->XsdNode();
    // The search starts in the cached tree although the rules were added to the document's tree,
    // so the result proves that the link is followed.
    auto* caption = static_cast<TCaptionDetails*>(tree->SearchDetails(partyId, DetailsClass<TCaptionDetails>()));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Caption, QStringLiteral("Девять"));
    // Of two rules of one class on one path the later is taken.
    mapping->DocTree()->AddDetails(QStringLiteral("fpml:Party#fpml:party|fpml:PartyId#fpml:partyId"),
                                   new TCaptionDetails(QStringLiteral("Позже")));
    caption = static_cast<TCaptionDetails*>(tree->SearchDetails(partyId, DetailsClass<TCaptionDetails>()));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Caption, QStringLiteral("Позже"));
    // Destroying the mapping has to remove its link; otherwise the cached tree would keep pointing
    // to a document tree that no longer exists.
    mapping.reset();
    EXPECT_EQ(tree->LinkCount(), before);
}

// Each case writes an options file, opens the same questionnaire and looks at which elements are
// left in the mapping.
TEST_F(Rpz2MappingTest, TheOptionsFileLeavesOutTheElementsOfTheFirstMatchingDocument)
{
    const QString options = dir.filePath(QStringLiteral("RepositoryDocumentOptions.xml"));
    // Only the version and the documents vary between cases; the document version in the header is
    // constant.
    const auto optionsWith = [&](const char* version, const QByteArray& documents) {
        QFile::remove(options);
        WriteBytes(options, QByteArray("<?xml version=\"1.0\"?><Options><Header><Version>") + version
                                + "</Version><DocumentVersion>4.2</DocumentVersion></Header><Documents>" + documents
                                + "</Documents></Options>");
    };
    // The path names the type and the element of the party, so it fits the party at the root but
    // not kvbext:party1BasedReportingParty, which has a name too.
    const QByteArray leaveOutName = "<Element Path=\"fpml:Party#fpml:party|partyName\">TTerminatorDetails</Element>";
    // A file of version 2 is ignored as a whole. A Document without a product name fits any
    // product. The search ends at the first fitting Document, so an empty fxSwap entry hides the
    // general one behind it. An element rule with another product type does not apply: with SWAP
    // the party name goes and tradeDate, marked OTHER, stays. A class other than
    // TTerminatorDetails has no effect here.
    const struct
    {
        const char* what;
        const char* version;
        QByteArray documents;
        const char* productType;
        bool partyName;
        bool tradeDate;
    } cases[] = {
        {"matching product", "1", "<Document ProductName=\"fxSwap\"><Elements>" + leaveOutName + "</Elements></Document>",
         "", false, true},
        {"another version", "2", "<Document><Elements>" + leaveOutName + "</Elements></Document>", "", true, true},
        {"another product", "1", "<Document ProductName=\"bondForward\"><Elements>" + leaveOutName
                                     + "</Elements></Document>", "", true, true},
        {"first document only", "1",
         "<Document ProductName=\"fxSwap\"><Elements/></Document><Document><Elements>" + leaveOutName
             + "</Elements></Document>", "", true, true},
        {"class in any case, product type filter", "1",
         "<Document><Elements><Element Path=\"fpml:Party#fpml:party|partyName\" ProductType=\"SWAP\">"
         "tterminatordetails</Element><Element Path=\"tradeHeader|tradeDate\" ProductType=\"OTHER\">"
         "TTerminatorDetails</Element></Elements></Document>",
         "SWAP", false, true},
        {"unknown class", "1",
         "<Document><Elements><Element Path=\"fpml:Party#fpml:party|partyName\">TReadOnlyDetails</Element>"
         "</Elements></Document>", "", true, true},
    };
    for (const auto& c : cases) {
        optionsWith(c.version, c.documents);
        // The product name is what the Document entries are matched against; the message itself is
        // the same in all cases.
        TRpz2DocInfo info = InfoOf("CM010", "fxSwap");
        info.ProductType = QString::fromLatin1(c.productType);
        Open(info, Message("nonpublicExecutionReport", QuestionnaireBody()), options);
        EXPECT_EQ(Names(At("party")).contains(QStringLiteral("partyName")), c.partyName) << c.what;
        // Find is called on the trade header directly, since At would report an element left out
        // on purpose as a failure.
        EXPECT_EQ(At("trade|tradeHeader")->Find(QStringLiteral("tradeDate")) != nullptr, c.tradeDate) << c.what;
        // Elsewhere the party name stays.
        EXPECT_TRUE(Names(At("trade|kvbext:masterAgreementTerms|kvbext:masterAgreementPartiesRelation|"
                             "kvbext:party1BasedReportingParty"))
                        .contains(QStringLiteral("partyName")))
            << c.what;
        // Releases the mapping, and with it this case's rules, before the next case writes new
        // options.
        mapping.reset();
    }
    // No file, or one that does not parse, leaves everything in.
    for (const QString& file : {dir.filePath(QStringLiteral("missing.xml")), options}) {
        // The first round names a file that does not exist, the second this one, which breaks off
        // after its opening tags. In both rounds the load has to succeed with nothing left out.
        QFile::remove(options);
        WriteBytes(options, "<Options><Header>");
        Open(InfoOf("CM010", "fxSwap"), Message("nonpublicExecutionReport", QuestionnaireBody()), file);
        EXPECT_TRUE(Names(At("party")).contains(QStringLiteral("partyName")));
        mapping.reset();
    }
}

} // namespace
