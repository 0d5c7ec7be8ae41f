/*
 * Installs the owner list module on a database at version 47 and checks the tables, reference
 * rows, categories and views it leaves. Most tests prepare a starting state, call
 * InstallOwnerListModule once or twice, and read catalog and data back as text lines. The install
 * has to be repeatable, has to keep register tables that hold data, and may rebuild old ones that
 * are empty; createOldRegister and expectRegisterKept set up and judge those cases. The messages
 * of the install collect in protocol, which is not emptied between two runs unless a test does so.
 */
#include "QueryRows.h"
#include "steps/ChainStepTest.h"

#include "updatelib/OwnerListModule.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

namespace {

// A database the real chain has taken to version 47, the one the module is
// installed on (step 48): the statuses of document types, the order codes
// with their kind and periods, the category tables with the depository's
// root, the widened document number and the registration documents of
// persons are there.
class OwnerListModuleTest : public ChainStepTest<47>
{
protected:
    // Runs a text of statements separated by "go" lines on the update context.
    static void run(const QString& script) { ExecuteScript(script); }

    // A row comes back as one string with its cells joined by '|' and a null shown as <null>,
    // which is the form used in the expected values below.
    QStringList rows(const QString& sql) const { return rowsDirect(db(), sql); }

    // Columns, constraints, indexes and the rows the installation writes.
    QStringList dump() const
    {
        // Sorted by position within the table, so a column that is dropped and added again moves
        // to the end of its table and shows up as a difference, even if its type stays the same.
        QStringList d = rows(QStringLiteral(
            "select table_name, column_name, data_type, character_maximum_length, column_default "
            "from information_schema.columns where table_schema = 'public' order by table_name, ordinal_position"));
        // The full definition is read along with the name, so a foreign key that keeps its name
        // but points to another table counts as a change.
        d << rows(QStringLiteral("select conrelid::regclass::text, conname, pg_get_constraintdef(oid) from pg_constraint "
                                 "where connamespace = 'public'::regnamespace order by 1, 2"));
        // Categories come without their ids, so a second run may delete them and make them again
        // under other numbers and still compare equal.
        d << categories();
        d << rows(QStringLiteral("select indexname, indexdef from pg_indexes where schemaname = 'public' order by 1"));
        // These tables share no key column to sort by, so each row is sorted by its whole text.
        // All columns are compared here, ids included.
        for (const char* table : {"dual", "doc_types", "doc_status", "doc_type2status", "display_values",
                                  "terminal_reports", "order_codes", "order_descriptors", "order_views",
                                  "xml_templates", "rpt_templates"})
            d << rows(QStringLiteral("select * from %1 t order by t::text").arg(QString::fromLatin1(table)));
        d << rows(QStringLiteral("select * from corporate_types order by 1"));
        d << rows(QStringLiteral("select * from reg_dict_types order by 1"));
        d << rows(QStringLiteral("select * from xmlpath_rel_field order by 2, 3"));
        // A counter that ends higher after the second run is a difference too, even when no row
        // was added.
        d << rows(QStringLiteral("select counter_id, counter_value from s_counters order by 1"));
        return d;
    }

    // The order-62 register tables as they were before the list category:
    // the list hangs on the order, without register_list_category.
    // The ids of the depository's root (34, as the chain makes it) and of every
    // category under its corporate actions: where the module puts its own.
    static QString moduleCategoryIds()
    {
        // Returns the text of a subquery in parentheses, to be put after "in" by the caller, not
        // the ids themselves. The recursion starts at the corporate actions directly below 34 and
        // adds the children of what it has found until a step finds none; the root is joined on at
        // the end.
        return QStringLiteral(
            "(with recursive t(id) as (select doc_category_id from doc_categories where parent_category_id = 34"
            " and caption = 'Корпоративные действия' union all select c.doc_category_id from doc_categories c"
            " join t on c.parent_category_id = t.id) select id from t union all select 34)");
    }

    // Every category as "parent/caption|sort|kind|query|filters|columns", ids left out.
    QStringList categories() const
    {
        // The left join keeps categories without a parent, whose line then starts with '/'.
        // Filters and columns are gathered into one cell each in sorted order, so the order in
        // which they were inserted makes no difference, and a category without any shows <null>.
        return rows(QStringLiteral(
            "select coalesce(p.caption, '') || '/' || c.caption, c.sort_order, c.doc_type, c.sql_str,"
            " (select string_agg(f.filter_mnemonic, ',' order by f.filter_mnemonic) from doc_filters f"
            "  where f.doc_category = c.doc_category_id),"
            " (select string_agg(l.field_name || ':' || l.column_name || ':' || l.sort_column, ',' order by l.field_name)"
            "  from doc_list_columns l where l.doc_category_id = c.doc_category_id)"
            " from doc_categories c left join doc_categories p on p.doc_category_id = c.parent_category_id"
            " order by 1"));
    }

    void createOldRegister(bool withRows)
    {
        // The module's own scripts make these two tables, so just the register tables below have
        // the old form. ol_order62 must exist before ol_register_list, whose foreign key refers to
        // it.
        ExecuteIfNotExists(LoadScriptResource(QStringLiteral("ownerlist/ol_corp_actions.sql")));
        ExecuteIfNotExists(LoadScriptResource(QStringLiteral("ownerlist/ol_order62.sql")));
        // What makes this the old layout is that register_list_category is absent and that
        // fk_ol_reg_list_order points to ol_order62. ol_shareholders has just three columns and a
        // code of 35 characters, which later lets a test tell whether it was built anew.
        run(QStringLiteral(
            "create table ol_register_list (doc_id integer, ol_register_id integer primary key,"
            " constraint fk_ol_reg_list_order foreign key (doc_id) references ol_order62 (doc_id))\ngo\n"
            "create table ol_shareholders (ol_register_id integer references ol_register_list,"
            " ol_shareholder_id integer primary key, shareholder_code varchar(35))\ngo\n"));
        // Rows go in from parent to child, as the foreign keys demand. Document 7 is also needed
        // afterwards: once the module points the register's key to documents, a register with
        // doc_id 7 must find its row there.
        if (withRows)
            run(QStringLiteral("insert into documents (doc_id) values (7)\ngo\n"
                               "insert into ol_order62 (doc_id) values (7)\ngo\n"
                               "insert into ol_register_list (doc_id, ol_register_id) values (7, 1)\ngo\n"
                               "insert into ol_shareholders values (1, 10, 'OWNER-1')\ngo\n"));
    }

    // The end state is the same whichever layout the register had; oldLayout decides merely
    // whether the warning is expected. The rows must be those written by createOldRegister or
    // their equals: document 7, register 1, shareholder 10.
    void expectRegisterKept(bool oldLayout)
    {
        EXPECT_EQ(rows(QStringLiteral("select ol_register_id, doc_id from ol_register_list")),
                  QStringList{QStringLiteral("1|7")});
        EXPECT_EQ(rows(QStringLiteral("select ol_shareholder_id, shareholder_code from ol_shareholders")),
                  QStringList{QStringLiteral("10|OWNER-1")});
        // The column must exist in both cases: the old table gets it added while its rows stay.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from information_schema.columns where table_name = "
                                      "'ol_register_list' and column_name = 'register_list_category'")),
                  QStringList{QStringLiteral("1")});
        // The foreign key keeps its name but now refers to documents, so a register no longer has
        // to belong to an order.
        EXPECT_EQ(rows(QStringLiteral("select confrelid::regclass::text from pg_constraint where conname = "
                                      "'fk_ol_reg_list_order'")),
                  QStringList{QStringLiteral("documents")});
        // contains looks for a whole protocol entry, so the text must match to the last letter.
        // With oldLayout false the same line checks that the warning is absent.
        EXPECT_EQ(protocol.contains(QStringLiteral("[предупреждение] Таблицы списка владельцев содержат данные и "
                                                   "сохранены: ol_shareholders, ol_register_list")),
                  oldLayout);
    }
};

TEST_F(OwnerListModuleTest, SecondRunAddsNothing)
{
    // Taken before the install because the chain has already filled this table; the check below
    // looks at the difference.
    const int displayValues = count(QStringLiteral("display_values"));
    InstallOwnerListModule();
    // The first install is the reference. The second must find its own work in place and leave an
    // equal dump. The fixed values that follow are read after both runs, so they would also reveal
    // rows written twice.
    const QStringList first = dump();
    InstallOwnerListModule();
    EXPECT_EQ(dump(), first);

    EXPECT_EQ(rows(QStringLiteral("select count(*) from xmlpath_rel_field where order_desc_id = 146 "
                                  "and table_name = 'ol_shareholders'")),
              QStringList{QStringLiteral("58")});
    // The last part of the path, scheme_name, is stored with a prefix as bc_scheme_name, so the
    // field name cannot simply be derived from the path.
    EXPECT_EQ(rows(QStringLiteral("select field_name from xmlpath_rel_field where xml_path = "
                                  "'bank_prop_rub/cash_rub_dtls/bank_corr/scheme_name'")),
              QStringList{QStringLiteral("bc_scheme_name")});
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments. Lists with a single element do without them.
    EXPECT_EQ(rows(QStringLiteral("select * from reg_dict_types order by dict_order")),
              (QStringList{QStringLiteral("OWNL|Список владельцев ценных бумаг|1|Y"),
                           QStringLiteral("DEPL|Список депонентов|2|Y"), QStringLiteral("OTHR|Прочее|3|Y")}));
    EXPECT_EQ(rows(QStringLiteral("select * from corporate_types order by 1")),
              (QStringList{QStringLiteral("INTR|Выплата купонного дохода|Y"), QStringLiteral("OTHR|Прочее|Y")}));
    // Descriptor 146 is expected to be inactive and to have an XML template, while 200 and 201 are
    // active and have none. The template's own id is not compared, just whether there is one.
    EXPECT_EQ(rows(QStringLiteral("select order_desc_id, order_type_id, body_table, template_id, print_form_id, isactive,"
                                  " xml_template_id is not null from order_descriptors where order_desc_id in (146, 200, 201)"
                                  " order by 1")),
              (QStringList{QStringLiteral("146|62|ol_order62|-1|54|N|true"),
                           QStringLiteral("200|OLADVICE|ol_advice|-1|999|Y|false"),
                           QStringLiteral("201|CORPACT|ol_corp_actions|-1|999|Y|false")}));
    EXPECT_EQ(rows(QStringLiteral("select editor_uid, page_number from order_views where order_desc_id = 201 order by 2")).size(), 6);
    EXPECT_EQ(rows(QStringLiteral("select * from terminal_reports where report_form = 'AS062'")),
              QStringList{QStringLiteral("<null>|AS062")});
    // Nine new rows after two installs; a second run that wrote its rows again would give a
    // difference of 18.
    EXPECT_EQ(count(QStringLiteral("display_values")), displayValues + 9);
    EXPECT_EQ(rows(QStringLiteral("select doc_status from doc_type2status where doc_type = 'CORPACT' order by 1")).size(), 5);
    // The protocol still holds the entries of both runs, and the title has to come before anything
    // else the module reports.
    EXPECT_EQ(protocol.first(), QStringLiteral("Модуль \"Список владельцев\""));
    EXPECT_TRUE(protocol.contains(QStringLiteral("Обновление базы данных для 62 поручения")));
}

// Looks at the column types after the whole install, when the module's scripts and any later
// changes to the columns have run.
TEST_F(OwnerListModuleTest, ColumnsEndWithTheirFinalTypes)
{
    InstallOwnerListModule();
    struct Case {
        const char* table;
        const char* column;
        const char* type; // data_type|length
    };
    // Character columns show their length after the bar. Types without one, such as text and
    // integer, give <null> there.
    const Case cases[] = {
        {"rd_owner_list", "director_name", "character varying|254"},
        {"rd_owner_list", "name", "character varying|255"},
        {"rd_owner_list", "e_mail", "character varying|80"},
        {"rd_owner_list", "reg_index", "character varying|20"},
        {"rd_tax_exemption", "tax_exemption", "character varying|4"},
        {"rd_owner_account", "account_code", "character varying|20"},
        {"ol_shareholders", "shareholder_code", "character varying|20"},
        {"ol_shareholders", "ssn", "character varying|11"},
        {"ol_shareholders", "address", "text|<null>"},
        {"ol_shareholders", "change_quantity", "character varying|1"},
        {"ol_sec_balances", "total_quantity", "character varying|34"},
        {"ol_order62_rest", "total", "character varying|34"},
        {"ol_order62", "index", "character varying|20"},
        {"phones", "phone_num", "character varying|30"},
        {"person_reg_docs", "doc_place", "character varying|254"},
        {"ol_advice_fields", "order", "integer|<null>"},
    };
    // PostgreSQL stores names written without quotes in lower case, hence toLower on both. A
    // column that does not exist gives an empty list, so the test fails for a missing column as
    // well as for a wrong type.
    for (const Case& c : cases)
        EXPECT_EQ(rows(QStringLiteral("select data_type, character_maximum_length from information_schema.columns "
                                      "where table_name = '%1' and column_name = '%2'")
                           .arg(QString::fromLatin1(c.table).toLower(), QString::fromLatin1(c.column).toLower())),
                  QStringList{QString::fromLatin1(c.type)})
            << c.table << "." << c.column;
}

TEST_F(OwnerListModuleTest, FilledRegisterOfTheCurrentLayoutIsKept)
{
    InstallOwnerListModule();
    // The register goes straight onto document 7, with no row in ol_order62. That works because
    // the installed foreign key refers to documents.
    run(QStringLiteral("insert into documents (doc_id) values (7)\ngo\n"
                       "insert into ol_register_list (doc_id, ol_register_id) values (7, 1)\ngo\n"
                       "insert into ol_shareholders (ol_register_id, ol_shareholder_id, shareholder_code)"
                       " values (1, 10, 'OWNER-1')\ngo\n"));
    // Drops the messages of the first install, so that the absence of the warning is judged on the
    // second run alone.
    protocol.clear();
    InstallOwnerListModule();
    expectRegisterKept(false);
}

TEST_F(OwnerListModuleTest, FilledRegisterWithoutTheListCategoryIsKept)
{
    // With rows in the old tables the module may not drop them: it has to change them in place and
    // say so in the protocol.
    createOldRegister(true);
    InstallOwnerListModule();
    expectRegisterKept(true);
}

TEST_F(OwnerListModuleTest, EmptyOldRegisterTablesAreRebuilt)
{
    // The same old layout without rows. Nothing can be lost, so the module is free to drop the
    // tables and build them from its own scripts.
    createOldRegister(false);
    InstallOwnerListModule();
    // ol_shareholders was dropped and created anew: it has its full set of columns.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from information_schema.columns where table_name = "
                                  "'ol_shareholders' and column_name in ('payment_from_nominee', 'email')")),
              QStringList{QStringLiteral("2")});
}

// A probe that fails must not be taken for the answer "no such column", because that answer leads
// to dropping tables. The tables are empty on purpose: filled ones would be kept anyway, and the
// test would show nothing.
TEST_F(OwnerListModuleTest, FailingProbeStopsWithoutDroppingAnything)
{
    // Empty tables of the old layout: read as "no list category", they would be
    // dropped and built anew.
    createOldRegister(false);
    // The column probe reads the names of the table's columns through lower();
    // this one fails for the list's own key column, so the probe of
    // ol_register_list cannot answer.
    run(QStringLiteral("create function public.lower(name) returns text language plpgsql as $$ begin "
                       "if $1 = 'ol_register_id' then raise exception 'probe broken'; end if; "
                       "return pg_catalog.lower($1::text); end $$\ngo\n"));
    // PostgreSQL prefers a function declared for the exact type name over its own lower(text), so
    // the probe runs into the function above without the built-in one being replaced. The error
    // has to leave the install as an exception.
    EXPECT_THROW(InstallOwnerListModule(), Exception);
    run(QStringLiteral("drop function public.lower(name)\ngo\n"));
    // filter matches part of an entry, since the database's own message follows the bracket.
    // Exactly one entry means the failure is reported, and reported once.
    EXPECT_EQ(protocol.filter(QStringLiteral("[Ошибка] Ошибка при определении существования поля. (")).size(), 1)
        << protocol.join(QLatin1Char('\n')).toStdString();
    // Three is the column count of the old table as createOldRegister makes it; the module's own
    // table has more, so a rebuild would change the number.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from information_schema.columns where table_name = 'ol_shareholders'")),
              QStringList{QStringLiteral("3")});
    // The key still points to ol_order62, so the register table was neither rebuilt nor altered
    // before the stop.
    EXPECT_EQ(rows(QStringLiteral("select confrelid::regclass::text from pg_constraint where conname = "
                                  "'fk_ol_reg_list_order'")),
              QStringList{QStringLiteral("ol_order62")});
}

TEST_F(OwnerListModuleTest, FullNameBecomesNameAndNameShortName)
{
    // The module's script makes the table first, and full_name is then added by hand, which gives
    // a table with the two names side by side.
    ExecuteIfNotExists(LoadScriptResource(QStringLiteral("ownerlist/rd_owner_list.sql")));
    // Here name holds the short form and full_name the long one. After the install the short form
    // has to be in short_name and the long one in name, so the old name must be saved before
    // full_name takes its place.
    run(QStringLiteral("alter table rd_owner_list add full_name varchar(255)\ngo\n"
                       "insert into rd_owner_list (owner_list_id, name, full_name) values (1, 'ООО Ромашка', 'Общество с ограниченной ответственностью Ромашка')\ngo\n"));
    InstallOwnerListModule();
    EXPECT_EQ(rows(QStringLiteral("select short_name, name from rd_owner_list")),
              QStringList{QStringLiteral("ООО Ромашка|Общество с ограниченной ответственностью Ромашка")});
    // With its text moved, the column full_name itself has to be gone.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from information_schema.columns where table_name = "
                                  "'rd_owner_list' and column_name = 'full_name'")),
              QStringList{QStringLiteral("0")});
}

TEST_F(OwnerListModuleTest, RestChangeMarksSurviveAnotherRun)
{
    InstallOwnerListModule();
    // One row is marked 'Y' and the other has a null, which the table accepts here because it is
    // written out in the insert.
    run(QStringLiteral("insert into ol_corp_actions (corp_action_id) values (1)\ngo\n"
                       "insert into ol_corp_action_rests (corp_action_id, ol_carest_id, rest_change) values (1, 1, 'Y')\ngo\n"
                       "insert into ol_corp_action_rests (corp_action_id, ol_carest_id, rest_change) values (1, 2, null)\ngo\n"));
    // The second run has to fill in the null with 'N' and leave the 'Y' alone. An update without a
    // condition on null would turn both into 'N'.
    InstallOwnerListModule();
    EXPECT_EQ(rows(QStringLiteral("select ol_carest_id, rest_change from ol_corp_action_rests order by 1")),
              (QStringList{QStringLiteral("1|Y"), QStringLiteral("2|N")}));
}

TEST_F(OwnerListModuleTest, CorporateActionStatusFollowsTheDeadline)
{
    InstallOwnerListModule();
    struct Case {
        const char* name;
        const char* stored;
        int daysToFinish;
        const char* finishTime;
        const char* expected;
    };
    // The stored status is what the document row holds, the expected one what the views show. On
    // the finish day the hour decides: 00:00:00 has always been reached, and 23:59:59 lies ahead
    // until the last second of the day, so the result does not depend on when the test runs. On
    // other days the day decides, as the last case shows with its late hour. A finished action
    // keeps its status even three days after the deadline.
    const Case cases[] = {
        {"finished stays finished after the deadline", "OLFINISH", -3, "10:00:00", "OLFINISH"},
        {"before the finish day", "OLPROGRESS", 2, "10:00:00", "OLPROGRESS"},
        {"finish day, before the hour", "OLNEW", 0, "23:59:59", "OLDELAY"},
        {"finish day, after the hour", "OLNEW", 0, "00:00:00", "OLEXPIRE"},
        {"after the finish day", "OLPROGRESS", -1, "23:59:59", "OLEXPIRE"},
    };
    // Ids follow the order of the cases, starting at 1. The checks after the loop use document 2,
    // the case before the finish day, so moving the cases changes what they read.
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        // %1 serves as document id and as action id. The days are added to the server's own date:
        // -3 gives a finish day three days back, 0 today.
        run(QStringLiteral("insert into documents (doc_id, doc_type, doc_status, keep_status) values (%1, 'CORPACT', '%2', 'W')\ngo\n"
                           "insert into ol_corp_actions (doc_id, corp_action_id, finish_dat, tfinish_da, transf_pro, provision)"
                           " values (%1, %1, current_date + %3, '%4', 'Y', 'O')\ngo\n")
                .arg(id)
                .arg(QString::fromLatin1(c.stored))
                .arg(c.daysToFinish)
                .arg(QString::fromLatin1(c.finishTime)));
        EXPECT_EQ(rows(QStringLiteral("select doc_status from q_corp_acts where doc_id = %1").arg(id)),
                  QStringList{QString::fromLatin1(c.expected)})
            << c.name;
        // The second view must give the same status as the first for the same document.
        EXPECT_EQ(rows(QStringLiteral("select doc_status from q_docs_corp_acts where doc_id = %1").arg(id)),
                  QStringList{QString::fromLatin1(c.expected)})
            << c.name;
    }
    // Document 99 is of another type and has no corporate action, so there is no deadline to work
    // from.
    run(QStringLiteral("insert into documents (doc_id, doc_type, doc_status) values (99, 'ORDER', 'SENT')\ngo\n"));
    // The common view has to show the status worked out for document 2 and pass on the stored one
    // for 99.
    EXPECT_EQ(rows(QStringLiteral("select doc_status from q_corp_act_docs_status where doc_id in (2, 99) order by doc_id")),
              (QStringList{QStringLiteral("OLPROGRESS"), QStringLiteral("SENT")}));
    // Document 2 finishes in two days at 10:00:00. The date text is compared inside the database,
    // so the test needs no clock of its own and gets back just true. 'Y' is shown as Да and 'O' as
    // Не обязательно.
    EXPECT_EQ(rows(QStringLiteral("select transf_pro_desc, provision_desc, finish_date = to_char(current_date + 2, "
                                  "'DD.MM.YYYY') || ' 10:00:00' from q_corp_acts where doc_id = 2")),
              QStringList{QStringLiteral("Да|Не обязательно|true")});
}

TEST_F(OwnerListModuleTest, CategoriesOfTheModuleReplaceTheOldOnes)
{
    // The chain has the old requests for lists with their archive under the
    // root; the old orders for a list come beside them.
    run(QStringLiteral(
        "insert into doc_categories (doc_category_id, parent_category_id, caption, sql_str) values"
        " (9042, 34, 'Поручения депо на регистрацию списка', 'q'), (9043, 9042, 'Удаленные', 'q')\ngo\n"
        "insert into doc_list_columns (doc_category_id, field_name, column_name) values (9043, 'x', 'X')\ngo\n"));
    // The early steps left columns behind on categories they deleted; the
    // module leaves none.
    const QString orphanColumns = QStringLiteral("doc_list_columns where doc_category_id not in"
                                                 " (select doc_category_id from doc_categories)");
    // Counted before the install, because the number left by the early steps is not zero by rule;
    // what matters is that it stays the same.
    const int orphans = count(orphanColumns);
    InstallOwnerListModule();
    EXPECT_EQ(count(QStringLiteral("doc_categories where parent_category_id = 34 and caption in "
                                   "('Запросы на списки владельцев', 'Поручения депо на регистрацию списка')")),
              0);
    // Reads the paths of the root, the corporate actions and everything below them. The root has
    // no parent, so its line begins with '/'.
    const QStringList captions = columnDirect(db(), QStringLiteral(
        "select coalesce(p.caption, '') || '/' || c.caption from doc_categories c"
        " left join doc_categories p on p.doc_category_id = c.parent_category_id where c.doc_category_id in ") +
        moduleCategoryIds() + QStringLiteral(" order by 1"));
    // Nine categories and the root. The one named Удаленные belongs to the new orders; the old
    // 9043 of that name must have gone together with its parent 9042.
    EXPECT_EQ(captions, (QStringList{
                            QStringLiteral("/Документооборот с КВБ"),
                            QStringLiteral("Документооборот с КВБ/Корпоративные действия"),
                            QStringLiteral("Корпоративные действия/Архив"),
                            QStringLiteral("Корпоративные действия/Запросы на списки владельцев (старый формат)"),
                            QStringLiteral("Корпоративные действия/Извещения по выплате доходов"),
                            QStringLiteral("Корпоративные действия/Сбор списка владельцев ценных бумаг"),
                            QStringLiteral("Распоряжения на формирование списка/Удаленные"),
                            QStringLiteral("Сбор списка владельцев ценных бумаг/Отчеты КВБ"),
                            QStringLiteral("Сбор списка владельцев ценных бумаг/Распоряжения на формирование списка"),
                            QStringLiteral("Сбор списка владельцев ценных бумаг/Уведомления (запросы по корпоративным действиям)"),
                        }));
    // Category 9043 had a list column of its own. Had the module deleted the category and left the
    // column, the count would be one higher.
    EXPECT_EQ(count(orphanColumns), orphans);
    // The deleted orders show the columns of the working ones.
    EXPECT_EQ(rows(QStringLiteral(
                  "select l.field_name, l.column_name from doc_list_columns l join doc_categories c on"
                  " c.doc_category_id = l.doc_category_id join doc_categories p on p.doc_category_id = c.parent_category_id"
                  " where c.caption = 'Удаленные' and p.caption = 'Распоряжения на формирование списка'"
                  " order by l.field_name")),
              rows(QStringLiteral(
                  "select l.field_name, l.column_name from doc_list_columns l join doc_categories c on"
                  " c.doc_category_id = l.doc_category_id where c.caption = 'Распоряжения на формирование списка'"
                  " order by l.field_name")));
    // The heading a column shows and the field it sorts by are stored apart, so both are checked.
    EXPECT_EQ(rows(QStringLiteral("select column_name, sort_column from doc_list_columns l join doc_categories c on"
                                  " c.doc_category_id = l.doc_category_id where c.caption = 'Отчеты КВБ'"
                                  " and field_name = 'issuer_nam'")),
              QStringList{QStringLiteral("Эмитент / Управляющая компания|issuer_nam")});
    // The filters are joined in alphabetical order, which gives one line to compare whatever order
    // they were inserted in.
    EXPECT_EQ(rows(QStringLiteral("select string_agg(filter_mnemonic, ',' order by filter_mnemonic) from doc_filters f"
                                  " join doc_categories c on c.doc_category_id = f.doc_category"
                                  " where c.caption = 'Уведомления (запросы по корпоративным действиям)'")),
              QStringList{QStringLiteral("Advice,Date,Status")});
    EXPECT_NE(rows(QStringLiteral("select sql_str from doc_categories where doc_category_id = 34")),
              QStringList{QStringLiteral("old")});
}

// Runs the stored SQL of the categories against the installed tables, which catches a query naming
// a table, view or column that the module does not create.
TEST_F(OwnerListModuleTest, CategoryQueriesRunOnTheModuleTables)
{
    InstallOwnerListModule();
    // Caption and query travel in one string, with ": " between them, so that a failure can name
    // its category.
    const QStringList queries = columnDirect(db(), QStringLiteral("select caption || ': ' || sql_str from doc_categories"
                                                                  " where doc_category_id in ") +
                                                       moduleCategoryIds());
    // A wrong number stops the test here, as a shorter list would otherwise leave queries
    // unchecked without a sign.
    ASSERT_EQ(queries.size(), 10); // the root and the nine categories of the corporate actions
    for (const QString& query : queries) {
        // The caption is the part before the first ": " and the query everything after it, so the
        // same characters inside the SQL do no harm. A caption must not contain them.
        const QString caption = query.section(QStringLiteral(": "), 0, 0);
        const QString sql = query.section(QStringLiteral(": "), 1);
        // Categories without a query of their own have nothing to run, and the one in the old
        // format is left out by its caption.
        if (sql.trimmed().isEmpty() || caption.contains(QStringLiteral("старый формат")))
            continue;
        // exec reports a failure by returning false, so the loop goes on to the next category and
        // one run can list several broken queries with their messages.
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << caption.toStdString() << ": " << q.lastError().text().toStdString();
    }
}

} // namespace
