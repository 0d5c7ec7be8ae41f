// A receive run over the tests' mail server meets a package whose signature
// or whose envelope carries a certificate with a public key that does not
// decode: the package is refused with that reason and goes to the bad files,
// and the run goes on to import the next one.
#include "../crypto/CryptoTestSupport.h"
#include "../crypto/WrapperTestSupport.h"
#include "ChannelTestSupport.h"
#include "ReceiveTestSupport.h"

#include "core/settings/ParamStores.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MapiX.h"
#include "exchange/mail/MimeMessage.h"
#include "exchange/receivers/MailOrderReceiver.h"

#include <QFile>

#include <functional>

namespace {

const QByteArray kDoc("<doc/>");

class BadCertificateReceive : public ReceiveRunTest
{
protected:
    // New mailboxes of the participant and the depository, the channel reading the participant's.
    void Configure(const MailPeer& peer)
    {
        SetMAPILogFileName(work.file(QStringLiteral("MAPIlog.txt")));
        participant = peer.newUser(QStringLiteral("badcert-participant"));
        depository = peer.newUser(QStringLiteral("badcert-depository"));
        UsePeerProfile(peer, QStringLiteral("Приём"), participant);
        ParamStore()->SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), peer.address(depository));
    }

    void TearDown() override
    {
        SetMAPILogFileName(QString());
        SetMAPITrustedCAFile(QString());
        ReceiveRunTest::TearDown();
    }

    // Stores a message of the depository's with the package attached in the participant's mailbox.
    void Deliver(const MailPeer& peer, const QString& attachment, const QByteArray& package)
    {
        TMimeDraft draft;
        draft.FromAddress = peer.address(depository);
        draft.To = QStringList{peer.address(participant)};
        draft.Subject = attachment;
        draft.Body = QStringLiteral("пакет");
        draft.Attachments.append({attachment, package});
        peer.append(participant, ComposeMessage(draft));
    }

    // A package of a file whose detached signature carries the depository's
    // certificate with an undecodable key, encrypted for the participant.
    QByteArray SignatureCarryingIt()
    {
        TPackageBuilder builder = Builder();
        const QByteArray signature = builder.DetachedSignature(kDoc, {QStringLiteral("dep1")});
        return builder.Entry(QStringLiteral("bad.xml"), kDoc)
            .Entry(QStringLiteral("bad.SGN"), CarryingUndecodableKey(signature, QStringLiteral("dep1")))
            .Encrypted();
    }

    // A well signed package encrypted for the participant by the depository's
    // key, the envelope naming as its sender the depository's certificate
    // with an undecodable key.
    QByteArray EnvelopeNamingIt()
    {
        auto sender = OpenLocal(work, pkiRovuriro, {QStringLiteral("dep1")});
        TRovuriroCertificates recipients;
        recipients.Add(PkiCertificate(*sender, QStringLiteral("p2001")));
        const QString zip = work.write(QStringLiteral("sender.zip"), Builder().Signed(QStringLiteral("bad.xml"), kDoc).Zip());
        const QString cry = work.file(QStringLiteral("sender.cry"));
        sender->EncryptFile(true, zip, cry, &recipients, false);
        return CarryingUndecodableKey(ReadAll(cry), QStringLiteral("dep1"));
    }

    QString participant, depository;
};

struct RefusalCase {
    const char* name;
    std::function<QByteArray()> package;
    const char* refusal;    // the run log's line
    const char* badFiles;   // what the bad-files folder holds
    bool leftUnread;        // a bad signature leaves the message for the next run
};

TEST_F(BadCertificateReceive, ThePackageIsRefusedWithItsReasonAndTheNextIsImported)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const RefusalCase cases[] = {
        {"a signature carrying it", [this] { return SignatureCarryingIt(); },
         "[Ошибка] Проверка подписи - ЭЦП КВБ не верна. Причина: Открытый ключ сертификата не распознан",
         "bad.SGN,bad.xml", true},
        {"an envelope naming it as sender", [this] { return EnvelopeNamingIt(); },
         "[Ошибка] Не удалось расшифровать пакет. Открытый ключ сертификата не распознан", "bad.cry", false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(*peer);
        registry.packages.clear();
        // The latest message is read first: the refused package comes before the good one.
        Deliver(*peer, QStringLiteral("good.cry"), SimplePackage(QStringLiteral("good.xml")));
        Deliver(*peer, QStringLiteral("bad.cry"), c.package());
        TMailOrderReceiver receiver;

        receiver.ReceiveDocs();

        const QString log = LogText(receiver);
        const qsizetype refused = log.indexOf(QString::fromUtf8(c.refusal));
        EXPECT_GE(refused, 0) << log.toStdString();
        EXPECT_GT(log.indexOf(QStringLiteral("Пакет документов good.cry")), refused) << log.toStdString();
        ASSERT_EQ(registry.packages.size(), 1);
        EXPECT_EQ(registry.packages[0].files, QStringList{QStringLiteral("good.xml")});
        EXPECT_EQ(FilesIn(bad.path()).join(QLatin1Char(',')), QLatin1String(c.badFiles));
        const QList<MailPeer::Stored> inbox = peer->mailbox(participant);
        ASSERT_EQ(inbox.size(), 2);
        EXPECT_TRUE(inbox[0].flags.contains(QStringLiteral("\\Seen")));
        EXPECT_EQ(inbox[1].flags.contains(QStringLiteral("\\Seen")), !c.leftUnread);
        for (const QString& name : FilesIn(bad.path()))
            QFile::remove(bad.file(name));
    }
}

} // namespace
