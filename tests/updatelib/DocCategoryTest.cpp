/*
 * Exercises the editing of document categories against databases at three schema stages, since
 * categories are linked by parent id in the older ones and by parent code in the later one. Tests
 * put rows in with AddNamed, AddCoded and AddColumns, act through the object CreateDocCategory
 * returns or through free functions, and read the tables back with SQL. The object carries a
 * current category, which a lookup or a creation sets and the edits then work on. The Edit
 * functions instead take the captions and a callback with the edits. Tests from KeptOrAlone on
 * mostly run such edits both with statements sent at once and with statements deferred, and expect
 * the same rows and errors.
 */
#include "DocCategoryTestSupport.h"

#include "updatelib/DocCategory.h"
#include "updatelib/steps/CategoryRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The initial database: named categories, an empty catalog.
using DocCategoryTest = CategoryDatabaseAt<1>;
// Named categories as version 36 leaves them (filters with their key, ordered
// columns). The chain has written its own categories by then: the tests' ones
// have captions of their own.
using DocCategoryCaptionTest = CategoryDatabaseAt<36>;
// Coded categories as version 109 leaves them, beside the chain's; the tests'
// codes and captions are their own.
using DocCategoryCodeTest = CategoryDatabaseAt<109>;

// The refusal shared by the by-code operations when the database still has the named model.
const QString kOlder107 = QStringLiteral("Функциональность не поддерживается на схемах данных младше 107.");

TEST_F(DocCategoryTest, ModelIsChosenByThePresenceOfParentCategoryId)
{
    // The initial database links categories by parent_category_id.
    EXPECT_NE(dynamic_cast<TNamedDocCategory*>(TDocCategory::CreateDocCategory().get()), nullptr);

    // A column of that name in another letter case counts as well.
    Exec(QStringLiteral("alter table doc_categories rename column parent_category_id to \"Parent_Category_ID\""));
    // Each check calls the factory anew, because the model is chosen when the object is created.
    // The quoted name keeps its capitals in PostgreSQL, so an exact comparison with the lower-case
    // name would miss it.
    EXPECT_NE(dynamic_cast<TNamedDocCategory*>(TDocCategory::CreateDocCategory().get()), nullptr);
    // Gives the column back the name it had at the start of the test.
    Exec(QStringLiteral("alter table doc_categories rename column \"Parent_Category_ID\" to parent_category_id"));

}

TEST_F(DocCategoryCodeTest, ModelIsChosenByThePresenceOfParentCategoryId)
{
    // A column of that name in another table does not count.
    Exec(QStringLiteral("create table other_tree (parent_category_id integer)"));
    // A search for the column name alone would now find it in other_tree and choose the named
    // model; the search has to be tied to doc_categories.
    EXPECT_NE(dynamic_cast<TCodedDocCategory*>(TDocCategory::CreateDocCategory().get()), nullptr);
}

TEST_F(DocCategoryTest, EachModelRefusesTheOperationsOfTheOther)
{
    // The plain Create raises, so objects are to be had from CreateDocCategory, which picks the
    // model.
    EXPECT_EQ(ErrorOf([] { TDocCategory::Create(); }),
              QStringLiteral("Нельзя использовать конструктор, вместо этого используйте class method CreateDocCategory"));

    const auto named = TDocCategory::CreateDocCategory();
    const QString code = QStringLiteral("kvbOrders");
    // The last two entries are free functions that take no object, yet they must refuse with the
    // same text as the methods.
    const struct
    {
        const char* name;
        std::function<void()> call;
    } byCode[] = {
        {"FindCategoryByCode", [&] { named->FindCategoryByCode(code); }},
        {"AddCategoryByCode", [&] { named->AddCategoryByCode(code); }},
        {"UpdateCategoryByCode", [&] { named->UpdateCategoryByCode(code); }},
        {"DelCategoryByCode", [&] { named->DelCategoryByCode(code); }},
        {"CopyColumnsToCategory", [&] { named->CopyColumnsToCategory(code, code); }},
        {"AddDocCategoryByCode", [&] { AddDocCategoryByCode(code); }},
        {"UpdateDocCategoryByCode", [&] { UpdateDocCategoryByCode(code); }},
    };
    for (const auto& c : byCode)
        EXPECT_EQ(ErrorOf(c.call), kOlder107) << c.name;
}

TEST_F(DocCategoryCodeTest, EachModelRefusesTheOperationsOfTheOther)
{
    // Version 109 comes with the chain's own categories, so the test compares with a count taken
    // beforehand and not with zero.
    const int before = count(QStringLiteral("doc_categories"));
    const auto coded = TDocCategory::CreateDocCategory();
    // The refusal goes the other way here: creating a category by captions belongs to the named
    // model, and it must fail before it inserts anything.
    EXPECT_EQ(ErrorOf([&] { coded->CreateCategory(QStringLiteral("Новая"), QString(), QStringLiteral("select 1"),
                                                  QString(), 0); }),
              QStringLiteral("Функциональность не поддерживается на схемах данных старше 106."));
    EXPECT_EQ(count(QStringLiteral("doc_categories")), before);
}

TEST_F(DocCategoryTest, CreateCategoryInsertsUnderTheParentAndTakesTheNewRowsIdentity)
{
    const int other = AddNamed(QStringLiteral("Прочее")); // an earlier row, so ids differ from counts
    const auto category = TDocCategory::CreateDocCategory();
    // An empty parent caption makes a root category, stored with a null parent_category_id.
    category->CreateCategory(QStringLiteral("Документооборот с КВБ"), QString(), QStringLiteral("select 1"),
                             QStringLiteral("ORDER"), 3);
    const int root = category->DocCategoryID();
    EXPECT_NE(root, other);
    // concat_ws leaves out null arguments together with their separator, so the parent is turned
    // into the text NULL to keep its place in the result.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', caption, coalesce(parent_category_id::text, 'NULL'), sql_str, "
                                    "sort_order, doc_type) from doc_categories where doc_category_id = %1")
                         .arg(root)),
              QStringLiteral("Документооборот с КВБ|NULL|select 1|3|ORDER"));

    // The parent is given by caption and found first; its id goes into the new row. The same
    // object then moves its current category from the root to the new one.
    category->CreateCategory(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с КВБ"),
                             QStringLiteral("select d.doc_id\r\nfrom documents d\r\nwhere d.doc_type = 'REPORT'"),
                             QStringLiteral("REPORT"), 2);
    const int reports = category->DocCategoryID();
    // Creation also fills the parent id, unlike FindCategory, after which the parent id reads -1.
    EXPECT_EQ(category->ParentDocCategoryID(), root);
    // A carriage return and a line feed become one space each, so every CR LF in the query text is
    // stored as two spaces.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', caption, parent_category_id, sql_str, sort_order, doc_type) "
                                    "from doc_categories where doc_category_id = %1")
                         .arg(reports)),
              QStringLiteral("Отчеты|%1|select d.doc_id  from documents d  where d.doc_type = 'REPORT'|2|REPORT").arg(root));
}

TEST_F(DocCategoryTest, CreateCategoryOfAnExistingCaptionInsertsNothing)
{
    // The existing row differs from the call below in query, sort order and type, so any
    // overwriting would be seen.
    const int root = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int existing = AddNamed(QStringLiteral("Отчеты"), root, QStringLiteral("select old"));
    const auto category = TDocCategory::CreateDocCategory();
    // The category already there becomes the current one, so edits that follow a creation work
    // whether or not the row was new.
    category->CreateCategory(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с КВБ"),
                             QStringLiteral("select new"), QStringLiteral("REPORT"), 7);
    EXPECT_EQ(category->DocCategoryID(), existing);
    // The root and the existing category; a third row would mean a duplicate was inserted.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_categories")).toInt(), 2);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', sql_str, sort_order, coalesce(doc_type, 'NULL')) "
                                    "from doc_categories where doc_category_id = %1")
                         .arg(existing)),
              QStringLiteral("select old|0|NULL"));
}

TEST_F(DocCategoryTest, CreateCategoryUnderAMissingParentRaisesAndInsertsNothing)
{
    // The parent is looked up before the insert. A wrong parent caption therefore raises, and no
    // category is left at the root by mistake.
    const auto category = TDocCategory::CreateDocCategory();
    EXPECT_EQ(ErrorOf([&] { category->CreateCategory(QStringLiteral("Отчеты"), QStringLiteral("Нет такой"),
                                                     QStringLiteral("select 1"), QString(), 0); }),
              QStringLiteral("Не найдена родительская категория \"Нет такой\""));
    // Zero is a fair check here because the initial catalog is empty and the test added nothing.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_categories")).toInt(), 0);
}

TEST_F(DocCategoryTest, NamedLookupWithoutParentSearchesEveryDepthAndRefusesTwins)
{
    // Two branches: the first root holds "Отчеты", which holds "Счета"; the second root holds
    // another "Отчеты". That caption is unique under a given parent but not in the whole tree.
    const int kvb = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int cbr = AddNamed(QStringLiteral("Документооборот с ЦБ РФ"));
    const int kvbReports = AddNamed(QStringLiteral("Отчеты"), kvb);
    const int invoices = AddNamed(QStringLiteral("Счета"), kvbReports);
    const int cbrReports = AddNamed(QStringLiteral("Отчеты"), cbr);
    const auto category = TDocCategory::CreateDocCategory();

    // With an empty parent the named model looks at the whole tree, and finds "Счета" two levels
    // down.
    EXPECT_TRUE(category->FindCategory(QStringLiteral("Счета"), QString()));
    EXPECT_EQ(category->DocCategoryID(), invoices);
    EXPECT_TRUE(category->FindCategory(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с ЦБ РФ")));
    EXPECT_EQ(category->DocCategoryID(), cbrReports);
    // A lookup fills only the category's own id; the parent id stays -1 although the row has a
    // parent.
    EXPECT_EQ(category->ParentDocCategoryID(), -1);
    // "Счета" lies under "Отчеты", not the reverse. A lookup that finds nothing also clears the
    // current category, so later edits cannot land on the one found before.
    EXPECT_FALSE(category->FindCategory(QStringLiteral("Отчеты"), QStringLiteral("Счета")));
    EXPECT_EQ(category->DocCategoryID(), -1);
    // Both "Отчеты" match when no parent is given, and the lookup raises instead of taking one of
    // them. The text puts the parent caption before the slash, and here it is empty.
    EXPECT_EQ(ErrorOf([&] { category->FindCategory(QStringLiteral("Отчеты"), QString()); }),
              QStringLiteral("Найдено несколько категорий \"/Отчеты\"."));
    // Captions compare without regard to letter case.
    EXPECT_TRUE(category->FindCategory(QStringLiteral("СЧЕТА"), QStringLiteral("отчеты")));
    EXPECT_EQ(category->DocCategoryID(), invoices);
}

TEST_F(DocCategoryCodeTest, CodedLookupNeedsTheParentCaptionAndRefusesTwinCodes)
{
    AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Проверочный документооборот"));
    const int orders = AddCoded(QStringLiteral("tstOrders"), QStringLiteral("Проверочные поручения"), QStringLiteral("tstDocFlow"));
    const auto category = TDocCategory::CreateDocCategory();

    // The coded model does not search every depth: with an empty parent, a category that has a
    // parent is not found.
    EXPECT_FALSE(category->FindCategory(QStringLiteral("Проверочные поручения"), QString()));
    EXPECT_TRUE(category->FindCategory(QStringLiteral("Проверочные поручения"), QStringLiteral("Проверочный документооборот")));
    EXPECT_EQ(category->DocCategoryID(), orders);

    EXPECT_TRUE(category->FindCategoryByCode(QStringLiteral("tstOrders")));
    EXPECT_EQ(category->DocCategoryID(), orders);
    EXPECT_FALSE(category->FindCategoryByCode(QStringLiteral("tstReports")));
    // As with captions, a code that is not found leaves no current category.
    EXPECT_EQ(category->DocCategoryID(), -1);
    // Nothing in the table stops a second row with the same code, so the lookup itself has to
    // refuse the pair. The two rows have different captions, which shows that the code alone
    // decides.
    AddCoded(QStringLiteral("tstOrders"), QStringLiteral("Проверочные поручения (копия)"));
    EXPECT_EQ(ErrorOf([&] { category->FindCategoryByCode(QStringLiteral("tstOrders")); }),
              QStringLiteral("Найдено несколько категорий \"tstOrders\"."));
}

TEST_F(DocCategoryTest, NamedChangeParentMovesTheCurrentCategoryAndKeepsItWhenTheTargetIsMissing)
{
    const int kvb = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int reports = AddNamed(QStringLiteral("Отчеты"), kvb);
    const int invoices = AddNamed(QStringLiteral("Счета"), reports);
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Счета"), QStringLiteral("Отчеты")));

    // The arguments are the new parent's caption and then the caption of that parent's own parent.
    // The error prints them from the top down, "Документооборот с КВБ/Нет такой".
    EXPECT_EQ(ErrorOf([&] { category->ChangeParentCategory(QStringLiteral("Нет такой"),
                                                           QStringLiteral("Документооборот с КВБ")); }),
              QStringLiteral("Категория \"Документооборот с КВБ/Нет такой\" не найдена."));
    // Searching for the target must not disturb the current category: a failed move leaves both
    // the object and the row as they were.
    EXPECT_EQ(category->DocCategoryID(), invoices);
    EXPECT_EQ(Scalar(QStringLiteral("select parent_category_id from doc_categories where doc_category_id = %1").arg(invoices))
                  .toInt(),
              reports);

    // "Счета" moves up from "Отчеты" to the root above it. The current category stays the same and
    // its parent id now names the new parent.
    category->ChangeParentCategory(QStringLiteral("Документооборот с КВБ"), QString());
    EXPECT_EQ(category->DocCategoryID(), invoices);
    EXPECT_EQ(category->ParentDocCategoryID(), kvb);
    EXPECT_EQ(Scalar(QStringLiteral("select parent_category_id from doc_categories where doc_category_id = %1").arg(invoices))
                  .toInt(),
              kvb);
}

TEST_F(DocCategoryCodeTest, CodedChangeParentMovesByParentCode)
{
    // "Проверочные сводки" and "Проверочные действия" lie side by side under one root, and the
    // category to move starts under the first.
    AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Проверочный документооборот"));
    AddCoded(QStringLiteral("tstReports"), QStringLiteral("Проверочные сводки"), QStringLiteral("tstDocFlow"));
    AddCoded(QStringLiteral("tstCorpActions"), QStringLiteral("Проверочные действия"), QStringLiteral("tstDocFlow"));
    const int taxes = AddCoded(QStringLiteral("tstTaxDisclosure"), QStringLiteral("Проверочные раскрытия"),
                               QStringLiteral("tstReports"));
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategoryByCode(QStringLiteral("tstTaxDisclosure")));

    // The captions serve only to find the new parent; what the row stores is that parent's code,
    // here tstCorpActions.
    category->ChangeParentCategory(QStringLiteral("Проверочные действия"), QStringLiteral("Проверочный документооборот"));
    EXPECT_EQ(Scalar(QStringLiteral("select parent_code from doc_categories where doc_category_id = %1").arg(taxes))
                  .toString(),
              QStringLiteral("tstCorpActions"));
    EXPECT_EQ(category->DocCategoryID(), taxes);

    EXPECT_EQ(ErrorOf([&] { category->ChangeParentCategory(QStringLiteral("Нет такой"),
                                                           QStringLiteral("Проверочный документооборот")); }),
              QStringLiteral("Категория \"Проверочный документооборот/Нет такой\" не найдена."));
    // A second category with the same caption under the same parent makes the target ambiguous.
    // The move raises, and the row keeps the parent code from the successful move above.
    AddCoded(QStringLiteral("tstCorpActions2"), QStringLiteral("Проверочные действия"), QStringLiteral("tstDocFlow"));
    EXPECT_EQ(ErrorOf([&] { category->ChangeParentCategory(QStringLiteral("Проверочные действия"),
                                                           QStringLiteral("Проверочный документооборот")); }),
              QStringLiteral("Найдено несколько категорий \"Проверочный документооборот/Проверочные действия\"."));
    EXPECT_EQ(Scalar(QStringLiteral("select parent_code from doc_categories where doc_category_id = %1").arg(taxes))
                  .toString(),
              QStringLiteral("tstCorpActions"));
}

// Copying the columns of "Проверочные поручения" (under "Проверочный
// документооборот") onto "Проверочные шаблоны" (under the orders): the
// columns the templates end with for each source.
struct CopyColumnsCase
{
    const char* name;
    QString source;
    QString sourceParent;
    QString expected;
};

// The case that really copies must stay last: the test that runs these without resetting the
// columns expects templateColumns in the first two cases.
std::vector<CopyColumnsCase> CopyColumnsCases(const QString& templateColumns, const QString& ordersColumns)
{
    return {
        {"missing source", QStringLiteral("Нет такой"), QString(), templateColumns},
        {"itself", QStringLiteral("Проверочные шаблоны"), QStringLiteral("Проверочные поручения"), templateColumns},
        {"another category", QStringLiteral("Проверочные поручения"), QStringLiteral("Проверочный документооборот"), ordersColumns},
    };
}

TEST_F(DocCategoryCaptionTest, CopyColumnsReplacesTheCurrentCategorysColumnsOnlyWhenThereIsAnotherSource)
{
    const int kvb = AddNamed(QStringLiteral("Проверочный документооборот"));
    const int orders = AddNamed(QStringLiteral("Проверочные поручения"), kvb);
    const int templates = AddNamed(QStringLiteral("Проверочные шаблоны"), orders);
    AddColumns(orders, {QStringLiteral("doc_num"), QStringLiteral("reg_n")});
    AddColumns(templates, {QStringLiteral("description")});
    // Both column lists are read before any copying, so they are fixed values to compare with and
    // do not follow the changes made below.
    const QString ordersColumns = ColumnsOf(orders);
    const QString templateColumns = ColumnsOf(templates);
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Проверочные шаблоны"), QStringLiteral("Проверочные поручения")));

    // Besides the copied columns, the loop checks that the source keeps its own and that looking
    // the source up has not made it the current category.
    for (const auto& c : CopyColumnsCases(templateColumns, ordersColumns)) {
        category->CopyColumns(c.source, c.sourceParent);
        EXPECT_EQ(ColumnsOf(templates), c.expected) << c.name;
        EXPECT_EQ(ColumnsOf(orders), ordersColumns) << c.name;
        EXPECT_EQ(category->DocCategoryID(), templates) << c.name;
    }
}

TEST_F(DocCategoryCodeTest, CopyColumnsToCategoryReplacesTheDestinationOnlyWhenThereIsAnotherSource)
{
    const int orders = AddCoded(QStringLiteral("tstOrders"), QStringLiteral("Проверочные поручения"));
    const int templates = AddCoded(QStringLiteral("tstOrderTemplates"), QStringLiteral("Проверочные шаблоны"), QStringLiteral("tstOrders"));
    AddColumns(orders, {QStringLiteral("doc_num"), QStringLiteral("reg_n")});
    AddColumns(templates, {QStringLiteral("description")});
    const QString ordersColumns = ColumnsOf(orders);
    const QString templateColumns = ColumnsOf(templates);
    const auto category = TDocCategory::CreateDocCategory();

    // A source code that differs only in letter case still names the destination itself, so its
    // columns must stay. As above, the case that changes them comes last.
    const struct
    {
        const char* name;
        QString source;
        QString expected;
    } cases[] = {
        {"missing source", QStringLiteral("tstNothing"), templateColumns},
        {"itself", QStringLiteral("tstOrderTemplates"), templateColumns},
        {"itself in other letter case", QStringLiteral("TSTORDERTEMPLATES"), templateColumns},
        {"another category", QStringLiteral("tstOrders"), ordersColumns},
    };
    for (const auto& c : cases) {
        category->CopyColumnsToCategory(c.source, QStringLiteral("tstOrderTemplates"));
        EXPECT_EQ(ColumnsOf(templates), c.expected) << c.name;
        EXPECT_EQ(ColumnsOf(orders), ordersColumns) << c.name;
        // Both categories are given by code, so the copy needs no current category and sets none:
        // the id stays -1.
        EXPECT_EQ(category->DocCategoryID(), -1) << c.name;
    }
}

TEST_F(DocCategoryCaptionTest, DuplicateColumnsAndFiltersAreIgnored)
{
    const int orders = AddNamed(QStringLiteral("Проверочные поручения"));
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Проверочные поручения"), QString()));
    BeginUpdateTransaction(); // a refused duplicate must not spoil the step's transaction

    category->AddColumn(QStringLiteral("reg_n"), QStringLiteral("Рег. № поручения"), QStringLiteral("o.reg_n"), 10);
    // The second reg_n differs in caption, expression and order, yet the first one stays whole; a
    // duplicate is skipped, not merged.
    category->AddColumn(QStringLiteral("reg_n"), QStringLiteral("Другое"), QStringLiteral("x"), 1);
    category->SetFilter(QStringLiteral("Status"));
    category->SetFilter(QStringLiteral("Status"));
    // A new filter after the refused one shows that the transaction still works. In PostgreSQL a
    // statement that fails makes the following ones fail until a rollback, so a raw unique
    // violation would lose this row too.
    category->SetFilter(QStringLiteral("dread"));
    CommitUpdateTransaction();

    // ColumnsOf writes a column as name:caption:expression:order.
    EXPECT_EQ(ColumnsOf(orders), QStringLiteral("reg_n:Рег. № поручения:o.reg_n:10"));
    // The C collation sorts by bytes, which puts the capital S of Status before the small d of
    // dread. Under a language collation the order could be the reverse.
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1 order by filter_mnemonic collate \"C\"").arg(orders)),
              QStringLiteral("Status,dread"));

    // Clearing filters and deleting columns both work on the current category and leave its row in
    // place.
    category->ClearFilters();
    category->DelAllColumn();
    // The argument carries a where clause after the table name, so the count covers this category
    // alone.
    EXPECT_EQ(count(QStringLiteral("doc_filters where doc_category = %1").arg(orders)), 0);
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where doc_category_id = %1").arg(orders)), 0);
}

TEST_F(DocCategoryCaptionTest, TextsWithApostrophesAreStoredAsTheyAre)
{
    const int id = AddNamed(QStringLiteral("Проверочные поручения"));
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Проверочные поручения"), QString()));

    // CR LF turns into two spaces and a lone line feed into one, while the apostrophes in the
    // query are stored unchanged.
    category->UpdateSQLStr(QStringLiteral("select d.doc_id\r\nfrom documents d\nwhere d.doc_type = 'ORDER'"));
    EXPECT_EQ(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(id)).toString(),
              QStringLiteral("select d.doc_id  from documents d where d.doc_type = 'ORDER'"));
    // Of the two query texts the second is the one stored.
    category->UpdateSQLStrAccOrSQL(QStringLiteral("jet text"), QStringLiteral("select 'server'"));
    EXPECT_EQ(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(id)).toString(),
              QStringLiteral("select 'server'"));

    // The apostrophe goes through each place where text enters a statement: as a new value, and in
    // the conditions that find a column by its name and old caption.
    category->AddColumn(QStringLiteral("o'name"), QStringLiteral("Д'Артаньян"), QStringLiteral("coalesce(o.name, '')"), 1);
    category->RenameColumn(QStringLiteral("o'name"), QStringLiteral("Д'Артаньян"), QStringLiteral("Имя 'в кавычках'"));
    category->SetFilter(QStringLiteral("O'k"));
    // The object goes on by id, so the type and sort order set after the renaming still reach the
    // same row although its caption has changed.
    category->RenameCategory(QStringLiteral("Проверочные поручения 'КВБ'"));
    category->SetDocType(QStringLiteral("O'RDER"));
    category->UpdateSortOrder(5);
    EXPECT_EQ(ColumnsOf(id), QStringLiteral("o'name:Имя 'в кавычках':coalesce(o.name, ''):1"));
    EXPECT_EQ(Scalar(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1").arg(id)).toString(),
              QStringLiteral("O'k"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', caption, doc_type, sort_order) from doc_categories "
                                    "where doc_category_id = %1")
                         .arg(id)),
              QStringLiteral("Проверочные поручения 'КВБ'|O'RDER|5"));

    // The name is a search condition here; if its apostrophe were not escaped, the delete would
    // fail or miss the row.
    category->DelColumn(QStringLiteral("o'name"));
    EXPECT_EQ(ColumnsOf(id), QString());
}

TEST_F(DocCategoryCaptionTest, RenameColumnChangesOnlyTheCaptionItStillHas)
{
    const int id = AddNamed(QStringLiteral("Проверочные поручения"));
    AddColumns(id, {QStringLiteral("doc_num")});
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Проверочные поручения"), QString()));
    // The stored caption is "doc_num!", so a renaming from "Другая" matches nothing. It passes
    // without an error, and a caption changed in the meantime is not overwritten.
    category->RenameColumn(QStringLiteral("doc_num"), QStringLiteral("Другая"), QStringLiteral("№"));
    EXPECT_EQ(ColumnsOf(id), QStringLiteral("doc_num:doc_num!:d.doc_num:1"));
    // Name and old caption both match now, and the caption alone changes; expression and order
    // stay.
    category->RenameColumn(QStringLiteral("doc_num"), QStringLiteral("doc_num!"), QStringLiteral("№"));
    EXPECT_EQ(ColumnsOf(id), QStringLiteral("doc_num:№:d.doc_num:1"));
}

TEST_F(DocCategoryCaptionTest, DelCategoryRemovesColumnsFiltersAndRowOfTheCurrentCategoryOnly)
{
    const int orders = AddNamed(QStringLiteral("Проверочные поручения"));
    const int reports = AddNamed(QStringLiteral("Проверочные сводки"));
    AddColumns(orders, {QStringLiteral("doc_num")});
    AddColumns(reports, {QStringLiteral("doc_num")});
    // The second category gets the same column and filter, so a delete without the category
    // condition would take its rows too.
    Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'Status'), (%2, 'Status')")
             .arg(orders)
             .arg(reports));
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Проверочные поручения"), QString()));
    category->DelCategory();
    // Limits the checks to the two categories made here, because the chain has rows of its own in
    // these tables.
    const QString own = QStringLiteral("in (%1, %2)").arg(orders).arg(reports);
    EXPECT_EQ(Column(QStringLiteral("select doc_category_id from doc_categories where doc_category_id ") + own),
              QString::number(reports));
    EXPECT_EQ(Column(QStringLiteral("select distinct doc_category_id from doc_list_columns where doc_category_id ") + own),
              QString::number(reports));
    EXPECT_EQ(Column(QStringLiteral("select doc_category from doc_filters where doc_category ") + own), QString::number(reports));
}

TEST_F(DocCategoryTest, SetCategorySqlNamesTheCaptionFirstWhenTheCategoryIsMissing)
{
    const int kvb = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int orders = AddNamed(QStringLiteral("Поручения"), kvb);
    // This error puts the category's caption before its parent's, the reverse of the order
    // ChangeParentCategory uses. The exact text is checked, so the two orders must not be unified
    // unnoticed.
    EXPECT_EQ(ErrorOf([] { SetCategorySql(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с КВБ"),
                                          QStringLiteral("select 1")); }),
              QStringLiteral("Категория \"Отчеты/Документооборот с КВБ\" не найдена."));
    // The query goes through the same line-break replacement as UpdateSQLStr: CR LF is stored as
    // two spaces.
    SetCategorySql(QStringLiteral("Поручения"), QStringLiteral("Документооборот с КВБ"),
                   QStringLiteral("select d.doc_id\r\nfrom documents d"));
    EXPECT_EQ(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(orders)).toString(),
              QStringLiteral("select d.doc_id  from documents d"));
}

TEST_F(DocCategoryCodeTest, DeletingByCaptionRemovesEverythingThatHangsOnTheCategory)
{
    // The two "Проверочные сводки" lie under different roots, so deleting one of them by caption
    // depends on the parent caption being used.
    const int kvb = AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Проверочный документооборот"));
    const int cbr = AddCoded(QStringLiteral("tstCbrDocFlow"), QStringLiteral("Проверочный обмен с ЦБ"));
    const int kvbReports = AddCoded(QStringLiteral("tstReports"), QStringLiteral("Проверочные сводки"), QStringLiteral("tstDocFlow"));
    const int cbrReports = AddCoded(QStringLiteral("tstCbrReports"), QStringLiteral("Проверочные сводки"), QStringLiteral("tstCbrDocFlow"));
    for (int id : {kvb, cbr, kvbReports, cbrReports}) {
        AddColumns(id, {QStringLiteral("doc_num")});
        // A single arg call fills each %1 in the text, so the category gets a filter, a group
        // right and a document type link from one Exec.
        Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'Status');"
                            "insert into s_users_doc_categories_rights (group_id, doc_category_id) values (1, %1);"
                            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) values (%1, 7)")
                 .arg(id));
    }
    // The joined ids serve both as the in list of the queries and as the expected result, which
    // therefore has to be in ascending order like the query's output.
    const auto ids = [](std::initializer_list<int> list) {
        QStringList s;
        for (int id : list)
            s << QString::number(id);
        return s.join(QLatin1Char(','));
    };
    const QString own = ids({kvb, cbr, kvbReports, cbrReports});
    // Reads which of the four categories still have rows in a table. The column is a parameter
    // because doc_filters names it doc_category, not doc_category_id.
    const auto remaining = [&](const QString& table, const QString& column) {
        return Column(QStringLiteral("select %1 from %2 where %1 in (%3) order by 1").arg(column, table, own));
    };

    // The child goes before its root, so the root has nothing under it when its turn comes below.
    DeleteDocCategoryByCaption(QStringLiteral("Проверочные сводки"), QStringLiteral("Проверочный обмен с ЦБ"));
    // A caption that does not exist is passed over without an error.
    DeleteDocCategoryByCaption(QStringLiteral("Нет такой"), QString());
    DeleteDocCategoryByCaption(QStringLiteral("Проверочные сводки"), QString()); // not a root: nothing
    DeleteDocCategoryByCaption(QStringLiteral("Проверочный обмен с ЦБ"), QString());
    // What is left is the first branch, and the same two ids must remain in each of the five
    // tables.
    const QString expected = ids({kvb, kvbReports});
    EXPECT_EQ(remaining(QStringLiteral("doc_categories"), QStringLiteral("doc_category_id")), expected);
    EXPECT_EQ(remaining(QStringLiteral("doc_list_columns"), QStringLiteral("doc_category_id")), expected);
    EXPECT_EQ(remaining(QStringLiteral("doc_filters"), QStringLiteral("doc_category")), expected);
    EXPECT_EQ(remaining(QStringLiteral("s_users_doc_categories_rights"), QStringLiteral("doc_category_id")), expected);
    EXPECT_EQ(remaining(QStringLiteral("doc_category_doc_type_codes"), QStringLiteral("doc_category_id")), expected);
}

TEST_F(DocCategoryCodeTest, DelCategoryByCodeRemovesItsColumnsFiltersAndRow)
{
    const int orders = AddCoded(QStringLiteral("tstOrders"), QStringLiteral("Проверочные поручения"));
    const int reports = AddCoded(QStringLiteral("tstReports"), QStringLiteral("Проверочные сводки"));
    for (int id : {orders, reports}) {
        AddColumns(id, {QStringLiteral("doc_num"), QStringLiteral("reg_n")});
        Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'Status')").arg(id));
    }
    // A fresh object is enough, as the code names the category and no lookup has to come first.
    TDocCategory::CreateDocCategory()->DelCategoryByCode(QStringLiteral("tstOrders"));
    const QString own = QStringLiteral("in (%1, %2)").arg(orders).arg(reports);
    EXPECT_EQ(Column(QStringLiteral("select code from doc_categories where doc_category_id ") + own), QStringLiteral("tstReports"));
    EXPECT_EQ(Column(QStringLiteral("select distinct doc_category_id from doc_list_columns where doc_category_id ") + own),
              QString::number(reports));
    EXPECT_EQ(Column(QStringLiteral("select doc_category from doc_filters where doc_category ") + own), QString::number(reports));
}

// The edits of a category found by its captions run one statement at a time,
// or, while a step keeps its statements, travel with them as one piece that
// looks the category up itself: both leave the same rows and raise the same.
class KeptOrAlone
{
public:
    // Deferring starts with the constructor, so rows a test adds before it are written at once.
    // There is no destructor to stop it: a test has to call Send, or switch deferring off itself
    // when Send may not be reached.
    explicit KeptOrAlone(bool kept)
        : m_kept(kept)
    {
        if (m_kept)
            SetDeferredStatements(true);
    }
    // Sends what was kept (raising its first failure).
    void Send()
    {
        // Turning deferring off is what sends the statements, so errors of the kept edits come out
        // of this call.
        if (m_kept)
            SetDeferredStatements(false);
    }
    // Added to the failure messages, as the same check runs once in each mode.
    const char* Name() const { return m_kept ? "kept" : "alone"; }

private:
    bool m_kept;
};

TEST_F(DocCategoryCaptionTest, EditsOfACategoryFoundByCaptionAreTheSameKeptAndAlone)
{
    for (const bool kept : {false, true}) {
        // Gives "0" or "1". The rows of the first pass stay in the database, so the captions need
        // a different ending in the second to remain unique.
        const QString n = QString::number(kept);
        const QString rootCaption = QStringLiteral("Проверочный корень ") + n;
        const int root = AddNamed(rootCaption);
        const int reports = AddNamed(QStringLiteral("Отчеты"), root, QStringLiteral("select old"));
        // Goes at the end of the edits by a delete inside the callback; its caption differs from
        // that of the reports category so that a lookup without a parent is not ambiguous.
        const int elsewhere = AddNamed(QStringLiteral("Отчеты ") + n, 0, QStringLiteral("select old"));
        AddColumns(reports, {QStringLiteral("doc_num"), QStringLiteral("reg_n")});
        const auto category = TDocCategory::CreateDocCategory();

        KeptOrAlone mode(kept);
        // The lookup and the edits are one call, because in kept mode the category's id is not
        // known while the callback runs. The edits are written without naming the category.
        category->EditIfFound(QStringLiteral("Отчеты"), rootCaption, [&] {
            // The doubled apostrophe here is part of the query text itself, so both apostrophes
            // must be stored.
            category->UpdateSQLStr(QStringLiteral("select d.doc_id\r\nfrom documents d where d.doc_num = 'N''1'"));
            category->AddColumn(QStringLiteral("doc_num"), QStringLiteral("Другое"), QString(), 9); // kept as it is
            category->AddColumn(QStringLiteral("doc_date"), QStringLiteral("Дата"), QStringLiteral("d.doc_date"), 20);
            category->DelColumn(QStringLiteral("reg_n"));
            // Works only because the repeated AddColumn above left the old caption "doc_num!" in
            // place; had it written "Другое", this renaming would match nothing.
            category->RenameColumn(QStringLiteral("doc_num"), QStringLiteral("doc_num!"), QStringLiteral("№"));
            category->SetFilter(QStringLiteral("Date"));
            category->SetFilter(QStringLiteral("Date"));
            category->UpdateSortOrder(4);
        });
        // A category that is not there is passed over, edits and all.
        category->EditIfFound(QStringLiteral("Нет такой"), rootCaption, [&] { category->UpdateSQLStr(QStringLiteral("x")); });
        category->EditIfFound(QStringLiteral("Отчеты ") + n, QString(), [&] { category->DelCategory(); });
        // Has to come before the checks, which would otherwise read rows that the kept edits have
        // not reached yet.
        mode.Send();

        // The found category is current only during the callback; afterwards the object has none,
        // in either mode.
        EXPECT_EQ(category->DocCategoryID(), -1) << mode.Name();
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', sql_str, sort_order) from doc_categories where doc_category_id = %1")
                             .arg(reports)),
                  QStringLiteral("select d.doc_id  from documents d where d.doc_num = 'N''1'|4"))
            << mode.Name();
        // The removed reg_n is gone, and doc_num keeps its expression and order with a new
        // caption. The list goes by name, so doc_date with order 20 stands before doc_num with
        // order 1.
        EXPECT_EQ(ColumnsOf(reports), QStringLiteral("doc_date:Дата:d.doc_date:20,doc_num:№:d.doc_num:1")) << mode.Name();
        EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1").arg(reports)),
                  QStringLiteral("Date"))
            << mode.Name();
        EXPECT_EQ(count(QStringLiteral("doc_categories where doc_category_id = %1").arg(elsewhere)), 0) << mode.Name();
        EXPECT_EQ(count(QStringLiteral("doc_categories where sql_str = 'x'")), 0) << mode.Name();
    }
}

TEST_F(DocCategoryCaptionTest, AMissingOrTwinCategoryRaisesTheSameKeptAndAloneAfterWhatCameBefore)
{
    // The two categories named "Близнец" lie at different depths, so each is valid in its place,
    // and only a lookup without a parent caption meets both.
    const int root = AddNamed(QStringLiteral("Проверочный корень"));
    const int reports = AddNamed(QStringLiteral("Отчеты"), root);
    AddNamed(QStringLiteral("Близнец"), root);
    AddNamed(QStringLiteral("Близнец"), reports);
    const struct
    {
        const char* name;
        std::function<void(TDocCategory&)> edit;
        QString error;
    } cases[] = {
        {"missing",
         [](TDocCategory& c) { c.EditOrRaise(QStringLiteral("Нет такой"), QStringLiteral("Проверочный корень"), [] {}); },
         QStringLiteral("Категория \"Нет такой/Проверочный корень\" не найдена.")},
        {"twins",
         [](TDocCategory& c) { c.EditIfFound(QStringLiteral("Близнец"), QString(), [&c] { c.DelAllColumn(); }); },
         QStringLiteral("Найдено несколько категорий \"/Близнец\".")},
        // An edit that begins by changing the category's row finds the row
        // through that change: twins are renamed by none of it.
        {"twins renamed",
         [](TDocCategory& c) {
             // Here the renaming comes first, so it is the statement most likely to touch both
             // rows before they are counted. The checks below look for "Один" to show that it
             // changed neither.
             c.EditIfFound(QStringLiteral("Близнец"), QString(), [&c] {
                 c.RenameCategory(QStringLiteral("Один"));
                 c.DelAllColumn();
             });
         },
         QStringLiteral("Найдено несколько категорий \"/Близнец\".")},
        {"missing resorted",
         [](TDocCategory& c) {
             // The category is missing, so the update of its sort order finds no row. That must
             // still raise, and not pass as an update of nothing.
             c.EditOrRaise(QStringLiteral("Нет такой"), QStringLiteral("Проверочный корень"), [&c] {
                 c.UpdateSortOrder(3);
                 c.SetFilter(QStringLiteral("Date"));
             });
         },
         QStringLiteral("Категория \"Нет такой/Проверочный корень\" не найдена.")},
        {"twin parent",
         [](TDocCategory& c) { c.EditCreated(QStringLiteral("Новая"), QStringLiteral("Близнец"), QString(), QString(), 0, [] {}); },
         QStringLiteral("Найдено несколько категорий \"/Близнец\".")},
        {"missing parent",
         [](TDocCategory& c) { c.EditCreated(QStringLiteral("Новая"), QStringLiteral("Нет такой"), QString(), QString(), 0, [] {}); },
         QStringLiteral("Не найдена родительская категория \"Нет такой\"")},
    };
    for (const auto& c : cases)
        for (const bool kept : {false, true}) {
            // A text of its own for each case and mode, for example "select missing 0" and "select
            // missing 1". A value left by an earlier pass cannot be taken for the one this pass
            // writes.
            const QString sql = QStringLiteral("select %1 %2").arg(QLatin1String(c.name)).arg(kept);
            const auto category = TDocCategory::CreateDocCategory();
            KeptOrAlone mode(kept);
            EXPECT_EQ(ErrorOf([&] {
                          // A valid edit goes first. It must survive the failure of the next one,
                          // so a group of kept statements may not be dropped as a whole.
                          category->EditOrRaise(QStringLiteral("Отчеты"), QStringLiteral("Проверочный корень"),
                                                [&] { category->UpdateSQLStr(sql); });
                          c.edit(*category);
                          // In kept mode the error may not come until the statements are sent, so
                          // sending is part of the guarded call. When sent alone, the edit itself
                          // raises and this line is not reached.
                          mode.Send();
                      }),
                      c.error)
                << c.name << ' ' << mode.Name();
            // If the edit raised before Send, deferring is still on. It is turned off so that the
            // checks see the rows and the next pass starts in the right mode.
            if (kept)
                SetDeferredStatements(false);
            EXPECT_EQ(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(reports)).toString(),
                      sql)
                << c.name << ' ' << mode.Name();
            // A failed creation or renaming may leave nothing behind: neither the new category nor
            // the new caption.
            EXPECT_EQ(count(QStringLiteral("doc_categories where caption in ('Новая', 'Один')")), 0)
                << c.name << ' ' << mode.Name();
            // Both twins are still there under their old caption, so neither was renamed or
            // deleted.
            EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Близнец'")), 2) << c.name << ' ' << mode.Name();
        }
}

TEST_F(DocCategoryCaptionTest, EditCreatedMakesTheCategoryOnceAndEditsItKeptAndAlone)
{
    for (const bool kept : {false, true}) {
        const QString rootCaption = QStringLiteral("Проверочный корень %1").arg(kept);
        const int root = AddNamed(rootCaption);
        const auto category = TDocCategory::CreateDocCategory();
        KeptOrAlone mode(kept);
        // The first run creates the categories and the second finds them. Sort order and column
        // caption depend on the run, so it can be told which run's values were stored.
        for (int run = 0; run < 2; ++run) {
            // The values for the row count only when it is created, while the callback runs either
            // way. The second run asks for sort order 3, but the row keeps 2.
            category->EditCreated(QStringLiteral("Отчеты"), rootCaption, QStringLiteral("select 1\r\nfrom documents"),
                                  QStringLiteral("REPORT"), 2 + run, [&] {
                                      category->AddColumn(QStringLiteral("doc_num"), QStringLiteral("№ %1").arg(run), QString(), run);
                                      category->SetFilter(QStringLiteral("Date"));
                                  });
            // An empty parent puts this one at the root. It is created with sort order 5 and the
            // callback changes it to 6, which shows that edits apply to a row made in the same
            // call.
            category->EditCreated(rootCaption + QStringLiteral(" рядом"), QString(), QStringLiteral(" "), QString(), 5,
                                  [&] { category->UpdateSortOrder(6); });
        }
        mode.Send();
        // A from clause with its condition, used in the count, in the column query and inside the
        // subselect below.
        const QString made = QStringLiteral("doc_categories where caption = 'Отчеты' and parent_category_id = %1").arg(root);
        EXPECT_EQ(count(made), 1) << mode.Name();
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', sql_str, sort_order, doc_type) from ") + made),
                  QStringLiteral("select 1  from documents|2|REPORT"))
            << mode.Name();
        // The second run's column "№ 1" with order 1 was refused as a duplicate, so the column of
        // run 0 stands.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, column_name, orderby) from doc_list_columns "
                                        "where doc_category_id = (select doc_category_id from %1)")
                             .arg(made)),
                  QStringLiteral("doc_num|№ 0|0"))
            << mode.Name();
        // The new root is told from the one added by AddNamed by the ending of its caption.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', coalesce(parent_category_id::text, 'NULL'), sort_order) "
                                        "from doc_categories where caption = '%1 рядом'")
                             .arg(rootCaption)),
                  QStringLiteral("NULL|6"))
            << mode.Name();
    }
}

TEST_F(DocCategoryCodeTest, EditOrRaiseFindsACodedCategoryByItsParentsCaption)
{
    AddCoded(QStringLiteral("tstDocFlow"), QStringLiteral("Проверочный документооборот"));
    const int orders = AddCoded(QStringLiteral("tstOrders"), QStringLiteral("Проверочные поручения"), QStringLiteral("tstDocFlow"));
    for (const bool kept : {false, true}) {
        const auto category = TDocCategory::CreateDocCategory();
        KeptOrAlone mode(kept);
        // The type is T0 or T1 depending on the mode, so the second pass cannot succeed on the
        // value left by the first.
        category->EditOrRaise(QStringLiteral("Проверочные поручения"), QStringLiteral("Проверочный документооборот"),
                              [&] { category->SetDocType(QStringLiteral("T%1").arg(kept)); });
        mode.Send();
        EXPECT_EQ(Scalar(QStringLiteral("select doc_type from doc_categories where doc_category_id = %1").arg(orders)).toString(),
                  QStringLiteral("T%1").arg(kept));
        // Send has switched deferring off, so a second object is needed to start it again for the
        // failing edit.
        KeptOrAlone again(kept);
        EXPECT_EQ(ErrorOf([&] {
                      // The category has a parent, and the coded model does not find it when the
                      // parent caption is empty. The error then ends in a slash with nothing after
                      // it.
                      category->EditOrRaise(QStringLiteral("Проверочные поручения"), QString(), [] {});
                      again.Send();
                  }),
                  QStringLiteral("Категория \"Проверочные поручения/\" не найдена."))
            << again.Name();
        // The error may have come before Send; without this the next statements could still be
        // deferred.
        if (kept)
            SetDeferredStatements(false);
    }
}

TEST_F(DocCategoryCaptionTest, CopyColumnsInAnEditIsTheSameKeptAndAlone)
{
    const int kvb = AddNamed(QStringLiteral("Проверочный документооборот"));
    const int orders = AddNamed(QStringLiteral("Проверочные поручения"), kvb);
    const int templates = AddNamed(QStringLiteral("Проверочные шаблоны"), orders);
    AddColumns(orders, {QStringLiteral("doc_num"), QStringLiteral("reg_n")});
    const QString ordersColumns = ColumnsOf(orders);
    // The expected text is what AddColumns makes of "description": the name, the caption with an
    // exclamation mark, the expression with the prefix d. and order 1.
    for (const auto& c : CopyColumnsCases(QStringLiteral("description:description!:d.description:1"), ordersColumns))
        for (const bool kept : {false, true}) {
            // Puts the templates' columns back before each mode, since the last case replaces them
            // and its second pass would otherwise start with the columns already copied.
            Exec(QStringLiteral("delete from doc_list_columns where doc_category_id = %1").arg(templates));
            AddColumns(templates, {QStringLiteral("description")});
            const auto category = TDocCategory::CreateDocCategory();
            KeptOrAlone mode(kept);
            // The source is looked up as part of the edit, and yet the copy has to land on the
            // templates, the category the edit was opened for.
            category->EditIfFound(QStringLiteral("Проверочные шаблоны"), QStringLiteral("Проверочные поручения"),
                                  [&] { category->CopyColumns(c.source, c.sourceParent); });
            mode.Send();
            EXPECT_EQ(ColumnsOf(templates), c.expected) << c.name << ' ' << mode.Name();
            EXPECT_EQ(ColumnsOf(orders), ordersColumns) << c.name << ' ' << mode.Name();
        }
}

TEST_F(DocCategoryCaptionTest, ACaptionCategoryGoesWithEverythingUnderItKeptAndAlone)
{
    for (const bool kept : {false, true}) {
        const QString n = QString::number(kept);
        // The orders have two levels below them, so removing direct children alone would leave
        // "Старое" behind. The category kept in "other" has the same caption but no parent, and
        // must survive.
        const int root = AddNamed(QStringLiteral("Проверочный корень ") + n);
        const int orders = AddNamed(QStringLiteral("Проверочные поручения"), root);
        const int archive = AddNamed(QStringLiteral("Архив"), orders);
        const int deeper = AddNamed(QStringLiteral("Старое"), archive);
        const int other = AddNamed(QStringLiteral("Проверочные поручения"));
        const int second = AddNamed(QStringLiteral("Проверочный второй корень ") + n);
        const int secondChild = AddNamed(QStringLiteral("Отчеты"), second);
        for (int id : {orders, archive, deeper, other, secondChild})
            AddColumns(id, {QStringLiteral("doc_num")});
        // One filter sits at the deepest level of the deleted branch and one on the surviving
        // twin.
        Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'Date'), (%2, 'Date')")
                 .arg(deeper)
                 .arg(other));
        const QString ids = QStringLiteral("(%1, %2, %3, %4, %5, %6, %7)")
                                .arg(root)
                                .arg(orders)
                                .arg(archive)
                                .arg(deeper)
                                .arg(other)
                                .arg(second)
                                .arg(secondChild);

        KeptOrAlone mode(kept);
        // The parent caption selects the orders under this pass's root, leaving out the category
        // of the same name at the top level.
        DeleteCaptionCategory(QStringLiteral("Проверочные поручения"), QStringLiteral("Проверочный корень ") + n);
        // Nothing matches, and the deletions after it must still be carried out.
        DeleteCaptionCategory(QStringLiteral("Нет такой"), QString());
        // The same removal starting from an id: the second root goes together with its child.
        DeleteCaptionCategoryById(second);
        mode.Send();

        // Left are the first root, which was only the parent of what was deleted, and the twin at
        // the top level.
        EXPECT_EQ(Column(QStringLiteral("select doc_category_id from doc_categories where doc_category_id in %1 order by 1").arg(ids)),
                  QStringLiteral("%1,%2").arg(root).arg(other))
            << mode.Name();
        // The first root survives too but was given no columns, so the twin's id is the one
        // expected here.
        EXPECT_EQ(Column(QStringLiteral("select distinct doc_category_id from doc_list_columns where doc_category_id in %1").arg(ids)),
                  QString::number(other))
            << mode.Name();
        EXPECT_EQ(Column(QStringLiteral("select doc_category from doc_filters where doc_category in %1").arg(ids)),
                  QString::number(other))
            << mode.Name();
    }
}

TEST_F(DocCategoryTest, AnEditMayNotAskTheServer)
{
    AddNamed(QStringLiteral("Проверочный корень"));
    const auto category = TDocCategory::CreateDocCategory();
    // Lookup, move and creation need an answer from the database at once, which an edit travelling
    // as one piece with its lookup cannot give. They are refused here too, with deferring off, so
    // a wrong callback shows up in either mode.
    for (const auto& ask : std::vector<std::function<void()>>{
             [&] { category->FindCategory(QStringLiteral("Проверочный корень"), QString()); },
             [&] { category->ChangeParentCategory(QStringLiteral("Проверочный корень"), QString()); },
             [&] { category->CreateCategory(QStringLiteral("Новая"), QString(), QString(), QString(), 0); }})
        EXPECT_THROW(category->EditIfFound(QStringLiteral("Проверочный корень"), QString(), ask), EAssertionFailed);
    // The object is usable afterwards.
    EXPECT_TRUE(category->FindCategory(QStringLiteral("Проверочный корень"), QString()));
}

} // namespace
