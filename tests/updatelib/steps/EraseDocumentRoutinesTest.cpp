// Erasing a document for good: p_erase_document and p_delete_record_cascade
// on a database with a small family of tables around documents.
#include "ChainStepTest.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/EraseDocumentRoutines.h"

namespace {

// The tests erase documents through the real procedures and look at which rows went, in what
// order, and with what error. The fixture adds tables linked to documents by foreign keys, one
// table that merely has a doc_id column, and triggers that log each delete; the tests add further
// tables for text keys, cycles and trees.
class EraseDocumentTest : public ChainStepTest<107>
{
protected:
    void SetUp() override
    {
        ChainStepTest<107>::SetUp();
        // A skip inside the base SetUp returns only from that function, so without this check the
        // statements below would run without a prepared database.
        if (IsSkipped())
            return;
        CreateEraseDocumentProcedures();
        // The log's identity column records the order of deletes. Documents need a trigger
        // function of their own because their key is doc_id, while the shared one reads old.id.
        // Document 5 owns children 51 and 52 and grandchildren 511, 512 and 521; document 6 owns
        // 61 and 611, which show whether an erase reaches too far.
        Exec(QStringLiteral(
            "create table erase_log (seq integer generated always as identity, tab text, key text);"
            "create function erase_log_row() returns trigger language plpgsql as $$ "
            "begin insert into erase_log (tab, key) values (tg_table_name, old.id::text); return old; end $$;"
            "create table erase_child (id integer primary key, doc_id integer references documents (doc_id));"
            "create table erase_grandchild (id integer primary key, child_id integer references erase_child (id));"
            "create table erase_loose (id integer primary key, doc_id integer);"
            "create trigger erase_child_log after delete on erase_child for each row execute function erase_log_row();"
            "create trigger erase_grandchild_log after delete on erase_grandchild for each row "
            "execute function erase_log_row();"
            "create function erase_log_document() returns trigger language plpgsql as $$ "
            "begin insert into erase_log (tab, key) values ('documents', old.doc_id::text); return old; end $$;"
            "create trigger erase_documents_log after delete on documents for each row "
            "execute function erase_log_document();"
            "insert into documents (doc_id, doc_type) values (5, 'ORDER'), (6, 'ORDER');"
            "insert into erase_child values (51, 5), (52, 5), (61, 6);"
            "insert into erase_grandchild values (511, 51), (512, 51), (521, 52), (611, 61);"
            "insert into erase_loose values (1, 5), (2, 6);"));
    }

    // Erases through the update context; the server's SQLSTATE of a failure,
    // empty when the erase went through.
    QString erase(int docId)
    {
        // Only SQL errors become a return value; another kind of exception leaves the method and
        // fails the test.
        try {
            ExecuteStatement(QStringLiteral("call p_erase_document(%1)").arg(docId));
        } catch (const EUpdateSqlError& e) {
            return e.sqlState();
        }
        return QString();
    }
};

TEST_F(EraseDocumentTest, DeletesGrandchildrenThenChildrenThenTheDocument)
{
    // An assertion rather than an expectation, as the log says nothing useful after a failed
    // erase.
    ASSERT_EQ(erase(5), QString());
    // Every row of document 5 went, each level after the one below it.
    EXPECT_EQ(Column(QStringLiteral("select tab || ':' || key from erase_log order by seq")),
              Column(QStringLiteral("select x from (values (1, 'erase_grandchild:511'), (2, 'erase_grandchild:512'), "
                                    "(3, 'erase_grandchild:521'), (4, 'erase_child:51'), (5, 'erase_child:52'), "
                                    "(6, 'documents:5')) v(n, x) order by n")));
    EXPECT_EQ(count(QStringLiteral("documents where doc_id = 5")), 0);
    // Document 6 and its rows stay.
    EXPECT_EQ(Column(QStringLiteral("select id from erase_grandchild order by id")), QStringLiteral("611"));
    EXPECT_EQ(Column(QStringLiteral("select id from erase_child order by id")), QStringLiteral("61"));
    EXPECT_EQ(count(QStringLiteral("documents where doc_id = 6")), 1);
}

// The walk follows foreign keys, not column names: row 1 of erase_loose keeps its doc_id of 5
// although document 5 is gone.
TEST_F(EraseDocumentTest, LeavesATableWithoutForeignKeysAlone)
{
    ASSERT_EQ(erase(5), QString());
    EXPECT_EQ(Column(QStringLiteral("select id || '/' || doc_id from erase_loose order by id")),
              Column(QStringLiteral("select x from (values ('1/5'), ('2/6')) v(x) order by x")));
}

// Here the key that leads from one table to the next is text, so the walk has to carry each code
// into the search for its items. The codes are chosen to change the statement if they were pasted
// into it unquoted.
TEST_F(EraseDocumentTest, KeyValuesAreValuesNeverStatementText)
{
    // erase_victim is the table that the third code tries to drop.
    Exec(QStringLiteral("create table erase_victim (id integer);"
                        "create table erase_coded (code varchar(60) primary key, doc_id integer references documents);"
                        "create table erase_coded_item (id integer primary key, "
                        "code varchar(60) references erase_coded (code));"));
    struct Case {
        const char* name;
        int docId;
        const char* code;
    };
    const Case cases[] = {
        {"apostrophe", 7, "O'Brien"},
        {"doubled apostrophes", 8, "a''b"},
        {"statement after a quote", 9, "x'; drop table erase_victim; --"},
        {"condition after a quote", 10, "y' or '1'='1"},
        {"backslash before a quote", 11, "z\\'"},
    };
    // All cases are stored before the first erase, so each erase runs while the rows of the later
    // ones are still there. The item's id is the document's number, which is how the checks below
    // find it.
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        QString literal = code;
        // Apostrophes are doubled here and backslashes below, as the E'' literal treats both
        // specially. The last code, z\', becomes z\\'' in the SQL and is stored as z\' again.
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (%1, 'ORDER');"
                            "insert into erase_coded values (E'%2', %1);"
                            "insert into erase_coded_item values (%1, E'%2');")
                 .arg(c.docId)
                 .arg(QString(literal).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))));
    }
    // A code that other documents' rows would match if a value leaked into
    // the statement.
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (12, 'ORDER');"
                        "insert into erase_coded values ('keep', 12); insert into erase_coded_item values (12, 'keep');"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(erase(c.docId), QString());
        EXPECT_EQ(count(QStringLiteral("erase_coded_item where id = %1").arg(c.docId)), 0);
        EXPECT_EQ(count(QStringLiteral("erase_coded where doc_id = %1").arg(c.docId)), 0);
        EXPECT_EQ(count(QStringLiteral("documents where doc_id = %1").arg(c.docId)), 0);
        // Would be 0 if the code of case 9 had run as a statement.
        EXPECT_EQ(count(QStringLiteral("pg_class where relname = 'erase_victim'")), 1);
        // The code of case 10 would turn a pasted condition into one true for every row, and these
        // two rows would go too.
        EXPECT_EQ(count(QStringLiteral("erase_coded where code = 'keep'")), 1);
        EXPECT_EQ(count(QStringLiteral("erase_coded_item where code = 'keep'")), 1);
    }
}

TEST_F(EraseDocumentTest, ACycleOfForeignKeysEndsTheWalk)
{
    // The key from a to b is added afterwards because erase_cyc_b must exist first. Document 20
    // leads to a-row 1 and b-row 10, whose chain ends there; a-row 2 and b-row 11 of document 21
    // point at each other. The timeout turns an endless walk into an error instead of a hanging
    // test.
    Exec(QStringLiteral("create table erase_cyc_a (id integer primary key, doc_id integer references documents, "
                        "b_id integer);"
                        "create table erase_cyc_b (id integer primary key, a_id integer references erase_cyc_a (id));"
                        "alter table erase_cyc_a add foreign key (b_id) references erase_cyc_b (id);"
                        "insert into documents (doc_id, doc_type) values (20, 'ORDER'), (21, 'ORDER');"
                        "insert into erase_cyc_a values (1, 20, null), (2, 21, null);"
                        "insert into erase_cyc_b values (10, 1), (11, 2);"
                        "update erase_cyc_a set b_id = 11 where id = 2;"
                        "set statement_timeout = '20s';"));

    // Tables that refer to each other, rows that do not: everything goes.
    EXPECT_EQ(erase(20), QString());
    EXPECT_EQ(count(QStringLiteral("erase_cyc_a where id = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("erase_cyc_b where id = 10")), 0);
    EXPECT_EQ(count(QStringLiteral("documents where doc_id = 20")), 0);

    // Rows that refer to each other: the walk ends, and the delete that the
    // cycle blocks fails with the foreign-key error (not the stack limit).
    EXPECT_EQ(erase(21), QStringLiteral("23503"));
    // The failed call is undone as a whole, so no part of document 21 may be missing.
    EXPECT_EQ(count(QStringLiteral("erase_cyc_a where id = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("erase_cyc_b where id = 11")), 1);
    EXPECT_EQ(count(QStringLiteral("documents where doc_id = 21")), 1);
}

TEST_F(EraseDocumentTest, ASelfReferencingTableIsWalkedDownItsTree)
{
    // Only row 1 names the document; rows 2 and 3 are reached through parent_id, from 1 to 2 to 3.
    // Row 4 has neither link and must stay.
    Exec(QStringLiteral("create table erase_tree (id integer primary key, doc_id integer references documents, "
                        "parent_id integer references erase_tree (id));"
                        "insert into documents (doc_id, doc_type) values (30, 'ORDER');"
                        "insert into erase_tree values (1, 30, null), (2, null, 1), (3, null, 2), (4, null, null);"));
    EXPECT_EQ(erase(30), QString());
    EXPECT_EQ(Column(QStringLiteral("select id from erase_tree order by id")), QStringLiteral("4"));
}

TEST_F(EraseDocumentTest, CreatingTheProceduresAgainKeepsThemWorking)
{
    // SetUp has already created them once, so this is the second creation.
    CreateEraseDocumentProcedures();
    // A changed argument list would add an overload beside the old procedure and raise the count
    // above 2.
    EXPECT_EQ(count(QStringLiteral("pg_proc where proname in ('p_erase_document', 'p_delete_record_cascade')")), 2);
    EXPECT_EQ(erase(6), QString());
    EXPECT_EQ(count(QStringLiteral("erase_child where doc_id = 6")), 0);
}

} // namespace
