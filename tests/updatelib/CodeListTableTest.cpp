// The table of the order pages' code lists that the closing step of every
// update run makes: what a run makes, that a second run changes nothing, and
// that the counter of its keys starts above the lines already stored.
#include "steps/ChainStepTest.h"

#include "updatelib/ProgramRelations.h"
#include "updatelib/UpdateContext.h"

namespace {

class CodeListTableTest : public ChainStepTest<181>
{
protected:
    // The closing step of a run on a database already at the version.
    void RunClosingStep()
    {
        SetRunRange(QStringLiteral("181.1"), QStringLiteral("181.1"));
        CreateProgramRelations();
    }

    // A document with the lines 5 and 9.
    int DocumentWithLines()
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values "
                                              "('ORDER', 'EDIT', 'WORK') returning doc_id"))
                            .toInt();
        Exec(QStringLiteral("insert into o84_tabs (doc_id, tab_id, tab_type, tab_value) values "
                            "(%1, 5, 'AT', 'S'), (%1, 9, 'DC', 'DEP000000001')")
                 .arg(doc));
        return doc;
    }

    QString counter() const { return text(QStringLiteral("select counter_value from s_counters where counter_id = 'tab_id'")); }
};

TEST_F(CodeListTableTest, TheRunThatMadeTheDatabaseMadeTheTableAndItsCounter)
{
    for (const char* column : {"doc_id", "tab_id", "tab_type", "tab_value"})
        EXPECT_TRUE(hasColumn(QStringLiteral("o84_tabs"), QLatin1String(column))) << column;
    EXPECT_EQ(counter(), QStringLiteral("0"));
    // The depositors the lists of depositors and depositories are chosen from.
    for (const char* column : {"person_code", "short_name"})
        EXPECT_TRUE(hasColumn(QStringLiteral("q_deponents"), QLatin1String(column))) << column;
}

TEST_F(CodeListTableTest, ASecondRunChangesNothing)
{
    DocumentWithLines();
    Exec(QStringLiteral("update s_counters set counter_value = 12 where counter_id = 'tab_id'"));
    const QString before = dump({"o84_tabs", "s_counters"});
    RunClosingStep();
    RunClosingStep();
    EXPECT_EQ(dump({"o84_tabs", "s_counters"}), before);
}

TEST_F(CodeListTableTest, ADatabaseWithoutThemGetsTheTableAndACounterAboveItsLines)
{
    Exec(QStringLiteral("drop table o84_tabs; delete from s_counters where counter_id = 'tab_id'"));
    RunClosingStep();
    EXPECT_EQ(counter(), QStringLiteral("0"));

    Exec(QStringLiteral("delete from s_counters where counter_id = 'tab_id'"));
    const int doc = DocumentWithLines();
    RunClosingStep();
    EXPECT_EQ(counter(), QStringLiteral("9"));
    // Two lines can never share a key, and the lines go with their document.
    EXPECT_NE(failureOf([] { ExecuteStatement(QStringLiteral("insert into o84_tabs (doc_id, tab_id, tab_type) "
                                                             "select doc_id, 5, 'AT' from o84_tabs limit 1")); }),
              QStringLiteral("<no failure>"));
    Exec(QStringLiteral("delete from documents where doc_id = %1").arg(doc));
    EXPECT_EQ(count(QStringLiteral("o84_tabs")), 0);
}

} // namespace
