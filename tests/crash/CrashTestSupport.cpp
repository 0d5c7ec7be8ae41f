/*
 * Runs crash cases against a PostgreSQL server that survives restarts, with a child process that
 * can be killed in mid-work. TDurableCluster drives a shell script that starts and stops the
 * server, and reads the server's address from the script's output. TChildRun starts this same test
 * program again, passes it settings through the environment, and follows it through files in a
 * shared work folder. In the child, TCrashWorkstation builds the application's globals from those
 * settings and writes the ready mark and the report lines. The tag in each file name ties the two
 * sides together, so both must build the paths alike.
 */
#include "CrashTestSupport.h"

#include "ChainTemplates.h"
#include "core/Singleton.h"
#include "core/data/ZeltTrans.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "exchange/mail/MAPILog.h"
#include "exchange/mail/MapiX.h"
#include "exchange/senders/SMTPOrderSender.h"
#include "core/startup/Login.h"
#include "../exchange/MailPeer.h"
#include "import/DocumentImporters.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <iostream>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>

namespace {

// ZELT_SOURCE_DIR has to be a string literal, since it is joined to the path at compile time.
const QString kScript = QStringLiteral(ZELT_SOURCE_DIR "/scripts/pgcluster");

qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Makes one shell word of the text. A quote inside closes the word, adds an escaped quote and
// opens the word again: it's becomes 'it'\''s'. The destructor of TDurableCluster needs this
// because it passes paths through a shell, while Run hands QProcess an argument list and needs no
// quoting.
QString Quoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The server the parent named.
TestServer ChildServer()
{
    // A variable that is missing or not a number gives port 0, and missing names give empty
    // strings; nothing is checked before the connection is opened.
    TestServer server;
    server.host = qEnvironmentVariable(CrashChildEnv::Host);
    server.port = qEnvironmentVariableIntValue(CrashChildEnv::Port);
    server.user = qEnvironmentVariable(CrashChildEnv::User);
    return server;
}

} // namespace

// ---------------------------------------------------------------------------
// TDurableCluster

TDurableCluster& TDurableCluster::Instance()
{
    // Built on first use, so a program that never asks for the cluster doesn't pay for its start.
    // Being static, it is destroyed after main returns, which decides what its destructor may use.
    static TDurableCluster cluster;
    return cluster;
}

TDurableCluster::TDurableCluster()
{
    // Beside the run's throwaway cluster, in the room the run removes at its
    // end, which the server's user can reach; else the system's temporary folder.
    const std::optional<TestServer> test = TestServer::fromEnvironment();
    // Goes two levels up from the test server's host, taken as a socket folder: /r/pg/sock gives
    // /r/pg and then /r. With no test server the room stays empty and the check below picks the
    // fallback.
    QString room = test ? QFileInfo(QFileInfo(test->host).absolutePath()).absolutePath() : QString();
    if (room.isEmpty() || !QFileInfo(room).isWritable())
        room = QStringLiteral("/tmp");
    // The process number keeps programs that run at the same time in separate folders. Numbers
    // come round again, so a folder left under the same name is cleared before use.
    m_dir = room + QStringLiteral("/crash-pg-") + QString::number(::getpid());
    QDir(m_dir).removeRecursively();
    QDir().mkpath(m_dir);
    // The chain template is built while the server skips fsync; a clean stop
    // writes it out, and every case runs after the durable start.
    const qint64 started = Now();
    // Run also fills m_server from the script's output, so it has to come before ChainTemplate,
    // which connects there. Run doesn't touch m_running, hence the assignment after it.
    Run(QStringLiteral("start"), QStringLiteral("throwaway"));
    m_running = true;
    ChainTemplate(m_server, HighestChainVersion());
    Stop();
    Start();
    std::cout << "[ crash    ] the durable cluster with its chain template is up in " << Now() - started << " ms"
              << std::endl;
}

TDurableCluster::~TDurableCluster()
{
    // After the program's main, whose private current folder is gone: no Qt
    // process, only the shell, started from the root folder.
    if (m_running && ::chdir("/") == 0)
        std::system((Quoted(kScript) + QStringLiteral(" stop ") + Quoted(m_dir) + QStringLiteral(" >/dev/null 2>&1"))
                        .toLocal8Bit()
                        .constData());
    // Comes after the stop, because the server keeps its data in this folder while it runs.
    QDir(m_dir).removeRecursively();
}

// Runs the script to its end and takes the server's address from what it prints. A timeout of
// three minutes, a crash or a nonzero exit code throws with the script's error output. Callers
// change m_running only after this returns, so a failed stop still counts as running and the
// destructor tries again.
void TDurableCluster::Run(const QString& command, const QString& mode)
{
    QProcess script;
    QStringList arguments{command, m_dir};
    if (!mode.isEmpty())
        arguments << mode;
    script.start(kScript, arguments);
    if (!script.waitForFinished(180000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error(("pgcluster " + command + ": " + QString::fromLocal8Bit(script.readAllStandardError()))
                                     .toStdString());
    // Only the three known keys are read, and a key that isn't printed leaves the earlier value in
    // m_server. Everything after the first equals sign is the value, so PGHOST=/a=b gives /a=b.
    for (const QString& line : QString::fromLocal8Bit(script.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("PGHOST=")))
            m_server.host = value;
        else if (line.startsWith(QLatin1String("PGPORT=")))
            m_server.port = value.toInt();
        else if (line.startsWith(QLatin1String("PGUSER=")))
            m_server.user = value;
    }
}

// Changes the environment of this process, which TChildRun::Start copies, so children started
// later inherit these values too. The address must already be known, which the constructor
// ensures.
void TDurableCluster::UseForTests() const
{
    qputenv("ZELT_TEST_PGHOST", QFile::encodeName(m_server.host));
    qputenv("ZELT_TEST_PGPORT", QByteArray::number(m_server.port));
    qputenv("ZELT_TEST_PGUSER", m_server.user.toUtf8());
}

void TDurableCluster::Stop()
{
    // The program's maintenance connections die with the server.
    TestDatabase::ReleaseProcessDatabases();
    Run(QStringLiteral("stop"));
    m_running = false;
}

void TDurableCluster::Start()
{
    Run(QStringLiteral("start"));
    m_running = true;
    TestDatabase::ReleaseProcessDatabases();
}

// Asks the running server itself for its settings, giving text such as "fsync=on
// synchronous_commit=on". A setting whose query fails is left out of the text, so a comparison
// with the full text fails as well.
QString TDurableCluster::Durability() const
{
    // A new connection name for each call, atomic so that calls from two threads don't share one.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("crash_durability_%1").arg(++serial);
    QStringList settings;
    {
        QSqlDatabase db = m_server.open(name, QStringLiteral("postgres"));
        for (const char* setting : {"fsync", "synchronous_commit"}) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("show ") + QLatin1String(setting)) && q.next())
                settings << QLatin1String(setting) + QLatin1Char('=') + q.value(0).toString();
        }
        db.close();
    }
    // Must stay outside the block above: Qt wants every QSqlDatabase and QSqlQuery using the
    // connection gone before its name is removed.
    QSqlDatabase::removeDatabase(name);
    return settings.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------
// TChildRun

TChildRun::TChildRun(const QString& workFolder, const QString& role, const QMap<QString, QString>& environment)
    : m_work(workFolder), m_role(role), m_environment(environment)
{
    static std::atomic<int> serial{0};
    // Pads the number to three digits, as in c001 and c012. The tag is part of the mark, report
    // and output names, so several children can share one work folder.
    m_tag = QStringLiteral("c%1").arg(++serial, 3, 10, QLatin1Char('0'));
}

// A case that leaves early, for instance through a failed check, must not leave a child working on
// the database. The wait lets the child's end be collected before m_process is destroyed.
TChildRun::~TChildRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void TChildRun::Start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only a child stops at a crash point, never the driver.
    environment.remove(QStringLiteral("ZELT_CRASH_POINT"));
    environment.remove(QStringLiteral("ZELT_CRASH_SKIP"));
    // The order matters: the case's own values come after the removals above, so a case can still
    // set a crash point for its child. Role, tag and work folder come last and win over anything
    // the case gave under those names.
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    environment.insert(QLatin1String(CrashChildEnv::Role), m_role);
    environment.insert(QLatin1String(CrashChildEnv::Tag), m_tag);
    environment.insert(QLatin1String(CrashChildEnv::Work), m_work);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_work + QStringLiteral("/child-") + m_tag + QStringLiteral(".out"));
    // Resolves the link to the real path of this program. The child is one gtest case marked as
    // disabled, so an ordinary run passes it by and only these two flags together make it run.
    m_process.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=CrashChild.DISABLED_Run"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
    m_startedAt = Now();
    if (!m_process.waitForStarted(30000))
        throw std::runtime_error("the child does not start");
}

// Polls for the empty file that TCrashWorkstation::Ready creates. The short wait for the child's
// end in each round doubles as the pause between looks, so the mark is noticed within about 5 ms.
bool TChildRun::WaitReady(int timeoutMs)
{
    const QString mark = m_work + QStringLiteral("/ready-") + m_tag;
    const qint64 until = Now() + timeoutMs;
    while (Now() < until) {
        if (QFileInfo::exists(mark)) {
            m_readyAt = Now();
            return true;
        }
        // The child may create the mark and end between the look above and this wait, so the file
        // is looked for once more. m_readyAt stays unset on this path, and Wait then takes it from
        // the file's time.
        if (m_process.waitForFinished(5))
            return QFileInfo::exists(mark);
    }
    return false;
}

bool TChildRun::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    // SIGKILL can't be caught, so the child runs no destructor and flushes no buffer, which is the
    // point of a crash case. True means only that the signal was sent; Wait collects the end.
    return ::kill(pid_t(m_process.processId()), SIGKILL) == 0;
}

// Sorts the child's end into three results. A child still running at the timeout is killed here
// and counts as Failed, so Killed is left for a SIGKILL that came within the time, from Kill or
// from the child's side.
TChildRun::TEnd TChildRun::Wait(int timeoutMs)
{
    const bool finished = m_process.waitForFinished(timeoutMs);
    // When nobody waited for the mark, the mark's own time tells when it came.
    const QFileInfo mark(m_work + QStringLiteral("/ready-") + m_tag);
    if (!m_readyAt && mark.exists())
        m_readyAt = mark.lastModified().toMSecsSinceEpoch();
    if (!finished) {
        Kill();
        m_process.waitForFinished(10000);
        m_runMs = m_readyAt ? Now() - m_readyAt : 0;
        return TEnd::Failed;
    }
    // Counts from the ready mark, not from the start, so the child's setup is left out: ready at
    // 1000 and ended at 1450 gives 450. Without a mark the result is 0.
    m_runMs = m_readyAt ? Now() - m_readyAt : 0;
    // On Unix QProcess gives the signal's number as the exit code of a crashed process. SIGKILL,
    // 9, is the expected kill, while a segmentation fault, 11, is a real failure.
    if (m_process.exitStatus() == QProcess::CrashExit)
        return m_process.exitCode() == SIGKILL ? TEnd::Killed : TEnd::Failed;
    return m_process.exitCode() == 0 ? TEnd::Finished : TEnd::Failed;
}

QStringList TChildRun::Report() const
{
    return FileLines(m_work + QStringLiteral("/report-") + m_tag + QStringLiteral(".txt"));
}

// A line is the kind, a tab and the text. The kind must match in full, and the texts keep the
// order in which the child wrote them.
QStringList TChildRun::Report(const QString& kind) const
{
    QStringList texts;
    for (const QString& line : Report())
        if (line.section(QLatin1Char('\t'), 0, 0) == kind)
            texts << line.section(QLatin1Char('\t'), 1);
    return texts;
}

QString TChildRun::Output() const
{
    QFile file(m_work + QStringLiteral("/child-") + m_tag + QStringLiteral(".out"));
    // Keeps the last 6000 bytes, where the cause of a failure usually stands. The cut is by bytes,
    // so a Cyrillic letter split at the start shows as a replacement character.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(6000)) : QString();
}

// ---------------------------------------------------------------------------
// TCrashWorkstation

TCrashWorkstation::TCrashWorkstation()
    : work(qEnvironmentVariable(CrashChildEnv::Work)), tag(qEnvironmentVariable(CrashChildEnv::Tag))
{
    // The crypto profile, its stores and the mail profile are the parent's.
    qputenv("XDG_CONFIG_HOME", qgetenv(CrashChildEnv::Config));
    m_connection = ChildServer().open(QStringLiteral("crash_") + tag, qEnvironmentVariable(CrashChildEnv::Database));
    m_du = std::make_unique<TDU>(m_connection);
    m_du->CreateDBObjects();
    // DU is a plain pointer to the module that m_du owns. It is set only after the database
    // objects exist, and the destructor clears it before m_du goes.
    DU = m_du.get();
    GetLogFile()->SetFileName(work + QStringLiteral("/zelt-") + tag + QStringLiteral(".log"));
    SetParamStore(std::make_unique<TZELTParamStore>(work + QStringLiteral("/zelt-") + tag + QStringLiteral(".ini"),
                                                    QStringLiteral("Params")));
    auto& params = *ParamStore();
    params.SetPBNI(QStringLiteral("UserID"), qEnvironmentVariableIntValue(CrashChildEnv::UserId));
    params.SetPBNS(QStringLiteral("UserName"), QStringLiteral("tester"));
    params.SetPBNS(QStringLiteral("ComputerName"), qEnvironmentVariable(CrashChildEnv::Computer));
    params.SetPBNS(QStringLiteral("LastProfile"), QStringLiteral("own"));
    // The tag gives each child its own temporary folder, while the exchange folders below hang on
    // the work folder alone and are shared by the children of a case.
    const QString temp = work + QStringLiteral("/temp-") + tag;
    QDir().mkpath(temp);
    params.SetPBNS(QStringLiteral("TempDir"), temp);
    params.SetPBNS(QStringLiteral("LastDir"), temp);
    params.SetPBNS(QStringLiteral("BadDocumentsDir"), CrashFolders::Bad(work));
    params.SetPBNS(QStringLiteral("UnknownFilesDir"), CrashFolders::Unknown(work));
    params.SetPBNS(QStringLiteral("COMMFOLDERS_IMPORTDIR"), CrashFolders::In(work));
    params.SetPBNS(QStringLiteral("COMMFOLDERS_EXPORTDIR"), CrashFolders::Out(work));
    // The workstation's own duplicate check is on, as it is by default.
    params.SetPBNB(QStringLiteral("PROCCES_FILES_ONLY_ONCE"), true);
    const QString account = qEnvironmentVariable(CrashChildEnv::MailAccount);
    // The method is chosen in two steps: a mail account means MAPI and none means CommFolders,
    // then an SMTP user with a mail peer in the environment overrides both with pop3smtp.
    params.SetPBNS(QStringLiteral("ExchangeMethod"), account.isEmpty() ? QStringLiteral("CommFolders") : QStringLiteral("MAPI"));
    const QString smtpUser = qEnvironmentVariable(CrashChildEnv::SmtpUser);
    const std::optional<MailPeer> peer = smtpUser.isEmpty() ? std::nullopt : MailPeer::fromEnvironment();
    if (peer) {
        params.SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("pop3smtp"));
        params.SetPBNS(QStringLiteral("MAILER_SMTPHOST"), peer->server(peer->smtp));
        params.SetPBNI(QStringLiteral("MAILER_SMTPTLS"), int(TUseTLS::utNoTLSSupport));
        params.SetPBNS(QStringLiteral("MAILER_SMTPSENDERNAME"), QStringLiteral("Участник"));
        params.SetPBNS(QStringLiteral("MAILER_SMTPSENDERADDR"), peer->address(smtpUser));
        params.SetPBNB(QStringLiteral("MAILER_SMTPCHECKAUTHENTICITY"), true);
        params.SetPBNS(QStringLiteral("MAILER_SMTPUSERNAME"), smtpUser);
        // The parameter holds the password in scrambled form, so it goes through ScrambleStr and
        // not in as plain text.
        params.SetPBNS(QStringLiteral("MAILER_SMTPPASSWORD"), ScrambleStr(peer->password));
        params.SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), qEnvironmentVariable(CrashChildEnv::MailDepository));
        m_smtpSender = std::make_unique<ScopedSender>(std::make_unique<TSMTPOrderSender>());
    }
    if (!account.isEmpty()) {
        params.SetPBNS(QStringLiteral("MAILER_ACCOUNT"), account);
        params.SetPBNS(QStringLiteral("MAILER_KVBADDRESS"), qEnvironmentVariable(CrashChildEnv::MailDepository));
        SetMAPITrustedCAFile(qEnvironmentVariable(CrashChildEnv::MailCa));
        SetMAPILogFileName(work + QStringLiteral("/MAPIlog-") + tag + QStringLiteral(".txt"));
    }
    m_installedMessages = std::make_unique<ScopedMessageService>(m_messages);
    // From here on the globals point at members of this object. The destructor has to take each
    // one back before the members die.
    SetProgressService(&m_progress);
    SetActionLog(&m_actionLog);
    SetSystemMessages(&m_systemMessages);
    SetDocLoader(&m_loader);
    SetOrderListFields(&m_listFields);
    SetCryptoManager(&m_cryptoPort);
    m_tranzit = std::make_unique<FakeTranzitProcessor>();
    // Stands in for restoring a document from transit: writes a text that depends only on the
    // document's number, signs the file and returns it as the one stored file.
    m_tranzit->onRestore = [this](int docId, const QString& folder) {
        const QString file = QDir(folder).filePath(QStringLiteral("doc.txt"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(RestoredTransitText(docId).toUtf8());
        // Closed before signing, because SignFile works from the path and text still in the buffer
        // would be missing from the file.
        out.close();
        m_cryptoPort.SignFile(file, false);
        return TStoredFileList{{file, 0}};
    };
    m_repozit = std::make_unique<FakeRepozitProcessor>();
    m_connections = std::make_unique<TConnectionCollection>(m_connection);
    GetCounterList(m_connections.get());
    InstallDocImporters();
}

// Takes the workstation down roughly against the order of its building: first what works with the
// database, then the services, and the log, parameters and data module near the end. A new global
// set in the constructor needs its counterpart here, before the member it points to is gone.
TCrashWorkstation::~TCrashWorkstation()
{
    SetImporterRegistry(nullptr);
    m_smtpSender.reset();
    FreeCounterList();
    m_connections.reset();
    TSingleton::ReleaseAll();
    SetCryptoManager(nullptr);
    SetOrderListFields(nullptr);
    SetDocLoader(nullptr);
    SetSystemMessages(nullptr);
    SetActionLog(nullptr);
    SetProgressService(nullptr);
    m_installedMessages.reset();
    m_tranzit.reset();
    m_repozit.reset();
    FreeThreadTransaction();
    FreeLogFile();
    SetParamStore(nullptr);
    DU = nullptr;
    m_du.reset();
    // The name is read first, because the handle loses it two lines below. Assigning an empty
    // QSqlDatabase drops this object's hold on the connection, which Qt requires before
    // removeDatabase.
    const QString name = m_connection.connectionName();
    m_connection.close();
    m_connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// Tells the parent that setup is over. The file's existence is the whole signal, and its time can
// serve as the start of the measured run, so call this just before the work under test.
void TCrashWorkstation::Ready()
{
    QFile mark(work + QStringLiteral("/ready-") + tag);
    mark.open(QIODevice::WriteOnly);
}

void TCrashWorkstation::Report(const QString& kind, const QString& text)
{
    static QMutex mutex;
    // Declared before the file, so it is released after the file's destructor has closed and
    // flushed it. Lines from several threads therefore don't mix, and a finished line is with the
    // system and outlives a SIGKILL of this process.
    QMutexLocker lock(&mutex);
    QFile file(work + QStringLiteral("/report-") + tag + QStringLiteral(".txt"));
    // OneLine strips tabs and line breaks from the text, which keeps one report to one line and
    // the first tab as the end of the kind.
    if (file.open(QIODevice::Append))
        file.write((kind + QLatin1Char('\t') + OneLine(text) + QLatin1Char('\n')).toUtf8());
}

void TCrashWorkstation::ReportMessages()
{
    const std::vector<RecordingMessageService::Message>& shown = m_messages.Messages();
    // m_reportedMessages remembers how far earlier calls got, so repeated calls report only new
    // messages. With 2 reported and 5 shown, this call writes the third to the fifth.
    for (; m_reportedMessages < shown.size(); ++m_reportedMessages) {
        const QString& text = shown[m_reportedMessages].text;
        Report(QStringLiteral("message"), text);
        // The prefix means "must not" or "cannot". Such a message is reported a second time under
        // its own kind, so the parent can pick out refusals without searching all messages.
        if (text.startsWith(QStringLiteral("Нельзя ")))
            Report(QStringLiteral("refused"), text);
    }
}

// Qt allows a connection to be used only in the thread that created it, so call this in the worker
// thread itself, with a connection name of its own. The caller owns the module, and DU stays as it
// was.
std::unique_ptr<TDU> TCrashWorkstation::ThreadModule(const QString& connectionName)
{
    QSqlDatabase connection = ChildServer().open(connectionName, qEnvironmentVariable(CrashChildEnv::Database));
    auto du = std::make_unique<TDU>(connection);
    du->CreateDBObjects();
    return du;
}

// ---------------------------------------------------------------------------

QString RestoredTransitText(int docId)
{
    return QStringLiteral("transit text of document %1.").arg(docId);
}

// A file that is missing or can't be opened gives an empty list, the same as an empty file. Empty
// lines are dropped, among them the one after the last line break: "a\n\nb\n" gives a and b.
QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

// Each character is replaced by one space, so the length stays the same and a Windows line break
// becomes two spaces.
QString OneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Tests for the basic Cyrillic block, U+0400 to U+04FF. Letters in the supplementary Cyrillic
// blocks don't count, and an empty text gives false.
bool HasCyrillic(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}
