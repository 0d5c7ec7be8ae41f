/*
 * Checks the functions that ask the database whether a user may perform an operation or see a
 * category, document type or directory. SetUp builds a small net of users, groups and grants, and
 * the tests then ask about its corners: a grant through one of two groups, a direct grant, a group
 * without members, a key nobody holds. HasPermission is asked for the current user or for a given
 * id. The category, type and directory checks follow the login written to the connection, so the
 * tests call Login again to change who is asking.
 */
#include "documents/rights/DocRights.h"
#include "documents/rights/PermissionKeys.h"

#include "core/startup/Login.h"

#include "DocumentsTestSupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Users, groups and grants of the test's own beside the chain's: the tester is
// in two groups of which only the signers grant signing; a group without
// members holds a grant; petrov is in no group and holds a grant of his own.
class DocRights : public DocumentsTest
{
protected:
    // Users and groups come first because the membership and grant rows carry their ids. Login
    // comes last and makes the tester the connection's user.
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A skip or a failure in the base SetUp does not stop this one by itself, and the
        // statements below need the database it prepares.
        if (IsSkipped() || HasFatalFailure())
            return;
        petrovId = AddUser(QStringLiteral("petrov"));
        signers = AddGroup(QStringLiteral("Подписанты"));
        operators = AddGroup(QStringLiteral("Операторы"));
        nobody = AddGroup(QStringLiteral("Пустая"));
        Exec(QStringLiteral("insert into s_group_members (user_id, group_id) values (%1, %2), (%1, %3)")
                 .arg(userId)
                 .arg(signers)
                 .arg(operators));
        Grant("s_perm_items", "permission_id", AddPermission("TEST_SIGN"), 0, signers);
        Grant("s_perm_items", "permission_id", AddPermission("TEST_EMPTY"), 0, nobody);
        Grant("s_perm_items", "permission_id", AddPermission("TEST_DIRECT"), petrovId, 0);
        // Exists but is granted to no one, which sets it apart from a key missing from the table
        // altogether.
        AddPermission("TEST_NOBODY");
        Login(QStringLiteral("tester"));
    }

    // Returns the id the database gave the new row, ready for memberships and grants.
    int AddGroup(const QString& name)
    {
        return Scalar(QStringLiteral("insert into s_groups (group_name) values ('%1') returning group_id").arg(name))
            .toInt();
    }

    // The key serves as both code and name. Unlike the manager fixture's Grant, this is a plain
    // insert, so each test uses a key of its own.
    int AddPermission(const char* key)
    {
        return Scalar(QStringLiteral("insert into s_permissions (code, name) values ('%1', '%1') returning rec_id")
                          .arg(QLatin1String(key)))
            .toInt();
    }

    // A grant row to a user or (user 0) to a group.
    void Grant(const char* table, const char* column, int objectId, int user, int group)
    {
        // A zero becomes SQL null, so each row names either a user or a group. Object 7 for group
        // 3 gives the values (null, 3, 7). Table and column are parameters because the rights sit
        // in four tables of the same shape.
        Exec(QStringLiteral("insert into %1 (user_id, group_id, %2) values (%3, %4, %5)")
                 .arg(QLatin1String(table), QLatin1String(column),
                      user ? QString::number(user) : QStringLiteral("null"),
                      group ? QString::number(group) : QStringLiteral("null"), QString::number(objectId)));
    }

    // The connection's login, as the workstation writes it at login.
    void Login(const QString& login) { ApplySessionUser(db(), userId, login); }

    int petrovId = 0;
    int signers = 0;
    int operators = 0;
    int nobody = 0;
};

// The tester gets TEST_SIGN from the signers, and membership of the operators, who lack it, does
// not take it away.
TEST_F(DocRights, APermissionOfAnyOfTheUsersGroupsIsEnough)
{
    EXPECT_TRUE(HasPermission(QStringLiteral("TEST_SIGN")));
    EXPECT_TRUE(HasPermission(QStringLiteral("test_sign"))) << "keys compare as the database compares them";
    // The id given replaces the current user: petrov is in no group, so the signers' grant does
    // not reach him.
    EXPECT_FALSE(HasPermission(QStringLiteral("TEST_SIGN"), petrovId));
    EXPECT_FALSE(HasPermission(QStringLiteral("TEST_NOBODY")));
    EXPECT_FALSE(HasPermission(QStringLiteral("NO_SUCH_KEY")));
}

TEST_F(DocRights, AGroupWithoutMembersGrantsNothing)
{
    // The tester has groups, but not this one. The next line asks the same for petrov, who has
    // none, in case the lack of a group were taken for a match.
    EXPECT_FALSE(HasPermission(QStringLiteral("TEST_EMPTY")));
    EXPECT_FALSE(HasPermission(QStringLiteral("TEST_EMPTY"), petrovId));
}

// A query that required a membership row would lose petrov's direct grant.
TEST_F(DocRights, AUserWithoutGroupsIsStillChecked)
{
    EXPECT_TRUE(HasPermission(QStringLiteral("TEST_DIRECT"), petrovId));
    EXPECT_FALSE(HasPermission(QStringLiteral("TEST_DIRECT")));
    EXPECT_FALSE(HasPermission(QStringLiteral("TEST_DIRECT"), petrovId + 1000)) << "no such user";
}

TEST_F(DocRights, AKeyWithAnApostropheMatchesNothing)
{
    // The key has to be treated as data. Pasted raw into the statement, the quote would close the
    // string and the rest would become a condition that is true for each row.
    EXPECT_FALSE(HasPermission(QStringLiteral("NOKEY' or '1' = '1")));
    // TEST_SIGN itself is granted, so the apostrophe must stay part of the key and not be dropped
    // on the way.
    EXPECT_FALSE(HasPermission(QStringLiteral("TEST_SIGN'")));
    EXPECT_FALSE(HasDocCategoryRight(QStringLiteral("x' or '1' = '1")));
}

// The grant is deleted over a second connection between two checks, so the second answer has to
// come from the database and not from a remembered result.
TEST_F(DocRights, AGrantTakenAwayOnAnotherWorkstationFailsTheNextCheck)
{
    Grant("s_perm_items", "permission_id", AddPermission("TEST_REVOKED"), userId, 0);
    EXPECT_TRUE(HasPermission(QStringLiteral("TEST_REVOKED")));
    QSqlQuery other(Other());
    ASSERT_TRUE(other.exec(QStringLiteral("delete from s_perm_items where user_id = %1").arg(userId)))
        << other.lastError().text().toStdString();
    EXPECT_FALSE(HasPermission(QStringLiteral("TEST_REVOKED")));
}

TEST_F(DocRights, CategoriesAreCheckedForTheLoginWithoutItsDomain)
{
    const int category = Scalar(QStringLiteral("insert into doc_categories (caption, code) values ('Проверочная', "
                                               "'testCategory') returning doc_category_id"))
                             .toInt();
    // Granted to a group, so the login has to lead to the user and from there to the user's
    // groups.
    Grant("s_users_doc_categories_rights", "doc_category_id", category, 0, operators);

    // CORP\tester is looked up as tester.
    Login(QStringLiteral("CORP\\tester"));
    EXPECT_TRUE(HasDocCategoryRight(QStringLiteral("testCategory")));
    EXPECT_FALSE(HasDocCategoryRight(QStringLiteral("kvbFATCA")));
    Login(QStringLiteral("tester"));
    EXPECT_TRUE(HasDocCategoryRight(QStringLiteral("testCategory")));
    // Becomes sub\tester, which is nobody's login.
    Login(QStringLiteral("CORP\\sub\\tester"));
    EXPECT_FALSE(HasDocCategoryRight(QStringLiteral("testCategory"))) << "only the part before the first backslash goes";
    // Login passes the tester's id every time, so this refusal shows that the category check goes
    // by the login text.
    Login(QStringLiteral("CORP\\petrov"));
    EXPECT_FALSE(HasDocCategoryRight(QStringLiteral("testCategory")));
    Login(QStringLiteral("stranger"));
    EXPECT_FALSE(HasDocCategoryRight(QStringLiteral("testCategory")));
}

// The id comes back the same for three spellings of the code, and an unknown code gives -1 and not
// an error.
TEST_F(DocRights, CategoryIdsAreFoundInAnyLetterCase)
{
    const int fatca = Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbFATCA'")).toInt();
    EXPECT_EQ(GetDocCategoryId(QLatin1String(DocCategoryCode::FATCA)), fatca);
    EXPECT_EQ(GetDocCategoryId(QStringLiteral("kvbfatca")), fatca);
    EXPECT_EQ(GetDocCategoryId(QStringLiteral("KVBFATCA")), fatca);
    EXPECT_EQ(GetDocCategoryId(QStringLiteral("noSuchCategory")), -1);
}

TEST_F(DocRights, TheCategoriesTheMainWindowChecksAreInTheDatabase)
{
    // A code missing from the database would come back as -1, so a positive id proves that the row
    // exists.
    for (const char* code : {DocCategoryCode::OtherDocs, DocCategoryCode::CorpTaxOrders, DocCategoryCode::CorpActions,
                             DocCategoryCode::FATCA, DocCategoryCode::UntypedDocs, DocCategoryCode::RegDocFlow,
                             DocCategoryCode::ExtractsForFK, DocCategoryCode::REPOEstimated, DocCategoryCode::Marking})
        EXPECT_GT(GetDocCategoryId(QLatin1String(code)), 0) << code;
}

// Covers a direct grant for the document type and group grants for the directories, first as the
// tester and then as petrov, who has neither.
TEST_F(DocRights, DocumentTypesAndDirectoriesAreCheckedForTheLoginUser)
{
    const int ownType = Scalar(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values "
                                              "('ORDER', 'ZZTEST') returning rec_id"))
                            .toInt();
    Grant("s_users_doc_rights", "doc_type_code_rec_id", ownType, userId, 0);
    const int visible = Scalar(QStringLiteral("insert into dictionaries (code, name, visible) values ('zzVisible', "
                                              "'Видимый', 'Y') returning rec_id"))
                            .toInt();
    const int hidden = Scalar(QStringLiteral("insert into dictionaries (code, name, visible) values ('zzHidden', "
                                             "'Скрытый', 'N') returning rec_id"))
                           .toInt();
    // Both directories are granted, so visibility is the one thing in which they differ.
    Grant("s_users_dictionaries_rights", "dictionary_rec_id", visible, 0, signers);
    Grant("s_users_dictionaries_rights", "dictionary_rec_id", hidden, 0, signers);
    // The visible directory is now granted through both of the tester's groups, yet the list below
    // must name it once.
    Grant("s_users_dictionaries_rights", "dictionary_rec_id", visible, 0, operators);

    Login(QStringLiteral("CORP\\tester"));
    EXPECT_TRUE(HasDocTypeCodeRight(QStringLiteral("ORDER"), QStringLiteral("ZZTEST")));
    // The right belongs to the pair of document type and code, so the same code under another type
    // is refused.
    EXPECT_FALSE(HasDocTypeCodeRight(QStringLiteral("TRANZIT"), QStringLiteral("ZZTEST")));
    EXPECT_TRUE(HasDictionaryRight(QStringLiteral("zzVisible")));
    // The right to a hidden directory holds when asked for by code. Only the list of allowed
    // directories leaves it out.
    EXPECT_TRUE(HasDictionaryRight(QStringLiteral("zzHidden")));
    EXPECT_EQ(GetAllowedDictionaries(), QStringList{QStringLiteral("zzVisible")});

    Login(QStringLiteral("petrov"));
    EXPECT_FALSE(HasDocTypeCodeRight(QStringLiteral("ORDER"), QStringLiteral("ZZTEST")));
    EXPECT_FALSE(HasDictionaryRight(QStringLiteral("zzVisible")));
    EXPECT_EQ(GetAllowedDictionaries(), QStringList());
}

TEST_F(DocRights, AnEmptyDirectoryCodeIsFalseWithoutAQuery)
{
    // DU is shared by the whole program, so the pointer is kept and put back for the code that
    // runs after this check.
    TDU* du = DU;
    DU = nullptr; // any statement would now raise
    EXPECT_FALSE(HasDictionaryRight(QString()));
    DU = du;
}

TEST_F(DocRights, UsersAreFoundByIdAndByCode)
{
    // The user exists with status "D". GetActiveUserId must tell that from an unknown login by the
    // status, though both give -1.
    const int inactive = AddUser(QStringLiteral("sidorov"), QStringLiteral("D"));
    EXPECT_EQ(GetUserCode(userId), QStringLiteral("tester"));
    // An id that belongs to no one gives an empty code and raises nothing.
    EXPECT_EQ(GetUserCode(inactive + 1000), QString());
    EXPECT_EQ(GetActiveUserId(QStringLiteral("tester")), userId);
    EXPECT_EQ(GetActiveUserId(QStringLiteral("sidorov")), -1) << "not active";
    // The apostrophe must not break the statement: the login is simply not found.
    EXPECT_EQ(GetActiveUserId(QStringLiteral("o'brien")), -1);
}

} // namespace
