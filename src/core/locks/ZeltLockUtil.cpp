/*
 * Turns lock kinds into their stored codes and back, and answers small questions about the tables
 * lock_types, locks and s_users. LockTypeCode supplies the code that goes, escaped, into the SQL
 * text. A lock_types column is read through a query borrowed from the thread's DU, while single
 * values come from GetValueFmt.
 */
#include "core/locks/ZeltLockUtil.h"

#include "core/locks/LockSessions.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"

#include <array>

namespace {

// Indexed by the enumerator's value, so the order must follow TLockTypes: ltOnlineReceive is 10
// and picks ONLINE_RCV.
constexpr std::array<const char*, 14> LockCodes = {
    "DICT_EDIT", "DICT_UPDATE", "CONNECT",     "ZELT_UPDATE", "AUTO_IE",  "DOC_EDIT", "ONLINE",
    "PARAM",     "VLEM",        "ONLINE_SEND", "ONLINE_RCV",  "SENDER",   "RECEIVER", "ONL_SEND_DOC",
};

// A pooled query of the thread's DU, given back to the pool however the scope is left.
class PooledQuery
{
public:
    PooledQuery() : m_du(ThreadDU()), m_index(m_du.GetFirstUnusedQuery()) {}
    ~PooledQuery() { m_du.FreeQuery(m_index); }
    // A copy would give the same pool index back twice.
    PooledQuery(const PooledQuery&) = delete;
    PooledQuery& operator=(const PooledQuery&) = delete;
    int Index() const { return m_index; }
    TKVBQuery& Query() const { return m_du.SQLs(m_index); }

private:
    TDU& m_du;
    int m_index;
};

} // namespace

QString LockTypeCode(TLockTypes lockType)
{
    // at() throws std::out_of_range for a value beyond the table.
    return QString::fromLatin1(LockCodes.at(size_t(lockType)));
}

TLockTypes LockTypeByCode(const QString& code)
{
    for (size_t i = 0; i < LockCodes.size(); ++i)
        if (code == QLatin1String(LockCodes[i]))
            return TLockTypes(i);
    return ltDictEdit;
}

QString GetLockTypeField(TLockTypes lockType, const QString& fieldName)
{
    PooledQuery pooled;
    OpenSQLFmt(QStringLiteral("select * from lock_types where lock_type = '%s'"),
               {SQLEscape(LockTypeCode(lockType))}, pooled.Index());
    TKVBQuery& q = pooled.Query();
    if (q.IsEmpty())
        return QString();
    return TSqlDataSet::TrimRight(q.FBNS(fieldName));
}

QString GetLockAttemptName(TLockTypes lockType)
{
    return GetLockTypeField(lockType, QStringLiteral("attempt_name"));
}

QString GetLockBlockName(TLockTypes lockType)
{
    return GetLockTypeField(lockType, QStringLiteral("block_name"));
}

QString GetUserNameByID(int userId)
{
    return GetValueFmt(QStringLiteral("select user_name from s_users where user_id = %d"), {userId}).toString();
}

// The condition on live sessions is added only while LockSessionKeysKept() is true; otherwise each
// row of the kind counts.
bool LockTypeInUse(TLockTypes lockType)
{
    // A row whose holder's session is gone is nobody's.
    return GetValueFmt(QStringLiteral("select count(*) from locks where lock_type = '%s' %s"),
                       {SQLEscape(LockTypeCode(lockType)),
                        LockSessionKeysKept() ? QStringLiteral("and ") + LockRowAlive(QStringLiteral("locks")) : QString()})
               .toInt()
           > 0;
}
