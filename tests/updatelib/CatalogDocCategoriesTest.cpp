/*
 * Runs the catalog's category writer against a PostgreSQL database and compares the rows it
 * leaves. Each test starts from a database brought to version 108 or 109 and from a small XML
 * catalog parsed in SetUp. A test adds the groups it needs, writes categories by code, and reads
 * the results back as short joined texts that can be compared in one assertion. Other tests cover
 * refusals, statements held back and sent later, writing a list against writing one by one,
 * lookups by caption, and the filling of codes from captions. The last test writes the run's full
 * catalog twice and compares totals.
 */
#include "DocCategoryTestSupport.h"
#include "RolledBackOutcome.h"

#include "core/text/CodePages.h"
#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A small catalog: two trees whose captions repeat under different parents, a
// category without a list query and one without rights.
const char kCatalog[] = R"(<?xml version="1.0" encoding="windows-1251"?>
<zelt_sql_statements>
  <table_sqls/>
  <doc_category_sqls>
    <record name="Документооборот с КВБ" code="tstDocFlow" parent_code="" sort_order="0" expandable="true" tuneable="false">
      <statement><![CDATA[
select d.doc_id, d.doc_status, d.doc_num, d.doc_date
  from documents d
where d.doc_type = 'ORDER' and d.doc_num ilike '%'
]]></statement>
      <columns>
        <column field_name="doc_num" column_name="№ документа" sort_column="d.doc_num" orderby="2"/>
        <column field_name="doc_date" column_name="Дата регистрации"/>
      </columns>
      <filters>
        <filter filter_mnemonic="Status"/>
        <filter filter_mnemonic="Order" filter_field="oc.order_type_id"/>
      </filters>
      <rights>
        <user-group>Администраторы</user-group>
        <user-group>Д'Артаньяны</user-group>
        <user-group>Нет такой группы</user-group>
      </rights>
    </record>
    <record name="Отчеты" code="tstReports" parent_code="tstDocFlow" sort_order="2" expandable="false" tuneable="true">
      <statement><![CDATA[
select d.doc_id from documents d where 1 = 1
]]></statement>
      <columns/>
      <filters/>
      <rights><user-group>Администраторы</user-group></rights>
    </record>
    <record name="Счета / Счета-фактуры" code="tstReportInvoices" parent_code="tstDocFlow" sort_order="7" expandable="false" tuneable="false">
      <statement><![CDATA[
select 'invoices'
]]></statement>
      <rights><user-group>Администраторы</user-group></rights>
    </record>
    <record name="Описи ЭД" code="tstReportEDLists" parent_code="tstDocFlow" sort_order="8" expandable="false" tuneable="false">
      <statement><![CDATA[
select 'lists'
]]></statement>
      <rights><user-group>Администраторы</user-group></rights>
    </record>
    <record name="Документооборот с ЦБ РФ" code="tstCbrDocFlow" parent_code="" sort_order="40" expandable="false" tuneable="false">
      <statement><![CDATA[
select 'cbr'
]]></statement>
      <rights><user-group>Администраторы</user-group></rights>
    </record>
    <record name="Отчеты" code="tstCbrReports" parent_code="tstCbrDocFlow" sort_order="10" expandable="false" tuneable="false">
      <statement><![CDATA[
select 'cbr reports'
]]></statement>
      <rights><user-group>Администраторы</user-group></rights>
    </record>
    <record name="Без запроса" code="tstNoStatement" parent_code="tstDocFlow" sort_order="1" expandable="false" tuneable="false">
      <rights><user-group>Администраторы</user-group></rights>
    </record>
    <record name="Без прав" code="tstNoRights" parent_code="tstDocFlow" sort_order="9" expandable="false" tuneable="false">
      <statement><![CDATA[
select 'no rights'
]]></statement>
      <columns><column field_name="doc_num" column_name="№"/></columns>
      <filters><filter filter_mnemonic="dread"/></filters>
    </record>
  </doc_category_sqls>
</zelt_sql_statements>
)";

// The small catalog's codes are the tests' own (tst...), so that its
// categories sit beside the ones the chain has written.
template <int Version>
class CatalogCategoriesAt : public CategoryDatabaseAt<Version>
{
protected:
    using Base = CategoryDatabaseAt<Version>;
    using Base::Column;
    using Base::Exec;
    using Base::Lit;
    using Base::Scalar;

    // In GoogleTest a skip or a fatal failure inside the base SetUp returns from that function
    // only, so it has to be asked for here before going on. The catalog is built anew for each
    // test, and its text is decoded as UTF-8 whatever encoding its XML declaration names.
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        catalog = std::make_unique<TSQLStatements>(QString::fromUtf8(kCatalog));
    }

    // Adds the groups s_groups lacks.
    void AddGroups(const QStringList& names)
    {
        // QString::arg replaces each occurrence of %1, so one quoted name fills both the inserted
        // value and the existence check. A group that is already there gets no second row, which
        // would otherwise match the same name twice when rights are written.
        for (const QString& name : names)
            Exec(QStringLiteral("insert into s_groups (group_name) select %1 where not exists "
                                "(select 1 from s_groups where group_name = %1)")
                     .arg(Lit(name)));
    }

    // Meant for codes that have one row. Tests that put two rows under one code count them or read
    // their captions instead.
    int CategoryId(const QString& code)
    {
        return Scalar(QStringLiteral("select doc_category_id from doc_categories where code = %1").arg(Lit(code))).toInt();
    }

    // The category row as "caption|parent_code|sort_order|expandable|tuneable".
    QString RowOf(const QString& code)
    {
        // concat_ws leaves NULL arguments out together with their separator, so a root's missing
        // parent is spelled out as NULL to keep the later fields in place. A root category reads
        // "caption|NULL|0|Y|N" rather than "caption|0|Y|N".
        return Column(QStringLiteral("select concat_ws('|', caption, coalesce(parent_code, 'NULL'), sort_order, "
                                     "expandable, tuneable) from doc_categories where code = %1")
                          .arg(Lit(code)));
    }

    // The || operator gives NULL as soon as one side is NULL, so a filter without a field needs
    // the coalesce to show up as "Status:NULL". The "C" collation sorts by bytes, which keeps the
    // expected texts independent of the database's locale: "Order" and "Status" come before
    // "dread".
    QString FiltersOf(int id)
    {
        return Column(QStringLiteral("select filter_mnemonic || ':' || coalesce(filter_field, 'NULL') from doc_filters "
                                     "where doc_category = %1 order by filter_mnemonic collate \"C\"")
                          .arg(id));
    }

    // The inner join keeps group rights only: a right given to a user has no group to join and is
    // not listed, so tests that care about those count the table's rows as well. Sorting by bytes
    // puts "Д'Артаньяны" before "Дилеры", because an apostrophe has a lower byte than a Cyrillic
    // letter.
    QString GroupsOf(int id)
    {
        return Column(QStringLiteral("select g.group_name from s_users_doc_categories_rights r join s_groups g "
                                     "on g.group_id = r.group_id where r.doc_category_id = %1 order by g.group_name::text collate \"C\"")
                          .arg(id));
    }

    // The argument is pasted in after "from", so it may carry an alias and a where clause as well
    // as a table name.
    int Count(const QString& table) { return Scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }

    // Belongs to the test and is used by calls made through it. The free ...ByCode functions and
    // the TDocCategory object work from the run's own catalog and do not see these tst codes.
    std::unique_ptr<TSQLStatements> catalog;
};

// Coded categories, as version 109 leaves them.
using CatalogDocCategoriesTest = CatalogCategoriesAt<109>;
// Named categories, as version 109 finds them.
using CatalogDocCategoriesNamedTest = CatalogCategoriesAt<108>;

// Follows each part of one record into its table, then does the same for a child category that has
// no columns.
TEST_F(CatalogDocCategoriesTest, WritesTheCategoryWithItsColumnsFiltersAndRights)
{
    // Groups have to exist before the category is written, since rights are given by looking names
    // up in s_groups. "Дилеры" is added though the record does not list it, to show that only
    // listed groups get a right.
    AddGroups({QStringLiteral("Администраторы"), QStringLiteral("Д'Артаньяны"), QStringLiteral("Дилеры")});
    catalog->UpdateDocCategory(QStringLiteral("tstDocFlow"));

    const int id = CategoryId(QStringLiteral("tstDocFlow"));
    // The empty parent_code is stored as NULL, and the attributes "true" and "false" become Y and
    // N.
    EXPECT_EQ(RowOf(QStringLiteral("tstDocFlow")), QStringLiteral("Документооборот с КВБ|NULL|0|Y|N"));
    // The list query keeps its lines; only the line feeds around the CDATA go.
    EXPECT_EQ(Scalar(QStringLiteral("select SQL_str from doc_categories where doc_category_id = %1").arg(id)).toString(),
              QStringLiteral("select d.doc_id, d.doc_status, d.doc_num, d.doc_date\n  from documents d\n"
                             "where d.doc_type = 'ORDER' and d.doc_num ilike '%'"));
    // The column doc_date has neither sort_column nor orderby in the catalog: the first is stored
    // as NULL, the second as 0. The order here is by field name, not the catalog's order.
    EXPECT_EQ(ColumnsOf(id), QStringLiteral("doc_date:Дата регистрации:NULL:0,doc_num:№ документа:d.doc_num:2"));
    EXPECT_EQ(FiltersOf(id), QStringLiteral("Order:oc.order_type_id,Status:NULL"));
    // Groups that s_groups lacks are skipped.
    EXPECT_EQ(GroupsOf(id), QStringLiteral("Администраторы,Д'Артаньяны"));

    catalog->UpdateDocCategory(QStringLiteral("tstReports"));
    const int child = CategoryId(QStringLiteral("tstReports"));
    EXPECT_EQ(RowOf(QStringLiteral("tstReports")), QStringLiteral("Отчеты|tstDocFlow|2|N|Y"));
    // An empty <columns/> is accepted and leaves no rows. Qt treats a null and an empty QString as
    // equal, so this comparison holds for either.
    EXPECT_EQ(ColumnsOf(child), QString());
}

// Wraps the stored text in a subquery and runs it, so the text must stay a single select without a
// closing semicolon. It also shows that quotes and the percent sign in the query survive being
// stored.
TEST_F(CatalogDocCategoriesTest, TheStoredListQueryRunsAsTheWorkstationRunsIt)
{
    AddGroups({QStringLiteral("Администраторы")});
    catalog->UpdateDocCategory(QStringLiteral("tstDocFlow"));
    // The two rows differ in doc_type: the query's condition keeps the ORDER document A-1 and
    // drops the REPORT document B-2, so one number is expected.
    Exec(QStringLiteral("insert into documents (doc_id, doc_status, doc_num, doc_date, doc_type) values"
                        " (1, 'SENT', 'A-1', '2024-01-02', 'ORDER'), (2, 'RECEIVED', 'B-2', '2024-01-03', 'REPORT')"));
    const QString sql = Scalar(QStringLiteral("select SQL_str from doc_categories where code = 'tstDocFlow'")).toString();
    // The percent sign inside the query is followed by a quote, not a digit, so it is no place
    // marker for QString::arg.
    EXPECT_EQ(Column(QStringLiteral("select doc_num from (%1) as list").arg(sql)), QStringLiteral("A-1"));
}

// Sets out the rule for a second write: the category row is updated in place, columns and filters
// are made to match the catalog exactly, and rights are only added to. Rights granted by hand
// therefore outlive an update, while hand-made columns and filters do not.
TEST_F(CatalogDocCategoriesTest, RewritingGivesTheCatalogsColumnsAndFiltersAndKeepsOtherRights)
{
    AddGroups({QStringLiteral("Администраторы"), QStringLiteral("Д'Артаньяны"), QStringLiteral("Дилеры")});
    catalog->UpdateDocCategory(QStringLiteral("tstDocFlow"));
    const int id = CategoryId(QStringLiteral("tstDocFlow"));
    // Taken from the first write and used as the expected value after the second, so the test
    // states that both writes agree without spelling the lists out again.
    const QString columns = ColumnsOf(id);
    const QString filters = FiltersOf(id);
    Exec(QStringLiteral("update doc_categories set caption = 'Старое', sort_order = 9, expandable = 'N' where doc_category_id = %1;"
                        "update doc_list_columns set column_name = 'Другое' where doc_category_id = %1;"
                        "insert into doc_list_columns (doc_category_id, field_name, column_name) values (%1, 'extra', 'Лишняя');"
                        "insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'OnlyMy');"
                        "insert into s_users_doc_categories_rights (group_id, doc_category_id)"
                        " select group_id, %1 from s_groups where group_name = 'Дилеры';"
                        "insert into s_users_doc_categories_rights (user_id, doc_category_id) values (5, %1)")
             .arg(id));

    // Has to undo both kinds of damage: the changed caption, order, flag and column name, and the
    // extra column and filter.
    catalog->UpdateDocCategory(QStringLiteral("tstDocFlow"));
    EXPECT_EQ(Count(QStringLiteral("doc_categories where code = 'tstDocFlow'")), 1);
    // The id must not change, because columns, filters and rights refer to the category by it.
    // Deleting the row and inserting it again would orphan the rights added above.
    EXPECT_EQ(CategoryId(QStringLiteral("tstDocFlow")), id);
    EXPECT_EQ(RowOf(QStringLiteral("tstDocFlow")), QStringLiteral("Документооборот с КВБ|NULL|0|Y|N"));
    EXPECT_EQ(ColumnsOf(id), columns);
    EXPECT_EQ(FiltersOf(id), filters);
    EXPECT_EQ(GroupsOf(id), QStringLiteral("Администраторы,Д'Артаньяны,Дилеры"));
    // Four rows are the two catalog groups, the added "Дилеры", and the right of user 5, which
    // GroupsOf leaves out. The rights already held by the catalog's groups were not inserted a
    // second time.
    EXPECT_EQ(Count(QStringLiteral("s_users_doc_categories_rights where doc_category_id = %1").arg(id)), 4);
}

// The writing calls look a code up in the catalog with its exact letter case, so "tstdocflow" is
// refused although "tstDocFlow" exists. GetDocCategorySqlByCode, tested further down, ignores
// case.
TEST_F(CatalogDocCategoriesTest, CodesTheCatalogLacksAreRefusedWithoutWritingAnything)
{
    const struct
    {
        const char* name;
        QString code;
        // Takes the code as an argument so that the same value can go into the expected message.
        std::function<void(const QString&)> call;
    } cases[] = {
        {"UpdateDocCategory", QStringLiteral("tstNothing"), [&](const QString& c) { catalog->UpdateDocCategory(c); }},
        {"UpdateDocCategory, other letter case", QStringLiteral("tstdocflow"),
         [&](const QString& c) { catalog->UpdateDocCategory(c); }},
        {"AddDocCategory", QStringLiteral("tstNothing"), [&](const QString& c) { catalog->AddDocCategory(c); }},
        {"AddDocCategory, other letter case", QStringLiteral("TSTDOCFLOW"),
         [&](const QString& c) { catalog->AddDocCategory(c); }},
    };
    // Taken once before the loop: a refused code must add no row, so the same number holds after
    // each case.
    const int before = Count(QStringLiteral("doc_categories"));
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { c.call(c.code); }),
                  QStringLiteral("Категория с кодом \"%1\" не найдена в файле описаний.").arg(c.code))
            << c.name;
        EXPECT_EQ(Count(QStringLiteral("doc_categories")), before) << c.name;
    }
}

// The three entry points that take no catalog from the caller must refuse an unknown code with the
// same message as the catalog's own methods, and before any row is added.
TEST_F(CatalogDocCategoriesTest, CodesTheRunsCatalogLacksAreRefusedThroughTheEditingObject)
{
    const struct
    {
        const char* name;
        std::function<void(const QString&)> call;
    } cases[] = {
        {"UpdateDocCategoryByCode", [](const QString& c) { UpdateDocCategoryByCode(c); }},
        {"AddDocCategoryByCode", [](const QString& c) { AddDocCategoryByCode(c); }},
        {"UpdateCategoryByCode", [](const QString& c) { TDocCategory::CreateDocCategory()->UpdateCategoryByCode(c); }},
    };
    const int before = Count(QStringLiteral("doc_categories"));
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { c.call(QStringLiteral("tstUnknown")); }),
                  QStringLiteral("Категория с кодом \"tstUnknown\" не найдена в файле описаний."))
            << c.name;
        EXPECT_EQ(Count(QStringLiteral("doc_categories")), before) << c.name;
    }
}

// The missing <rights> is reported only after the row, its columns and its filters have been
// written, and the call does not take them back. A caller that wants all or nothing has to run it
// in a transaction and roll that back on the error.
TEST_F(CatalogDocCategoriesTest, ACategoryWithoutRightsIsWrittenAndThenRefused)
{
    AddGroups({QStringLiteral("Администраторы")});
    EXPECT_EQ(ErrorOf([&] { catalog->UpdateDocCategory(QStringLiteral("tstNoRights")); }),
              QStringLiteral("Категория \"Без прав\" (tstNoRights) не содержит информации о правах."));
    const int id = CategoryId(QStringLiteral("tstNoRights"));
    EXPECT_EQ(RowOf(QStringLiteral("tstNoRights")), QStringLiteral("Без прав|tstDocFlow|9|N|N"));
    EXPECT_EQ(ColumnsOf(id), QStringLiteral("doc_num:№:NULL:0"));
    EXPECT_EQ(FiltersOf(id), QStringLiteral("dread:NULL"));
    EXPECT_EQ(Count(QStringLiteral("s_users_doc_categories_rights where doc_category_id = %1").arg(id)), 0);
}

// The table itself accepts two rows with one code, so refusing them falls to the writer. Both the
// full write and the bare add must stop instead of picking one of the rows.
TEST_F(CatalogDocCategoriesTest, TwoRowsWithTheCodeAreRefused)
{
    AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Первая"));
    AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Вторая"));
    const QString several = QStringLiteral("Найдено несколько категорий \"tstDocFlow\".");
    EXPECT_EQ(ErrorOf([&] { catalog->UpdateDocCategory(QStringLiteral("tstDocFlow")); }), several);
    EXPECT_EQ(ErrorOf([&] { catalog->AddDocCategory(QStringLiteral("tstDocFlow")); }), several);
    // Neither caption became the catalog's, so the refusal came before any change to the rows.
    // Here "order by 1" sorts by the caption, the first selected column.
    EXPECT_EQ(Column(QStringLiteral("select caption from doc_categories where code = 'tstDocFlow' order by 1")),
              QStringLiteral("Вторая,Первая"));
}

// Kept back during a step, the check for the category's row travels with the
// statements: it still adds a missing row once and refuses two rows when they are sent.
TEST_F(CatalogDocCategoriesTest, KeptWritesAddAMissingRowOnceAndRefuseTwoRows)
{
    AddGroups({QStringLiteral("Администраторы")});
    // From here on the calls do not reach the database until the flag is cleared, so the second
    // add cannot learn of the first by a query made at call time. The existence check has to be
    // part of the statement that is sent.
    SetDeferredStatements(true);
    catalog->AddDocCategory(QStringLiteral("tstReports"));
    catalog->AddDocCategory(QStringLiteral("tstReports"));
    catalog->UpdateDocCategory(QStringLiteral("tstReports"));
    // Clearing the flag sends what was kept, in call order: the first add inserts the row, the
    // second finds it, and the update fills it.
    SetDeferredStatements(false);
    EXPECT_EQ(Count(QStringLiteral("doc_categories where code = 'tstReports'")), 1);
    // The parent tstDocFlow has not been written at this point. A child may thus be stored before
    // its parent, since parent_code holds just the code.
    EXPECT_EQ(RowOf(QStringLiteral("tstReports")), QStringLiteral("Отчеты|tstDocFlow|2|N|Y"));

    AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Первая"));
    AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Вторая"));
    const QString several = QStringLiteral("Найдено несколько категорий \"tstDocFlow\".");
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { catalog->UpdateDocCategory(QStringLiteral("tstDocFlow")); },
             [&] { catalog->AddDocCategory(QStringLiteral("tstDocFlow")); }}) {
        SetDeferredStatements(true);
        // Stands outside ErrorOf on purpose: with statements held back the call itself has to
        // succeed, and the error must come from sending them in the line below.
        write();
        EXPECT_EQ(ErrorOf([] { SetDeferredStatements(false); }), several);
    }
    EXPECT_EQ(Column(QStringLiteral("select caption from doc_categories where code = 'tstDocFlow' order by 1")),
              QStringLiteral("Вторая,Первая"));
}

// A list of categories, written together where it can be, leaves rows, ids,
// rights and failures exactly as writing its categories one by one does, kept
// back during a step or not. Where the write fails (and its transaction is
// rolled back), the ids it drew are compared by their order only: a failed
// unit draws them once more when it runs again one by one.
TEST_F(CatalogDocCategoriesTest, AListLeavesWhatWritingItsCategoriesOneByOneLeaves)
{
    AddGroups({QStringLiteral("Администраторы"), QStringLiteral("Д'Артаньяны"), QStringLiteral("Дилеры")});
    // The code column ignores letter case, so the row stored as TSTDOCFLOW is the one that later
    // statements find as 'tstDocFlow', and the one a write of that category must reuse instead of
    // adding another.
    const QString existing = QStringLiteral("insert into doc_categories (code, caption) values ('tstReports', 'Старое'), "
                                            "('TSTDOCFLOW', 'Старое');");
    // The cases pair plain success with failures placed in the middle, so that categories stand
    // both before and after the failing one. Changing group_name to varchar makes its comparison
    // heed letter case, so "администраторы" and "Администраторы" become two groups. The check
    // constraint is "not valid", which spares existing rows but still refuses new ones: tstReports
    // has no columns and passes, while tstDocFlow fails on doc_date.
    const struct
    {
        const char* name;
        // Both ways of writing take the codes in this order. It matters for the ids drawn and for
        // what has been written when a failure comes.
        QStringList codes;
        // Statements run first, in the same transaction.
        QString before;
    } cases[] = {
        {"new and rewritten categories",
         {QStringLiteral("tstReports"), QStringLiteral("tstDocFlow"), QStringLiteral("tstNoStatement"),
          QStringLiteral("tstCbrDocFlow"), QStringLiteral("tstCbrReports")},
         existing +
             QStringLiteral("insert into doc_list_columns (doc_category_id, field_name) select doc_category_id, 'extra' "
                            "from doc_categories where code = 'tstDocFlow';"
                            "insert into doc_filters (doc_category, filter_mnemonic) select doc_category_id, 'OnlyMy' "
                            "from doc_categories where code = 'tstDocFlow';"
                            "insert into s_users_doc_categories_rights (group_id, doc_category_id) select g.group_id, "
                            "c.doc_category_id from s_groups g, doc_categories c "
                            "where g.group_name = 'Дилеры' and c.code = 'tstDocFlow'")},
        {"a category without rights in the middle",
         {QStringLiteral("tstReports"), QStringLiteral("tstCbrDocFlow"), QStringLiteral("tstNoRights"),
          QStringLiteral("tstCbrReports")},
         QString()},
        {"a code the catalog lacks in the middle",
         {QStringLiteral("tstReports"), QStringLiteral("tstCbrReports"), QStringLiteral("tstNothing"),
          QStringLiteral("tstDocFlow")},
         QString()},
        {"a code with two rows",
         {QStringLiteral("tstReports"), QStringLiteral("tstCbrReports"), QStringLiteral("tstDocFlow"),
          QStringLiteral("tstCbrDocFlow")},
         QStringLiteral("insert into doc_categories (code, caption) values ('tstDocFlow', 'Первая'), ('tstdocflow', 'Вторая')")},
        {"a code twice", {QStringLiteral("tstReports"), QStringLiteral("tstCbrReports"), QStringLiteral("tstReports")}, QString()},
        {"group names compared with letter case",
         {QStringLiteral("tstReports"), QStringLiteral("tstDocFlow")},
         QStringLiteral("alter table s_groups alter column group_name type varchar(100);"
                        "insert into s_groups (group_name) values ('администраторы')")},
        {"a column the table refuses",
         {QStringLiteral("tstReports"), QStringLiteral("tstDocFlow")},
         existing +
             QStringLiteral("alter table doc_list_columns add constraint tst_no_doc_date check (field_name <> 'doc_date') "
                            "not valid")},
    };
    // The test's own categories and what hangs on them (the chain's stay as
    // they are); %1 stands for an id of a category, %2 for one of a right.
    const QString state = QStringLiteral(
        "with c as (select *, row_number() over (order by doc_category_id) as n from doc_categories "
        "           where code::text ilike 'tst%' or caption in ('Старое', 'Первая', 'Вторая')),"
        " r as (select *, row_number() over (order by rec_id) as n from s_users_doc_categories_rights "
        "       where doc_category_id in (select doc_category_id from c)),"
        " id (old, new) as (select doc_category_id, %1 from c) "
        "select concat_ws(E'\\n',"
        " (select string_agg(concat_ws('|', %1, code, caption, parent_code, sort_order, sql_str, expandable, tuneable), ';' "
        "order by doc_category_id) from c),"
        " (select string_agg(concat_ws('|', id.new, field_name, column_name, sort_column, orderby), ';' "
        "order by id.new, field_name) from doc_list_columns join id on id.old = doc_category_id),"
        " (select string_agg(concat_ws('|', id.new, filter_mnemonic, filter_field), ';' "
        "order by id.new, filter_mnemonic) from doc_filters join id on id.old = doc_category),"
        " (select string_agg(concat_ws('|', %2, user_id, group_id, id.new), ';' order by rec_id) "
        "from r join id on id.old = r.doc_category_id))");
    // With the real ids in the text, both ways must give each category and each right the same
    // number. The last values of the two sequences are added because an id that was drawn and then
    // not used shows up nowhere in the tables.
    const QString exactState = state.arg(QStringLiteral("doc_category_id"), QStringLiteral("rec_id")) +
        QStringLiteral(" || E'\\n' || pg_sequence_last_value('doc_categories_doc_category_id_seq') || ' ' || "
                       "pg_sequence_last_value('s_users_doc_categories_rights_rec_id_seq')");
    // Replaces ids by their rank, so rows with the ids 71 and 74 read as 1 and 2, the same as rows
    // with 71 and 72. The order in which rows were made still counts, the gaps do not.
    const QString orderedState = state.arg(QStringLiteral("n"), QStringLiteral("r.n"));
    // A rollback does not rewind a PostgreSQL sequence, so without this the second way of writing
    // would start from higher ids than the first. After setval to the highest id in use, say 70,
    // the next row gets 71 on either side.
    const QString restart = QStringLiteral("select setval('doc_categories_doc_category_id_seq', %1), "
                                           "setval('s_users_doc_categories_rights_rec_id_seq', %2)")
                                .arg(Scalar(QStringLiteral("select max(doc_category_id) from doc_categories")).toInt())
                                .arg(Scalar(QStringLiteral("select max(rec_id) from s_users_doc_categories_rights")).toInt());
    // Gets both forms of the state text: the exact one, and the ranked one for the cases in which
    // the write fails.
    const TRolledBackOutcome outcome{this->db(), restart, exactState, orderedState};
    // Writing one by one comes first and sets the expected result, the list call is measured
    // against it, and an empty text means that they agree.
    for (const auto& c : cases)
        EXPECT_EQ(outcome.Difference(
                      c.before,
                      [&] {
                          // An error leaves the loop at once, so codes after the failing one are
                          // not written. The list call must stop at the same place: with
                          // tstNoRights third, tstCbrReports stays unwritten.
                          for (const QString& code : c.codes)
                              catalog->UpdateDocCategory(code);
                      },
                      [&] { catalog->UpdateDocCategoryList(c.codes, false); }),
                  QString())
            << c.name;
}

// The categories just written are as the catalog has them; an empty text and
// NULL, or a text that differs in letter case only, are told apart.
TEST_F(CatalogDocCategoriesTest, WrittenCategoriesAreAsTheCatalogHasThemTillAValueChanges)
{
    // One group of tstDocFlow, "Нет такой группы", is left out of s_groups. It must not make the
    // category look changed, or the category would be written again on each run.
    AddGroups({QStringLiteral("Администраторы"), QStringLiteral("Д'Артаньяны")});
    const QStringList codes{QStringLiteral("tstDocFlow"), QStringLiteral("tstReports"), QStringLiteral("tstNoStatement"),
                            QStringLiteral("tstCbrReports")};
    catalog->UpdateDocCategoryList(codes, false);
    // Compares stored rows with the catalog and returns the codes that differ. Right after a write
    // there are none.
    EXPECT_EQ(catalog->DocCategoriesToWrite(codes), QStringList());
    // The first two cases show that a category without a <statement> is stored with an empty
    // query: setting '' changes nothing, setting NULL does. For sort_column and filter_field it is
    // the reverse, since a missing attribute is stored as NULL and '' counts as a change. The last
    // case appends a character with a code above 65535, which takes two UTF-16 units in a QString,
    // so the comparison also has to cope with text of that kind.
    const struct
    {
        const char* change;
        const char* changed;
    } cases[] = {
        {"update doc_categories set sql_str = '' where code = 'tstNoStatement'", "<none>"},
        {"update doc_categories set sql_str = null where code = 'tstNoStatement'", "tstNoStatement"},
        {"update doc_categories set caption = 'отчеты' where code = 'tstReports'", "tstReports"},
        {"update doc_list_columns set sort_column = '' where field_name = 'doc_date' and doc_category_id = "
         "(select doc_category_id from doc_categories where code = 'tstDocFlow')",
         "tstDocFlow"},
        {"update doc_filters set filter_field = '' where filter_mnemonic = 'Status' and doc_category = "
         "(select doc_category_id from doc_categories where code = 'tstDocFlow')",
         "tstDocFlow"},
        {"update doc_list_columns set column_name = '№ документа' || chr(128512) where field_name = 'doc_num' and "
         "doc_category_id = (select doc_category_id from doc_categories where code = 'tstDocFlow')",
         "tstDocFlow"},
    };
    for (const auto& c : cases) {
        // Each change is made, looked at and rolled back, so that the next case starts again from
        // freshly written categories. The question has to be asked before the rollback, while the
        // change is still visible.
        BeginUpdateTransaction();
        ExecuteStatement(QString::fromUtf8(c.change));
        const QStringList changed = catalog->DocCategoriesToWrite(codes);
        RollbackUpdateTransaction();
        EXPECT_EQ(changed.isEmpty() ? QStringLiteral("<none>") : changed.join(QLatin1Char(',')), QString::fromUtf8(c.changed))
            << c.change;
    }
}

// A bare add stores the code alone and leaves caption and query NULL. Repeating it adds nothing,
// and a later full write fills that same row instead of making a second one.
TEST_F(CatalogDocCategoriesTest, AddDocCategoryLeavesOneBareRowThatTheNextWriteFills)
{
    AddGroups({QStringLiteral("Администраторы")});
    catalog->AddDocCategory(QStringLiteral("tstReports"));
    catalog->AddDocCategory(QStringLiteral("tstReports"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', code, coalesce(caption, 'NULL'), coalesce(sql_str, 'NULL')) "
                                    "from doc_categories where code = 'tstReports'")),
              QStringLiteral("tstReports|NULL|NULL"));
    catalog->UpdateDocCategory(QStringLiteral("tstReports"));
    EXPECT_EQ(Count(QStringLiteral("doc_categories where code = 'tstReports'")), 1);
    EXPECT_EQ(RowOf(QStringLiteral("tstReports")), QStringLiteral("Отчеты|tstDocFlow|2|N|Y"));

    // The editing object adds from the run's catalog. The chain has written
    // every category of it by now: one of them is taken away first.
    Exec(QStringLiteral("delete from doc_filters where doc_category in (select doc_category_id from doc_categories where code = 'edoMarking');"
                        "delete from doc_list_columns where doc_category_id in (select doc_category_id from doc_categories where code = 'edoMarking');"
                        "delete from s_users_doc_categories_rights where doc_category_id in (select doc_category_id from doc_categories where code = 'edoMarking');"
                        "delete from doc_category_doc_type_codes where doc_category_id in (select doc_category_id from doc_categories where code = 'edoMarking');"
                        "delete from doc_categories where code = 'edoMarking'"));
    AddDocCategoryByCode(QStringLiteral("edoMarking"));
    // Looks through the whole table, so it also shows that no other category is without a caption:
    // tstReports, bare at first, was filled above.
    EXPECT_EQ(Column(QStringLiteral("select code from doc_categories where caption is null")), QStringLiteral("edoMarking"));
}

// Captions repeat in the catalog, so a lookup needs the parent's caption too: "Отчеты" gives one
// query under each of the two trees. Letter case is ignored, Cyrillic included, and an empty
// parent matches roots only. Finding no category gives an empty text, whereas finding one without
// a <statement> is an error.
TEST_F(CatalogDocCategoriesTest, ListQueriesAreLookedUpByCaptionAndParentCaption)
{
    // The lookups return the text as it stands in the CDATA, with the line feeds at both ends. The
    // stored copy written by UpdateDocCategory has them removed, so the two must not be compared
    // directly.
    const QString kvbReports = QStringLiteral("\nselect d.doc_id from documents d where 1 = 1\n");
    const struct
    {
        const char* name;
        QString caption;
        QString parent;
        QString expected;
    } cases[] = {
        {"child under the first parent", QStringLiteral("Отчеты"), QStringLiteral("Документооборот с КВБ"), kvbReports},
        {"child under the other parent", QStringLiteral("Отчеты"), QStringLiteral("Документооборот с ЦБ РФ"),
         QStringLiteral("\nselect 'cbr reports'\n")},
        {"letter case", QStringLiteral("ОТЧЕТЫ"), QStringLiteral("документооборот с квб"), kvbReports},
        {"root", QStringLiteral("Документооборот с ЦБ РФ"), QString(), QStringLiteral("\nselect 'cbr'\n")},
        {"no root of that caption", QStringLiteral("Отчеты"), QString(), QString()},
        {"unknown parent", QStringLiteral("Отчеты"), QStringLiteral("Нет такой"), QString()},
        {"unknown caption", QStringLiteral("Нет такой"), QStringLiteral("Документооборот с КВБ"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalog->GetDocCategorySqls(c.caption, c.parent, dbsSQLServer), c.expected) << c.name;

    EXPECT_EQ(catalog->GetDocCategorySqlByCode(QStringLiteral("TSTREPORTS")), kvbReports);
    // An unknown code is no error here, unlike in the writing calls. A caller has to check for an
    // empty text.
    EXPECT_EQ(catalog->GetDocCategorySqlByCode(QStringLiteral("tstNothing")), QString());

    // The lookup by caption names the category with its parent, "parent/caption", while the lookup
    // by code below names the caption alone.
    EXPECT_EQ(ErrorOf([&] { catalog->GetDocCategorySqls(QStringLiteral("Без запроса"),
                                                        QStringLiteral("Документооборот с КВБ"), dbsAccess); }),
              QStringLiteral("Не найден узел <statement> для категории \"Документооборот с КВБ/Без запроса\"."));
    EXPECT_EQ(ErrorOf([&] { catalog->GetDocCategorySqlByCode(QStringLiteral("tstNoStatement")); }),
              QStringLiteral("Не найден узел <statement> для категории \"Без запроса\"."));
}

// Covers the move from captions to codes: each row is recognised by its caption and its place in
// the tree, and gets the code that the catalog has for it.
TEST_F(CatalogDocCategoriesNamedTest, CodesAreFilledByCaptionWhileParentCategoryIdExists)
{
    // The code column as step 109 adds it before filling it. The chain's own
    // categories carry the captions the routine looks for: their captions are
    // moved aside, so that only the test's rows answer to them.
    Exec(QStringLiteral("alter table doc_categories add column code citext;"
                        "update doc_categories set caption = caption || ' (цепочка)'"));
    // Called without a parent, AddNamed makes a root. The ids returned here serve both as parents
    // of the next rows and as keys for reading the results.
    const int kvb = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int reports = AddNamed(QStringLiteral("Отчеты"), kvb);
    // The old caption has a Latin C as the first letter of its second word.
    const int invoices = AddNamed(QStringLiteral("Счета / Cчета-фактуры"), reports);
    // Like the invoices row, this one starts two levels down, under "Отчеты", while the catalog
    // puts it directly under the root.
    const int lists = AddNamed(QStringLiteral("Описи ЭД"), reports);
    const int cbr = AddNamed(QStringLiteral("Документооборот с ЦБ РФ"));
    // Has the same caption as the reports row above, so the parent alone decides between
    // tstReports and tstCbrReports.
    const int cbrReports = AddNamed(QStringLiteral("Отчеты"), cbr);
    // Its caption is not in the catalog, so it has to come through with no code and its parent
    // unchanged.
    const int old = AddNamed(QStringLiteral("Старая"), kvb);

    catalog->UpdateDocCategoryCodeColumnByCaption();

    // The id is cast to text before coalesce, since PostgreSQL would otherwise try to read 'NULL'
    // as a number and fail.
    const auto row = [this](int id) {
        return Column(QStringLiteral("select concat_ws('|', caption, coalesce(parent_category_id::text, 'NULL'), "
                                     "coalesce(code, 'NULL')) from doc_categories where doc_category_id = %1")
                          .arg(id));
    };
    const QString k = QString::number(kvb);
    EXPECT_EQ(row(kvb), QStringLiteral("Документооборот с КВБ|NULL|tstDocFlow"));
    EXPECT_EQ(row(reports), QStringLiteral("Отчеты|%1|tstReports").arg(k));
    // Three things change on this row: the Latin C in the caption becomes Cyrillic, the parent
    // goes from the reports row to the root, and the code is filled in.
    EXPECT_EQ(row(invoices), QStringLiteral("Счета / Счета-фактуры|%1|tstReportInvoices").arg(k));
    EXPECT_EQ(row(lists), QStringLiteral("Описи ЭД|%1|tstReportEDLists").arg(k));
    EXPECT_EQ(row(cbr), QStringLiteral("Документооборот с ЦБ РФ|NULL|tstCbrDocFlow"));
    EXPECT_EQ(row(cbrReports), QStringLiteral("Отчеты|%1|tstCbrReports").arg(cbr));
    EXPECT_EQ(row(old), QStringLiteral("Старая|%1|NULL").arg(k));
}

// Once the parent_category_id column is gone, the routine must leave the table alone. The row
// carries the old caption with the Latin C, which the routine corrects in the test above, so a
// wrongly started run could show in the caption as well as in the code.
TEST_F(CatalogDocCategoriesTest, CodesByCaptionDoNothingOnTheCodeModel)
{
    AddCoded(QStringLiteral("tstOld"), QStringLiteral("Счета / Cчета-фактуры"));
    catalog->UpdateDocCategoryCodeColumnByCaption();
    EXPECT_EQ(Column(QStringLiteral("select caption || '|' || code from doc_categories where code = 'tstOld'")),
              QStringLiteral("Счета / Cчета-фактуры|tstOld"));
}

// The texts are produced for a caller to run later. Whether each one is an insert or an update is
// settled when it is made, from the rows present then, so they should be run against the same
// state.
TEST_F(CatalogDocCategoriesTest, LoadDocCatSqlGivesRunnableInsertsAndUpdatesWithoutRunningThem)
{
    AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Старое"));
    const int before = Count(QStringLiteral("doc_categories"));
    QStringList texts;
    catalog->LoadDocCatSql(texts);
    // One text for each of the eight records, including the one without rights, which
    // UpdateDocCategory refuses. It is an ASSERT because the lines below read elements 0 and 1.
    ASSERT_EQ(texts.size(), 8);
    // The texts follow the catalog's order: tstDocFlow has a row already and gives an update,
    // tstReports has none and gives an insert.
    EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("update"))) << texts.at(0).toStdString();
    EXPECT_TRUE(texts.at(1).startsWith(QStringLiteral("insert"))) << texts.at(1).toStdString();
    EXPECT_EQ(Count(QStringLiteral("doc_categories")), before);

    for (const QString& text : texts)
        ExecuteStatement(text);
    EXPECT_EQ(RowOf(QStringLiteral("tstDocFlow")), QStringLiteral("Документооборот с КВБ|NULL|0|Y|N"));
    EXPECT_EQ(RowOf(QStringLiteral("tstReports")), QStringLiteral("Отчеты|tstDocFlow|2|N|Y"));
    // The list query goes in as one line.
    EXPECT_EQ(Scalar(QStringLiteral("select SQL_str from doc_categories where code = 'tstDocFlow'")).toString(),
              QStringLiteral("select d.doc_id, d.doc_status, d.doc_num, d.doc_date   from documents d "
                             "where d.doc_type = 'ORDER' and d.doc_num ilike '%'"));
    // The texts cover the category row only. Columns are not among what they write, even for
    // tstDocFlow, which has two in the catalog.
    EXPECT_EQ(Count(QStringLiteral("doc_list_columns where doc_category_id in "
                                   "(select doc_category_id from doc_categories where code like 'tst%')")),
              0);
}

// The run's statement catalog, with every text that is not written yet
// replaced by a stand-in: a list query, or as many columns as the marker
// announces.
QString CatalogWithStandIns()
{
    QString text = AnsiToUnicode(LoadResourceBytes(QStringLiteral("catalogs/SQL_STATEMENT")));
    // Captures the number of columns announced in the comment. The part before the closing --> may
    // hold further words, but no ">".
    static const QRegularExpression columns(QStringLiteral("<!--\\s*@NOT_WRITTEN_YET@: (\\d+) columns[^>]*-->"));
    QRegularExpressionMatch m;
    // Each round searches from the start of the changed text. The loop ends because every
    // replacement takes one marker out and the inserted <column> elements contain none.
    while ((m = columns.match(text)).hasMatch()) {
        QString rows;
        // Both places in the element take the same number: "3 columns" gives f0, f1 and f2, so the
        // field names within one category stay distinct.
        for (int i = 0, n = m.captured(1).toInt(); i < n; ++i)
            rows += QStringLiteral("<column field_name=\"f%1\" column_name=\"Колонка %1\"/>").arg(i);
        text.replace(m.capturedStart(), m.capturedLength(), rows);
    }
    // Has to come after the loop: it replaces the bare marker wherever it stands, and would break
    // the column comments before their numbers were read.
    text.replace(QStringLiteral("@NOT_WRITTEN_YET@"), QStringLiteral("select d.doc_id from documents d where 1 = 1"));
    return text;
}

// The chain has written the catalog's categories by version 109; rewriting
// them all leaves the catalog's rows. Columns and filters are counted on the
// categories there are: the early steps left some behind on categories they
// deleted.
TEST_F(CatalogDocCategoriesTest, TheWholeCatalogOnTheChainsCategories)
{
    // Groups absent from s_groups are skipped without an error, so a name missing from this list
    // would show only as a lower count of rights below.
    const QStringList groups{
        QStringLiteral("Администраторы"), QStringLiteral("Все категории документов"), QStringLiteral("Все разрешения"),
        QStringLiteral("Контролеры"), QStringLiteral("Участники клиринга"), QStringLiteral("Участники ЭДО с депозитариями"),
        QStringLiteral("Участники ЭДО с КВБ"), QStringLiteral("Дилеры"), QStringLiteral("Участники репозитарной деятельности"),
        QStringLiteral("Участники ЭДО с регистраторами"), QStringLiteral("Трейдеры"),
    };
    AddGroups(groups);
    // Holds the run's catalog, not the small one from SetUp, so no tst category enters the totals.
    TSQLStatements full(CatalogWithStandIns());
    BeginUpdateTransaction();
    full.UpdateDocCategories();
    CommitUpdateTransaction();

    // A total equal to the catalog's also shows that the rewrite found the rows already there
    // instead of adding new ones beside them.
    EXPECT_EQ(Count(QStringLiteral("doc_categories")), 62);
    EXPECT_EQ(Count(QStringLiteral("doc_list_columns where doc_category_id in (select doc_category_id from doc_categories)")), 681);
    EXPECT_EQ(Count(QStringLiteral("doc_filters where doc_category in (select doc_category_id from doc_categories)")), 87);
    EXPECT_EQ(Count(QStringLiteral("s_users_doc_categories_rights")), 304);
    // Splits the 87 filters by mnemonic: 31 + 27 + 7 + 7 + 6 + 6 + 2 + 1. "Status" and "status"
    // are counted apart, so their letter case has to be stored as the catalog has it.
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic || ':' || count(*) from doc_filters "
                                    "where doc_category in (select doc_category_id from doc_categories) group by filter_mnemonic order by count(*) desc, filter_mnemonic collate \"C\"")),
              QStringLiteral("Status:31,dread:27,CAType:7,ISO:7,OnlyMy:6,Order:6,status:2,fcode:1"));
    // The roots are read by sort_order, so this checks their order as well as which categories
    // have no parent.
    EXPECT_EQ(Column(QStringLiteral("select code from doc_categories where parent_code is null order by sort_order")),
              QStringLiteral("KVBDocFlow,EDODocFlow,CBRDocFlow"));
    // Every parent is a category of the catalog.
    EXPECT_EQ(Count(QStringLiteral("doc_categories c where c.parent_code is not null and not exists "
                                   "(select 1 from doc_categories p where p.code = c.parent_code)")),
              0);
    // Grouping by the field serves as a distinct: six Order filters use three different fields.
    EXPECT_EQ(Column(QStringLiteral("select filter_field from doc_filters where filter_mnemonic = 'Order' "
                                    "group by filter_field order by filter_field collate \"C\"")),
              QStringLiteral("oc.order_type_id,od.order_type_id,order_t_id"));
    EXPECT_EQ(GroupsOf(CategoryId(QStringLiteral("edoMarking"))),
              QStringLiteral("Администраторы,Все категории документов,Все разрешения,Контролеры,Трейдеры"));
    EXPECT_EQ(RowOf(QStringLiteral("kvbCorpListNotifications")),
              QStringLiteral("Уведомления (запросы по корпоративным действиям)|kvbCorpListOfSecurityHolders|10|N|N"));

    // A second run leaves the same rows.
    const QString dump = Column(QStringLiteral("select concat_ws('|', code, caption, parent_code, sort_order, sql_str, "
                                               "expandable, tuneable) from doc_categories order by code collate \"C\""));
    // Run here without a transaction around it. The dump is ordered by code and holds no ids, so
    // it compares what the categories say, not how they are numbered.
    full.UpdateDocCategories();
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', code, caption, parent_code, sort_order, sql_str, "
                                    "expandable, tuneable) from doc_categories order by code collate \"C\"")),
              dump);
    // The same totals show that columns and filters were replaced rather than added to, and that
    // rights already granted were not granted again.
    EXPECT_EQ(Count(QStringLiteral("doc_list_columns where doc_category_id in (select doc_category_id from doc_categories)")), 681);
    EXPECT_EQ(Count(QStringLiteral("doc_filters where doc_category in (select doc_category_id from doc_categories)")), 87);
    EXPECT_EQ(Count(QStringLiteral("s_users_doc_categories_rights")), 304);
}

} // namespace
