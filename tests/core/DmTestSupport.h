#pragma once

// What the tests of the main data module and the login share: a program folder of
// its own in a temporary folder (the data-link file beside a stand-in executable,
// the profile, documents and temporary folders inside), the initial database's
// user tables, answerers for the message boxes, the login dialog and the schema
// check, and the program log read back.

#include "core/data/DU.h"
#include "core/startup/Dm.h"
#include "core/startup/Login.h"
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/ZeltTrans.h"

#include "TempDir.h"
#include "TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace dmtest {

// Runs one of the update library's initial-database scripts on the connection,
// batch by batch at its "go" lines, as the update library does.
inline void RunInitialScript(const QSqlDatabase& db, const QString& name)
{
    QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/../../src/updatelib/resources/initial/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString script = QString::fromUtf8(file.readAll());
    static const QRegularExpression go(QStringLiteral("^\\s*go\\s*$"),
                                       QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    for (const QString& batch : script.split(go)) {
        if (batch.trimmed().isEmpty())
            continue;
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(batch)) << name.toStdString() << ": " << q.lastError().text().toStdString();
    }
}

// The tables that a session takes its lock and its counters from, as the version
// steps leave them (fixtures standing in for those steps).
inline void LoadSessionTables(const QSqlDatabase& db)
{
    for (const char* name : {"lock_schema.sql", "counters_schema.sql"}) {
        QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QString::fromUtf8(file.readAll()))) << name << ": " << q.lastError().text().toStdString();
    }
}

// The data-link file's connection string naming a database of the test server;
// integrated: the operating-system login (the test server's role named), else a
// login by name and password.
inline QString ConnectionString(const TestServer& server, const QString& database, bool integrated)
{
    QString s = QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3")
                    .arg(server.host)
                    .arg(server.port)
                    .arg(database);
    if (integrated)
        s += QStringLiteral(";User ID=%1;Integrated Security=SSPI").arg(server.user);
    return s;
}

// The program's folder: a stand-in executable "zelt" whose profile, documents and
// temporary folders lie in the same temporary folder.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        m_exe = m_dir.write(QStringLiteral("bin/zelt"), QByteArray());
        m_dir.write(QStringLiteral("bin/ZeltPathSettings.ini"),
                    QStringLiteral("[Paths]\r\nProfilePath=%1\r\nDocumentsPath=%2\r\nTempPath=%3\r\n")
                        .arg(m_dir.file(QStringLiteral("profile")), m_dir.file(QStringLiteral("documents")),
                             m_dir.file(QStringLiteral("temp")))
                        .toUtf8());
        InitProfilePaths(m_exe);
    }
    ~ProgramFolder()
    {
        SetParamStore(nullptr);
        FreeLogFile();
        ClearProfilePaths();
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const QString& exe() const { return m_exe; }
    QString udlFile() const { return m_dir.file(QStringLiteral("bin/zelt.udl")); }
    QString logFile() const { return m_dir.file(QStringLiteral("profile/zelt.log")); }
    const TempDir& dir() const { return m_dir; }

    // Writes the data-link file with the standard header and the connection string.
    void writeUdl(const QString& connectionString) const
    {
        m_dir.write(QStringLiteral("bin/zelt.udl"),
                    (QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
                     + connectionString + QStringLiteral("\r\n"))
                        .toUtf8());
    }

    // The log's entries without their time stamps; a continuation line ("^-^..." when
    // written) without its mark.
    QStringList logTexts() const
    {
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))) {
            const int tab = line.indexOf(QLatin1Char('\t'));
            if (tab >= 0)
                texts << line.mid(tab + 1);
        }
        return texts;
    }

private:
    TempDir m_dir;
    QString m_exe;
};

// A login dialog that answers from what the test set, counting its calls.
struct FakeLoginDialog
{
    bool ok = true;
    QString typedName;
    QString typedPassword;
    bool typedRemember = false;
    int calls = 0;
    QString proposedName;
    bool proposedRemember = false;

    FakeLoginDialog() { install(); }
    ~FakeLoginDialog() { SetDBLoginDialog(nullptr); }
    FakeLoginDialog(const FakeLoginDialog&) = delete;
    FakeLoginDialog& operator=(const FakeLoginDialog&) = delete;

    void install()
    {
        SetDBLoginDialog([this](const QString&, QString& user, QString& password, bool& remember) {
            ++calls;
            proposedName = user;
            proposedRemember = remember;
            if (!ok)
                return false;
            user = typedName;
            password = typedPassword;
            remember = typedRemember;
            return true;
        });
    }
};

// Installs a schema check that answers as told, for a scope.
class ScopedSchemaCheck
{
public:
    explicit ScopedSchemaCheck(bool answer)
        : m_previous(SetSchemaVersionCheck([this] {
            ++calls;
            return m_answer;
        }))
        , m_answer(answer)
    {
    }
    ~ScopedSchemaCheck() { SetSchemaVersionCheck(m_previous); }
    ScopedSchemaCheck(const ScopedSchemaCheck&) = delete;
    ScopedSchemaCheck& operator=(const ScopedSchemaCheck&) = delete;
    int calls = 0;

private:
    TSchemaVersionCheck m_previous;
    bool m_answer;
};

// The texts of the recorded messages.
inline QStringList Texts(const RecordingMessageService& messages)
{
    return messages.Texts();
}

} // namespace dmtest

// A fresh database with the initial tables (control and the user tables), the
// program folder, the thread's DU, and the message, dialog and check answerers.
// The data-link file names the test database with the operating-system login
// (the test server's role).
class DmDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dmtest::RunInitialScript(db(), QStringLiteral("010_control.sql"));
        dmtest::RunInitialScript(db(), QStringLiteral("020_users.sql"));
        if (HasFatalFailure())
            return;
        m_folder = std::make_unique<dmtest::ProgramFolder>();
        m_folder->writeUdl(connectionString(true));
        m_du = std::make_unique<TDU>(db());
        m_du->CreateDBObjects();
        DU = m_du.get();
    }

    void TearDown() override
    {
        m_dm.reset();
        FreeThreadTransaction();
        m_du.reset();
        m_folder.reset();
        DatabaseTest::TearDown();
    }

    // The connection string of the test database (see dmtest::ConnectionString).
    QString connectionString(bool integrated) { return dmtest::ConnectionString(server(), database().name(), integrated); }

    // An active user of the given code; its user_id.
    int AddUser(const QString& code, const QString& status = QStringLiteral("A"),
                const QString& name = QStringLiteral("Пользователь"))
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral(
            "insert into s_users (user_code, user_name, user_status) values (?, ?, ?) returning user_id"));
        q.addBindValue(code);
        q.addBindValue(name);
        q.addBindValue(status);
        EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }

    // A main data module made and created; Prior open exactly when start-up succeeded.
    TDm& CreateDm(const QStringList& arguments = {QStringLiteral("log")})
    {
        m_dm = std::make_unique<TDm>();
        m_dm->SetCommandLine(arguments);
        m_dm->DataModuleCreate();
        return *m_dm;
    }

    RecordingMessageService m_messages;
    ScopedMessageService m_scopedMessages{m_messages};
    dmtest::FakeLoginDialog m_dialog;
    dmtest::ScopedSchemaCheck m_check{true};
    std::unique_ptr<dmtest::ProgramFolder> m_folder;
    std::unique_ptr<TDU> m_du;
    std::unique_ptr<TDm> m_dm;
};
