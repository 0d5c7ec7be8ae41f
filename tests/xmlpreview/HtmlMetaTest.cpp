// META tags of HTML print forms and received HTML documents read from files.

#include "PreviewTestSupport.h"

#include "core/text/CodePages.h"
#include "xml/HtmlMeta.h"

#include <gtest/gtest.h>

namespace {

// The tests write a small HTML document into a temporary directory and read it back by path, so
// the choice of encoding, the scan for META tags and the lookup by name are checked together. The
// first test runs a table of rows that pair the content of a head with the four margins expected
// from it; the others write one document for each encoding or kind of tag. All documents share one
// file name, so a test has to finish reading one before it writes the next.
struct TMarginCase
{
    const char* Name;
    const char* Head;
    // A margin the form gives no value for is expected as -1, which keeps it apart from a real 0.
    // Content that is not a number gives 0: "abc" as MARGINTOP yields 0, while an empty MARGINLEFT
    // yields -1.
    double Top, Bottom, Left, Right;
};

class HtmlMetaTest : public ::testing::Test
{
protected:
    // The fixed name means that a path returned earlier stands for whatever was written last.
    QString Write(const QByteArray& bytes) { return m_dir.write(QStringLiteral("form.html"), bytes); }
    TempDir m_dir;
};

TEST_F(HtmlMetaTest, MarginsFromTheMetaTagsTheFormGives)
{
    const TMarginCase cases[] = {
        {"only top, as an element with an end tag", "<META NAME=\"MARGINTOP\" CONTENT=\"0.2\"></META>", 0.2, -1, -1,
         -1},
        {"all four", "<meta name=MARGINTOP content=0.1><meta name=MARGINBOTTOM content=0.3>"
                     "<meta name=MARGINLEFT content=0.4><meta name=MARGINRIGHT content=0.6>",
         0.1, 0.3, 0.4, 0.6},
        {"comma as decimal separator", "<meta name=\"marginleft\" content=\"0,5\">", -1, -1, 0.5, -1},
        {"dot as decimal separator", "<meta name=\"marginleft\" content=\"0.5\">", -1, -1, 0.5, -1},
        {"no number gives 0, empty gives -1", "<meta name=MARGINTOP content=abc><meta name=MARGINLEFT content=\"\">",
         0, -1, -1, -1},
        {"no META at all", "<title>x</title>", -1, -1, -1, -1},
    };
    for (const TMarginCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Write(QByteArray("<html><head>") + c.Head + "</head><body>x</body></html>");
        const THtmlMargins m = ReadHtmlMargins(file);
        EXPECT_DOUBLE_EQ(m.Top, c.Top);
        EXPECT_DOUBLE_EQ(m.Bottom, c.Bottom);
        EXPECT_DOUBLE_EQ(m.Left, c.Left);
        EXPECT_DOUBLE_EQ(m.Right, c.Right);
    }
}

TEST_F(HtmlMetaTest, TableKeepsEveryTagInOrderUpperCasedAndLookupsIgnoreCase)
{
    // One document holds the odd cases together: a tag with http-equiv but no name, a tag broken
    // across lines, a name given twice, and percent signs that start no valid escape.
    const QString file = Write(
        "<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
        "<meta name=\"orientation\" content=\"landscape\">\r\n<META\r\nNAME=\"Doc_Num\"\r\nCONTENT=\"A+B%2F7\">"
        "<meta name=\"KVB_DOCTYPE\" content=\"notice_recept\"><meta name=\"ORIENTATION\" content=\"PORTRAIT\">"
        "<meta name=\"PCT\" content=\"100%\"><meta name=\"PCT2\" content=\"5%G0%4\">"
        "</head><body>landscape</body></html>");
    // Entries have the form NAME=VALUE, so the tag without a name starts with "=". In "5%G0%4"
    // neither %G0 nor the cut-off %4 is a hexadecimal pair, so both stay as they are, like the
    // lone % of "100%".
    QStringList table;
    ReadHtmlMetaTags(file, table);
    // "<META" followed by a line break is no tag; the items of the others split at blanks outside quotes.
    EXPECT_EQ(table, QStringList({QStringLiteral("=TEXT/HTML; CHARSET=WINDOWS-1251"),
                                  QStringLiteral("ORIENTATION=LANDSCAPE"), QStringLiteral("KVB_DOCTYPE=NOTICE_RECEPT"),
                                  QStringLiteral("ORIENTATION=PORTRAIT"), QStringLiteral("PCT=100%"),
                                  QStringLiteral("PCT2=5%G0%4")}));
    EXPECT_EQ(ReadHtmlOrientation(file), QStringLiteral("LANDSCAPE")); // the first of two wins
    EXPECT_EQ(ReadHtmlDocType(file), QStringLiteral("NOTICE_RECEPT"));
    EXPECT_EQ(ReadHtmlMetaValue(file, QStringLiteral("kvb_doctype")), QStringLiteral("NOTICE_RECEPT"));
    // The tag without a name is in the table, but no lookup finds it.
    EXPECT_EQ(ReadHtmlMetaValue(file, QString()), QString());
    EXPECT_EQ(ReadHtmlMetaValue(file, QStringLiteral("MISSING")), QString());
}

TEST_F(HtmlMetaTest, ItemsAreUrlDecodedAndOtherLettersKeepTheirCase)
{
    const QByteArray head = "<meta name=\"DOC_NUM\" content=\"A+B%2F7\" ><meta name=DOC_STATE content=\"";
    const QString file = Write(head + UnicodeToAnsi(QStringLiteral("Исполнен state")) + "\">");
    // Decoding turns "+" into a blank and %2F into "/", so "A+B%2F7" becomes "A B/7".
    EXPECT_EQ(ReadHtmlMetaValue(file, QStringLiteral("DOC_NUM")), QStringLiteral("A B/7"));
    // Read as Windows-1251 without a byte-order mark; only ASCII letters are upper-cased.
    EXPECT_EQ(ReadHtmlMetaValue(file, QStringLiteral("DOC_STATE")), QStringLiteral("Исполнен STATE"));
}

TEST_F(HtmlMetaTest, ByteOrderMarkSelectsTheEncoding)
{
    // The last escape of the mark ends only because "<" is not a hexadecimal digit; a letter from
    // a to f placed there would be read as part of it.
    const QString utf8 = Write("\xEF\xBB\xBF<meta name=\"DOC_STATE\" content=\"" + QStringLiteral("Отказ").toUtf8()
                               + "\">");
    EXPECT_EQ(ReadHtmlMetaValue(utf8, QStringLiteral("DOC_STATE")), QStringLiteral("Отказ"));
    QString text = QStringLiteral("<meta name=\"ORIENTATION\" content=\"Landscape\">");
    QByteArray utf16("\xFF\xFE", 2);
    // size() counts 16-bit units, hence the doubling to bytes. utf16() gives them in the machine's
    // byte order, which agrees with the mark FF FE on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(ReadHtmlOrientation(Write(utf16)), QStringLiteral("LANDSCAPE"));
}

TEST_F(HtmlMetaTest, FileWithoutMetaGivesAnEmptyTableAndAMissingFileRaises)
{
    const QString file = Write("<html><body>Нет тегов</body></html>");
    // The entry put in beforehand shows that the reader empties the caller's list even when it
    // finds no tag.
    QStringList table{QStringLiteral("stale")};
    ReadHtmlMetaTags(file, table);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(ReadHtmlOrientation(file), QString());
    EXPECT_ANY_THROW(ReadHtmlMetaTags(m_dir.file(QStringLiteral("missing.html")), table));
}

} // namespace
