/*
 * Answers rights questions by building one join over objects, users, groups and grants, and
 * testing whether it returns a row. A GrantKind supplies the table and key names, GrantedSql
 * composes the statement, and Granted runs it; the public checks differ in kind, user condition
 * and object filter. HasPermission finds the user by id, the other checks by the connection's
 * login. The remaining functions are plain lookups of ids and codes on the same shared helper
 * query.
 */
#include "documents/rights/DocRights.h"

#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"
#include "documents/lookups/HelperQuery.h"
#include "documents/rows/ChangeLog.h"

namespace {

// One kind of grant: the granted objects (alias c) and the rows that grant
// them to a user or a group (alias r), joined by the object's key.
struct GrantKind
{
    // These names go into the SQL as text, not as bound values, so they must be constants of the
    // program.
    const char* objects;
    const char* objectKey;
    const char* grants;
    const char* grantKey;
};

// Each entry lists the object table, its key, the grant table and the grant column pointing to
// that key.
const GrantKind kPermissions{"s_permissions", "rec_id", "s_perm_items", "permission_id"};
const GrantKind kCategories{"doc_categories", "doc_category_id", "s_users_doc_categories_rights", "doc_category_id"};
const GrantKind kDocTypeCodes{"doc_type_code_reference", "rec_id", "s_users_doc_rights", "doc_type_code_rec_id"};
const GrantKind kDictionaries{"dictionaries", "rec_id", "s_users_dictionaries_rights", "dictionary_rec_id"};

// The user whose user_code is the connection's login without its domain part.
const char kLoginUser[] =
    "u.user_code = substr(f_current_user_code()::text, strpos(f_current_user_code()::text, '\\') + 1)::citext";

// The objects of the kind granted to the user (u, found by the condition)
// directly or through any of the user's groups (a user without groups is
// still checked), filtered by the condition on c.
QString GrantedSql(const GrantKind& kind, const QString& columns, const QString& userCondition,
                   const QString& objectFilter)
{
    // For a user without groups g.group_id is NULL, so only r.user_id can match. A user granted
    // the same object directly and through two groups gets three rows; callers must allow for
    // repeats. The multi-argument arg fills all places in one pass, so inserted text is not
    // scanned again for % marks.
    return QStringLiteral("select %1 from %2 c join s_users u on %3 "
                          "left join s_group_members gm on gm.user_id = u.user_id "
                          "left join s_groups g on g.group_id = gm.group_id "
                          "join %4 r on r.%5 = c.%6 and (r.user_id = u.user_id or r.group_id = g.group_id) "
                          "where %7")
        .arg(columns, QLatin1String(kind.objects), userCondition, QLatin1String(kind.grants),
             QLatin1String(kind.grantKey), QLatin1String(kind.objectKey), objectFilter);
}

bool Granted(const GrantKind& kind, const QString& userCondition, const QString& objectFilter,
             const QVariantList& values)
{
    // One row is enough to prove the right, so repeated grants cost nothing here.
    return !OpenHelperQuery(GrantedSql(kind, QStringLiteral("1"), userCondition, objectFilter)
                                + QStringLiteral(" limit 1"),
                            values)
                .IsEmpty();
}

// In kLoginUser, "DOM\ivan" has its backslash at 4, and substr from 5 leaves "ivan". Without a
// backslash strpos gives 0, so substr starts at 1 and keeps the whole login.
bool GrantedToLoginUser(const GrantKind& kind, const QString& objectFilter, const QVariantList& values)
{
    return Granted(kind, QLatin1String(kLoginUser), objectFilter, values);
}

} // namespace

bool HasPermission(const QString& key, int userId)
{
    // The numbers in the placeholders decide, not their order in the SQL: the key is :P0 although
    // the user condition with :P1 stands first. For user 0 the id comes from LoggedInUserId, which
    // throws when the program's parameters are not loaded.
    return Granted(kPermissions, QStringLiteral("u.user_id = :P1"), QStringLiteral("c.code = :P0"),
                   {key, userId == 0 ? LoggedInUserId() : userId});
}

bool HasDocCategoryRight(const QString& categoryCode)
{
    return GrantedToLoginUser(kCategories, QStringLiteral("c.code = :P0"), {categoryCode});
}

int GetDocCategoryId(const QString& categoryCode)
{
    // Both sides pass through the same upper-case function; if several codes differ only in case,
    // the ordering makes the lowest id win.
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select doc_category_id from doc_categories where %1(code) = %1(:P0) order by doc_category_id")
            .arg(SQLUpperFunc()),
        {categoryCode});
    return query.IsEmpty() ? -1 : query.FBNI(QStringLiteral("doc_category_id"));
}

bool HasDocTypeCodeRight(const QString& kindCode, const QString& orderTypeCode)
{
    return GrantedToLoginUser(kDocTypeCodes, QStringLiteral("c.doc_type = :P0 and c.order_type_id = :P1"),
                              {kindCode, orderTypeCode});
}

bool HasDictionaryRight(const QString& dictionaryCode)
{
    // Answered without asking the database.
    if (dictionaryCode.isEmpty())
        return false;
    return GrantedToLoginUser(kDictionaries, QStringLiteral("c.code = :P0"), {dictionaryCode});
}

QStringList GetAllowedDictionaries()
{
    // distinct removes the repeats that come from several groups. PostgreSQL then allows ordering
    // only by selected expressions, so c.code must stay in both places.
    TKVBQuery& query = OpenHelperQuery(GrantedSql(kDictionaries, QStringLiteral("distinct c.code"),
                                                  QLatin1String(kLoginUser), QStringLiteral("c.visible = 'Y'"))
                                       + QStringLiteral(" order by c.code"));
    QStringList codes;
    // The loop walks the thread's shared query, so its body must not run another lookup.
    for (query.First(); !query.Eof(); query.Next())
        codes << query.FBNS(QStringLiteral("code"));
    return codes;
}

QString GetUserCode(int userId)
{
    TKVBQuery& query = OpenHelperQuery(QStringLiteral("select user_code from s_users where user_id = :P0"), {userId});
    return query.IsEmpty() ? QString() : query.FBNS(QStringLiteral("user_code"));
}

int GetActiveUserId(const QString& userCode)
{
    // Inactive users are passed over, and the lowest id is taken if several active ones share the
    // code.
    TKVBQuery& query = OpenHelperQuery(
        QStringLiteral("select user_id from s_users where user_code = :P0 and user_status = 'A' order by user_id"),
        {userCode});
    return query.IsEmpty() ? -1 : query.FBNI(QStringLiteral("user_id"));
}
