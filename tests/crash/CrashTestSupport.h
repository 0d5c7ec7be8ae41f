#pragma once

// The crash driver's machinery: a durable cluster of its own that the driver
// stops and starts, the child runs (this program started again for one run
// of a workstation, killed at a random moment or stopped dead at a named
// crash point), and the workstation a child sets up for its run.

#include "../exchange/ExchangeRunTestSupport.h"
#include "../exchange/LockedRunPorts.h"

#include "TestDatabase.h"

#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A PostgreSQL cluster in a folder of the test run's own (scripts/pgcluster),
// with fsync and synchronous commit on. It is made once per program, its
// chain template built while it still runs without fsync, and stopped when
// the program ends.
class TDurableCluster
{
public:
    // The cluster, made and started on first use; throws when it cannot start.
    static TDurableCluster& Instance();
    ~TDurableCluster();

    TestServer server() const { return m_server; }
    // Points the database fixtures (ZELT_TEST_PG*) at this cluster.
    void UseForTests() const;
    // Stops the server (its sessions are ended), then starts it again.
    void Stop();
    void Start();
    // "fsync=on synchronous_commit=on" as the running server reports them.
    QString Durability() const;

private:
    TDurableCluster();
    void Run(const QString& command, const QString& mode = QString());

    QString m_dir;
    TestServer m_server;
    bool m_running = false;
};

// One run of this program as a child: the child test of the role, the
// environment given; its output goes to a file of the work folder.
class TChildRun
{
public:
    // What became of the child.
    enum class TEnd { Finished, Killed, Failed };

    TChildRun(const QString& workFolder, const QString& role, const QMap<QString, QString>& environment);
    ~TChildRun();
    void Start();
    // Waits until the child is about to begin its run (false: it ended before).
    bool WaitReady(int timeoutMs = 60000);
    // SIGKILL now; false when it had ended already.
    bool Kill();
    // Waits for the end (killed when it does not end in time).
    TEnd Wait(int timeoutMs = 120000);
    // The report the child wrote when its run ended (lines "kind\ttext").
    QStringList Report() const;
    QStringList Report(const QString& kind) const;
    // The child's output (for failures).
    QString Output() const;
    // Milliseconds from the start to the child's ready mark, and from there to its end.
    qint64 StartMs() const { return m_readyAt ? m_readyAt - m_startedAt : 0; }
    qint64 RunMs() const { return m_runMs; }

private:
    QString m_work;
    QString m_tag;
    QString m_role;
    QMap<QString, QString> m_environment;
    QProcess m_process;
    qint64 m_startedAt = 0;
    qint64 m_readyAt = 0;
    qint64 m_runMs = 0;
};

// The names of the child's environment.
namespace CrashChildEnv {
inline constexpr char Role[] = "ZELT_CRASH_CHILD";
inline constexpr char Tag[] = "ZELT_CRASH_CHILD_TAG";
inline constexpr char Work[] = "ZELT_CRASH_CHILD_WORK";
inline constexpr char Host[] = "ZELT_CRASH_CHILD_PGHOST";
inline constexpr char Port[] = "ZELT_CRASH_CHILD_PGPORT";
inline constexpr char User[] = "ZELT_CRASH_CHILD_PGUSER";
inline constexpr char Database[] = "ZELT_CRASH_CHILD_DATABASE";
inline constexpr char Config[] = "ZELT_CRASH_CHILD_CONFIG";
inline constexpr char UserId[] = "ZELT_CRASH_CHILD_USER_ID";
inline constexpr char Computer[] = "ZELT_CRASH_CHILD_COMPUTER";
inline constexpr char MailAccount[] = "ZELT_CRASH_CHILD_MAIL_ACCOUNT";
inline constexpr char MailDepository[] = "ZELT_CRASH_CHILD_MAIL_DEPOSITORY";
inline constexpr char MailCa[] = "ZELT_CRASH_CHILD_MAIL_CA";
// The mail peer's user whose SMTP account the workstation sends with (the
// channel is then SMTP, to MailDepository).
inline constexpr char SmtpUser[] = "ZELT_CRASH_CHILD_SMTP_USER";
} // namespace CrashChildEnv

// The folders of a case's workstation inside its work folder.
namespace CrashFolders {
inline QString In(const QString& work) { return work + QStringLiteral("/in"); }
inline QString Out(const QString& work) { return work + QStringLiteral("/out"); }
inline QString Bad(const QString& work) { return work + QStringLiteral("/bad"); }
inline QString Unknown(const QString& work) { return work + QStringLiteral("/unknown"); }
// The automatic import's folders.
inline QString Outbox(const QString& work) { return work + QStringLiteral("/OUTBOX"); }
inline QString Sent(const QString& work) { return work + QStringLiteral("/SENT"); }
inline QString Errors(const QString& work) { return work + QStringLiteral("/ERRORS"); }
} // namespace CrashFolders

// A workstation of the child's own, set up from its environment as the
// program sets itself up: the case's database (its module on the main
// thread), the settings of its folders and channel, the crypto profile of
// the parent's settings store, the counters, the real importers and
// recorders for the windows. It reports into the work folder.
class TCrashWorkstation
{
public:
    TCrashWorkstation();
    ~TCrashWorkstation();
    TCrashWorkstation(const TCrashWorkstation&) = delete;
    TCrashWorkstation& operator=(const TCrashWorkstation&) = delete;

    // Tells the parent that the run begins now.
    void Ready();
    // Appends a line of the kind to the report.
    void Report(const QString& kind, const QString& text);
    // The messages shown so far to the report ("message"), refusals also as "refused".
    void ReportMessages();

    // A module of the calling thread's own on a new session, for a second run.
    std::unique_ptr<TDU> ThreadModule(const QString& connectionName);

    const QString work;
    const QString tag;

private:
    QSqlDatabase m_connection;
    std::unique_ptr<TDU> m_du;
    RecordingMessageService m_messages;
    std::unique_ptr<ScopedMessageService> m_installedMessages;
    RecordingProgressService m_progress;
    TLockedActionLog m_actionLog;
    TLockedSystemMessages m_systemMessages;
    TFakeDocLoader m_loader;
    // The orders' stored files are the driver's own, with no schema: their check passes.
    FakeDocToXMLFile m_writer;
    TRecordingListFields m_listFields;
    std::unique_ptr<FakeTranzitProcessor> m_tranzit;
    std::unique_ptr<FakeRepozitProcessor> m_repozit;
    TDocumentCryptoPort m_cryptoPort;
    std::unique_ptr<TConnectionCollection> m_connections;
    std::unique_ptr<ScopedSender> m_smtpSender;
    size_t m_reportedMessages = 0;
};

// The text of the file "doc.txt" the child's transit subsystem restores for the document.
QString RestoredTransitText(int docId);

// The lines of a text file; empty when it cannot be read.
QStringList FileLines(const QString& path);
// One line of the report: line breaks become blanks.
QString OneLine(QString text);
// True when the text holds a Cyrillic letter.
bool HasCyrillic(const QString& text);
