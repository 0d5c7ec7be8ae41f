// The POP3 client against the tests' mail server.
#include "exchange/mail/MailErrors.h"
#include "exchange/mail/mailUtils.h"

#include "ErrorOf.h"
#include "ExchangeTestSupport.h"
#include "MailPeer.h"
#include "TempDir.h"

#include <QFile>

#include <functional>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

// One way of connecting to the mail server, with what the server should report about it.
struct TlsCase
{
    TUseTLS tls;
    const char* name;
    // A pointer to member, because this table is built before any peer exists; Configure reads the
    // port from the peer at hand with peer.*mode.port.
    int MailPeer::*port;
    bool carriedByTls;
};

// The first row is the default mode of Configure, so it has to stay the plain one. Both STARTTLS
// rows use the plain port, where the session begins in clear text and is then raised to TLS; only
// implicit TLS needs the other port.
const TlsCase kPop3Modes[] = {
    {TUseTLS::utNoTLSSupport, "no TLS", &MailPeer::pop3, false},
    {TUseTLS::utUseImplicitTLS, "TLS from the first byte", &MailPeer::pop3s, true},
    {TUseTLS::utUseRequireTLS, "STARTTLS required", &MailPeer::pop3, true},
    {TUseTLS::utUseExplicitTLS, "STARTTLS when offered", &MailPeer::pop3, true},
};

// The commands of interest from a session's log: the protocol's own, not NOOP.
QStringList Without(const QStringList& lines, const QString& dropped)
{
    // Only lines equal to the dropped text go, and the rest keep their order, so the result can be
    // compared as a sequence.
    QStringList kept;
    for (const QString& l : lines)
        if (l != dropped)
            kept << l;
    return kept;
}

// The tests talk to a real mail server and check both sides: what the client reports, and what the
// server logged for the user.
class Pop3Mail : public ::testing::Test
{
protected:
    // A client of the peer for the user in the TLS mode.
    void Configure(TPop3Mail& client, const MailPeer& peer, const QString& user, const TlsCase& mode = kPop3Modes[0])
    {
        client.SetHost(peer.server(peer.*mode.port));
        client.SetUserName(user);
        client.SetPassword(peer.password);
        client.SetTLS(mode.tls);
        // The peer's certificate is verified against this file; without it the TLS modes would
        // fail, as the connection failures below show.
        client.SetCAFile(peer.ca);
    }

    TempDir m_dir;
};

// An empty mailbox is an ordinary state: the checks give false and 0 without an error, and only
// asking for a message by index throws.
TEST_F(Pop3Mail, AnEmptyMailboxInEveryTlsMode)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    for (const TlsCase& mode : kPop3Modes) {
        // A new user for each mode, so that the server's log holds exactly one login for it.
        const QString user = peer->newUser(QStringLiteral("pop3-empty"));
        TPop3Mail client;
        Configure(client, *peer, user, mode);
        EXPECT_EQ(client.GetIOHandlerClass(), mode.tls == TUseTLS::utNoTLSSupport ? TIOHandlerKind::ihPlain : TIOHandlerKind::ihTLS);
        client.Connect();
        ASSERT_TRUE(client.Connected()) << mode.name;
        EXPECT_FALSE(client.CheckMessages()) << mode.name;
        EXPECT_EQ(client.MessageCount(), 0) << mode.name;
        client.ReceiveHeaders();
        EXPECT_EQ(client.MessageCount(), 0) << mode.name;
        EXPECT_THROW(client.Messages(0), EListError) << mode.name;
        client.Disconnect();
        EXPECT_FALSE(client.Connected());
        const QStringList logins = LoginLines(*peer, user);
        ASSERT_EQ(logins.size(), 1) << mode.name;
        // Taken from the server's log and not from the client, so a session that silently stayed
        // in clear text would be found out.
        EXPECT_EQ(logins[0].contains(QStringLiteral(", TLS")), mode.carriedByTls) << mode.name << ": " << logins[0].toStdString();
    }
}

// Three messages cover three ways of naming an attachment: the file's own name, a name given to be
// shown in its place, and a name encoded by a foreign mail program. They are read back first as
// headers, then whole.
TEST_F(Pop3Mail, MessagesSentThroughSmtpAreListedReadAndSaved)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("pop3-read"));
    QByteArray binary;
    // 131 is odd, so i * 131 % 256 runs through all 256 byte values in every 256 steps (0, 131, 6,
    // 137 and so on). The file thus has zero bytes, line ends and bytes above 127, which a text
    // conversion on the way would spoil.
    for (int i = 0; i < 70000; ++i)
        binary += char(i * 131 % 256);
    const QString first = m_dir.write(QStringLiteral("Поручение №1.CRY"), binary);
    // A line with a single dot ends a message in SMTP and in a POP3 reply, so this content would
    // be cut short if it were sent and read without care for that.
    const QString second = m_dir.write(QStringLiteral("a.txt"), QByteArray("line\r\n.\r\nend\n"));

    TSMTPMail smtp;
    smtp.SetCAFile(peer->ca);
    smtp.SetSenderName(QStringLiteral("Участник"));
    smtp.SetSenderAddress(peer->participant);
    smtp.Connect(peer->server(peer->smtp), user, peer->password, true);
    smtp.SendMessage(peer->address(user), QStringLiteral("Текст"), QStringLiteral("Первое"), {first, second}, QString(),
                     QString(), false, nullptr);
    // The same a.txt is sent, but the recipient must see this name.
    const QStringList shown{QStringLiteral("Квитанция о приёме.xml")};
    smtp.SendMessage(peer->address(user), QString(), QStringLiteral("Второе"), {second}, QString(), QString(), false, &shown);
    // Written by hand because the names are encoded words inside quoted parameters. RFC 2047 does
    // not allow them there, yet mail programs send them, and the client is expected to decode
    // them.
    smtp.SendMime(peer->depository, {peer->address(user)},
                  "From: depository@zelt.test\r\nSubject: =?utf-8?B?0KLRgNC10YLRjNC1?=\r\nMIME-Version: 1.0\r\n"
                  "Content-Type: application/octet-stream; name=\"=?utf-8?B?0J7RgtGH0ZHRgi5aSVA=?=\"\r\n"
                  "Content-Disposition: attachment; filename=\"=?utf-8?B?0J7RgtGH0ZHRgi5aSVA=?=\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\nUEsDBAE=\r\n");
    smtp.Disconnect();

    TPop3Mail client;
    Configure(client, *peer, user);
    client.Connect();
    EXPECT_TRUE(client.CheckMessages());
    // Connecting alone gives the count; the headers are not needed for it.
    EXPECT_EQ(client.MessageCount(), 3) << "the server's count before the headers are read";
    client.ReceiveHeaders();
    ASSERT_EQ(client.MessageCount(), 3);
    EXPECT_EQ(client.Messages(0)->Subject(), QStringLiteral("Первое"));
    EXPECT_EQ(client.Messages(0)->From(), peer->participant);
    EXPECT_TRUE(client.Messages(0)->RecieveTime().isValid());
    EXPECT_EQ(client.Messages(1)->Subject(), QStringLiteral("Второе"));
    EXPECT_EQ(client.Messages(2)->Subject(), QStringLiteral("Третье"));
    EXPECT_EQ(client.Messages(0)->AttachCount(), 0) << "a header has no parts";
    // Each message has the server's lasting name, its own.
    EXPECT_FALSE(client.Messages(0)->Uidl().isEmpty());
    EXPECT_NE(client.Messages(0)->Uidl(), client.Messages(1)->Uidl());

    // Only now is the whole message fetched; until then AttachCount is 0 even for a message with
    // attachments.
    client.ReceiveMessage(0);
    TPop3Message* message = client.Messages(0);
    EXPECT_EQ(message->OriginalMessageIndex(), 0);
    EXPECT_TRUE(message->HasAttach());
    EXPECT_EQ(message->Body().trimmed(), QStringLiteral("Текст"));
    ASSERT_EQ(message->AttachCount(), 2);
    EXPECT_EQ(message->Attaches(0)->OriginalFileName(), QStringLiteral("Поручение №1.CRY"));
    EXPECT_EQ(message->Attaches(1)->OriginalFileName(), QStringLiteral("a.txt"));
    message->Attaches(0)->SaveToFile(m_dir.file(QStringLiteral("saved1")));
    message->Attaches(1)->SaveToFile(m_dir.file(QStringLiteral("saved2")));
    EXPECT_EQ(ReadFile(m_dir.file(QStringLiteral("saved1"))), binary);
    EXPECT_EQ(ReadFile(m_dir.file(QStringLiteral("saved2"))), QByteArray("line\r\n.\r\nend\n"));

    client.ReceiveMessage(1);
    ASSERT_EQ(client.Messages(1)->AttachCount(), 1);
    EXPECT_EQ(client.Messages(1)->Attaches(0)->OriginalFileName(), QStringLiteral("Квитанция о приёме.xml"));
    client.ReceiveMessage(2);
    ASSERT_EQ(client.Messages(2)->AttachCount(), 1);
    EXPECT_EQ(client.Messages(2)->Attaches(0)->OriginalFileName(), QStringLiteral("Отчёт.ZIP")) << "RFC 2047 in a parameter";

    // The parent folder does not exist, so the file cannot be created and the error must name the
    // full path.
    const QString folder = m_dir.file(QStringLiteral("no-such-folder/x"));
    EXPECT_EQ(ErrorOf([&] { client.Messages(2)->Attaches(0)->SaveToFile(folder); }),
              QStringLiteral("Не удалось сохранить вложение в файл \"%1\"").arg(folder));
    client.Disconnect();

    // The session as the server saw it. Messages are numbered from 1, so index 0 becomes "TOP 1
    // 0", which asks for the headers and zero lines of the body. Lasting names come from a single
    // UIDL for the whole mailbox, and each message is retrieved once. STAT is left out, as its
    // place and number are not what is checked.
    EXPECT_EQ(Without(peer->commands(user, QStringLiteral("QUIT")), QStringLiteral("STAT")),
              QStringList({QStringLiteral("UIDL"), QStringLiteral("TOP 1 0"), QStringLiteral("NOOP"), QStringLiteral("TOP 2 0"),
                           QStringLiteral("NOOP"), QStringLiteral("TOP 3 0"), QStringLiteral("NOOP"),
                           QStringLiteral("RETR 1"), QStringLiteral("NOOP"), QStringLiteral("RETR 2"),
                           QStringLiteral("NOOP"), QStringLiteral("RETR 3"), QStringLiteral("NOOP"),
                           QStringLiteral("QUIT")}));
    EXPECT_TRUE(peer->userLog(user, QStringLiteral("top=3/")).join(QLatin1Char('\n')).contains(QStringLiteral("retr=3/")));
}

// In POP3 a deletion is only a mark until QUIT, when the server carries it out. The message count
// is therefore always asked through a separate session.
TEST_F(Pop3Mail, ADeletedMessageGoesOnlyWhenTheSessionQuits)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("pop3-delete"));
    peer->append(user, PlainMessage(peer->depository, peer->address(user), QStringLiteral("first")));
    peer->append(user, PlainMessage(peer->depository, peer->address(user), QStringLiteral("second")));
    // Opens and closes a session of its own and deletes nothing, so it can be called at any point
    // without changing the outcome.
    auto countNow = [&] {
        TPop3Mail other;
        Configure(other, *peer, user);
        other.Connect();
        const int count = other.MessageCount();
        other.Disconnect();
        return count;
    };

    {
        // The inner scope is needed for its end: the client is destroyed while connected and with
        // a deletion pending.
        TPop3Mail dropped;
        Configure(dropped, *peer, user);
        dropped.Connect();
        dropped.ReceiveHeaders();
        dropped.DeleteMessage(0);
        EXPECT_TRUE(dropped.Messages(0)->Deleted());
        // Destroyed without Disconnect: the connection drops without QUIT.
    }
    EXPECT_EQ(countNow(), 2) << "a session that ends without QUIT deletes nothing";

    TPop3Mail client;
    Configure(client, *peer, user);
    client.Connect();
    client.ReceiveHeaders();
    client.DeleteMessage(0);
    EXPECT_EQ(countNow(), 2) << "a second session still sees the message before QUIT";
    // The refused command leaves the session usable, and the earlier deletion still takes effect
    // at the Disconnect below.
    EXPECT_THROW(client.DeleteMessage(99), EMailReplyError) << "a command's error after connecting is of the mail family";
    client.Disconnect();
    EXPECT_EQ(countNow(), 1);

    // The same client object is used for a second session; its list has to be read anew, and the
    // message that was second now has index 0.
    client.Connect();
    client.ReceiveHeaders();
    ASSERT_EQ(client.MessageCount(), 1);
    EXPECT_EQ(client.Messages(0)->Subject(), QStringLiteral("second"));
    client.Disconnect();
}

// Failures while connecting carry one common text, followed by the class name of the cause and its
// message. They are thrown outside the mail family, whereas a failed command after connecting is
// inside it.
TEST_F(Pop3Mail, AFailedConnectionSaysSoWithTheCause)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString user = peer->newUser(QStringLiteral("pop3-refused"));
    const struct
    {
        const char* name;
        std::function<void(TPop3Mail&)> setup;
        const char* cause;
        const char* detail;
    } cases[] = {
        {"wrong password", [&](TPop3Mail& c) { c.SetPassword(QStringLiteral("wrong")); }, "EMailLoginError: ",
         "Authentication failed"},
        {"a port nobody listens on", [&](TPop3Mail& c) { c.SetHost(peer->host + QStringLiteral(":1")); },
         "EMailConnectError: ", ""},
        {"a certificate the system does not trust",
         [&](TPop3Mail& c) {
             // Without the peer's file only the system's certificates count, and the peer's own is
             // not among them.
             c.SetCAFile(QString());
             c.SetTLS(TUseTLS::utUseImplicitTLS);
             c.SetHost(peer->server(peer->pop3s));
         },
         "EMailTLSError: ", ""},
        {"not a host name", [&](TPop3Mail& c) { c.SetHost(QStringLiteral("host/../x")); }, "EMailConnectError: ",
         "Неверное имя сервера"},
    };
    for (const auto& c : cases) {
        TPop3Mail client;
        Configure(client, *peer, user);
        // Runs after Configure, so that each case spoils a working setup in one respect.
        c.setup(client);
        QString text;
        try {
            client.Connect();
            // Reached only if Connect succeeds. The text lacks the expected beginning, so the case
            // then fails.
            text = QStringLiteral("(connected)");
        } catch (const EMailError& e) {
            // The prefix makes the check below fail for an exception of the mail family. This
            // handler must stand before the one for Exception, which would otherwise catch both
            // and hide the difference.
            text = QStringLiteral("(of the mail family) ") + e.message();
        } catch (const Exception& e) {
            text = e.message();
        }
        EXPECT_TRUE(text.startsWith(kConnectErrorText + QString::fromUtf8(c.cause))) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.detail))) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(client.Connected()) << c.name;
    }
}

// A client whose libcurl has no TLS.
class Pop3WithoutTls : public TPop3Mail
{
public:
    // Counts how often the client asks for a TLS library; mutable because the overridden method is
    // const.
    mutable int asked = 0;

protected:
    QString TLSMissingReason() const override
    {
        ++asked;
        return QStringLiteral("libcurl без TLS");
    }
};

// The reason is first checked on given libcurl feature bits, then on the libcurl that is linked,
// and last through a client that is told there is no TLS.
TEST_F(Pop3Mail, TlsWithoutATlsLibraryIsRefusedAndNoTlsNeverAsksForOne)
{
    EXPECT_TRUE(TLSMissingReason(CURL_VERSION_SSL | CURL_VERSION_IPV6, "OpenSSL/3.0").isEmpty());
    EXPECT_TRUE(TLSMissingReason(CURL_VERSION_IPV6, nullptr).contains(QStringLiteral("без поддержки TLS")));
    EXPECT_TRUE(LinkedTLSMissingReason().isEmpty()) << "the linked libcurl speaks TLS";

    Pop3WithoutTls client;
    // Nothing is expected to listen here. If the library were asked for only after connecting, the
    // error below would be about the connection and not about the library.
    client.SetHost(QStringLiteral("127.0.0.1:1"));
    client.SetTLS(TUseTLS::utUseExplicitTLS);
    EXPECT_EQ(ErrorOf([&] { client.Connect(); }), QStringLiteral("Не удалось загрузить библиотеку OpenSSL.\r\nlibcurl без TLS"));
    EXPECT_EQ(client.asked, 1);

    // The peer is required only from here on, so the checks above do not depend on it.
    ZELT_REQUIRE_MAIL_PEER(peer);
    // The same client, still without TLS, must connect in plain mode. The count stays at 1, which
    // shows that the question was not even put.
    client.SetTLS(TUseTLS::utNoTLSSupport);
    client.Connect(peer->server(peer->pop3), peer->newUser(QStringLiteral("pop3-notls")), peer->password);
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.asked, 1) << "no TLS never asks for the library";
    client.Disconnect();
}

} // namespace
