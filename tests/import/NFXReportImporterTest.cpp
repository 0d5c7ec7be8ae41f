// The depository's NFX reports received through the receive run: NFX35 and
// NFX36 only, stored as reports without an order, earlier copies of the same
// type archived, the report date in either of its two written forms.
#include "XmlReportFixtures.h"

#include "import/NFXReportImporter.h"

namespace {

// An empty text is a valid answer, meaning no date, and gives an invalid QDate without an
// exception. Other text either fits one of the two forms, with blanks around it allowed, or
// throws.
TEST(NFXReportDate, ReadsTheTwoWrittenFormsAndRefusesOthers)
{
    EXPECT_EQ(TNFXReportImporter::ReportDate(QStringLiteral("2024-05-17")), QDate(2024, 5, 17));
    EXPECT_EQ(TNFXReportImporter::ReportDate(QStringLiteral(" 17.05.2024 ")), QDate(2024, 5, 17));
    EXPECT_FALSE(TNFXReportImporter::ReportDate(QString()).isValid());
    // 2024-02-30 has the right form but is no day of the calendar, 17.05.24 has a short year, and
    // the one with a time is longer than the form; none may be taken in part.
    for (const char* text : {"17/05/2024", "2024-02-30", "17.05.24", "2024-05-17T10:00:00", "вчера"}) {
        try {
            TNFXReportImporter::ReportDate(QString::fromUtf8(text));
            ADD_FAILURE() << text << " was taken as a date";
        } catch (const Exception& e) {
            // The refused text must be in the message, since that message is what the log shows
            // when a receive run fails.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(text))) << e.message().toStdString();
        }
    }
}

// Sends reports through a whole receive run and reads back what was stored. The log is replaced by
// each call, so ReceiveLog() speaks of the latest run only.
class NFXReports : public XmlReportTest
{
protected:
    void ReceiveReport(const QByteArray& repxml) { log = ReceiveArchive(ReportPackage(repxml)); }
    const QString& ReceiveLog() const { return log; }
    // Picks by number and type and gives one line per report, oldest first. concat_ws drops nulls,
    // so the nullable columns become '-' and the parts keep their places. The number and type are
    // pasted into the statement, so they may hold no apostrophe.
    QString Stored(const QString& number, const QString& type)
    {
        return Column(QStringLiteral(
                          "select concat_ws('|', d.doc_type, d.doc_status, d.keep_status, d.doc_read, "
                          "coalesce(to_char(d.doc_date, 'YYYY-MM-DD HH24:MI:SS'), '-'), coalesce(r.order_t_id, '-'), "
                          "coalesce(r.order_doc_id::text, '-'), coalesce(r.report_id::text, '-'), r.maker_code, "
                          "r.reciv_code) from documents d join reports r on r.doc_id = d.doc_id where d.doc_num = '%1' "
                          "and r.out_form = '%2' order by d.doc_id")
                          .arg(number, type));
    }

    QString log;
};

// The two reports use the two date forms and end alike: 18.05.2024 is stored as 2024-05-18 at
// midnight. The three dashes after the date are the order type, the order document and the report
// id, none of which is filled.
TEST_F(NFXReports, BothTypesAreStoredAsReportsWithoutAnOrder)
{
    ReceiveReport(NfxReport(QStringLiteral("NFX35"), QStringLiteral("35-1"), QStringLiteral("2024-05-17")));
    ReceiveReport(NfxReport(QStringLiteral("NFX36"), QStringLiteral("36-1"), QStringLiteral("18.05.2024")));

    EXPECT_EQ(Stored(QStringLiteral("35-1"), QStringLiteral("NFX35")),
              QStringLiteral("REPORT|RCVD|WORK|N|2024-05-17 00:00:00|-|-|-|NDC000000000|MC0000000000"))
        << ReceiveLog().toStdString();
    EXPECT_EQ(Stored(QStringLiteral("36-1"), QStringLiteral("NFX36")),
              QStringLiteral("REPORT|RCVD|WORK|N|2024-05-18 00:00:00|-|-|-|NDC000000000|MC0000000000"));
    EXPECT_TRUE(ReceiveLog().contains(QStringLiteral("Сообщение в XML формате"))) << ReceiveLog().toStdString();
    EXPECT_FALSE(ReceiveLog().contains(QStringLiteral("Неизвестный документ"))) << ReceiveLog().toStdString();
}

// The type is compared exactly, so even nfx35 is left to the unknown documents and writes no
// report.
TEST_F(NFXReports, OtherTypesAndTheTypeInLowerCaseAreNotNFXReports)
{
    for (const char* type : {"nfx35", "NFX37", ""}) {
        SCOPED_TRACE(type);
        // Counted anew for each type, so the check does not depend on what the earlier rounds
        // left.
        const int before = Scalar(QStringLiteral("select count(*) from reports")).toInt();

        ReceiveReport(NfxReport(QLatin1String(type), QStringLiteral("X-1"), QStringLiteral("2024-05-17")));

        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from reports")).toInt(), before);
        EXPECT_TRUE(ReceiveLog().contains(QStringLiteral("Неизвестный документ"))) << ReceiveLog().toStdString();
    }
}

// A report is the same one when number, type and sender agree; the date does not count. The first
// three messages share the number 77 but differ in type or sender, and only the fourth repeats the
// first.
TEST_F(NFXReports, ACopyArchivesTheEarlierReportOfTheSameTypeOnly)
{
    ReceiveReport(NfxReport(QStringLiteral("NFX35"), QStringLiteral("77"), QStringLiteral("2024-05-17")));
    ReceiveReport(NfxReport(QStringLiteral("NFX36"), QStringLiteral("77"), QStringLiteral("2024-05-17")));
    ReceiveReport(NfxReport(QStringLiteral("NFX35"), QStringLiteral("77"), QStringLiteral("2024-05-17"),
                            QStringLiteral("OTHER0000000")));

    const auto keeps = [this](const QString& type) {
        return Column(QStringLiteral("select d.keep_status from documents d join reports r on r.doc_id = d.doc_id "
                                     "where d.doc_num = '77' and r.out_form = '%1' order by d.doc_id")
                          .arg(type));
    };
    // Neither the other type nor another sender is the same report.
    EXPECT_EQ(keeps(QStringLiteral("NFX35")), QStringLiteral("WORK,WORK"));
    EXPECT_EQ(keeps(QStringLiteral("NFX36")), QStringLiteral("WORK"));

    // Same number, type and default sender as the first message, with a later date. The first one
    // goes to the archive and the other two NFX35 rows stay at work, giving ARCHIVE,WORK,WORK by
    // ascending id.
    ReceiveReport(NfxReport(QStringLiteral("NFX35"), QStringLiteral("77"), QStringLiteral("2024-05-19")));

    EXPECT_EQ(keeps(QStringLiteral("NFX35")), QStringLiteral("ARCHIVE,WORK,WORK"));
    EXPECT_EQ(keeps(QStringLiteral("NFX36")), QStringLiteral("WORK"));
    // The order alone would not say whose report was archived, so the sender is checked as well:
    // the one from OTHER0000000 must not be touched.
    EXPECT_EQ(Column(QStringLiteral("select r.maker_code from documents d join reports r on r.doc_id = d.doc_id "
                                    "where d.doc_num = '77' and r.out_form = 'NFX35' and d.keep_status = 'ARCHIVE'")),
              QStringLiteral("NDC000000000"));
}

// A missing date is no error, unlike a malformed one: the report is stored with a null date, shown
// as the first dash.
TEST_F(NFXReports, AReportWithoutDateHasNone)
{
    ReceiveReport(NfxReport(QStringLiteral("NFX35"), QStringLiteral("ND-1"), QString()));

    EXPECT_EQ(Stored(QStringLiteral("ND-1"), QStringLiteral("NFX35")),
              QStringLiteral("REPORT|RCVD|WORK|N|-|-|-|-|NDC000000000|MC0000000000"))
        << ReceiveLog().toStdString();
}

// The exception from the date has to undo the message as a whole: no document, no report and no
// processing mark remain, while the journal entry of the run does.
TEST_F(NFXReports, ADateOfNeitherFormFailsTheMessageAndLeavesNothing)
{
    ReceiveReport(NfxReport(QStringLiteral("NFX35"), QStringLiteral("BD-1"), QStringLiteral("17/05/2024")));

    EXPECT_TRUE(ReceiveLog().contains(QStringLiteral("17/05/2024"))) << ReceiveLog().toStdString();
    // The journal keeps the run as failed, with its log.
    EXPECT_EQ(Column(QStringLiteral("select success || '|' || (log_file_id is not null) from imports order by "
                                    "import_id desc limit 1")),
              QStringLiteral("N|true"));
    EXPECT_TRUE(receiver.marks.isEmpty()) << "the message is not taken as processed";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents where doc_num = 'BD-1'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from reports")).toInt(), 0);
}

} // namespace
