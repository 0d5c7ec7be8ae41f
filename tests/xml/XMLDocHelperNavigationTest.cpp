/*
 * Finds, creates and walks elements of a parsed document by path, and reads and changes
 * attributes. NodeByName matches names exactly and takes its depth per path step, NodeByNameDepth
 * ignores case, and ReadNodesText gathers the texts of several matches. Results are compared as
 * element texts or as the serialized root, so the documents give like-named elements different
 * texts. The sibling walk keeps state between calls and is reset before it starts.
 */
#include "XmlTestSupport.h"

#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XmlNames.h"

#include <gtest/gtest.h>

namespace {

struct PathCase
{
    const char* document;
    const char* start; // a path from the document element to the start node; empty: the document element
    const char* path;
    int maxDepth;
    // Whether the first step of the path may match the start node itself.
    bool includeSelf;
    const char* found; // the text of the element found, or "(none)"
};

QString Found(TXMLDocHelper& doc, xmlNodePtr node)
{
    (void)doc;
    // The marker keeps a missing element apart from an element with empty text.
    return node ? NodeText(node) : QStringLiteral("(none)");
}

TEST(XMLDocHelperNavigation, NodeByNameWalksTwoLevelsPerStepAtDepthZeroAndOneLevelOtherwise)
{
    // At depth 0 a step reaches children and grandchildren: A is a child of R and B sits two
    // levels below A, so g is found, while in the third document B is three levels down and is
    // not. At depth 1 a step reaches children alone.
    const char* grandchild = "<R><A><X><B>g</B></X></A></R>";
    const char* child = "<R><A><B>c</B></A></R>";
    const char* threeBelow = "<R><A><X><Y><B>deep</B></Y></X></A></R>";
    const char* under = "<R><W><A><B>w</B></A></W></R>";
    const char* order = "<R><ORDER><HEADER>h</HEADER><ORDER><HEADER>inner</HEADER></ORDER></ORDER></R>";
    // Backslash, slash and dot all separate, empty steps are skipped, and an empty path gives the
    // start node. With self allowed, ORDER matches the start and HEADER gives h; without it the
    // inner ORDER is taken and gives inner.
    const PathCase cases[] = {
        {grandchild, "", "A\\B", 0, false, "g"},
        {threeBelow, "", "A\\B", 0, false, "(none)"},
        {grandchild, "", "A\\B", 1, false, "(none)"},
        {child, "", "A\\B", 1, false, "c"},
        {under, "", "A\\B", 0, false, "w"},
        {under, "", "A\\B", 1, false, "(none)"},
        {grandchild, "", "A/B", 0, false, "g"},
        {grandchild, "", "A.B", 0, false, "g"},
        {grandchild, "", "\\A\\\\B\\", 0, false, "g"},
        {grandchild, "", "a\\b", 0, false, "(none)"},
        {grandchild, "", "", 0, false, "g"},
        {order, "ORDER", "ORDER\\HEADER", 0, true, "h"},
        {order, "ORDER", "ORDER", 0, true, "hinner"},
        {order, "ORDER", "ORDER\\HEADER", 0, false, "inner"},
        {order, "ORDER", "HEADER", 0, true, "h"},
    };
    for (const PathCase& c : cases) {
        auto doc = DocOf(QString::fromUtf8(c.document));
        xmlNodePtr start = *c.start ? doc->NodeByName(nullptr, QString::fromUtf8(c.start), 1) : nullptr;
        xmlNodePtr found = doc->NodeByName(start, QString::fromUtf8(c.path), c.maxDepth, c.includeSelf);
        EXPECT_EQ(Found(*doc, found), QString::fromUtf8(c.found))
            << c.document << " " << c.path << " depth " << c.maxDepth << " self " << c.includeSelf;
    }
}

TEST(XMLDocHelperNavigation, NodeByNameDepthIgnoresCaseAndHonoursItsDepth)
{
    auto doc = DocOf(QStringLiteral("<R><A><X><Y><Version>v</Version></Y></X></A><version>top</version></R>"));
    struct Case
    {
        const char* path;
        int maxDepth;
        const char* found;
    };
    // Depth 0 reaches even the element four levels below R. Version lies three levels below A,
    // through X and Y, so the path from a is found at depth 3 and missed at 2.
    const Case cases[] = {
        {"VERSION", 0, "v"},  // depth first in document order: the deep one comes first
        {"VERSION", 1, "top"},
        {"a\\version", 3, "v"},
        {"a\\version", 2, "(none)"},
        {"a\\x\\y\\VERSION", 1, "v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(*doc, doc->NodeByNameDepth(nullptr, QString::fromUtf8(c.path), c.maxDepth)), QString::fromUtf8(c.found))
            << c.path << " " << c.maxDepth;
    // Case counts here: the near element is spelled version, and Version is too deep for one step.
    EXPECT_EQ(doc->NodeByName(nullptr, QStringLiteral("Version")), nullptr);
}

TEST(XMLDocHelperNavigation, NamesCompareWithoutRegardToCaseBeyondAsciiToo)
{
    // The element of each name is the only one below the document element; the
    // word finds it or not as texts compare without regard to case.
    struct Case
    {
        const char* element;
        const char* word;
        bool found;
    };
    // A name that merely begins another does not match, in either direction. The Kelvin sign takes
    // three bytes in UTF-8 and k takes one, so names that compare equal can differ in byte length.
    const Case cases[] = {
        {"issuer_Name", "ISSUER_name", true},
        {"issuer", "issuer_name", false},
        {"issuer_name", "issuer", false},
        {"issues", "issuer", false},
        {"a1", "A1", true},
        {"a_", "A_", true},
        {"Дата", "ДАТА", true},
        {"ДатаX", "датаx", true},
        {"ДатаX", "ДатаY", false},
        {"xДата", "XДАТА", true},
        {"xДата", "YДата", false},
        {"\u212A", "k", true}, // the Kelvin sign folds to k
        {"k\u212A", "KK", true},
        {"k", "\u212A", true},
        {"kk", "\u212A", false},
    };
    for (const Case& c : cases) {
        auto doc = DocOf(QStringLiteral("<R><W><%1>v</%1></W></R>").arg(QString::fromUtf8(c.element)));
        ASSERT_NE(doc->Root(), nullptr) << c.element;
        EXPECT_EQ(doc->NodeByNameDepth(nullptr, QString::fromUtf8(c.word)) != nullptr, c.found)
            << c.element << " " << c.word;
    }
}

// The default namespace is bound to the prefix doc as well, so doc:Document is in the same
// namespace as an unprefixed child would be; AppHdr sets a default of its own, and o is foreign to
// both.
const char* const Iso20022 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<BizMsg xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.003.001.01\""
    " xmlns:doc=\"urn:iso:std:iso:20022:tech:xsd:head.003.001.01\" xmlns:o=\"urn:other\">"
    "<AppHdr xmlns=\"urn:iso:std:iso:20022:tech:xsd:head.001.001.02\"><Fr>NSD</Fr><BizSvc>NSD_SVC</BizSvc></AppHdr>"
    "<doc:Document><SctiesBalCtdyRpt>"
    "<BalForAcct><FinInstrmId><ISIN>RU0001</ISIN></FinInstrmId></BalForAcct>"
    "<BalForAcct><FinInstrmId><ISIN>RU0002</ISIN></FinInstrmId></BalForAcct>"
    "</SctiesBalCtdyRpt></doc:Document>"
    "<o:Document><SctiesBalCtdyRpt><BalForAcct><FinInstrmId><ISIN>OTHER</ISIN></FinInstrmId></BalForAcct>"
    "</SctiesBalCtdyRpt></o:Document>"
    "</BizMsg>";

TEST(XMLDocHelperNavigation, UnprefixedNamesFindElementsOfTheDefaultNamespace)
{
    auto doc = DocOf(QString::fromUtf8(Iso20022));
    EXPECT_EQ(doc->GetText(nullptr, QStringLiteral("AppHdr/BizSvc")), QStringLiteral("NSD_SVC"));
    // doc:Document is in the document element's default namespace; o:Document is not.
    EXPECT_EQ(ReadNodesText(*doc, QStringLiteral("Document/SctiesBalCtdyRpt/BalForAcct/FinInstrmId/ISIN"), 0,
                            QStringLiteral(";")),
              QStringLiteral("RU0001;RU0002"));
    // The singular form stops at the first match.
    EXPECT_EQ(ReadNodeText(*doc, QStringLiteral("Document\\SctiesBalCtdyRpt\\BalForAcct\\FinInstrmId\\ISIN")),
              QStringLiteral("RU0001"));
    // A double slash looks at any depth below the step before it.
    EXPECT_EQ(ReadNodesText(*doc, QStringLiteral("o:Document//ISIN"), 0, QStringLiteral(";")), QStringLiteral("OTHER"));
    EXPECT_EQ(NodeText(doc->NodeByName(nullptr, QStringLiteral("o:Document"))), QStringLiteral("OTHER"));
}

TEST(XMLDocHelperNavigation, ForceNodesFollowsWhatExistsAndCreatesTheRest)
{
    auto doc = DocOf(QStringLiteral("<R xmlns=\"urn:x\"><A><B>old</B></A></R>"));
    // With true the existing path is followed and its last element returned; nothing is added.
    xmlNodePtr existing = doc->ForceNodes(nullptr, {QStringLiteral("A"), QStringLiteral("B")}, true);
    EXPECT_EQ(NodeText(existing), QStringLiteral("old"));
    // A exists and is reused, while C and D are created below it. They join the namespace of the
    // document, so no empty xmlns appears in the output.
    xmlNodePtr created = doc->ForceNodes(nullptr, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}, true, true);
    EXPECT_EQ(doc->GetNodePathName(created, QStringLiteral("E")), QStringLiteral("D/E"));
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<R xmlns=\"urn:x\"><A><B>old</B><C><D/></C></A></R>"));
    EXPECT_STREQ(reinterpret_cast<const char*>(created->ns->href), "urn:x");
    // With false a second A is added beside the first.
    doc->ForceNodes(nullptr, {QStringLiteral("A")}, false);
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<R xmlns=\"urn:x\"><A><B>old</B><C><D/></C></A><A/></R>"));
    // The search starts above the given node, so the root has no parent named R even though it
    // bears that name itself.
    EXPECT_EQ(doc->NamedParent(created, QStringLiteral("A")), doc->NodeByName(nullptr, QStringLiteral("A")));
    EXPECT_EQ(doc->NamedParent(doc->Root(), QStringLiteral("R")), nullptr);
}

TEST(XMLDocHelperNavigation, AttributesIncludeNamespaceDeclarations)
{
    auto doc = DocOf(QStringLiteral("<R xmlns:p=\"urn:p\" a=\"1\"/>"));
    xmlNodePtr root = doc->Root();
    doc->AddAttribute(root, QStringLiteral("b"), 2);
    doc->SetAttrText(root, QStringLiteral("a"), QStringLiteral("x&y"));
    doc->AddAttribute(root, QStringLiteral("p:c"), QStringLiteral("3"));
    doc->AddAttribute(root, QStringLiteral("xmlns:q"), QStringLiteral("urn:q"));
    EXPECT_EQ(doc->AttrText(root, QStringLiteral("a")), QStringLiteral("x&y"));
    EXPECT_EQ(doc->AttrText(root, QStringLiteral("p:c")), QStringLiteral("3"));
    EXPECT_EQ(doc->AttrText(root, QStringLiteral("xmlns:q")), QStringLiteral("urn:q"));
    // A missing attribute reads as an empty text; AttrExists asks about presence itself.
    EXPECT_EQ(doc->AttrText(root, QStringLiteral("missing")), QString());
    EXPECT_TRUE(doc->AttrExists(root, QStringLiteral("xmlns:p")));
    // Declarations are written before attributes, and a keeps its place after its value was
    // replaced.
    EXPECT_EQ(NodeXml(root), QStringLiteral("<R xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" a=\"x&amp;y\" b=\"2\" p:c=\"3\"/>"));
    doc->DeleteAttribute(root, QStringLiteral("a"));
    doc->DeleteAttribute(root, QStringLiteral("xmlns:q"));
    doc->DeleteAttribute(root, QStringLiteral("xmlns:p")); // still used by p:c: stays
    EXPECT_EQ(NodeXml(root), QStringLiteral("<R xmlns:p=\"urn:p\" b=\"2\" p:c=\"3\"/>"));
}

TEST(XMLDocHelperNavigation, SiblingWalkVisitsOneRunOfLikeNamedSiblings)
{
    auto doc = DocOf(QStringLiteral("<R><I>1</I><I>2</I><J>x</J><I>3</I></R>"));
    xmlNodePtr node = doc->NodeByName(nullptr, QStringLiteral("I"));
    QStringList seen;
    ResetSiblingWalk();
    while (NextSiblingNamed(node, QStringLiteral("I")))
        seen << NodeText(node);
    EXPECT_EQ(seen, (QStringList{"1", "2"}));
}

} // namespace
