/*
 * Takes a user from typed credentials to a working database session. AskLogin puts the name and
 * password into the parameter store; LoginToDatabase reads them back, looks the user up, records
 * the login, writes the user into the connection's settings and ends with the schema-version
 * check. The steps hand values on through that store, so CheckUserInDB must have set "UserID"
 * before RecordUserActivity runs. One mutex guards the installable hooks, another the identity
 * that ApplyLoggedInUser gives to further connections. The last two functions scramble and restore
 * texts kept in settings.
 */
#include "core/startup/Login.h"

#include "core/text/CodePages.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/startup/Dm.h"
#include "core/Exceptions.h"
#include "core/text/FormatText.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "core/startup/SchemaVersionCheck.h"
#include "core/data/SqlDataSet.h"
#include "core/data/SqlDialect.h"
#include "core/settings/SystemFoldersLib.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/ZeltTrans.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

std::atomic<bool> g_automationStart{false};

// Guards the two hooks below. Callers copy a hook under the lock and call the copy after releasing
// it, so a dialog waiting for the user holds no lock and may itself install hooks.
QMutex g_hooksMutex;
TDBLoginDialog g_loginDialog;
TSchemaVersionCheck g_schemaCheck;

const QString kUserName = QStringLiteral("UserName");
const QString kPassword = QStringLiteral("Password");
const QString kAdmin = QStringLiteral("admin");

// The key of ScrambleStr: letters A to O only, so that every scrambled character
// lies between "`" and "o" and the text survives any settings file.
const QByteArray kScrambleKey = QByteArrayLiteral("GOLDENBLOCK");

// Turns a missing store into an exception here, so the callers can use the reference without a
// null test.
TZELTParamStore& store_Login()
{
    TZELTParamStore* s = ParamStore();
    if (!s)
        throw EAssertionFailed(QStringLiteral("Хранилище параметров не создано"));
    return *s;
}

// The program's own exceptions carry a QString that is returned as it is; what() of the others is
// read in the local 8-bit encoding.
QString messageOf_Login(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->message();
    return QString::fromLocal8Bit(e.what());
}

// The user whose identity the session's connections carry, once logged in.
QMutex g_sessionMutex;
// These three change together under g_sessionMutex; the id and code count only while g_sessionSet
// is true.
bool g_sessionSet = false;
int g_sessionUserId = 0;
QString g_sessionUserCode;

} // namespace

bool AutomationStart()
{
    return g_automationStart.load();
}

void SetAutomationStart(bool on)
{
    g_automationStart.store(on);
}

bool IsAutomationStartArgument(const QStringList& arguments)
{
    for (QString a : arguments) {
        // One leading mark at most is removed: "/Automation" matches, while "--automation" becomes
        // "-automation" and does not.
        if (a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/')) || a.startsWith(QLatin1Char('\\')))
            a.remove(0, 1);
        if (a.compare(QLatin1String("automation"), Qt::CaseInsensitive) == 0
            || a.compare(QLatin1String("embedding"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SetDBLoginDialog(TDBLoginDialog dialog)
{
    QMutexLocker lock(&g_hooksMutex);
    g_loginDialog = std::move(dialog);
}

bool ShowDBLoginDialog(const QString& DataBase, QString& UserName, QString& Password, bool& RememberUN)
{
    TDBLoginDialog dialog;
    {
        QMutexLocker lock(&g_hooksMutex);
        dialog = g_loginDialog;
    }
    if (!dialog)
        return false;
    return dialog(DataBase, UserName, Password, RememberUN);
}

// After the swap the parameter holds the previous check, which is returned so that the caller can
// put it back later.
TSchemaVersionCheck SetSchemaVersionCheck(TSchemaVersionCheck check)
{
    QMutexLocker lock(&g_hooksMutex);
    std::swap(g_schemaCheck, check);
    return check;
}

bool RunSchemaVersionCheck()
{
    TSchemaVersionCheck check;
    {
        QMutexLocker lock(&g_hooksMutex);
        check = g_schemaCheck;
    }
    return check ? check() : CheckSchemaVersion();
}

bool AskLogin()
{
    TZELTParamStore& s = store_Login();
    bool remember = false;
    // The box is proposed ticked for a stored name, except for an "admin" that is not persistent.
    // A stored "ivanov" gives true either way; with no stored name it stays false.
    if (s.IndexOfName(kUserName) >= 0)
        remember = s.GetPBNS(kUserName) != kAdmin || s.IsPersistent(kUserName);
    QString userName = s.GetPBNS(kUserName);
    // An automation start leaves before the dialog and stores nothing, so the values already in
    // the store are used.
    if (AutomationStart())
        return true;
    QString password;
    if (!ShowDBLoginDialog(QString(), userName, password, remember))
        return false; // the remembered name stays as it was
    s.SetPBNS(kUserName, userName);
    s.SetPersistent(kUserName, remember);
    s.SetPBNS(kPassword, password);
    s.SetPersistent(kPassword, false);
    return true;
}

bool CheckUserInDB(const QString& UserName, const QString& Password)
{
    Q_UNUSED(Password); // the server checked it when the connection was opened
    TZELTParamStore& s = store_Login();
    TDU& du = ThreadDU();
    const QString name = UserName.toLower();
    bool found = false;
    try {
        // An automation start works as the user its connection was opened for,
        // exactly as a start with the dialog: never as some other user of the table.
        OpenSQLFmt(QStringLiteral("Select * from s_users where User_code = %s and user_status = 'A' "
                                  "order by user_id"),
                   {TextToSQL(name)});
        TKVBQuery& q = du.TmpSQL();
        found = !q.IsEmpty();
        if (found) {
            // The query is ordered by user_id, so if several active rows share the code, the one
            // with the lowest id is taken.
            q.First();
            s.SetPBNI(QStringLiteral("UserID"), q.FBNI(QStringLiteral("user_id")));
            s.SetPBNS(QStringLiteral("UserCode"), q.FBNS(QStringLiteral("user_code")));
            s.SetPBNS(QStringLiteral("UserRealName"), q.FBNS(QStringLiteral("user_name")));
        }
    } catch (...) {
        // The result set sits in the thread's shared TmpSQL query, so it is closed on the error
        // path as well as on the normal one.
        du.TmpSQL().Close();
        throw;
    }
    du.TmpSQL().Close();
    return found;
}

void RecordUserActivity()
{
    TZELTParamStore& s = store_Login();
    const QString computer = GetMachineName();
    if (computer.isEmpty())
        throw Exception(QStringLiteral("Не удалось определить имя компьютера"));
    s.SetPBNS(QStringLiteral("ComputerName"), computer);
    s.SetPersistent(QStringLiteral("ComputerName"), false);
    const int userId = s.GetPBNI(QStringLiteral("UserID"));

    TZeltTransaction& transaction = ThreadTransaction();
    // The insert and the closing of earlier logins commit together; if either fails, neither stays
    // and the exception goes on to the caller.
    transaction.BeginTransaction();
    try {
        // This login's own row, whatever other workstations insert meanwhile.
        const QVariant id = GetParamValue(
            QStringLiteral("insert into user_activity (user_id, mashine_name, login_time) values (:P0, :P1, %1) "
                           "returning activity_id")
                .arg(SQLNow()),
            {userId, computer}, {ftInteger, ftString}, true);
        const int activityId = id.toInt();
        // The id from "returning" goes into the update below twice: to read this login's time, and
        // to keep the new row, whose logout_time is also null, from being closed with the old
        // ones.
        s.SetPBNI(QStringLiteral("ActivityID"), activityId);
        s.SetPersistent(QStringLiteral("ActivityID"), false);
        // Earlier logins of this user on this computer that never ended end now.
        // They end at the time this login began.
        ExecParamSQL(QStringLiteral("update user_activity set logout_time = (select login_time from user_activity "
                                    "where activity_id = :P0) where activity_id <> :P0 and user_id = :P1 "
                                    "and mashine_name = :P2 and logout_time is null"),
                     {activityId, userId, computer}, {ftInteger, ftInteger, ftString});
        transaction.CommitTransaction();
    } catch (...) {
        transaction.RollbackTransaction();
        throw;
    }
}

void ApplySessionUser(const QSqlDatabase& connection, int userId, const QString& userCode)
{
    QSqlQuery q(connection);
    q.prepare(QStringLiteral("select set_config('zelt.user_id', $1, false), set_config('zelt.user_code', $2, false)"));
    q.addBindValue(QString::number(userId));
    q.addBindValue(userCode);
    if (!q.exec())
        throw SqlErrorOf(q.lastError(), QStringLiteral("set_config"));
}

void ApplyLoggedInUser(const QSqlDatabase& connection)
{
    int id = 0;
    QString code;
    {
        // The identity is copied under the lock and the lock released before the statement runs,
        // so a slow connection does not hold up other threads.
        QMutexLocker lock(&g_sessionMutex);
        if (!g_sessionSet)
            return;
        id = g_sessionUserId;
        code = g_sessionUserCode;
    }
    ApplySessionUser(connection, id, code);
}

void ForgetLoggedInUser()
{
    QMutexLocker lock(&g_sessionMutex);
    g_sessionSet = false;
    g_sessionUserId = 0;
    g_sessionUserCode.clear();
}

QString GetWindowsUserName()
{
    return GetLogonUserName();
}

// The order matters: the user check supplies the id for the login record and the session settings,
// and g_session* is filled only after the settings were written. The schema check comes last, so
// its statements already run under the logged-in user. An std::exception from any of these steps
// ends in a warning and false.
bool LoginToDatabase()
{
    TZELTParamStore& s = store_Login();
    LogMsg(UdlStringForLog(Dm ? Dm->UdlString() : QString()));
    LogFmt(QStringLiteral("NTAuthentication = %s: UserName = %s"),
           {s.GetPBNS(QStringLiteral("NTAuthentication")), s.GetPBNS(kUserName)});
    try {
        const QString userName = s.GetPBNS(kUserName);
        if (CheckUserInDB(userName, s.GetPBNS(kPassword))) {
            RecordUserActivity();
            const int userId = s.GetPBNI(QStringLiteral("UserID"));
            const QString userCode = s.GetPBNS(QStringLiteral("UserCode"));
            ApplySessionUser(ThreadDU().prior(), userId, userCode);
            {
                QMutexLocker lock(&g_sessionMutex);
                g_sessionSet = true;
                g_sessionUserId = userId;
                g_sessionUserCode = userCode;
            }
            return RunSchemaVersionCheck();
        }
        // An open connection means that the name was not found among the active users; otherwise
        // the database itself could not be reached, and the user is told to choose another.
        if (ThreadDU().prior().isOpen()) {
            QString text = QStringLiteral("Неправильно указано имя пользователя или пароль.");
            if (s.GetPBNB(QStringLiteral("NTAuthentication")))
                text += FormatText(QStringLiteral("\rПользователь \"%s\" отсутствует в базе данных Rirod."), {userName});
            MsgWarning(text);
        } else {
            MsgWarning(QStringLiteral("Не удалось открыть базу данных.\rВозможно файл поврежден или недоступен.\r"
                                      "Укажите другую базу данных"));
        }
        return false;
    } catch (const std::exception& e) {
        MsgWarningFmt(QStringLiteral("Не удалось открыть базу данных.\rВозможно файл поврежден или недоступен.\r"
                                     "Укажите другую базу данных.\r(%s)"),
                      {messageOf_Login(e)});
        return false;
    }
}

QString ScrambleStr(const QString& text)
{
    const QByteArray in = UnicodeToAnsi(text);
    QByteArray out;
    out.reserve(in.size() * 2);
    for (int i = 0; i < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        const auto k = static_cast<unsigned char>(kScrambleKey[i % kScrambleKey.size()]);
        // Each byte gives its high half and then its low half, both mixed with the same key byte.
        // With key byte 0x47, byte 0x41 splits into 4 and 1; these become 0x43 and 0x46, and
        // adding 32 gives "c" and "f".
        out.append(static_cast<char>((((b >> 4) ^ k) + 32) & 0xFF));
        out.append(static_cast<char>((((b & 15) ^ k) + 32) & 0xFF));
    }
    return AnsiToUnicode(out);
}

QString UnscrambleStr(const QString& text)
{
    const QByteArray in = UnicodeToAnsi(text);
    QByteArray out;
    out.reserve(in.size() / 2);
    for (int i = 0; i + 1 < in.size(); i += 2) {
        // Two characters stand for one byte, so the key moves on every second character. With key
        // byte 0x47, "cf" gives 0x43 and 0x46 after taking off 32, then 4 and 1, and 4 * 16 + 1 is
        // 0x41 again.
        const auto k = static_cast<unsigned char>(kScrambleKey[(i / 2) % kScrambleKey.size()]);
        const int first = (static_cast<unsigned char>(in[i]) - 32) ^ k;
        const int second = (static_cast<unsigned char>(in[i + 1]) - 32) ^ k;
        out.append(static_cast<char>((first * 16 + second) & 0xFF));
    }
    return AnsiToUnicode(out);
}
