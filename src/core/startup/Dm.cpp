#include "core/startup/Dm.h"

#include "core/data/PgConnection.h"

#include "core/Clock.h"
#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/Exceptions.h"
#include "core/startup/ConnectFailure.h"
#include "core/startup/Login.h"
#include "core/startup/SchemaVersionCheck.h"
#include "core/settings/ParamStores.h"
#include "core/data/SqlDialect.h"
#include "core/files/UDLFile.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "core/startup/ZELTCommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <vector>

TDm* Dm = nullptr;

namespace {

const QString kPriorName = QStringLiteral("Prior");

// When the statement now completing began, per thread: statements that run at the
// same time on several threads are each timed from their own start.
thread_local QDateTime t_statementStart;

QString messageOf_Dm(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->message();
    return QString::fromLocal8Bit(e.what());
}

// The entries of a connection string as name -> value (names compared without regard to case).
QString udlValue(const QStringList& entries, const QString& name)
{
    for (const QString& entry : entries) {
        const int eq = entry.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? entry : entry.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : entry.mid(eq + 1).trimmed();
    }
    return QString();
}

bool udlHas(const QStringList& entries, const QString& name)
{
    for (const QString& entry : entries) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if ((eq < 0 ? entry : entry.left(eq)).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void applyParams(QSqlDatabase& connection, const TConnectionParams& params)
{
    connection.setHostName(params.host);
    connection.setPort(params.port);
    connection.setDatabaseName(params.database);
    connection.setUserName(params.user);
    connection.setPassword(params.password);
    connection.setConnectOptions(params.options);
}

TZELTParamStore& store()
{
    TZELTParamStore* s = ParamStore();
    if (!s)
        throw EAssertionFailed(QStringLiteral("Хранилище параметров не создано"));
    return *s;
}

QString recordsetText(QSqlQuery& q)
{
    if (!q.isActive() || !q.isSelect() || q.isForwardOnly())
        return QStringLiteral("<NOT ASSIGNED>");
    if (!q.first()) {
        q.seek(QSql::BeforeFirstRow);
        return QStringLiteral("<EMPTY>");
    }
    QStringList rows;
    const int count = q.record().count();
    do {
        QStringList cells;
        for (int i = 0; i < count; ++i)
            cells << (q.isNull(i) ? QStringLiteral("<NULL>") : LogValueText(q.value(i)));
        rows << cells.join(QStringLiteral(" | "));
    } while (q.next());
    q.seek(QSql::BeforeFirstRow);
    return rows.join(QStringLiteral("\r\n"));
}

// The server's message for the trace's continuation line: written once,
// without the severity the server puts in front of it ("ERROR:"), on one line
// (each line break with the indentation around it becomes one blank, so that
// the entry keeps its layout), and with the SQLSTATE that the driver adds
// behind it at its end in parentheses.
QString errorTraceText(const QSqlError& error)
{
    QString text = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC|ОШИБКА|ВАЖНО|ПАНИКА):\\s*"));
    text.remove(severity);
    static const QRegularExpression state(QStringLiteral("\\s*\\(([0-9A-Z]{5})\\)$"));
    QString sqlState;
    const QRegularExpressionMatch m = state.match(text);
    if (m.hasMatch()) {
        sqlState = m.captured(1);
        text.truncate(m.capturedStart());
    }
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    text.replace(lineBreaks, QStringLiteral(" "));
    if (!sqlState.isEmpty())
        text += QStringLiteral(" (%1)").arg(sqlState);
    return text;
}

} // namespace

// --- connection strings ---

bool UdlStringUsesIntegratedLogin(const QString& udlString)
{
    return udlValue(TUDLFile::SplitInitString(udlString), QStringLiteral("Integrated Security")) == QLatin1String("SSPI");
}

TConnectionParams ConnectionParamsFromUdl(const QString& udlString, const QString& userName, const QString& password)
{
    const QStringList entries = TUDLFile::SplitInitString(udlString);
    TConnectionParams params;
    params.driver = QStringLiteral("QPSQL");
    params.host = udlValue(entries, QStringLiteral("Data Source"));
    bool ok = false;
    const int port = udlValue(entries, QStringLiteral("Port")).toInt(&ok);
    params.port = ok ? port : -1;
    params.database = udlValue(entries, QStringLiteral("Initial Catalog"));
    if (UdlStringUsesIntegratedLogin(udlString)) {
        // The operating-system login: the role the file names, else the user's own name.
        params.user = udlValue(entries, QStringLiteral("User ID"));
        if (params.user.isEmpty())
            params.user = GetWindowsUserName();
        params.password = udlValue(entries, QStringLiteral("Password"));
    } else {
        params.user = userName;
        params.password = password;
    }
    // A server that does not answer must not keep the user waiting long.
    params.options = QStringLiteral("connect_timeout=15");
    return params;
}

QString UdlStringForLog(const QString& udlString)
{
    const QStringList entries = TUDLFile::SplitInitString(udlString);
    if (!udlHas(entries, QStringLiteral("Password")))
        return udlString;
    QStringList shown;
    for (const QString& entry : entries) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq).trimmed().compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            shown << entry.left(eq + 1) + QStringLiteral("***");
        else
            shown << entry;
    }
    return shown.join(QLatin1Char(';'));
}

// --- the module ---

TDm::TDm()
{
    // Qt knows every connection by name. The name of a module freed before is taken
    // over (its handles, kept by datasets that outlived it, are closed); while
    // another module lives, a number is added, so two modules never share one.
    if (!Dm && QSqlDatabase::contains(kPriorName))
        QSqlDatabase::removeDatabase(kPriorName);
    FPriorName = kPriorName;
    for (int n = 2; QSqlDatabase::contains(FPriorName); ++n)
        FPriorName = kPriorName + QString::number(n);
    FPrior = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FPriorName);
    Dm = this;
}

TDm::~TDm()
{
    DataModuleDestroy();
    if (DU && DU->prior().connectionName() == FPriorName) {
        DU->SetPrior(QSqlDatabase());
        DU->SetConnection();
    }
    FPrior.close();
    if (Dm == this)
        Dm = nullptr;
}

void TDm::DataModuleCreate()
{
    FUdlString.clear();
    FAdditionalConnection = std::make_unique<TConnectionCollection>(FPrior);
    FAdditionalConnection->SetOpener([this](QSqlDatabase& connection) { return OpenConnection(connection, false); });

    if (!ParamStore()) {
        SetParamStore(std::make_unique<TZELTParamStore>());
        const QString tempDir = ParamStore()->GetPBNS(QStringLiteral("TempDir"));
        if (!tempDir.isEmpty())
            ForceFolder(tempDir);
    }

    TZeltLogFile* log = GetLogFile();
    log->SetFileName(GetLogFileName());
    const QStringList arguments = m_argumentsSet ? m_arguments : GetCommandLineSwitches().Arguments();
    log->SetLogType(CommandLineLogType(arguments));

    TDU& du = ThreadDU();
    du.SetPrior(FPrior);
    du.SetConnection();

    if (!OpenConnection(FPrior, true))
        return;

    try {
        // PostgreSQL reads double-quoted names as names always; nothing to switch on.
        SetSqlTraceHandler(this);
        m_traceInstalled = true;

        bool newDatabase = false;
        if (m_prepareDatabase) {
            try {
                newDatabase = m_prepareDatabase(FPrior);
            } catch (const std::exception& e) {
                MsgWarningFmt(QStringLiteral("Не удалось открыть базу данных.\rВозможно файл поврежден или "
                                             "недоступен.\rУкажите другую базу данных.\r(%s)"),
                              {messageOf_Dm(e)});
                FPrior.close();
                return;
            }
        }
        if (newDatabase)
            AddFirstUser();
        // Nobody can work on a database before it is brought up from the version
        // it was made in, so whoever does that is its creator, whether the start
        // that made it updated it or the creator declined (or the update failed)
        // and comes back.
        const bool asMade = !newDatabase && AtVersionAsMade();

        const bool ok = LoginToDatabase() && TakeConnectLock();
        if (ok) {
            if (newDatabase || (asMade && !AtVersionAsMade()))
                JoinFirstUserToEveryPermission();
            GetCounterList(FAdditionalConnection.get());
        } else {
            EndRefusedSession();
        }
    } catch (...) {
        // Nobody may work on a connection whose login, lock or counters failed half-way.
        EndRefusedSession();
        throw;
    }
}

void TDm::DataModuleDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // Shutdown goes on whatever fails: each step is logged and the next one runs.
    auto guarded = [](const char* step, const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            LogMsg(QStringLiteral("%1: %2").arg(QLatin1String(step), messageOf_Dm(e)));
        }
    };
    guarded("CloseUserActivity", [this] { CloseUserActivity(); });
    guarded("FreeCounterList", [] { FreeCounterList(); });
    guarded("CloseConnections", [this] { CloseConnections(); });
    if (m_traceInstalled) {
        ISqlTraceHandler* previous = SetSqlTraceHandler(nullptr);
        if (previous != this)
            SetSqlTraceHandler(previous);
        m_traceInstalled = false;
    }
    ForgetLoggedInUser();
    FAdditionalConnection.reset();
    // The settings go back to the INI file, then the log writes its closing lines.
    SetParamStore(nullptr);
    FreeLogFile();
}

QString TDm::GetUdlString() const
{
    return GetUdlConnectionString(GetUdlFileName());
}

bool TDm::UdlFileExists(const QString& fileName) const
{
    return QFile::exists(fileName);
}

bool TDm::OpenConnection(QSqlDatabase& Connection, bool LoginPrompt)
{
    TZELTParamStore& s = store();
    Connection.close();
    if (FUdlString.isEmpty()) {
        if (!UdlFileExists(GetUdlFileName())) {
            s.SetPBNS(QStringLiteral("CurrentDB"), QStringLiteral("SQLSERVER"));
            s.SetPBNB(QStringLiteral("NTAuthentication"), false);
            LogMsgWarning(QStringLiteral("Неизвестны параметры подключения к SQL Server"));
            s.SetPBNB(QStringLiteral("TryLogin"), true);
            return false;
        }
        FUdlString = GetUdlString();
    }
    // Written once each, so that another thread never reads a value in between.
    const bool integrated = UdlStringUsesIntegratedLogin(FUdlString);
    s.SetPBNB(QStringLiteral("NTAuthentication"), integrated);
    s.SetPBNS(QStringLiteral("CurrentDB"), QStringLiteral("SQLSERVER"));

    bool goOn = true;
    if (integrated)
        s.SetPBNS(QStringLiteral("UserName"), GetWindowsUserName());
    else if (LoginPrompt)
        goOn = AskLogin();
    s.SetPBNB(QStringLiteral("TryLogin"), goOn);
    if (!goOn)
        return false;

    const TConnectionParams params = ConnectionParamsFromUdl(
        FUdlString, s.GetPBNS(QStringLiteral("UserName")), s.GetPBNS(QStringLiteral("Password")));
    applyParams(Connection, params);
    if (Connection.open()) {
        try {
            RequireStandardConformingStrings(Connection);
            ApplyLoggedInUser(Connection);
        } catch (const std::exception& e) {
            LogMsgWarning(messageOf_Dm(e));
            Connection.close();
            return false;
        }
        return true;
    }
    TDetailedMessage message;
    message.text = ConnectFailureText(DiagnoseConnectFailure(params), GetUdlFileName());
    message.details = Connection.lastError().text().trimmed();
    message.flags = MB_ICONWARNING;
    message.cancelEnabled = false;
    LogMsg(message.text + QLatin1Char('\r') + message.details);
    // The dialog with details is a window of the main thread; an additional
    // connection of another thread gets the box, which the service hands over.
    if (!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread())
        MsgDetailed(message);
    else
        MsgWarning(message.text + QStringLiteral("\r\r") + message.details);
    return false;
}

void TDm::CloseConnections()
{
    if (FConnectLock) {
        try {
            TLock::DeleteAllUserLocks();
        } catch (const std::exception& e) {
            LogMsg(QStringLiteral("DeleteAllUserLocks: ") + messageOf_Dm(e));
        }
        FConnectLock.reset();
    }
    FPrior.close();
    if (FAdditionalConnection)
        FAdditionalConnection->CloseConnections();
}

bool TDm::TakeConnectLock()
{
    if (FConnectLock)
        return true;
    TLock::DeleteAllUserLocks();
    return TLock::CreateLock(FConnectLock, ltConnect);
}

QString TDm::GetMarkConnection(const QSqlDatabase& connection) const
{
    if (connection.connectionName() == FPriorName)
        return QString();
    const int id = FAdditionalConnection ? FAdditionalConnection->GetID(connection) : -1;
    return QLatin1Char('$') + QString::number(id);
}

void TDm::CloseUserActivity()
{
    const TZELTParamStore* s = ParamStore();
    if (!s || !DU)
        return;
    const QString activityId = s->GetPBNS(QStringLiteral("ActivityID"));
    if (activityId.isEmpty() || !DU->prior().isOpen())
        return;
    ExecParamSQL(QStringLiteral("update user_activity set logout_time = %1 where activity_id = :P0").arg(SQLNow()),
                 {activityId.toInt()}, {ftInteger});
}

// --- user properties ---

bool TDm::UPropExists(const QString& Name)
{
    const QVariant count = GetParamValue(
        QStringLiteral("select count(*) from user_props where group_id is null and user_id = :P0 and prop_name = :P1"),
        {store().GetPBNI(QStringLiteral("UserID")), Name}, {ftInteger, ftString});
    return count.toInt() > 0;
}

QString TDm::GetUserProp(const QString& Name)
{
    return GetParamValue(QStringLiteral("select prop_value from user_props where group_id is null and user_id = :P0 "
                                        "and prop_name = :P1"),
                         {store().GetPBNI(QStringLiteral("UserID")), Name}, {ftInteger, ftString})
        .toString();
}

void TDm::SetUserProp(const QString& Name, const QString& Value)
{
    // One statement: the row is found by its name in any case, or added with the
    // name in upper case, and the value is in the database when this returns.
    ExecParamSQL(QStringLiteral("insert into user_props (group_id, user_id, prop_name, prop_value) "
                                "values (null, :P0, :P1, :P2) "
                                "on conflict (user_id, prop_name) where group_id is null "
                                "do update set prop_value = excluded.prop_value"),
                 {store().GetPBNI(QStringLiteral("UserID")), Name.toUpper(), Value.isEmpty() ? QVariant() : Value},
                 {ftInteger, ftString, ftMemo});
}

void TDm::EndRefusedSession()
{
    // A login that was recorded but may not go on ends now, not at the next login.
    try {
        CloseUserActivity();
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("CloseUserActivity: ") + messageOf_Dm(e));
    }
    if (TZELTParamStore* s = ParamStore())
        s->SetPBNS(QStringLiteral("ActivityID"), QString());
    ForgetLoggedInUser();
    FPrior.close();
}

void TDm::AddFirstUser()
{
    const QString login = store().GetPBNS(QStringLiteral("UserName"));
    if (login.isEmpty())
        return;
    ExecParamSQL(QStringLiteral("insert into s_users (user_code, user_name, user_status) select :P0, :P1, 'A' "
                                "where not exists (select 1 from s_users where user_status = 'A')"),
                 {login.toLower(), login}, {ftString, ftString});
    LogFmt(QStringLiteral("New database: %s is its first user"), {login.toLower()});
    // Nobody else can grant rights yet, so the creator holds every action the new
    // database knows (rights are rows of the first version's shape until the
    // update turns them into the permission tree, which keeps them).
    ExecParamSQL(QStringLiteral("insert into s_perm_items (object_id, permission_id, relation_kind) "
                                "select u.user_id, p.permission_id, 1 from s_users u cross join s_permissions p "
                                "where u.user_code = :P0 and u.user_status = 'A' and not exists (select 1 from "
                                "s_perm_items i where i.object_id = u.user_id and i.permission_id = p.permission_id)"),
                 {login.toLower()}, {ftString});
}

bool TDm::AtVersionAsMade()
{
    QSqlQuery q(FPrior);
    // A database without the control table was not made by this program.
    if (!q.exec(QStringLiteral("select to_regclass('control') is not null")) || !q.next() || !q.value(0).toBool())
        return false;
    return q.exec(QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"))
           && q.next() && q.value(0).toString().trimmed() == InitialDatabaseVersion();
}

void TDm::JoinFirstUserToEveryPermission()
{
    // The update made the predefined groups; the creator of the new database is
    // its administrator, and administrators hold everything through the group
    // that has every permission and category (rights the steps gave "to every
    // user" went to another group on the way).
    const QString login = store().GetPBNS(QStringLiteral("UserName")).toLower();
    if (login.isEmpty())
        return;
    ExecParamSQL(QStringLiteral("insert into s_group_members (user_id, group_id) select u.user_id, g.group_id "
                                "from s_users u cross join s_groups g where u.user_code = :P0 and u.user_status = 'A' "
                                "and g.group_name = 'Все разрешения' and not exists (select 1 from s_group_members m "
                                "where m.user_id = u.user_id and m.group_id = g.group_id)"),
                 {login}, {ftString});
}

// --- SQL trace ---

bool TDm::IsTraced(const QSqlDatabase& connection) const
{
    if (connection.connectionName() == FPriorName)
        return true;
    return FAdditionalConnection && FAdditionalConnection->IsTraced(connection);
}

void TDm::TraceLine(const QString& format, const QVariantList& args) const
{
    GetLogFile()->ZeltLogFmt(format, args);
}

void TDm::WillExecute(const QSqlDatabase& connection)
{
    if (GetLogFile()->LogType() == ltNone || !IsTraced(connection))
        return;
    t_statementStart = Clock::now();
}

void TDm::ExecuteComplete(const QSqlDatabase& connection, const QString& command, const QSqlError& error,
                          QSqlQuery* recordset)
{
    TZeltLogFile* log = GetLogFile();
    const TLogType level = log->LogType();
    if (level == ltNone || !IsTraced(connection))
        return;
    const bool failed = error.type() != QSqlError::NoError;
    const qint64 elapsed = t_statementStart.isValid() ? t_statementStart.msecsTo(Clock::now()) : 0;
    TraceLine(QStringLiteral("|%s %d\t|%s %s"),
              {failed ? QStringLiteral("X") : QStringLiteral(" "), elapsed, GetMarkConnection(connection), command});
    if (failed) {
        log->ZeltLog(QStringLiteral("^-^ERROR: ") + errorTraceText(error));
    } else if (level == ltExtended) {
        log->ZeltLog(QStringLiteral("^-^RESULT: ")
                     + (recordset ? recordsetText(*recordset) : QStringLiteral("<NOT ASSIGNED>")));
    }
}

void TDm::BeginTransComplete(const QSqlDatabase& connection)
{
    if (GetLogFile()->LogType() != ltNone && IsTraced(connection))
        TraceLine(QStringLiteral("|%s Begin transaction"), {GetMarkConnection(connection)});
}

void TDm::CommitTransComplete(const QSqlDatabase& connection)
{
    if (GetLogFile()->LogType() != ltNone && IsTraced(connection))
        TraceLine(QStringLiteral("|%s Commit transaction"), {GetMarkConnection(connection)});
}

void TDm::RollbackTransComplete(const QSqlDatabase& connection)
{
    if (GetLogFile()->LogType() != ltNone && IsTraced(connection))
        TraceLine(QStringLiteral("|%s Rollback transaction"), {GetMarkConnection(connection)});
}
