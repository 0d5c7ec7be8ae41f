#include "core/locks/ZeltLockEngines.h"

#include "core/locks/LockSessions.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "core/data/PgConnection.h"
#include "core/data/SqlDataSet.h"
#include "core/data/SqlDialect.h"
#include "core/log/ZeltLogFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace {

thread_local std::optional<TLockOwner> t_owner;
thread_local QString t_lastRefusal;

// The SQLSTATE with which p_lck_add says that a blocking lock exists
// (lock_not_available); its other errors keep the default state.
const QString LockRefusedState = QStringLiteral("55P03");

QString messageOf_ZeltLockEngines(const std::exception& e)
{
    const auto* ours = dynamic_cast<const Exception*>(&e);
    return ours ? ours->message() : QString::fromUtf8(e.what());
}

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString literal_ZeltLockEngines(const QString& text)
{
    return TextToSQL(text.isNull() ? QString(QLatin1String("")) : text);
}

void logReleaseFailure(const std::exception& e)
{
    GetLogFile()->LogException(QStringLiteral("Lock release failed:"), e);
}

// The short transaction in which one attempt is decided, on a connection with
// no transaction of its own open. It holds the lock tables' advisory lock from
// Lock() to its end and is undone unless committed.
class TLockDecision
{
public:
    explicit TLockDecision(const QSqlDatabase& db) : m_db(db)
    {
        if (!m_db.transaction())
            throw SqlErrorOf(m_db.lastError(), QStringLiteral("BEGIN"));
        m_open = true;
    }
    ~TLockDecision()
    {
        if (m_open && !m_db.rollback())
            LogMsg(QStringLiteral("Lock release failed: ") + m_db.lastError().text());
    }
    TLockDecision(const TLockDecision&) = delete;
    TLockDecision& operator=(const TLockDecision&) = delete;

    void Lock() { ExecuteSQLFmt(QStringLiteral("select pg_advisory_xact_lock(%d)"), {LockTableMutexKey}); }

    void Commit()
    {
        if (!m_db.commit())
            throw SqlErrorOf(m_db.lastError(), QStringLiteral("COMMIT"));
        m_open = false;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// Runs the writing or removing of lock rows where the calling thread's open
// transaction cannot undo it: with no transaction open on the thread's
// connection, there; else on the thread's second connection, whose module
// stands in for the thread's own meanwhile. A lock taken or released inside a
// transaction that is rolled back afterwards stays taken or released.
template <class Work>
auto OutsideCallerTransaction(Work&& work)
{
    TDU& own = ThreadDU();
    if (!PgInTransaction(own.prior()))
        return work();
    TDU& autonomous = own.AutonomousDU();
    struct Restore
    {
        TDU* module;
        ~Restore() { DU = module; }
    } restore{DU};
    DU = &autonomous;
    return work();
}

// Runs probe statements; a failure inside an open transaction is undone to a
// savepoint so that the caller's transaction goes on.
bool probe(const std::function<void()>& statements)
{
    const bool nested = PgInTransaction(ThreadDU().prior());
    try {
        if (nested)
            ExecuteSQL(QStringLiteral("savepoint zelt_lock_probe"));
        statements();
        if (nested)
            ExecuteSQL(QStringLiteral("release savepoint zelt_lock_probe"));
        return true;
    } catch (...) {
        if (nested) {
            try {
                ExecuteSQL(QStringLiteral("rollback to savepoint zelt_lock_probe"));
                ExecuteSQL(QStringLiteral("release savepoint zelt_lock_probe"));
            } catch (...) {
            }
        }
        return false;
    }
}

void setParam(TKVBADOQuery& q, const QString& name, const QVariant& value, TFieldType type = ftString)
{
    TParam& p = q.ParamByName(name);
    p.DataType = type;
    p.Value = value;
}

TLockRec recordOfRow(const TKVBADOQuery& q)
{
    TLockRec rec;
    rec.LockId = q.FBNS(QStringLiteral("lock_id"));
    rec.LockType = LockTypeByCode(q.FBNS(QStringLiteral("lock_type")));
    rec.UserId = q.FBNI(QStringLiteral("user_id"));
    rec.PCName = q.FBNS(QStringLiteral("pc_name"));
    rec.Param = q.FBNS(QStringLiteral("param"));
    rec.Path = q.FBNS(QStringLiteral("path"));
    return rec;
}

// The condition that keeps the rows another live session holds out of removing
// "all own locks" (empty where rows carry no session keys).
QString notHeldByLiveSession()
{
    return LockSessionKeysKept()
               ? QStringLiteral("and (locks.session_key is null or not %1)").arg(LockSessionAlive(QStringLiteral("locks")))
               : QString();
}

// The expression of a new row's create_date: the server's time, but never earlier
// than a millisecond after the youngest row, so that age follows the order of decision.
QString newCreateDate()
{
    return QStringLiteral("greatest(%1, (select max(create_date) + interval '1 millisecond' from locks))")
        .arg(SQLNow());
}

std::atomic<const TLockEngineClass*> g_engine{nullptr};
std::mutex g_engineMutex;

} // namespace

// --- owner -----------------------------------------------------------------------

TLockOwner CurrentLockOwner()
{
    if (t_owner)
        return *t_owner;
    const TZELTParamStore* store = ParamStore();
    if (!store)
        throw EAssertionFailed(QStringLiteral("The program's settings are not loaded"));
    TLockOwner owner;
    owner.UserId = store->GetPBNI(QStringLiteral("UserID"));
    owner.PCName = store->GetPBNS(QStringLiteral("ComputerName"));
    owner.Path = QFileInfo(GetExeFileName()).absolutePath();
    return owner;
}

void SetThreadLockOwner(const TLockOwner* owner)
{
    if (owner)
        t_owner = *owner;
    else
        t_owner.reset();
}

// --- TLockBase -------------------------------------------------------------------

TLockBase::TLockBase(TLockTypes lockType, const QString& param)
{
    const TLockOwner owner = CurrentLockOwner();
    FLockRec.LockType = lockType;
    FLockRec.Param = param;
    FLockRec.UserId = owner.UserId;
    FLockRec.PCName = owner.PCName;
    FLockRec.Path = owner.Path;
}

TLockBase::~TLockBase() = default;

bool TLockBase::Available()
{
    return probe([] {
        GetValueFmt(QStringLiteral("select lock_type from lock_types where lock_type = '%s'"),
                    {QStringLiteral("DICT_EDIT")});
        GetValue(QStringLiteral("select path from locks where 1 = 1"));
    });
}

QString TLockBase::RefusalText(TLockTypes attempted, const std::vector<TLockRec>& blockers)
{
    const QString attempt = GetLockAttemptName(attempted);
    const QString block = blockers.empty() ? QString() : GetLockBlockName(blockers.front().LockType);
    const QString ending = blockers.size() == 1 ? QStringLiteral("я") : QStringLiteral("ей:");
    QString list;
    for (const TLockRec& rec : blockers)
        list += QStringLiteral("\r \"") + GetUserNameByID(rec.UserId) + QStringLiteral("\" на компьютере \"")
                + rec.PCName + QLatin1Char('"');
    return FormatText(QStringLiteral("Нельзя %s пока %s у пользовател%s %s"), {attempt, block, ending, list});
}

void TLockBase::HoldSessionKey()
{
    FSessionKey = TakeLockSessionKey();
    FHolderConnection = ThreadDU().prior().connectionName();
}

void TLockBase::ReleaseSessionKey()
{
    if (FSessionKey == 0)
        return;
    const int key = FSessionKey;
    FSessionKey = 0;
    ReleaseLockSessionKey(FHolderConnection, key);
}

bool LockExcludesOwnRows(TLockTypes lockType)
{
    // Run locks, and the background send's: two processes of one workstation
    // sending in the background would hand the same documents over twice.
    return lockType == ltReceiver || lockType == ltSender || lockType == ltOnlineSend;
}

void TLockBase::LogDeleted() const
{
    LogFmt(QStringLiteral("Снята блокировка %s"), {LockTypeCode(FLockRec.LockType)});
}

void TLockBase::LogTaken() const
{
    LogFmt(QStringLiteral("Установлена блокировка %s"), {LockTypeCode(FLockRec.LockType)});
}

QString TLockBase::LastRefusal()
{
    return t_lastRefusal;
}

void TLockBase::ReportRefusal(const QString& text)
{
    t_lastRefusal = text;
    if (!isMainThread())
        throw ELockException(text);
    LogMsgInfo(text);
}

// --- TAccessLock -----------------------------------------------------------------

TAccessLock::TAccessLock(TLockTypes lockType, const QString& param) : TLockBase(lockType, param)
{
    FLockRec.LockId = NewGuidString();
}

TAccessLock::~TAccessLock()
{
    try {
        DeleteLock();
    } catch (const std::exception& e) {
        logReleaseFailure(e);
    }
}

void TAccessLock::InsertLock()
{
    const bool withParam = !FLockRec.Param.isEmpty();
    const bool withKey = FSessionKey != 0;
    ExecuteSQLFmt(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, path, create_date %s%s) "
                                 "values(%s, %s, %d, %s, %s, %s %s%s)"),
                  {withParam ? QStringLiteral(", param") : QString(),
                   withKey ? QStringLiteral(", session_key") : QString(), literal_ZeltLockEngines(FLockRec.LockId),
                   literal_ZeltLockEngines(LockTypeCode(FLockRec.LockType)), FLockRec.UserId, literal_ZeltLockEngines(FLockRec.PCName),
                   literal_ZeltLockEngines(FLockRec.Path), newCreateDate(),
                   withParam ? QStringLiteral(", ") + literal_ZeltLockEngines(FLockRec.Param) : QString(),
                   withKey ? QStringLiteral(", %1").arg(FSessionKey) : QString()});
}

QString TAccessLock::GetBlockLockList(TLockTypes lockType)
{
    TDU& du = ThreadDU();
    const int index = du.GetFirstUnusedQuery();
    QStringList codes;
    try {
        OpenSQLFmt(QStringLiteral("select * from lock_rel where attempt_lock = %s"),
                   {literal_ZeltLockEngines(LockTypeCode(lockType))}, index);
        TKVBQuery& q = du.SQLs(index);
        for (q.First(); !q.Eof(); q.Next())
            codes << literal_ZeltLockEngines(q.FBNS(QStringLiteral("block_lock")));
    } catch (...) {
        du.FreeQuery(index);
        throw;
    }
    du.FreeQuery(index);
    return codes.join(QStringLiteral(", "));
}

bool TAccessLock::FindBlockingLocks(bool ownRowWritten, bool keysKept)
{
    const QString blockList = GetBlockLockList(FLockRec.LockType);
    // A kind that nothing blocks is always granted.
    if (blockList.isEmpty())
        return true;
    TDU& du = ThreadDU();
    const int index = du.GetFirstUnusedQuery();
    bool granted = false;
    try {
        // A run lock is refused by the holder's own rows as well.
        const QString others =
            LockExcludesOwnRows(FLockRec.LockType)
                ? QString()
                : FormatText(QStringLiteral("\r\n\tand (not (user_id = %d and pc_name = %s and path = %s) or "
                                            "lock_type = 'ONL_SEND_DOC')"),
                             {FLockRec.UserId, literal_ZeltLockEngines(FLockRec.PCName), literal_ZeltLockEngines(FLockRec.Path)});
        OpenSQLFmt(QStringLiteral("select * \r\nfrom locks \r\nwhere \r\n\t(lock_type in (%s) %s \r\n"
                                  "\tor lock_id = %s) %s %s \r\norder by create_date, lock_id "),
                   {blockList, others, literal_ZeltLockEngines(FLockRec.LockId),
                    FLockRec.Param.isEmpty() ? QString() : QStringLiteral("and param = ") + literal_ZeltLockEngines(FLockRec.Param),
                    keysKept ? QStringLiteral("and ") + LockRowAlive(QStringLiteral("locks")) : QString()},
                   index);
        TKVBQuery& q = du.SQLs(index);
        q.First();
        granted = ownRowWritten ? !q.Eof() && q.FBNS(QStringLiteral("lock_id")) == FLockRec.LockId : q.Eof();
        if (!granted) {
            FBlockedLockRec.clear();
            for (; !q.Eof(); q.Next())
                if (q.FBNS(QStringLiteral("lock_id")) != FLockRec.LockId)
                    FBlockedLockRec.push_back(recordOfRow(q));
        }
    } catch (...) {
        du.FreeQuery(index);
        throw;
    }
    du.FreeQuery(index);
    return granted;
}

bool TAccessLock::CreateLock(std::unique_ptr<TLockBase>& lock, TLockTypes lockType, const QString& param)
{
    lock.reset();
    auto own = std::make_unique<TAccessLock>(lockType, param);
    const bool keysKept = LockSessionKeysKept();
    // Inside a transaction the caller's own uncommitted lock rows refuse as well;
    // the decision itself is taken and committed outside it.
    bool granted = !PgInTransaction(ThreadDU().prior()) || own->FindBlockingLocks(false, keysKept);
    QStringList deadLocks;
    if (granted)
        granted = OutsideCallerTransaction([&own, &deadLocks, keysKept] {
            TLockDecision decision(ThreadDU().prior());
            decision.Lock();
            if (keysKept) {
                deadLocks = DeleteDeadLocks();
                own->HoldSessionKey();
            }
            own->InsertLock();
            const bool taken = own->FindBlockingLocks(true, keysKept);
            // Refused: the own row goes, the dead ones stay deleted.
            if (!taken)
                ExecuteSQLFmt(QStringLiteral("delete from locks where lock_id = %s"), {literal_ZeltLockEngines(own->FLockRec.LockId)});
            decision.Commit();
            return taken;
        });
    LogDeadLocks(deadLocks);
    if (granted) {
        own->LogTaken();
        lock = std::move(own);
        return true;
    }
    const QString text = RefusalText(lockType, own->FBlockedLockRec);
    own.reset();
    ReportRefusal(text);
    return false;
}

void TAccessLock::DeleteLock()
{
    OutsideCallerTransaction([this] {
        ExecuteSQLFmt(QStringLiteral("delete from locks where lock_id = %s"), {literal_ZeltLockEngines(FLockRec.LockId)});
    });
    // Only once the row is gone: else another session could take the row for a dead one.
    ReleaseSessionKey();
    LogDeleted();
}

void TAccessLock::DeleteAllUserLocks()
{
    const TLockOwner owner = CurrentLockOwner();
    OutsideCallerTransaction([&owner] {
        ExecuteSQLFmt(QStringLiteral("delete from locks where user_id = %d and pc_name = %s and path = %s %s"),
                      {owner.UserId, literal_ZeltLockEngines(owner.PCName), literal_ZeltLockEngines(owner.Path), notHeldByLiveSession()});
    });
}

const TLockEngineClass& TAccessLock::Class()
{
    static const TLockEngineClass engine{"TAccessLock", &TAccessLock::CreateLock, &TAccessLock::DeleteAllUserLocks};
    return engine;
}

// --- TMSSQLLock ------------------------------------------------------------------

// The procedures live next to the lock tables in the database's own schema, as
// the version steps create them, and are named unqualified like the tables.

TMSSQLLock::TMSSQLLock(TLockTypes lockType, const QString& param) : TLockBase(lockType, param) {}

TMSSQLLock::~TMSSQLLock()
{
    try {
        DeleteLock();
    } catch (const std::exception& e) {
        logReleaseFailure(e);
    }
}

bool TMSSQLLock::AddLock()
{
    TDU& du = ThreadDU();
    // p_lck_add commits: it must run outside any transaction of the caller.
    if (PgInTransaction(du.prior()))
        throw Exception(QStringLiteral("Запрещается накладывать блокировки при открытой транзакции"));
    const bool keysKept = LockSessionKeysKept();
    if (keysKept) {
        LogDeadLocks(DeleteDeadLocks());
        // Held before the row exists: the row is never seen with a key nobody holds.
        HoldSessionKey();
    }
    TKVBADOQuery add(du.prior());
    add.SetParamCheck(false);
    add.SetSQLText(FormatText(QStringLiteral("call p_lck_add(\r\n    p_lock_id => null, \r\n"
                                             "    p_lock_type => %s, \r\n    p_user_id => %d, \r\n"
                                             "    p_pc_name => %s, \r\n    p_param => %s)"),
                              {literal_ZeltLockEngines(LockTypeCode(FLockRec.LockType)), FLockRec.UserId, literal_ZeltLockEngines(FLockRec.PCName),
                               FLockRec.Param.isEmpty() ? QStringLiteral("null") : literal_ZeltLockEngines(FLockRec.Param)}));
    try {
        add.Open();
        FLockRec.LockId = add.FBNS(QStringLiteral("p_lock_id"));
    } catch (const ESqlError& e) {
        if (e.SqlState() != LockRefusedState)
            throw;
        FBlockedLockRec.clear();
        TKVBADOQuery blocked(du.prior());
        // A holder whose session ended meanwhile is not named.
        blocked.SetSQLText(QStringLiteral("select * from p_lck_blocked_lock(\r\n"
                                          "    p_attempt_lock => :p_attempt_lock, \r\n"
                                          "    p_user_id => :p_user_id, \r\n    p_pc_name => :p_pc_name, \r\n"
                                          "    p_param => :p_param) blocker %1 \r\n"
                                          "order by blocker.create_date, blocker.lock_id")
                               .arg(keysKept ? QStringLiteral("where ") + LockRowAlive(QStringLiteral("blocker"))
                                             : QString()));
        setParam(blocked, QStringLiteral("p_attempt_lock"), LockTypeCode(FLockRec.LockType));
        setParam(blocked, QStringLiteral("p_user_id"), FLockRec.UserId, ftInteger);
        setParam(blocked, QStringLiteral("p_pc_name"), FLockRec.PCName);
        // The blockers of this parameter only: holders of other documents did not refuse it.
        setParam(blocked, QStringLiteral("p_param"), FLockRec.Param.isEmpty() ? QVariant() : FLockRec.Param);
        blocked.Open();
        for (blocked.First(); !blocked.Eof(); blocked.Next())
            FBlockedLockRec.push_back(recordOfRow(blocked));
        // The blocker went away meanwhile: the procedure's own words are the answer.
        if (FBlockedLockRec.empty())
            throw;
        return false;
    }
    if (keysKept)
        ExecuteSQLFmt(QStringLiteral("update locks set session_key = %d where lock_id = %s"),
                      {FSessionKey, literal_ZeltLockEngines(FLockRec.LockId)});
    return !LockExcludesOwnRows(FLockRec.LockType) || NoOlderOwnBlockers(keysKept);
}

bool TMSSQLLock::NoOlderOwnBlockers(bool keysKept)
{
    // p_lck_add decides one attempt at a time and dates each row after every
    // older one, so of two racing runs the younger sees the older's row here
    // (without a key yet, it counts as held) and gives way.
    TKVBADOQuery q(ThreadDU().prior());
    q.SetParamCheck(false);
    q.SetSQLText(FormatText(
        QStringLiteral("select l.* from locks l, locks own \r\n"
                       "where own.lock_id = %s and l.lock_id <> own.lock_id \r\n"
                       "  and l.lock_type in (select r.block_lock from lock_rel r where r.attempt_lock = %s) \r\n"
                       "  and l.user_id = %d and l.pc_name = %s \r\n"
                       "  and (l.create_date < own.create_date or (l.create_date = own.create_date and l.lock_id < own.lock_id)) \r\n"
                       "  %s and %s \r\norder by l.create_date, l.lock_id"),
        {literal_ZeltLockEngines(FLockRec.LockId), literal_ZeltLockEngines(LockTypeCode(FLockRec.LockType)), FLockRec.UserId,
         literal_ZeltLockEngines(FLockRec.PCName),
         FLockRec.Param.isEmpty() ? QString() : QStringLiteral("and coalesce(l.param, '') = ") + literal_ZeltLockEngines(FLockRec.Param),
         keysKept ? LockRowAlive(QStringLiteral("l")) : QStringLiteral("true")}));
    q.Open();
    FBlockedLockRec.clear();
    for (q.First(); !q.Eof(); q.Next())
        FBlockedLockRec.push_back(recordOfRow(q));
    return FBlockedLockRec.empty();
}

bool TMSSQLLock::CreateLock(std::unique_ptr<TLockBase>& lock, TLockTypes lockType, const QString& param)
{
    lock = std::make_unique<TMSSQLLock>(lockType, param);
    auto* own = static_cast<TMSSQLLock*>(lock.get());
    try {
        if (!own->AddLock())
            throw Exception(RefusalText(lockType, own->FBlockedLockRec));
        own->LogTaken();
        return true;
    } catch (const std::exception& e) {
        const QString text = messageOf_ZeltLockEngines(e);
        lock.reset();
        ReportRefusal(text);
        return false;
    }
}

void TMSSQLLock::DeleteLock()
{
    OutsideCallerTransaction([this] {
        TKVBADOQuery q(ThreadDU().prior());
        q.SetSQLText(QStringLiteral("select p_lck_delete_lock(\r\n    p_lock_id => :p_lock_id)"));
        setParam(q, QStringLiteral("p_lock_id"),
                 FLockRec.LockId.isNull() ? QString(QLatin1String("")) : FLockRec.LockId);
        q.ExecSQL();
    });
    ReleaseSessionKey();
    LogDeleted();
}

void TMSSQLLock::DeleteAllUserLocks()
{
    const TLockOwner owner = CurrentLockOwner();
    OutsideCallerTransaction([&owner] {
        // The procedure removes every row of the owner, a live run of another
        // process among them; where rows carry session keys, only those nobody holds go.
        const QString notHeld = notHeldByLiveSession();
        if (!notHeld.isEmpty()) {
            ExecuteSQLFmt(QStringLiteral("delete from locks where user_id = %d and pc_name = %s %s"),
                          {owner.UserId, literal_ZeltLockEngines(owner.PCName), notHeld});
            return;
        }
        TKVBADOQuery q(ThreadDU().prior());
        q.SetSQLText(QStringLiteral("select p_lck_delete_user_lock(\r\n    p_user_id => :p_user_id, \r\n"
                                    "    p_pc_name => :p_pc_name)"));
        setParam(q, QStringLiteral("p_user_id"), owner.UserId, ftInteger);
        setParam(q, QStringLiteral("p_pc_name"), owner.PCName);
        q.ExecSQL();
    });
}

const TLockEngineClass& TMSSQLLock::Class()
{
    static const TLockEngineClass engine{"TMSSQLLock", &TMSSQLLock::CreateLock, &TMSSQLLock::DeleteAllUserLocks};
    return engine;
}

// --- engine choice ---------------------------------------------------------------

const TLockEngineClass& GetLockEngineClass()
{
    if (const TLockEngineClass* engine = g_engine.load(std::memory_order_acquire))
        return *engine;
    std::lock_guard<std::mutex> guard(g_engineMutex);
    if (const TLockEngineClass* engine = g_engine.load(std::memory_order_acquire))
        return *engine;
    const QString value = GetControlVar(QStringLiteral("SYS"), QStringLiteral("USE_NEW_LOCK_ENGINE"),
                                        QStringLiteral("Использовать новый механизм блокировок"), true,
                                        QStringLiteral("NO"));
    const TLockEngineClass* engine = value.trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
                                         ? &TMSSQLLock::Class()
                                         : &TAccessLock::Class();
    g_engine.store(engine, std::memory_order_release);
    return *engine;
}

void ResetLockEngineClass()
{
    std::lock_guard<std::mutex> guard(g_engineMutex);
    g_engine.store(nullptr, std::memory_order_release);
}
