/*
 * Checks that an order report survives the trip through its Windows-1251 XML file and that
 * unreadable files are refused with an exception. The tests save a report or write raw bytes to
 * toreport.xml in the fixture's temporary folder, load that file and compare paths, statuses and
 * times. The raw bytes are examined besides the loaded values, since matching mistakes in saving
 * and loading would cancel out in a round trip. Each test gets a new fixture object and so an
 * empty folder.
 */
#include "exchange/autoie/OrderReport.h"

#include "core/Exceptions.h"
#include "documents/codes/ZeltUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Compared for full equality with the exception's message, so it has to stay spelled exactly as
// the program spells it.
const QString FormatText = QStringLiteral("XML версия документа имеет неизвестный фомат!");

class OrderReportTest : public ::testing::Test
{
protected:
    QString Write(const QByteArray& bytes)
    {
        const QString name = dir.filePath(QStringLiteral("toreport.xml"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes reach the disk when the local QFile is destroyed on return, so the caller can
        // load the file at once.
        file.write(bytes);
        return name;
    }
    QByteArray Read(const QString& name)
    {
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QTemporaryDir dir;
};

TEST_F(OrderReportTest, TwoSectionsAreWrittenInOrderAndReadBack)
{
    TOrderReport report;
    const QDateTime first(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The file holds whole seconds. The 900 ms are cut off, not rounded: 23:59:58.900 is written
    // and read back as 23:59:58.
    const QDateTime second(QDate(2026, 12, 31), QTime(23, 59, 58, 900));
    report.Reports().Add(QStringLiteral("/root/REPORTS/отчёт 1.dbf"), TDocStatus::dsSend, first);
    report.Reports().Add(QStringLiteral("/root/REPORTS/2.xml"), TDocStatus::dsExecute, second);
    const QString name = dir.filePath(QStringLiteral("toreport.xml"));
    report.SaveToXmlFile(name);

    const QByteArray bytes = Read(name);
    EXPECT_TRUE(bytes.toLower().contains("encoding=\"windows-1251\"")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("DOCTYPE"));
    // Windows-1251 "ё" is one byte 0xB8.
    EXPECT_TRUE(bytes.contains("\xEE\xF2\xF7\xB8\xF2 1.dbf"));
    // Pins the order of the elements in a section: status, then time, then path.
    const QByteArray expectedFirst = "<REPORT><ORDER_STATUS>" + DocStatusToCode(TDocStatus::dsSend).toLatin1()
                                     + "</ORDER_STATUS><PROCESSING_TIME>2026-03-04 05:06:07</PROCESSING_TIME><PATH>";
    EXPECT_TRUE(bytes.contains(expectedFirst)) << bytes.constData();
    // A missing second time would give index -1 and fail this check too, because the first section
    // is already known to be present.
    EXPECT_LT(bytes.indexOf(expectedFirst), bytes.indexOf("2026-12-31 23:59:58"));
    EXPECT_EQ(bytes.count("<REPORT>"), 2);

    const auto loaded = TOrderReport::LoadFromXmlFile(name);
    ASSERT_EQ(loaded->Reports().Count(), 2);
    const TReportSection& b = loaded->Reports().Items(1);
    EXPECT_EQ(b.Path, QStringLiteral("/root/REPORTS/2.xml"));
    EXPECT_EQ(b.OrderStatus, TDocStatus::dsExecute);
    EXPECT_EQ(b.ProcessingTime, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(loaded->Reports().Items(0).Path, QStringLiteral("/root/REPORTS/отчёт 1.dbf"));

    // Load then save writes the same file again.
    loaded->SaveToXmlFile(name);
    EXPECT_EQ(Read(name), bytes);
}

TEST_F(OrderReportTest, EmptyNoteHasAnEmptyRoot)
{
    const QString name = dir.filePath(QStringLiteral("toreport.xml"));
    TOrderReport().SaveToXmlFile(name);
    EXPECT_TRUE(Read(name).contains("<ORDER_INFO/>")) << Read(name).constData();
    EXPECT_EQ(TOrderReport::LoadFromXmlFile(name)->Reports().Count(), 0);
}

TEST_F(OrderReportTest, UnknownStatusAndDeeperReportsAreRead)
{
    // The first REPORT lies one level deeper, inside GROUP, and has a status code that is not
    // known. The second has neither status nor path. Both must be found, in document order, with
    // dsUnknown as their status.
    const QString name = Write("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                               "<ORDER_INFO><GROUP><REPORT><ORDER_STATUS>NOSUCH</ORDER_STATUS>"
                               "<PROCESSING_TIME>2026-01-02 03:04:05</PROCESSING_TIME><PATH>a</PATH></REPORT></GROUP>"
                               "<REPORT><PROCESSING_TIME>2026-01-02 03:04:06</PROCESSING_TIME></REPORT></ORDER_INFO>");
    const auto report = TOrderReport::LoadFromXmlFile(name);
    ASSERT_EQ(report->Reports().Count(), 2);
    EXPECT_EQ(report->Reports().Items(0).OrderStatus, TDocStatus::dsUnknown);
    EXPECT_EQ(report->Reports().Items(0).Path, QStringLiteral("a"));
    EXPECT_EQ(report->Reports().Items(1).Path, QString());
    EXPECT_EQ(report->Reports().Items(1).OrderStatus, TDocStatus::dsUnknown);
}

TEST_F(OrderReportTest, UnreadableNotesRaise)
{
    struct Case
    {
        const char* what;
        QByteArray text;
        // True when the message must be exactly FormatText, false when the failure must be told
        // with some other text.
        bool formatText;
    };
    const Case cases[] = {
        {"root in lower case", "<order_info><REPORT><PROCESSING_TIME>2026-01-02 03:04:05</PROCESSING_TIME>"
                               "</REPORT></order_info>",
         true},
        {"not XML", "<ORDER_INFO><REPORT>", true},
        {"empty file", "", true},
        {"time that is no date",
         "<ORDER_INFO><REPORT><PATH>a</PATH><PROCESSING_TIME>вчера</PROCESSING_TIME></REPORT></ORDER_INFO>", false},
        {"good section then a bad time",
         "<ORDER_INFO><REPORT><PROCESSING_TIME>2026-01-02 03:04:05</PROCESSING_TIME></REPORT>"
         "<REPORT><PROCESSING_TIME>2026-13-02 03:04:05</PROCESSING_TIME></REPORT></ORDER_INFO>",
         false},
    };
    // Write truncates, so each case replaces the file of the one before. In the last case month 13
    // spoils the second section, and the valid first section does not rescue the load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = Write(c.text);
        try {
            TOrderReport::LoadFromXmlFile(name);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            if (c.formatText)
                EXPECT_EQ(e.message(), FormatText);
            else
                EXPECT_NE(e.message(), FormatText);
        }
    }
}

} // namespace
