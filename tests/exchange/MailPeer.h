#pragma once

#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The tests' mail server (scripts/mailpeer), as the environment that ./test
// sets names it. Any user name logs in with the one password and has a mailbox
// of its own, so each test takes users of its own.
class MailPeer
{
public:
    // The peer; nothing when the environment names none.
    static std::optional<MailPeer> fromEnvironment();

    QString host;
    int pop3 = 0, pop3s = 0, imap = 0, imaps = 0, smtp = 0, smtpStartTls = 0, smtps = 0;
    QString password;
    QString domain;
    QString depository;
    QString participant;
    // The CA that issued the servers' certificate.
    QString ca;
    QString log;
    QString rawlog;
    QString smtpLog;

    // "host:port".
    QString server(int port) const { return host + QLatin1Char(':') + QString::number(port); }
    // A user name no other test uses, starting with the role; its sessions are recorded.
    QString newUser(const QString& role) const;
    QString address(const QString& user) const { return user + QLatin1Char('@') + domain; }

    // What the client sent in the user's POP3 and IMAP sessions after logging in,
    // line by line, waiting until a line holds the text wanted (or a few seconds).
    QStringList commands(const QString& user, const QString& waitFor = QString()) const;
    // The SMTP server's log lines of the connection whose MAIL FROM names the address.
    QStringList smtpSession(const QString& envelopeFrom) const;
    // dovecot's log lines of the user, waiting for one that holds the text (or a few seconds).
    QStringList userLog(const QString& user, const QString& waitFor) const;

    // Stores a message straight into the user's mailbox (flags such as "(\Seen)" or "()").
    void append(const QString& user, const QByteArray& message, const QByteArray& flags = "()") const;
    // The user's messages as the server holds them: each one's flags and the whole text.
    struct Stored
    {
        QStringList flags;
        QByteArray message;
    };
    QList<Stored> mailbox(const QString& user, const QByteArray& name = "INBOX") const;
    // The user's mailbox names.
    QList<QByteArray> mailboxNames(const QString& user) const;
    // Drops the user's open sessions on the server's side (doveadm kick).
    void kick(const QString& user) const;
};

// The peer, or the test is skipped (failed under ./test, which always starts one).
#define ZELT_REQUIRE_MAIL_PEER(peer)                                                            \
    std::optional<MailPeer> peer = MailPeer::fromEnvironment();                                 \
    if (!peer) {                                                                                \
        if (qEnvironmentVariableIntValue("ZELT_TEST_REQUIRE_MAIL") == 1)                        \
            FAIL() << "no test mail server: run the suite through ./test";                     \
        GTEST_SKIP() << "no test mail server (run the suite through ./test)";                   \
    }

// A plain message with the subject and body.
QByteArray PlainMessage(const QString& from, const QString& to, const QString& subject, const QString& body = QString());

// dovecot's log lines of the user's logins (they say whether TLS carried them),
// once at least the expected number is written: the server writes a line after
// it has answered, so the last one may still be on its way.
QStringList LoginLines(const MailPeer& peer, const QString& user, int expected = 1);
