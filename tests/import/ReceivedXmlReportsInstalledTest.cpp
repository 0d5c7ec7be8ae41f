// The depository's XML reports and the bank edition's directory updates reach
// their importers through the program's installation: the importer registry
// and the channels' receivers as the program installs them, and a receive run
// over the exchange folder.
#include "TranzitTestSupport.h"
#include "XmlReportFixtures.h"

#include "core/settings/ParamStores.h"
#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/DirOrderReceiver.h"

#include <QFile>

namespace {

// Sends three report packages and one directory update through a single folder receive run and
// compares the rows they leave with exact expected text. The highest ids are noted before the run,
// so rows that were already in the database stay out of the comparison. The importers and
// receivers must be installed and the folder filled before the run; the list rights are granted
// only afterwards, for the final check that each new document can be seen. The receivers live in a
// process-wide collection and are unregistered at teardown.
class ReceivedXmlReportsInstalled : public XmlReportTest
{
protected:
    // The four channel types go out of the shared collection before the base teardown, so the next
    // test does not start with receivers left over from this one.
    void TearDown() override
    {
        for (TZeltTransportType type : {TZeltTransportType::ttOutlook, TZeltTransportType::ttDir,
                                        TZeltTransportType::ttPOP3SMTP, TZeltTransportType::ttWeb})
            TReceiverCollection::Instance().Unregister(type);
        XmlReportTest::TearDown();
    }
    // The depository's package of a report archive holding the message.
    QByteArray ReportArchivePackage(const QString& name, const QByteArray& repxml)
    {
        // The message is wrapped twice: first into a report archive on disk, then that archive's
        // bytes into an exchange package under the same zip name.
        QFile archive(ReportPackage(repxml, name + QStringLiteral(".zip")));
        // EXPECT is used because the fatal ASSERT macros return without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(archive.open(QIODevice::ReadOnly));
        return SimplePackage(name + QStringLiteral(".zip"), archive.readAll());
    }
    // Several rows come back joined with commas, which the expected texts and the split into ids
    // below rely on.
    QString Row(const QString& sql) const { return Column(sql); }
};

TEST_F(ReceivedXmlReportsInstalled, EachReportAndAnUpdateBecomeTheirDocumentsAndNoneIsUnknown)
{
    InstallDocImporters();
    InstallChannelReceivers();
    TempDir in;
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), in.path());
    // These two marks separate old rows from new ones: later queries take only ids above them. On
    // an empty table coalesce gives 0, so every row counts as new.
    const int firstDoc = Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt();
    const int firstUpdate = Scalar(QStringLiteral("select coalesce(max(update_id), 0) from s_update_log")).toInt();

    in.write(QStringLiteral("gs651.cry"),
             ReportArchivePackage(QStringLiteral("gs651"),
                                  TaxMessage(QStringLiteral("GS651"), QStringLiteral("I-651"),
                                             GS651Document(QStringLiteral("MS0123456789")))));
    // This one message is expected to give two documents with the same number I-642, a REPORT and
    // a TAX_DISC.
    in.write(QStringLiteral("gs642.cry"),
             ReportArchivePackage(QStringLiteral("gs642"),
                                  TaxMessage(QStringLiteral("GS642"), QStringLiteral("I-642"), GS642Document())));
    in.write(QStringLiteral("nfx35.cry"),
             ReportArchivePackage(QStringLiteral("nfx35"),
                                  NfxReport(QStringLiteral("NFX35"), QStringLiteral("I-35"), QStringLiteral("2024-05-17"))));
    // The letter goes into the package as winf.xml and lists upd0001.xml, so the file name given
    // here has to match the part signed under that name below.
    TLetter letter;
    letter.Sender = QStringLiteral("QX0006100000");
    letter.Type = QStringLiteral("UPDATE");
    letter.Docs = {TLetterDoc(QStringLiteral("upd0001.xml"), QStringLiteral("TRZT_FILE"), QString(), QString(),
                              QStringLiteral("UPDATE.XML"))};
    // The centre's participant signed its update, the depository the package.
    RegisterCertificates(QStringLiteral("QX0006100000"), {QStringLiteral("second")});
    // The package has two parts, the letter and the update it names. The update carries two
    // signatures, while the letter is signed with the builder's default.
    in.write(QStringLiteral("update.cry"),
             Builder()
                 .Signed(QStringLiteral("winf.xml"), letter.Xml())
                 .Signed(QStringLiteral("upd0001.xml"),
                         "<?xml version=\"1.0\"?><UPDATE><header><release_date>17.05.24</release_date></header></UPDATE>",
                         {QStringLiteral("second"), QStringLiteral("dep1")})
                 .Encrypted());
    TOrderReceiver* run = DirOrderReceiver();
    ASSERT_NE(run, nullptr);
    run->SetShowSummary(false);

    run->ReceiveDocs();

    const QString log = LogText(*run);
    EXPECT_FALSE(log.contains(QStringLiteral("Неизвестный документ"))) << log.toStdString();
    // Left joins keep a document that has no report or file row and show '-' for the absent value,
    // as for the TAX_DISC. A second file on a document would repeat its row, so the exact text
    // also checks for a single file each. Sorting by number as text gives I-35, I-642, I-651.
    EXPECT_EQ(Row(QStringLiteral("select d.doc_type || '|' || d.doc_num || '|' || d.doc_status || '|' || "
                                 "coalesce(r.out_form, '-') || '|' || coalesce(f.relation_type, '-') from documents d "
                                 "left join reports r on r.doc_id = d.doc_id left join doc_file f on f.doc_id = d.doc_id "
                                 "where d.doc_id > %1 order by d.doc_num, d.doc_type")
                      .arg(firstDoc)),
              QStringLiteral("REPORT|I-35|RCVD|NFX35|REPORT,REPORT|I-642|RCVD|GS642|REPORT,"
                             "TAX_DISC|I-642|RCVD|-|TAX_DISC,REPORT|I-651|RCVD|GS651|REPORT"))
        << log.toStdString();
    // The update is recorded but not applied: exactly one new log row with 'N'. A second row would
    // add a comma and more text.
    EXPECT_EQ(Row(QStringLiteral("select update_number || '|' || applied || '|' || dc from s_update_log where "
                                 "update_id > %1")
                      .arg(firstUpdate)),
              QStringLiteral("1|N|FMQ"))
        << log.toStdString();

    // The kinds these documents are seen by come with the depository's
    // directory updates, which register its report kinds; the tester then
    // may see every kind and category, as an administrator does.
    Exec(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('REPORT', '67'), "
                        "('REPORT', '64/2'), ('TAX_DISC', null) on conflict do nothing"));
    SeeEveryCategory();
    // Splitting an empty text still gives one empty element, so with no new documents the loop
    // would run once with id 0 instead of passing without a check.
    const QStringList ids = Column(QStringLiteral("select doc_id from documents where doc_id > %1").arg(firstDoc))
                                .split(QLatin1Char(','));
    for (const QString& id : ids) {
        QString why;
        EXPECT_TRUE(ListedInACategory(db(), id.toInt(), why)) << "document " << id.toStdString() << why.toStdString();
    }
    // The run has to take all four packages out of the import folder.
    EXPECT_EQ(FilesIn(in.path()), QStringList());
}

} // namespace
