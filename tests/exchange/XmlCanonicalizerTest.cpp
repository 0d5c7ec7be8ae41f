/*
 * Checks the canonicalizer byte for byte against expected exclusive canonical XML. A helper parses
 * a text with libxml2, finds an element by name and canonicalizes that subtree; a table of cases
 * runs through it, followed by separate tests for markup spelled as text and for nodes that have
 * no canonical form.
 */
#include "ExchangeTestSupport.h"

#include "exchange/web/XmlCanonicalizer.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The canonical form of the first element of that name in the document.
QByteArray CanonicalOf(const QByteArray& xml, const char* element)
{
    // With no parser options set, CDATA sections and comments stay in the tree as nodes of their
    // own, so the canonicalizer itself has to convert or drop them.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, 0));
    // No case expects this text, so input that fails to parse shows up as a mismatch.
    if (!doc)
        return "<not XML>";
    // Depth-first search in document order, a node before its children. libxml2 keeps the prefix
    // out of node->name, so "b" finds p:b inside p:r. With no match the result is null, which
    // canonicalizes to empty bytes.
    std::function<xmlNode*(xmlNode*)> find = [&](xmlNode* node) -> xmlNode* {
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST element))
                return node;
            if (xmlNode* found = find(node->children))
                return found;
        }
        return nullptr;
    };
    return TXmlCanonicalizer().Canonicalize(find(doc->children));
}

struct CanonicalCase {
    const char* what;
    const char* xml;
    const char* element;
    const char* canonical;
};

// googletest finds this overload by argument type; without it a failing case would be printed as
// the raw bytes of its pointers.
void PrintTo(const CanonicalCase& c, std::ostream* os) { *os << c.what; }

class CanonicalForm : public ::testing::TestWithParam<CanonicalCase>
{
};

TEST_P(CanonicalForm, IsTheStandardExclusiveForm)
{
    const CanonicalCase& c = GetParam();
    EXPECT_EQ(CanonicalOf(c.xml, c.element), QByteArray(c.canonical)) << c.what;
}

// In the ordering case, attributes without a namespace come first, Zeta before alpha because Z is
// 0x5A and a is 0x61; then b:y precedes q:x, as urn:b sorts before urn:q. CR is written as a
// character reference because the parser would turn a literal one into LF.
const CanonicalCase Cases[] = {
    {"an empty element is a start and an end tag", "<a><b/><c></c></a>", "a", "<a><b></b><c></c></a>"},
    {"texts are escaped, CDATA becomes text", "<a>x &amp; y &lt; z &gt; w<![CDATA[<q>&]]></a>", "a",
     "<a>x &amp; y &lt; z &gt; w&lt;q&gt;&amp;</a>"},
    {"CR in a text is a character reference, quotes stay", "<a>1&#13;\n2 \"q\" 'a'</a>", "a",
     "<a>1&#xD;\n2 \"q\" 'a'</a>"},
    {"attributes in order of namespace and local name, after the declarations",
     "<a xmlns:q=\"urn:q\" xmlns:b=\"urn:b\" Zeta=\"1\" alpha=\"2\" q:x=\"3\" b:y=\"4\"/>", "a",
     "<a xmlns:b=\"urn:b\" xmlns:q=\"urn:q\" Zeta=\"1\" alpha=\"2\" b:y=\"4\" q:x=\"3\"></a>"},
    {"a declaration the subtree does not use is left out", "<a z=\"1\" xmlns:p=\"urn:p\" b=\"2\"/>", "a",
     "<a b=\"2\" z=\"1\"></a>"},
    {"quote, <, &, TAB, CR and LF of a value are escaped",
     "<a v=\"say &quot;x&quot;&#9;t&#13;&#10;n &lt;&amp;&gt;'\"/>", "a",
     "<a v=\"say &quot;x&quot;&#x9;t&#xD;&#xA;n &lt;&amp;>'\"></a>"},
    {"a declaration used from an ancestor is written on the apex",
     "<p:r xmlns:p=\"urn:p\"><p:b x=\"1\"><p:c/></p:b></p:r>", "b", "<p:b xmlns:p=\"urn:p\" x=\"1\"><p:c></p:c></p:b>"},
    {"prefixed attributes keep their prefix", "<r xmlns:w=\"urn:w\"><b w:Id=\"K\" xmlns:w=\"urn:w\">t</b></r>", "b",
     "<b xmlns:w=\"urn:w\" w:Id=\"K\">t</b>"},
    {"comments are left out", "<a>x<!-- note -->y</a>", "a", "<a>xy</a>"},
    {"Cyrillic text passes as its UTF-8 bytes", "<a>Иван</a>", "a", "<a>Иван</a>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CanonicalForm, ::testing::ValuesIn(Cases));

// A signed element and a text that spells it must never hash alike.
TEST(CanonicalFormOfText, DiffersFromThatOfTheElementItSpells)
{
    const QByteArray element = CanonicalOf("<r><lastPage>N</lastPage></r>", "r");
    // The parser decodes &lt; to < in the text node, so the two results differ only if the
    // canonicalizer escapes it again.
    const QByteArray text = CanonicalOf("<r>&lt;lastPage&gt;N&lt;/lastPage&gt;</r>", "r");
    EXPECT_EQ(element, "<r><lastPage>N</lastPage></r>");
    EXPECT_EQ(text, "<r>&lt;lastPage&gt;N&lt;/lastPage&gt;</r>");
}

TEST(CanonicalFormOfText, ANodeOutsideTheDocumentHasNone)
{
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory("<a/>", 4, nullptr, nullptr, 0));
    // The node gets the document's pointer but is never linked into its tree, so it has no place
    // under the root.
    xmlNode* loose = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "b", nullptr);
    EXPECT_EQ(TXmlCanonicalizer().Canonicalize(loose), QByteArray());
    EXPECT_EQ(TXmlCanonicalizer().Canonicalize(nullptr), QByteArray());
    // xmlFreeDoc frees only linked nodes, so this one is freed by hand, while the document it
    // points to still exists.
    xmlFreeNode(loose);
}

} // namespace
