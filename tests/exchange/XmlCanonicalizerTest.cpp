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
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, 0));
    if (!doc)
        return "<not XML>";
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

void PrintTo(const CanonicalCase& c, std::ostream* os) { *os << c.what; }

class CanonicalForm : public ::testing::TestWithParam<CanonicalCase>
{
};

TEST_P(CanonicalForm, IsTheTransportsOwn)
{
    const CanonicalCase& c = GetParam();
    EXPECT_EQ(CanonicalOf(c.xml, c.element), QByteArray(c.canonical)) << c.what;
}

const CanonicalCase Cases[] = {
    {"an empty element is a start and an end tag", "<a><b/><c></c></a>", "a", "<a><b></b><c></c></a>"},
    {"texts stay unescaped, CDATA too", "<a>x &amp; y &lt; z &gt; w<![CDATA[<q>&]]></a>", "a",
     "<a>x & y < z > w<q>&</a>"},
    {"namespace declarations come before the other attributes", "<a z=\"1\" xmlns:p=\"urn:p\" b=\"2\"/>", "a",
     "<a xmlns:p=\"urn:p\" b=\"2\" z=\"1\"></a>"},
    {"both lists are sorted without regard to letter case",
     "<a xmlns:Q=\"urn:q\" xmlns:b=\"urn:b\" Zeta=\"1\" alpha=\"2\" Beta=\"3\"/>", "a",
     "<a xmlns:b=\"urn:b\" xmlns:Q=\"urn:q\" alpha=\"2\" Beta=\"3\" Zeta=\"1\"></a>"},
    {"a quote becomes &quot;; TAB, CR and LF become blanks",
     "<a v=\"say &quot;x&quot;&#9;t&#13;&#10;n&#13;r&#10;l\"/>", "a", "<a v=\"say &quot;x&quot; t n r l\"></a>"},
    {"CR LF in a value is one blank", "<a v=\"1&#13;&#10;2\"/>", "a", "<a v=\"1 2\"></a>"},
    {"other characters of a value stay as they are", "<a v=\"&lt;&amp;&gt;'\"/>", "a", "<a v=\"<&>'\"></a>"},
    {"only the subtree's own declarations: none inherited",
     "<p:r xmlns:p=\"urn:p\"><p:b x=\"1\"><p:c/></p:b></p:r>", "b", "<p:b x=\"1\"><p:c></p:c></p:b>"},
    {"prefixed attributes keep their prefix", "<r xmlns:w=\"urn:w\"><b w:Id=\"K\" xmlns:w=\"urn:w\">t</b></r>", "b",
     "<b xmlns:w=\"urn:w\" w:Id=\"K\">t</b>"},
    {"Cyrillic text passes as its UTF-8 bytes", "<a>Иван</a>", "a", "<a>Иван</a>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CanonicalForm, ::testing::ValuesIn(Cases));

} // namespace
