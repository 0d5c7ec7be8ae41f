// Version 93: settlement REPO. The tables and the move of a deal's securities
// are tested on the chain at 50; the whole step once the earlier steps are in
// the library.
#include "LaterStepsFixture.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/SettlementRepoTables.h"

// Tests the tables of settlement REPO in two parts. SettlementRepoTablesTest makes the deal tables
// on the chain at 50, fills them where needed, and runs InstallSettlementRepoQuestionnaire, which
// moves a deal's securities to their own table, adds the questionnaire tables with their checks,
// and provides p_docs_info_add. UpdateVersion93Test runs the whole step from version 92, spoils
// some of its lists, and runs it again to see what is written back.
extern "C" void UpdateVersion93();

namespace {

class SettlementRepoTablesTest : public ChainStepTest<50>
{
protected:
    void SetUp() override
    {
        ChainStepTest<50>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What version 79 gives the information rows.
        Exec(QStringLiteral("alter table docs_info add column if not exists last_info char(1)"));
        // Makes rc_credi_deal while it still has debi_sec_code and debi_sec_qty. deal() fills
        // these columns, so it has to be called before the questionnaire is installed, which
        // removes them.
        RunStep(+[] { CreateSettlementRepoDealTables(); });
    }

    void deal(int docId, const char* code, const char* qty)
    {
        // Keeps an empty string and a null apart: "" becomes '' and a null pointer becomes null.
        // The move has to treat both as no security.
        const auto literal = [](const char* v) {
            return v ? QStringLiteral("'%1'").arg(QLatin1String(v)) : QStringLiteral("null");
        };
        // In the replica role the server does not fire ordinary triggers, and foreign keys are
        // checked by such triggers. A deal can thus be stored without the rows it refers to. The
        // role is set back afterwards so that the tested step runs under normal rules.
        Exec(QStringLiteral("set session_replication_role = replica"));
        Exec(QStringLiteral("insert into rc_credi_deal (doc_id, reference, debi_sec_code, debi_sec_qty) values (%1, 'R%1', %2, %3)")
                 .arg(docId)
                 .arg(literal(code), literal(qty)));
        Exec(QStringLiteral("set session_replication_role = origin"));
    }
};

TEST_F(SettlementRepoTablesTest, ADealsSecuritiesMoveToTheirOwnTableUnlessEmpty)
{
    // The five deals cover the combinations: both values, an empty code, two nulls, a quantity
    // alone and a code alone. Deals 2 and 3 have nothing to move and get no row; for 4 and 5 one
    // value is enough.
    deal(1, "SEC1", "10");
    deal(2, "", nullptr);
    deal(3, nullptr, nullptr);
    deal(4, nullptr, "5");
    deal(5, "SEC5", nullptr);
    RunStep(+[] { InstallSettlementRepoQuestionnaire(); });
    // coalesce is needed because concat_ws drops nulls: deal 4 would read "4|5", and one could not
    // tell whether 5 is the code or the quantity.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, coalesce(security_code, '<null>'), coalesce(quantity, "
                                    "'<null>')) from rc_credi_deal_security order by doc_id")),
              QStringLiteral("1|SEC1|10,4|<null>|5,5|SEC5|<null>"));
    EXPECT_FALSE(hasColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("debi_sec_code")));
    EXPECT_FALSE(hasColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("debi_sec_qty")));
    for (const char* column : {"deb_base_acc", "deb_base_sec", "cred_collateral_acc", "cred_collateral_sec", "credi_deal_type"})
        EXPECT_TRUE(hasColumn(QStringLiteral("rc_credi_deal"), QLatin1String(column))) << column;
    const QString before = dump({"rc_credi_deal_security", "rc_credi_deal"});
    // The source columns are gone by now, so a second run must manage without them and must not
    // add the securities again.
    RunStep(+[] { InstallSettlementRepoQuestionnaire(); });
    EXPECT_EQ(dump({"rc_credi_deal_security", "rc_credi_deal"}), before);
}

TEST_F(SettlementRepoTablesTest, QuestionnaireValuesStayWithinTheirRanges)
{
    RunStep(+[] { InstallSettlementRepoQuestionnaire(); });
    // This switches off foreign keys but not check constraints, so the refusals below come from
    // the range and code checks and not from missing parent rows.
    Exec(QStringLiteral("set session_replication_role = replica"));
    Exec(QStringLiteral("insert into rc_credi_form (tranzit_doc_id) values (1)"));
    struct Case {
        const char* name;
        const char* sql;
        bool accepted;
    };
    // The first row is the control: 100 is still allowed, 100.5 is not. Without an accepted row, a
    // test in which every insert failed for some other reason would look correct.
    const Case cases[] = {
        {"discount 100", "insert into rc_discount values (1, 1, 'SHAR', 100)", true},
        {"discount above 100", "insert into rc_discount values (2, 1, 'BDFD', 100.5)", false},
        {"unknown category", "insert into rc_max_sec_part values (3, 1, 'XXXX', 5)", false},
        {"negative rate", "insert into rc_rate values (4, 1, 'INDK', -1)", false},
        {"unknown state", "insert into rc_state_regime values (5, 1, 'ABCD', 'Y', 'N')", false},
        {"unknown default", "insert into rc_credi_form (tranzit_doc_id, default_type) values (2, 'XXXX')", false},
    };
    // ServerError gives "<no failure>" when the statement succeeds. The comparison turns that into
    // true or false, which must equal the accepted flag.
    for (const Case& c : cases)
        EXPECT_EQ(ServerError(db(), QLatin1String(c.sql)) == QLatin1String("<no failure>"), c.accepted) << c.name;
    Exec(QStringLiteral("set session_replication_role = origin"));
}

TEST_F(SettlementRepoTablesTest, DocsInfoAddKeepsOneCurrentRowPerType)
{
    RunStep(+[] { InstallSettlementRepoQuestionnaire(); });
    // Document 7 is not inserted here, so the foreign key checks are switched off.
    Exec(QStringLiteral("set session_replication_role = replica"));
    // The last argument chooses between adding (1) and editing (0). The second call adds a row and
    // turns the first to 'N'. The third rewrites the text of the current COE row. The fourth finds
    // no REP row to edit and inserts one, leaving the COE rows alone.
    Exec(QStringLiteral("select p_docs_info_add(7, 'COE', 'first', 1)"));
    Exec(QStringLiteral("select p_docs_info_add(7, 'COE', 'second', 1)"));
    Exec(QStringLiteral("select p_docs_info_add(7, 'COE', 'second, edited', 0)"));
    Exec(QStringLiteral("select p_docs_info_add(7, 'REP', 'new by update', 0)"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', info_type, info_text, last_info) from docs_info where doc_id = 7 "
                                    "order by doc_info_id")),
              QStringLiteral("COE|first|N,COE|second, edited|Y,REP|new by update|Y"));
}

using UpdateVersion93Test = ChainStepTest<92>;

TEST_F(UpdateVersion93Test, RegistersTheDocumentsAndKeepsTheListsOnASecondRun)
{
    RunStep(&UpdateVersion93);
    EXPECT_EQ(storedVersion(), QStringLiteral("93"));
    EXPECT_EQ(Column(QStringLiteral("select code || ':' || name from rc_status order by code")),
              QString::fromUtf8("CNL:Заявка отменена,CT1:Исполнена 1 часть сделки,CT2:Исполнена 2 часть сделки,DFL:Дефолт,"
                                "DLY:Просрочена,FRM:Документы оформлены,NEW:Новая,REG:Заявка зарегистрирована"));
    // In SQL, joining a null with || gives null for the whole text, so a descriptor without a body
    // table is shown with '-'.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || coalesce(body_table, '-') from order_descriptors where "
                                    "order_desc_id in (311, 312, 313, 314, 315, 323) order by 1")),
              QStringLiteral("311:rc_credi_letter,312:-,313:-,314:-,315:rc_credi_deal,323:rc_credi_form"));
    EXPECT_EQ(Column(QStringLiteral("select distinct isactive from order_descriptors where order_desc_id between 336 and 339")),
              QStringLiteral("N"));
    // The names are spoiled on purpose. The second run has to write them back, so these two lists
    // belong to the step and local edits to them do not last.
    Exec(QStringLiteral("update rc_status set name = 'x'"));
    Exec(QStringLiteral("update rc_credi_deal_type set name = 'x'"));
    Exec(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value, in_use) values "
                        "('REPO', 'person_state', 'OLD', 'old', 'Y')"));
    RunStep(&UpdateVersion93);
    EXPECT_EQ(count(QStringLiteral("rc_status where name = 'x'")), 0);
    EXPECT_EQ(Column(QStringLiteral("select code || ':' || name from rc_credi_deal_type order by code")),
              QString::fromUtf8("BESP:Кредитование через БЭСП,RATED:Расчетное РЕПО"));
    // Counted after the second run; lists inserted twice would give more than 13.
    EXPECT_EQ(count(QStringLiteral("display_values where group_id = 'REPO'")), 13);
}

} // namespace
