// The SMTP client against the tests' mail server.
#include "exchange/mail/MailErrors.h"
#include "exchange/mail/MimeMessage.h"
#include "exchange/mail/mailUtils.h"

#include "ErrorOf.h"
#include "MailPeer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Sends real messages through the client to a mail server and checks them from the server's side.
// A test creates users on the server, sets the client's CA file, sender and, where it matters, TLS
// mode, then connects, sends and disconnects. The result is read back by address, as stored
// messages in the recipient's mailbox and as the server's record of the sender's session.
class SmtpMail : public ::testing::Test
{
protected:
    // A client of the peer sending as a participant of the test's own.
    void Configure(TSMTPMail& client, const MailPeer& peer, const QString& sender)
    {
        // The server's certificate is checked against this file, so it must be set before Connect
        // starts a TLS session.
        client.SetCAFile(peer.ca);
        // A Cyrillic name, so the From header has to be encoded and decoded again on the way.
        client.SetSenderName(QStringLiteral("Участник"));
        client.SetSenderAddress(peer.address(sender));
    }

    TempDir m_dir;
};

TEST_F(SmtpMail, AMessageWithTwoFilesReachesTheDepositoryIntact)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString sender = peer->newUser(QStringLiteral("smtp-participant"));
    const QString depository = peer->newUser(QStringLiteral("smtp-depository"));
    QByteArray package;
    // The bytes follow i * 7919 mod 256: 0, 239, 222 and so on. As 7919 is odd, all 256 values
    // occur before the sequence repeats, so a byte damaged by text handling would show.
    for (int i = 0; i < 100000; ++i)
        package += char((i * 7919) % 256);
    const QString first = m_dir.write(QStringLiteral("MC0001_20240603_1.CRY"), package);
    // The length is given because the first byte is zero and would end the string. The content
    // includes a line with a single dot, which in SMTP marks the end of a message, and the file
    // name is Cyrillic.
    const QString second = m_dir.write(QStringLiteral("Реестр.CRY"), QByteArray("\x00\x01\r\n.\r\n\xff", 8));

    TSMTPMail client;
    Configure(client, *peer, sender);
    client.SetTLS(TUseTLS::utUseRequireTLS);
    client.Connect(peer->server(peer->smtpStartTls), sender, peer->password, true);
    client.SendMessage(peer->address(depository), QString(), QStringLiteral("TEST"), {first, second}, QString(), QString(),
                       false, nullptr);
    client.Disconnect();

    const QList<MailPeer::Stored> inbox = peer->mailbox(depository);
    // The test stops here if the message is missing, before inbox[0] is read.
    ASSERT_EQ(inbox.size(), 1);
    const TMimeMessage message(inbox[0].message);
    EXPECT_EQ(message.Header("X-Mailer"), QStringLiteral("ZELT"));
    EXPECT_EQ(message.Subject(), QStringLiteral("TEST"));
    EXPECT_EQ(message.FromAddress(), peer->address(sender));
    EXPECT_TRUE(message.Header("From").startsWith(QStringLiteral("Участник"))) << message.Header("From").toStdString();
    ASSERT_EQ(message.AttachmentCount(), 2);
    EXPECT_EQ(message.AttachmentFileName(0), QStringLiteral("MC0001_20240603_1.CRY"));
    EXPECT_EQ(message.AttachmentContent(0), package);
    EXPECT_EQ(message.AttachmentFileName(1), QStringLiteral("Реестр.CRY"));
    EXPECT_EQ(message.AttachmentContent(1), QByteArray("\x00\x01\r\n.\r\n\xff", 8));

    const QStringList session = peer->smtpSession(peer->address(sender));
    EXPECT_EQ(session.filter(QStringLiteral("AUTH PLAIN %1 accepted").arg(sender)).size(), 1) << session.join(QLatin1Char('\n')).toStdString();
    // The envelope names the authenticated user as well as the sender's address.
    EXPECT_TRUE(session.contains(QStringLiteral("MAIL FROM:<%1> AUTH=%2").arg(peer->address(sender), sender)));
}

TEST_F(SmtpMail, EveryTlsModeDeliversAndAuthenticationOnlyWhenAsked)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const struct
    {
        TUseTLS tls;
        // A pointer to the member holding the port, because the table is written without reference
        // to a particular server object; it is applied to the peer inside the loop.
        int MailPeer::*port;
        bool checkAuthenticity;
        bool tlsInEhlo;
    } cases[] = {
        {TUseTLS::utNoTLSSupport, &MailPeer::smtp, false, false},
        {TUseTLS::utNoTLSSupport, &MailPeer::smtp, true, false},
        {TUseTLS::utUseImplicitTLS, &MailPeer::smtps, true, true},
        {TUseTLS::utUseRequireTLS, &MailPeer::smtpStartTls, false, true},
        {TUseTLS::utUseExplicitTLS, &MailPeer::smtp, true, true},
    };
    // One recipient for all modes, so the final mailbox count covers every delivery.
    const QString recipient = peer->newUser(QStringLiteral("smtp-modes"));
    int n = 0;
    for (const auto& c : cases) {
        // A new sender for each case keeps its session record apart from the others.
        const QString sender = peer->newUser(QStringLiteral("smtp-mode"));
        TSMTPMail client;
        Configure(client, *peer, sender);
        client.SetTLS(c.tls);
        client.Connect(peer->server((*peer).*c.port), sender, peer->password, c.checkAuthenticity);
        // n grows before it is used, so the subjects run from "mode 1" to "mode 5" and n ends as
        // the number of messages expected.
        client.SendMessage(peer->address(recipient), QStringLiteral("текст"), QStringLiteral("mode %1").arg(++n), {},
                           QString(), QString(), false, nullptr);
        client.Disconnect();
        const QStringList session = peer->smtpSession(peer->address(sender));
        // The space after AUTH matters: it matches a login line but not the "AUTH=" part of MAIL
        // FROM, which is present even without a login.
        EXPECT_EQ(session.filter(QStringLiteral("AUTH ")).size(), c.checkAuthenticity ? 1 : 0) << n << session.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(session.contains(QStringLiteral("MAIL FROM:<%1> AUTH=%2")
                                         .arg(peer->address(sender), c.checkAuthenticity ? sender : QStringLiteral("none"))))
            << n;
        // Checked both ways: a TLS case needs at least one such line and a plain case must have
        // none.
        EXPECT_EQ(session.filter(QStringLiteral("TLS=yes")).isEmpty(), !c.tlsInEhlo) << n;
    }
    EXPECT_EQ(peer->mailbox(recipient).size(), n);
}

TEST_F(SmtpMail, AServerThatRequiresStartTlsRefusesThePlainSession)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString sender = peer->newUser(QStringLiteral("smtp-plain"));
    const QString recipient = peer->newUser(QStringLiteral("smtp-plain-to"));
    TSMTPMail client;
    Configure(client, *peer, sender);
    client.SetTLS(TUseTLS::utNoTLSSupport);
    // Connecting without TLS still succeeds; the server refuses only at the first mail command.
    client.Connect(peer->server(peer->smtpStartTls), sender, peer->password, false);
    QString error;
    try {
        client.SendMessage(peer->address(recipient), QString(), QStringLiteral("TEST"), {}, QString(), QString(), false,
                           nullptr);
    } catch (const EMailReplyError& e) {
        error = e.message();
    }
    // The error text begins with the command that was refused, followed by the server's reply
    // code. If nothing was thrown, error is still empty and this check fails.
    EXPECT_TRUE(error.startsWith(QStringLiteral("MAIL FROM:<%1>: 530").arg(peer->address(sender)))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("STARTTLS"))) << error.toStdString();
    client.Disconnect();
    EXPECT_TRUE(peer->mailbox(recipient).isEmpty());
}

TEST_F(SmtpMail, WhatCannotBeSentIsRefusedBeforeTheServerSeesIt)
{
    ZELT_REQUIRE_MAIL_PEER(peer);
    const QString sender = peer->newUser(QStringLiteral("smtp-bad"));
    TSMTPMail client;
    Configure(client, *peer, sender);
    client.Connect(peer->server(peer->smtp), sender, peer->password, false);
    // Only a separator and spaces, so no recipient is left after splitting.
    EXPECT_EQ(ErrorOf([&] { client.SendMessage(QStringLiteral(" ; "), QString(), QString(), {}, QString(), QString(), false); }),
              QStringLiteral("Не указан получатель письма"));
    EXPECT_EQ(ErrorOf([&] {
                  // The address contains a line break and a second command. Written out as it is,
                  // it would reach the server as another RCPT TO line, so it has to be refused
                  // whole.
                  client.SendMime(peer->address(sender), {QStringLiteral("a@zelt.test>\r\nRCPT TO:<b@zelt.test")}, "x");
              }),
              QStringLiteral("Неверный адрес электронной почты \"a@zelt.test>\r\nRCPT TO:<b@zelt.test\""));
    // Only the path is made; no file is written there.
    const QString missing = m_dir.file(QStringLiteral("missing.CRY"));
    EXPECT_EQ(ErrorOf([&] {
                  client.SendMessage(peer->depository, QString(), QString(), {missing}, QString(), QString(), false);
              }),
              QStringLiteral("Не удалось прочитать файл \"%1\"").arg(missing));
    client.Disconnect();
    EXPECT_TRUE(peer->smtpSession(peer->address(sender)).isEmpty()) << "no MAIL FROM was sent";

    // The addresses are valid this time, so the closed connection is the only reason for the
    // refusal.
    EXPECT_EQ(ErrorOf([&] { client.SendMime(peer->address(sender), {peer->depository}, "x"); }),
              QStringLiteral("Нет соединения с сервером SMTP"));
}

} // namespace
