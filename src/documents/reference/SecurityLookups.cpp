/*
 * Looks up texts about securities, issuers and issue types, each by one statement with a bound
 * key. Most go straight to the database through FirstText. Issuer and issue type names first pass
 * a process-wide cache guarded by a mutex, and TSecurityShortNameGetter keeps its own unguarded
 * list per object. GetSecurityNDKind reads two columns at once and so opens the helper query
 * itself.
 */
#include "documents/reference/SecurityLookups.h"

#include "core/Clock.h"
#include "core/data/KvbTable.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/reference/ReferenceQuery.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// A process-wide cache of found values. The lock guards the list only: the
// lookup itself runs on the calling thread's own connection outside it.
struct TLookupCache
{
    QMutex mutex;
    QHash<QString, QString> values;

    // Looks in the list, then asks the database, then stores the answer. The key is the only thing
    // that tells entries apart, so one cache must always be used with the same statement.
    QString Get(const QString& key, const char* sql)
    {
        {
            const QMutexLocker lock(&mutex);
            const auto found = values.constFind(key);
            if (found != values.constEnd())
                return found.value();
        }
        // No lock is held here, so a slow query does not hold up other threads. Two threads
        // missing the same key both ask, and the later insert replaces the earlier.
        bool exists = false;
        const QString value = FirstText(QString::fromLatin1(sql), {key}, &exists);
        // Stored when a row exists, even if its text is empty; a missing row is not stored, so a
        // row added later is found.
        if (exists) {
            const QMutexLocker lock(&mutex);
            values.insert(key, value);
        }
        return value;
    }
    void Clear()
    {
        const QMutexLocker lock(&mutex);
        values.clear();
    }
};

// The static is built on the first call, and C++ guarantees that this happens once even when
// threads arrive together.
TLookupCache& IssuerCache()
{
    static TLookupCache cache;
    return cache;
}

TLookupCache& IssueTypeCache()
{
    static TLookupCache cache;
    return cache;
}

const QString kKVBD = QStringLiteral("КВБД");
const QString kND = QStringLiteral("НД");

} // namespace

QString GetSecurityType07(const QString& securityCode)
{
    return FirstText(QStringLiteral("select sec_type_07 from securities where security_c = :P0"), {securityCode});
}

QString GetSecurityShortName(const QString& securityCode)
{
    return FirstText(QStringLiteral("select short_name from v_securities where security_c = :P0"), {securityCode});
}

QString GetSecurityShortNameByCodeOrIsin(const QString& codeOrIsin)
{
    // One bound value serves both uses of :P0.
    return FirstText(QStringLiteral("select short_name from v_securities where (security_c = :P0) or (isin_code = :P0)"),
                     {codeOrIsin});
}

QString GetSecurityShortNameByStateReg(const QString& stateReg)
{
    return FirstText(QStringLiteral("select short_name from v_securities where STATE_REGI = :P0"), {stateReg});
}

QString GetSecurityCodeByStateReg(const QString& stateReg)
{
    return FirstText(QStringLiteral("select security_c from v_securities where STATE_REGI = :P0"), {stateReg});
}

QString GetSecurityRegistrar(const QString& securityCode)
{
    return FirstText(QStringLiteral("select registrator_code from v_securities where security_c = :P0"), {securityCode});
}

QString GetIssuerShortName(const QString& personCode)
{
    return IssuerCache().Get(personCode, "select short_name from issuers where person_code = :P0");
}

QString GetIssueTypeName(const QString& issueType)
{
    return IssueTypeCache().Get(issueType, "select issue_name from security_type_07 where issue_type = :P0");
}

void ClearIssuerCaches()
{
    IssuerCache().Clear();
    IssueTypeCache().Clear();
}

QString GetSecurityNDKind(const QString& securityCode)
{
    // The helper query is shared by the thread, so both fields must be read before another lookup
    // reuses it.
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select type_nd, date_begin_nd from securities where security_c = :P0 limit 1"), {securityCode});
    if (query.IsEmpty())
        return kND;
    const QString kind = query.FBNS(QStringLiteral("type_nd")).trimmed();
    const QDateTime begin = query.FBND(QStringLiteral("date_begin_nd"));
    // Without a start date the kind counts as already in force.
    const bool started = !begin.isValid() || begin <= Clock::now();
    if (kind == kKVBD)
        return started ? kKVBD : kND;
    if (kind != kND)
        return kND;
    // The mirror of the "КВБД" case: "НД" beginning tomorrow gives "КВБД" today and "НД" once that
    // moment is reached.
    return started ? kND : kKVBD;
}

QString TSecurityShortNameGetter::GetShortName(const QString& securityCode)
{
    if (securityCode.isEmpty())
        return QString();
    auto found = FSecurityList.constFind(securityCode);
    if (found == FSecurityList.constEnd()) {
        // insert can move the table's entries, so found is taken from its result and not from the
        // earlier search.
        const QString name = GetSecurityShortName(securityCode);
        // A blank marks a code asked already that has no name.
        found = FSecurityList.insert(securityCode, name.isEmpty() ? QStringLiteral(" ") : name);
    }
    // Trimming turns the blank marker back into an empty text; real names were trimmed before they
    // were stored.
    return found.value().trimmed();
}
