// XML report packages: which packages the XML report importers take, and the
// common step that stores an ISO 20022 message as a received report.

#include "XmlReportTestSupport.h"

#include "import/ISOReportImporters.h"
#include "import/XmlReportCache.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"

#include <QTimeZone>

namespace {

class XmlReportRecognition : public XmlReportTest
{
};

// A verification report: its importer stores nothing beyond the common step
// when no request is named.
QByteArray VerificationReport(const TIsoHeader& header)
{
    return IsoReportXml(header, QStringLiteral("<IdVrfctnRpt><Rpt><Rsn><Prtry>R01</Prtry></Rsn></Rpt></IdVrfctnRpt>"));
}

TEST_F(XmlReportRecognition, OnlyOneArchiveWithAWellFormedReportIsTaken)
{
    const QByteArray report = VerificationReport(TIsoHeader());
    // The files are functions so that a package is written when its turn comes. A null in chosen
    // means that this importer must decline and nothing is claimed about which other one is
    // picked. The last case cuts five bytes off the end of the report, which breaks its closing
    // tag and sends the package to TUnknDocImporter.
    const struct {
        const char* what;
        std::function<QStringList()> files;
        const char* chosen;
    } cases[] = {
        {"the report archived", [&] { return QStringList{ReportPackage(report, QStringLiteral("a.zip"))}; },
         "TIdentVerifReportImporter"},
        {"the entry in capitals",
         [&] { return QStringList{ZipPackage({{QStringLiteral("REPXML.XML"), report}}, QStringLiteral("b.ZIP"))}; },
         "TIdentVerifReportImporter"},
        {"two files",
         [&] {
             return QStringList{ReportPackage(report, QStringLiteral("c.zip")),
                                Received(QStringLiteral("readme.txt"), "x")};
         },
         nullptr},
        {"the report not packed", [&] { return QStringList{Received(QStringLiteral("repxml.xml"), report)}; }, nullptr},
        {"another entry only",
         [&] { return QStringList{ZipPackage({{QStringLiteral("report.xml"), report}}, QStringLiteral("d.zip"))}; },
         nullptr},
        {"not well-formed",
         [&] { return QStringList{ReportPackage(report.left(report.size() - 5), QStringLiteral("e.zip"))}; },
         "TUnknDocImporter"},
    };
    for (const auto& c : cases) {
        TFileList files;
        for (const QString& path : c.files())
            files.Add(path);
        TIdentVerifReportImporter importer;
        // The null test has to come first, before chosen is compared as a string. Acceptance is
        // expected exactly where chosen names this importer.
        EXPECT_EQ(importer.ItsMyDocs(files), c.chosen && QLatin1String(c.chosen) == QLatin1String("TIdentVerifReportImporter"))
            << c.what;
        if (c.chosen) {
            EXPECT_EQ(ChosenImporter(files), QLatin1String(c.chosen)) << c.what;
        }
    }
}

TEST_F(XmlReportRecognition, AReportThatDoesNotParseIsDeclinedByEveryXmlImporter)
{
    TFileList files;
    // The form code AC024 is readable, but Message is never closed. The package therefore has to
    // be declined for not parsing, not for an unknown form.
    files.Add(ReportPackage("<Message><AppHdr><BizSvc>AC024</BizSvc></AppHdr>"));
    for (const TImporterRow& row : ImporterTable()) {
        // Some rows of the table may have no factory, and there is nothing to ask in them.
        if (!row.Make)
            continue;
        const std::unique_ptr<TDocImporter> importer = row.Make();
        // Picking importers by base class, not by name, means that an XML report importer added to
        // the table later is covered without changing this test.
        if (dynamic_cast<TXMLReportImporter*>(importer.get())) {
            EXPECT_FALSE(importer->ItsMyDocs(files)) << row.ClassName.toStdString();
        }
    }
}

TEST_F(XmlReportRecognition, TheCacheParsesAReportOnceAndACleanedCacheFreesNothingInUse)
{
    const QString archive = ReportPackage(VerificationReport(TIsoHeader()));
    TIdentVerifReportImporter first;
    TMSCLMImporter second;
    const std::shared_ptr<TXMLDocHelper> loaded = first.LoadCachedReport(archive);
    ASSERT_NE(loaded, nullptr);
    // The two importers are of different classes, so an equal pointer shows that the cache is
    // shared between them and not held by one importer.
    EXPECT_EQ(second.LoadCachedReport(archive), loaded) << "the next importer asked takes the parsed report";
    // Clearing drops just the cache's own reference. The shared pointer held here keeps the parsed
    // report alive, so reading from it next must still work.
    XmlReportCache::Clear();
    EXPECT_EQ(ReadNodeText(*loaded, QStringLiteral("AppHdr\\BizSvc")), QStringLiteral("AC024"));
    const std::shared_ptr<TXMLDocHelper> again = second.LoadCachedReport(archive);
    ASSERT_NE(again, nullptr);
    // Because the old report is still held, its address cannot have been reused; a different
    // pointer really means that the archive was parsed again.
    EXPECT_NE(again, loaded);

    // the registry empties the cache between packages, whose reports share the extraction path
    XmlReportCache::Clear();
    EXPECT_EQ(first.LoadCachedReport(ReportPackage("<Message><AppHdr>", QStringLiteral("broken.zip"))), nullptr);
    EXPECT_TRUE(XmlReportCache::IsEmpty()) << "a report that does not load is not kept";

    // a report without a form code is no ISO message
    XmlReportCache::Clear();
    // This report is well-formed and loads, so the refusal can come only from the missing form
    // code.
    TIsoHeader noForm;
    noForm.form = QString();
    TFileList files;
    files.Add(ReportPackage(VerificationReport(noForm), QStringLiteral("noform.zip")));
    EXPECT_FALSE(first.ItsMyDocs(files));
    // The cache outlives the importers, so it is emptied before other tests run.
    XmlReportCache::Clear();
}

TEST(XmlReportItems, DelimitedItemsAreSplitAtTheDelimiterOnly)
{
    // Items count from 0, and a maxLength of 0 sets no limit: item 3 of the first text is
    // "Кратко", which a limit of 3 cuts to "Кра". Two delimiters in a row enclose an empty item,
    // an index past the end also gives an empty one, and a space does not split.
    const struct {
        const char* text;
        int index;
        int maxLength;
        char delimiter;
        const char* item;
    } cases[] = {
        {"Акция#RU000#Код 1#Кратко", 2, 0, '#', "Код 1"},
        {"Акция#RU000#Код 1#Кратко", 3, 3, '#', "Кра"},
        {"a b/c", 0, 0, '/', "a b"},
        {"a//c", 1, 0, '/', ""},
        {"a/b", 2, 0, '/', ""},
        {"", 0, 5, '/', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TISOReportImporter::GetDelimitedItem(QString::fromUtf8(c.text), c.index, c.maxLength,
                                                       QLatin1Char(c.delimiter)),
                  QString::fromUtf8(c.item))
            << c.text << " " << c.index;
}

// Reads back the two rows the common step writes for a report, one in documents and one in
// reports, each joined into a single text for comparison.
class XmlReportCommonStep : public XmlReportTest
{
protected:
    // The report's documents row: type, status, keep status, read mark, date.
    QString DocumentRow(int docId) const
    {
        // concat_ws drops nulls silently, so a missing date is spelled out as NULL to keep it
        // visible in the result.
        return Column(QStringLiteral("select concat_ws('|', doc_type, doc_status, keep_status, doc_read, "
                                     "coalesce(to_char(doc_date, 'YYYY-MM-DD HH24:MI:SS'), 'NULL')) from documents "
                                     "where doc_id = %1")
                          .arg(docId));
    }
    QString ReportRow(int docId) const
    {
        return Column(QStringLiteral("select concat_ws('|', coalesce(report_id::text, 'NULL'), order_t_id, out_form, "
                                     "maker_code, reciv_code) from reports where doc_id = %1")
                          .arg(docId));
    }
};

TEST_F(XmlReportCommonStep, ASecondCopyArchivesTheEarlierOnesAndIsStoredUnread)
{
    TIsoHeader header;
    // The apostrophe must arrive unchanged in maker_code, which shows that the sender's code is
    // quoted correctly on its way into SQL.
    header.from = QStringLiteral("NDC'0001");
    // Without a creation time the report is still stored, and its document date stays null.
    header.created = QString();
    QList<int> docs;
    for (int copy = 0; copy < 3; ++copy) {
        const QString log = ReceiveArchive(ReportPackage(VerificationReport(header), QStringLiteral("r%1.zip").arg(copy)));
        // The id has to be collected after each copy, because all three share the type and message
        // id and the lookup gives only the newest.
        docs << NewestDocument(QStringLiteral("REPORT"), header.messageId);
        ASSERT_GT(docs.last(), 0) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Неизвестный документ"))) << log.toStdString();
    }
    // After the third copy the first two are in ARCHIVE and only the last is in WORK. Their read
    // mark stays N, so archiving does not count as reading.
    EXPECT_EQ(DocumentRow(docs[0]), QStringLiteral("REPORT|RCVD|ARCHIVE|N|NULL"));
    EXPECT_EQ(DocumentRow(docs[1]), QStringLiteral("REPORT|RCVD|ARCHIVE|N|NULL"));
    EXPECT_EQ(DocumentRow(docs[2]), QStringLiteral("REPORT|RCVD|WORK|N|NULL"));
    EXPECT_EQ(ReportRow(docs[2]), QStringLiteral("NULL|67|AC024|NDC'0001|MC0000100000"));
    // The count of 1 ties the third document to its own archive, r2.zip, and not to the file of an
    // earlier copy.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_file df join files f on f.file_id = df.file_id where "
                                    "df.doc_id = %1 and df.relation_type = 'REPORT' and f.file_name = 'r2.zip'")
                         .arg(docs[2]))
                  .toInt(),
              1);

    // another receiver's copy is another report
    header.to = QStringLiteral("MC0000200000");
    // The message id is unchanged and only the receiver differs. The earlier report must stay in
    // WORK, so the receiver is part of what makes two reports copies of one another.
    ReceiveArchive(ReportPackage(VerificationReport(header), QStringLiteral("r9.zip")));
    EXPECT_EQ(DocumentRow(docs[2]), QStringLiteral("REPORT|RCVD|WORK|N|NULL"));
}

TEST_F(XmlReportCommonStep, TheCreationTimeIsTheDocumentDateInLocalTime)
{
    TIsoHeader header;
    header.created = QStringLiteral("2026-12-10T07:20:30Z");
    // The steps are run one by one here, not through ReceiveArchive, because the journal check
    // below needs the package's imp_file_id.
    TFileList files = Journaled({ReportPackage(VerificationReport(header))});
    TIdentVerifReportImporter importer;
    ASSERT_TRUE(importer.ItsMyDocs(files));
    Import(importer, files);
    const int doc = NewestDocument(QStringLiteral("REPORT"), header.messageId);
    // The expected date is converted with the machine's own zone, so the test holds anywhere:
    // 07:20:30Z becomes 10:20:30 where local time is three hours ahead of UTC.
    const QDateTime local = QDateTime(QDate(2026, 12, 10), QTime(7, 20, 30), QTimeZone::utc()).toLocalTime();
    EXPECT_EQ(DocumentRow(doc),
              QStringLiteral("REPORT|RCVD|WORK|N|%1").arg(local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    // The journal must also show a successful IMP_REPORT action recorded against the file, not the
    // package.
    EXPECT_EQ(Column(QStringLiteral("select action_name || '|' || success from imp_actions where object_id = %1 and "
                                    "pkg_or_file = 'F'")
                         .arg(files.GetImpFileID(0))),
              QStringLiteral("IMP_REPORT|Y"));
}

TEST_F(XmlReportCommonStep, OnlyTheAutomaticModeQueuesTheReportForExport)
{
    for (bool automatic : {false, true}) {
        TIsoHeader header;
        // A separate message id for each mode keeps the second report from being a copy of the
        // first, and lets the lookup find the document of this pass.
        header.messageId = automatic ? QStringLiteral("AUTO-1") : QStringLiteral("HAND-1");
        receiver.SetAutomaticMode(automatic);
        const QString log = ReceiveArchive(ReportPackage(VerificationReport(header), header.messageId + ".zip"));
        const int doc = NewestDocument(QStringLiteral("REPORT"), header.messageId);
        ASSERT_GT(doc, 0) << log.toStdString();
        // With the mode off no row is expected; a null QString compares equal to an empty one, so
        // the absence of rows matches it.
        EXPECT_EQ(Column(QStringLiteral("select mes_type || '|' || status from pg_exports where doc_id = %1").arg(doc)),
                  automatic ? QStringLiteral("REPORT|A") : QString())
            << automatic;
    }
}

TEST_F(XmlReportCommonStep, ABadPackageLeavesNothingAndSaysWhy)
{
    TIsoHeader badDate;
    badDate.created = QStringLiteral("вчера");
    // The two packages fail at different depths. The first unpacks and parses but has a creation
    // time that cannot be converted; the second begins with the zip signature bytes and then holds
    // no archive, so it fails at unpacking.
    const struct {
        const char* what;
        std::function<QString()> archive;
        const char* error;
    } cases[] = {
        {"a creation time that is no date", [&] { return ReportPackage(VerificationReport(badDate), "bad1.zip"); },
         "[Ошибка] Некорректное значение типа dateTime XML Schema «вчера»"},
        {"a damaged archive", [&] { return Received(QStringLiteral("bad2.zip"), "PK\x03\x04 not an archive at all"); },
         "[Ошибка] Ошибка zip-архива"},
    };
    for (const auto& c : cases) {
        // The row counts of three tables are joined into one text, so a single comparison before
        // and after shows whether a failed package left a row in any of them.
        const QString rows = QStringLiteral("select (select count(*) from documents) || '|' || (select count(*) from "
                                            "reports) || '|' || (select count(*) from iso_ident_verif_request_report)");
        const QString before = Column(rows);
        const QString log = ReceiveArchive(c.archive());
        EXPECT_EQ(Column(rows), before) << c.what << log.toStdString();
        // The log must carry the specific reason, including the offending value where there is
        // one, not just the fact of failure.
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.error))) << c.what << "\n" << log.toStdString();
        EXPECT_TRUE(receiver.marks.isEmpty()) << c.what;
    }
}

} // namespace
