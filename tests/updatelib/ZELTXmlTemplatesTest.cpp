/*
 * Checks how a catalog of XML templates is read and how the text of a template is normalised.
 * Small catalogs written in the tests fix the rules for attributes, versions and the root element.
 * The last test decodes the catalog resource from its ANSI bytes, parses it and compares its
 * counts and some chosen entries, so a change to that catalog has to be followed by the numbers
 * here.
 */
#include "UpdateTestSupport.h"

#include "core/text/CodePages.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZELTXmlTemplates.h"
#include "updatelib/ZeltSSUtils.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(ZELTXmlTemplatesTest, TemplatesReadWithTheirAttributesAndAVersionCutTo16Bits)
{
    // The second template has no sql-id and an empty CDATA section, so both must read as empty
    // strings rather than raise.
    const TXMLIXmlTemplates templates = GetXmlTemplates(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<xml-templates xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
        "  <xml-template template-name=\"SECURITIES19\" template-version=\"3\" xml-version=\"3\" sql-id=\"SECUR_19\">\r\n"
        "    <template><![CDATA[<SECURITY><#sec_code></SECURITY>]]></template>\r\n"
        "  </xml-template>\r\n"
        "  <xml-template template-name=\"SECUR19_PRN\" template-version=\"65539\" xml-version=\"1.2-\">\r\n"
        "    <template><![CDATA[]]></template>\r\n"
        "  </xml-template>\r\n"
        "</xml-templates>\r\n"));
    ASSERT_EQ(templates.Count(), 2);
    const TXMLIXmlTemplate first = templates.Item(0);
    EXPECT_EQ(first.Template_name(), QStringLiteral("SECURITIES19"));
    EXPECT_EQ(first.Template_version(), 3);
    EXPECT_EQ(first.Xml_version(), QStringLiteral("3"));
    EXPECT_EQ(first.Sql_id(), QStringLiteral("SECUR_19"));
    EXPECT_EQ(first.Template(), QStringLiteral("<SECURITY><#sec_code></SECURITY>"));
    const TXMLIXmlTemplate second = templates.Item(1);
    // 65539 is 65536 + 3, so the low 16 bits leave 3.
    EXPECT_EQ(second.Template_version(), 3); // 65539 through 32 bits, cut to 16
    EXPECT_EQ(second.Xml_version(), QStringLiteral("1.2-"));
    EXPECT_EQ(second.Sql_id(), QString());
    EXPECT_EQ(second.Template(), QString());
}

TEST(ZELTXmlTemplatesTest, NormalisationStripsLinesAndWhiteSpaceBetweenTags)
{
    // Indentation goes in these cases, but a line break goes only where the line before ends with
    // > and the next one begins with <. So "<a>text\n  more</a>" loses its two blanks and keeps
    // the break.
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"one line stays", "<AcctID><#bank_corr tag=Id></AcctID>", "<AcctID><#bank_corr tag=Id></AcctID>"},
        {"indented lines become one",
         "\n<AA001>\n    <#person_c>\n    <#regist_dat type=DATE>\n\t<#cor_acc_c tag=corr_acc_c>\n</AA001>\n",
         "<AA001><#person_c><#regist_dat type=DATE><#cor_acc_c tag=corr_acc_c></AA001>"},
        {"white-space-only lines vanish", "<a>\n   \n\n  <b/>\n</a>", "<a><b/></a>"},
        {"a break stays after a line not ending with >", "<a>text\n  more</a>", "<a>text\nmore</a>"},
        {"a break stays before a line not beginning with <", "<a>\n  text</a>", "<a>\ntext</a>"},
        {"blanks between tags on one line go", "<a>  \t <b/>   <c/></a>", "<a><b/><c/></a>"},
        {"blanks inside a text stay", "<a>two  words</a>", "<a>two  words</a>"},
        {"no-break space is not white space", "<a>\xC2\xA0<b/></a>", "<a>\xC2\xA0<b/></a>"},
        {"empty", "", ""},
        {"the word of the converters", "doc_unloader", "doc_unloader"},
    };
    // Decoding as UTF-8 turns the bytes C2 A0 into the single character U+00A0, which has to
    // survive between the tags.
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeXmlTemplateText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(ZELTXmlTemplatesTest, OtherRootRaises)
{
    try {
        GetXmlTemplates(QStringLiteral("<zelt_sql_statements/>"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("В файле описаний нет корневого элемента <xml-templates>."));
    }
}

// The catalog the library carries.
TEST(ZELTXmlTemplatesTest, ResourceHoldsEveryTemplateWithItsVersionsAndStatementKeys)
{
    const TXMLIXmlTemplates templates =
        GetXmlTemplates(AnsiToUnicode(LoadResourceBytes(QStringLiteral("catalogs/XML_TEMPLATES"))));
    ASSERT_EQ(templates.Count(), 493);
    QSet<QString> names;
    QSet<QString> keys;
    int sameXmlVersion = 0;
    QMap<QString, QString> sqlIds;
    QStringList withoutSqlId;
    for (int i = 0; i < templates.Count(); ++i) {
        const TXMLIXmlTemplate t = templates.Item(i);
        // Name and version together form the key, lowered for the comparison, so entries that
        // differ only in case count as duplicates. The set of names keeps the case: 493 templates
        // under 343 names.
        const QString key = t.Template_name() + QLatin1Char(' ') + QString::number(t.Template_version());
        EXPECT_FALSE(keys.contains(key.toLower())) << key.toStdString();
        keys.insert(key.toLower());
        names.insert(t.Template_name());
        EXPECT_TRUE(t.Template_version() >= 1 && t.Template_version() <= 12) << key.toStdString();
        if (t.Xml_version() == QString::number(t.Template_version()))
            ++sameXmlVersion;
        // Sql_id() gives an empty string for a missing attribute too, so HasAttribute tells the
        // two apart. A template whose sql-id is present but empty lands in neither collection.
        if (!t.HasAttribute("sql-id"))
            withoutSqlId << key;
        else if (!t.Sql_id().isEmpty())
            sqlIds.insert(key, t.Sql_id());
    }
    EXPECT_EQ(names.size(), 343);
    // The other 25 of the 493 carry an XML version that differs from their template version as
    // text.
    EXPECT_EQ(sameXmlVersion, 468);
    // The list is compared in document order, so moving these two templates past each other would
    // fail as well.
    EXPECT_EQ(withoutSqlId, (QStringList{QStringLiteral("DOCUM19_PRN 2"), QStringLiteral("SECUR19_PRN 3")}));
    EXPECT_EQ(sqlIds.size(), 20);
    EXPECT_EQ(sqlIds.value(QStringLiteral("PG_STATEMENT 1")), QStringLiteral("xml4RESTR02"));
    EXPECT_EQ(sqlIds.value(QStringLiteral("SECURITIES19 3")), QStringLiteral("SECUR_19"));
    EXPECT_EQ(templates.Item(0).Template_name(), QStringLiteral("2LISTRU_BC"));
    EXPECT_EQ(templates.Item(templates.Count() - 1).Template_name(), QStringLiteral("TRANZIT_DOC_REPO"));
}

} // namespace
