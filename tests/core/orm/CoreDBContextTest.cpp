/*
 * Runs TADODBContext on the test database and checks how it binds parameters, reads rows, handles
 * transactions and reports errors. Statements go in as commands through Execute or Open, and the
 * rows that Open gives are walked with enumerators. The transaction tests compare two views: what
 * the session itself sees, and what has been committed. They show that the context commits or
 * rolls back only a transaction it began itself, and leaves one begun by a caller alone.
 */
#include "core/orm/CoreDBContext.h"
#include "core/orm/CoreDBCommands.h"
#include "core/orm/CoreDBFilter.h"
#include "core/data/SqlDataSet.h"

#include "ErrorOf.h"
#include "OrmDatabaseTest.h"

#include <gtest/gtest.h>

namespace {

// A statement given as it stands.
class TTextCommand : public IDBCommand
{
public:
    TTextCommand(QString sql, TDBParams params = {}) : m_sql(std::move(sql)), m_params(std::move(params)) {}
    QString GetSQL() const override { return m_sql; }
    TDBParams GetParams() const override { return m_params; }

private:
    QString m_sql;
    TDBParams m_params;
};

// Adds two ways of counting rows, whose difference shows whether a change is merely written or
// also committed. The table name goes into the SQL as it stands, so it must be a plain identifier.
class CoreDBContext : public OrmDatabaseTest
{
protected:
    int Count(const QString& table) { return Scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
    // Rows of a transaction that is still open are not counted here, while Count does see them.
    int CommittedCount(const QString& table) { return Committed(QStringLiteral("select count(*) from ") + table).toInt(); }
};

TEST_F(CoreDBContext, ParametersAreBoundByNameIgnoringCaseAndExtraValuesAreIgnored)
{
    TADODBContext context(db());
    // The placeholder is _Text and the parameter _text, so they meet only if case is ignored. The
    // value holds a quote and a comment mark, which must arrive as plain text because it is bound
    // and not pasted into the SQL.
    context.Execute(TTextCommand(QStringLiteral("insert into notes (text) values (:_Text)"),
                                 {{QStringLiteral("_text"), QStringLiteral("it's; -- not SQL")},
                                  {QStringLiteral("_unused"), 1}}));
    // A placeholder without a parameter of its name is bound as NULL instead of failing.
    context.Execute(TTextCommand(QStringLiteral("insert into notes (text) values (:_missing)")));
    EXPECT_EQ(Column(QStringLiteral("select text from notes order by note_id")),
              QStringLiteral("it's; -- not SQL,NULL"));
}

TEST_F(CoreDBContext, ReadersGiveTheRowsValuesAndNullForAColumnTheRowHasNot)
{
    Exec(QStringLiteral("insert into documents (doc_num, body) values ('A-1', '\\x0102'), ('A-2', null)"));
    TADODBContext context(db());
    const auto rows = context.Open(TTextCommand(QStringLiteral("select doc_num, body from documents order by doc_id")));
    // The enumerator stands before the first row, so MoveNext must succeed before GetCurrent is
    // used.
    const auto row = rows->GetEnumerator();
    ASSERT_TRUE(row->MoveNext());
    const auto first = row->GetCurrent();
    EXPECT_EQ(first->GetValue(QStringLiteral("doc_num")), QVariant(QStringLiteral("A-1")));
    EXPECT_EQ(first->GetValue(QStringLiteral("body")).toByteArray(), QByteArray("\x01\x02", 2));
    // Not a column of the row, or not exactly its name: NULL, no error.
    EXPECT_FALSE(first->GetValue(QStringLiteral("missing")).isValid());
    EXPECT_FALSE(first->GetValue(QStringLiteral("DOC_NUM")).isValid());
    ASSERT_TRUE(row->MoveNext());
    // A database NULL also comes back as an invalid QVariant, so a caller cannot tell it from a
    // column that is missing from the row.
    EXPECT_FALSE(row->GetCurrent()->GetValue(QStringLiteral("body")).isValid());
    EXPECT_FALSE(row->MoveNext());
    // Asking again past the end keeps answering false.
    EXPECT_FALSE(row->MoveNext());
}

TEST_F(CoreDBContext, AnEnumeratorAfterResetStartsAtTheFirstRow)
{
    Exec(QStringLiteral("insert into notes (text) values ('one'), ('two'), ('three')"));
    TADODBContext context(db());
    const auto rows = context.Open(TTextCommand(QStringLiteral("select text from notes order by note_id")));
    const auto e = rows->GetEnumerator();
    ASSERT_TRUE(e->MoveNext());
    ASSERT_TRUE(e->MoveNext());
    ASSERT_TRUE(e->MoveNext());
    // Reset goes back to before the first row, not onto it, so the next MoveNext yields "one"
    // again.
    e->Reset();
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->GetCurrent()->GetValue(QStringLiteral("text")), QVariant(QStringLiteral("one")));
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->GetCurrent()->GetValue(QStringLiteral("text")), QVariant(QStringLiteral("two")));
    // Another enumerator of the same rows walks on its own.
    const auto other = rows->GetEnumerator();
    // The first enumerator stands on "two" at this point; the new one still begins at "one".
    ASSERT_TRUE(other->MoveNext());
    EXPECT_EQ(other->GetCurrent()->GetValue(QStringLiteral("text")), QVariant(QStringLiteral("one")));
}

TEST_F(CoreDBContext, ItsOwnTransactionIsCommittedOrRolledBack)
{
    TADODBContext context(db());
    context.BeginTransaction();
    // InTransaction answers whether a caller's transaction surrounds the context, so it stays
    // false inside one that the context began itself.
    EXPECT_FALSE(context.InTransaction());
    context.Execute(TTextCommand(QStringLiteral("insert into notes (text) values ('kept')")));
    EXPECT_EQ(CommittedCount(QStringLiteral("notes")), 0);
    context.CommitTransaction();
    EXPECT_EQ(CommittedCount(QStringLiteral("notes")), 1);

    context.BeginTransaction();
    context.Execute(TTextCommand(QStringLiteral("insert into notes (text) values ('dropped')")));
    context.RollbackTransaction();
    // Only the second insert is undone; "kept" was committed in the transaction before.
    EXPECT_EQ(Column(QStringLiteral("select text from notes")), QStringLiteral("kept"));
}

TEST_F(CoreDBContext, InsideACallersTransactionItNeitherCommitsNorRollsBack)
{
    TZeltTransaction& caller = ThreadTransaction();
    // The caller must begin first: the context then finds a running transaction and joins it
    // instead of starting its own.
    caller.BeginTransaction();
    TADODBContext context(db());
    context.BeginTransaction();
    EXPECT_TRUE(context.InTransaction());
    context.Execute(TTextCommand(QStringLiteral("insert into notes (text) values ('joined')")));
    context.CommitTransaction();
    // The context's commit had no effect, as the row is still invisible outside the session.
    EXPECT_EQ(CommittedCount(QStringLiteral("notes")), 0);
    context.RollbackTransaction();
    // Its rollback had none either: the session still sees the row, and only the caller's commit
    // below publishes it.
    EXPECT_EQ(Count(QStringLiteral("notes")), 1);
    caller.CommitTransaction();
    EXPECT_EQ(CommittedCount(QStringLiteral("notes")), 1);
}

TEST_F(CoreDBContext, AServerErrorReachesTheCaller)
{
    TADODBContext context(db());
    EXPECT_THROW(context.Execute(TTextCommand(QStringLiteral("insert into doc_items (doc_id) values (999)"))), ESqlError);
    // Written with try and catch, because the error's SQL state is to be read; FAIL covers the
    // case where nothing is thrown. PostgreSQL reports an undefined column with state 42703.
    try {
        context.Open(TTextCommand(QStringLiteral("select nothing from notes")));
        FAIL() << "no error";
    } catch (const ESqlError& e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("42703"));
    }
}

} // namespace
