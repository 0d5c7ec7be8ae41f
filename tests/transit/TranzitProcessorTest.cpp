// The transit document processor with the real provider and the test PKI:
// what signing stores and links per kind of document, what taking the
// signature back deletes and keeps, the files restored for a package (open
// and sealed), and the covering letter as the workstation writes it.
#include "../documents/fakes/FakeDocToXMLFile.h"
#include "../exchange/ExchangeRunTestSupport.h"
#include "../import/CoveringLetter.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "crypto/CryptoManager.h"
#include "documents/files/StoredFiles.h"
#include "documents/transit/TranzitUtils.h"
#include "exchange/autoie/DocItems.h"
#include "xml/docs/XmlSchemaChecks.h"
#include "transit/CoveringLetterSchema.h"
#include "transit/TranzitProcessor.h"
#include "transit/TranzitProcessorPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The originator code given to the test documents. The letter test expects it spelled out as
// OWN000000001 inside ORIGINATOR, so the two have to change together.
const QString kOwn = QStringLiteral("OWN000000001");

// Adds to the exchange fixture what the processor tests share: lookups of document types, files
// hung on the current version, and readers that fetch stored bodies and signatures back out of the
// database. Results are read through SQL and the provider rather than from the processor, so a
// test sees what was really stored. The fake writer stands in for the main XML export and records
// its calls.
class TranzitProcessorTest : public ExchangeRunTest
{
protected:
    // Takes the smallest id that fits the condition, so repeated runs on the same data pick the
    // same type. The condition is pasted into the SQL and has to use the alias od.
    int Descriptor(const QString& condition)
    {
        // With no matching row min() gives null, and coalesce turns that into 0, which the check
        // below reports together with the condition. The check is not fatal, so the test goes on
        // with id 0 and its later failures follow from this one.
        const QVariant id = Scalar(QStringLiteral("select coalesce(min(od.order_desc_id), 0) from order_descriptors od where ")
                                   + condition);
        EXPECT_GT(id.toInt(), 0) << condition.toStdString();
        return id.toInt();
    }
    int Untyped() { return Descriptor(QStringLiteral("od.order_type_id = 'KVB0STND'")); }
    // A registrar document type whose documents keep a body of their own.
    int Registrar()
    {
        // 4RESTR08 is left out because Retrieve can keep the main XML of that type, while the
        // registrar test expects the XML to be deleted. The owner list test below covers that type
        // by itself.
        return Descriptor(QStringLiteral("od.order_type_id in (select order_type_id from doc_type_categories "
                                         "where doc_tc_id in ('POG', 'RPO', 'RDC', 'SVB')) "
                                         "and coalesce(od.body_table, '') <> '' and od.order_type_id <> '4RESTR08'"));
    }
    // A type of none of the signing kinds.
    int Plain() { return Descriptor(QStringLiteral("od.order_type_id = '10'")); }

    int Version(int docId)
    {
        // Asked from the database on each call and not remembered, so the helpers built on it
        // follow whichever version is current at that moment.
        return Scalar(QStringLiteral("select tranzit_doc_id from tranzit_docs where is_current = 'Y' and doc_id = %1").arg(docId))
            .toInt();
    }
    // A stored file linked to the current version (not to the document).
    int VersionFile(int docId, const QString& type, const QString& name, const QByteArray& body, const QString& ident,
                    bool sign, bool packed = true)
    {
        const QString path = work.file(QStringLiteral("version/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        // The signature has to lie beside the body before AddToFiles runs, as the same flag tells
        // that call to store a signature with the file.
        if (sign)
            cryptoPort.SignFile(path, false);
        const int fileId = AddToFiles(path, type, sign, packed);
        AddTranzitFileDetail(Version(docId), fileId, ident);
        // Both work files go, because the loops below call this again with the same name, such as
        // SELL_AGR.XML or loaded.xml. A signature left here would lie beside the next body of that
        // name. Removing one that was never made does nothing.
        QFile::remove(path);
        QFile::remove(SignFileName(path));
        return fileId;
    }
    // The stored signatures of the file as the provider checks them against its body.
    TSignCheckArray Signatures(int fileId)
    {
        const QString path = work.file(QStringLiteral("check/%1.bin").arg(fileId));
        QDir().mkpath(QFileInfo(path).path());
        // The same file id is checked more than once in a test, before and after a change. Without
        // removing the old pair, a signature saved by the first check would still be found after
        // the stored one had gone.
        QFile::remove(path);
        QFile::remove(SignFileName(path));
        SaveStoredFile(fileId, path, true, true);
        TSignCheckArray checks;
        // An unsigned file gets no signature file, so the provider is not asked and the array
        // stays empty. That is how ValidSignatures comes to return 0 for it.
        if (QFileInfo::exists(SignFileName(path)))
            Facade().GetFileSignChecks(path, checks, false);
        return checks;
    }
    // Gives one number that tests both count and validity: 0 for an unsigned file, the count when
    // each signature has status 0, and -1 as soon as one fails. Two good signatures and one bad
    // one give -1, not 2, so comparing with the expected count is enough.
    int ValidSignatures(int fileId)
    {
        const TSignCheckArray checks = Signatures(fileId);
        for (const TSignCheck& check : checks)
            if (check.Status != 0)
                return -1;
        return int(checks.size());
    }
    QByteArray Body(int fileId)
    {
        // A folder apart from the one Signatures uses, so reading a body never disturbs a file and
        // signature pair saved there. A file that can't be opened comes back as an empty array,
        // the same as an empty body.
        const QString path = work.file(QStringLiteral("body/%1.bin").arg(fileId));
        QDir().mkpath(QFileInfo(path).path());
        SaveStoredFile(fileId, path, true, false);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString LinkedFiles(int docId)
    {
        // Column joins the rows with commas, so two links read as "5,6" and none as an empty
        // string. The expected strings name the files in the order they were stored, which relies
        // on later files getting higher ids.
        return Column(QStringLiteral("select file_id from tranzit_files_dtl where tranzit_doc_id = %1 order by file_id")
                          .arg(Version(docId)));
    }
    // The argument is what follows "from": the table, or a join, with its condition.
    int Count(const QString& sql) { return Scalar(QStringLiteral("select count(*) from ") + sql).toInt(); }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lives as long as one test, so the calls pile up over the cases of a loop. A test that counts
    // calls per case has to clear them itself.
    FakeDocToXMLFile writer;
};

TEST_F(TranzitProcessorTest, AVersionIsRequired)
{
    // MakeDocument is used here in place of MakeTranzit, so the document has no row in
    // tranzit_docs. The constructor itself throws, before any signing or retrieving can be asked
    // for.
    const int bare = MakeDocument(dtTranzit, QStringLiteral("SIGN"));
    EXPECT_EQ(ErrorOf<ETranzitProcessorError>([&] { TTranzitProcessor processor(bare); }),
              QStringLiteral("Не найдены данные в таблице tranzit_docs по Doc_ID = %1").arg(bare));
}

TEST_F(TranzitProcessorTest, AnUntypedDocumentsFilesAreSignedBesideTheirOldSignaturesAndLinkedToTheVersion)
{
    const int doc = MakeTranzit(QStringLiteral("SIGN"), Untyped(), kOwn);
    const int plain = StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("letter.txt"),
                                   QStringLiteral("письмо").toUtf8(), false);
    const int signedBefore = StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"),
                                          QStringLiteral("contract.pdf"), "%PDF-1.4", true);
    // A second document of the same type with its own unsigned file. It shows that signing is
    // limited to the document the processor was made for: its file must still have 0 signatures at
    // the end.
    const int other = MakeTranzit(QStringLiteral("SIGN"), Untyped(), kOwn);
    const int untouched = StoreDocFile(other, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"),
                                       QStringLiteral("other.txt"), "other", false);

    // Each step of the test makes a new processor, so signing, retrieving and signing again share
    // nothing but the database.
    TTranzitProcessor(doc).SignTranzitDoc();

    EXPECT_EQ(ValidSignatures(plain), 1);
    // One stored signature plus the new one makes 2. Both must also be valid for the body,
    // otherwise ValidSignatures would give -1.
    EXPECT_EQ(ValidSignatures(signedBefore), 2) << "the new signature joins the stored one";
    EXPECT_EQ(Body(plain), QStringLiteral("письмо").toUtf8());
    EXPECT_EQ(Body(signedBefore), QByteArray("%PDF-1.4"));
    EXPECT_EQ(LinkedFiles(doc), QStringLiteral("%1,%2").arg(plain).arg(signedBefore));
    // coalesce catches a send name that is null as well as one that is empty. A count of 0 would
    // also come out if no links existed, so it means something only together with the check of the
    // linked files above.
    EXPECT_EQ(Count(QStringLiteral("tranzit_files_dtl where coalesce(sendfilename, '') = '' and file_id in (%1, %2)")
                        .arg(plain)
                        .arg(signedBefore)),
              0);
    EXPECT_EQ(ValidSignatures(untouched), 0);
    // The work files used for signing must be gone afterwards. If not, the message lists their
    // names.
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();

    // Taken back, the files stay the document's, unsigned and without version
    // link; the next signing starts from unsigned files.
    TTranzitProcessor(doc).Retrieve();
    EXPECT_EQ(LinkedFiles(doc), QString());
    // Retrieve clears the signature that was there before signing as well as the new one, so the
    // state from before signing is not restored: contract.pdf came in signed and is now unsigned.
    EXPECT_EQ(Count(QStringLiteral("files where file_sign is not null and file_id in (%1, %2)").arg(plain).arg(signedBefore)),
              0);
    EXPECT_EQ(Count(QStringLiteral("doc_file where relation_type = 'TRNZT_FILE' and doc_id = %1").arg(doc)), 2);
    EXPECT_EQ(Body(signedBefore), QByteArray("%PDF-1.4"));

    TTranzitProcessor(doc).SignTranzitDoc();
    // Now 1 and not 2 as after the first signing, because Retrieve took away both earlier
    // signatures and this run found none to join.
    EXPECT_EQ(ValidSignatures(signedBefore), 1);
    EXPECT_EQ(LinkedFiles(doc), QStringLiteral("%1,%2").arg(plain).arg(signedBefore));
}

TEST_F(TranzitProcessorTest, ASignatureLeftInTheTemporaryFolderDoesNotJoinTheNewOne)
{
    const int doc = MakeTranzit(QStringLiteral("SIGN"), Untyped(), kOwn);
    const int file = StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("stale.txt"),
                                  "новый текст", false);
    // An earlier run left the signature of another text under the work file's name.
    const QString leftover = StoreTempDir() + QStringLiteral("stale.txt");
    QDir().mkpath(StoreTempDir());
    // Signs the other text and then removes only the text, so a lone signature remains. The
    // assertion after it makes sure the signature is really there before the processor runs.
    SignedFile(leftover, "прежний текст");
    QFile::remove(leftover);
    ASSERT_TRUE(QFileInfo::exists(SignFileName(leftover)));

    TTranzitProcessor(doc).SignTranzitDoc();

    // Had the leftover been taken in, it would be a signature over the older text. The check
    // against the new body would then fail and the result would be -1 instead of 1.
    EXPECT_EQ(ValidSignatures(file), 1);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(TranzitProcessorTest, AnEmptyFileIsNotSigned)
{
    const int doc = MakeTranzit(QStringLiteral("SIGN"), Untyped(), kOwn);
    const int empty = StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("empty.txt"),
                                   QByteArray(), false);

    // Signing throws instead of skipping the empty file. The checks that follow show that the
    // failure leaves neither a stored signature nor work files behind.
    EXPECT_EQ(ErrorOf([&] { TTranzitProcessor(doc).SignTranzitDoc(); }),
              QStringLiteral("Попытка подписать файл нулевой длины"));
    EXPECT_EQ(ValidSignatures(empty), 0);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(TranzitProcessorTest, ARegistrarDocumentGetsItsMainXmlWrittenAndSignedAndRetrieveDeletesOnlyThat)
{
    const int doc = MakeTranzit(QStringLiteral("SIGN"), Registrar(), kOwn);
    // Both files are of the same type and linked to the version, unsigned. They differ in name,
    // body and ident code, and Retrieve treats them differently: the file with code 1200 stays
    // linked, the one with 1132 loses its link, and both stay in the files table.
    const int kept = VersionFile(doc, QStringLiteral("TRZT_WRD"), QStringLiteral("kept.doc"), "kept", QStringLiteral("1200"), false);
    const int unlinked =
        VersionFile(doc, QStringLiteral("TRZT_WRD"), QStringLiteral("anketa.doc"), "anketa", QStringLiteral("1132"), false);

    TTranzitProcessor(doc).SignTranzitDoc();

    // Fatal, because the next check indexes the first call. The fake records a call as the target
    // path, a space and the format.
    ASSERT_EQ(writer.calls.size(), 1);
    EXPECT_TRUE(writer.calls[0].endsWith(QStringLiteral("/DOC.XML XML"))) << writer.calls[0].toStdString();
    // The two files added above are TRZT_WRD, so the type TRZT_PRM on this version finds only the
    // XML written during signing.
    const int main = Scalar(QStringLiteral("select f.file_id from files f join tranzit_files_dtl t on t.file_id = f.file_id "
                                           "where f.file_type = 'TRZT_PRM' and t.tranzit_doc_id = %1")
                                .arg(Version(doc)))
                         .toInt();
    EXPECT_EQ(Column(QStringLiteral("select file_name from files where file_id = %1").arg(main)), QStringLiteral("DOC.XML"));
    // The fake puts the document id into the body, which shows that the stored file is what the
    // writer made for this very document.
    EXPECT_EQ(Body(main), QStringLiteral("<ORDER doc_id=\"%1\" pass=\"1\"/>").arg(doc).toUtf8());
    // Signing covers the files already linked to the version as well as the new main XML, each
    // with exactly one signature.
    for (const int fileId : {kept, unlinked, main})
        EXPECT_EQ(ValidSignatures(fileId), 1) << fileId;
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();

    TTranzitProcessor(doc).Retrieve();

    EXPECT_EQ(Count(QStringLiteral("files where file_id = %1").arg(main)), 0) << "made at signing";
    EXPECT_EQ(LinkedFiles(doc), QString::number(kept));
    // Losing the link does not delete a file: both rows are still there and without signatures.
    // Only the main XML made at signing is removed.
    EXPECT_EQ(Count(QStringLiteral("files where file_sign is null and file_id in (%1, %2)").arg(kept).arg(unlinked)), 2);
}

TEST_F(TranzitProcessorTest, AnOwnerListOrderKeepsItsLoadedMainXmlOnRetrieveUnlessItHasShareholders)
{
    // With no shareholders in the database the loaded XML is kept, unsigned and linked. With
    // shareholders it is removed together with its link.
    const struct {
        bool shareholders;
        bool kept;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        const int doc = MakeTranzit(QStringLiteral("SEND"),
                                    Descriptor(QStringLiteral("od.order_type_id = '4RESTR08' and "
                                                              "coalesce(od.body_table, '') <> ''")),
                                    kOwn);
        // Stored with a signature, so that finding file_sign null afterwards proves Retrieve
        // cleared it and not that it was never there.
        const int main = VersionFile(doc, QStringLiteral("TRZT_PRM"), QStringLiteral("list.xml"), "<LIST/>", QString(), true);
        // The document id serves as the key in both tables, which gives the chain from document to
        // register list to shareholder. It differs from case to case, so the keys of the two cases
        // do not collide.
        if (c.shareholders)
            Exec(QStringLiteral("insert into ol_register_list (doc_id, ol_register_id) values (%1, %1);"
                                "insert into ol_shareholders (ol_register_id, ol_shareholder_id) values (%1, %1)")
                     .arg(doc));

        TTranzitProcessor(doc).Retrieve();

        EXPECT_EQ(Count(QStringLiteral("files where file_id = %1 and file_sign is null").arg(main)), c.kept ? 1 : 0)
            << c.shareholders;
        EXPECT_EQ(LinkedFiles(doc), c.kept ? QString::number(main) : QString()) << c.shareholders;
    }
}

TEST_F(TranzitProcessorTest, LeaveSignatureDecidesWhetherAStoredSignatureStays)
{
    // A body stored unpacked comes back as it was: it is stored again as its row says.
    const struct {
        // The file starts with one signature. Leaving it gives 1 + 1 = 2 after signing; not
        // leaving it gives only the new one, so 1, whether or not the body is stored packed.
        bool leave;
        bool packed;
        int signatures;
    } cases[] = {{true, true, 2}, {false, true, 1}, {false, false, 1}};
    for (const auto& c : cases) {
        const int doc = MakeTranzit(QStringLiteral("SIGN"), Registrar(), kOwn);
        // A file of type TRZT_PRM on the version counts as the document's main XML, so signing
        // uses it and does not call the writer.
        const int loaded = VersionFile(doc, QStringLiteral("TRZT_PRM"), QStringLiteral("loaded.xml"), "<LOADED/>",
                                       QString(), true, c.packed);
        TTranzitProcessor processor(doc);
        // The choice belongs to this processor object, so it has to be made before signing and on
        // the same object that signs.
        processor.SetLeaveSignature(c.leave);

        processor.SignTranzitDoc();

        EXPECT_EQ(ValidSignatures(loaded), c.signatures) << c.leave << c.packed;
        EXPECT_EQ(Body(loaded), QByteArray("<LOADED/>")) << c.packed;
    }
    // The calls are not cleared between the cases, so one check after the loop covers all three.
    EXPECT_TRUE(writer.calls.isEmpty()) << "a document with its main XML is not written again";
}

TEST_F(TranzitProcessorTest, AnAgreementSignsItsTextAndItsOfferOrTheAcceptedOffer)
{
    // The cases cross who is acting, agreed or not, with whether the text is sent. An offer still
    // to be accepted is written anew, while an acceptance signs the offer that is already there.
    const struct {
        const char* what;
        const char* agreed;
        const char* sendText;
        int textSignatures;   // -1: the text is not sent (not signed, not linked)
        int offerSignatures;  // of the offer present before signing (0: none)
        bool offerWritten;    // SELL_AGR.XML made and signed
    } cases[] = {
        {"the offer, text first signed afresh", "N", "Y", 1, 0, true},
        {"the acceptance, signatures added", "Y", "Y", 2, 2, false},
        {"the offer without its text", "N", "N", -1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the third case would see 2 calls, one of its own and one from the first
        // case, and fail against the expected 1.
        writer.calls.clear();
        const int doc = MakeTranzit(QStringLiteral("SIGN"), Descriptor(QStringLiteral("od.order_type_id = '2SELL_RU'")), kOwn);
        // Stored with one signature, which lets the cases be told apart: 1 after the new offer
        // means the old one was replaced, 2 after the acceptance means one was added. If the text
        // is not sent, 1 means it was left alone.
        const int text = StoreDocFile(doc, QStringLiteral("AGR_TEXT"), QStringLiteral("TRZT"), QStringLiteral("text.doc"),
                                      "текст договора", true);
        Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agrement_code, file_id, agreed, "
                            "send_text_with_doc) values (%1, 'AGR-1', %2, '%3', '%4')")
                 .arg(Version(doc))
                 .arg(text)
                 .arg(QLatin1String(c.agreed), QLatin1String(c.sendText)));
        // Only an accepted agreement has its offer before signing. In the other cases the id stays
        // 0, which also switches off the check of the offer's signatures further down.
        const int offer = QLatin1String(c.agreed) == QLatin1String("Y")
                              ? VersionFile(doc, QStringLiteral("TRZT_PRM"), QStringLiteral("SELL_AGR.XML"), "<OFFER/>",
                                            QString(), true)
                              : 0;

        TTranzitProcessor(doc).SignTranzitDoc();

        // A text that is not sent must keep its own signature and get no link to the version. A
        // check of the signature count alone could not tell this from signing afresh, as both give
        // 1.
        if (c.textSignatures < 0) {
            EXPECT_EQ(ValidSignatures(text), 1) << "as stored";
            EXPECT_EQ(Count(QStringLiteral("tranzit_files_dtl where file_id = %1").arg(text)), 0);
        } else {
            EXPECT_EQ(ValidSignatures(text), c.textSignatures);
            EXPECT_EQ(Count(QStringLiteral("tranzit_files_dtl where file_id = %1").arg(text)), 1);
        }
        if (offer) {
            EXPECT_EQ(ValidSignatures(offer), c.offerSignatures);
        }
        EXPECT_EQ(writer.calls.size(), c.offerWritten ? 1 : 0);
        if (c.offerWritten) {
            // max() over no rows is null, so coalesce gives id 0 when the offer was not stored and
            // the signature check below is made against that id.
            const int written = Scalar(QStringLiteral("select coalesce(max(f.file_id), 0) from files f join "
                                                      "tranzit_files_dtl t on t.file_id = f.file_id where "
                                                      "f.file_type = 'TRZT_PRM' and f.file_name = 'SELL_AGR.XML' "
                                                      "and t.tranzit_doc_id = %1")
                                            .arg(Version(doc)))
                                    .toInt();
            EXPECT_EQ(ValidSignatures(written), 1);
        }
        // Every file of the version has its send name.
        EXPECT_EQ(Count(QStringLiteral("tranzit_files_dtl where coalesce(sendfilename, '') = '' and tranzit_doc_id = %1")
                            .arg(Version(doc))),
                  0);
        EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(TranzitProcessorTest, AnAgreementWithoutItsRowOrItsAcceptedOfferIsNotSigned)
{
    const int descriptor = Descriptor(QStringLiteral("od.order_type_id = '2SELL_RU'"));
    // No row is added to tranzit_doc_agr_sell, and the document is otherwise ready for signing.
    // The message names the document id, while the one for a missing offer names the version id.
    const int bare = MakeTranzit(QStringLiteral("SIGN"), descriptor, kOwn);
    EXPECT_EQ(ErrorOf<ETranzitProcessorError>([&] { TTranzitProcessor(bare).SignTranzitDoc(); }),
              QStringLiteral("Не найдены данные в таблице tranzit_doc_agr_sell по Doc_ID = %1").arg(bare));

    const int accepted = MakeTranzit(QStringLiteral("SIGN"), descriptor, kOwn);
    // Agreed is Y, but no SELL_AGR.XML is linked to the version. An acceptance has nothing to sign
    // then, and the writer must not be called to make up an offer, which the last check confirms
    // for both refusals.
    Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, agrement_code, agreed, send_text_with_doc) "
                        "values (%1, 'AGR-2', 'Y', 'N')")
             .arg(Version(accepted)));
    EXPECT_EQ(ErrorOf<ETranzitProcessorError>([&] { TTranzitProcessor(accepted).SignTranzitDoc(); }),
              QStringLiteral("Не найдена акцептованная оферта\rTranzit_Doc_ID = %1").arg(Version(accepted)));
    EXPECT_TRUE(writer.calls.isEmpty());
}

TEST_F(TranzitProcessorTest, ATypeOfNoSigningKindLeavesItsFilesAsTheyAre)
{
    const int doc = MakeTranzit(QStringLiteral("SIGN"), Plain(), kOwn);
    const int file = VersionFile(doc, QStringLiteral("TRZT_WRD"), QStringLiteral("note.doc"), "note", QStringLiteral("1132"), false);

    // Signing such a type is not an error: the call returns normally, signs nothing and writes no
    // XML.
    TTranzitProcessor(doc).SignTranzitDoc();

    EXPECT_EQ(ValidSignatures(file), 0);
    EXPECT_TRUE(writer.calls.isEmpty());
}

TEST_F(TranzitProcessorTest, RestoredFilesLieUnderTheirSendNamesWithTheirSignatures)
{
    const int doc = MakeTranzit(QStringLiteral("SEND"), Untyped(), kOwn);
    const int first = StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("a.txt"), "first", false);
    const int second = StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("b.txt"), "second", false);
    TTranzitProcessor(doc).SignTranzitDoc();
    // Neither level of this folder exists yet, and the test does not create it, so restoring has
    // to make the whole path.
    const QString folder = work.file(QStringLiteral("package/inner"));

    const TTranzitFileLines lines = TTranzitProcessor(doc).RestoreTranzitFiles(folder);

    // Fatal, because the loop indexes two lines. They are expected in the order of the file ids,
    // which is the order the files were stored in.
    ASSERT_EQ(lines.size(), 2);
    const QList<int> ids{first, second};
    const QList<QByteArray> bodies{"first", "second"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].FileId, ids[i]);
        // Signing fills in the send name, so the test reads it from the link rather than fixing
        // it. The original names a.txt and b.txt are not used in the folder.
        const QString sendName =
            Column(QStringLiteral("select sendfilename from tranzit_files_dtl where file_id = %1").arg(ids[i]));
        EXPECT_EQ(lines[i].Path, folder + QLatin1Char('/') + sendName);
        EXPECT_EQ(Read(lines[i].Path), bodies[i]);
        TSignCheckArray checks;
        // The signature is looked for beside the restored file, so this also shows that the two
        // were written under matching names.
        Facade().GetFileSignChecks(lines[i].Path, checks, false);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].Status, 0u);
    }
}

TEST_F(TranzitProcessorTest, AClosedEnvelopeIsSealedForTheRecipientsCertificates)
{
    const int doc = MakeTranzit(QStringLiteral("SEND"), Untyped(), kOwn);
    // This flag turns restoring into sealing. The recipient code then decides whose certificates
    // are looked up in tranzit_contragents.
    Exec(QStringLiteral("update tranzit_docs set encrypted = 'Y', recipient_code = 'RCP000000001' where doc_id = %1").arg(doc));
    StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("secret.txt"), "секрет", false);
    TTranzitProcessor(doc).SignTranzitDoc();

    // Without the recipient's certificates nothing is written.
    const QString refused = work.file(QStringLiteral("refused"));
    EXPECT_EQ(ErrorOf<EInfoException>([&] { TTranzitProcessor(doc).RestoreTranzitFiles(refused); }),
              QStringLiteral("Не определены ключи для шифрования \"закрытого пакета\" для депонента RCP000000001"));
    // Also holds if the folder was never made. What matters is that no unsealed copy is left after
    // the refusal.
    EXPECT_TRUE(QDir(refused).isEmpty(QDir::Files)) << QDir(refused).entryList(QDir::Files).join(' ').toStdString();

    // The certificate is entered by its subject name. Here it is one the tests hold the key for,
    // which is why the envelope can be opened below with DecryptWithDepositoryKey.
    Exec(QStringLiteral("insert into tranzit_contragents (person_code, certificates) values ('RCP000000001', "
                        "'<certs><cert><name>%1</name></cert></certs>')")
             .arg(Subject(QStringLiteral("dep1"))));
    const QString folder = work.file(QStringLiteral("sealed"));
    const TTranzitFileLines lines = TTranzitProcessor(doc).RestoreTranzitFiles(folder);

    ASSERT_EQ(lines.size(), 1);
    const QString sealed = lines[0].Path;
    TSignCheckArray outer;
    Facade().GetFileSignChecks(sealed, outer, false);
    ASSERT_EQ(outer.size(), 1u) << "the envelope is signed again beside it";
    EXPECT_EQ(outer[0].Status, 0u);
    // The layers come off from the outside in: the signature beside the envelope was checked
    // first, then the envelope is decrypted, and inside lies a message that carries both the text
    // and its signature.
    const QString opened = DecryptWithDepositoryKey(sealed, work.file(QStringLiteral("opened.p7")));
    EXPECT_EQ(VerifyAttached(opened), QStringLiteral("секрет").toUtf8());
    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort(Qt::CaseInsensitive);
    // Just the envelope and its signature. A third file would be a leftover of the sealing,
    // possibly the open text.
    EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString();
}

TEST_F(TranzitProcessorTest, TheSendRunPacksATransitDocumentWithItsFilesAndANewCoveringLetter)
{
    // Puts the real processor behind the port that the send run calls, in place of the fixture's
    // own tranzit object.
    InstallTranzitProcessorPort();
    const int doc = MakeTranzit(QStringLiteral("SIGN"), Untyped(), kOwn);
    Exec(QStringLiteral("update tranzit_docs set contragent_code = 'RCP000000001', recipient_code = 'RCP000000001' "
                        "where doc_id = %1")
             .arg(doc));
    const int file = StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("note.txt"),
                                  "заметка", false);
    TTranzitProcessor(doc).SignTranzitDoc();
    Exec(QStringLiteral("update documents set doc_status = 'SEND' where doc_id = %1").arg(doc));
    // Read after signing, since that is when the name is given. The archive must hold the file
    // under this name and not as note.txt.
    const QString sendName = Column(QStringLiteral("select sendfilename from tranzit_files_dtl where file_id = %1").arg(file));
    TDocumentCollection docs;
    docs.Add(doc);

    Send(docs, *dirSender);
    // The fixture's object goes back in before the first fatal check. An ASSERT that fails leaves
    // the test at once, and the real processor would then stay installed for the tests that
    // follow.
    SetTranzitProcessor(&tranzit);

    ASSERT_EQ(dirSender->kept.size(), 1) << actionLog.lines.join('/').toStdString();
    QString archive = dirSender->kept[0];
    // The package can arrive sealed or open depending on the run, so it is decrypted only when its
    // name says it is sealed.
    if (archive.endsWith(QStringLiteral(".CRY"), Qt::CaseInsensitive))
        archive = DecryptWithDepositoryKey(archive, work.file(QStringLiteral("plain.zip")));
    QStringList entries = ZipEntries(archive);
    entries.sort();
    // The match is exact, so a signature as an entry of its own would fail it: signatures travel
    // inside the files, as the next checks show. The expected list is written in sorted order, so
    // the send name has to sort before WINF.XML.
    EXPECT_EQ(entries, (QStringList{sendName, QStringLiteral("WINF.XML")})) << entries.join(' ').toStdString();
    const QString folder = Unzip(archive, QStringLiteral("opened"));
    EXPECT_EQ(VerifyAttached(folder + QLatin1Char('/') + sendName), QStringLiteral("заметка").toUtf8());
    const QString letter = QStringDecoder("windows-1251")(VerifyAttached(folder + QStringLiteral("/WINF.XML")));
    EXPECT_TRUE(letter.contains(QStringLiteral("STATE=\"ORIG_TO_KVB\""))) << letter.toStdString();
    EXPECT_TRUE(letter.contains(QStringLiteral("<FILE_NAME>%1</FILE_NAME>").arg(sendName))) << letter.toStdString();
    // The letter is also kept with the document, and exactly one is recorded for the run.
    EXPECT_EQ(Count(QStringLiteral("doc_file where relation_type = 'CVR_LET' and doc_id = %1").arg(doc)), 1);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

TEST(TranzitFileSizes, FilesAndFoldersAreMeasuredAndMissingOnesTold)
{
    TempDir dir;
    dir.write(QStringLiteral("a.bin"), "12345");
    // Two levels down, so the size of the folder is right only if the count goes through all
    // levels: 5 + 3 + 0 = 8 for the top folder, 3 + 0 = 3 for sub.
    dir.write(QStringLiteral("sub/deeper/b.bin"), "123");
    dir.write(QStringLiteral("sub/empty.bin"), QByteArray());
    const struct {
        QString path;
        // -1 tells a missing file, or a folder, from a file that exists but is empty, which gives
        // 0.
        qint64 file;
        // There is no such mark here: 0 is the answer for a file and for a missing path alike.
        qint64 folder;
    } cases[] = {
        {dir.file(QStringLiteral("a.bin")), 5, 0},
        {dir.file(QStringLiteral("sub/empty.bin")), 0, 0},
        {dir.file(QStringLiteral("missing.bin")), -1, 0},
        {dir.file(QStringLiteral("sub")), -1, 3},
        {dir.path(), -1, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranzitFileSize(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(TranzitFolderSize(c.path), c.folder) << c.path.toStdString();
    }
}

// --- the covering letter ---

class CoveringLetterTest : public TranzitProcessorTest
{
protected:
    // An untyped document to the participant with two files, signed.
    int Letterable(const QString& recipient = QStringLiteral("RCP000000001"), bool threeFiles = false)
    {
        const int doc = MakeTranzit(QStringLiteral("SEND"), Untyped(), kOwn);
        // P0 appears twice in the statement and is bound once, so contragent and recipient are the
        // same participant. Parameters keep the Cyrillic subject out of the SQL text.
        ExecParamSQL(QStringLiteral("update tranzit_docs set contragent_code = :P0, recipient_code = :P0, "
                                    "depositary_code = 'KVB000000000', conversation_id = 'conv-1', subject = :P1 "
                                    "where doc_id = :P2"),
                     {recipient, QStringLiteral("Тема письма"), doc});
        // This number comes out in the letter as CONTR_LETTER_ID.
        Exec(QStringLiteral("update documents set doc_num = 'N-17' where doc_id = %1").arg(doc));
        // Replaced on each call, so after several documents the list holds only the ids of the
        // latest one. The ids come back in the letter as CONTR_DOC_ID.
        files = {StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("one.txt"), "1", false),
                 StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("two.txt"), "2", false)};
        if (threeFiles)
            files << StoreDocFile(doc, QStringLiteral("TRNZT_FILE"), QStringLiteral("TRZT"), QStringLiteral("three.txt"),
                                  "3", false);
        // The letter lists files linked to the version under their send names, and signing is what
        // creates both. A letter written before it would have no files to name.
        TTranzitProcessor(doc).SignTranzitDoc();
        return doc;
    }
    // Makes the folder, then writes the letter with a new processor, so changes a test made to the
    // rows after signing are seen. Separate names let a test keep several letters of one document
    // side by side.
    QString Write(int doc, bool testMode, const QString& name = QStringLiteral("letter/WINF.XML"))
    {
        const QString path = work.file(name);
        QDir().mkpath(QFileInfo(path).path());
        TTranzitProcessor(doc).CreateCoveringLetter(testMode, path);
        return path;
    }
    QString Text(const QString& path)
    {
        // Decodes by the encoding the letter declares. The test that checks the declaration itself
        // looks at the raw bytes from Read instead.
        QStringDecoder decoder("windows-1251");
        return decoder(Read(path));
    }
    QList<int> files;
};

TEST_F(CoveringLetterTest, TheLetterIsWindows1251WithItsElementsInOrder)
{
    const int doc = Letterable();

    const QString path = Write(doc, true);

    const QByteArray bytes = Read(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")) << bytes.left(60).toStdString();
    // These are the bytes of the subject with one byte per letter. In UTF-8 each Cyrillic letter
    // would take two bytes, so a letter that only claims to be Windows-1251 would fail here.
    EXPECT_TRUE(bytes.contains("\xD2\xE5\xEC\xE0 \xEF\xE8\xF1\xFC\xEC\xE0")) << "the subject in Windows-1251";
    const QString text = Text(path);
    // Read after the letter is written, because writing it stores the id. A GUID without braces
    // has 32 digits and 4 hyphens, which makes 36 characters.
    const QString guid = Column(QStringLiteral("select letter_guid from tranzit_docs where doc_id = %1").arg(doc));
    EXPECT_EQ(guid.size(), 36);
    // The pieces follow the order of elements that the schema fixes. The piece with CREATE_TIME
    // stops at the opening DATE, as the moment of writing is not known in advance.
    const QStringList ordered{
        QStringLiteral("<COVERING_LETTER PROCESSING_MODE=\"TEST\" STATE=\"ORIG_TO_KVB\" TRANSIT=\"YES\">"),
        QStringLiteral("<ORIGINATOR><CONTRAGENT><CONTRAGENT_CODE>OWN000000001</CONTRAGENT_CODE></CONTRAGENT></ORIGINATOR>"),
        QStringLiteral("<RECIPIENT><CONTRAGENT><CONTRAGENT_CODE>RCP000000001</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>"),
        QStringLiteral("<DEPOSITARY><CONTRAGENT><CONTRAGENT_CODE>KVB000000000</CONTRAGENT_CODE></CONTRAGENT></DEPOSITARY>"),
        QStringLiteral("<SERVICE_MARKS><LETTER_ID>") + guid + QStringLiteral("</LETTER_ID><SUBJECT>Тема письма</SUBJECT>"
                                                                         "<CONTR_LETTER_ID>N-17</CONTR_LETTER_ID>"
                                                                         "<LETTER_TYPE>KVB0STND</LETTER_TYPE>"
                                                                         "<CONVERSATION_ID>conv-1</CONVERSATION_ID>"
                                                                         "<CREATE_TIME><DATETIME><DATE>"),
        QStringLiteral("<DOC CONTR_DOC_ID=\"%1\" STORE_IN_KVB=\"YES\" ENCRYPTED=\"NO\" DELIVERY_TIMED_OUT=\"NO\" "
                       "TRANSFER_AGENT_CONTRACT=\"NO\"><FILE_NAME>")
            .arg(files[0]),
        QStringLiteral("</FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE><ORIGINAL_FILE_NAME>one.txt</ORIGINAL_FILE_NAME></DOC>"),
        QStringLiteral("<DOC CONTR_DOC_ID=\"%1\"").arg(files[1]),
        QStringLiteral("<ORIGINAL_FILE_NAME>two.txt</ORIGINAL_FILE_NAME></DOC></COVERING_LETTER>")};
    QString flat = text;
    // Takes out the white space between tags, so the pieces match however the letter is indented.
    // Text inside an element is untouched.
    flat.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    // Each piece is searched for from the end of the one before, so a piece that is present but
    // too early counts as missing. When one is missing the position stays put, and the rest are
    // still checked.
    qsizetype at = 0;
    for (const QString& part : ordered) {
        const qsizetype found = flat.indexOf(part, at);
        EXPECT_GE(found, 0) << part.toStdString() << "\n" << flat.toStdString();
        if (found >= 0)
            at = found + part.size();
    }
    EXPECT_FALSE(flat.contains(QStringLiteral("<MAIL"))) << "no mail type, no MAIL";
    EXPECT_FALSE(flat.contains(QStringLiteral("MAX_DELIVERY_TIME")));
    EXPECT_FALSE(flat.contains(QStringLiteral("IDENT_CODE"))) << "untyped files carry no ident code";

    // A live letter sent again keeps its letter id.
    const QString again = Text(Write(doc, false, QStringLiteral("again/WINF.XML")));
    EXPECT_TRUE(again.contains(QStringLiteral("PROCESSING_MODE=\"LIVE\""))) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("<LETTER_ID>") + guid + QStringLiteral("</LETTER_ID>")));
}

TEST_F(CoveringLetterTest, MailAndDeliveryTimeFollowTheVersion)
{
    const struct {
        const char* mailType;
        bool timedOut;
        // One column serves both outcomes: a fragment to find in the letter, or the whole error
        // text when the mail type is unknown.
        QString expected; // a fragment, or the error text
        bool error;
    } cases[] = {
        {"INT", false, QStringLiteral("<MAIL TYPE=\"EMAIL\">box@example.org</MAIL>"), false},
        {"OPM", true, QStringLiteral("<MAIL TYPE=\"OPENMAIL\">box@example.org</MAIL>"), false},
        {"FAX", false, QStringLiteral("Неизвестный тип почты FAX"), true},
    };
    for (const auto& c : cases) {
        const int doc = Letterable();
        // The deadline is set in each case, but only delivery_timed_out brings it into the letter.
        // That is why the first case must contain none.
        Exec(QStringLiteral("update tranzit_docs set mail_type = '%1', mail_address = 'box@example.org', "
                            "delivery_timed_out = '%2', max_delivery_time = '2026-12-20 15:30:00' where doc_id = %3")
                 .arg(QLatin1String(c.mailType), c.timedOut ? QStringLiteral("Y") : QStringLiteral("N"))
                 .arg(doc));
        if (c.error) {
            EXPECT_EQ(ErrorOf([&] { Write(doc, false); }), c.expected);
            continue;
        }
        QString text = Text(Write(doc, false));
        text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        // The fragment runs on into DOC_TYPE, so it also fixes the place of the deadline within
        // the DOC element. Each file repeats it, so two files give a count of 2.
        const QString deadline = QStringLiteral("<MAX_DELIVERY_TIME><DATETIME><DATE>20.12.2026</DATE><TIME>15:30:00</TIME>"
                                                "</DATETIME></MAX_DELIVERY_TIME><DOC_TYPE>");
        EXPECT_EQ(text.count(deadline), c.timedOut ? 2 : 0) << c.mailType;
        EXPECT_EQ(text.count(QStringLiteral("DELIVERY_TIMED_OUT=\"YES\"")), c.timedOut ? 2 : 0);
    }
}

TEST_F(CoveringLetterTest, UntypedDocumentsToTheDepositorysUnitsAreRefusedUnlessAllowed)
{
    const struct {
        const char* recipient;
        // The near misses matter as much as the refusals: MC0152100000 is refused and MC0001200000
        // is not, so the first two letters alone do not decide.
        bool refused;
    } cases[] = {
        {"KVB000MOS000", true}, {"MR0000000000", true}, {"MR0000000CLI", true},
        {"MC0152100000", true}, {"R00000000001", false}, {"MC0001200000", false},
    };
    const QString text = QStringLiteral("Отправка нетипизированных документов подразделениям КВБ отключена");
    for (const auto& c : cases) {
        const int doc = Letterable(QLatin1String(c.recipient));
        // Set in each round, because the round before left the parameter at "Yes". Its name is the
        // order type of the untyped documents.
        ParamStore()->SetPBNS(QStringLiteral("KVB0STND"), QStringLiteral("no"));
        const QString error = ErrorOf([&] { Write(doc, false, QStringLiteral("refusal/WINF.XML")); });
        EXPECT_EQ(error, c.refused ? text : QStringLiteral("(no error)")) << c.recipient;
        if (c.refused) {
            // A refusal must leave no trace on the version: no letter id and no send time. With
            // both null the expression reads NONE followed by true. This has to be checked before
            // the allowed letter below, which is written for the same document.
            EXPECT_EQ(Column(QStringLiteral("select coalesce(letter_guid, 'NONE') || (send_time is null) from tranzit_docs "
                                            "where doc_id = %1")
                                 .arg(doc)),
                      QStringLiteral("NONEtrue"))
                << c.recipient;
        }
        // The same document now goes through, so the refusal came from the parameter and not from
        // anything else in the document.
        ParamStore()->SetPBNS(QStringLiteral("KVB0STND"), QStringLiteral("Yes"));
        EXPECT_EQ(ErrorOf([&] { Write(doc, false, QStringLiteral("allowed/WINF.XML")); }), QStringLiteral("(no error)"))
            << c.recipient;
    }
}

TEST_F(CoveringLetterTest, TheOutgoingFoldersReaderTakesTheLetterBack)
{
    const int doc = Letterable();
    const QString folder = work.file(QStringLiteral("outbox"));
    // The reader finds each file by its stored name beside the letter.
    for (const QString& name : {QStringLiteral("one.txt"), QStringLiteral("two.txt")}) {
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content does not matter here, only that a file of this name lies there. It is closed
        // when the loop body ends, before the reader runs.
        file.write("x");
    }
    const QString letter = Write(doc, false, QStringLiteral("outbox/WINF.XML"));

    TDocList list;
    ReadCoveringLetter(letter, list);

    // Both files belong to one letter, so the reader makes one item with two parts, not two items.
    ASSERT_EQ(list.Count(), 1);
    TDocItem& item = list.Items(0);
    EXPECT_EQ(item.ContragentCode, QStringLiteral("RCP000000001"));
    EXPECT_EQ(item.DepositaryCode, QStringLiteral("KVB000000000"));
    // Files of an untyped document are all equal, so none of them becomes the main part. They stay
    // in the list in the order of the letter's DOC elements.
    EXPECT_EQ(item.MainDocItemPart, nullptr);
    ASSERT_EQ(item.DocItemPartList.size(), 2u);
    EXPECT_EQ(QFileInfo(item.DocItemPartList[0]->FileName).fileName(), QStringLiteral("one.txt"));
    EXPECT_EQ(item.DocItemPartList[1]->DocType, ietTrzt);
    EXPECT_FALSE(item.DocItemPartList[0]->Encrypted);
}

// --- the letter's schema ---

// The text the check against COVERING_LETTER gives; "(no error)" when the letter conforms.
QString SchemaFault(const TempDir& dir, const QString& letter)
{
    // The schema is written into the folder on the first call and found there by later ones, so a
    // test checking many letters writes it once.
    const QString schema = dir.file(QStringLiteral("schema/COVERING_LETTER.xsd"));
    QDir().mkpath(QFileInfo(schema).path());
    QFile xsd(schema);
    if (!xsd.exists() && xsd.open(QIODevice::WriteOnly))
        xsd.write(CoveringLetterSchema());
    // The checker reads the schema from disk, so what was written has to be flushed first. When
    // the file was not opened, closing it does nothing.
    xsd.close();
    return ErrorOf([&] { CheckXMLFileAgainstXSD(letter, schema); });
}

TEST_F(CoveringLetterTest, TheLettersTheWorkstationWritesConformToTheSchema)
{
    const struct
    {
        const char* name;
        const char* mailType;
        bool timedOut;
        bool threeFiles;
    } cases[] = {
        {"plain", "", false, false},
        {"mail", "INT", true, true},
        {"open mail", "OPM", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int doc = Letterable(QStringLiteral("RCP000000001"), c.threeFiles);
        // nullif turns the empty type of the first case into null, so that letter is written
        // without MAIL although an address is set. The comment is filled in each case, to have it
        // checked against the schema too.
        Exec(QStringLiteral("update tranzit_docs set mail_type = nullif('%1', ''), mail_address = 'box@example.org', "
                            "comment = 'Комментарий', delivery_timed_out = '%2', "
                            "max_delivery_time = '2026-12-20 15:30:00' where doc_id = %3")
                 .arg(QLatin1String(c.mailType), c.timedOut ? QStringLiteral("Y") : QStringLiteral("N"))
                 .arg(doc));
        const QString path = Write(doc, false, QStringLiteral("%1/WINF.XML").arg(doc));
        EXPECT_EQ(SchemaFault(work, path), QStringLiteral("(no error)")) << Text(path).toStdString();
        // The space after DOC keeps DOC_TYPE and similar elements out of the count.
        EXPECT_EQ(Text(path).count(QStringLiteral("<DOC ")), c.threeFiles ? 3 : 2);
    }
}

// The depository's and the recipient's letters: the workstation's elements
// with what each direction adds; the order is fixed for all.
TEST_F(CoveringLetterTest, TheOtherDirectionsConformAndAnElementOutOfOrderIsRefused)
{
    const QString when = QStringLiteral("<DATETIME><DATE>04.12.2026</DATE><TIME>10:11:12</TIME></DATETIME>");
    // Builds a one-file letter with slots for what the directions add: extra service marks after
    // CREATE_TIME, extra elements at the end of DOC, and a tail after it. The six values go in
    // with a single call, so text already inserted is not scanned for place marks again.
    const auto letter = [&](const QString& state, const QString& marks, const QString& docExtra, const QString& tail,
                            const QString& recipient) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<COVERING_LETTER PROCESSING_MODE=\"LIVE\" STATE=\"%1\" TRANSIT=\"YES\">"
                              "<ORIGINATOR><CONTRAGENT><CONTRAGENT_CODE>MC0001200000</CONTRAGENT_CODE></CONTRAGENT></ORIGINATOR>"
                              "<RECIPIENT>%5</RECIPIENT>"
                              "<DEPOSITARY><CONTRAGENT><CONTRAGENT_CODE>KVB000000000</CONTRAGENT_CODE></CONTRAGENT></DEPOSITARY>"
                              "<SERVICE_MARKS><LETTER_ID>a1b2</LETTER_ID><CONTR_LETTER_ID>17</CONTR_LETTER_ID>"
                              "<LETTER_TYPE>KVB0STND</LETTER_TYPE><CONVERSATION_ID>c-1</CONVERSATION_ID>"
                              "<CREATE_TIME>%6</CREATE_TIME>%2</SERVICE_MARKS>"
                              "<DOC CONTR_DOC_ID=\"7\" STORE_IN_KVB=\"YES\" ENCRYPTED=\"NO\" DELIVERY_TIMED_OUT=\"NO\" "
                              "TRANSFER_AGENT_CONTRACT=\"NO\"><FILE_NAME>W0000001.TXT</FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE>"
                              "<ORIGINAL_FILE_NAME>one.txt</ORIGINAL_FILE_NAME>%3</DOC>%4</COVERING_LETTER>")
            .arg(state, marks, docExtra, tail, recipient, when);
    };
    const QString code = QStringLiteral("<CONTRAGENT><CONTRAGENT_CODE>RCP000000001</CONTRAGENT_CODE></CONTRAGENT>");
    // Belongs after CREATE_TIME, where the builder puts the marks. One of the refused cases moves
    // this same text in front of CREATE_TIME, so only the order is wrong there.
    const QString receipt = QStringLiteral("<KVB_RECEPT_TIME>%1</KVB_RECEPT_TIME><KVB_LETTER_ID>555</KVB_LETTER_ID>").arg(when);
    const struct
    {
        const char* name;
        QString xml;
        // False in three cases, each with a single fault: a mark out of order, a STATE value the
        // schema does not list, and no DOC at all. The pattern that cuts DOC out works because the
        // letter is built as one line.
        bool conforms;
    } cases[] = {
        {"to the recipient", letter(QStringLiteral("KVB_TO_RECIP"), receipt,
                                    QStringLiteral("<RECIPIENT_DOC_ID>9</RECIPIENT_DOC_ID><KVB_STORAGE_DOC_ID>31</KVB_STORAGE_DOC_ID>"),
                                    QString(), code), true},
        {"with errors", letter(QStringLiteral("KVB_TO_RECIP_ERR"), receipt, QString(),
                               QStringLiteral("<CHECKING RESULT=\"ERROR\"><CAPTION>Ошибка формата</CAPTION></CHECKING>"), code),
         true},
        {"delivery receipt", letter(QStringLiteral("KVB_TO_ORIG"),
                                    receipt + QStringLiteral("<RECIPIENT_DELIV_TIME>%1</RECIPIENT_DELIV_TIME>"
                                                             "<ORIG_CONF_SEND_TIME>%1</ORIG_CONF_SEND_TIME>"
                                                             "<RECIPIENT_LETTER_ID>88</RECIPIENT_LETTER_ID>").arg(when),
                                    QStringLiteral("<KVB_STORAGE_DOC_ID>31</KVB_STORAGE_DOC_ID>"), QString(), code), true},
        {"recipient's receipt", letter(QStringLiteral("RECIP_TO_KVB"),
                                       receipt + QStringLiteral("<RECIPIENT_DELIV_TIME>%1</RECIPIENT_DELIV_TIME>"
                                                                "<RECIPIENT_LETTER_ID>88</RECIPIENT_LETTER_ID>").arg(when),
                                       QString(), QString(), code), true},
        {"recipient's receipt after the checks", letter(QStringLiteral("RECIP_TO_KVB"),
                                                        receipt + QStringLiteral("<KVB_CHECKING><CHECKING RESULT=\"SUCCESS\" "
                                                                                 "FACILITY=\"ЭЦП\"/></KVB_CHECKING>"
                                                                                 "<RECIPIENT_CHECKING><CHECKING RESULT=\"SUCCESS\"/>"
                                                                                 "</RECIPIENT_CHECKING><RECIPIENT_DELIV_TIME>%1"
                                                                                 "</RECIPIENT_DELIV_TIME><RECIPIENT_LETTER_ID>88"
                                                                                 "</RECIPIENT_LETTER_ID>").arg(when),
                                                        QString(), QString(), code), true},
        {"no depository code", letter(QStringLiteral("ORIG_TO_KVB"), QString(), QString(), QString(), code)
                                   .replace(QStringLiteral("KVB000000000"), QString()), true},
        {"recipient's mail", letter(QStringLiteral("KVB_TO_RECIP"), receipt, QString(), QString(),
                                    QStringLiteral("<CONTRAGENT><CONTRAGENT_CODE>RCP000000001</CONTRAGENT_CODE>"
                                                   "<MAIL Mail_type=\"EMAIL\">box@example.org</MAIL></CONTRAGENT>")), true},
        {"recipient by account", letter(QStringLiteral("ORIG_TO_KVB"), QString(), QString(), QString(),
                                        QStringLiteral("<ACCOUNT><ACCOUNT_CODE>L-1</ACCOUNT_CODE><REESTR_CODE>R-2</REESTR_CODE></ACCOUNT>")),
         true},
        {"receipt time before the letter's own", letter(QStringLiteral("KVB_TO_RECIP"), QString(), QString(), QString(), code)
                                                     .replace(QStringLiteral("<CREATE_TIME>"), receipt + QStringLiteral("<CREATE_TIME>")),
         false},
        {"unknown direction", letter(QStringLiteral("SIDEWAYS"), QString(), QString(), QString(), code), false},
        {"no file", letter(QStringLiteral("KVB_TO_RECIP"), QString(), QString(), QString(), code)
                        .replace(QRegularExpression(QStringLiteral("<DOC .*</DOC>")), QString()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = work.file(QStringLiteral("fixtures/%1.xml").arg(QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes match the UTF-8 declared in the header. The workstation's own letters are in
        // Windows-1251, so the two tests check the schema with both encodings.
        file.write(c.xml.toUtf8());
        file.close();
        const QString fault = SchemaFault(work, path);
        // A refused letter is compared only by the opening of the message, because what follows
        // depends on the fault that was found.
        if (c.conforms)
            EXPECT_EQ(fault, QStringLiteral("(no error)"));
        else
            EXPECT_TRUE(fault.startsWith(QStringLiteral("Документ не прошел проверку на соответствие формату."))) << fault.toStdString();
    }
}

// The letters the import tests build as the depository writes them keep to
// the schema in every direction; the order of their parts is the schema's.
TEST_F(CoveringLetterTest, TheDepositorysLettersOfTheImportTestsConform)
{
    const QString delivered = QStringLiteral("<RECIPIENT_DELIV_TIME>") + LetterDateTime(QStringLiteral("05.12.2026"))
                              + QStringLiteral("</RECIPIENT_DELIV_TIME><RECIPIENT_LETTER_ID>77</RECIPIENT_LETTER_ID>");
    // Starts from a default letter and changes only what the row names, so each case shows its
    // difference from the plain letter to the recipient, which is the first row.
    const auto with = [](auto change) {
        TLetter letter;
        change(letter);
        return letter;
    };
    const struct
    {
        const char* name;
        TLetter letter;
    } cases[] = {
        {"to the recipient", TLetter{}},
        {"with the depository's error", with([](TLetter& l) { l.KvbChecking = QStringLiteral("Подпись не проверена"); })},
        {"refused", with([](TLetter& l) {
             l.State = QStringLiteral("KVB_TO_RECIP_ERR");
             l.KvbChecking = QStringLiteral("<CHECKING RESULT=\"ERROR\" FACILITY=\"ЭЦП\"><CAPTION>Подпись неверна"
                                            "</CAPTION></CHECKING>");
         })},
        {"delivery receipt", with([&](TLetter& l) {
             // The same delivery marks serve two directions, to the originator and from the
             // recipient. The second also leaves out the depository's checks, so the schema has to
             // accept the marks with and without them.
             l.State = QStringLiteral("KVB_TO_ORIG");
             l.Marks = delivered;
         })},
        {"recipient's receipt", with([&](TLetter& l) {
             l.State = QStringLiteral("RECIP_TO_KVB");
             l.Marks = delivered;
             l.WithKvbChecking = false;
         })},
        {"subject and stored files", with([](TLetter& l) {
             l.Marks = QStringLiteral("<SUBJECT>Тема</SUBJECT>");
             // Two files in one letter with different extras: a storage id and a deadline in the
             // first, an ident code in the second. Both sets have to fit the fixed order of
             // elements within DOC.
             l.Docs = {TLetterDoc{QStringLiteral("data.txt"), QStringLiteral("TRZT_FILE"),
                                  QStringLiteral("STORE_IN_KVB=\"YES\" CONTR_DOC_ID=\"41\" DELIVERY_TIMED_OUT=\"YES\""),
                                  QStringLiteral("<KVB_STORAGE_DOC_ID>901</KVB_STORAGE_DOC_ID><MAX_DELIVERY_TIME>")
                                      + LetterDateTime(QStringLiteral("20.12.2026"), QStringLiteral("18:00:00"))
                                      + QStringLiteral("</MAX_DELIVERY_TIME>")},
                       TLetterDoc{QStringLiteral("NOTE.TXT"), QStringLiteral("TRZT_WRD"), QStringLiteral("STORE_IN_KVB=\"NO\""),
                                  QStringLiteral("<IDENT_CODE>1200</IDENT_CODE>")}};
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = work.file(QStringLiteral("depository/%1.xml").arg(QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written exactly as the builder returns it, with no conversion, so the bytes checked are
        // the same ones the import tests feed to the reader. If the builder and the schema drift
        // apart, this test fails.
        file.write(c.letter.Xml());
        file.close();
        EXPECT_EQ(SchemaFault(work, path), QStringLiteral("(no error)")) << c.letter.Xml().toStdString();
    }
}

} // namespace
