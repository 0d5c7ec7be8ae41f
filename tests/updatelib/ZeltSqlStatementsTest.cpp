/*
 * Checks the reader of the SQL statement catalog, from single attributes up to the whole catalog
 * resource. Most tests wrap a few records in a complete document with catalogText, parse it with
 * GetZelt_sql_statements and walk down from the root through its collections to the items. They
 * fix what absent or malformed values give, which documents are refused, and how a collection
 * relates to the document beneath it. The resource tests then pin counts, positions and cross
 * references of the real catalog, so an edit to the catalog has to be matched here.
 */
#include "UpdateTestSupport.h"

#include "core/text/CodePages.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/ZELTXmlTemplates.h"
#include "updatelib/ZeltSqlStatements.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// A catalog as the resource writes it: CRLF line ends, a declaration naming
// windows-1251 and the unused xsi namespace on the root.
QString catalogText(const QString& tableSqls, const QString& categories = QString())
{
    // Both arguments are put in by one call to arg, so a %1 or %2 inside the records themselves is
    // not replaced in turn.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                  "<zelt_sql_statements xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                                  "  <table_sqls>\n%1  </table_sqls>\n"
                                  "  <doc_category_sqls>\n%2  </doc_category_sqls>\n"
                                  "</zelt_sql_statements>\n")
                       .arg(tableSqls, categories);
    // The conversion comes last so that it also reaches the line feeds inside the inserted records
    // and their CDATA. Callers therefore pass plain line feeds; a CRLF passed in would become CR
    // CR LF.
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

TEST(ZeltSqlStatementsTest, StatementRecordsReadInDocumentOrderWithAbsentAttributesEmpty)
{
    // The XML comment between the records must not be counted: the second record has to be found
    // at index 1.
    const TXMLZelt_sql_statements root = GetZelt_sql_statements(catalogText(QStringLiteral(
        "<record sql_id=\"rep62_1_v1\" description=\"shhhdin.dbf\"><statement><![CDATA[\nselect 1\n]]></statement></record>\n"
        "<!-- a comment is not a record -->\n"
        "<record sql_id=\"xml40_2\" sec_id=\"S1\"><statement><![CDATA[\nselect 2\n]]></statement></record>\n")));
    const TXMLTable_sqls records = root.Table_sqls();
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records.Item(0).Sql_id(), QStringLiteral("rep62_1_v1"));
    EXPECT_EQ(records.Item(0).Description(), QStringLiteral("shhhdin.dbf"));
    EXPECT_EQ(records.Item(0).Sec_id(), QString());
    EXPECT_EQ(records.Item(1).Sql_id(), QStringLiteral("xml40_2"));
    EXPECT_EQ(records.Item(1).Description(), QString());
    EXPECT_EQ(records.Item(1).Sec_id(), QStringLiteral("S1"));
    // Two records give the valid indexes 0 and 1, so an index equal to the count already raises.
    EXPECT_THROW(records.Item(2), EAssertionFailed);
}

TEST(ZeltSqlStatementsTest, StatementTextLosesOneLeadingAndOneTrailingLineFeedOnly)
{
    // The short cases show where the rule stops. A lone line feed is not removed at all, and two
    // of them leave one, where a cut at both ends would leave nothing. Blanks are not line feeds
    // and stay, even directly beside the feed that is removed.
    struct Case
    {
        const char* name;
        const char* cdata; // written into the resource with CRLF line ends
        const char* expected;
    } cases[] = {
        {"indented lines", "\nselect\n  a,\n    b\nfrom t\n", "select\n  a,\n    b\nfrom t"},
        {"blank first and last lines kept", "\n\nselect 1\n\n", "\nselect 1\n"},
        {"no line feeds", "select 1", "select 1"},
        {"leading blanks stay", "\n   select 1   \n", "   select 1   "},
        {"a lone line feed stays", "\n", "\n"},
        {"two line feeds leave one", "\n\n", "\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // The CRLF line ends of the document have to come back as single line feeds, since the
        // expected texts hold no carriage return.
        const TXMLZelt_sql_statements root = GetZelt_sql_statements(catalogText(
            QStringLiteral("<record sql_id=\"k\"><statement><![CDATA[%1]]></statement></record>\n").arg(QString::fromUtf8(c.cdata))));
        EXPECT_EQ(root.Table_sqls().Item(0).Statement(), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(ZeltSqlStatementsTest, CategoryRecordGivesItsAttributesColumnsFiltersAndRights)
{
    // The first record fills its attributes and child lists but leaves single attributes out of
    // some columns and filters. The second has only a name, a code and an empty statement, to show
    // the defaults.
    const TXMLZelt_sql_statements root = GetZelt_sql_statements(catalogText(
        QString(),
        QStringLiteral("<record name=\"Поручения\" code=\"kvbOrders\" parent_code=\"KVBDocFlow\" sort_order=\"-3\" "
                       "expandable=\"true\" tuneable=\"FALSE\">\n"
                       "  <statement><![CDATA[\nselect *\n  from d\n]]></statement>\n"
                       "  <columns><column field_name=\"reg_n\" column_name=\"Рег. № поручения\" orderby=\"10\"/>"
                       "<column field_name=\"doc_num\" column_name=\"Исходящий №\" sort_column=\"d.doc_num\"/></columns>\n"
                       "  <filters><filter filter_mnemonic=\"Order\" filter_field=\"oc.order_type_id\"/>"
                       "<filter filter_mnemonic=\"Status\"/></filters>\n"
                       "  <rights><user-group>Администраторы</user-group><user-group>Участники клиринга</user-group></rights>\n"
                       "</record>\n"
                       "<record name=\"Корень\" code=\"Root\"><statement/></record>\n")));
    const TXMLDoc_category_sqls categories = root.Doc_category_sqls();
    ASSERT_EQ(categories.Count(), 2);
    const TXMLDoc_category_sql c = categories.Item(0);
    EXPECT_EQ(c.Name(), QStringLiteral("Поручения"));
    EXPECT_EQ(c.Code(), QStringLiteral("kvbOrders"));
    EXPECT_EQ(c.Parent_code(), QStringLiteral("KVBDocFlow"));
    EXPECT_EQ(c.Sort_order(), -3);
    // The record writes "true" and "FALSE", so the capitals must be accepted as a boolean and not
    // raise as "yes" does in the next test.
    EXPECT_TRUE(c.Expandable());
    EXPECT_FALSE(c.Tuneable());
    EXPECT_EQ(c.Statement(), QStringLiteral("select *\n  from d"));
    ASSERT_EQ(c.Columns().Count(), 2);
    EXPECT_EQ(c.Columns().Item(0).Column_name(), QStringLiteral("Рег. № поручения"));
    EXPECT_EQ(c.Columns().Item(0).Orderby(), 10);
    EXPECT_EQ(c.Columns().Item(0).Sort_column(), QString());
    EXPECT_EQ(c.Columns().Item(1).Field_name(), QStringLiteral("doc_num"));
    EXPECT_EQ(c.Columns().Item(1).Sort_column(), QStringLiteral("d.doc_num"));
    // The second column has no orderby, and a missing number reads as 0; a caller can't tell it
    // from a written 0 by the value alone.
    EXPECT_EQ(c.Columns().Item(1).Orderby(), 0);
    ASSERT_EQ(c.Filters().Count(), 2);
    EXPECT_EQ(c.Filters().Item(0).Filter_field(), QStringLiteral("oc.order_type_id"));
    EXPECT_EQ(c.Filters().Item(1).Filter_mnemonic(), QStringLiteral("Status"));
    EXPECT_EQ(c.Filters().Item(1).Filter_field(), QString());
    ASSERT_EQ(c.Rights().Count(), 2);
    EXPECT_EQ(c.Rights().Item(1), QStringLiteral("Участники клиринга"));

    // A record without parent, order, flags or children reads as empty, 0 and false.
    const TXMLDoc_category_sql root2 = categories.Item(1);
    EXPECT_EQ(root2.Parent_code(), QString());
    EXPECT_EQ(root2.Sort_order(), 0);
    EXPECT_FALSE(root2.Expandable());
    EXPECT_EQ(root2.Columns().Count(), 0);
    EXPECT_EQ(root2.Filters().Count(), 0);
    EXPECT_EQ(root2.Rights().Count(), 0);
}

TEST(ZeltSqlStatementsTest, AttributeThatIsNoNumberOrBooleanRaises)
{
    // Parsing succeeds although both values are malformed: the conversion takes place when the
    // attribute is asked for, so the error comes from the accessor and not from the reader.
    const TXMLZelt_sql_statements root = GetZelt_sql_statements(catalogText(
        QString(), QStringLiteral("<record code=\"c\" sort_order=\"first\" tuneable=\"yes\"/>\n")));
    const TXMLDoc_category_sql c = root.Doc_category_sqls().Item(0);
    try {
        c.Sort_order();
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The message holds both the offending text and the attribute's name, so that a bad record
        // can be found in a long catalog.
        EXPECT_EQ(e.message(), QStringLiteral("'first' is not a valid integer value (атрибут sort_order)"));
    }
    EXPECT_THROW(c.Tuneable(), EConvertError);
}

TEST(ZeltSqlStatementsTest, TextThatIsNotWellFormedRaisesTheParsersError)
{
    struct Case
    {
        const char* name;
        QString text;
        // Only the beginning is compared, because the parser may add details such as a position
        // after it. The last case is well-formed XML, and its error is about the root element
        // instead.
        const char* messageStart;
    } cases[] = {
        {"unclosed element", QStringLiteral("<zelt_sql_statements><table_sqls></zelt_sql_statements>"), "Opening and ending tag mismatch"},
        {"empty text", QString(), "Document is empty"},
        {"other root", QStringLiteral("<xml-templates/>"), "В файле описаний нет корневого элемента <zelt_sql_statements>."},
    };
    for (const Case& c : cases) {
        try {
            GetZelt_sql_statements(c.text);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.messageStart))) << c.name << ": " << e.message().toStdString();
        }
    }
}

TEST(ZeltSqlStatementsTest, ACatalogWithADocumentTypeDeclarationIsRefusedBeforeItIsRead)
{
    // Catalogs come with updates too. Entities of an internal subset would
    // grow the text a thousandfold; a declaration of any kind is refused by
    // both catalog readers before it is read.
    QString entities = QStringLiteral("<!ENTITY e0 \"xxxxxxxxxx\">");
    // Every entity names the one before it twice, so the text doubles at each step: e0 has 10
    // characters, e1 20, e2 40, and e29 would have 10 * 2^29, about 5.4 billion. A reader that
    // expanded it before refusing would run out of time or memory here.
    for (int i = 1; i < 30; ++i)
        entities += QStringLiteral("<!ENTITY e%1 \"&e%2;&e%2;\">").arg(i).arg(i - 1);
    const QString head = QStringLiteral("<?xml version=\"1.0\"?>\n");
    struct Case
    {
        const char* what;
        QString declaration;
        int line;
    } cases[] = {
        {"an expanding internal subset", QStringLiteral("<!DOCTYPE x [") + entities + QStringLiteral("]>"), 2},
        {"an external identifier", QStringLiteral("<!DOCTYPE x SYSTEM \"/etc/passwd\">"), 2},
        {"a bare declaration", QStringLiteral("\n<!DOCTYPE x>"), 3},
    };
    // Both documents refer to e29, which only the first case declares. In the other two the
    // reference is undefined, and the expected error is still the one about the DOCTYPE, so the
    // refusal has to come before the content is looked at.
    const QString statements = QStringLiteral("<zelt_sql_statements><table_sqls><record sql_id=\"a\"><statement>&e29;"
                                              "</statement></record></table_sqls></zelt_sql_statements>");
    const QString templates = QStringLiteral("<xml-templates><xml-template template-name=\"&e29;\"/></xml-templates>");
    for (const Case& c : cases) {
        const QString expected =
            QStringLiteral("документ с объявлением типа документа (DOCTYPE) не принимается (строка %1)").arg(c.line);
        try {
            GetZelt_sql_statements(head + c.declaration + statements);
            ADD_FAILURE() << c.what << ": statements read";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), expected) << c.what;
        }
        // The template reader gets a try block of its own, so it is checked even when the
        // statement reader wrongly accepts the document.
        try {
            GetXmlTemplates(head + c.declaration + templates);
            ADD_FAILURE() << c.what << ": templates read";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), expected) << c.what;
        }
    }
    // Without the declaration the same catalog is read.
    const QString plain = QStringLiteral("<zelt_sql_statements><table_sqls><record sql_id=\"a\"><statement>"
                                         "select 1</statement></record></table_sqls></zelt_sql_statements>");
    EXPECT_EQ(GetZelt_sql_statements(head + plain).Table_sqls().Item(0).Statement(), QStringLiteral("select 1"));
}

TEST(ZeltSqlStatementsTest, DeclaredEncodingIsNotAppliedToTheDecodedText)
{
    // The Windows-1251 bytes are decoded before parsing; decoding them again as
    // the declaration says would turn the Cyrillic caption into other letters.
    const QByteArray bytes = UnicodeToAnsi(catalogText(QString(), QStringLiteral("<record name=\"Отчеты ЦБ РФ\" code=\"cbrReports\"/>\n")));
    const TXMLZelt_sql_statements root = GetZelt_sql_statements(AnsiToUnicode(bytes));
    EXPECT_EQ(root.Doc_category_sqls().Item(0).Name(), QStringLiteral("Отчеты ЦБ РФ"));
}

TEST(ZeltSqlStatementsTest, CollectionsAddAndInsertItemsAtTheirIndex)
{
    TXMLZelt_sql_statements root = GetZelt_sql_statements(catalogText(
        QStringLiteral("<record sql_id=\"a\"/>\n<record sql_id=\"c\"/>\n")));
    TXMLTable_sqls records = root.Table_sqls();
    // From a, c the calls give a, new, c, then a, new, c, new, and at last new, a, new, c, new.
    // The new records have no sql_id and so read as empty strings in the list below.
    records.Insert(1);
    records.Add();
    records.Insert(0);
    ASSERT_EQ(records.Count(), 5);
    const QStringList ids = {records.Item(0).Sql_id(), records.Item(1).Sql_id(), records.Item(2).Sql_id(),
                             records.Item(3).Sql_id(), records.Item(4).Sql_id()};
    EXPECT_EQ(ids, (QStringList{QString(), QStringLiteral("a"), QString(), QStringLiteral("c"), QString()}));
    // Index 6 lies beyond the five items. The refused call must leave the document as it was,
    // which the count of 5 read afterwards confirms.
    EXPECT_THROW(records.Insert(6), EAssertionFailed);
    // The document holds them in the same places: a new collection reads them so.
    const TXMLTable_sqls reread = root.Table_sqls();
    ASSERT_EQ(reread.Count(), 5);
    EXPECT_EQ(reread.Item(1).Sql_id(), QStringLiteral("a"));
    EXPECT_EQ(reread.Item(3).Sql_id(), QStringLiteral("c"));
}

TEST(ZeltSqlStatementsTest, ACollectionListsTheItemsAsTheDocumentHeldThemWhenItWasFirstAsked)
{
    TXMLZelt_sql_statements root = GetZelt_sql_statements(catalogText(
        QStringLiteral("<record sql_id=\"a\"/>\n<record sql_id=\"c\"/>\n")));
    const TXMLTable_sqls before = root.Table_sqls();
    // This count is needed for more than its value: asking for it makes the collection take its
    // list now. Without it, before would first be asked after the insert and would report three
    // items.
    ASSERT_EQ(before.Count(), 2);
    TXMLTable_sqls adding = root.Table_sqls();
    adding.Insert(1);
    // A collection sees its own insert, while one that was listed earlier from the same root does
    // not follow it.
    EXPECT_EQ(adding.Count(), 3);
    EXPECT_EQ(before.Count(), 2) << "listed before the insert";
    const TXMLTable_sqls after = root.Table_sqls();
    ASSERT_EQ(after.Count(), 3) << "listed after it";
    // The insert at index 1 moved c from 1 to 2 and left the new record without an id in its
    // place.
    EXPECT_EQ(after.Item(2).Sql_id(), QStringLiteral("c"));
    EXPECT_EQ(after.Item(1).Sql_id(), QString());
}

// The catalog the library carries.
class StatementResourceTest : public ::testing::Test
{
protected:
    // The resource is loaded and parsed anew on every call, so changes made through one result
    // can't reach another test.
    static TXMLZelt_sql_statements resource()
    {
        return GetZelt_sql_statements(AnsiToUnicode(LoadResourceBytes(QStringLiteral("catalogs/SQL_STATEMENT"))));
    }
};

TEST_F(StatementResourceTest, HoldsTheStatementRecordsWithDistinctKeysAndTheirDescriptions)
{
    // The root is a temporary that is gone after this line, so the collection has to keep the
    // document usable by itself.
    const TXMLTable_sqls records = resource().Table_sqls();
    // The statements, then the body copies and the exchange statements the
    // version steps store under their own ids.
    ASSERT_EQ(records.Count(), 254);
    // Fixed positions pin the order as well as the number: a record put in before one of these
    // shifts it and fails the check, even when the count has been adjusted.
    EXPECT_EQ(records.Item(0).Sql_id(), QStringLiteral("rep62_1_v1"));
    EXPECT_EQ(records.Item(217).Sql_id(), QStringLiteral("BOT_530_PR"));
    EXPECT_EQ(records.Item(237).Sql_id(), QStringLiteral("order90_cpy4"));
    QSet<QString> keys;
    QStringList described;
    for (int i = 0; i < records.Count(); ++i) {
        const TXMLTable_sql r = records.Item(i);
        // Ids are compared in lower case, so two that differ only in case count as the same key.
        EXPECT_FALSE(keys.contains(r.Sql_id().toLower())) << r.Sql_id().toStdString();
        keys.insert(r.Sql_id().toLower());
        // Sec_id() would be empty for a missing and for an empty attribute alike; HasAttribute
        // demands that it is not written at all.
        EXPECT_FALSE(r.HasAttribute("sec_id")) << r.Sql_id().toStdString();
        if (r.HasAttribute("description"))
            described << r.Sql_id() + QLatin1Char('=') + r.Description();
        // Every record has its statement: written, or the marker of a text to come.
        EXPECT_FALSE(r.StatementNode().Text().trimmed().isEmpty()) << r.Sql_id().toStdString();
    }
    // The size catches a description added or dropped anywhere, the four samples below a changed
    // value in those records.
    EXPECT_EQ(described.size(), 17);
    EXPECT_TRUE(described.contains(QStringLiteral("report97_v1+=swiftDB")));
    EXPECT_TRUE(described.contains(QStringLiteral("rpt_redempt=redempt.dbf")));
    EXPECT_TRUE(described.contains(QStringLiteral("rpt_enc_1=encumbrances")));
    EXPECT_TRUE(described.contains(QStringLiteral("rep62_6_v3=shhsecin.dbf")));
}

TEST_F(StatementResourceTest, HoldsTheCategoriesWithTheirFiltersAndRights)
{
    const TXMLDoc_category_sqls categories = resource().Doc_category_sqls();
    ASSERT_EQ(categories.Count(), 62);
    int filters = 0;
    QSet<QString> codes;
    const QStringList everyCategory = {QStringLiteral("Администраторы"), QStringLiteral("Все категории документов"),
                                       QStringLiteral("Все разрешения"), QStringLiteral("Контролеры")};
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql c = categories.Item(i);
        // Parents come before their children.
        if (!c.Parent_code().isEmpty()) {
            // The set holds only the codes passed so far, so a parent that comes later, is missing
            // or is spelt in another case fails here. The category's own code is added after the
            // check, which also rules out a category that is its own parent.
            EXPECT_TRUE(codes.contains(c.Parent_code())) << c.Code().toStdString();
        }
        codes.insert(c.Code());
        filters += c.Filters().Count();
        QStringList groups;
        for (int g = 0; g < c.Rights().Count(); ++g)
            groups << c.Rights().Item(g);
        // These four groups must come first and in this order; further groups may follow, as the
        // fifth one of CBRDocFlow does below. With fewer than four groups mid returns a shorter
        // list, which fails the comparison without reading past the end.
        EXPECT_EQ(groups.mid(0, 4), everyCategory) << c.Code().toStdString();
    }
    // The sum runs over the 62 categories, so a filter moved from one category to another isn't
    // noticed here.
    EXPECT_EQ(filters, 87);

    const TXMLDoc_category_sql cbr = categories.Item(59);
    EXPECT_EQ(cbr.Code(), QStringLiteral("CBRDocFlow"));
    EXPECT_EQ(cbr.Name(), QStringLiteral("Документооборот с ЦБ РФ"));
    EXPECT_EQ(cbr.Sort_order(), 40);
    EXPECT_EQ(cbr.Rights().Item(4), QStringLiteral("Дилеры"));
    const TXMLDoc_category_sql kvb = categories.Item(0);
    EXPECT_TRUE(kvb.Expandable());
    // The count is asserted before the items are read, because an index outside the list would
    // raise instead of reporting a plain mismatch.
    ASSERT_EQ(kvb.Columns().Count(), 4);
    EXPECT_EQ(kvb.Columns().Item(1).Column_name(), QStringLiteral("Дата регистрации"));
    EXPECT_EQ(kvb.Columns().Item(3).Sort_column(), QStringLiteral("d.description"));
}

} // namespace
