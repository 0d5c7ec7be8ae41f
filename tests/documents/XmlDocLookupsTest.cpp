/*
 * Checks how a document's date and number are found in its XML by GetDocDateFromXML and
 * GetDocNumFromXML. Both take a loaded helper, a start node (null for the whole document) and an
 * output variable, and return whether a value was found. The tables feed small documents that
 * offer several candidate places at once, so each row fixes which place wins. Further tests cover
 * a start node below the root and a date that cannot be converted.
 */
#include "documents/lookups/XmlDocLookups.h"

#include "xml/XMLDocHelper.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

namespace {

struct XmlDateCase
{
    const char* name;
    const char* xml;
    QDateTime expected; // invalid: no date found
};

const QDateTime kNoDate;

QDateTime At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

TEST(XmlDocLookups, TheDateComesFromTheFirstPlaceTheDocumentHas)
{
    // Rows mostly hold two candidates, often with the loser written first, so document order
    // cannot explain the result. In the first row the header's 2024-02-02 comes earlier in the
    // text, yet DOC_DATE's 2024-01-01 is expected. DOC_DATE is found at any depth, while a header
    // nested under another element gives no msgDate.
    const XmlDateCase cases[] = {
        {"DOC_DATE before the header",
         "<ORDER><header><doc_date><Dt>2024-02-02</Dt></doc_date></header><DOC_DATE>2024-01-01</DOC_DATE></ORDER>",
         At(2024, 1, 1)},
        {"DOC_DATE deeper down", "<ORDER><BODY><DOC_DATE>2024-01-05</DOC_DATE></BODY></ORDER>", At(2024, 1, 5)},
        {"Dt before DtTm",
         "<D><header><doc_date><DtTm>2024-03-03 10:11:12</DtTm><Dt>2024-02-02</Dt></doc_date></header></D>",
         At(2024, 2, 2)},
        {"DtTm with its time", "<D><header><doc_date><DtTm>2024-03-03 10:11:12</DtTm></doc_date></header></D>",
         At(2024, 3, 3, 10, 11, 12)},
        {"date before datetime",
         "<D><header><doc_date><datetime>2024-05-05 01:02:03</datetime><date>2024-04-04</date></doc_date></header></D>",
         At(2024, 4, 4)},
        {"datetime", "<D><header><doc_date><datetime>2024-05-05 01:02:03</datetime></doc_date></header></D>",
         At(2024, 5, 5, 1, 2, 3)},
        {"doc_date itself", "<D><header><doc_date>2024-06-06</doc_date><msgDate>2024-07-07</msgDate></header></D>",
         At(2024, 6, 6)},
        {"msgDate", "<D><header><msgDate>2024-07-07</msgDate></header><AppHdr><CreDt>2024-08-08T00:00:00Z</CreDt>"
                    "</AppHdr></D>",
         At(2024, 7, 7)},
        {"msgDate only among the children", "<D><x><header><msgDate>2024-07-07</msgDate></header></x></D>", kNoDate},
        {"AppHdr/CreDt with a zone", "<Envelope><AppHdr><CreDt>2024-08-08T12:30:00+03:00</CreDt></AppHdr></Envelope>",
         QDateTime(QDate(2024, 8, 8), QTime(12, 30), Qt::OffsetFromUTC, 3 * 3600).toLocalTime()},
        {"none", "<D><header><doc_num>1</doc_num></header></D>", kNoDate},
    };
    for (const XmlDateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TXMLDocHelper xml;
        xml.LoadFromString(QString::fromUtf8(c.xml));
        // Starts invalid, so a row with no date also proves that the call left the variable
        // invalid.
        QDateTime date;
        EXPECT_EQ(GetDocDateFromXML(xml, nullptr, date), c.expected.isValid());
        EXPECT_EQ(date, c.expected);
    }
}

TEST(XmlDocLookups, PathsAreTakenBelowTheGivenNode)
{
    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<Pack><Doc><DOC_DATE>2024-01-01</DOC_DATE><DOC_NUM>A-1</DOC_NUM></Doc>"
                                      "<Other><DOC_NUM>B-2</DOC_NUM></Other></Pack>"));
    xmlNodePtr other = xml.NodeByName(nullptr, QStringLiteral("Other"));
    QDateTime date;
    QString num;
    // The sibling Doc has a DOC_DATE, so a search that ignored the start node would return true
    // here.
    EXPECT_FALSE(GetDocDateFromXML(xml, other, date));
    EXPECT_TRUE(GetDocNumFromXML(xml, other, num));
    EXPECT_EQ(num, QStringLiteral("B-2"));
}

TEST(XmlDocLookups, ADateThatIsNoDateIsRefused)
{
    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<D><DOC_DATE>01.02.2024</DOC_DATE></D>"));
    QDateTime date;
    // Only the exception type matters; its wording is not pinned. Day-first text must raise an
    // error instead of counting as no date found.
    EXPECT_NE(ErrorOf<EConvertError>([&] { GetDocDateFromXML(xml, nullptr, date); }), QStringLiteral("(no error)"));
}

struct XmlNumberCase
{
    const char* xml;
    // An empty string differs from nullptr: an empty DOC_NUM element counts as found and yields an
    // empty number.
    const char* expected; // nullptr: none found
};

TEST(XmlDocLookups, TheNumberComesFromTheFirstPlaceTheDocumentHas)
{
    const XmlNumberCase cases[] = {
        {"<D><header><doc_num>H-1</doc_num></header><DOC_NUM>D-1</DOC_NUM></D>", "D-1"},
        {"<D><header><msgId>M-1</msgId><doc_num>H-1</doc_num></header></D>", "H-1"},
        {"<D><header><msgId>M-1</msgId></header><AppHdr><BizMsgIdr>B-1</BizMsgIdr></AppHdr></D>", "M-1"},
        {"<Envelope><AppHdr><BizMsgIdr>B-1</BizMsgIdr></AppHdr></Envelope>", "B-1"},
        {"<D><x><AppHdr><BizMsgIdr>B-1</BizMsgIdr></AppHdr></x></D>", nullptr},
        {"<D><DOC_NUM></DOC_NUM></D>", ""},
    };
    for (const XmlNumberCase& c : cases) {
        SCOPED_TRACE(c.xml);
        TXMLDocHelper xml;
        xml.LoadFromString(QString::fromUtf8(c.xml));
        // The marker text shows whether the output was written: it must survive when nothing is
        // found and be replaced by an empty string for an empty DOC_NUM.
        QString num = QStringLiteral("(untouched)");
        EXPECT_EQ(GetDocNumFromXML(xml, nullptr, num), c.expected != nullptr);
        EXPECT_EQ(num, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("(untouched)"));
    }
}

} // namespace
