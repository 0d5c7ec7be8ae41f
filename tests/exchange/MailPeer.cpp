/*
 * Gives the mail tests their hold on a running server: its ports and log paths from environment
 * variables, fresh user names, and ways to see what a client did. Evidence comes by two routes:
 * the server's log files, most of them read again until a text shows up, and IMAP sessions opened
 * here apart from the code under test. A test calls newUser first, because the folder it makes is
 * what gets a user's sessions recorded for commands. The methods keep nothing in the object; what
 * they share is the server and its files.
 */
#include "MailPeer.h"

#include "exchange/mail/ImapSession.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

QString Env(const char* name) { return qEnvironmentVariable(name); }


// Runs the check until it holds or five seconds have passed; the peer writes its logs as it goes.
template <class Check>
void WaitUntil(Check check)
{
    // The check runs at least once, then every 50 ms. Running out of time is not reported: the
    // caller gets whatever the last round gathered, and it is the test's own expectations that
    // fail.
    QElapsedTimer timer;
    timer.start();
    while (!check() && timer.elapsed() < 5000)
        QThread::msleep(50);
}

} // namespace

std::optional<MailPeer> MailPeer::fromEnvironment()
{
    if (Env("ZELT_TEST_MAIL_HOST").isEmpty())
        return std::nullopt;
    MailPeer peer;
    peer.host = Env("ZELT_TEST_MAIL_HOST");
    // toInt gives 0 for a port that is unset or not a number, so an incomplete environment still
    // yields a peer, and the gap shows when that port is used.
    peer.pop3 = Env("ZELT_TEST_MAIL_POP3_PORT").toInt();
    peer.pop3s = Env("ZELT_TEST_MAIL_POP3S_PORT").toInt();
    peer.imap = Env("ZELT_TEST_MAIL_IMAP_PORT").toInt();
    peer.imaps = Env("ZELT_TEST_MAIL_IMAPS_PORT").toInt();
    peer.smtp = Env("ZELT_TEST_MAIL_SMTP_PORT").toInt();
    peer.smtpStartTls = Env("ZELT_TEST_MAIL_SMTP_STARTTLS_PORT").toInt();
    peer.smtps = Env("ZELT_TEST_MAIL_SMTPS_PORT").toInt();
    peer.password = Env("ZELT_TEST_MAIL_PASSWORD");
    peer.domain = Env("ZELT_TEST_MAIL_DOMAIN");
    peer.depository = Env("ZELT_TEST_MAIL_DEPOSITORY");
    peer.participant = Env("ZELT_TEST_MAIL_PARTICIPANT");
    peer.ca = Env("ZELT_TEST_MAIL_CA");
    peer.log = Env("ZELT_TEST_MAIL_LOG");
    peer.rawlog = Env("ZELT_TEST_MAIL_RAWLOG");
    peer.smtpLog = Env("ZELT_TEST_MAIL_SMTP_LOG");
    return peer;
}

QString MailPeer::newUser(const QString& role) const
{
    // The counter parts names within one process and the process id parts processes running at
    // once. The milliseconds, which repeat after 100000 seconds or about 28 hours, guard against a
    // process id that is used again.
    static QAtomicInt counter;
    const QString user = QStringLiteral("%1-%2-%3-%4")
                             .arg(role)
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                             .arg(counter.fetchAndAddRelaxed(1));
    // dovecot records the sessions of users that have a folder here.
    const QString folder = rawlog + QLatin1Char('/') + user;
    QDir().mkpath(folder);
    // Qt's flags take one hex digit each for owner, user, group and other, so 0x7777 is full
    // access for all. The server may run under another account than the test and has to write
    // here.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    return user;
}

QStringList MailPeer::commands(const QString& user, const QString& waitFor) const
{
    QStringList lines;
    WaitUntil([&] {
        // Each round reads the files from the start again, so what the last round found must go or
        // commands would be listed twice.
        lines.clear();
        QDir dir(rawlog + QLatin1Char('/') + user);
        for (const QString& name : dir.entryList({QStringLiteral("*.in")}, QDir::Files, QDir::Name))
            for (const QByteArray& line : ReadFile(dir.filePath(name)).split('\n')) {
                // Each line begins with the moment it came: "1718000000.123456 NOOP".
                const QString command = QString::fromUtf8(line.trimmed()).section(QLatin1Char(' '), 1);
                if (!command.isEmpty())
                    lines << command;
            }
        return waitFor.isEmpty() || !lines.filter(waitFor).isEmpty();
    });
    return lines;
}

QStringList MailPeer::smtpSession(const QString& envelopeFrom) const
{
    const QStringList all = QString::fromUtf8(ReadFile(smtpLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first word of a log line names its connection. The first pass finds the connection whose
    // MAIL FROM has the address, the last one if there are several; the second gathers its lines,
    // those before MAIL FROM included, without that word. No match gives an empty list, and
    // nothing is waited for.
    QString client;
    for (const QString& line : all)
        if (line.contains(QStringLiteral(" MAIL FROM:<%1>").arg(envelopeFrom)))
            client = line.section(QLatin1Char(' '), 0, 0);
    QStringList session;
    for (const QString& line : all)
        if (!client.isEmpty() && line.section(QLatin1Char(' '), 0, 0) == client)
            session << line.section(QLatin1Char(' '), 1);
    return session;
}

QStringList MailPeer::userLog(const QString& user, const QString& waitFor) const
{
    QStringList lines;
    WaitUntil([&] {
        lines.clear();
        // The parentheses belong to the search: they keep a user whose name is only the beginning
        // of another's from getting that one's lines.
        for (const QString& line : QString::fromUtf8(ReadFile(log)).split(QLatin1Char('\n')))
            if (line.contains(QLatin1Char('(') + user + QLatin1Char(')')))
                lines << line;
        return lines.join(QLatin1Char('\n')).contains(waitFor);
    });
    return lines;
}

namespace {

std::unique_ptr<TImapSession> Open(const MailPeer& peer, const QString& user)
{
    // Each helper logs in anew, so its logins and commands stand in the user's logs beside those
    // of the code under test. Tests that count either have to allow for them.
    TMailEndpoint endpoint;
    endpoint.Protocol = TMailProtocol::mpIMAP;
    endpoint.Host = peer.server(peer.imap);
    endpoint.UserName = user;
    endpoint.Password = peer.password;
    return OpenImapSession(endpoint);
}

} // namespace

void MailPeer::append(const QString& user, const QByteArray& message, const QByteArray& flags) const
{
    Open(*this, user)->Append("INBOX", flags, message);
}

QList<MailPeer::Stored> MailPeer::mailbox(const QString& user, const QByteArray& name) const
{
    auto session = Open(*this, user);
    // UIDs hold within one mailbox, so the selection comes before the search and the fetch.
    session->Select(name);
    QList<Stored> stored;
    for (const TImapMessageData& data : session->UidFetch(session->UidSearch("ALL"), true))
        stored.append({data.Flags, data.Whole});
    return stored;
}

QList<QByteArray> MailPeer::mailboxNames(const QString& user) const
{
    QList<QByteArray> names;
    for (const TImapMailbox& m : Open(*this, user)->List())
        names << m.Name;
    return names;
}

void MailPeer::kick(const QString& user) const
{
    QProcess doveadm;
    // The server's dovecot.conf lies beside its log; naming it makes doveadm talk to this server
    // and not to one the system may run.
    doveadm.start(QStringLiteral("/usr/bin/doveadm"),
                  {QStringLiteral("-c"), QFileInfo(log).dir().filePath(QStringLiteral("dovecot.conf")), QStringLiteral("kick"), user});
    doveadm.waitForFinished(30000);
    // The server closes the sessions as it gets to them.
    userLog(user, QStringLiteral("Server shutting down"));
}

QByteArray PlainMessage(const QString& from, const QString& to, const QString& subject, const QString& body)
{
    // The arg call with all four texts fills the places in one pass, so a "%1" inside a subject or
    // body stays as it is.
    return QStringLiteral("From: %1\r\nTo: %2\r\nSubject: %3\r\nDate: Mon, 3 Jun 2024 10:00:00 +0300\r\n"
                          "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n%4\r\n")
        .arg(from, to, subject, body)
        .toUtf8();
}

QStringList LoginLines(const MailPeer& peer, const QString& user, int expected)
{
    QStringList lines;
    WaitUntil([&] {
        lines.clear();
        for (const QString& line : QString::fromUtf8(ReadFile(peer.log)).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("Login: user=<%1>").arg(user)))
                lines << line;
        // Lines beyond the expected number are returned as well, so a test that compares the size
        // also notices a login too many among those written by then.
        return lines.size() >= expected;
    });
    return lines;
}
