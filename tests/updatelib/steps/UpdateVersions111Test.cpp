// Versions 111 to 111.9: the trade repository's documents of format 3.0, the
// rights routine p_add_rights and the repairs of codes and product types.
#include "ChainStepTest.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Messages.h"

// Runs the update steps 111 to 111.9 on a test database and reads the tables back as joined text,
// which is compared with literals. UpdateVersion111 comes first in the tests because the minor
// steps work on the codes, descriptors and product tables it sets up. Some tests then damage or
// extend those rows by hand, so that one later step has something to repair, move or leave alone.
// Others take a dump before a step and want the same dump after it. The steps under test are plain
// functions without arguments, so the small helper functions and lambdas can be run the same way
// as a real step.
extern "C" void UpdateVersion111();
extern "C" void UpdateVersion111_1();
extern "C" void UpdateVersion111_2();
extern "C" void UpdateVersion111_3();
extern "C" void UpdateVersion111_4();
extern "C" void UpdateVersion111_5();
extern "C" void UpdateVersion111_6();
extern "C" void UpdateVersion111_7();
extern "C" void UpdateVersion111_8();
extern "C" void UpdateVersion111_9();

namespace {

// Both helpers only read, so a test may call them before and after a step and compare the two
// results.
class UpdateVersion111Test : public ChainStepTest<110>
{
protected:
    // The rights of the code: "category code:group name" pairs.
    QString rightsOf(const QString& code) const
    {
        // The left joins keep a code that has no category, which then reads as "-". Groups are
        // joined by "|" because Column already puts a comma between rows: a code in two categories
        // gives "A:g1|g2,B:g1|g2". Since distinct hides a right stored twice, the number of stored
        // rights is counted separately in EveryCodeGetsItsCategoriesAndTheFourGroupsOnce.
        return Column(QStringLiteral(
                          "select coalesce(c.code::text, '-') || ':' || string_agg(distinct g.group_name::text, '|' order by "
                          "g.group_name::text) from doc_type_code_reference r "
                          "left join doc_category_doc_type_codes l on l.doc_type_code_rec_id = r.rec_id "
                          "left join doc_categories c on c.doc_category_id = l.doc_category_id "
                          "left join s_users_doc_rights u on u.doc_type_code_rec_id = r.rec_id "
                          "left join s_groups g on g.group_id = u.group_id "
                          "where r.doc_type = 'REPOZIT2' and r.order_type_id = '%1' group by c.code order by 1")
                          .arg(code));
    }

    QString registrationDump() const
    {
        // Only the tables named here take part in a comparison. rpz2_dicts is not among them,
        // which lets a test fill it between two dumps; its content has to be checked on its own. A
        // step that starts to write registration rows to another table needs that table added
        // here.
        return dump({"order_codes", "order_descriptors", "doc_versions", "rpt_rel_od", "order_views", "xml_templates",
                     "xml_schemas", "rpz2_events_model", "rpz2_ref_events_model", "dtc_desc", "doc_type_categories",
                     "doc_types", "doc_type_code_reference", "doc_category_doc_type_codes", "s_users_doc_rights",
                     "dd_rel_types", "rpz2_product_type"});
    }
};

// Has the shape of a step, so failureOf can run it and return its message. The code ZZ001 belongs
// to no registered message, so a row found under it can only come from this call.
void RightsOnAnUnknownCategory()
{
    AddDocTypeRights(QStringLiteral("REPOZIT2"), QStringLiteral("ZZ001"), QStringLiteral("noSuchCategory"));
}

// The same call while the step keeps its statements: it travels with them.
void RightsOnAnUnknownCategoryKept()
{
    // The code is ZZ003 and not ZZ001, so the test can turn one error text into the other by
    // replacing the code alone and then demand that they are equal.
    SetDeferredStatements(true);
    AddDocTypeRights(QStringLiteral("REPOZIT2"), QStringLiteral("ZZ003"), QStringLiteral("noSuchCategory"));
    SetDeferredStatements(false);
}

// The call is made twice on purpose: the second one meets a code that is already registered and
// must not fail.
void RightsWithoutCategory()
{
    AddDocTypeRights(QStringLiteral("REPOZIT2"), QStringLiteral("ZZ002"), QString());
    AddDocTypeRights(QStringLiteral("REPOZIT2"), QStringLiteral("ZZ002"), QString());
}

TEST_F(UpdateVersion111Test, RegistersTheSeventeenMessagesWithTheirVersionsTemplatesAndEventModels)
{
    RunStep(&UpdateVersion111);
    EXPECT_EQ(storedVersion(), QStringLiteral("111"));
    // One row per message. The version is the descriptor plus 200 in each row, for example 800 and
    // 1000. Events are listed in the order of the model ids, pages as "editor:page" in text order,
    // both joined by "|"; an empty string means that no row may be found.
    struct Case {
        const char* code;
        int desc;
        int version;
        const char* templ;
        const char* outForm;
        const char* events;
        const char* pages;
    };
    // Nine CM codes come first, then the seven RM codes and CM011. The CM codes have two editor
    // pages each and the RM codes none. Descriptor 817 is not in the list because it belongs to
    // document type RPZTANK2 and is checked after the loop.
    const Case cases[] = {
        {"CM010", 800, 1000, "nonpublicExecutionReport", "kvbext:masterAgreementTerms", "trade|amendment",
         "history:3|rpz2_gen_editor:0"},
        {"CM021", 801, 1001, "nonpublicExecutionReport", "fxSwap", "trade|amendment", "history:3|rpz2_gen_editor:0"},
        {"CM041", 802, 1002, "nonpublicExecutionReport", "fpmlext:repo", "trade|amendment", "history:3|rpz2_gen_editor:0"},
        {"CM091", 803, 1003, "nonpublicExecutionReport", "kvbext:quarterlyReport", "trade|amendment",
         "history:3|rpz2_gen_editor:0"},
        {"CM092", 804, 1004, "nonpublicExecutionReport", "", "kvbext:transfersAndExecution", "history:3|rpz2_gen_editor:0"},
        {"CM093", 805, 1005, "nonpublicExecutionReport", "", "kvbext:executionStatus", "history:3|rpz2_gen_editor:0"},
        {"CM001", 807, 1007, "nonpublicExecutionReportAcknowledgement", "", "", "history:3|rpz2_gen_editor:0"},
        {"CM002", 808, 1008, "nonpublicExecutionReportException", "", "", "history:3|rpz2_gen_editor:0"},
        {"CM004", 809, 1009, "kvbext:statementRequest", "", "", "history:3|rpz2_gen_editor:0"},
        {"RM001", 810, 1010, "nonpublicExecutionReportAcknowledgement", "", "", ""},
        {"RM002", 811, 1011, "nonpublicExecutionReportException", "", "", ""},
        {"RM003", 812, 1012, "eventStatusResponse", "", "", ""},
        {"RM004", 813, 1013, "kvbext:statementReport", "", "", ""},
        {"RM005", 814, 1014, "nonpublicExecutionReport", "", "", ""},
        {"RM006", 815, 1015, "kvbext:reportDifference", "", "", ""},
        {"RM007", 816, 1016, "kvbext:pendingMessagesReport", "", "", ""},
        {"CM011", 818, 1018, "nonpublicExecutionReport", "", "kvbext:masterAgreementTermination",
         "history:3|rpz2_gen_editor:0"},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        // concat_ws drops nulls but keeps empty strings, so coalesce is needed to tell them apart.
        // CM092 must read "REPOZIT2||0|Y": an empty out_form, not a null one, which would show as
        // "<null>".
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', doc_type, coalesce(out_form, '<null>'), period, in_use) "
                                      "from order_codes where order_type_id = '%1'")
                           .arg(code)),
                  QStringLiteral("REPOZIT2|%1|0|Y").arg(QString::fromLatin1(c.outForm)))
            << c.code;
        // The join runs through xml_template_id, so a descriptor that points to no template
        // returns no row and fails here.
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.isactive, t.xml_template_name, t.xml_version) "
                                      "from order_descriptors od join xml_templates t on t.xml_template_id = od.xml_template_id "
                                      "where od.order_desc_id = %1")
                           .arg(c.desc)),
                  QStringLiteral("%1|Y|%2|1").arg(code, QString::fromLatin1(c.templ)))
            << c.code;
        // All messages share schema 30; only the descriptor differs from version to version.
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_desc_id, xml_schema_id) from doc_versions where doc_version_id = %1")
                           .arg(c.version)),
                  QStringLiteral("%1|30").arg(c.desc))
            << c.code;
        // The count must be exactly 1, so a print form linked twice fails as surely as one not
        // linked.
        EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = %1 and print_form_id = 200 and isactive = 'Y' "
                                       "and doc_version_id = %2")
                            .arg(c.desc)
                            .arg(c.version)),
                  1)
            << c.code;
        // Column separates rows by commas while the table of cases uses "|", hence the
        // replacement. It is harmless because no event code contains a comma. CM010 gives
        // "trade,amendment" and, after it, "trade|amendment".
        EXPECT_EQ(Column(QStringLiteral("select m.code from rpz2_ref_events_model r join rpz2_events_model m on m.id = "
                                        "r.events_model_id where r.order_desc_id = %1 order by m.id")
                             .arg(c.desc))
                      .replace(QLatin1Char(','), QLatin1Char('|')),
                  QString::fromLatin1(c.events))
            << c.code;
        // The rows are sorted as text, not by page, so "history:3" comes before
        // "rpz2_gen_editor:0".
        EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = %1 "
                                        "and doc_version_id = %2 order by 1")
                             .arg(c.desc)
                             .arg(c.version))
                      .replace(QLatin1Char(','), QLatin1Char('|')),
                  QString::fromLatin1(c.pages))
            << c.code;
    }
    // The views of descriptor 817 carry -1 in place of a document version. Here the sort is by the
    // page number itself: 0, 10, 20.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number || ':' || doc_version_id from order_views "
                                    "where order_desc_id = 817 order by page_number")),
              QStringLiteral("rpz2_anketa:0:-1,rpz2_docs:10:-1,history:20:-1"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_type_id, body_table, isactive) from order_descriptors "
                                  "where order_desc_id = 817")),
              QStringLiteral("RPZTANK2|rpz2_ankets|Y"));
    // The pattern leaves the RM codes out, so this says nothing about their categories. The sort
    // is on the joined text, which puts category 00 first whatever the code.
    EXPECT_EQ(Column(QStringLiteral("select doc_tc_id || ':' || order_type_id from doc_type_categories "
                                    "where order_type_id like 'CM%' order by 1")),
              QStringLiteral("00:CM001,00:CM002,00:CM004,01:CM010,01:CM011,02:CM021,04:CM041,09:CM091,09:CM092,09:CM093"));
    EXPECT_EQ(text(QStringLiteral("select description from dd_rel_types where relation_type = 'DOC_REP'")),
              QStringLiteral("Документ - отчет"));
    // The step must leave the dictionary table in place but without rows.
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
}

TEST_F(UpdateVersion111Test, EveryCodeGetsItsCategoriesAndTheFourGroupsOnce)
{
    RunStep(&UpdateVersion111);
    // The names stand in the order in which string_agg sorts them, so a group added to the routine
    // has to be inserted at its sorted place.
    const QString groups = QStringLiteral("Администраторы|Все категории документов|Все разрешения|Контролеры");
    // CM041 has two categories and therefore two rows, joined by a comma. One arg call fills both
    // places, since it replaces each occurrence of %1.
    EXPECT_EQ(rightsOf(QStringLiteral("CM041")), QStringLiteral("RPZDocFlow:%1,rpzDocs:%1").arg(groups));
    EXPECT_EQ(rightsOf(QStringLiteral("RM004")), QStringLiteral("rpzMessages:%1").arg(groups));
    // Rights hang on the code's reference row and not on its categories, so a code with two
    // categories still counts four times: 17 codes by 4 groups make 68.
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights u join doc_type_code_reference r on r.rec_id = u.doc_type_code_rec_id "
                                   "where r.doc_type = 'REPOZIT2'")),
              17 * 4)
        << "each group has its right on each code once, though the CM codes are registered twice";
}

TEST_F(UpdateVersion111Test, RightsOnAnUnknownCategoryFailTheStepAndLeaveNothing)
{
    RunStep(&UpdateVersion111);
    // Only a part of the message is compared, because the text also quotes the SQL statement that
    // failed.
    EXPECT_EQ(failureOf(&RightsOnAnUnknownCategory).contains(QStringLiteral("Категория документов с кодом \"noSuchCategory\" не найдена.")),
              true);
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where order_type_id = 'ZZ001'")), 0)
        << "the reference row made before the failure is rolled back with the step";
}

TEST_F(UpdateVersion111Test, RightsOnAnUnknownCategoryFailAlikeKeptAndAlone)
{
    RunStep(&UpdateVersion111);
    // Not const, because the comparison below rewrites the string in place.
    QString alone = failureOf(&RightsOnAnUnknownCategory);
    EXPECT_TRUE(alone.startsWith(QStringLiteral("SQL statement: \rcall p_add_rights(p_doc_type => 'REPOZIT2', "
                                                "p_order_type_id => 'ZZ001', p_doc_category_code => 'noSuchCategory')")))
        << alone.toStdString();
    // replace changes alone itself, so this line has to stay after the check of its beginning. The
    // kept call must give the same text, down to the quoted statement, with ZZ003 in place of
    // ZZ001.
    EXPECT_EQ(failureOf(&RightsOnAnUnknownCategoryKept), alone.replace(QStringLiteral("ZZ001"), QStringLiteral("ZZ003")));
    // Neither way of sending the call may leave its reference row behind.
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where order_type_id in ('ZZ001', 'ZZ003')")), 0);
}

TEST_F(UpdateVersion111Test, RightsWithoutACategoryGrantTheGroupsOnly)
{
    RunStep(&UpdateVersion111);
    RunStep(&RightsWithoutCategory);
    // The dash comes from coalesce in rightsOf: without a category link the joined category is
    // null. A single row also shows that the empty code was not taken as a category of its own.
    EXPECT_EQ(rightsOf(QStringLiteral("ZZ002")),
              QStringLiteral("-:Администраторы|Все категории документов|Все разрешения|Контролеры"));
}

TEST_F(UpdateVersion111Test, AFailureRollsBackTheWholeStep)
{
    // A table of that name in the way: the index on its descriptor column fails.
    Exec(QStringLiteral("create table rpz2_docs (x integer)"));
    // Read just before the step, so the test does not depend on how the previous version is
    // written.
    const QString before = storedVersion();
    // failureOf returns this marker when the step went through. Without this check the test could
    // pass its first comparison for the wrong reason.
    EXPECT_NE(failureOf(&UpdateVersion111), QStringLiteral("<no failure>"));
    EXPECT_EQ(storedVersion(), before);
    // to_regclass gives null for a name that does not exist. The new table must be gone as well as
    // the rows, which works because PostgreSQL rolls back table creation with the transaction.
    EXPECT_EQ(text(QStringLiteral("select to_regclass('rpz2_product_type') is null")), QStringLiteral("true"));
    EXPECT_EQ(count(QStringLiteral("order_codes where order_type_id = 'CM010'")), 0);
}

TEST_F(UpdateVersion111Test, VersionTwoRunsTheWorkAgainWithoutChangingTheRegistration)
{
    RunStep(&UpdateVersion111);
    RunStep(&UpdateVersion111_1);
    // Taken after 111.1, so that any difference found later is due to 111.2 alone.
    const QString before = registrationDump();
    // This row lies outside registrationDump. It is there to show that 111.2 empties the table or
    // builds it anew.
    Exec(QStringLiteral("insert into rpz2_dicts (Code, Sourse, DICT_Name) values ('x', 'KVB', 'd')"));
    RunStep(&UpdateVersion111_2);
    EXPECT_EQ(registrationDump(), before);
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
    // The length grows in stages: 1000 after this step and 2000 at the end of the minor steps, as
    // a later test checks.
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'rpz2_dicts' and column_name = 'description'")),
              QStringLiteral("1000"));
}

// The two codes look alike on screen but differ in their first two letters, so take care when
// editing the literals. The statements first delete what hangs on descriptor 805, then the
// descriptor, then the rights and category links. The Cyrillic code is then inserted as a copy of
// the Latin one, the references are moved to it, and only at the end is the Latin code deleted,
// since the copy reads from it.
TEST_F(UpdateVersion111Test, TheCyrillicCm093BecomesLatinEverywhere)
{
    RunStep(&UpdateVersion111);
    // A database where CM093 was stored as "СМ093" (Cyrillic letters).
    for (const char* sql : {
             "delete from rpz2_ref_events_model where order_desc_id = 805",
             "delete from rpt_rel_od where order_desc_id = 805",
             "delete from order_views where order_desc_id = 805",
             "delete from doc_versions where order_desc_id = 805",
             "delete from order_descriptors where order_desc_id = 805",
             "delete from s_users_doc_rights where doc_type_code_rec_id in "
             "(select rec_id from doc_type_code_reference where order_type_id = 'CM093')",
             "delete from doc_category_doc_type_codes where doc_type_code_rec_id in "
             "(select rec_id from doc_type_code_reference where order_type_id = 'CM093')",
             "insert into order_codes (order_type_id, order_name, out_form, period, doc_type, hde_def_period, "
             "hde_max_period, in_use) select 'СМ093', order_name, out_form, period, doc_type, hde_def_period, "
             "hde_max_period, in_use from order_codes where order_type_id = 'CM093'",
             "update doc_type_code_reference set order_type_id = 'СМ093' where order_type_id = 'CM093'",
             "update doc_type_categories set order_type_id = 'СМ093' where order_type_id = 'CM093'",
             "delete from order_codes where order_type_id = 'CM093'",
         })
        Exec(QString::fromUtf8(sql));
    // Descriptor 805 comes back under its old id but bare, without template, version, views or
    // print form.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (805, 'СМ093', 'Y')"));
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9001, 'RPZTANK2')"));
    // A questionnaire stores the code as a value of its own in anketa_type, so correcting the
    // registration tables alone would leave this row on the Cyrillic spelling.
    Exec(QStringLiteral("insert into rpz2_ankets (doc_id, order_desc_id, anketa_type) values (9001, 817, 'СМ093')"));
    RunStep(&UpdateVersion111_1);
    // The name was carried to the Cyrillic row by the copy and must be found under the Latin code
    // after the repair.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_name, doc_type) from order_codes where order_type_id = 'CM093'")),
              QStringLiteral("Анкета о состоянии обязательств по договорам|REPOZIT2"));
    // No Cyrillic row may remain. The checks below then show that the Latin rows exist, since a
    // plain delete would satisfy this loop too.
    for (const char* table : {"order_codes", "order_descriptors", "doc_type_code_reference", "doc_type_categories"})
        EXPECT_EQ(count(QStringLiteral("%1 where order_type_id = 'СМ093'").arg(QLatin1String(table))), 0) << table;
    // The descriptor keeps its id 805 and only its code changes.
    EXPECT_EQ(text(QStringLiteral("select order_type_id from order_descriptors where order_desc_id = 805")), QStringLiteral("CM093"));
    // Exactly one row: the repair must not leave a corrected reference beside a newly registered
    // one.
    EXPECT_EQ(count(QStringLiteral("doc_type_code_reference where order_type_id = 'CM093'")), 1);
    EXPECT_EQ(text(QStringLiteral("select anketa_type from rpz2_ankets where doc_id = 9001")), QStringLiteral("CM093"));
    EXPECT_EQ(count(QStringLiteral("doc_type_categories where order_type_id = 'CM093'")), 1);
}

TEST_F(UpdateVersion111Test, WithoutACyrillicCodeTheRepairChangesNothing)
{
    RunStep(&UpdateVersion111);
    const QString before = registrationDump();
    RunStep(&UpdateVersion111_1);
    // Registering again must add no rows, and Latin codes must not be touched when there is
    // nothing to correct.
    EXPECT_EQ(registrationDump(), before);
}

TEST_F(UpdateVersion111Test, ProductRenamesMoveDocumentsOnceAndKeepToTheirDescriptor)
{
    RunStep(&UpdateVersion111);
    // Descriptor 801 has both the old and the new code with a document on the
    // old one; descriptor 802 has the old code of 801 as its own.
    Exec(QStringLiteral("insert into rpz2_product_type (order_desc_id, code, name) values "
                        "(801, 'ForeignExchange:Swap:Physical', 'старое'), (801, 'ForeignExchange:FXSwap:Physical', 'новое'), "
                        "(802, 'ForeignExchange:Swap:Cash', 'чужое')"));
    // The document is placed on the old code of 801, so removing that product row without moving
    // the document first would lose or break the link.
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9002, 'REPOZIT2')"));
    // The product id is looked up by code, as it is assigned by the database. That code exists on
    // one descriptor only at this point, so exactly one row is inserted.
    Exec(QStringLiteral("insert into rpz2_docs (doc_id, order_desc_id, product_type_id) select 9002, 801, id "
                        "from rpz2_product_type where code = 'ForeignExchange:Swap:Physical'"));
    RunStep(&UpdateVersion111_2);
    RunStep(&UpdateVersion111_3);
    const QString products =
        QStringLiteral("select order_desc_id || '|' || code || '|' || name from rpz2_product_type order by order_desc_id, code");
    // On 801 the old code is gone and the new one remains once, with its name "новое" replaced by
    // the official one. The row of 802 keeps both its code and its name, though the same code is
    // renamed on 801.
    const QString expected = QStringLiteral(
        "801|ForeignExchange:FXSwap:Cash|Своп валютный расчетный (ПФИ),"
        "801|ForeignExchange:FXSwap:NonDerivative|Своп валютный поставочный (не ПФИ),"
        "801|ForeignExchange:FXSwap:Physical|Своп валютный поставочный (ПФИ),"
        "802|ForeignExchange:Swap:Cash|чужое");
    EXPECT_EQ(Column(products), expected);
    // The document must now point to the row that was already there under the new code.
    EXPECT_EQ(text(QStringLiteral("select p.code from rpz2_docs d join rpz2_product_type p on p.id = d.product_type_id "
                                  "where d.doc_id = 9002")),
              QStringLiteral("ForeignExchange:FXSwap:Physical"));
    // The old codes no longer exist on 801, so this run has no document to move.
    RunStep(&UpdateVersion111_3);
    EXPECT_EQ(Column(products), expected) << "a second run only sets the names";
}

TEST_F(UpdateVersion111Test, TheMinorStepsEndWithTheFinalProductCodesKeysAndEmptyDictionaries)
{
    RunStep(&UpdateVersion111);
    // The order of the list is the order of the versions and must be kept, since each step builds
    // on the state left by the one before.
    for (auto step : {&UpdateVersion111_1, &UpdateVersion111_2, &UpdateVersion111_3, &UpdateVersion111_4,
                      &UpdateVersion111_5, &UpdateVersion111_6, &UpdateVersion111_7, &UpdateVersion111_8,
                      &UpdateVersion111_9})
        RunStep(step);
    EXPECT_EQ(storedVersion(), QStringLiteral("111.9"));
    // The codes change again after 111.3: 801 ends with FXSwap and FXSwap:NonDeliverable where the
    // test above still finds FXSwap:Physical and FXSwap:Cash.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || '|' || code || '|' || name from rpz2_product_type "
                                    "order by order_desc_id, code")),
              QStringLiteral("801|ForeignExchange:FXSwap|Сделка валютный своп поставочный,"
                             "801|ForeignExchange:FXSwap:NonDeliverable|Сделка валютный своп расчетный,"
                             "801|ForeignExchange:FXSwap:NonDerivative|Сделка валютный своп поставочный (не ПФИ),"
                             "802|Equity:Repo:EquityRepo|Репо с акциями / корзиной акций"));
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'rpz2_dicts' and column_name = 'description'")),
              QStringLiteral("2000"));
    // Counting by name means that all three keys must exist under exactly these names; a renamed
    // key would give 2.
    EXPECT_EQ(count(QStringLiteral("information_schema.table_constraints where table_schema = current_schema() and "
                                   "table_name = 'rpz2_docs' and constraint_name in ('fk_rpz2d_product_type', "
                                   "'fk_rpz2d_events_model', 'fk_rpz2d_documents')")),
              3);
    EXPECT_TRUE(hasColumn(QStringLiteral("rpz2_docs"), QStringLiteral("in_reply_to")));
    EXPECT_TRUE(hasColumn(QStringLiteral("rpt_templates"), QStringLiteral("archived")));
    EXPECT_TRUE(hasColumn(QStringLiteral("doc_order_desc"), QStringLiteral("order_desc_id")));
}

TEST_F(UpdateVersion111Test, TheOldRepositoryDocumentsAreArchived)
{
    RunStep(&UpdateVersion111);
    // The conflict clause lets the test run whether or not the two statuses are already stored.
    Exec(QStringLiteral("insert into doc_keep_status (keep_status, description) values ('WORK', 'В работе'), "
                        "('ARCHIVE', 'Архив') on conflict do nothing"));
    // Two documents have the old repository types. The third, of type ORDER, is the control that
    // must keep its status.
    Exec(QStringLiteral("insert into documents (doc_id, doc_type, keep_status) values (9003, 'REPOZIT', 'WORK'), "
                        "(9004, 'RPZTANKT', 'WORK'), (9005, 'ORDER', 'WORK')"));
    // Run directly after 111, without the steps between, so the archiving is seen on its own.
    RunStep(&UpdateVersion111_6);
    // Sorted by id, the three values stand for 9003, 9004 and 9005.
    EXPECT_EQ(Column(QStringLiteral("select keep_status from documents where doc_id between 9003 and 9005 order by doc_id")),
              QStringLiteral("ARCHIVE,ARCHIVE,WORK"));
}

TEST_F(UpdateVersion111Test, AnOddProductListIsRefusedBeforeAnythingIsWritten)
{
    RunStep(&UpdateVersion111);
    EXPECT_EQ(failureOf([] {
                  // The list holds three strings, "Other" and "Иной" as a pair and "Odd" without a
                  // partner. Ids 899 and 1099 are used by no registered message, so the counts
                  // below can only see this call.
                  RegisterRepozit2MessageWithProducts(QStringLiteral("CM099"), QStringLiteral("Анкета"),
                                                      QStringLiteral("nonpublicExecutionReport"), 899, 1099, QString(),
                                                      {QStringLiteral("trade")},
                                                      {QStringLiteral("Other"), QStringLiteral("Иной"), QStringLiteral("Odd")});
              }),
              QStringLiteral("Неверно задан перечень продуктов для документа CM099"));
    EXPECT_EQ(count(QStringLiteral("order_codes where order_type_id = 'CM099'")), 0);
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 899")), 0);
}

TEST_F(UpdateVersion111Test, AnEventCodeWithoutAModelLinksNothing)
{
    RunStep(&UpdateVersion111);
    RunStep([] {
        // The unknown model stands first, so finding "trade" linked shows that the call goes on
        // after a code it cannot resolve. The last argument false switches off the print form.
        RegisterRepozit2Message(QStringLiteral("CM098"), QStringLiteral("Анкета"), QStringLiteral("nonpublicExecutionReport"),
                                898, 1098, QString(), {QStringLiteral("noSuchModel"), QStringLiteral("trade")}, false);
    });
    EXPECT_EQ(Column(QStringLiteral("select m.code from rpz2_ref_events_model r join rpz2_events_model m on m.id = "
                                    "r.events_model_id where r.order_desc_id = 898")),
              QStringLiteral("trade"));
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 898")), 0) << "no print form without the flag";
    // The two views are made even without a print form, the same number as the CM codes have
    // above.
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 898")), 2);
}

} // namespace
