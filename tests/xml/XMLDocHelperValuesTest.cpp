/*
 * Checks what TXMLDocHelper and BlankEmptyElements do with small documents: writing typed values,
 * reading texts, numbers and dates, and dropping elements without content. Tests parse a literal
 * with DocOf, call the helper on the tree, and compare the serialised node or the value read back.
 * Refusals go through ErrorOf, which yields the message for comparison, so the Russian wording and
 * its carriage returns are part of the tested behaviour. Wide input ranges sit in tables of cases
 * whose rows get a document or buffer of their own, while the other tests change one document step
 * by step, so the order of their calls matters.
 */
#include "ErrorOf.h"
#include "XmlTestSupport.h"

#include "core/text/Bcd.h"
#include "xml/EmptyElementScan.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixes the text form of each supported QVariant type. Doubles and TBcd values are rounded to four
// decimals, so 1.234567 becomes 1.2346 and 7.123456 becomes 7.1235, while 12.5 gets no padding
// zeros. A QDateTime loses its time of day, and a null date or an empty variant still produces the
// element, only without text.
TEST(XMLDocHelperValues, AppendChildWritesEachValueTypeAsTheFormatsRead)
{
    struct Case
    {
        QVariant value;
        const char* written;
    };
    const Case cases[] = {
        {12.5, "<V>12.5</V>"},
        {1.234567, "<V>1.2346</V>"},
        {true, "<V>true</V>"},
        {false, "<V>false</V>"},
        {qint64(-9000000000), "<V>-9000000000</V>"},
        {QDate(2024, 3, 5), "<V>2024-03-05</V>"},
        {QDateTime(QDate(2024, 3, 5), QTime(10, 0)), "<V>2024-03-05</V>"},
        {QDate(), "<V/>"},
        {QVariant(), "<V/>"},
        {QStringLiteral("a & <b>"), "<V>a &amp; &lt;b&gt;</V>"},
        {QVariant::fromValue(TBcd::parse(QStringLiteral("7.123456"))), "<V>7.1235</V>"},
    };
    for (const Case& c : cases) {
        // A null parent stands for the root element, so a fresh document keeps the rows from
        // piling up under the same R.
        auto doc = DocOf(QStringLiteral("<R/>"));
        EXPECT_EQ(NodeXml(doc->AppendChild(nullptr, QStringLiteral("V"), c.value)), QString::fromUtf8(c.written))
            << c.value.typeName();
    }
    // An unsupported type is refused by name, but the new element is already in the tree by then.
    // A caller that catches the error and goes on has to reckon with an empty V.
    auto doc = DocOf(QStringLiteral("<R/>"));
    EXPECT_EQ(ErrorOf([&] { doc->AppendChild(nullptr, QStringLiteral("V"), QByteArray("x")); }),
              QStringLiteral("AppendChild : VarType QByteArray not supported"));
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<R><V/></R>")); // appended before the refusal
}

// Covers where new nodes land and how their namespace is serialised. AppendSibling puts B directly
// after A and not at the end of a longer list, while AppendChildNS adds under the root. C declares
// its own urn:c, and D, added without a namespace argument, is written without a declaration.
TEST(XMLDocHelperValues, ElementsAndSectionsAreAddedWhereAsked)
{
    auto doc = DocOf(QStringLiteral("<R xmlns=\"urn:d\"><A/></R>"));
    doc->AppendSibling(doc->NodeByName(nullptr, QStringLiteral("A")), QStringLiteral("B"));
    doc->AppendChildNS(nullptr, QStringLiteral("C"), QStringLiteral("urn:c"));
    doc->AppendChildNS(nullptr, QStringLiteral("D"));
    // A CDATA section cannot contain its own terminator, so the text is split between the brackets
    // and the greater-than sign into two sections. GetText joins them again, and the reader sees
    // the original x]]>y.
    doc->AddCDataSection(doc->NodeByName(nullptr, QStringLiteral("A")), QStringLiteral("x]]>y"));
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<R xmlns=\"urn:d\"><A><![CDATA[x]]]]><![CDATA[>y]]></A><B/>"
                                                   "<C xmlns=\"urn:c\"/><D/></R>"));
    EXPECT_EQ(doc->GetText(nullptr, QStringLiteral("A")), QStringLiteral("x]]>y"));
}

// AppendXML swaps the element for a new one of the same name whose content is the parsed fragment.
// The old attribute a and the child Old do not survive, the default namespace is declared again on
// the new element, and its place before Tail is kept.
TEST(XMLDocHelperValues, AppendXmlReplacesTheElementByTheParsedFragment)
{
    auto doc = DocOf(QStringLiteral("<R xmlns=\"urn:d\"><Body a=\"1\"><Old/></Body><Tail/></R>"));
    xmlNodePtr body = doc->NodeByName(nullptr, QStringLiteral("Body"));
    // The fragment may have several top-level elements. Work goes on with the returned node,
    // because after the call the path Body leads to it and no longer to the element passed in.
    xmlNodePtr fresh = doc->AppendXML(body, QStringLiteral("<N>Текст &amp; код</N><M/>"));
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<R xmlns=\"urn:d\"><Body xmlns=\"urn:d\"><N>Текст &amp; код</N><M/></Body>"
                                                   "<Tail/></R>"));
    EXPECT_EQ(doc->GetText(fresh, QStringLiteral("N")), QStringLiteral("Текст & код"));
    // The unclosed N makes parsing fail, and the tree still holds the earlier replacement.
    EXPECT_THROW(doc->AppendXML(fresh, QStringLiteral("<N>")), EXMLParse);
    EXPECT_EQ(doc->NodeByName(nullptr, QStringLiteral("Body")), fresh); // unchanged by the refusal
    // The root is refused even with a well-formed fragment, so replacement only works for elements
    // below it.
    EXPECT_EQ(ErrorOf([&] { doc->AppendXML(doc->Root(), QStringLiteral("<N/>")); }),
              QStringLiteral("this code will not work on root node..."));
}

// The check is for element content, not for a whole document: two elements side by side pass, and
// so does plain text without a tag. A mismatched closing tag or a tag that never ends fails.
TEST(XMLDocHelperValues, WellFormedFragmentsAreTold)
{
    EXPECT_TRUE(TXMLDocHelper::IsWellFormedXmlText(QStringLiteral("<a>1</a><b/>")));
    EXPECT_FALSE(TXMLDocHelper::IsWellFormedXmlText(QStringLiteral("<a>1</b>")));
    EXPECT_FALSE(TXMLDocHelper::IsWellFormedXmlText(QStringLiteral("a<b")));
    EXPECT_TRUE(TXMLDocHelper::IsWellFormedXmlText(QStringLiteral("просто текст")));
}

TEST(XMLDocHelperValues, TextsAndNumbersAreReadOrMissed)
{
    // D exists only below X, so the path A/D must miss it. GetText answers a miss with a null
    // string, whereas MustGetText throws and names the path starting from the node it was given,
    // here R/A/D.
    auto doc = DocOf(QStringLiteral("<R><A><B>1.50</B><C/><X><D>deep</D></X></A></R>"));
    EXPECT_EQ(doc->GetText(nullptr, QStringLiteral("A/B")), QStringLiteral("1.50"));
    EXPECT_EQ(doc->GetText(nullptr, QStringLiteral("A/D")), QString()); // children only at every step
    EXPECT_EQ(ErrorOf<EXMLMustGetValue>([&] { doc->MustGetText(doc->Root(), QStringLiteral("A/D")); }),
              QStringLiteral("Не найден элемент XML R/A/D"));
    // Numbers compare by value, so 1.50 equals 1.5. An empty element and a missing one both read
    // as the default TBcd, which means a caller cannot tell them apart by the result.
    EXPECT_EQ(doc->GetBCDNumber(nullptr, QStringLiteral("A/B")), TBcd::parse(QStringLiteral("1.5")));
    EXPECT_EQ(doc->GetBCDNumber(nullptr, QStringLiteral("A/C")), TBcd());
    EXPECT_EQ(doc->GetBCDNumber(nullptr, QStringLiteral("A/missing")), TBcd());
    // Text that is present but not a number is an error rather than a default. The decimal
    // separator is a point, so 1,5 is refused.
    SetNodeText(doc->NodeByName(nullptr, QStringLiteral("A/C")), QStringLiteral("1,5"));
    EXPECT_THROW(doc->GetBCDNumber(nullptr, QStringLiteral("A/C")), EConvertError);
}

// --- dates ---

TEST(XMLDocHelperDates, StdDateTimeReadsTheDateTimeElementsOrTheNodeText)
{
    // One row is one input of GetStdDateTime. A null error means the call must succeed, and then
    // an empty value stands for an invalid QDateTime.
    struct Case
    {
        const char* document;
        const char* value; // "yyyy-MM-dd HH:mm:ss", "" for the empty date
        const char* error; // with raiseOnError
    };
    // Hours, minutes and seconds may lack leading zeros, so 7:5:9 reads as 07:05:09. DATE and TIME
    // both empty mean no date and no error, but only one of them empty is an error. Without a
    // DATETIME child the node text is tried as a year-first date, with or without a time; if that
    // fails too, the message speaks of the missing DATE element, as for the last row.
    const Case cases[] = {
        {"<X><DATETIME><DATE>05.03.2024</DATE><TIME>7:5:9</TIME></DATETIME></X>", "2024-03-05 07:05:09", nullptr},
        {"<X><DATETIME><DATE/><TIME/></DATETIME></X>", "", nullptr},
        {"<X>2024-03-05</X>", "2024-03-05 00:00:00", nullptr},
        {"<X>2024-03-05 10:11:12</X>", "2024-03-05 10:11:12", nullptr},
        {"<X><DATETIME><DATE>05.03.2024</DATE></DATETIME></X>", "", "Не найден узел <X><DATETIME<TIME>"},
        {"<X><DATETIME><DATE>35.03.2024</DATE><TIME>10:00:00</TIME></DATETIME></X>", "",
         "Не удалось получить дату/время.\rВыражение\r<DATE>35.03.2024</DATE> <TIME>10:00:00</TIME>"},
        {"<X><DATETIME><DATE>05.03.2024</DATE><TIME/></DATETIME></X>", "",
         "Не удалось получить дату/время.\rВыражение\r<DATE>05.03.2024</DATE> <TIME></TIME>"},
        {"<X>вчера</X>", "", "Не найден узел <X><DATETIME><DATE>"},
    };
    for (const Case& c : cases) {
        auto doc = DocOf(QString::fromUtf8(c.document));
        if (c.error) {
            // Bad input is run in both modes: with the flag set it throws, and without it the same
            // input quietly gives an invalid value.
            EXPECT_EQ(ErrorOf([&] { doc->GetStdDateTime(doc->Root(), true); }), QString::fromUtf8(c.error)) << c.document;
            EXPECT_FALSE(doc->GetStdDateTime(doc->Root(), false).isValid()) << c.document;
        } else {
            // An invalid QDateTime formats to an empty string, which is why the empty value in the
            // table matches it.
            EXPECT_EQ(doc->GetStdDateTime(doc->Root()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      QString::fromUtf8(c.value))
                << c.document;
        }
    }
    // A null node is a calling error and throws even though the flag is not passed.
    TXMLDocHelper empty;
    EXPECT_EQ(ErrorOf([&] { empty.GetStdDateTime(nullptr); }), QStringLiteral("Ошибочный вызов GetStdDateTime(NIL)"));
}

// Repeated calls must leave a single DATETIME with one DATE and one TIME. An invalid moment
// creates the elements without text, and later calls overwrite that text instead of appending
// another set.
TEST(XMLDocHelperDates, AddStdDateTimeReusesItsElements)
{
    auto doc = DocOf(QStringLiteral("<X/>"));
    doc->AddStdDateTime(doc->Root(), QDateTime());
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<X><DATETIME><DATE/><TIME/></DATETIME></X>"));
    doc->AddStdDateTime(doc->Root(), QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9)));
    doc->AddStdDateTime(doc->Root(), QDateTime(QDate(2025, 12, 31), QTime(23, 0, 1)));
    EXPECT_EQ(NodeXml(doc->Root()),
              QStringLiteral("<X><DATETIME><DATE>31.12.2025</DATE><TIME>23:00:01</TIME></DATETIME></X>"));
    // With the third argument set, an invalid moment is written as 30.12.1899 00:00:00, the zero
    // point of OLE dates, instead of empty elements.
    doc->AddStdDateTime(doc->Root(), QDateTime(), true);
    EXPECT_EQ(doc->GetText(nullptr, QStringLiteral("DATETIME/DATE")), QStringLiteral("30.12.1899"));
    EXPECT_EQ(doc->GetText(nullptr, QStringLiteral("DATETIME/TIME")), QStringLiteral("00:00:00"));
}

// Both readers find the element by path and read the DATETIME inside it. They differ on a missing
// element: GetDateTime returns an invalid value, MustGetDateTime throws with the full path.
TEST(XMLDocHelperDates, DateTimeOfAnElementByPath)
{
    auto doc = DocOf(QStringLiteral("<R><X><DATETIME><DATE>05.03.2024</DATE><TIME>10:11:12</TIME></DATETIME></X></R>"));
    EXPECT_EQ(doc->GetDateTime(nullptr, QStringLiteral("X")), QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    EXPECT_EQ(doc->MustGetDateTime(nullptr, QStringLiteral("X")), QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    EXPECT_FALSE(doc->GetDateTime(nullptr, QStringLiteral("Y")).isValid());
    EXPECT_EQ(ErrorOf<EXMLMustGetValue>([&] { doc->MustGetDateTime(doc->Root(), QStringLiteral("Y")); }),
              QStringLiteral("Не найден элемент XML R/Y"));
}

TEST(XMLDocHelperDates, IsoDatesAcceptOnlyTheirLengths)
{
    struct Case
    {
        const char* text;
        const char* dateTime; // GetISODateTime, or "error"
    };
    // Texts of 19, 20 and 25 characters are read: bare, with Z, and with an offset. The zone is
    // dropped and not applied, so 10:11:12+03:00 stays 10:11:12. The fraction .25 makes 22
    // characters and a bare date has 10, and both are refused. Month 13 has a fitting length but
    // fails as a value.
    const Case cases[] = {
        {"2024-03-05T10:11:12", "2024-03-05 10:11:12"},
        {"2024-03-05T10:11:12Z", "2024-03-05 10:11:12"},
        {"2024-03-05T10:11:12+03:00", "2024-03-05 10:11:12"},
        {"2024-03-05T10:11:12.25", "error"},
        {"2024-03-05", "error"},
        {"2024-13-05T10:11:12", "error"},
    };
    for (const Case& c : cases) {
        auto doc = DocOf(QStringLiteral("<D>%1</D>").arg(QString::fromUtf8(c.text)));
        // Wrapping the pointer in QByteArray compares the characters; two const char pointers
        // would compare addresses.
        if (QByteArray(c.dateTime) == "error")
            EXPECT_EQ(ErrorOf<EParserError>([&] { doc->GetISODateTime(doc->Root()); }),
                      QStringLiteral("Ошибка при преобразовании к типу <Дата и Время> значения тэга <D>%1</D>")
                          .arg(QString::fromUtf8(c.text)));
        else
            EXPECT_EQ(doc->GetISODateTime(doc->Root()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      QString::fromUtf8(c.dateTime));
    }
    // GetISODate takes the ten characters of a plain date; a trailing Z is already refused, and
    // the message quotes the element as XML.
    auto doc = DocOf(QStringLiteral("<D>2024-03-05Z</D>"));
    EXPECT_EQ(ErrorOf<EParserError>([&] { doc->GetISODate(doc->Root()); }),
              QStringLiteral("Ошибка при преобразовании к типу <Дата> значения тэга <D>2024-03-05Z</D>"));
    SetNodeText(doc->Root(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(doc->GetISODate(doc->Root()), QDate(2024, 3, 5));
}

// The two date-time writers differ only in the separator: SetISODateTime puts a space between date
// and time, SetISODateTimeEx the letter T. All fields are padded to two digits, so 7:08:09 becomes
// 07:08:09.
TEST(XMLDocHelperDates, IsoDatesAreWrittenInTheirThreeForms)
{
    auto doc = DocOf(QStringLiteral("<R><A/><B/><C/></R>"));
    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9));
    doc->SetISODate(doc->NodeByName(nullptr, QStringLiteral("A")), moment.date());
    doc->SetISODateTime(doc->NodeByName(nullptr, QStringLiteral("B")), moment);
    doc->SetISODateTimeEx(doc->NodeByName(nullptr, QStringLiteral("C")), moment);
    EXPECT_EQ(NodeXml(doc->Root()),
              QStringLiteral("<R><A>2024-03-05</A><B>2024-03-05 07:08:09</B><C>2024-03-05T07:08:09</C></R>"));
}

// Unlike GetISODateTime, this reader applies the offset and accepts a fraction: 10:11:12.5+03:00
// is 07:11:12.500 in UTC. Text without a zone is local time, and 24:00:00 means midnight of the
// next day. A date without a time throws.
TEST(XMLDocHelperDates, NormalisedDateTimeHonoursFractionAndZone)
{
    auto doc = DocOf(QStringLiteral("<R><Z>2024-03-05T10:11:12.5+03:00</Z><L>2024-03-05T10:11:12</L><U>2024-03-05T24:00:00Z</U></R>"));
    const QDateTime zoned = doc->GetISONormilizedDateTime(doc->NodeByName(nullptr, QStringLiteral("Z")));
    // Converting to UTC first keeps the expectation independent of the time zone of the machine
    // running the test.
    EXPECT_EQ(zoned.toUTC(), QDateTime(QDate(2024, 3, 5), QTime(7, 11, 12, 500), Qt::UTC));
    EXPECT_EQ(doc->GetISONormilizedDateTime(doc->NodeByName(nullptr, QStringLiteral("L"))),
              QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    EXPECT_EQ(doc->GetISONormilizedDateTime(doc->NodeByName(nullptr, QStringLiteral("U"))).toUTC(),
              QDateTime(QDate(2024, 3, 6), QTime(0, 0), Qt::UTC));
    SetNodeText(doc->Root(), QStringLiteral("2024-03-05"));
    EXPECT_THROW(doc->GetISONormilizedDateTime(doc->Root()), EConvertError);
}

TEST(XMLDocHelperDates, DateOrDateTimeTakesDtBeforeDtTm)
{
    // P holds a plain date, which becomes midnight, and Q a full date and time. S exists but has
    // neither child, so the result is invalid without an error; a missing element throws once the
    // last argument asks for it.
    auto doc = DocOf(QStringLiteral("<R><P><Dt>2024-03-05</Dt></P><Q><DtTm>2024-03-05T10:11:12</DtTm></Q><S/></R>"));
    EXPECT_EQ(doc->GetISODateOrDateTime(nullptr, QStringLiteral("P")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(doc->GetISODateOrDateTime(nullptr, QStringLiteral("Q")), QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    EXPECT_FALSE(doc->GetISODateOrDateTime(nullptr, QStringLiteral("S")).isValid());
    EXPECT_EQ(ErrorOf<EXMLMustGetValue>([&] { doc->GetISODateOrDateTime(doc->Root(), QStringLiteral("T"), true); }),
              QStringLiteral("Не найден элемент XML R/T"));
}

// --- empty elements ---

TEST(XMLDocHelperEmptyElements, ScanBlanksEveryElementWithoutContent)
{
    struct Case
    {
        const char* before;
        std::vector<const char*> blanked; // the parts overwritten with blanks
    };
    // Attributes do not count as content, nor do white space, comments or nested empty elements,
    // so these elements are blanked whole. A CDATA section does count, even an empty one. Bytes
    // are overwritten and never removed: the four bytes of an empty b become four blanks, and the
    // buffer keeps its length.
    const Case cases[] = {
        {"<a><b/><c> </c><d x=\"1\"/><e>1</e></a>\n", {"<b/>", "<c> </c>", "<d x=\"1\"/>"}},
        {"<a><b><![CDATA[]]></b><c/></a>\n", {"<c/>"}},
        {"<a><b><!-- text --></b><e>1</e></a>\n", {"<b><!-- text --></b>"}},
        {"<a><b> / </b><e>1</e></a>\n", {"<b> / </b>"}},
        {"<a><b><c/></b><e>1</e></a>\n", {"<b><c/></b>"}},
        {"<?xml version=\"1.0\"?><a><?pi x?><b/><e>1</e></a>\n", {"<b/>"}},
        {"<!DOCTYPE a [<!ELEMENT a ANY>]><a><b/>t</a>\n", {"<b/>"}},
        {"<a><b></b></a>\n", {"<b></b>"}},
        {"<a/>\n", {"<a/>"}},
        {"<a></a>\n", {}}, // the last two bytes are never examined
    };
    for (const Case& c : cases) {
        QByteArray bytes(c.before);
        QByteArray expected(c.before);
        // The expectation blanks the first occurrence of each part, so every part has to occur in
        // the input. The replacement has the same length, which leaves the surrounding text in
        // place.
        for (const char* part : c.blanked) {
            const QByteArray p(part);
            expected.replace(expected.indexOf(p), p.size(), QByteArray(p.size(), ' '));
        }
        BlankEmptyElements(bytes);
        EXPECT_EQ(bytes, expected) << c.before;
    }
    // One opening tag faces three closing ones. The trailing xx fills the two unexamined bytes,
    // and the buffer must come back unaltered although its first pair of tags is empty.
    QByteArray broken("<a></a></b></c>xx");
    EXPECT_EQ(ErrorOf([&] { BlankEmptyElements(broken); }), QStringLiteral("Число закрытий элементов более чем открытий"));
    EXPECT_EQ(broken, QByteArray("<a></a></b></c>xx"));
}

TEST(XMLDocHelperEmptyElements, RemoveEmptyNodesKeepsOnlyElementsWithContent)
{
    // Ж exists in Windows-1251 and the tick does not, so AsString writes the tick as the reference
    // 10003 while NodeXml shows both as they are. Element f goes as well, since its only child is
    // empty.
    auto doc = DocOf(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"
                                    "<a><b/><c> </c><d x=\"1\"/><e>1</e><f><g/></f><h>Ж ✓</h></a>"));
    doc->RemoveEmptyNodesQuick();
    EXPECT_EQ(NodeXml(doc->Root()), QStringLiteral("<a><e>1</e><h>Ж ✓</h></a>"));
    EXPECT_EQ(doc->AsString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n<a><e>1</e><h>Ж &#10003;</h></a>\n"));

    // A document whose root is left empty loses it.
    auto empty = DocOf(QStringLiteral("<a/>"));
    // The exception arrives with the root already gone, so a caller that catches it must expect
    // Root to return null.
    EXPECT_THROW(empty->RemoveEmptyNodes(), EXMLParse);
    EXPECT_EQ(empty->Root(), nullptr);
    auto quiet = DocOf(QStringLiteral("<a/>"));
    // Switching validation off suppresses the exception only; the root is lost all the same.
    quiet->SetValidateOnParse(false);
    quiet->RemoveEmptyNodes();
    EXPECT_EQ(quiet->Root(), nullptr);
}

} // namespace
