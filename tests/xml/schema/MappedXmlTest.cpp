/*
 * Loads small XML texts into a document mapping built from a schema, checks the resulting values,
 * records and messages, then writes mappings back and compares the XML. Faults in the content such
 * as unknown elements are collected in LoadErrors() while the rest loads. A file that cannot be
 * parsed, an undeclared root or a malformed date raises instead and leaves the model empty.
 * Repeated elements are records of a data set, so the value a mapping shows depends on the current
 * record.
 */
#include "MappingTestSupport.h"

#include "QStringPrinter.h"
#include "xml/XmlParser.h"

#include <QDir>

namespace {

using MappedXmlTest = MappingTest;

// The leading space lets docText() join this text directly to the tag name.
const QString Decls = QStringLiteral(" xmlns=\"urn:m\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");

QString docText(const QString& body)
{
    return body.isEmpty() ? QStringLiteral("<doc") + Decls + QStringLiteral("/>")
                          : QStringLiteral("<doc") + Decls + QLatin1Char('>') + body + QStringLiteral("</doc>");
}

// --- reading ---

TEST_F(MappedXmlTest, TheCheaperInterpretationWinsAndTheFirstAlternativeOnATie)
{
    struct Case
    {
        const char* root;
        const char* body;
        const char* selected;
        const char* e;
    };
    const Case cases[] = {
        // Only the second alternative places e.
        {"pick", "<c>1</c><e>2</e>", "1", "2"},
        {"pick", "<c>1</c><d>2</d>", "0", ""},
        // Both place c at no cost: the first alternative.
        {"pick", "<c>1</c>", "0", ""},
        // The first alternative passes over f: the second is cheaper.
        {"skip", "<c>1</c>", "1", ""},
        {"skip", "<f>0</f><c>1</c>", "0", ""},
    };
    for (const Case& c : cases) {
        load(c.body, c.root);
        // The parent of e is its alternative and the parent of that is the choice, whose value is
        // the zero-based index of the selected alternative. Both alternatives have a c, so the
        // check below goes through that index instead of a plain find("c").
        TDataMapping* e = find("e");
        TDataMapping* choice = e->Parent()->Parent();
        EXPECT_EQ(choice->AsString(), QString::fromUtf8(c.selected)) << c.root << c.body;
        EXPECT_EQ(e->AsString(), QString::fromUtf8(c.e)) << c.root << c.body;
        // The c of the winning alternative holds the value.
        const TDataMapping* alternative = choice->ItemAt(choice->AsString().toInt());
        EXPECT_EQ(alternative->Find(QStringLiteral("c"))->AsString(), QStringLiteral("1")) << c.root << c.body;
        EXPECT_TRUE(doc->LoadErrors().isEmpty()) << c.body << doc->LoadErrors().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(MappedXmlTest, ManyChildrenFittingTwoAlternativesEachLoadAsTheFirst)
{
    // Every child doubles the ways to read the rest; 40 of them are read at once.
    QByteArray body;
    // Trying the readings one by one would mean 2^40 of them, about a trillion, so this test
    // finishes only if the loader shares work between them.
    for (int i = 0; i < 40; ++i)
        body += "<c>" + QByteArray::number(i) + "</c>";
    load(body, "twice");
    TDataMapping* first = find("c");
    TDataMapping* choice = first->Parent()->Parent();
    TMemDataSet* records = choice->Parent()->DataSet();
    ASSERT_EQ(records->RecordCount(), 40);
    // The mappings show the current record, so moving to the last one makes c read "39", the final
    // value of the loop.
    records->Last();
    EXPECT_EQ(choice->AsString(), QStringLiteral("0"));
    EXPECT_EQ(first->AsString(), QStringLiteral("39"));
    EXPECT_TRUE(doc->LoadErrors().isEmpty());
}

TEST_F(MappedXmlTest, LayoutBetweenElementsIsNoValue)
{
    // Whitespace between elements must not count as text of opt, which would be reported, but the
    // spaces inside req are part of its value.
    load("\n  <a>A</a>\n  <opt>\n    <req> r </req>\n  </opt>\n");
    EXPECT_TRUE(doc->LoadErrors().isEmpty()) << doc->LoadErrors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(find("opt|req")->AsString(), QStringLiteral(" r "));
}

TEST_F(MappedXmlTest, ADuplicateIDInTheFileIsReportedAndTheFirstKeepsIt)
{
    // The second party loses just its ID: it still loads as a record, so there are two records and
    // one registered ID.
    load("<party id=\"p\"><name>one</name></party><party id=\"p\"><name>two</name></party>");
    EXPECT_EQ(doc->LoadErrors(),
              QStringList{QStringLiteral("Атрибут ID со значением \"p\" уже существует у тега \"m:party\" (Party)")});
    EXPECT_EQ(registry(), QStringList{"p"});
    EXPECT_EQ(find("party")->Parent()->DataSet()->RecordCount(), 2);
}

TEST_F(MappedXmlTest, AnElementOutOfSequenceIsReportedAndTheRestLoads)
{
    // The schema puts a before b. Once b has been placed, a no longer fits and is skipped with a
    // message, and reading goes on with party.
    load("<b>B</b><a>A</a><party><name>n</name></party>");
    EXPECT_EQ(find("b")->AsString(), QStringLiteral("B"));
    EXPECT_EQ(find("a")->AsString(), QString());
    EXPECT_EQ(find("party")->Parent()->DataSet()->RecordCount(), 1);
    EXPECT_EQ(doc->LoadErrors(), QStringList{QStringLiteral("Неизвестный тег a")});
}

TEST_F(MappedXmlTest, LoadMessages)
{
    struct Case
    {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"<a foo=\"1\">x</a>", "Неизвестный атрибут foo=\"1\""},
        {"<opt xsi:type=\"m:Other\"><req>r</req></opt>", "Несоответствие xsi:type=\"m:Other\" (ожидается \"Opt\")"},
        {"<zzz/>", "Неизвестный тег zzz"},
        {"<kind>Q</kind>", "У тега kind значение Q отличается от константы K"},
        {"<opt>text<req>r</req></opt>", "У тега opt по XSD не допускается значение"},
    };
    // The third argument of load() adds attributes to the root. Comparing the whole list also
    // proves that one fault yields one message.
    for (const Case& c : cases) {
        load(c.body, "doc", " xmlns:m=\"urn:m\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
        EXPECT_EQ(doc->LoadErrors(), QStringList{QString::fromUtf8(c.message)}) << c.body;
    }
    // The fixed value stays; a matching xsi:type says nothing.
    load("<kind>Q</kind><opt xsi:type=\"Opt\"><req>r</req></opt>", "doc",
         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    EXPECT_EQ(find("kind")->AsString(), QStringLiteral("K"));
    EXPECT_EQ(doc->LoadErrors().size(), 1);
}

TEST_F(MappedXmlTest, TheRootsAttributesLoadNothingAndReportNothing)
{
    // The same unknown foo is reported on the element a; on the root it is ignored, and so is
    // version, although a mapping for it exists.
    load("<a>A</a>", "doc", " version=\"1\" foo=\"2\"");
    EXPECT_TRUE(doc->LoadErrors().isEmpty());
    EXPECT_EQ(find("version")->AsString(), QString());
    EXPECT_EQ(find("a")->AsString(), QStringLiteral("A"));
}

TEST_F(MappedXmlTest, AnOccurrenceThatStoredNothingLeavesNoRecord)
{
    load("<party/><party><name>n</name></party><pair>1</pair><pair/><pair>3</pair>");
    EXPECT_EQ(find("party")->Parent()->DataSet()->RecordCount(), 1);
    TMemDataSet* pairs = find("pair")->Parent()->DataSet();
    QStringList values;
    // Stepping through the records changes what find("pair") returns as its value. The empty
    // middle pair left no record, so the loop sees 1 and 3.
    for (pairs->First(); !pairs->Eof(); pairs->Next())
        values << find("pair")->AsString();
    EXPECT_EQ(values, (QStringList{"1", "3"}));
}

TEST_F(MappedXmlTest, AFileThatCannotBeReadLeavesAnEmptyModel)
{
    const QString bad = path("bad.xml");
    writeFile(bad, "<doc xmlns=\"urn:m\"><a>open</doc>");
    doc = std::make_unique<TTestDocMapping>(QStringLiteral("urn:m"), &tree);
    EXPECT_THROW(doc->LoadData(bad), EMappingLoadError);
    EXPECT_EQ(doc->Count(), 0);
    EXPECT_TRUE(doc->DataSet()->IsEmpty());

    const QString undeclared = path("undeclared.xml");
    writeFile(undeclared, "<nope xmlns=\"urn:m\"><a>x</a></nope>");
    try {
        // The same object is used again after the failed load, so a failure must leave it able to
        // load another file.
        doc->LoadData(undeclared);
        FAIL() << "no error";
    } catch (const EXsdSchemaError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("В XSD \"urn:m\" отсутствует описание элемента \"nope\""));
    }
    EXPECT_EQ(doc->Count(), 0);
    EXPECT_TRUE(doc->DataSet()->IsEmpty());
    EXPECT_TRUE(doc->IDDS()->IsEmpty());

    // A malformed date in the file stops the load the same way.
    load("<a>A</a>");
    const QString badDate = path("date.xml");
    // The party with an ID stands before the bad date, so the empty IDDS() below shows that an ID
    // read earlier in the failed load does not stay registered.
    writeFile(badDate, "<doc xmlns=\"urn:m\"><party id=\"p\"/><when>1.2.2026</when></doc>");
    EXPECT_THROW(doc->LoadData(badDate), EConvertError);
    EXPECT_EQ(doc->Count(), 0);
    EXPECT_TRUE(doc->IDDS()->IsEmpty());
}

// --- writing ---

TEST_F(MappedXmlTest, OnlyValuesAreWrittenInSchemaOrderUnderTheHostsDeclarations)
{
    load("<b>B</b>");
    // a is filled after b was loaded, yet it is written first. kind appears without having been
    // loaded because its fixed value counts as a value.
    find("a")->SetAsString(QStringLiteral("A"));
    EXPECT_EQ(written(), docText(QStringLiteral("<a>A</a><b>B</b><kind>K</kind>")));
}

TEST_F(MappedXmlTest, ARequiredElementIsWrittenEmptyOnlyUnderAFilledParent)
{
    load("");
    EXPECT_EQ(written(), docText(QStringLiteral("<kind>K</kind>")));
    // Setting more gives opt content, and that brings in the required box as an empty element;
    // before this, opt was left out as a whole.
    find("opt|more")->SetAsString(QStringLiteral("m"));
    EXPECT_EQ(written(), docText(QStringLiteral("<kind>K</kind><opt><box/><more>m</more></opt>")));
}

TEST_F(MappedXmlTest, OnlyEmptyOptionalElementsAreNotWritten)
{
    load("<a/><opt><more/></opt><party><note></note></party><ref href=\"\"/>");
    EXPECT_EQ(written(), docText(QStringLiteral("<kind>K</kind>")));
}

TEST_F(MappedXmlTest, ARecodedTypeIsWrittenWithXsiType)
{
    const TXsdType* money = tree.FindSchema(QStringLiteral("urn:m"))->FindType(QStringLiteral("Money"));
    ASSERT_NE(money, nullptr);
    // The recode is added before load(), so that price is mapped with the structure of Money and
    // price|amount can be found.
    tree.AddDetails(QStringLiteral("price"), new TRecodeDetails(tree.CreateDataTree(nullptr, money, false, false)));
    load("<price><amount>1.5</amount></price>");
    EXPECT_EQ(find("price")->XsiType(), QStringLiteral("m:Money"));
    EXPECT_EQ(find("price|amount")->AsString(), QStringLiteral("1.5"));
    EXPECT_EQ(written(), docText(QStringLiteral("<kind>K</kind><price xsi:type=\"m:Money\"><amount>1.5</amount></price>")));
}

TEST_F(MappedXmlTest, ARoundTripGivesTheSameFile)
{
    // The comparison is byte for byte, so the fixture has to be laid out as the writer does it,
    // with no empty optional elements, which would be dropped on saving.
    const QString source = QStringLiteral(ZELT_FIXTURES_DIR "/xsd/mapping/roundtrip.xml");
    doc = std::make_unique<TTestDocMapping>(QStringLiteral("urn:m"), &tree);
    doc->LoadData(source);
    EXPECT_TRUE(doc->LoadErrors().isEmpty()) << doc->LoadErrors().join(QLatin1Char('|')).toStdString();
    const QString copy = path("copy.xml");
    doc->SaveToXml(copy);
    EXPECT_EQ(readFile(copy), readFile(source));
}

TEST_F(MappedXmlTest, RawXmlIsKeptAsTextAndABadFragmentLeavesTheEarlierFile)
{
    // The value of raw is its complete element, tags included, with the entities still escaped;
    // saving puts that text into the file unchanged.
    load("<raw><req>r</req><more>&lt;m&gt;</more></raw>");
    TDataMapping* raw = find("raw");
    EXPECT_EQ(raw->AsString(), QStringLiteral("<raw><req>r</req><more>&lt;m&gt;</more></raw>"));
    const QString target = path("out.xml");
    doc->SaveToXml(target);
    const QByteArray earlier = readFile(target);
    EXPECT_TRUE(earlier.contains("<raw><req>r</req><more>&lt;m&gt;</more></raw>")) << earlier.constData();

    // The unclosed req is accepted as a value and raises only on saving. The earlier file must
    // then be intact, and the directory listing shows that no partly written file remains beside
    // it.
    raw->SetAsString(QStringLiteral("<raw><req>open</raw>"));
    EXPECT_THROW(doc->SaveToXml(target), EXMLParse);
    EXPECT_EQ(readFile(target), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"in.xml", "out.xml"}));
}

} // namespace
