// Version 102 and its minor versions: the trade-repository module.
#include "ChainStepTest.h"

// Runs the version 102 database step and its minor steps on a real schema, then reads tables,
// views and the PostgreSQL catalogs back as text to compare with expected strings. Tests either
// run one step directly or use runThrough to reach a chosen minor version. Several then rebuild an
// older pilot layout by hand before running the next step, so the order of staging and stepping
// matters. Others run a step twice, or over rows a user has changed, to show what a rerun keeps
// and what it replaces.
extern "C" void UpdateVersion102();
extern "C" void UpdateVersion102_1();
extern "C" void UpdateVersion102_2();
extern "C" void UpdateVersion102_3();
extern "C" void UpdateVersion102_4();
extern "C" void UpdateVersion102_5();
extern "C" void UpdateVersion102_6();
extern "C" void UpdateVersion102_7();

namespace {

// The template argument 101 sets the starting point: the step under test is the first one of 102,
// and the failure test below finds 101.2 as the stored version when that step does not complete.
class UpdateVersion102Test : public ChainStepTest<101>
{
protected:
    // Runs the steps from 102 up to and including the given minor. runThrough(0) runs just 102,
    // and runThrough(2) runs 102, 102.1 and 102.2. The argument must lie between 0 and 7, the
    // bounds of the array.
    void runThrough(int lastMinor)
    {
        // The position in the array is the minor version number, so the entries must stay in this
        // order and a new minor step goes at the end.
        void (*const steps[])() = {&UpdateVersion102,   &UpdateVersion102_1, &UpdateVersion102_2, &UpdateVersion102_3,
                                   &UpdateVersion102_4, &UpdateVersion102_5, &UpdateVersion102_6, &UpdateVersion102_7};
        for (int i = 0; i <= lastMinor; ++i)
            RunStep(steps[i]);
    }

    // Gives one text for the rows of the listed tables, so that two states can be compared as a
    // whole. The rerun test relies on it: a table left out of this list is not compared there.
    QString repozitDump() const
    {
        return dump({"order_codes", "order_descriptors", "doc_versions", "rpt_rel_od", "order_views", "xml_templates",
                     "doc_types", "xml_schemas", "s_counters", "rpz_allow_action", "file_types", "doc_status",
                     "doc_type2status", "partad_dicts", "dd_rel_types", "doc_list_columns", "display_values", "control"});
    }

    // Lists the codes of one dictionary in sorted order, limited to schema type REPOZIT and
    // version 1.0. Expected strings must therefore be in sorted order too, with commas between the
    // codes.
    QString dictionary(const char* id) const
    {
        return Column(QStringLiteral("select kvb_code from partad_dicts where partad_dict_id = '%1' and schema_type = "
                                     "'REPOZIT' and version = '1.0' order by kvb_code")
                          .arg(QLatin1String(id)));
    }
};

// Folds what is registered for a descriptor across five tables into one string per case, so a
// wrong or missing link shows up as a changed field between the bars.
TEST_F(UpdateVersion102Test, RegistersEveryRepositoryMessageWithItsVersionTemplateAndPage)
{
    RunStep(&UpdateVersion102);
    EXPECT_EQ(storedVersion(), QStringLiteral("102"));
    struct Case {
        int desc;
        const char* expected; // type|body|version|template|template text|print form|page 0
    };
    // An empty field means the value is null or empty. In the 358 row nothing follows the last bar
    // because the descriptor has no view on page 0. In the 379 row, 90||| means there is no
    // template, hence neither name nor text, and <no row> means no print form is linked to that
    // document version.
    const Case cases[] = {
        {355, "RF002|rpz_ma_reg_request|66|MA_REG_REQUEST|doc_unloader|91|rpz_Anket_RF002"},
        {358, "RF0031|rpz_repo_request|69|REPO_REG_REQUEST|doc_unloader|91|"},
        {365, "RF006|rpz_clt_ma_trade_status_advice|76|CLT_MA_TRADE_STATUS_ADVICE|doc_unloader|91|rpz_Anket_RF006"},
        {368, "RS004||79|STATUS_ADVICE|doc_unloader|91|"},
        {369, "RS011||80|TRADE_DIFFERENCE_REPORT||91|"},
        {381, "RS007||95|REPO_MOD_REQUEST|doc_unloader|91|"},
        {379, "RPZTANKT|repozit_ankets|90|||<no row>|rpz_Anket_RF002"},
    };
    for (const Case& c : cases) {
        // concat_ws skips nulls, so the nullable parts are wrapped in coalesce; without it a
        // missing value would shift the later fields to the left. The left join keeps descriptors
        // that have no template. string_agg would show a print form registered twice as 91,91, and
        // min picks one editor where page 0 has several.
        const QString row = text(QStringLiteral(
            "select concat_ws('|', od.order_type_id, coalesce(od.body_table, ''), dv.doc_version_id, coalesce(t.xml_template_name, ''), "
            "coalesce(t.xml_template, ''), coalesce((select string_agg(r.print_form_id::text, ',') from rpt_rel_od r where "
            "r.order_desc_id = od.order_desc_id and r.doc_version_id = dv.doc_version_id), '<no row>'), coalesce((select "
            "min(v.editor_uid) from order_views v where v.order_desc_id = od.order_desc_id and v.page_number = 0), '')) from "
            "order_descriptors od join doc_versions dv on dv.order_desc_id = od.order_desc_id and dv.xml_schema_id = 14 left "
            "join xml_templates t on t.xml_template_id = od.xml_template_id where od.order_desc_id = %1")
                                    .arg(c.desc));
        EXPECT_EQ(row, QString::fromUtf8(c.expected)) << c.desc;
    }
    // Descriptor 379 has four editors on page 0, of which the min in the query above shows just
    // the first, so the full set is checked here. Sorting by editor within a page keeps the text
    // stable.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 379 "
                                    "order by page_number, editor_uid")),
              QStringLiteral("rpz_Anket_RF002:0,rpz_Anket_RF003:0,rpz_Anket_RF004:0,rpz_Anket_RF010:0,rpz_docs:1,history:2"));
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = 'RS012'")),
              QStringLiteral("Уведомление о нахождении анкеты «ожидание»"));
    // An order type does not identify a descriptor: RS007 is shared by six of them, and 381 in the
    // cases above is one.
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_type_id = 'RS007'")), 6);
}

// Seeds descriptor 355 before the step runs, with values the step would not choose itself, to tell
// an update of one column from a rewrite of the whole row.
TEST_F(UpdateVersion102Test, AnExistingDescriptorKeepsItsColumnsButGetsTheBodyTable)
{
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('RF002', 'старое') on conflict do nothing"));
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, editor_version, "
                        "isactive) values (355, 'RF002', 'old_body', 7, 3, 'N')"));
    RunStep(&UpdateVersion102);
    // Of the seeded values, old_body is replaced by rpz_ma_reg_request, while 7, 3 and N come
    // through unchanged. The order name entered beforehand is kept as well.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', body_table, template_id, editor_version, isactive) from "
                                  "order_descriptors where order_desc_id = 355")),
              QStringLiteral("rpz_ma_reg_request|7|3|N"));
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = 'RF002'")), QStringLiteral("старое"));
}

TEST_F(UpdateVersion102Test, CreatesTheRepositoryTablesViewsAndFunction)
{
    // The upsert sets the code to KVB123 whether or not the row already exists, so the result
    // expected from f_get_own_code does not depend on what the earlier steps stored.
    Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'OWN_CODE', 'KVB123') on conflict "
                        "(systemid, varname) do update set varvalue = 'KVB123'"));
    RunStep(&UpdateVersion102);
    // The lookup is limited to the current schema, so a table of the same name in another schema
    // cannot satisfy it. The table name is added to the message because the loop shares one
    // assertion.
    for (const char* table :
         {"rpz_allow_action", "repozit_docs", "rpz_persons", "rpz_declaration_dtls", "rpz_prices", "rpz_baseassetinbasket",
          "rpz_change_rates", "rpz_settlements", "rpz_settlement_amounts", "rpz_deals", "rpz_clearinfogroups", "rpz_margins",
          "rpz_clear_off_market_deals", "rpz_clear_info_off_markets", "rpz_clear_off_market_agrees", "rpz_payments",
          "rpz_liability_party_money", "rpz_liability_party_baseasset", "rpz_ma_reg_request", "rpz_repo_request",
          "rpz_swapcurrency_request", "rpz_clt_ma_trade_status_advice", "rpz_ma_trade_statement_request",
          "rpz_clear_off_market", "rpz_contract_info_list", "rpz_status_advice", "repozit_ankets", "rpz_clients"})
        EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_schema = current_schema() and table_name = '%1'")
                            .arg(QLatin1String(table))),
                  1)
            << table;
    EXPECT_FALSE(hasColumn(QStringLiteral("repozit_docs"), QStringLiteral("ref_msg_action")));
    EXPECT_FALSE(hasColumn(QStringLiteral("rpz_clients"), QStringLiteral("rpztr_code_action")));
    EXPECT_EQ(text(QStringLiteral("select f_get_own_code()")), QStringLiteral("KVB123"));
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'documents' and column_name = 'doc_num'")),
              QStringLiteral("35"));
    // Reads the primary key columns from the catalog, sorted by name, so this checks which columns
    // form the key and not their position in it. The dictionary id has to be among them, because
    // one code may occur in two dictionaries, as DISA does.
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid and "
                                    "a.attnum = any(i.indkey) where i.indrelid = 'partad_dicts'::regclass and i.indisprimary "
                                    "order by a.attname")),
              QStringLiteral("kvb_code,partad_dict_id,schema_type,version"));
    EXPECT_EQ(count(QStringLiteral("v_repozit_dicts where dict_id = 'action_et'")), 9);
}

TEST_F(UpdateVersion102Test, WritesTheCategoriesWithTheirColumns)
{
    RunStep(&UpdateVersion102);
    // Children are found through the caption of their parent and sorted by sort_order, so the
    // expected text fixes both their order and their document types. The first child is of type
    // RPZTANKT, the other four of type REPOZIT.
    EXPECT_EQ(Column(QStringLiteral("select c.caption || ':' || c.sort_order || ':' || c.doc_type from doc_categories c join "
                                    "doc_categories p on p.doc_category_id = c.parent_category_id where p.caption = "
                                    "'Документооборот с Репозитарием' order by c.sort_order")),
              QStringLiteral("Сведения в реестре договоров:10:RPZTANKT,Документы в Репозитарий:20:REPOZIT,"
                             "Сообщения Репозитария:30:REPOZIT,Выписки:40:REPOZIT,Архив:50:REPOZIT"));
    EXPECT_EQ(Column(QStringLiteral("select l.field_name || ':' || l.column_name || ':' || l.orderby from doc_list_columns l "
                                    "join doc_categories c on c.doc_category_id = l.doc_category_id where c.caption = "
                                    "'Документооборот с Репозитарием' order by l.orderby")),
              QStringLiteral("doc_date:Дата регистрации:0,doc_num:№ документа:10,doc_status_desc:Состояние документа:20,"
                             "order_type_id:Тип документа:30,order_name:Название типа документа:40,msgAction:Назначение:50"));
}

// Stages a category tree with the older caption Анкеты and with the archive one level too deep,
// below Выписки instead of directly below the root.
TEST_F(UpdateVersion102Test, APilotRegistryIsRenamedAndAMisplacedArchiveGoes)
{
    Exec(QStringLiteral("insert into doc_categories (caption, sort_order, doc_type) values ('Документооборот с Репозитарием', 60, "
                        "'REPOZIT')"));
    // The id is assigned by the database, so it is read back and used both to attach the children
    // and to check the parent of the archive later.
    const QString root = Scalar(QStringLiteral("select doc_category_id from doc_categories where caption = "
                                               "'Документооборот с Репозитарием'"))
                             .toString();
    // QString::arg replaces every occurrence of %1, so the one call fills the parent of both rows.
    Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption) values (%1, 'Анкеты'), (%1, 'Выписки')")
             .arg(root));
    Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption) select doc_category_id, 'Архив' from "
                        "doc_categories where caption = 'Выписки'"));
    RunStep(&UpdateVersion102);
    // The old caption must be gone and the new one present exactly once, which rules out a second
    // category being created beside the old one.
    EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Анкеты'")), 0);
    EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Сведения в реестре договоров'")), 1);
    EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Архив' and parent_category_id = %1").arg(root)), 1);
    EXPECT_EQ(count(QStringLiteral("doc_categories a join doc_categories p on p.doc_category_id = a.parent_category_id where "
                                   "a.caption = 'Архив' and p.caption = 'Выписки'")),
              0);
}

// Puts two children with the same caption under one root, so a lookup by caption path has two
// matches and the step must stop instead of choosing one.
TEST_F(UpdateVersion102Test, TwoCategoriesOfOneCaptionFailTheStepAndNothingStays)
{
    Exec(QStringLiteral("insert into doc_categories (caption, sort_order) values ('Документооборот с Репозитарием', 60)"));
    Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption) select doc_category_id, 'Выписки' from "
                        "doc_categories where caption = 'Документооборот с Репозитарием'"));
    Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption) select doc_category_id, 'Выписки' from "
                        "doc_categories where caption = 'Документооборот с Репозитарием'"));
    EXPECT_EQ(failureOf(&UpdateVersion102),
              QStringLiteral("Найдено несколько категорий \"Документооборот с Репозитарием/Выписки\"."));
    // The step must fail as a unit: the version stays at 101.2, and neither the new table nor
    // descriptor 355 may remain from work done before the error.
    EXPECT_EQ(storedVersion(), QStringLiteral("101.2"));
    EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_schema = current_schema() and table_name = "
                                   "'repozit_docs'")),
              0);
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 355")), 0);
}

TEST_F(UpdateVersion102Test, AUserAttorneyCodeStaysAndTheDefaultComesOtherwise)
{
    RunStep(&UpdateVersion102);
    EXPECT_EQ(text(QStringLiteral("select varvalue from control where varname = 'ATTORNEY_CODE'")),
              QStringLiteral("GP26544173SL"));
    // Replaces the default with a user's own value and runs the step again. The step may fill in
    // the code where it is missing but must not overwrite one that is there.
    Exec(QStringLiteral("update control set varvalue = 'MYCODE' where varname = 'ATTORNEY_CODE'"));
    RunStep(&UpdateVersion102);
    EXPECT_EQ(text(QStringLiteral("select varvalue from control where varname = 'ATTORNEY_CODE'")), QStringLiteral("MYCODE"));
}

TEST_F(UpdateVersion102Test, AccountsAreMarkedAndEntrustorSchemesReplaced)
{
    // Two older schemes are seeded so that the check can tell replacement from addition:
    // afterwards PRAT must be the sole entry for this field.
    Exec(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) values ('persons', "
                        "'entrustor_scheme', 'TRST', 'x'), ('persons', 'entrustor_scheme', 'OPRT', 'y')"));
    RunStep(&UpdateVersion102);
    EXPECT_EQ(Column(QStringLiteral("select field_value || ':' || display_value from display_values where field_name = "
                                    "'entrustor_scheme'")),
              QStringLiteral("PRAT:Доверитель/Поверенный"));
    EXPECT_TRUE(hasColumn(QStringLiteral("accounts"), QStringLiteral("managing_attorney")));
    EXPECT_TRUE(hasColumn(QStringLiteral("persons"), QStringLiteral("entrustor_scheme")));
    // "is distinct from" also counts rows where the mark is null, which a plain <> would pass
    // over, so existing accounts must really have been set to N.
    EXPECT_EQ(count(QStringLiteral("accounts where managing_attorney is distinct from 'N'")), 0);
}

// Takes a dump after the first run and expects the same text after the second, so inserts in the
// step must not add duplicates or change rows when repeated.
TEST_F(UpdateVersion102Test, ASecondRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion102);
    const QString first = repozitDump();
    RunStep(&UpdateVersion102);
    EXPECT_EQ(repozitDump(), first);
}

TEST_F(UpdateVersion102Test, DictionariesAreRewrittenWithTheirOwnEntries)
{
    RunStep(&UpdateVersion102);
    EXPECT_EQ(dictionary("dealStatus_et"), QStringLiteral("C,D,E,O,P,T"));
    // A stray code is added between the two steps. It is missing from the list expected after
    // 102.1, which shows that the dictionary is cleared and rewritten, not merely extended.
    Exec(QStringLiteral("insert into partad_dicts (partad_dict_id, kvb_code, display_value, version, schema_type) values "
                        "('dealStatus_et', 'OLD', 'старое', '1.0', 'REPOZIT')"));
    // DISA and NARR are codes of two dictionaries; each dictionary has its own.
    EXPECT_EQ(count(QStringLiteral("partad_dicts where kvb_code = 'DISA' and schema_type = 'REPOZIT'")), 2);
    EXPECT_EQ(dictionary("rep_dfi_type_et"), QStringLiteral("ALLD,CMAR,MSAG,REPO,SWAP"));
    RunStep(&UpdateVersion102_1);
    // Compared with 102, this dictionary gains A, F and H, while the next one loses CMAR and MSAG,
    // so both additions and removals are covered.
    EXPECT_EQ(dictionary("dealStatus_et"), QStringLiteral("A,C,D,E,F,H,O,P,T"));
    EXPECT_EQ(dictionary("rep_dfi_type_et"), QStringLiteral("ALLD,REPO,SWAP"));
    EXPECT_EQ(storedVersion(), QStringLiteral("102.1"));
}

TEST_F(UpdateVersion102Test, AFreshModulePassesTheMinorVersionsWithTheirRegistrations)
{
    runThrough(7);
    EXPECT_EQ(storedVersion(), QStringLiteral("102.7"));
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'rpz_clearinfogroups' and column_name = "
                                  "'clearsettlmethod'")),
              QStringLiteral("2"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || body_table from order_descriptors where order_desc_id in "
                                    "(373, 380, 384) order by 1")),
              QStringLiteral("373:rpz_ma_reg_request,380:rpz_repo_request,384:rpz_clear_off_market"));
    // BETWEEN includes both ends, so descriptors 355 and 384 are in the range, and the count
    // covers history views placed on page 1 alone.
    EXPECT_EQ(count(QStringLiteral("order_views where editor_uid = 'history' and page_number = 1 and order_desc_id between 355 "
                                    "and 384")), 13);
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 374")),
              QStringLiteral("rpz_Report_RS012"));
    EXPECT_EQ(Column(QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema() "
                                    "and table_name = 'v_repozit_client' order by ordinal_position")),
              QStringLiteral("code,short_name"));
    // With no repository rows entered, the three counters must exist and start at 0.
    EXPECT_EQ(Column(QStringLiteral("select counter_id || ':' || counter_value from s_counters where counter_id like 'RPZ_COM%' "
                                    "order by 1")),
              QStringLiteral("RPZ_COM_AGREE_ID:0,RPZ_COM_DEAL_ID:0,RPZ_COM_INFO_ID:0"));
    EXPECT_FALSE(hasColumn(QStringLiteral("rpz_deals"), QStringLiteral("fixedRate")));
}

// Goes back to a layout with two rate columns in place of Rate, then checks how 102.2 merges them.
// The stop at 102.1 matters because the old columns must be in place before the merging step runs.
TEST_F(UpdateVersion102Test, PilotRatesBecomeOneRateColumn)
{
    runThrough(1);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9001, 'REPOZIT'), (9002, 'REPOZIT'), (9003, 'REPOZIT')"));
    Exec(QStringLiteral("alter table rpz_deals drop column Rate"));
    Exec(QStringLiteral("alter table rpz_deals add column fixedRate varchar(21), add column floatRate varchar(21)"));
    // The three rows cover both rates given, the floating rate alone, and neither.
    Exec(QStringLiteral("insert into rpz_deals (doc_id, fixedRate, floatRate) values (9001, '7,5', '3'), (9002, null, '4,25'), "
                        "(9003, null, null)"));
    RunStep(&UpdateVersion102_2);
    // The commas inside the rates look like the commas between rows; the text reads as 9001:7,5
    // then 9002:4,25 then 9003:<null>. For 9001 the fixed rate wins over the floating 3, for 9002
    // the floating rate is taken, and 9003 stays null. The coalesce is needed because joining a
    // null with || would make the whole row null.
    EXPECT_EQ(Column(QStringLiteral("select doc_id || ':' || coalesce(Rate, '<null>') from rpz_deals order by doc_id")),
              QStringLiteral("9001:7,5,9002:4,25,9003:<null>"));
    EXPECT_FALSE(hasColumn(QStringLiteral("rpz_deals"), QStringLiteral("fixedRate")));
    EXPECT_FALSE(hasColumn(QStringLiteral("rpz_deals"), QStringLiteral("floatRate")));
    EXPECT_TRUE(hasColumn(QStringLiteral("rpz_deals"), QStringLiteral("repo_term_type")));
}

TEST_F(UpdateVersion102Test, DecimalAmountsBecomeTextsWithAComma)
{
    runThrough(2);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9001, 'REPOZIT')"));
    Exec(QStringLiteral("insert into rpz_clear_off_market_deals (com_deal_id, doc_id) values (1, 9001)"));
    // Turns the two columns into decimals, as an older layout had them. "using null" sets the
    // content to null instead of converting it, which loses nothing here because the test row is
    // inserted afterwards.
    Exec(QStringLiteral("alter table rpz_clear_info_off_markets alter column total_amount type numeric(18, 2) using null, "
                        "alter column accum_amount type numeric(18, 2) using null"));
    Exec(QStringLiteral("insert into rpz_clear_info_off_markets (ciom_id, com_deal_id, doc_id, total_amount, accum_amount) "
                        "values (1, 1, 9001, 1234.50, null)"));
    RunStep(&UpdateVersion102_3);
    // The decimal 1234.50 must become 1234,50, keeping both decimal places and changing the point
    // to a comma, and a null amount must stay null instead of becoming an empty text.
    EXPECT_EQ(text(QStringLiteral("select total_amount || '|' || coalesce(accum_amount, '<null>') from rpz_clear_info_off_markets")),
              QStringLiteral("1234,50|<null>"));
    EXPECT_EQ(text(QStringLiteral("select data_type || character_maximum_length from information_schema.columns where "
                                  "table_schema = current_schema() and table_name = 'rpz_clear_info_off_markets' and "
                                  "column_name = 'total_amount'")),
              QStringLiteral("character varying32"));
}

// Rebuilds the pilot tables from the 102.3 layout, fills them with two documents of different
// shape and checks how 102.4 creates groups, moves agreements, sets counters and changes a status.
TEST_F(UpdateVersion102Test, PilotObligationsAreGroupedAndTheirCountersCarryOver)
{
    runThrough(3);
    // The pilot layout: no groups, agreements hung on obligation rows.
    Exec(QStringLiteral("alter table rpz_clear_info_off_markets drop constraint "
                        "fk_rpz_clear_info_off_markets_rpz_clear_off_market_deals"));
    Exec(QStringLiteral("drop index i_rpz_clear_info_off_markets_com_deal_id"));
    Exec(QStringLiteral("alter table rpz_clear_info_off_markets drop column com_deal_id"));
    Exec(QStringLiteral("drop table rpz_clear_off_market_agrees"));
    // PostgreSQL refuses a plain drop of a table while a foreign key still points to it, so the
    // reference from the obligations is removed before this.
    Exec(QStringLiteral("drop table rpz_clear_off_market_deals"));
    Exec(QStringLiteral("create table rpz_ciom_agrees (ciom_id integer, agree_id varchar(35))"));
    // Since version 78 a document names a known status and keep status.
    Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('RECEIVED', 'Получен'), ('EDIT', "
                        "'Редактируется') on conflict do nothing"));
    Exec(QStringLiteral("insert into doc_keep_status (keep_status, description) values ('WORK', 'В работе') on conflict do "
                        "nothing"));
    // Document 9003 is the control case: it has the same status as 9001 but another type, and it
    // gets no repository rows.
    Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_status) values (9001, 'REPOZIT', 'RECEIVED'), (9002, "
                        "'REPOZIT', 'EDIT'), (9003, 'ORDER', 'RECEIVED')"));
    Exec(QStringLiteral("insert into rpz_clear_off_market (doc_id, f_all_deals) values (9001, 'Y'), (9002, 'N')"));
    // Document 9001 has three obligations, entered out of order so that the lowest id is not the
    // first one inserted; document 9002 has one.
    Exec(QStringLiteral("insert into rpz_clear_info_off_markets (ciom_id, doc_id) values (5, 9001), (3, 9001), (8, 9001), "
                        "(20, 9002)"));
    Exec(QStringLiteral("insert into rpz_ciom_agrees values (5, 'A1'), (3, 'A2'), (20, 'B1'), (20, 'B2')"));
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system) values ('RPZ_CIOM_AGREE_ID', "
                        "now(), 17, 'Y'), ('RPZ_CLEAR_INFO_OFF_MARKET_ID', now(), 9, 'Y')"));
    RunStep(&UpdateVersion102_4);
    // The obligations of one document form one group, which takes their lowest id: 5, 3 and 8 give
    // group 3, and the single obligation 20 gives group 20.
    EXPECT_EQ(Column(QStringLiteral("select ciom_id || ':' || com_deal_id from rpz_clear_info_off_markets order by ciom_id")),
              QStringLiteral("3:3,5:3,8:3,20:20"));
    // "order by 1" sorts the joined text and not the number, which is why 20 comes before 3.
    EXPECT_EQ(Column(QStringLiteral("select com_deal_id || ':' || doc_id from rpz_clear_off_market_deals order by 1")),
              QStringLiteral("20:9002,3:9001"));
    EXPECT_EQ(Column(QStringLiteral("select com_agree_id || ':' || com_deal_id || ':' || agree_id from "
                                    "rpz_clear_off_market_agrees order by com_agree_id")),
              QStringLiteral("3:20:B1,4:20:B2"));
    EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_name = 'rpz_ciom_agrees'")), 0);
    // The column was added to a table that already had rows, so it can be made mandatory only
    // after each row has been given its group.
    EXPECT_EQ(text(QStringLiteral("select is_nullable from information_schema.columns where table_schema = current_schema() "
                                  "and table_name = 'rpz_clear_info_off_markets' and column_name = 'com_deal_id'")),
              QStringLiteral("NO"));
    // The values match the highest ids now in the tables: agreement 4, group 20 and obligation 20.
    // The obligation counter had stood at 9, below the existing id 20, and would have handed out
    // used ids.
    EXPECT_EQ(Column(QStringLiteral("select counter_id || ':' || counter_value from s_counters where counter_id like 'RPZ_CO%' "
                                    "order by 1")),
              QStringLiteral("RPZ_COM_AGREE_ID:4,RPZ_COM_DEAL_ID:20,RPZ_COM_INFO_ID:20"));
    // Just 9001 moves to RCVDSMPL. 9002 keeps EDIT because it was not in status RECEIVED, and 9003
    // keeps RECEIVED although its status matches, since it is not a repository document.
    EXPECT_EQ(Column(QStringLiteral("select doc_id || ':' || doc_status from documents where doc_id > 9000 order by doc_id")),
              QStringLiteral("9001:RCVDSMPL,9002:EDIT,9003:RECEIVED"));
}

TEST_F(UpdateVersion102Test, APilotAgreementCounterKeepsItsValueUntilTheRowsPassIt)
{
    runThrough(3);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9001, 'REPOZIT')"));
    Exec(QStringLiteral("insert into rpz_clear_off_market_deals (com_deal_id, doc_id) values (1, 9001)"));
    // generate_series creates agreements with ids 1 to 20, three past the old counter value of 17
    // entered next.
    Exec(QStringLiteral("insert into rpz_clear_off_market_agrees (com_agree_id, com_deal_id, doc_id, agree_id) select g, 1, "
                        "9001, 'A' || g from generate_series(1, 20) g"));
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system) values ('RPZ_CIOM_AGREE_ID', "
                        "now(), 17, 'Y')"));
    RunStep(&UpdateVersion102_4);
    // Three counters are asked for and two come back, so the one under the old name must be gone.
    // The new agreement counter is 20, the larger of 17 and the highest row id, and the obligation
    // counter is 0 because that table is empty.
    EXPECT_EQ(Column(QStringLiteral("select counter_id || ':' || counter_value from s_counters where counter_id in "
                                    "('RPZ_CIOM_AGREE_ID', 'RPZ_COM_AGREE_ID', 'RPZ_COM_INFO_ID') order by 1")),
              QStringLiteral("RPZ_COM_AGREE_ID:20,RPZ_COM_INFO_ID:0"));
}

TEST_F(UpdateVersion102Test, EveryRepositoryDocumentsViewGoesAndOneComesBack)
{
    runThrough(5);
    Exec(QStringLiteral("create schema other"));
    // Places a view of the same name in a second schema, so the test can tell whether the step
    // looks beyond the current one.
    Exec(QStringLiteral("create view other.v_repozit_docs as select 1 as x"));
    RunStep(&UpdateVersion102_6);
    // There is no schema filter here: one row must come back in total, and it must belong to the
    // current schema. A view left in the other schema would add a second value, false.
    EXPECT_EQ(Column(QStringLiteral("select table_schema = current_schema() from information_schema.views where table_name = "
                                    "'v_repozit_docs'")),
              QStringLiteral("true"));
    EXPECT_EQ(Column(QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema() "
                                    "and table_name = 'v_repozit_client' order by ordinal_position")),
              QStringLiteral("code,short_name"));
    // Without CASCADE, PostgreSQL drops a schema only when it is empty, so this cleanup also
    // depends on the step having removed the view from it.
    Exec(QStringLiteral("drop schema other"));
}

} // namespace
