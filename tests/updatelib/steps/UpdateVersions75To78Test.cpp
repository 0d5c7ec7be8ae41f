// Versions 75 to 78: the copy texts of format 5, the bank requisites of owner
// lists and transit counterparties, order 40 format 3, DELIVEREDKVB, and the
// indexes and keys that version 78 adds outside a transaction.
#include "ChainStepTest.h"

#include <QSqlError>
#include <QSqlQuery>

// Checks four steps that change tables already holding data: what becomes of old rows, what a
// repeated run does and what a failed run leaves behind. A test seeds rows in the layout of the
// version before, calls RunStep and reads the outcome from the data and the PostgreSQL catalog.
// Step 77 has the most cases, since it converts two bank tables, adjusts an id counter and
// registers an order format. Steps 76 and 77 must keep the earlier version when they fail, whereas
// step 78 goes on past objects it cannot create, so its tests expect success with a partial
// result.
extern "C" void UpdateVersion74();
extern "C" void UpdateVersion75();
extern "C" void UpdateVersion76();
extern "C" void UpdateVersion77();
extern "C" void UpdateVersion78();

namespace {

using UpdateVersion75Test = ChainStepTest<74>;
using UpdateVersion76Test = ChainStepTest<75>;
using UpdateVersion77Test = ChainStepTest<76>;
using UpdateVersion78Test = ChainStepTest<77>;

TEST_F(UpdateVersion75Test, CopyTextsNameTheColumnsTheyFill)
{
    RunStep(&UpdateVersion75);
    EXPECT_EQ(storedVersion(), QStringLiteral("75"));
    const QString copy35 = text(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'copy35_5'"));
    const QString copy36 = text(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'copy36_5'"));
    EXPECT_TRUE(copy35.startsWith(QStringLiteral("insert into %s (DOC_ID, REESTR_COD, OPER_NUM,"))) << copy35.toStdString();
    // The copy35 text ends in a blank and the copy36 text does not; both ends are compared
    // exactly. The %s and %d must still be there, as they are filled in when the text is used.
    EXPECT_TRUE(copy35.endsWith(QStringLiteral("client_acc from %s where DOC_ID=%d "))) << copy35.toStdString();
    EXPECT_TRUE(copy36.startsWith(QStringLiteral("insert into %s (DOC_ID, DEP_ACC_C, DEPONENT_C,"))) << copy36.toStdString();
    EXPECT_TRUE(copy36.endsWith(QStringLiteral("client_acc from %s where DOC_ID=%d"))) << copy36.toStdString();
}

TEST_F(UpdateVersion75Test, CopyOfOrder36FillsTheNamedColumnsWhateverTheirOrder)
{
    RunStep(&UpdateVersion75);
    // A body whose columns stand in another order than the text's list.
    Exec(QStringLiteral("create table order36_copy as select * from order36 where false"));
    // Dropping and adding the column again moves client_bic behind client_acc. An insert that
    // relied on position would now put values under the wrong columns; one that names its columns
    // is not affected.
    Exec(QStringLiteral("alter table order36_copy drop column client_bic"));
    Exec(QStringLiteral("alter table order36_copy add column client_bic varchar(11)"));
    Exec(QStringLiteral("insert into order36 (doc_id, client_name, client_bic, client_acc) values (501, 'Клиент', '044525225', "
                        "'40817810')"));
    QString sql = text(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'copy36_5'"));
    sql.replace(QLatin1String("insert into %s"), QLatin1String("insert into order36_copy"))
        .replace(QLatin1String("%d as DOC_ID"), QLatin1String("502 as DOC_ID"))
        .replace(QLatin1String("from %s"), QLatin1String("from order36"))
        .replace(QLatin1String("DOC_ID=%d"), QLatin1String("DOC_ID=501"));
    Exec(sql);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', doc_id, client_name, client_bic, client_acc) from order36_copy")),
              QStringLiteral("502|Клиент|044525225|40817810"));
}

TEST_F(UpdateVersion76Test, QuantityBecomesVariableTextAndRequestsTakeTheInstrumentTypeName)
{
    Exec(QStringLiteral("insert into ol_tempDBF (ol_tempDBF_id, OwnerID) values (1, 'A1')"));
    RunStep(&UpdateVersion76);
    EXPECT_EQ(storedVersion(), QStringLiteral("76"));
    EXPECT_EQ(count(QStringLiteral("ol_tempDBF")), 0);
    // sec_type_name is looked up in every table of the schema, so a third table receiving it would
    // lengthen the list. quantity keeps the length 34 that step 73 gave it and changes from fixed
    // to variable text.
    EXPECT_EQ(Column(QStringLiteral("select table_name || '.' || column_name || ' ' || data_type || '(' || character_maximum_length "
                                    "|| ')' from information_schema.columns where table_schema = current_schema() and "
                                    "((table_name = 'ol_tempdbf' and column_name = 'quantity') or column_name = 'sec_type_name') "
                                    "order by 1")),
              QStringLiteral("ol_tempdbf.quantity character varying(34),pg_insttodeliver.sec_type_name character varying(80),"
                             "pg_reqforstatement.sec_type_name character varying(80)"));
}

TEST_F(UpdateVersion76Test, WithoutTheQuantityColumnTheStepFails)
{
    Exec(QStringLiteral("alter table ol_tempDBF drop column QUANTITY"));
    EXPECT_THROW(RunStep(&UpdateVersion76), std::exception);
    EXPECT_EQ(storedVersion(), QStringLiteral("75"));
    // pg_InstToDeliver has nothing to do with the dropped column, so its missing sec_type_name
    // shows that the step's other work is absent as well.
    EXPECT_FALSE(hasColumn(QStringLiteral("pg_InstToDeliver"), QStringLiteral("sec_type_name")));
}

// Expected in both rd_bank_prop and ol_tempDBF after step 77. The names are in lower case, as the
// catalog keeps unquoted ones.
const QStringList kRequisites = {
    QStringLiteral("currency_c"), QStringLiteral("ow_acc_n1"),  QStringLiteral("ow_acc_n2"),  QStringLiteral("ow_addr1"),
    QStringLiteral("ow_addr2"),   QStringLiteral("owner_inn"),  QStringLiteral("owner_iin"),  QStringLiteral("ow_acc"),
    QStringLiteral("ow_swift"),   QStringLiteral("ow_bn_n1"),   QStringLiteral("ow_bn_n2"),   QStringLiteral("ow_bn_a1"),
    QStringLiteral("ow_bn_a2"),   QStringLiteral("ow_b_swift"), QStringLiteral("ow_b_bic"),   QStringLiteral("bank_acc_c"),
    QStringLiteral("md_bn_n1"),   QStringLiteral("md_bn_n2"),   QStringLiteral("md_bn_a1"),   QStringLiteral("md_bn_a2"),
    QStringLiteral("md_b_swift"), QStringLiteral("md_b_bic"),   QStringLiteral("add_info"),
};

TEST_F(UpdateVersion77Test, OwnerListTablesGetThePaymentRequisites)
{
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id) values (1)"));
    Exec(QStringLiteral("insert into rd_bank_prop (bank_prop_id, owner_list_id, proper_cod, bank_name) values (7, 1, 'R1', 'Банк')"));
    RunStep(&UpdateVersion77);
    EXPECT_EQ(storedVersion(), QStringLiteral("77"));
    for (const QString& column : kRequisites) {
        EXPECT_TRUE(hasColumn(QStringLiteral("rd_bank_prop"), column)) << column.toStdString();
        EXPECT_TRUE(hasColumn(QStringLiteral("ol_tempDBF"), column)) << column.toStdString();
    }
    EXPECT_FALSE(hasColumn(QStringLiteral("rd_bank_prop"), QStringLiteral("proper_cod")));
    // The stored 'R1' has to come out as 'R' in bank_prop_type, which is there after the step
    // while proper_cod is gone; the bank name must be kept.
    EXPECT_EQ(text(QStringLiteral("select bank_prop_type || '|' || bank_name from rd_bank_prop where bank_prop_id = 7")),
              QStringLiteral("R|Банк"));
    EXPECT_TRUE(hasColumn(QStringLiteral("ol_order62"), QStringLiteral("currency_code")));
    EXPECT_TRUE(hasColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("currency_code")));
}

TEST_F(UpdateVersion77Test, ImportTableIsTestedOnItsOwnForTheRequisites)
{
    // Bank details that already have the requisites do not keep them from
    // the import table.
    Exec(QStringLiteral("alter table rd_bank_prop add column currency_c varchar(3)"));
    RunStep(&UpdateVersion77);
    for (const QString& column : kRequisites)
        EXPECT_TRUE(hasColumn(QStringLiteral("ol_tempDBF"), column)) << column.toStdString();
    EXPECT_EQ(text(QStringLiteral("select data_type || '(' || character_maximum_length || ')' from information_schema.columns where "
                                  "table_schema = current_schema() and table_name = 'ol_tempdbf' and column_name = 'ow_acc'")),
              QStringLiteral("character varying(34)"));
}

TEST_F(UpdateVersion77Test, TransitRequisitesBecomeThoseOfAPersonOfKindDO)
{
    // Row 1 has counterparty 12 and must become person 12. Row 2 has none and must become person
    // 0, not null: concat_ws drops nulls, so a null would read '2|DO' instead of '2|0|DO'.
    Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_code, proper_cod, prop_curr, trzt_contragent_id) values "
                        "(1, 'P1', 'R', 'R', 12), (2, 'P2', 'R', 'R', null)"));
    RunStep(&UpdateVersion77);
    EXPECT_FALSE(hasColumn(QStringLiteral("bank_props"), QStringLiteral("trzt_contragent_id")));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', bank_prop_id, person_id, person_type) from bank_props order by 1")),
              QStringLiteral("1|12|DO,2|0|DO"));
    // The key is compared by name as well as by column, because the step has to replace
    // bank_props$PrimaryKey with pk_bank_props.
    EXPECT_EQ(Column(QStringLiteral("select conname || ' ' || pg_get_constraintdef(oid) from pg_constraint where conrelid = "
                                    "'bank_props'::regclass and contype = 'p'")),
              QStringLiteral("pk_bank_props PRIMARY KEY (bank_prop_id)"));
    EXPECT_EQ(count(QStringLiteral("pg_indexes where schemaname = current_schema() and indexname = 'xak_bp_person'")), 1);
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_schema = current_schema() and "
                                  "table_name = 'bank_props' and column_name = 'prop_curr'")),
              QStringLiteral("'R'::character varying"));
    // prop_curr is left out here, so the row has to get its 'R' from the column default.
    Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_code, proper_cod, person_id, person_type) values (3, 'P3', "
                        "'R', 5, 'DO')"));
    EXPECT_EQ(text(QStringLiteral("select prop_curr from bank_props where person_code = 'P3'")), QStringLiteral("R"));
}

TEST_F(UpdateVersion77Test, CounterBelowTheHighestIdIsRaised)
{
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id) values (1)"));
    // The highest id in rd_bank_prop is 40 and in bank_props 1, while the counter is set to 3
    // below. Reaching 40 means that the step looks beyond bank_props; a counter of 3 would lag
    // behind ids already in use.
    Exec(QStringLiteral("insert into rd_bank_prop (bank_prop_id, owner_list_id) values (40, 1)"));
    Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_code, proper_cod, prop_curr, trzt_contragent_id) values "
                        "(1, 'P1', 'R', 'R', 25)"));
    // A row for this counter may already be there, and deleting it first lets the insert set a
    // known value.
    Exec(QStringLiteral("delete from s_counters where counter_id = 'bank_prop_id'"));
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value) values ('bank_prop_id', current_date, 3)"));
    RunStep(&UpdateVersion77);
    EXPECT_EQ(text(QStringLiteral("select counter_value from s_counters where counter_id = 'bank_prop_id'")), QStringLiteral("40"));
}

TEST_F(UpdateVersion77Test, CounterAboveTheHighestIdIsKept)
{
    Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_code, proper_cod, prop_curr, trzt_contragent_id) values "
                        "(1, 'P1', 'R', 'R', 25)"));
    Exec(QStringLiteral("delete from s_counters where counter_id = 'bank_prop_id'"));
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value) values ('bank_prop_id', current_date, 90)"));
    RunStep(&UpdateVersion77);
    // The highest id seeded is 1, yet 90 stays: the step may raise the counter but must not pull
    // it back to the ids in use.
    EXPECT_EQ(text(QStringLiteral("select counter_value from s_counters where counter_id = 'bank_prop_id'")), QStringLiteral("90"));
}

TEST_F(UpdateVersion77Test, OrderFortyFormatThreeIsRegisteredWithItsTenChecks)
{
    RunStep(&UpdateVersion77);
    // This is an inner join, so a descriptor without its template yields no row and fails the
    // comparison.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.body_table, od.print_form_id, od.isactive, "
                                  "t.xml_template_name, t.xml_template_version, t.xml_version) from order_descriptors od join "
                                  "xml_templates t on t.xml_template_id = od.xml_template_id where od.order_desc_id = 156")),
              QStringLiteral("40|order40|65|Y|IF444_40|2|2"));
    // The expected order has SEC_LIST before SECURITY_C. Plain byte order of the capitals would
    // turn them round, since 'U' comes before the underscore, so the list relies on how the
    // database sorts this column.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, required, length, caption) from order_checks where "
                                    "order_desc_id = 156 and variant = '8' order by field_name")),
              QStringLiteral("DEPO_ACC_C|Y|0|Номер счета депо,DPARAM|Y|0|По дате проведения операции в реестре,"
                             "END_DATE|Y|0|Отчетный период по,FULL|Y|0|Способ выдачи отчета,ON_FINISH|Y|0|На конец "
                             "операционного дня,PERIOD|Y|0|Периодичность,QUANTITY|Y|0|Количество,REP_FORM|Y|0|Вид запроса,"
                             "SEC_LIST|Y|0|Перечень бумаг,SECURITY_C|Y|0|Код ценной бумаги"));
    EXPECT_EQ(text(QStringLiteral("select description || '|' || version from o_rep_forms where rep_form = '8' and order_type = '40'")),
              QStringLiteral("подтверждение наличия кол-ва ц.б. на счете депо|1"));
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 156 and editor_uid = '40_1'")), 0);
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 156 and print_form_id = 65")), 1);
    EXPECT_TRUE(hasColumn(QStringLiteral("order40"), QStringLiteral("quantity")));
    EXPECT_TRUE(hasColumn(QStringLiteral("o_rep_forms"), QStringLiteral("order_desc_id")));
}

TEST_F(UpdateVersion77Test, DeliveredStatusAndTemplatesAreWritten)
{
    // Stale text in an existing row shows that the step rewrites the template. A step that only
    // added missing templates would leave 'старый' there and fail the check on how the text
    // begins.
    Exec(QStringLiteral("update xml_templates set xml_template = 'старый' where xml_template_name = 'AF090' and "
                        "xml_template_version = 3"));
    RunStep(&UpdateVersion77);
    EXPECT_EQ(text(QStringLiteral("select description || '|' || filtered from doc_status where doc_status = 'DELIVEREDKVB'")),
              QStringLiteral("Доставлено в КВБ|1"));
    EXPECT_EQ(Column(QStringLiteral("select doc_type from doc_type2status where doc_status = 'DELIVEREDKVB' order by 1")),
              QStringLiteral("ORDER,TRANZIT"));
    EXPECT_TRUE(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'AF090' and "
                                    "xml_template_version = 3"))
                    .startsWith(QStringLiteral("<AF090><#depo_acc_c>")));
    // Name and version are compared as a pair, so another version of AA001 does not count towards
    // the 2.
    EXPECT_EQ(count(QStringLiteral("xml_templates where (xml_template_name, xml_template_version) in (('AA001', 3), ('AA006', 1))")),
              2);
}

TEST_F(UpdateVersion77Test, ARepeatedRunLeavesTheSameRows)
{
    Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_code, proper_cod, prop_curr, trzt_contragent_id) values "
                        "(1, 'P1', 'R', 'R', 12)"));
    RunStep(&UpdateVersion77);
    const auto tables = {"bank_props", "rd_bank_prop", "order_descriptors", "order_views", "SQL_descriptors", "order_checks",
                         "xml_templates", "o_rep_forms", "doc_status", "doc_type2status", "s_counters"};
    const QString first = dump(tables);
    // The first run removed trzt_contragent_id, so this one has to do without the column it
    // converted, and person 12 must come through unchanged.
    RunStep(&UpdateVersion77);
    EXPECT_EQ(dump(tables), first);
}

TEST_F(UpdateVersion77Test, WithoutTheConvertedKeyTheStepFailsAndRollsBack)
{
    // The step fails when this key is missing. PostgreSQL folds the unquoted name, so
    // bank_props$primarykey is the constraint that gets dropped.
    Exec(QStringLiteral("alter table bank_props drop constraint bank_props$PrimaryKey"));
    EXPECT_THROW(RunStep(&UpdateVersion77), std::exception);
    EXPECT_EQ(storedVersion(), QStringLiteral("76"));
    // Both tables are looked at, as either could keep a change if the work were not undone as a
    // whole.
    EXPECT_TRUE(hasColumn(QStringLiteral("bank_props"), QStringLiteral("trzt_contragent_id")));
    EXPECT_FALSE(hasColumn(QStringLiteral("rd_bank_prop"), QStringLiteral("currency_c")));
}

TEST_F(UpdateVersion78Test, DocumentKeysReferenceTheStatusCodes)
{
    // 'NO_SUCH' breaks the key that is about to be made. PostgreSQL checks existing rows when it
    // adds a foreign key unless the key is declared NOT VALID, which is why that mark is part of
    // the expected definition.
    Exec(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values ('ORDER', 'NO_SUCH', 'WORK')"));
    RunStep(&UpdateVersion78);
    EXPECT_EQ(storedVersion(), QStringLiteral("78"));
    EXPECT_EQ(Column(QStringLiteral("select conname || ' ' || pg_get_constraintdef(oid) from pg_constraint where conrelid = "
                                    "'documents'::regclass and contype = 'f' order by 1")),
              QStringLiteral("documents$doc_statusdocuments FOREIGN KEY (doc_status) REFERENCES doc_status(doc_status) NOT VALID,"
                             "documents$keep_statusdocuments FOREIGN KEY (keep_status) REFERENCES doc_keep_status(keep_status) "
                             "NOT VALID"));
    // The rows there stay; a new row must name a known status.
    EXPECT_EQ(count(QStringLiteral("documents where doc_status = 'NO_SUCH'")), 1);
    Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('EDIT', 'Редактируется') on conflict do nothing"));
    Exec(QStringLiteral("insert into doc_keep_status (keep_status, description) values ('WORK', 'В работе') on conflict do nothing"));
    // The status is written as 'edit' while the code is 'EDIT', so the key has to match without
    // regard to case.
    Exec(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values ('ORDER', 'edit', 'WORK')"));
    // A query of its own lets the refusal be examined by its code. WORK is a known keep status, so
    // doc_status is what gets refused: 23503 is PostgreSQL's foreign key violation.
    QSqlQuery refused(db());
    EXPECT_FALSE(refused.exec(QStringLiteral("insert into documents (doc_type, doc_status, keep_status) values ('ORDER', "
                                             "'NO_SUCH', 'WORK')")));
    EXPECT_EQ(refused.lastError().nativeErrorCode(), QStringLiteral("23503"));
    EXPECT_EQ(count(QStringLiteral("pg_indexes where schemaname = current_schema() and indexname in ('idx_ol_sec_balances', "
                                   "'idx_ol_tax_exempts')")),
              2);
}

TEST_F(UpdateVersion78Test, SucceedsWhenTheIndexesAndKeysAreThereOrCannotBeMade)
{
    // With indexes of the same names in place, a plain create index would fail, so the step must
    // get past them.
    Exec(QStringLiteral("create index idx_ol_sec_balances on ol_sec_balances (ol_shareholder_id)"));
    Exec(QStringLiteral("create index idx_ol_tax_exempts on ol_tax_exempts (ol_shareholder_id)"));
    // A foreign key needs a primary or unique key on the column it refers to. Without it the
    // keep_status key cannot be made, and only the doc_status key is expected below; the step
    // still has to store version 78.
    Exec(QStringLiteral("alter table doc_keep_status drop constraint pk_doc_keep_status"));
    RunStep(&UpdateVersion78);
    EXPECT_EQ(storedVersion(), QStringLiteral("78"));
    EXPECT_EQ(Column(QStringLiteral("select conname from pg_constraint where conrelid = 'documents'::regclass and contype = 'f'")),
              QStringLiteral("documents$doc_statusdocuments"));
    // Now the doc_status key is there as well, so the second run meets an object that the first
    // one made.
    RunStep(&UpdateVersion78);
    EXPECT_EQ(storedVersion(), QStringLiteral("78"));
}

} // namespace
