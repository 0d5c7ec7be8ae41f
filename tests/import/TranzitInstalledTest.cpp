// Transit packages reach their importer through the program's installation:
// the importer registry, the channels' receivers and senders as the program
// installs them, and a receive run over the exchange folder.
#include "TranzitTestSupport.h"

#include "exchange/receivers/ChannelReceivers.h"
#include "exchange/receivers/DirOrderReceiver.h"
#include "exchange/senders/ChannelSenders.h"
#include "exchange/senders/DocSenders.h"
#include "core/settings/ParamStores.h"

#include "xml/XMLDocHelper.h"


namespace {

// Puts back what the test installs. The collections of senders and receivers are shared by the
// whole process, so entries left there would reach the tests that run afterwards.
class ReceivedTransitInstalled : public TranzitImporterTest
{
protected:
    void TearDown() override
    {
        // Sender and receiver of a transport type are removed together, over the list of
        // registration order, before the base fixture takes down its own part.
        for (TZeltTransportType type : TSenderCollection::RegistrationOrder()) {
            TSenderCollection::Instance().Unregister(type);
            TReceiverCollection::Instance().Unregister(type);
        }
        TranzitImporterTest::TearDown();
    }

};

// Runs the whole way round: encrypted packages in the input folder, one receive run, documents in
// the database and receipts in the output folder.
TEST_F(ReceivedTransitInstalled, APackageOfEachKindBecomesAListedTransitDocumentAndItsReceiptLeaves)
{
    // The importers, receivers and senders have to be in place before the run, since receiving and
    // sending the receipts happen within one ReceiveDocs call.
    InstallDocImporters();
    InstallChannelReceivers();
    InstallChannelSenders();
    TempDir in, out;
    ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("CommFolders"));
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), in.path());
    ParamStore()->SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), out.path());

    TLetter standard;
    standard.Conversation = QStringLiteral("CONV-STND");
    TLetter agreement;
    agreement.Type = QStringLiteral("2SELL_RU");
    // The second letter differs in id, type and conversation, so the two packages cannot be joined
    // into versions of one document.
    agreement.LetterId = QStringLiteral("{A2}");
    agreement.Conversation = QStringLiteral("CONV-SELL");
    agreement.Docs = {TLetterDoc(QStringLiteral("prm.xml"), QStringLiteral("TRZT_PRM"))};
    // Each file is signed separately, then all are packed and encrypted as one package. The two
    // packages also spell the letter's name in different case.
    in.write(QStringLiteral("stnd.cry"), Builder()
                                             .Signed(QStringLiteral("winf.xml"), standard.Xml())
                                             .Signed(QStringLiteral("data.txt"), "body")
                                             .Encrypted());
    in.write(QStringLiteral("sell.cry"), Builder()
                                             .Signed(QStringLiteral("WINF.XML"), agreement.Xml())
                                             .Signed(QStringLiteral("prm.xml"), SaleAgreement(QStringLiteral("Д-7"),
                                                                                              QStringLiteral("2026-11-20")))
                                             .Encrypted());
    TOrderReceiver* receiver = DirOrderReceiver();
    ASSERT_NE(receiver, nullptr);
    receiver->SetShowSummary(false);

    receiver->ReceiveDocs();

    const QString log = LogText(*receiver);
    EXPECT_FALSE(log.contains(QStringLiteral("Неизвестный документ"))) << log.toStdString();
    // firstDoc leaves out documents that were there before the test. The standard letter keeps its
    // number OUT-17, while the agreement takes Д-7 from its parameters.
    EXPECT_EQ(Column(QStringLiteral("select doc_type || '|' || doc_num || '|' || doc_status from documents "
                                    "where doc_id > %1 order by doc_num")
                         .arg(firstDoc)),
              QStringLiteral("TRANZIT|OUT-17|RECEIVED,TRANZIT|Д-7|RECEIVED"))
        << log.toStdString();
    SeeEveryCategory();
    // The ids come back as one comma-joined string and are split again, to look each document up
    // in the categories.
    const QStringList ids = Column(QStringLiteral("select doc_id from documents where doc_id > %1").arg(firstDoc))
                                .split(QLatin1Char(','));
    for (const QString& id : ids) {
        QString why;
        EXPECT_TRUE(ListedInACategory(db(), id.toInt(), why)) << "document " << id.toStdString() << why.toStdString();
    }
    // The two receipts left in the same run, one package each: the letter as
    // the recipient answers it, under the covering letter's name.
    const QStringList sent = FilesIn(out.path());
    EXPECT_EQ(sent.size(), 2) << sent.join(QLatin1Char(',')).toStdString();
    for (const QString& package : sent) {
        const QString plain = DecryptWithDepositoryKey(out.file(package), work.file(package + QStringLiteral(".zip")));
        // Stops here unless the letter is the single entry, because the lines below open it by
        // that name.
        ASSERT_EQ(ZipEntries(plain), QStringList{QStringLiteral("WINF.XML")});
        TXMLDocHelper receipt;
        receipt.SetValidateOnParse(false);
        // Signed by the participant's key, the signature attached.
        const QString letter = work.write(package + QStringLiteral(".xml"),
                                          VerifyAttached(Unzip(plain, package) + QStringLiteral("/WINF.XML")));
        receipt.LoadFromFile(letter, true);
        EXPECT_EQ(receipt.AttrText(receipt.Root(), QStringLiteral("STATE")), QStringLiteral("RECIP_TO_KVB"));
        EXPECT_FALSE(receipt.GetText(receipt.Root(), QStringLiteral("SERVICE_MARKS/RECIPIENT_LETTER_ID")).isEmpty());
    }
    // Packages that were taken in must not stay in the input folder, where a further run would
    // find them again.
    EXPECT_EQ(FilesIn(in.path()), QStringList());
}

} // namespace
