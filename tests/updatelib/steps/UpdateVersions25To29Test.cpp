// Versions 25 to 29: the exchange and transit trees, received document kinds,
// the dealer's redemption reports, the second account-order formats.
#include "ChainStepTest.h"

// The steps have C linkage, take nothing and return nothing, so a test hands their address to
// RunStep and judges the outcome by the database or by an exception. C linkage keeps parameter
// types out of the symbol name, so a declaration here that no longer matches the library's
// definition may still link.
extern "C" void UpdateVersion25();
extern "C" void UpdateVersion26();
extern "C" void UpdateVersion27();
extern "C" void UpdateVersion28();
extern "C" void UpdateVersion29();

namespace {

// Version is the version the database stands at before the step under test, so step 25 is tested
// on ChainAt<24>. The base depends on the template parameter, and its members are found here by
// their bare names only through the using declaration.
template <int Version>
class ChainAt : public ChainStepTest<Version>
{
protected:
    using ChainStepTest<Version>::Column;

    QString categoryTree() const
    {
        return Column(QStringLiteral("select concat_ws('|', c.doc_category_id, c.parent_category_id, c.caption, c.sort_order, "
                                     "c.doc_type) from doc_categories c order by c.doc_category_id"));
    }
};

using UpdateVersion25Test = ChainAt<24>;

// Works with a column that is already there and holds wrong values, so a step that filled only
// empty columns, or failed on an existing one, would show up.
TEST_F(UpdateVersion25Test, ExecutionPeriodsAreCopiedAlsoWhenTheColumnsExist)
{
    // The column may or may not exist at version 24; "if not exists" makes both cases the same.
    // The -1 is then a value the step has to overwrite, not a null it could fill.
    Exec(QStringLiteral("alter table order_codes add column if not exists hde_def_period int"));
    Exec(QStringLiteral("update order_codes set hde_def_period = -1"));
    // Keeps the order types known before the step, so that the comparison below leaves out any
    // code the step itself might add.
    Exec(QStringLiteral("create table codes_before as select order_type_id from order_codes"));
    RunStep(&UpdateVersion25);
    // Without at least one earlier code the next count would be 0 whatever the step did.
    EXPECT_GT(Scalar(QStringLiteral("select count(*) from codes_before")).toInt(), 0);
    // "is distinct from" also compares nulls: a null period with a null copy counts as equal, and
    // a null copy of period 5 counts as a difference, where <> would yield null and lose the row.
    // The query fails outright if the step left no hde_max_period column.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_codes where order_type_id in (select order_type_id from "
                                    "codes_before) and (hde_def_period is distinct from period or hde_max_period is "
                                    "distinct from period)"))
                  .toInt(),
              0);
    EXPECT_EQ(storedVersion(), QStringLiteral("25"));
}

TEST_F(UpdateVersion25Test, BuildsTheExchangeAndTransitTrees)
{
    RunStep(&UpdateVersion25);
    // concat_ws leaves nulls out together with their separator, so a root category has four parts
    // (34, caption, 0, ORDER) and a child has five, the second being its parent, as 51 in the row
    // of category 52.
    const struct
    {
        int id;
        const char* row;
    } cases[] = {
        {34, "34|Документооборот с КВБ|0|ORDER"},
        {50, "50|Документооборот с участниками ЭДО КВБ|20|TRANZIT"},
        {52, "52|51|Генеральные соглашения|40|TRANZIT"},
        {56, "56|51|Просроченные|70|TRANZIT"},
        {67, "67|65|Входящие документы|130|TRANZIT"},
        {69, "69|50|Архив|150|TRANZIT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', doc_category_id, parent_category_id, caption, sort_order, doc_type) "
                                        "from doc_categories where doc_category_id = %1")
                             .arg(c.id))
                      .toString(),
                  QString::fromUtf8(c.row));
    // The expected order puts CONTRAGENT_CODE before description and RECIPIENT_DELIV_TIME last,
    // which needs a linguistic collation in the test database. Under the C collation both
    // upper-case names would come first.
    EXPECT_EQ(Column(QStringLiteral("select field_name from doc_list_columns where doc_category_id = 54 order by 1")),
              QStringLiteral("CONTRAGENT_CODE,description,doc_date,doc_num,order_name,order_type_id,RECIPIENT_DELIV_TIME"));
    // current_date stands as text inside the stored query, so it is worked out each time the list
    // is read and not fixed on the day of the update.
    const QString overdue = Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = 56")).toString();
    EXPECT_TRUE(overdue.contains(QStringLiteral("tda.AGREED = 'N' and t.MAX_DELIVERY_TIME < current_date"))) << overdue.toStdString();
    // The stored queries run as they are.
    for (int id : {34, 50, 54, 56, 66})
        Exec(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(id)).toString());
    // Categories added later without an id take fresh ones.
    Exec(QStringLiteral("insert into doc_categories (caption) values ('Новая')"));
    // 69 is the highest id looked up above. Rows inserted with explicit ids do not move a
    // PostgreSQL sequence on, so a step that writes fixed ids has to see to it that the next
    // generated one lies beyond them.
    EXPECT_GT(Scalar(QStringLiteral("select doc_category_id from doc_categories where caption = 'Новая'")).toInt(), 69);
}

TEST_F(UpdateVersion25Test, ChecksOfExpiryAndReportForm)
{
    RunStep(&UpdateVersion25);
    EXPECT_EQ(Scalar(QStringLiteral("select DESCRIPTION from SQLs where SQL_ID = 'expiry_date'")).toString(),
              QStringLiteral("Установленный период исполнения превышает максимально допустимый"));
    // Counts the links that break the rule and not the links themselves, so the test does not
    // depend on how many descriptors of types 40 and 41 the database holds. A link breaks it by
    // any one of the three: order type, statement type CH2 or number 5.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sql_descriptors sd join order_descriptors od on od.order_desc_id = "
                                    "sd.order_desc_id where sd.sql_id = '40s_repfrm' and (od.order_type_id not in ('40', '41') "
                                    "or sd.sql_type <> 'CH2' or sd.num <> 5)"))
                  .toInt(),
              0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQLs where SQL_ID = '40s_period'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select file_name_template from file_types where file_type = 'EXTFILEP'")).toString(),
              QStringLiteral(":c::dd::m::n:.zip"));
}

TEST_F(UpdateVersion25Test, ChangeLogKeepsItsTexts)
{
    // The two rows differ in p5: the first has null there and a text in p1, the second already has
    // a value of its own.
    Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id, p1, p5) values (1, 1, 'SIGN', 'подпись', null), "
                        "(2, 1, 'EDIT', 'правка', '7')"));
    RunStep(&UpdateVersion25);
    // The null p5 of the first row would have been skipped and left "SIGN" alone, so
    // "SIGN|подпись" shows that the text of p1 arrived in p5. The second row keeps its 7, and its
    // p1 text does not replace it.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', event_id, p5) from s_change_log order by doc_id")),
              QStringLiteral("SIGN|подпись,EDIT|7"));
    // An unlimited column has a null length here, which toInt turns into 0, so 255 demands a
    // declared limit.
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where table_name = "
                                    "'s_change_log' and column_name = 'p5'"))
                  .toInt(),
              255);
}

using UpdateVersion26Test = ChainAt<25>;

TEST_F(UpdateVersion26Test, ReceivedKindsGetTheirCategoryOnceWithArchive)
{
    // A category of that caption from before, with a child, is replaced.
    const int parent = Scalar(QStringLiteral("select doc_category_id from doc_categories where parent_category_id is null and "
                                             "caption = 'Документооборот с КВБ'"))
                           .toInt();
    Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption) values (%1, 'Информационные письма')").arg(parent));
    Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption) select doc_category_id, 'Старый' from "
                        "doc_categories where caption = 'Информационные письма'"));

    RunStep(&UpdateVersion26);

    // Exactly one is left: the category inserted above is gone and the step's own stands in its
    // place. The next check finds the old child by its caption, as it must not survive its parent.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_categories where caption = 'Информационные письма'")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_categories where caption = 'Старый'")).toInt(), 0);
    EXPECT_EQ(Column(QStringLiteral("select a.caption || '|' || a.sort_order from doc_categories a join doc_categories p on "
                                    "p.doc_category_id = a.parent_category_id where p.caption = 'Уведомления из реестров'")),
              QStringLiteral("Архив|0"));
    // The columns are read from the archive child and not from the category of the document kind
    // itself: the list column leads to its category a, and a to the parent p that carries the
    // caption.
    EXPECT_EQ(Column(QStringLiteral("select l.field_name from doc_list_columns l join doc_categories a on a.doc_category_id = "
                                    "l.doc_category_id join doc_categories p on p.doc_category_id = a.parent_category_id "
                                    "where p.caption = 'Запросы на списки владельцев' order by 1")),
              QStringLiteral("doc_date,doc_num,doc_status_desc,keep_status_desc"));
    EXPECT_EQ(Column(QStringLiteral("select doc_status from doc_type2status where doc_type = 'UVED' order by 1")),
              QStringLiteral("PRCSD,RCVD"));
    EXPECT_EQ(Scalar(QStringLiteral("select caption from s_counters where counter_id = 'OWNER_REQ_NUM'")).toString(),
              QStringLiteral("Нумератор запросов списков владельцев"));
    const QString exchange = Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = 34")).toString();
    // The comparison is by text, so the order of the three kinds and the spaces between them
    // count. Running the query afterwards shows that PostgreSQL accepts it as a whole.
    EXPECT_TRUE(exchange.contains(QStringLiteral("'INFOLET', 'OWNREQ', 'UVED'"))) << exchange.toStdString();
    Exec(exchange);
}

TEST_F(UpdateVersion26Test, CentralBankTreeIsRebuiltInTheCaptionModel)
{
    // An old tree of that caption, as the caption model holds it.
    Exec(QStringLiteral("insert into doc_categories (caption) values ('Документооборот с ЦБ РФ')"));
    Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption) select doc_category_id, 'Архив' from "
                        "doc_categories where caption = 'Документооборот с ЦБ РФ'"));
    RunStep(&UpdateVersion26);
    // The caption condition widens the search beyond ids 80 to 82: had the old root stayed under
    // its former id, it would appear as a fourth row.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_category_id, parent_category_id, caption) from doc_categories "
                                    "where doc_category_id in (80, 81, 82) or caption = 'Документооборот с ЦБ РФ' order by 1")),
              QStringLiteral("80|Документооборот с ЦБ РФ,81|80|Отчет о погашении / выплате купона,82|80|Архив"));
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', order_type_id, isactive, print_form_id) from order_descriptors "
                                    "where order_desc_id = 100"))
                  .toString(),
              QStringLiteral("5CBROTCH|Y|30"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_codes where order_type_id = 'REDEMPT'")).toInt(), 0);
}

TEST_F(UpdateVersion26Test, SecondAccountOrderFormats)
{
    RunStep(&UpdateVersion26);
    // Each second format keeps the order type and body table of its kind, and the print forms run
    // on from 31 to 34 with the descriptor ids 96 to 99.
    const struct
    {
        int desc;
        const char* row;
    } cases[] = {
        {96, "01|order01|31"}, {97, "03|order03|32"}, {98, "05|order05|33"}, {99, "90|order90|34"}};
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', order_type_id, body_table, print_form_id) from order_descriptors "
                                        "where order_desc_id = %1")
                             .arg(c.desc))
                      .toString(),
                  QString::fromLatin1(c.row));
    EXPECT_EQ(Scalar(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'AF005' and "
                                    "xml_template_version = 2"))
                  .toString(),
              QStringLiteral("<AF005><#person_c><#change></AF005><#TEMPLATE name=ANKETS>"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sql_descriptors where sql_id in ('order03_cpy2', 'order05_cpy2')")).toInt(), 0);
}

using UpdateVersion28Test = ChainAt<27>;

TEST_F(UpdateVersion28Test, ClientTypesAreReplacedAndSecuritiesActive)
{
    // The type 99 is not in the expected list, so it tells a replaced table from one that was
    // merely added to.
    Exec(QStringLiteral("insert into client_types values ('99', 'Старый тип')"));
    RunStep(&UpdateVersion28);
    EXPECT_EQ(Column(QStringLiteral("select client_type from client_types order by 1")),
              QStringLiteral("00,01,02,03,05,06,07,08,09"));
    EXPECT_EQ(Scalar(QStringLiteral("select description from client_types where client_type = '08'")).toString(),
              QStringLiteral("Доверительные управляющие"));
    // PostgreSQL gives a default as expression text, which may carry a cast after the literal, as
    // in 'Y'::bpchar. The first three characters are the quoted letter alone.
    EXPECT_EQ(Scalar(QStringLiteral("select column_default from information_schema.columns where table_name = 'securities' "
                                    "and column_name = 'isactive'"))
                  .toString()
                  .left(3),
              QStringLiteral("'Y'"));
}

using UpdateVersion29Test = ChainAt<28>;

TEST_F(UpdateVersion29Test, DealerReportAndOrders30And31InTheCaptionModel)
{
    RunStep(&UpdateVersion29);
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', order_type_id, body_table, isactive) from order_descriptors where "
                                    "order_desc_id = 101"))
                  .toString(),
              QStringLiteral("4DLOTCH|rd_payments|Y"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 101 order by page_number")),
              QStringLiteral("trz_stnd,rd_RedemptRep"));
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = 82 order by 1")),
              QStringLiteral("Date,OnlyMy,Status"));
    EXPECT_EQ(Scalar(QStringLiteral("select DESCRIPTION from SQLs where SQL_ID = '4DL_StRegNum'")).toString(),
              QStringLiteral("Поле Гос. рег. номер выпуска обязательно для заполнения"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where order_desc_id = 101 and sql_id = '4DL_stRegNum'")).toInt(), 1);
    EXPECT_EQ(Column(QStringLiteral("select order_type_id from order_descriptors where order_desc_id in (112, 113) order by 1")),
              QStringLiteral("30,31"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_checks where order_desc_id in (112, 113) and field_name = 'BASE_ON'")).toInt(), 0);
    // The insert itself is the check: it needs rd_owners to exist with these four columns once the
    // step has run.
    Exec(QStringLiteral("insert into rd_owners (tranzit_doc_id, payment_id, owner_id, owner_name) values (1, 1, 1, 'Владелец')"));
}

TEST_F(UpdateVersion29Test, FailureLeavesTheVersionBefore)
{
    // The step needs this table, so dropping it makes the step fail.
    Exec(QStringLiteral("drop table transforms"));
    EXPECT_ANY_THROW(RunStep(&UpdateVersion29));
    EXPECT_EQ(storedVersion(), QStringLiteral("28"));
    // rd_payments is the body table that a successful step leaves for descriptor 101. PostgreSQL
    // undoes "create table" with its transaction, so after the failure no trace of it may remain
    // beside the old version number.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_tables where tablename = 'rd_payments'")).toInt(), 0);
}

} // namespace
