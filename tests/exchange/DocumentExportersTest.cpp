// The exporters: what each package holds, how it is named, signed, encrypted
// and linked, and what is left in the temporary folder.

#include "ExchangeRunTestSupport.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "core/files/ZipUtils.h"
#include "crypto/CryptoManager.h"
#include "documents/files/StoredFiles.h"
#include "documents/rows/DocumentRows.h"
#include "exchange/exporters/DocumentExporters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Adds to the shared fixture a shortcut past the channel: Export calls the registry directly, so a
// test sees what the exporters alone produce. Tests that need the whole run, with encryption
// chosen by the channel and the status moved on, use Send with a recording sender instead.
class DocumentExporters : public ExchangeRunTest
{
protected:
    // Exports the documents through the registry; answers the packages, moved
    // out of the temporary folder into the kept one as a channel takes them.
    QStringList Export(const QList<int>& ids, bool encrypt)
    {
        TDocumentCollection docs;
        for (int id : ids)
            docs.Add(id);
        QStringList packages;
        // Notices other than entLog are dropped, so log holds just the lines a user would read and
        // a test can count them.
        TDocExporters::GetDocExporters().ExportDocs(docs, packages, encrypt,
                                                    [this](TDocExporter*, TExporterNotifyType type, const QVariant& p) {
                                                        if (type == entLog)
                                                            log << p.toString();
                                                    });
        // The registry is expected to take out of the collection each document it packs, so a
        // leftover here means a document passed over without an error. When ExportDocs throws,
        // this line is not reached.
        EXPECT_EQ(docs.Count(), 0);
        QStringList moved;
        // Moving the packages away means that TempFiles() afterwards shows only what the exporters
        // themselves left behind. The paths answered are the new ones.
        for (const QString& package : packages) {
            moved << kept.file(QFileInfo(package).fileName());
            QFile::rename(package, moved.last());
        }
        return moved;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Grows over all Export calls of one test; GoogleTest builds a new fixture object for each
    // test, so it starts empty.
    QStringList log;
};

TEST_F(DocumentExporters, AnOrderPackageOpensWithTheDepositorysKeyAndItsSignatureVerifies)
{
    // The Cyrillic text makes the final byte comparison cover non-ASCII content through signing,
    // zipping and encryption.
    const QString xml = QStringLiteral("<ORDER><NUM>77</NUM><TEXT>Поручение</TEXT></ORDER>");
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("k1203k001.xml"), xml);
    TDocumentCollection docs;
    docs.Add(order);

    Send(docs, *dirSender);

    ASSERT_EQ(dirSender->kept.size(), 1);
    const QString package = dirSender->kept[0];
    EXPECT_TRUE(package.endsWith(QStringLiteral(".CRY"))) << package.toStdString();
    // The layers come off in the reverse order of packing: decrypt to a zip, list and unpack it,
    // then verify the entry inside.
    const QString plain = DecryptWithDepositoryKey(package, work.file(QStringLiteral("plain.zip")));
    EXPECT_EQ(ZipEntries(plain), QStringList{QStringLiteral("k1203k001.xml")});
    const QString folder = Unzip(plain, QStringLiteral("opened"));
    const QString signedOrder = folder + QStringLiteral("/k1203k001.xml");
    // The entry keeps the order's .xml name but is a signed CMS message wrapped around the XML, so
    // the original bytes come out by verifying it, not by reading the file.
    EXPECT_EQ(VerifyAttached(signedOrder), xml.toUtf8());
    // The provider agrees, and the signer is the participant.
    TSignCheckArray checks;
    Facade().GetFileSignChecks(signedOrder, checks, true);
    // Fatal on purpose, since the next lines index the first element.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].Status, 0);
    EXPECT_EQ(checks[0].Subject, Subject(QStringLiteral("p2001")));
    // The package is stored and linked to the order's file.
    EXPECT_EQ(Column(QStringLiteral("select f.file_type from file_file ff join files f on f.file_id = ff.file1_id "
                                    "where ff.file2_id = (select file_id from doc_file where doc_id = %1)")
                         .arg(order)),
              QStringLiteral("PACKAGE"));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

// The Send call is the same as for the folder channel and only the sender differs, so the missing
// encryption must follow from the channel.
TEST_F(DocumentExporters, AWebRunKeepsTheZipAndMakesNoEncryptedFile)
{
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("k1.xml"));
    TDocumentCollection docs;
    docs.Add(order);

    Send(docs, *webSender);

    ASSERT_EQ(webSender->kept.size(), 1);
    EXPECT_TRUE(webSender->kept[0].endsWith(QStringLiteral(".zip"))) << webSender->kept[0].toStdString();
    EXPECT_EQ(ZipEntries(webSender->kept[0]), QStringList{QStringLiteral("k1.xml")});
    EXPECT_EQ(Status(order), QStringLiteral("DELIVEREDKVB"));
    // Looks at the top level of the temporary folder only; entryList does not go into subfolders.
    EXPECT_TRUE(QDir(temp.path()).entryList({QStringLiteral("*.CRY")}, QDir::Files).isEmpty());
}

// One zip cannot usefully hold two entries called same.xml, so the second one forces a second
// package, while other.xml fits beside either. Three orders therefore make two packages, of one
// and two entries.
TEST_F(DocumentExporters, OrdersOfTheSameFileNameGoInPackagesOfTheirOwn)
{
    const int first = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("same.xml"));
    const int second = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("same.xml"));
    const int third = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("other.xml"));

    const QStringList packages = Export({first, second, third}, false);

    ASSERT_EQ(packages.size(), 2);
    EXPECT_NE(QFileInfo(packages[0]).fileName(), QFileInfo(packages[1]).fileName());
    QList<int> sizes;
    for (const QString& package : packages)
        sizes << int(ZipEntries(package).size());
    // Which package receives other.xml is not part of the rule, so the sizes are sorted before
    // they are compared.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int>{1, 2}));
    // Each package got its own number of the day from the package counter.
    EXPECT_EQ(Scalar(QStringLiteral("select counter_value from s_counters where counter_id = 'PACKAGE'")).toInt(), 2);
}

TEST_F(DocumentExporters, AnAdditionalFileTravelsWithItsOrderAndBothAreLinked)
{
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("k2.xml"));
    // The attachment shares the relation ORDER_XML with the order's own XML and differs by its
    // file type, which is why the XML's id is looked up below by relation and type together.
    const int addId = StoreDocFile(order, QStringLiteral("ORDER_XML"), QStringLiteral("XML_ADD"), QStringLiteral("k2.zip"),
                                   "attachment", true);
    const int xmlId = GetDocFileId(order, QStringLiteral("ORDER_XML"), QStringLiteral("XML"));

    const QStringList packages = Export({order}, false);

    ASSERT_EQ(packages.size(), 1);
    QStringList entries = ZipEntries(packages[0]);
    // The order of entries inside the zip is not promised, so it is removed from the comparison.
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("k2.xml"), QStringLiteral("k2.zip")}));
    // Each packed file has its own link row, with the packed file as file2_id. The rows come
    // sorted by id, so files 5 and 6 must read "5,6"; min and max build the same text whichever
    // was stored first.
    EXPECT_EQ(Column(QStringLiteral("select file2_id from file_file where file_file_rel_type = 'PED' order by file2_id")),
              QStringLiteral("%1,%2").arg(std::min(xmlId, addId)).arg(std::max(xmlId, addId)));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

// One row of the table below. The name becomes part of the test's name, and orderDescId goes into
// the order's row through MakeOrder.
struct ExporterCase {
    const char* name;
    int orderDescId;
    const char* packagePrefix; // of the package's name
};

// DocumentExporters already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ExporterChoice : public DocumentExporters, public ::testing::WithParamInterface<ExporterCase>
{
};

// The cases share the stored name, status and kind of document, so the prefix can only come from
// the descriptor: 57 must give a name starting with K, 202 one starting with P.
TEST_P(ExporterChoice, TheDescriptorChoosesTheExporterAndItsPackage)
{
    const int order = MakeOrder(QStringLiteral("SEND"), GetParam().orderDescId, QStringLiteral("order.xml"));

    const QStringList packages = Export({order}, false);

    ASSERT_EQ(packages.size(), 1);
    EXPECT_TRUE(QFileInfo(packages[0]).fileName().startsWith(QString::fromLatin1(GetParam().packagePrefix)))
        << packages[0].toStdString();
    EXPECT_TRUE(packages[0].endsWith(QStringLiteral(".zip")));
    EXPECT_EQ(Scalar(QStringLiteral("select file_type from files where file_name = '%1'")
                         .arg(QFileInfo(packages[0]).fileName()))
                  .toString(),
              QStringLiteral("PACKAGE"));
}

// The lambda names the cases by their first field, because GoogleTest accepts only letters, digits
// and underscores there and a prefix such as "#LEICV" would be rejected.
INSTANTIATE_TEST_SUITE_P(Table, ExporterChoice,
                         ::testing::Values(ExporterCase{"Advice", 202, "P"}, ExporterCase{"LEIRequest", 272, "#LEICV"},
                                           ExporterCase{"Order", 57, "K"}),
                         [](const ::testing::TestParamInfo<ExporterCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentExporters, AStoredFileNameNeverLeadsOutsideTheTemporaryFolder)
{
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("k3.xml"));
    // The name is changed directly in the row because StoreDocFile uses it as a path on disk and
    // could not store such a name as it stands.
    Exec(QStringLiteral("update files set file_name = '../k3.xml' where file_id = "
                        "(select file_id from doc_file where doc_id = %1)")
             .arg(order));

    const QString failure = ErrorOf([&] { Export({order}, false); });

    EXPECT_TRUE(failure.startsWith(QStringLiteral("Недопустимое имя файла «../k3.xml»"))) << failure.toStdString();
    // Resolves where "../k3.xml" would land: for a temporary folder /tmp/a that is /tmp/k3.xml,
    // beside the folder and not in it.
    EXPECT_FALSE(QFile::exists(QFileInfo(temp.path()).dir().filePath(QStringLiteral("k3.xml"))));
}

TEST_F(DocumentExporters, ADocumentNoExporterTakesIsNamed)
{
    const int letter = MakeDocument(dtInfoLetter, QStringLiteral("SEND"));
    const QString expected = QStringLiteral("Exporter not found (doc_id = %1)").arg(letter);

    EXPECT_EQ(ErrorOf([&] { Export({letter}, false); }), expected);
    // Asking for a file name has to find an exporter too, so it fails with the same text as
    // packing does.
    EXPECT_EQ(ErrorOf([&] { TDocExporters::GetDocExporters().GetEDFFileName(letter); }), expected);
}

TEST_F(DocumentExporters, AnOrdersExchangeFileNameFollowsItsTemplate)
{
    // The order is still in EDIT: a name can be asked for before the document is ready to be sent.
    const int order = MakeOrder(QStringLiteral("EDIT"), 57, QStringLiteral("x.xml"));
    const QString name = TDocExporters::GetDocExporters().GetEDFFileName(order);
    // "k:dd::m::ot::n:.xml" with the first two characters of "KVB0STND".
    EXPECT_TRUE(name.startsWith(QStringLiteral("k"))) << name.toStdString();
    // The "k" takes one character, the day two and the month one, so the next field of the
    // template starts at index 4.
    EXPECT_EQ(name.mid(4, 2), QStringLiteral("KV")) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".xml")));
}

TEST_F(DocumentExporters, AnAnsweredTransitDocumentSendsItsNewestCoveringLetterOnly)
{
    // The originator differs from the OWN_CODE set in SetUp, which makes this a document received
    // from someone else.
    const int answered = MakeTranzit(QStringLiteral("AGREED"), 57, QStringLiteral("BNK000000001"));
    // Both letters have the same relation, type and name, so only their age tells them apart. They
    // are stored unsigned, hence the signature verified below must have been made during the
    // export.
    StoreDocFile(answered, QStringLiteral("CVR_LET"), QStringLiteral("CVR_LET"), QStringLiteral("winf.xml"),
                 "<COVERING_LETTER>старое</COVERING_LETTER>", false);
    StoreDocFile(answered, QStringLiteral("CVR_LET"), QStringLiteral("CVR_LET"), QStringLiteral("winf.xml"),
                 "<COVERING_LETTER>новое</COVERING_LETTER>", false);

    const QStringList packages = Export({answered}, false);

    ASSERT_EQ(packages.size(), 1);
    EXPECT_EQ(ZipEntries(packages[0]), QStringList{QStringLiteral("WINF.XML")});
    const QString folder = Unzip(packages[0], QStringLiteral("answer"));
    EXPECT_EQ(VerifyAttached(folder + QStringLiteral("/WINF.XML")),
              QStringLiteral("<COVERING_LETTER>новое</COVERING_LETTER>").toUtf8());
    // The transit subsystem was neither asked for the document's files nor for a new letter; the
    // stored letter was enough.
    EXPECT_TRUE(tranzit.calls.isEmpty());
}

TEST_F(DocumentExporters, AnOutgoingTransitDocumentSendsItsFilesWithANewCoveringLetter)
{
    // The originator equals the participant's own code, which makes the document an outgoing one.
    const int outgoing = MakeTranzit(QStringLiteral("SEND"), 57, QStringLiteral("OWN000000001"));
    // Stands for the transit subsystem giving the document's files back. The name is appended to
    // the folder without a separator, so the exporter must pass a path ending in a slash. The old
    // WINF.XML is there to show that it gets replaced.
    tranzit.onRestore = [this](int, const QString& folder) {
        return TStoredFileList{{SignedFile(folder + QStringLiteral("contract.pdf"), "%PDF"), 0},
                               {SignedFile(folder + QStringLiteral("WINF.XML"), "<old/>"), 0}};
    };
    ParamStore()->SetPBNB(QStringLiteral("TestMessages"), true);

    const QStringList packages = Export({outgoing}, false);

    ASSERT_EQ(packages.size(), 1);
    QStringList entries = ZipEntries(packages[0]);
    entries.sort();
    // Upper case sorts before lower case, so WINF.XML comes first. Its single appearance shows
    // that the restored letter and the new one did not both go in.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("WINF.XML"), QStringLiteral("contract.pdf")}));
    // The order of calls matters: restoring after the letter was made would put the old WINF.XML
    // back over the new one.
    EXPECT_EQ(tranzit.calls, (QStringList{QStringLiteral("Restore %1").arg(outgoing), QStringLiteral("Cover %1 1").arg(outgoing)}));
    const QString folder = Unzip(packages[0], QStringLiteral("outgoing"));
    EXPECT_EQ(VerifyAttached(folder + QStringLiteral("/WINF.XML")),
              QStringLiteral("<COVERING_LETTER><DOC_ID>%1</DOC_ID></COVERING_LETTER>").arg(outgoing).toUtf8());
    // The new letter is stored, signed, as the document's covering letter.
    EXPECT_EQ(Column(QStringLiteral("select f.file_type || ':' || f.file_name || ':' || (f.file_sign is not null) "
                                    "from doc_file df join files f on f.file_id = df.file_id "
                                    "where df.doc_id = %1 and df.relation_type = 'CVR_LET'")
                         .arg(outgoing)),
              QStringLiteral("CVR_LET:WINF.XML:true"));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(DocumentExporters, AFATCATransitDocumentSendsItsOneFileUnderThePackageTemplate)
{
    const int fatca = MakeTranzit(QStringLiteral("SEND"), 611, QStringLiteral("OWN000000001"));
    const int fileId = StoreDocFile(fatca, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT_PRM"),
                                    QStringLiteral("fatca.xml"), "<FATCA/>", true);

    const QStringList packages = Export({fatca}, false);

    ASSERT_EQ(packages.size(), 1);
    EXPECT_TRUE(QFileInfo(packages[0]).fileName().startsWith(QLatin1Char('Y'))) << packages[0].toStdString();
    // The entry's templated name is not known in advance, so it is read from the archive and used
    // below to find the unpacked file.
    const QStringList entries = ZipEntries(packages[0]);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].startsWith(QLatin1Char('Y'))) << entries[0].toStdString();
    const QString folder = Unzip(packages[0], QStringLiteral("fatca"));
    EXPECT_EQ(VerifyAttached(folder + QLatin1Char('/') + entries[0]), QByteArray("<FATCA/>"));
    // The stored file is linked to its package exactly once.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from file_file where file2_id = %1").arg(fileId)).toInt(), 1);
    EXPECT_TRUE(tranzit.calls.isEmpty());
}

// A file document of every type the program registers leaves in a package of
// its own holding its one signed file; a type whose file type has no name
// template (an external file) keeps the name its file was stored under, and
// a templated name keeps the stored file's extension.
TEST_F(DocumentExporters, AFileDocumentOfEveryTypeLeavesWithItsFileNamed)
{
    // One row for each descriptor: its file type, the name the file is stored under and the letter
    // its exported name must begin with.
    const struct {
        int orderDescId;
        const char* fileType;
        const char* stored;
        const char* templated; // the first letter of a templated name; nullptr: the stored name
    } cases[] = {
        {203, "EXT_FILE", "Скан договора.pdf", nullptr},
        {204, "ANKET", "photo.jpg", "e"},
        {205, "EXORDXML", "batch.xml", "k"},
        {206, "EXRPRST", "report.dbf", "g"},
        {207, "EXUVD", "notice.png", nullptr},
    };
    for (const auto& c : cases) {
        // Adds the file type to a failure's message; without it the turns of the loop could not be
        // told apart.
        SCOPED_TRACE(c.fileType);
        const QString stored = QString::fromUtf8(c.stored);
        const int doc = MakeDocument(dtFiles, QStringLiteral("SEND"));
        // File documents keep their descriptor in document_file, not in orders, so MakeOrder
        // cannot make them.
        Exec(QStringLiteral("insert into document_file (doc_id, order_desc_id) values (%1, %2)").arg(doc).arg(c.orderDescId));
        // A body of its own for each type shows up a package that holds another document's file.
        const QByteArray body = QByteArray("body of ") + c.fileType;
        StoreDocFile(doc, QStringLiteral("FILES"), QString::fromLatin1(c.fileType), stored, body, true);

        const QStringList packages = Export({doc}, false);

        ASSERT_EQ(packages.size(), 1);
        const QStringList entries = ZipEntries(packages[0]);
        ASSERT_EQ(entries.size(), 1) << entries.join(QLatin1Char(' ')).toStdString();
        // For photo.jpg the entry must begin with "e", differ from photo.jpg and still end in
        // ".jpg". Without a template the comparison is exact, including the space and the Cyrillic
        // letters of the first case.
        if (c.templated)
            EXPECT_TRUE(entries[0].startsWith(QLatin1String(c.templated)) && entries[0] != stored
                        && entries[0].endsWith(QLatin1Char('.') + QFileInfo(stored).suffix()))
                << entries[0].toStdString();
        else
            EXPECT_EQ(entries[0], stored);
        const QString folder = Unzip(packages[0], QString::fromLatin1(c.fileType));
        EXPECT_EQ(VerifyAttached(folder + QLatin1Char('/') + entries[0]), body);
    }
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(DocumentExporters, TransitAndRepositoryDocumentsWithoutFilesAreRefused)
{
    // No onRestore handler is set and no file is stored, so there is nothing to pack.
    const int outgoing = MakeTranzit(QStringLiteral("SEND"), 57, QStringLiteral("OWN000000001"));
    const int repository = MakeDocument(dtRepozit2, QStringLiteral("SEND"));

    EXPECT_EQ(ErrorOf([&] { Export({outgoing}, false); }),
              QStringLiteral("Транзитный документ %1 не содержит файлов!").arg(outgoing));
    EXPECT_EQ(ErrorOf([&] { Export({repository}, false); }),
              QStringLiteral("Документ Репозитария %1 не содержит файлов!").arg(repository));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(DocumentExporters, StoreTempFilesKeepsTheWrittenFilesAndTheirSignatures)
{
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("kept.xml"));
    ParamStore()->SetPBNB(QStringLiteral("StoreTempFiles"), true);

    Export({order}, false);

    // The signature lies beside its file with the extension replaced: kept.xml gives kept.sgn. The
    // zip is missing from the list because Export has already moved it out.
    EXPECT_EQ(TempFiles(), (QStringList{QStringLiteral("kept.sgn"), QStringLiteral("kept.xml")}));
}

TEST_F(DocumentExporters, TheLogNamesEachDocumentAndPackage)
{
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("logged.xml"));

    const QStringList packages = Export({order}, false);

    // One document in one package gives three lines: the heading, the document and the package.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("Документы:"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("\tДокумент: "))) << log[1].toStdString();
    // The document by its number, never by a stand-in kind of "-1".
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" №%1: logged.xml").arg(GetDocNum(order)))) << log[1].toStdString();
    EXPECT_FALSE(log[1].contains(QStringLiteral("-1"))) << log[1].toStdString();
    // value(0) answers an empty string if no package was made, where packages[0] would stop the
    // whole program.
    EXPECT_EQ(log[2], QStringLiteral("\tПакет документов ") + QFileInfo(packages.value(0)).fileName());
}

// An order whose stored file its schema refuses is not packed: the run stops
// with the check's refusal, and the file written for it is taken back.
TEST_F(DocumentExporters, AnOrderWhoseFileFailsItsSchemaIsNotPacked)
{
    const int order = MakeOrder(QStringLiteral("SEND"), 57, QStringLiteral("refused.xml"));
    // The fake repeats this text as its refusal, so the exact comparison below also shows that the
    // message arrives without additions.
    writer.refusal = QStringLiteral("Документ №1 не соответствует XSD-схеме своего формата");

    EXPECT_EQ(ErrorOf([&] { Export({order}, false); }), writer.refusal);
    EXPECT_EQ(writer.checked, QList<int>{order});
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

} // namespace
