// Letters, confirmations, FATCA receipts and 1042-S packages reach their
// importers through the program's installation: the importer registry and the
// channels' receivers as the program installs them, and a receive run over
// the exchange folder.
#include "ImportTestSupport.h"

#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/DirOrderReceiver.h"
#include "exchange/senders/DocSenders.h"

namespace {

// Fixture for a test that fills the process-wide collection of receivers. That collection outlives
// the test, so whatever was installed has to be taken out again, or later tests in the same
// process would find it.
class ReceivedLettersInstalled : public ImporterTest
{
protected:
    void TearDown() override
    {
        // Unregisters by the list of channel types kept for the senders, before the base class
        // takes its own part down.
        for (TZeltTransportType type : TSenderCollection::RegistrationOrder())
            TReceiverCollection::Instance().Unregister(type);
        ImporterTest::TearDown();
    }
    int LastDocId() { return Scalar(QStringLiteral("select coalesce(max(doc_id), 0) from documents")).toInt(); }
};

// Four packages of different kinds lie in one folder and are taken by a single run. What is
// checked is the wiring: no importer or receiver is named here, so a kind left out of the
// installation shows up as an unknown document or a missing row.
TEST_F(ReceivedLettersInstalled, EachKindLandsAsItsDocumentAndIsListed)
{
    InstallDocImporters();
    InstallChannelReceivers();
    TempDir in, letters, confirmations;
    // Choosing the folder exchange and its import directory is what leads the run to the packages
    // written below.
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), in.path());
    ParamStore()->SetPBNS(QStringLiteral("InfoLettersDir"), letters.path());
    ParamStore()->SetPBNS(QStringLiteral("ConfirmationDir"), confirmations.path());
    // Must come before firstDoc is read: the questionnaire is a document too, and would otherwise
    // be counted among the received ones. Its package name is the one the receipt names,
    // FATCA_9.zip.
    const int questionnaire = FatcaQuestionnaire(QStringLiteral("FATCA_9.zip"), "2026-12-01T10:00:00");
    const int firstDoc = LastDocId();

    in.write(QStringLiteral("letter.cry"),
             Builder()
                 .Signed(QStringLiteral("i_letter.htm"),
                         UnicodeToAnsi(QStringLiteral("<html><head><meta name=\"KVB_DOCTYPE\" content=\"NEWS\"></head>"
                                                      "<body><h1>О сроках</h1></body></html>")))
                 .Encrypted());
    // The confirmation's XML sits inside a pre block after a few lines of markup, so the importer
    // has to find it within the page.
    in.write(QStringLiteral("confirm.cry"),
             Builder()
                 .Signed(QStringLiteral("c0001.htm"),
                         QByteArray("<html><head><meta name=\"KVB_DOCTYPE\" content=\"NOTICE_RECEPT\"></head><pre>\n"
                                    "<?xml version=\"1.0\"?>\n<!-- -->\n<br/>\n<NOTICE_RECEPT><PED PED_ID=\"1\">"
                                    "<PED_NAME>p.cry</PED_NAME></PED></NOTICE_RECEPT>\n</pre></html>"))
                 .Encrypted());
    in.write(QStringLiteral("ticket.cry"),
             Builder()
                 .Signed(QStringLiteral("ticket.xml"),
                         QByteArray("<Batch_FATCA><receipt><package_name>FATCA_9.zip</package_name><create_date>"
                                    "2026-12-10 09:15:00</create_date><FATCA_reg_no>FR-9</FATCA_reg_no>"
                                    "<FATCA_response><response_code>CANC</response_code></FATCA_response></receipt>"
                                    "</Batch_FATCA>"))
                 .Encrypted());
    // One package with three files: each PDF becomes a letter of its own, which gives the last
    // three rows expected below.
    in.write(QStringLiteral("#1042S_0001.cry"), Builder()
                                                   .Signed(QStringLiteral("a.pdf"), "%PDF")
                                                   .Signed(QStringLiteral("b.pdf"), "%PDF")
                                                   .Signed(QStringLiteral("c.pdf"), "%PDF")
                                                   .Encrypted());
    TOrderReceiver* run = DirOrderReceiver();
    // The run is used through this pointer in the next lines, so a null has to end the test here.
    ASSERT_NE(run, nullptr);
    run->SetShowSummary(false);

    run->ReceiveDocs();

    const QString log = LogText(*run);
    // A package that no importer takes leaves this text in the log. The log is printed with the
    // failure because it tells which one it was.
    EXPECT_FALSE(log.contains(QStringLiteral("Неизвестный документ"))) << log.toStdString();
    // Rows are joined by commas in the order the documents were made, so a surplus, a lack and a
    // wrong order all fail the one comparison. The dash stands for a document without a letter
    // header.
    EXPECT_EQ(Column(QStringLiteral("select doc_type || '|' || doc_status || '|' || coalesce(l.header, '-') from documents d "
                                    "left join information_letters l on l.doc_id = d.doc_id where d.doc_id > %1 "
                                    "order by d.doc_id")
                         .arg(firstDoc)),
              QStringLiteral("INFOLET|RCVD|О сроках,TRANZIT|RCVD|-,INFOLET|RCVD|Отчет налогового агента по US-бумагам 1042s,"
                             "INFOLET|RCVD|Отчет налогового агента по US-бумагам 1042s,"
                             "INFOLET|RCVD|Отчет налогового агента по US-бумагам 1042s"))
        << log.toStdString();
    EXPECT_EQ(Column(QStringLiteral("select pkg_name from confirm_packages")), QStringLiteral("p.cry"));
    // The code CANC of the receipt is stored as its wording on the questionnaire it answers.
    EXPECT_EQ(Column(QStringLiteral("select fatca_response_name from tranzit_fatca_anketa where tranzit_doc_id = %1")
                         .arg(questionnaire)),
              QStringLiteral("Отказ"));
    SeeEveryCategory();
    // Splitting on the comma undoes the way Column() joins rows; ids hold no commas. Being stored
    // is not enough: a document must also be listed in some category, and why collects the reasons
    // when it is not.
    for (const QString& id : Column(QStringLiteral("select doc_id from documents where doc_id > %1").arg(firstDoc))
                                 .split(QLatin1Char(','))) {
        QString why;
        EXPECT_TRUE(ListedInACategory(db(), id.toInt(), why)) << "document " << id.toStdString() << why.toStdString();
    }
    // The run must leave no package behind in the exchange folder.
    EXPECT_EQ(FilesIn(in.path()), QStringList());
}

} // namespace
