// Directory updates of the bank edition: a covering letter and its update
// from a data distribution centre, plain or in a closed envelope.
#include "TranzitTestSupport.h"

#include "core/data/ZeltTrans.h"
#include "core/settings/ParamStores.h"
#include "documents/files/StoredFiles.h"
#include "import/FMQUpdateImporter.h"
#include "TestPki.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace {

// Drives TFMQUpdateImporter with a covering letter and its update and checks what reaches
// s_update_log. A test that expects a logged update first registers a certificate for this
// participant, calls Mark, builds the package and hands it to Receive, which asks ItsMyDocs before
// it imports. The letter's sender and the certificate registration share this code, so a signature
// can be matched with the sender. Results are read back from the database, the receive protocol
// and the folder of received files. Packages that are not updates, and updates that cannot be
// read, are tested on ItsMyDocs alone.
const QString kCentre = QStringLiteral("QX0006100000");

// Builds the smallest update the tests need: a header that may hold a release date, and an empty
// tables element.
QByteArray Update(const QString& releaseDate)
{
    // Only a null string, such as QString(), drops the element. An empty but non-null string would
    // still write an empty release_date element.
    const QString header = releaseDate.isNull() ? QString()
                                                : QStringLiteral("<release_date>%1</release_date>").arg(releaseDate);
    // The bytes have to be UTF-8 because the declaration says so; one test passes a Cyrillic word
    // as the date.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><UPDATE><header>%1</header>"
                          "<tables/></UPDATE>")
        .arg(header)
        .toUtf8();
}

class FMQUpdates : public TranzitImporterTest
{
protected:
    // The letter from the sender listing the update under FILE_NAME.
    TLetter Letter(const QString& fileName = QStringLiteral("upd0001.xml"), const QString& attributes = QString())
    {
        TLetter letter;
        letter.Sender = kCentre;
        letter.Type = QStringLiteral("UPDATE");
        // UPDATE.XML is the original name of the file. OtherPackagesAreNoUpdateOfACentre puts
        // DATA.XML in its place, and the same package is then no longer recognised.
        letter.Docs = {TLetterDoc(fileName, QStringLiteral("TRZT_FILE"), attributes, QString(),
                                  QStringLiteral("UPDATE.XML"))};
        return letter;
    }
    // The file on disk is named upd0001.xml whatever the letter lists, so a test can make the two
    // names differ by passing another name to Letter.
    TFileList UpdatePackage(const TLetter& letter, const QByteArray& body)
    {
        return Package(letter, {{QStringLiteral("upd0001.xml"), body}});
    }
    // The update signed beside it by the keys given, as a centre's package comes.
    TFileList SignedPackage(const TLetter& letter, const QByteArray& body, const QStringList& signers)
    {
        // The signature goes into the received folder but not into the file list, so the package
        // still counts two files; a third one would make ItsMyDocs answer false.
        Received(QStringLiteral("upd0001.sgn"), Builder().DetachedSignature(body, signers));
        return UpdatePackage(letter, body);
    }
    // The crypto library up and the centre's participant with the certificate
    // of the key registered among the transit participants.
    void RegisterCentreCertificate(const QString& signer = QStringLiteral("second"))
    {
        // The default key is the one the accepted packages are signed with. The key p2001 stands
        // for another participant and is not registered for the centre here.
        RegisterCertificates(kCentre, {signer});
    }
    // What the receive protocol says from its line given on.
    QString Protocol(qsizetype from = 0) const { return receiver.Log().mid(from).join(QLatin1Char('\n')); }
    // The list is taken by reference because the tests read file ids from it after the import. A
    // failed ASSERT here leaves only this helper; the calling test goes on to its own checks.
    void Receive(TFileList& files)
    {
        TFMQUpdateImporter importer;
        // Set up before the ASSERT so that it also runs on an early return or an exception. A
        // signature left behind would lie beside the next package, whose update has the same file
        // name.
        const auto twinGone = qScopeGuard([&] { QFile::remove(received.file(QStringLiteral("upd0001.sgn"))); });
        ASSERT_TRUE(importer.ItsMyDocs(files));
        InThreadTransaction([&] { Import(importer, files); });
    }
    // The updates logged from now on.
    void Mark() { firstUpdate = Scalar(QStringLiteral("select coalesce(max(update_id), 0) from s_update_log")).toInt(); }
    // Gives one entry per update logged since Mark, as number, applied flag, dc and release date,
    // oldest first and separated by commas. With no new rows it is empty, which is how the tests
    // see that nothing was logged.
    QString UpdateLog() const
    {
        return Column(QStringLiteral("select update_number || '|' || applied || '|' || dc || '|' || "
                                     "to_char(release_date, 'YYYY-MM-DD HH24:MI:SS') from s_update_log "
                                     "where update_id > %1 order by update_id")
                          .arg(firstUpdate));
    }
    // The highest update_id at the last Mark. UpdateLog reads the rows strictly above it, so 0
    // means the whole log.
    int firstUpdate = 0;

    // Writes the stored file out to the work folder and reads it back, so that a test can compare
    // its bytes with what was sent.
    QByteArray Stored(int fileId)
    {
        // The id in the name keeps the copies of different stored files apart.
        const QString target = work.file(QStringLiteral("stored-%1").arg(fileId));
        SaveStoredFile(fileId, target, true, false);
        QFile file(target);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

TEST_F(FMQUpdates, AnUpdateIsLoggedUnappliedWithItsCentreAndReleaseDate)
{
    struct Case {
        const char* released;
        const char* logged;
    };
    RegisterCentreCertificate();
    // A two-digit year 24 is logged as 2024, and a date without a time as midnight: 17.05.24
    // becomes 2024-05-17 00:00:00.
    for (const Case& c : {Case{"17.05.24", "1|N|FMQ|2024-05-17 00:00:00"},
                          Case{"17.05.24 10:30:00", "1|N|FMQ|2024-05-17 10:30:00"}}) {
        // Without a new mark the second case would read two rows joined by a comma instead of its
        // own.
        Mark();
        TFileList files = SignedPackage(Letter(), Update(QLatin1String(c.released)), {QStringLiteral("second")});

        Receive(files);

        EXPECT_EQ(UpdateLog(), QLatin1String(c.logged)) << c.released << Protocol().toStdString();
        // The verified signature stays with the file under the centre's participant.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from imp_files_signs where file_id = %1 and sign_result = 0 "
                                        "and person_code = '%2'")
                             .arg(files.GetFileID(1))
                             .arg(kCentre))
                      .toInt(),
                  1);
    }
}

TEST_F(FMQUpdates, TwoUpdatesBothTakeNumberOneAndTheFlagLivesForTheRunningProgramOnly)
{
    RegisterCentreCertificate();
    // Starting from false makes the true value below proof that the import raised the flag.
    ParamStore()->SetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"), false);
    Mark();
    for (int i = 0; i < 2; ++i) {
        // The two packages are alike down to the release date, so the two rows also show that a
        // repeated update is logged again and not dropped.
        TFileList files = SignedPackage(Letter(), Update(QStringLiteral("17.05.24")), {QStringLiteral("second")});
        Receive(files);
    }

    EXPECT_EQ(UpdateLog(), QStringLiteral("1|N|FMQ|2024-05-17 00:00:00,1|N|FMQ|2024-05-17 00:00:00"));
    EXPECT_TRUE(ParamStore()->GetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER")));
    // The flag can be read from the store after the import, yet it must not count as a persistent
    // parameter.
    EXPECT_FALSE(ParamStore()->IsPersistent(QStringLiteral("RECEIVE_DICT_UPDATER")));
}

TEST_F(FMQUpdates, AnEncryptedUpdateIsStoredOpenAndNoDecryptedCopyStays)
{
    RegisterCentreCertificate();
    Mark();
    const QByteArray body = Update(QStringLiteral("01.06.24 08:00:00"));
    // The letter lists the name in upper case while the file is in lower case, so names are
    // matched regardless of case. No signature file is laid beside this package; the signature has
    // to come from inside the envelope.
    TFileList files = UpdatePackage(Letter(QStringLiteral("UPD0001.XML"), QStringLiteral("ENCRYPTED=\"YES\"")),
                                    Envelope(body));

    Receive(files);

    EXPECT_EQ(UpdateLog(), QStringLiteral("1|N|FMQ|2024-06-01 08:00:00"));
    // The stored bytes must equal the clear update and not the envelope that was received.
    EXPECT_EQ(Stored(files.GetFileID(1)), body);
    EXPECT_EQ(QDir(received.path()).entryList({QStringLiteral("*.CRY"), QStringLiteral("*.sgn"), QStringLiteral("*.SGN")},
                                              QDir::Files),
              QStringList());
}

// A covering letter says who sent it, but only the update's own signature by
// a certificate registered for the centre's participant makes it the centre's.
TEST_F(FMQUpdates, AnUpdateNotSignedByTheCentresParticipantIsRefusedInTheProtocol)
{
    RegisterCentreCertificate();
    const QByteArray body = Update(QStringLiteral("17.05.24"));
    // The package is a function and not a ready list because building it may write upd0001.sgn.
    // Each case must do that in its own turn, or the cases would overwrite one another's
    // signature.
    struct Case {
        const char* why;
        std::function<TFileList()> package;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a plain update", [&] { return UpdatePackage(Letter(), body); }, "файл не подписан"},
        {"signed by another participant", [&] { return SignedPackage(Letter(), body, {QStringLiteral("p2001")}); },
         "не соответствуют участнику «QX0006100000»"},
        {"changed after signing",
         [&] {
             // The signature covers the update of 17.05.24 while the package carries the one of
             // 18.05.24, so the signer is right but the content does not match.
             Received(QStringLiteral("upd0001.sgn"), Builder().DetachedSignature(body, {QStringLiteral("second")}));
             return UpdatePackage(Letter(), Update(QStringLiteral("18.05.24")));
         },
         "подпись неверна"},
        {"an envelope signed by another participant",
         [&] {
             const QString data = work.write(QStringLiteral("other-data"), body);
             const QString signedFile = work.file(QStringLiteral("other-signed"));
             // The nodetach option keeps the update inside the signed data, so the envelope made
             // from it below holds both the content and the signature of p2001.
             TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-nodetach"),
                               QStringLiteral("-binary"), QStringLiteral("-in"), data, QStringLiteral("-signer"),
                               pki.cert(QStringLiteral("p2001")), QStringLiteral("-inkey"), pki.key(QStringLiteral("p2001")),
                               QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), signedFile});
             QFile file(signedFile);
             file.open(QIODevice::ReadOnly);
             return UpdatePackage(Letter(QStringLiteral("upd0001.xml"), QStringLiteral("ENCRYPTED=\"YES\"")),
                                  Builder().Encrypt(file.readAll()));
         },
         "не соответствуют участнику"},
        {"a letter naming the depository",
         [&] {
             // The signature here is the registered one; only the sender in the letter differs.
             // ItsMyDocs still takes the package, as Receive asserts, and the refusal comes during
             // the import.
             TLetter letter = Letter();
             letter.Sender = QStringLiteral("KVB");
             return SignedPackage(letter, body, {QStringLiteral("second")});
         },
         "назван центром КВБ"},
    };
    for (const Case& c : cases) {
        Mark();
        // The protocol grows from case to case. Reading it from this point keeps a reason given to
        // an earlier case from satisfying a later one.
        const qsizetype from = receiver.Log().size();
        TFileList files = c.package();
        Receive(files);

        EXPECT_EQ(UpdateLog(), QString()) << c.why;
        EXPECT_TRUE(Protocol(from).contains(QStringLiteral("не принято: "))) << c.why << Protocol(from).toStdString();
        EXPECT_TRUE(Protocol(from).contains(QString::fromUtf8(c.reason))) << c.why << Protocol(from).toStdString();
    }
    // Without a certificate registered for the centre nothing it signs is its update.
    Exec(QStringLiteral("update tranzit_contragents set certificates = null where person_code = '%1'").arg(kCentre));
    Mark();
    TFileList files = SignedPackage(Letter(), body, {QStringLiteral("second")});
    Receive(files);
    EXPECT_EQ(UpdateLog(), QString());
    // The whole protocol can be searched here, since no case above expects this phrase.
    EXPECT_TRUE(Protocol().contains(QStringLiteral("не зарегистрированы сертификаты"))) << Protocol().toStdString();
}

TEST_F(FMQUpdates, OtherPackagesAreNoUpdateOfACentre)
{
    struct Case {
        const char* why;
        std::function<TFileList()> package;
    };
    const std::vector<Case> cases = {
        {"three files", [&] {
             // The covering letter counts as a file too: letter, update and more.txt make three.
             return Package(Letter(), {{QStringLiteral("upd0001.xml"), Update(QStringLiteral("17.05.24"))},
                                       {QStringLiteral("more.txt"), "x"}});
         }},
        {"a sender that is no centre", [&] {
             TLetter letter = Letter();
             letter.Sender = QStringLiteral("MC0001200000");
             return UpdatePackage(letter, Update(QStringLiteral("17.05.24")));
         }},
        {"another original name", [&] {
             TLetter letter = Letter();
             letter.Docs[0].Original = QStringLiteral("DATA.XML");
             return UpdatePackage(letter, Update(QStringLiteral("17.05.24")));
         }},
        {"a file that is no update", [&] { return UpdatePackage(Letter(), "<?xml version=\"1.0\"?><data/>"); }},
        {"an update with a document type declaration", [&] {
             // The entity would expand to the valid date 17.05.24, so it is the declaration and
             // not a bad date that sets this update apart.
             return UpdatePackage(Letter(), "<?xml version=\"1.0\"?><!DOCTYPE UPDATE [<!ENTITY d \"17.05.24\">]>"
                                            "<UPDATE><header><release_date>&d;</release_date></header></UPDATE>");
         }},
        {"a name leading out of the package",
         [&] { return UpdatePackage(Letter(QStringLiteral("..\\upd0001.xml")), Update(QStringLiteral("17.05.24"))); }},
        {"a name in a folder",
         [&] { return UpdatePackage(Letter(QStringLiteral("a/upd0001.xml")), Update(QStringLiteral("17.05.24"))); }},
    };
    for (const Case& c : cases) {
        TFileList files = c.package();
        TFMQUpdateImporter importer;

        EXPECT_FALSE(importer.ItsMyDocs(files)) << c.why;
    }
    // A covering letter that is no update is the transit importer's.
    TLetter letter = Letter();
    letter.Sender = QStringLiteral("MC0001200000");
    TFileList files = UpdatePackage(letter, Update(QStringLiteral("17.05.24")));
    // The importer returned lives only until the end of this statement, so its pointer is compared
    // here and not kept.
    EXPECT_NE(dynamic_cast<TTranzitImporter*>(TDocImporters(ImporterTable()).GetImporter(files).get()), nullptr);
}

// These faults raise from ItsMyDocs itself, before any import, unlike a wrong signature, which
// Receive lets through to a refusal in the protocol.
TEST_F(FMQUpdates, AnUpdateLackingARequiredPartOrAnEnvelopeNotOpenedRaises)
{
    receiver.Initialize();
    struct Case {
        const char* why;
        TLetter letter;
        QByteArray body;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no release date", Letter(), Update(QString()), "header/release_date"},
        {"a release date that is none", Letter(), Update(QStringLiteral("вчера")), ""},
        {"an envelope for another key", Letter(QStringLiteral("upd0001.xml"), QStringLiteral("ENCRYPTED=\"YES\"")),
         Update(QStringLiteral("17.05.24")), "Получатель не смог расшифровать \"закрытый конверт\"."},
    };
    for (const Case& c : cases) {
        Mark();
        TFileList files = UpdatePackage(c.letter, c.body);
        TFMQUpdateImporter importer;
        try {
            importer.ItsMyDocs(files);
            // This records the failure without leaving the loop, so the checks of the log and the
            // folder below still run.
            ADD_FAILURE() << c.why << ": no exception";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << c.why << ": " << e.what();
        }
        EXPECT_EQ(UpdateLog(), QString()) << c.why;
        EXPECT_EQ(QDir(received.path()).entryList({QStringLiteral("*.CRY")}, QDir::Files), QStringList()) << c.why;
    }
}

} // namespace
