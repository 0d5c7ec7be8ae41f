/*
 * Reads and builds XML by path and rewrites XPath expressions, on small documents that DocOf
 * parses from strings. The path tests compare texts, flags and dates with what is expected for
 * present, absent, empty and malformed nodes. ForceNodesBefore is called four times on one
 * document, so its later expectations rest on the earlier calls. The name mapping is compared as
 * text, without being evaluated; a broken expression is then given to SelectNodes to see it raise.
 */
#include "XmlTestSupport.h"

#include "xml/XMLPathUtils.h"
#include "xml/XPathSelect.h"

#include <gtest/gtest.h>

namespace {

TEST(XMLPathUtils, JoinedTextsStopBeforePassingTheLimit)
{
    struct Case
    {
        const char* first;
        const char* second;
        int maxLength;
        const char* joined;
    };
    // The separator counts towards the limit: 4 + 2 + 2 = 8 fits into 10, while in the first row
    // the total of 12 drops the second text whole instead of cutting it. A limit of 0 means no
    // limit, as the last row shows with the same two texts.
    const Case cases[] = {
        {"12345678", "90", 10, "12345678"},       // 8 + 2 + 2 would pass 10
        {"123456789012", "34", 10, "1234567890"}, // a first text alone is cut
        {"1234", "56", 10, "1234, 56"},
        {"12345678", "90", 0, "12345678, 90"},
    };
    for (const Case& c : cases) {
        // The X between the two N makes the reading go on past a sibling of another name.
        auto doc = DocOf(QStringLiteral("<R><N>%1</N><X/><N>%2</N></R>").arg(QString::fromUtf8(c.first), QString::fromUtf8(c.second)));
        EXPECT_EQ(ReadNodesText(*doc, QStringLiteral("N"), c.maxLength, QStringLiteral(", ")), QString::fromUtf8(c.joined))
            << c.first << " " << c.second << " " << c.maxLength;
    }
    auto doc = DocOf(QStringLiteral("<R><A><N>1</N></A><A><N>2</N><N>3</N></A></R>"));
    EXPECT_EQ(ReadNodesText(*doc, QStringLiteral("A\\N"), 0, QStringLiteral("|")), QStringLiteral("1|2|3"));
    // With a start node the path is taken from there: the first A holds the N with 1, so 2 and 3
    // stay out.
    EXPECT_EQ(ReadNodesText(*doc, QStringLiteral("N"), 0, QStringLiteral("|"), doc->NodeByName(nullptr, QStringLiteral("A"))),
              QStringLiteral("1"));
    // Slashes, an index and a function work as well as the backslash form: the second A holds 2
    // and 3, and its last N is 3.
    EXPECT_EQ(ReadNodesText(*doc, QStringLiteral("A[2]/N[last()]"), 0, QStringLiteral("|")), QStringLiteral("3"));
}

TEST(XMLPathUtils, TextsFlagsAndDatesAreReadByPath)
{
    auto doc = DocOf(QStringLiteral("<R><T>Длинный текст</T><F>true</F><G>FALSE</G><H>1</H>"
                                    "<D>2024-03-05</D><DT>2024-03-05T10:11:12+03:00</DT><E/></R>"));
    // The limit counts characters, not bytes: the seven Cyrillic letters would take 14 bytes in
    // UTF-8.
    EXPECT_EQ(ReadNodeText(*doc, QStringLiteral("T"), 7), QStringLiteral("Длинный"));
    EXPECT_EQ(ReadNodeText(*doc, QStringLiteral("missing")), QString());
    EXPECT_EQ(FindNodeByPath(*doc, QString()), nullptr);
    // The words true and false give Y and N whatever their case; a 1, though a boolean in XML
    // Schema, gives an empty text just as a missing node does.
    const struct
    {
        const char* path;
        const char* flag;
    } flags[] = {{"F", "Y"}, {"G", "N"}, {"H", ""}, {"missing", ""}};
    for (const auto& f : flags)
        EXPECT_EQ(ReadNodeFlag(*doc, QString::fromUtf8(f.path)), QString::fromUtf8(f.flag)) << f.path;
    EXPECT_EQ(ReadNodeDate(*doc, QStringLiteral("D")), QVariant(QDate(2024, 3, 5)));
    // 10:11:12 at offset +03:00 is 07:11:12 in UTC.
    EXPECT_EQ(ReadNodeUTCDateTime(*doc, QStringLiteral("DT")).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(7, 11, 12), Qt::UTC));
    EXPECT_EQ(ReadNodeDateTime(*doc, QStringLiteral("DT")).toDateTime().toUTC(),
              QDateTime(QDate(2024, 3, 5), QTime(7, 11, 12), Qt::UTC));
    // The same moment comes back in local time here, which is why the comparison above converts it
    // first: the result must not depend on the time zone of the machine.
    EXPECT_EQ(ReadNodeDateTime(*doc, QStringLiteral("DT")).toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(ReadNodeDate(*doc, QStringLiteral("E")).isValid());
    EXPECT_FALSE(ReadNodeDateTime(*doc, QStringLiteral("missing")).isValid());
    // A date without its time is malformed for this reader and raises, whereas a missing node
    // gives an invalid variant without an error.
    EXPECT_THROW(ReadNodeDateTime(*doc, QStringLiteral("D")), EConvertError);
}

TEST(XMLPathUtils, ForceNodesBeforeKeepsTheSchemaOrder)
{
    auto doc = DocOf(QStringLiteral("<R><A/><C/><D/></R>"));
    const QStringList following{QStringLiteral("C"), QStringLiteral("D")};
    // B is absent, so it is made before C, the first of the following names, and X is made inside
    // it.
    xmlNodePtr b = ForceNodesBefore(*doc, nullptr, {QStringLiteral("B"), QStringLiteral("X")}, true, following);
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<R><A/><B><X/></B><C/><D/></R>"));
    // With true the existing path is reused: the same node comes back and nothing is added.
    EXPECT_EQ(ForceNodesBefore(*doc, nullptr, {QStringLiteral("B"), QStringLiteral("X")}, true, following), b);
    // No Z exists to stand before, so E goes to the end.
    ForceNodesBefore(*doc, nullptr, {QStringLiteral("E")}, true, {QStringLiteral("Z")});
    // With false a second A is made beside the first. D is named before C in the list, so the new
    // node lands directly before D, although C comes earlier in the document.
    ForceNodesBefore(*doc, nullptr, {QStringLiteral("A")}, false, {QStringLiteral("D"), QStringLiteral("C")});
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<R><A/><B><X/></B><C/><A/><D/><E/></R>"));
}

TEST(XPathSelect, UnprefixedElementNamesAreMappedAndNothingElse)
{
    struct Case
    {
        const char* expression;
        const char* mapped;
    };
    // Attributes, function names, prefixed names, axis names, variables and quoted text stay as
    // they are. A star after an operand is a multiplication and div there is an operator, while a
    // star at the start of a step is a name test; telling these apart needs the token before.
    const Case cases[] = {
        {"a/b", "*[name()='a']/*[name()='b']"},
        {"a[@id='x y']", "*[name()='a'][@id='x y']"},
        {"p:a//text()", "p:a//text()"},
        {"count(a) > 1 and b", "count(*[name()='a']) > 1 and *[name()='b']"},
        {"child::a | attribute::b | $v", "child::*[name()='a'] | attribute::b | $v"},
        {"a * 2 div c", "*[name()='a'] * 2 div *[name()='c']"},
        {"*/a[last()]", "*/*[name()='a'][last()]"},
        {"../a-b.c", "../*[name()='a-b.c']"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapUnprefixedNames(QString::fromUtf8(c.expression), QByteArray()), QString::fromUtf8(c.mapped)) << c.expression;
    // With a default namespace given, the element also matches by local name and namespace, so one
    // written with a prefix bound to urn:d is found too.
    EXPECT_EQ(MapUnprefixedNames(QStringLiteral("a"), "urn:d"),
              QStringLiteral("*[name()='a' or (local-name()='a' and namespace-uri()='urn:d')]"));
    auto doc = DocOf(QStringLiteral("<R/>"));
    EXPECT_THROW(SelectNodes(doc->Root(), QStringLiteral("a[")), Exception);
}

} // namespace
