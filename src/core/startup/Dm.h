#pragma once

#include "core/data/SqlTrace.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TConnectionCollection;
class TLock;
struct TConnectionParams;

// The main data module: its creation is the whole database start-up of the
// workstation. It builds the settings store, names the program log, opens the main
// connection Prior from the data-link file beside the program, follows every
// statement and transaction step of Prior (and of the additional connections asked
// for with the trace on) in the program log, logs the user in (Login.h), runs the
// schema-version check, and takes the ltConnect lock for the session. Whatever of
// this fails closes Prior again: the program then only offers the data-link file.
//
// The data-link file names a PostgreSQL server in its last line:
//   Provider=PostgreSQL;Data Source=<host or socket folder>;Port=<port>;
//   Initial Catalog=<database>;User ID=<role>;Password=<password>
// With "Integrated Security=SSPI" the program logs in as the operating-system
// user (no dialog); the connection then uses the role named by "User ID", or the
// operating-system user's name when the file names none, without a password
// unless the file gives one. Otherwise the login dialog's name and password are
// the role and its password.
class TDm : public ISqlTraceHandler
{
public:
    TDm();
    // DataModuleDestroy.
    ~TDm() override;
    TDm(const TDm&) = delete;
    TDm& operator=(const TDm&) = delete;

    // The creation handler: settings store, log, Prior, login, schema check,
    // ltConnect. Prior is open afterwards exactly when the user may work. The
    // calling thread's DU must exist; it gets Prior as its connection.
    void DataModuleCreate();
    // The destruction handler: logout time, connections closed and the session's
    // locks freed, settings written back and the program log closed. Runs once.
    void DataModuleDestroy();

    // The main connection (registered in Qt's connection list as "Prior").
    QSqlDatabase& Prior() { return FPrior; }
    bool Connected() const { return FPrior.isOpen(); }
    // The additional connections.
    TConnectionCollection* AdditionalConnection() const { return FAdditionalConnection.get(); }
    // The connection string read from the data-link file (empty until read).
    const QString& UdlString() const { return FUdlString; }

    // The last non-blank line of the data-link file; Exception "Отсутствует файл
    // параметров подключения к БД: "<file>"" when it does not exist.
    QString GetUdlString() const;
    // Opens the connection with the data-link file's settings and the current
    // credentials (LoginPrompt: the login dialog may be asked); false when it is
    // not open, after the user has been told why (nothing after a cancelled dialog):
    // what failed in Russian (ConnectFailure.h) with the driver's text as details.
    bool OpenConnection(QSqlDatabase& Connection, bool LoginPrompt);
    // Deletes this user's locks and frees ltConnect when held, closes Prior and
    // every additional connection.
    void CloseConnections();
    // Takes ltConnect once; true when held.
    bool TakeConnectLock();
    // The trace mark of a connection: empty for Prior, "$<number>" for an additional
    // connection, "$-1" for one that is in neither.
    QString GetMarkConnection(const QSqlDatabase& connection) const;
    // Writes the logout time into this login's row of user_activity; nothing when no
    // login was recorded or the connection is not open.
    void CloseUserActivity();

    // User properties of the logged-in user (user_props rows with group_id NULL),
    // names compared without regard to case.
    bool UPropExists(const QString& Name);
    // The value; empty when there is none.
    QString GetUserProp(const QString& Name);
    // Writes the value at once (a new row gets the name in upper case).
    void SetUserProp(const QString& Name, const QString& Value);

    // What the program runs on Prior once it is open, before the login: the update
    // library's initial database for a database that has none. True when it made one;
    // the user who logs in is then its first user.
    using TDatabasePreparer = std::function<bool(const QSqlDatabase& connection)>;
    void SetDatabasePreparer(TDatabasePreparer preparer) { m_prepareDatabase = std::move(preparer); }
    // The program's arguments for the log level (default: the application's, without its name).
    void SetCommandLine(const QStringList& arguments) { m_arguments = arguments; m_argumentsSet = true; }

    // The trace handlers (see ISqlTraceHandler): Prior and the traced additional
    // connections only.
    void WillExecute(const QSqlDatabase& connection) override;
    void ExecuteComplete(const QSqlDatabase& connection, const QString& command, const QSqlError& error,
                         QSqlQuery* recordset) override;
    void BeginTransComplete(const QSqlDatabase& connection) override;
    void CommitTransComplete(const QSqlDatabase& connection) override;
    void RollbackTransComplete(const QSqlDatabase& connection) override;

protected:
    // Whether the data-link file exists (tests make it vanish after this test).
    virtual bool UdlFileExists(const QString& fileName) const;

private:
    bool IsTraced(const QSqlDatabase& connection) const;
    void TraceLine(const QString& format, const QVariantList& args) const;
    void AddFirstUser();
    // Whether the database is still at the version it was made in.
    bool AtVersionAsMade();
    void JoinFirstUserToEveryPermission();
    void EndRefusedSession();

    QSqlDatabase FPrior;
    QString FPriorName;
    std::unique_ptr<TConnectionCollection> FAdditionalConnection;
    std::unique_ptr<TLock> FConnectLock;
    QString FUdlString;
    TDatabasePreparer m_prepareDatabase;
    QStringList m_arguments;
    bool m_argumentsSet = false;
    bool m_traceInstalled = false;
    bool m_destroyed = false;
};

// The one main data module (nullptr outside its life).
extern TDm* Dm;

// The settings a connection string gives for PostgreSQL, with the user and password
// the connection logs in with (see TDm). Port -1 when the string names none.
TConnectionParams ConnectionParamsFromUdl(const QString& udlString, const QString& userName,
                                          const QString& password);
// True when the connection string asks for the operating-system login
// ("Integrated Security" exactly "SSPI").
bool UdlStringUsesIntegratedLogin(const QString& udlString);
// The connection string with the value of its "Password" entry replaced by "***",
// for the log.
QString UdlStringForLog(const QString& udlString);
