// Versions 141 to 142.5: format 5 of the obligation orders (registered twice),
// the removal of the former repository participants' module, the LEI
// verification request, the format of system messages and the move of objects
// into the database's own schema.
#include "Steps137To148Fixture.h"

#include "updatelib/steps/ObligationOrderFormat5.h"

// These tests run the update steps 141 to 142.5 and the separate registration of format 5, then
// compare the resulting catalogue rows, constraints and messages with literal values. Two fixtures
// give two starting points, one on the chain for 140 and one on the chain for 141. Several tests
// first plant rows that an older database might hold and check whether the step keeps, changes or
// removes them. The system message procedure is also called directly, with bad arguments first and
// valid ones after.
extern "C" void UpdateVersion141();
extern "C" void UpdateVersion141_1();
extern "C" void UpdateVersion141_2();
extern "C" void UpdateVersion141_3();
extern "C" void UpdateVersion142();
extern "C" void UpdateVersion142_1();
extern "C" void UpdateVersion142_2();
extern "C" void UpdateVersion142_3();
extern "C" void UpdateVersion142_4();
extern "C" void UpdateVersion142_5();

namespace {

using UpdateVersion141Test = StepsOnChainTest<140>;
using UpdateVersion142Test = StepsOnChainTest<141>;

// Wraps the registration in a plain function without parameters, the shape that the steps have, so
// that RunStep can take its address and run it like one of them.
void registerFormat5()
{
    RegisterObligationOrdersFormat5();
}

// Bad calls come first, so that the count of zero after them shows that a refused message leaves
// no row.
TEST_F(UpdateVersion142Test, SystemMessagesAreCheckedForTypeUserAndFormat)
{
    RunStep(&UpdateVersion142_1);
    // User 7 must exist, or the cases meant to fail on the format would already fail on the user.
    Exec(QStringLiteral("insert into s_users (user_id, user_code, user_name, user_status) values (7, 'ivanov', 'Иванов', 'A')"));
    // Type E has to be known for the same reason: without it the later cases would stop at the
    // type check and report the wrong error.
    ASSERT_EQ(text(QStringLiteral("select description from system_message_types where sm_type = 'E'")), QStringLiteral("Ошибка"));
    // Each call has one bad argument, and the expected text repeats the refused value. A null
    // format is refused too and prints as nothing, which leaves the space before the full stop in
    // the last message.
    const struct
    {
        const char* call;
        const char* error;
    } cases[] = {
        {"select p_add_system_message('X', 7, 'PC1', 'текст', 'TEXT')", "Неизвестный тип системного сообщения X."},
        {"select p_add_system_message('E', 99, 'PC1', 'текст', 'TEXT')", "Неизвестный идентификатор пользователя 99."},
        {"select p_add_system_message('E', 7, 'PC1', 'текст', 'RTF')", "Неизвестный формат сообщения RTF."},
        {"select p_add_system_message('E', 7, 'PC1', 'текст', null)", "Неизвестный формат сообщения ."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverError(QString::fromUtf8(c.call)), QString::fromUtf8(c.error)) << c.call;
    EXPECT_EQ(count(QStringLiteral("system_messages")), 0);

    // Calling by name makes the parameter names part of what is tested: renaming one of them would
    // break this call.
    Exec(QStringLiteral("select p_add_system_message(p_sm_type => 'E', p_user_id => 7, p_computer_name => 'PC1', "
                        "p_description => '<b>сбой</b>', p_format => 'HTML')"));
    // The older form with four arguments must go on working. Leaving the format out gives TEXT,
    // unlike passing null, which is refused above.
    Exec(QStringLiteral("select p_add_system_message('E', 7, 'PC2', 'старый вызов')"));
    // The date is compared only for being present, since its value changes from run to run.
    EXPECT_EQ(Column(QStringLiteral("select computer_name || ':' || description || ':' || message_format || ':' || "
                                    "(create_date is not null) from system_messages order by computer_name")),
              QStringLiteral("PC1:<b>сбой</b>:HTML:true,PC2:старый вызов:TEXT:true"));
    // Step 142.1 run again: the messages stay.
    RunStep(&UpdateVersion142_1);
    EXPECT_EQ(count(QStringLiteral("system_messages")), 2);
}

TEST_F(UpdateVersion141Test, Format5RegisteredTwiceLeavesOneDescriptorAndActiveLinksWithoutPrintForm253)
{
    // Print form 253 of an earlier build, linked to the first descriptor.
    Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (253)"));
    // Descriptor 262 is planted as active, which lets the test tell whether the registration
    // overwrites a descriptor that it finds.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) values "
                        "(262, '18/4', 'order18', 'Y')"));
    // Two links in the wrong state: the one to 253 must disappear, and the inactive one to 195
    // must be switched on.
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (262, 253, 'Y'), (262, 195, 'N')"));
    RunStep(&registerFormat5);
    RunStep(&registerFormat5);
    // 262 keeps the planted Y, while the four descriptors that the registration adds start with N.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || isactive from order_descriptors "
                                    "where order_desc_id between 262 and 266 order by 1")),
              QStringLiteral("262:18/4:Y,263:18/5:N,264:18/54:N,265:18/Z:N,266:18/Y:N"));
    // Five descriptors with one link to each form give 5 and 5. A link doubled by the second
    // registration would raise a count to 6, an inactive one would form a group with N, and a
    // remaining link to 253 would add a group of its own.
    EXPECT_EQ(Column(QStringLiteral("select print_form_id || ':' || isactive || ':' || count(*) from rpt_rel_od where "
                                    "order_desc_id between 262 and 266 group by print_form_id, isactive order by 1")),
              QStringLiteral("195:Y:5,258:Y:5"));
    // Descriptor 265, the one for 18/Z, stands as the sample for the queries and, below, for the
    // pages.
    EXPECT_EQ(sortedColumn(QStringLiteral("select SQL_TYPE || ':' || SQL_ID from SQL_descriptors where order_desc_id = 265")),
              QStringLiteral("CPY:copy18_5,XML:xml18_5,X_P:report18_5"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 265 order by page_number")),
              QStringLiteral("regform,18z_3,reports,history,files"));
    EXPECT_TRUE(hasColumn(QStringLiteral("order_sec"), QStringLiteral("sec_obligation_type")));
}

TEST_F(UpdateVersion141Test, Step141MovesOrder90ToItsNewPrintForm)
{
    // The rows are sorted as text, which is why 392 comes before 56. The check also proves that
    // the old links were active before the step.
    ASSERT_EQ(Column(QStringLiteral("select order_desc_id || ':' || print_form_id || ':' || isactive from rpt_rel_od where "
                                    "order_desc_id in (56, 392) order by 1")),
              QStringLiteral("392:93:Y,56:12:Y"));
    RunStep(&UpdateVersion141);
    EXPECT_EQ(storedVersion(), QStringLiteral("141"));
    // The former links remain with N beside the new active ones to 134, so the step adds and
    // switches off but does not rewrite the link.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || print_form_id || ':' || isactive from rpt_rel_od where "
                                    "order_desc_id in (56, 392) order by 1")),
              QStringLiteral("392:134:Y,392:93:N,56:12:N,56:134:Y"));
    // Counted without a filter on the descriptor, so one entry too many anywhere in the table
    // fails the test.
    EXPECT_EQ(count(QStringLiteral("SQL_descriptors where SQL_ID = 'report90_v6' and SQL_TYPE = 'RPT' and NUM = 1")), 3);
}

TEST_F(UpdateVersion141Test, TheRepositoryParticipantsModuleAndRightsOfDeletedGroupsGo)
{
    // Plants a right for a group number that the test never creates in s_groups. An aggregate
    // without "group by" returns a row even for an empty table, and the "having" drops it, so no
    // right with a null document type is written.
    Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select 987654, min(rec_id) from "
                        "doc_type_code_reference having count(*) > 0"));
    RunStep(&UpdateVersion141_3);
    EXPECT_EQ(count(QStringLiteral("doc_categories where code in ('RPZDocFlow', 'rpzRegistryContracts', 'rpzDocs', "
                                   "'rpzMessages', 'rpzExtracts', 'rpzReportingPartyMessages', 'rpzPatterns')")),
              0);
    EXPECT_EQ(count(QStringLiteral("s_groups where group_name = 'Участники репозитарной деятельности'")), 0);
    EXPECT_EQ(count(QStringLiteral("dictionaries where code = 'RpzClients'")), 0);
    // The planted right must be gone, since its group does not exist.
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights where group_id = 987654")), 0);
    // On a database without them, nothing changes.
    const QString before = dump({"doc_categories", "s_groups", "dictionaries", "s_users_doc_rights"});
    // Everything the step removes is already gone, so this run must find nothing to do and still
    // not fail.
    RunStep(&UpdateVersion141_3);
    EXPECT_EQ(dump({"doc_categories", "s_groups", "dictionaries", "s_users_doc_rights"}), before);
}

TEST_F(UpdateVersion142Test, ObjectsAlreadyInTheOwnSchemaAreLeftWhereTheyAre)
{
    // Names are taken with their schema, so a table or view that moved would change the list even
    // if its own name stayed the same. The system schemas are left out.
    const QString before = Column(QStringLiteral("select n.nspname || '.' || c.relname from pg_class c join pg_namespace n on "
                                                 "n.oid = c.relnamespace where c.relkind in ('r', 'v') and n.nspname not in "
                                                 "('pg_catalog', 'information_schema') order by 1"));
    // Two steps run before the comparison, so the list must survive both of them.
    RunStep(&UpdateVersion142);
    RunStep(&UpdateVersion142_5);
    EXPECT_EQ(storedVersion(), QStringLiteral("142.5"));
    EXPECT_EQ(Column(QStringLiteral("select n.nspname || '.' || c.relname from pg_class c join pg_namespace n on "
                                    "n.oid = c.relnamespace where c.relkind in ('r', 'v') and n.nspname not in "
                                    "('pg_catalog', 'information_schema') order by 1")),
              before);
}

TEST_F(UpdateVersion142Test, TheRefundDetailsKeyGoesAndAMissingKeyChangesNothing)
{
    // Kept as a string because the same condition is counted before and after the step.
    const QString refundKey = QStringLiteral("information_schema.table_constraints where table_schema = current_schema() and "
                                             "constraint_name = 'fk_income_refund_details_income_refunds'");
    // The key has to exist first, otherwise its absence afterwards would say nothing about the
    // step.
    ASSERT_EQ(count(refundKey), 1);
    RunStep(&UpdateVersion142_4);
    EXPECT_EQ(count(refundKey), 0);
    // The second run meets a table without the key, where an unconditional drop would end in an
    // error.
    RunStep(&UpdateVersion142_4);
    EXPECT_EQ(storedVersion(), QStringLiteral("142.4"));
}

TEST_F(UpdateVersion142Test, Step142_1RegistersTheLeiRequestActive)
{
    RunStep(&UpdateVersion142_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("142.1"));
    // Of the six descriptors 272 alone starts active. The others wait with N as the formats of the
    // earlier steps do.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || isactive from order_descriptors where order_desc_id in "
                                    "(267, 268, 269, 270, 271, 272) order by 1")),
              QStringLiteral("267:N,268:N,269:N,270:N,271:N,272:Y"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 272 order by page_number")),
              QStringLiteral("AC023RegForm,AC023_1,reports,history,files"));
    // Counts all links to form 253, whichever descriptors they belong to.
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where print_form_id = 253")), 2);
}

TEST_F(UpdateVersion142Test, StampOnlyStepsStoreTheirVersion)
{
    // A step stores its own number without needing its direct predecessor: 142.3 runs here right
    // after 141.2.
    RunStep(&UpdateVersion141_2);
    EXPECT_EQ(storedVersion(), QStringLiteral("141.2"));
    RunStep(&UpdateVersion142_3);
    EXPECT_EQ(storedVersion(), QStringLiteral("142.3"));
}

} // namespace
