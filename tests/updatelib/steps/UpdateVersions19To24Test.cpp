// Versions 19 to 22 and 24: corrections of the stored texts and checks of
// orders 35 to 38, the quantity types, the transformations and the rights.
#include "ChainStepTest.h"

#include "core/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>

// Runs the update steps 19 to 22 and 24 on a PostgreSQL database and checks the texts, links,
// pages and rights they store. StepsFrom adds helpers that read a stored query or run it for a
// document id, so the tests cover both the wording of a rule and the documents it catches. The
// first test takes the five steps in sequence and shows that each rolls back alone and can be
// repeated; the others run a single step. Many tests plant rows inside and beside the range a step
// may change, so that a change that reaches too far shows.
extern "C" void UpdateVersion19();
extern "C" void UpdateVersion20();
extern "C" void UpdateVersion21();
extern "C" void UpdateVersion22();
extern "C" void UpdateVersion24();

namespace {

// Suite for a database that stands at Version. The base class depends on the template parameter,
// so its members are not found by plain name inside this template; the using declarations bring in
// the three that the helpers call.
template <int Version>
class StepsFrom : public ChainStepTest<Version>
{
protected:
    using ChainStepTest<Version>::db;
    using ChainStepTest<Version>::Exec;
    using ChainStepTest<Version>::Scalar;

    // The ids of the checks of a descriptor that fail for the document: the
    // stored CH2 queries linked to it that return a row for its id.
    QString failingChecks(int orderDescId, int docId) const
    {
        QStringList failing;
        QSqlQuery checks(db());
        // Sorting by id gives the result a fixed order that tests can compare as one string. A
        // failed read throws, because an empty result would otherwise look like a document that
        // passes.
        if (!checks.exec(QStringLiteral("select s.SQL_ID, s.SQL_STR from SQL_descriptors sd join SQLs s on s.SQL_ID = "
                                        "sd.SQL_ID where sd.order_desc_id = %1 and sd.SQL_TYPE = 'CH2' order by 1")
                             .arg(orderDescId)))
            throw std::runtime_error("cannot read the checks");
        while (checks.next()) {
            // The stored text keeps %d where the document id belongs. For document 4, "doc_id =
            // %d" becomes "doc_id = 4".
            const QString sql = checks.value(1).toString().replace(QStringLiteral("%d"), QString::number(docId));
            QSqlQuery q(db());
            // A check that does not run is an error of its own and must not count as passed or
            // failed, so the text and the database's message are thrown.
            if (!q.exec(sql))
                throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
            // The checks select documents that break a rule, so a first row is enough to call the
            // check failed; its contents do not matter.
            if (q.next())
                failing << checks.value(0).toString();
        }
        // Empty when the document passes, otherwise for example "REKV_CHECK_2" or several ids with
        // commas between them.
        return failing.join(QLatin1Char(','));
    }

    // Makes sure a row with this id exists before a step runs, so that a step which only updates
    // the text has something to change. A text already stored is left alone.
    void ensureSql(const QString& sqlId) const
    {
        Exec(QStringLiteral("insert into SQLs (SQL_ID, SQL_str) select '%1', 'old' where not exists (select 1 from SQLs "
                            "where SQL_ID = '%1')")
                 .arg(sqlId));
    }

    // Returns the text as stored, with %d still in it; a caller that wants to run it has to put a
    // document id in first.
    QString storedSql(const QString& sqlId) const
    {
        return Scalar(QStringLiteral("select SQL_str from SQLs where SQL_ID = '%1'").arg(sqlId)).toString();
    }
};

using UpdateVersions19To24Test = StepsFrom<18>;

// Every pass makes the step fail first, then lets it succeed and then repeats it. The steps share
// one database, so each starts from what the one before has left.
TEST_F(UpdateVersions19To24Test, EachStepStampsItsVersionRunsTwiceAlikeAndRollsBackAlone)
{
    // Puts the tables these steps write into one query, with a label for each. concat_ws skips
    // nulls, whereas joining with || would turn a whole row into null because of one empty column.
    // Ordering by both columns makes two readings comparable.
    const QString written = QStringLiteral(
        "select 'sqls', concat_ws('|', SQL_ID, SQL_str, Description) from SQLs "
        "union all select 'links', concat_ws('|', order_desc_id, SQL_ID, SQL_TYPE, NUM) from SQL_descriptors "
        "union all select 'views', concat_ws('|', order_desc_id, editor_uid, page_number) from order_views "
        "union all select 'checks', concat_ws('|', order_desc_id, variant, field_name) from order_checks "
        "union all select 'values', concat_ws('|', group_id, field_name, field_value, display_value) from display_values "
        "union all select 'columns', concat_ws('|', doc_category_id, field_name, column_name) from doc_list_columns "
        "union all select 'clients', client_type::text from client_types "
        "union all select 'transforms', t::text from transforms t "
        "union all select 'perms', p::text from s_permissions p "
        "order by 1, 2");
    // The previous value is the stamp that must be back after a failed run. Step 24 follows 22 in
    // this list, so its failure has to lead back to 22.
    const struct
    {
        void (*step)();
        const char* version;
        const char* previous;
    } steps[] = {
        {&UpdateVersion19, "19", "18"}, {&UpdateVersion20, "20", "19"}, {&UpdateVersion21, "21", "20"},
        {&UpdateVersion22, "22", "21"}, {&UpdateVersion24, "24", "22"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.version);
        const QString before = Column(written);
        // Every step writes the stored texts; without them it fails after its stamp.
        Exec(QStringLiteral("alter table SQLs rename to sqls_gone"));
        // The rename was made before the step began, so the rollback does not undo it and the next
        // line has to give the table its name back before the texts can be read.
        EXPECT_THROW(RunStep(s.step), Exception);
        Exec(QStringLiteral("alter table sqls_gone rename to SQLs"));
        // Stamp and contents are both compared: a step that failed after its stamp without rolling
        // back would leave the new version number behind.
        EXPECT_EQ(storedVersion(), QString::fromLatin1(s.previous));
        EXPECT_EQ(Column(written), before);

        RunStep(s.step);
        EXPECT_EQ(storedVersion(), QString::fromLatin1(s.version));
        const QString once = Column(written);
        // Repeats the step on its own result. A second insert of a link, page or right would
        // change the contents or fail.
        RunStep(s.step);
        EXPECT_EQ(Column(written), once);
    }
}

TEST_F(UpdateVersions19To24Test, Step19StoresTheOrder38ExportAndTheOrder35Check)
{
    // Both ids get a row beforehand, with the text 'old' if there was none, so the texts compared
    // below must come from the step.
    ensureSql(QStringLiteral("trans38_2"));
    ensureSql(QStringLiteral("o35_reestr"));

    RunStep(&UpdateVersion19);

    // The whole text is compared, so an added, dropped or moved column of the export makes the
    // test fail.
    EXPECT_EQ(storedSql(QStringLiteral("trans38_2")),
              QStringLiteral("select DEP_ACC_C, SEC_C, DEPONENT_C, CLIENT_COD, REESTR_COD, FULL_NAME, ACC_TYPE, RECV_ACC_C, "
                             "PROMISE_CH, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, DOC3_DATE, FAX, EMAIL, "
                             "BASE_ON, OPER_DATE, REESTR_BIC, case when OPER_MODE = 'X' then NULL else OPER_MODE end as "
                             "OPER_MODE, NEED_CVIT, ADD_INFO from order36 where DOC_ID = %d"));
    EXPECT_EQ(storedSql(QStringLiteral("o35_reestr")),
              QStringLiteral("select doc_id from order35 where doc_id=%d and REESTR_COD<>'' and REESTR_BIC<>''"));

    // Operation mode X travels as empty; the others as they are.
    Exec(QStringLiteral("insert into order36 (doc_id, oper_mode) values (901, 'X'), (902, 'D')"));
    // Document 901 has mode X, which the case expression turns into null and coalesce into <null>.
    // Document 902 has D, which passes through unchanged.
    for (const auto& [docId, mode] : {std::pair{901, "<null>"}, std::pair{902, "D"}}) {
        // The stored export is run as a subselect, so the test can read one column of it by name.
        // Coalesce makes a null distinct from an empty string.
        const QString got = Scalar(QStringLiteral("select coalesce(x.oper_mode, '<null>') from (%1) x")
                                       .arg(storedSql(QStringLiteral("trans38_2")).replace(QStringLiteral("%d"), QString::number(docId))))
                                .toString();
        EXPECT_EQ(got, QString::fromLatin1(mode)) << docId;
    }
}

using UpdateVersion20Test = StepsFrom<19>;

TEST_F(UpdateVersion20Test, ReplacesTheIdentityChecksAndAddsTheTypesAndTransforms)
{
    // Clears the four descriptors, so that the list compared after the step holds planted rows
    // only.
    Exec(QStringLiteral("delete from order_checks where order_desc_id in (79, 80, 81, 82)"));
    // The identity fields of 80, 81 and 82 must go, and the lower-case recv_num shows that the
    // case of the name does not matter. DEP_ACC_C of 80 is another field and RECV_NAME of 79
    // another descriptor, so both stay.
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                        "(80, '1', 'RECV_NAME', 'Y', 0, 'x'), (81, '1', 'recv_num', 'Y', 0, 'x'), "
                        "(82, '1', 'RECV_ORGAN', 'Y', 0, 'x'), (80, '1', 'DEP_ACC_C', 'Y', 0, 'x'), "
                        "(79, '1', 'RECV_NAME', 'Y', 0, 'x')"));
    // The lower-case rekv_check_3 must not keep REKV_CHECK_3 from being stored. REKV_CHECK_6 and
    // REKV_CHECKS resemble the five ids without being among them, and so must survive.
    Exec(QStringLiteral("insert into SQLs (SQL_ID, SQL_str) values ('rekv_check_3', 'old'), ('REKV_CHECK_6', 'kept'), "
                        "('REKV_CHECKS', 'kept') on conflict do nothing"));
    // Of these three client types only 08 may be left after the step.
    Exec(QStringLiteral("insert into client_types (client_type) values ('08'), ('09'), ('10') on conflict do nothing"));

    RunStep(&UpdateVersion20);

    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || field_name from order_checks where order_desc_id in "
                                    "(79, 80, 81, 82) order by 1")),
              QStringLiteral("79:RECV_NAME,80:DEP_ACC_C"));
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID from SQLs where SQL_ID like 'REKV%' order by 1")),
              QStringLiteral("REKV_CHECK_1,REKV_CHECK_2,REKV_CHECK_3,REKV_CHECK_4,REKV_CHECK_5,REKV_CHECK_6,REKV_CHECKS"));
    // Each of the three descriptors must be linked to all five checks, with type CH2 and number 0.
    // The id pattern keeps their other checks out of the comparison.
    for (int desc : {80, 81, 82})
        EXPECT_EQ(Column(QStringLiteral("select SQL_ID from SQL_descriptors where order_desc_id = %1 and SQL_TYPE = 'CH2' "
                                        "and NUM = 0 and SQL_ID like 'REKV%' order by 1")
                             .arg(desc)),
                  QStringLiteral("REKV_CHECK_1,REKV_CHECK_2,REKV_CHECK_3,REKV_CHECK_4,REKV_CHECK_5"))
            << desc;

    // At this version the identity document is asked for when a holder is given. REKV_CHECK_1
    // looks at reestr_cod alone, the other four also at reestr_bic. REKV_CHECK_4 tests only for
    // null, because a date cannot be an empty string.
    const struct
    {
        const char* id;
        const char* sql;
        const char* description;
    } checks[] = {
        {"REKV_CHECK_1",
         "SELECT * from order36 where doc_id = %d and ((not reestr_cod is null or reestr_cod <> '') and  ((recv_name is null) "
         "or (recv_name = '')))",
         "Поле «Удостоверяющий документ» должно быть заполнено"},
        {"REKV_CHECK_2",
         "SELECT * from order36 where doc_id = %d and (((not reestr_cod is null or reestr_cod <> '') or (not reestr_bic is null "
         "or reestr_bic <> '')) and  ((recv_num is null) or (recv_num = '')))",
         "Поле «Номер удостоверяющего документа» должно быть заполнено"},
        {"REKV_CHECK_3",
         "SELECT * from order36 where doc_id = %d and (((not reestr_cod is null or reestr_cod <> '') or (not reestr_bic is null "
         "or reestr_bic <> '')) and  ((recv_part is null) or (recv_part = '')))",
         "Поле «Серия удостоверяющего документа» должно быть заполнено"},
        {"REKV_CHECK_4",
         "SELECT * from order36 where doc_id = %d and (((not reestr_cod is null or reestr_cod <> '') or (not reestr_bic is null "
         "or reestr_bic <> '')) and  ((recv_date is null)))",
         "Поле «Дата выдачи удостоверяющего документа» должно быть заполнено"},
        {"REKV_CHECK_5",
         "SELECT * from order36 where doc_id = %d and (((not reestr_cod is null or reestr_cod <> '') or (not reestr_bic is null "
         "or reestr_bic <> '')) and  ((recv_organ is null) or (recv_organ = '')))",
         "Поле «Орган, выдавший удост. документ» должно быть заполнено"},
    };
    // The expected text ends in #, so SEC_ID has to be an empty string. For a null, concat_ws
    // would leave out the value together with its separator, and the last # would be missing.
    for (const auto& c : checks)
        EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('#', SQL_str, Description, SEC_ID) from SQLs where SQL_ID = '%1'")
                             .arg(QLatin1String(c.id)))
                      .toString(),
                  QString::fromUtf8(c.sql) + QStringLiteral("#") + QString::fromUtf8(c.description) + QStringLiteral("#"))
            << c.id;

    // Each query yields a single value, with lists folded by string_agg in a fixed order. For the
    // transformations, coalesce turns the length of a missing file_body into -1, so the two
    // expected rows are stored without a body. The constraint ctr_od_tr must be gone.
    const struct
    {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select string_agg(concat_ws('|', field_value, display_value), ',' order by field_value) from display_values where "
         "group_id = 'qty_type' and field_name = 'qty_type'",
         "FAMT|в сумме номинала,UNIT|в штуках"},
        {"select string_agg(client_type::text, ',' order by client_type) from client_types where client_type in ('08', '09', '10')",
         "08"},
        {"select count(*) from pg_constraint where conname = 'ctr_od_tr'", "0"},
        {"select string_agg(concat_ws('|', transform_id, description, doc_type, is_system, file_name, ext, dos, "
         "coalesce(length(file_body), -1)), ',' order by transform_id) from transforms",
         "98|Поручение ДКК|TRANZIT|Y|dcc.xsl|xml|N|-1,99|Платежное поручение РП Браск|TRANZIT|Y|rp_brask.xsl|dat|Y|-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.expected)) << c.sql;

    // A transformation added without them gets the extension and the DOS flag by default.
    Exec(QStringLiteral("insert into transforms (transform_id, description, doc_type) values (1, 'user', 'ORDER')"));
    EXPECT_EQ(Scalar(QStringLiteral("select ext || dos from transforms where transform_id = 1")).toString(), QStringLiteral("xmlN"));
    // The two transformations have no body in the table, and the protocol of the step has to
    // mention both of their files.
    const QString log = protocol.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("transforms/RP_BRASK")) && log.contains(QStringLiteral("transforms/dcc")));
}

TEST_F(UpdateVersion20Test, TheDateColumnOfTheOrderListsIsTheFormingDate)
{
    // Removes the columns of the three categories first, so that the final list consists of the
    // four rows planted below.
    Exec(QStringLiteral("delete from doc_list_columns where doc_category_id in (1, 2, 55)"));
    Exec(QStringLiteral("insert into doc_categories (doc_category_id, caption) values (1, 'a'), (2, 'b'), (55, 'c') "
                        "on conflict do nothing"));
    // The caption Дата is to change for categories 1 and 55. Category 2 has the same field and
    // caption but must keep them, and doc_num of 55 shows that only the date column is touched.
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name) values "
                        "(1, 'doc_date', 'Дата'), (2, 'doc_date', 'Дата'), (55, 'doc_date', 'Дата'), (55, 'doc_num', '№')"));

    RunStep(&UpdateVersion20);

    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_category_id, field_name, column_name) from doc_list_columns "
                                    "where doc_category_id in (1, 2, 55) order by 1")),
              QStringLiteral("1|doc_date|Дата формирования,2|doc_date|Дата,55|doc_date|Дата формирования,55|doc_num|№"));
}

using UpdateVersion21Test = StepsFrom<20>;

// The condition is turned round compared with step 20: the document is now asked for when both
// holder and BIC are empty. The stored texts are compared first, then run on documents with
// different fillings.
TEST_F(UpdateVersion21Test, IdentityDocumentIsRequiredOnlyWithoutHolderAndBicAndOnlyOn80)
{
    RunStep(&UpdateVersion21);

    // No check of orders 38 and 38/1 asks for the identity document any more.
    for (int desc : {81, 82})
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where order_desc_id = %1 and SQL_ID like "
                                        "'REKV%'")
                             .arg(desc))
                      .toInt(),
                  0)
            << desc;
    // Holder and BIC are each tested for null and for an empty string, so both ways of leaving a
    // field empty count alike.
    EXPECT_EQ(storedSql(QStringLiteral("REKV_CHECK_1")),
              QStringLiteral("SELECT * from order36 where doc_id = %d and (((reestr_cod is null or reestr_cod = '') and "
                             "(reestr_bic is null or reestr_bic = '')) and  ((recv_name is null) or (recv_name = '')))"));
    EXPECT_EQ(storedSql(QStringLiteral("REKV_CHECK_4")),
              QStringLiteral("SELECT * from order36 where doc_id = %d and (((reestr_cod is null or reestr_cod = '') and "
                             "(reestr_bic is null or reestr_bic = '')) and  ((recv_date is null)))"));

    // Documents 1 and 2 leave everything empty, once as null and once as empty strings, and fail
    // all five checks. Document 4 lacks only its number and fails only REKV_CHECK_2. With a holder
    // or a BIC, as in 5 and 6, nothing more is asked. Document 7 has both and breaks the rule that
    // they exclude each other.
    const struct
    {
        int docId;
        const char* values; // reestr_cod, reestr_bic, recv_name, recv_num, recv_part, recv_date, recv_organ
        const char* failing;
    } cases[] = {
        {1, "null, null, null, null, null, null, null",
         "REKV_CHECK_1,REKV_CHECK_2,REKV_CHECK_3,REKV_CHECK_4,REKV_CHECK_5"},
        {2, "'', '', '', '', '', null, ''", "REKV_CHECK_1,REKV_CHECK_2,REKV_CHECK_3,REKV_CHECK_4,REKV_CHECK_5"},
        {3, "null, null, 'Паспорт', '123456', '45 01', '2001-02-03', 'ОВД'", ""},
        {4, "null, null, 'Паспорт', null, '45 01', '2001-02-03', 'ОВД'", "REKV_CHECK_2"},
        {5, "'REG0001', null, null, null, null, null, null", ""},       // the registry holder is given
        {6, "null, 'BIC0001', null, null, null, null, null", ""},       // the settlement BIC is given
        {7, "'REG0001', 'BIC0001', 'Паспорт', '1', '2', '2001-02-03', 'ОВД'", "o36_reestr"}, // both given
    };
    for (const auto& c : cases) {
        Exec(QStringLiteral("insert into order36 (doc_id, reestr_cod, reestr_bic, recv_name, recv_num, recv_part, recv_date, "
                            "recv_organ) values (%1, %2)")
                 .arg(c.docId)
                 .arg(QString::fromUtf8(c.values)));
        // The full list is compared, so another CH2 check linked to 80 that caught the document
        // would also make this fail.
        EXPECT_EQ(failingChecks(80, c.docId), QString::fromLatin1(c.failing)) << c.docId;
        // The same row is tested as descriptor 81, where no identity check may report it however
        // empty it is.
        EXPECT_EQ(failingChecks(81, c.docId).contains(QStringLiteral("REKV")), false) << c.docId;
    }
}

TEST_F(UpdateVersion21Test, RegistryHolderChecksTreatEmptyAndNullAlikeAndOrders38GetTheirPage)
{
    // The page 36_2 is planted for all three descriptors: 80 has to keep it, while 81 and 82 get
    // 38_2 at the same page number. The history page of 82 must stay as it is.
    Exec(QStringLiteral("delete from order_views where order_desc_id in (80, 81, 82)"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (80, '36_2', 1), "
                        "(81, '36_2', 1), (82, '36_2', 1), (82, 'history', 2)"));

    RunStep(&UpdateVersion21);

    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, editor_uid, page_number) from order_views where "
                                    "order_desc_id in (80, 81, 82) order by 1")),
              QStringLiteral("80|36_2|1,81|38_2|1,82|38_2|1,82|history|2"));
    const QString description =
        QStringLiteral("Поля 'Реестродержатель/Депозитарий' и 'BIC места расчетов' не могут быть заполнены одновременно");
    // The rule is the same for both tables and only the table name differs. The id is formed from
    // the number after "order": order35 gives o35_reestr and order36 gives o36_reestr.
    for (const char* table : {"order35", "order36"}) {
        const QString id = QStringLiteral("o%1_reestr").arg(QLatin1String(table).mid(5));
        // Only %1 is filled by arg; %d is no place marker for it and stays in the text, as it does
        // in the stored query. The description is joined on afterwards.
        EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('#', SQL_str, Description) from SQLs where SQL_ID = '%1'").arg(id))
                      .toString(),
                  QStringLiteral("select doc_id from %1 where doc_id=%d and not (REESTR_COD = '' or REESTR_COD is null) and "
                                 "not (REESTR_BIC = '' or REESTR_BIC is null)#")
                          .arg(QLatin1String(table))
                      + description)
            << id.toStdString();
    }
    // Exactly one link is expected: none would leave the rule unused for 80, and two would mean it
    // was added twice.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where order_desc_id = 80 and SQL_ID = 'o36_reestr' "
                                    "and SQL_TYPE = 'CH2' and NUM = 0"))
                  .toInt(),
              1);
}

using UpdateVersion22Test = StepsFrom<21>;

TEST_F(UpdateVersion22Test, Order37NeedsHolderOrBicAndTheArchiveRightExists)
{
    // The pages of 79 are replaced by two known ones. The step must exchange 35_2 for 37_2 at
    // number 1 and leave regform at 0.
    Exec(QStringLiteral("delete from order_views where order_desc_id = 79"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (79, 'regform', 0), "
                        "(79, '35_2', 1)"));

    RunStep(&UpdateVersion22);

    // This rule is the counterpart of the reestr checks: it returns the document when both fields
    // are empty, not when both are filled. The last # again stands for a SEC_ID that is empty but
    // not null.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('#', SQL_str, Description, SEC_ID) from SQLs where SQL_ID = 'o35_nreestr'"))
                  .toString(),
              QStringLiteral("select doc_id from order35 where doc_id=%d and (REESTR_COD = '' or REESTR_COD is null) and "
                             "(REESTR_BIC = '' or REESTR_BIC is null)#Поля 'Реестродержатель/Депозитарий' и 'BIC места "
                             "расчетов' не могут быть пустыми одновременно#"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where order_desc_id = 79 and SQL_ID = 'o35_nreestr' "
                                    "and SQL_TYPE = 'CH2' and NUM = 0"))
                  .toInt(),
              1);
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 79 order by page_number")),
              QStringLiteral("regform:0,37_2:1"));
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', permission_short_name, permission_descr) from s_permissions where "
                                    "permission_id = 'CUTDB'"))
                  .toString(),
              QStringLiteral("Архивировать данные|Разрешение на перенос неиспользуемых документов в архивную базу данных"));

    // Null and the empty string are tried together and mixed, as in document 3, and each time
    // count as empty. One filled field, the holder in 4 or the BIC in 5, is enough to pass.
    const struct
    {
        int docId;
        const char* values; // reestr_cod, reestr_bic
        bool fails;
    } cases[] = {
        {1, "null, null", true}, {2, "'', ''", true}, {3, "'', null", true}, {4, "'REG', null", false}, {5, "null, 'BIC'", false},
    };
    for (const auto& c : cases) {
        Exec(QStringLiteral("insert into order35 (doc_id, reestr_cod, reestr_bic) values (%1, %2)")
                 .arg(c.docId)
                 .arg(QLatin1String(c.values)));
        // Looks only for this one id, so the outcome of other checks linked to 79 does not matter.
        EXPECT_EQ(failingChecks(79, c.docId).contains(QStringLiteral("o35_nreestr")), c.fails) << c.docId;
    }
}

using UpdateVersion24Test = StepsFrom<23>;

TEST_F(UpdateVersion24Test, StoresTheRoubleRequisitesAndTheCurrencyCheckOfOrder07)
{
    // Plants both ids in case they are missing; after the step neither may still have the text
    // 'old'.
    ensureSql(QStringLiteral("chbpstrur"));
    ensureSql(QStringLiteral("o07_chk3"));

    RunStep(&UpdateVersion24);

    EXPECT_EQ(storedVersion(), QStringLiteral("24"));
    // The query takes only requisites whose prop_curr is R and sorts by all eight columns, which
    // gives the rows a fixed order.
    EXPECT_EQ(storedSql(QStringLiteral("chbpstrur")),
              QStringLiteral("select pr.bank_name, pr.bank_city, pr.bank_bic, pr.bank_corr, pr.inn, pr.pay_name, pr.pay_accoun, "
                             "pr.addition from o07_payment_req as pr where pr.doc_id=%d and pr.prop_curr='R' order by "
                             "1,2,3,4,5,6,7,8"));
    // Returns a row, and so reports the document, when a requisite has prop_curr D while change in
    // the order is something other than C.
    EXPECT_EQ(storedSql(QStringLiteral("o07_chk3")),
              QStringLiteral("select o.change, o07.* from order07 AS o LEFT JOIN o07_payment_req AS o07 ON o07.doc_id = "
                             "o.doc_id where o07.doc_id = %d and o07.prop_curr = 'D' and o.change <> 'C'"));
    // Both texts run on the tables they name.
    for (const char* id : {"chbpstrur", "o07_chk3"})
        EXPECT_NO_THROW(Column(storedSql(QLatin1String(id)).replace(QStringLiteral("%d"), QStringLiteral("1")))) << id;
}

} // namespace
