#include "DocCategoryTestSupport.h"

#include "updatelib/DocCategory.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using DocCategoryTest = CategoryDatabaseTest;

const QString kOlder107 = QStringLiteral("Функциональность не поддерживается на схемах данных младше 107.");

TEST_F(DocCategoryTest, ModelIsChosenByThePresenceOfParentCategoryId)
{
    // The initial database links categories by parent_category_id.
    EXPECT_NE(dynamic_cast<TNamedDocCategory*>(TDocCategory::CreateDocCategory().get()), nullptr);

    // A column of that name in another letter case counts as well.
    Exec(QStringLiteral("alter table doc_categories rename column parent_category_id to \"Parent_Category_ID\""));
    EXPECT_NE(dynamic_cast<TNamedDocCategory*>(TDocCategory::CreateDocCategory().get()), nullptr);
    Exec(QStringLiteral("alter table doc_categories rename column \"Parent_Category_ID\" to parent_category_id"));

    // A column of that name in another table does not.
    Exec(QStringLiteral("create table other_tree (parent_category_id integer)"));
    UseCodeModel();
    EXPECT_NE(dynamic_cast<TCodedDocCategory*>(TDocCategory::CreateDocCategory().get()), nullptr);
}

TEST_F(DocCategoryTest, EachModelRefusesTheOperationsOfTheOther)
{
    EXPECT_EQ(ErrorOf([] { TDocCategory::Create(); }),
              QStringLiteral("Нельзя использовать конструктор, вместо этого используйте class method CreateDocCategory"));

    const auto named = TDocCategory::CreateDocCategory();
    const QString code = QStringLiteral("kvbOrders");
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

    UseCodeModel();
    const auto coded = TDocCategory::CreateDocCategory();
    EXPECT_EQ(ErrorOf([&] { coded->CreateCategory(QStringLiteral("Новая"), QString(), QStringLiteral("select 1"),
                                                  QString(), 0); }),
              QStringLiteral("Функциональность не поддерживается на схемах данных старше 106."));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_categories")).toInt(), 0);
}

TEST_F(DocCategoryTest, CreateCategoryInsertsUnderTheParentAndTakesTheNewRowsIdentity)
{
    const int other = AddNamed(QStringLiteral("Прочее")); // an earlier row, so ids differ from counts
    const auto category = TDocCategory::CreateDocCategory();
    category->CreateCategory(QStringLiteral("Документооборот с КВБ"), QString(), QStringLiteral("select 1"),
                             QStringLiteral("ORDER"), 3);
    const int root = category->DocCategoryID();
    EXPECT_NE(root, other);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', caption, coalesce(parent_category_id::text, 'NULL'), sql_str, "
                                    "sort_order, doc_type) from doc_categories where doc_category_id = %1")
                         .arg(root)),
              QStringLiteral("Документооборот с КВБ|NULL|select 1|3|ORDER"));

    category->CreateCategory(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с КВБ"),
                             QStringLiteral("select d.doc_id\r\nfrom documents d\r\nwhere d.doc_type = 'REPORT'"),
                             QStringLiteral("REPORT"), 2);
    const int reports = category->DocCategoryID();
    EXPECT_EQ(category->ParentDocCategoryID(), root);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', caption, parent_category_id, sql_str, sort_order, doc_type) "
                                    "from doc_categories where doc_category_id = %1")
                         .arg(reports)),
              QStringLiteral("Отчеты|%1|select d.doc_id  from documents d  where d.doc_type = 'REPORT'|2|REPORT").arg(root));
}

TEST_F(DocCategoryTest, CreateCategoryOfAnExistingCaptionInsertsNothing)
{
    const int root = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int existing = AddNamed(QStringLiteral("Отчеты"), root, QStringLiteral("select old"));
    const auto category = TDocCategory::CreateDocCategory();
    category->CreateCategory(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с КВБ"),
                             QStringLiteral("select new"), QStringLiteral("REPORT"), 7);
    EXPECT_EQ(category->DocCategoryID(), existing);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_categories")).toInt(), 2);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', sql_str, sort_order, coalesce(doc_type, 'NULL')) "
                                    "from doc_categories where doc_category_id = %1")
                         .arg(existing)),
              QStringLiteral("select old|0|NULL"));
}

TEST_F(DocCategoryTest, CreateCategoryUnderAMissingParentRaisesAndInsertsNothing)
{
    const auto category = TDocCategory::CreateDocCategory();
    EXPECT_EQ(ErrorOf([&] { category->CreateCategory(QStringLiteral("Отчеты"), QStringLiteral("Нет такой"),
                                                     QStringLiteral("select 1"), QString(), 0); }),
              QStringLiteral("Не найдена родительская категория \"Нет такой\""));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_categories")).toInt(), 0);
}

TEST_F(DocCategoryTest, NamedLookupWithoutParentSearchesEveryDepthAndRefusesTwins)
{
    const int kvb = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int cbr = AddNamed(QStringLiteral("Документооборот с ЦБ РФ"));
    const int kvbReports = AddNamed(QStringLiteral("Отчеты"), kvb);
    const int invoices = AddNamed(QStringLiteral("Счета"), kvbReports);
    const int cbrReports = AddNamed(QStringLiteral("Отчеты"), cbr);
    const auto category = TDocCategory::CreateDocCategory();

    EXPECT_TRUE(category->FindCategory(QStringLiteral("Счета"), QString()));
    EXPECT_EQ(category->DocCategoryID(), invoices);
    EXPECT_TRUE(category->FindCategory(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с ЦБ РФ")));
    EXPECT_EQ(category->DocCategoryID(), cbrReports);
    EXPECT_EQ(category->ParentDocCategoryID(), -1);
    EXPECT_FALSE(category->FindCategory(QStringLiteral("Отчеты"), QStringLiteral("Счета")));
    EXPECT_EQ(category->DocCategoryID(), -1);
    EXPECT_EQ(ErrorOf([&] { category->FindCategory(QStringLiteral("Отчеты"), QString()); }),
              QStringLiteral("Найдено несколько категорий \"/Отчеты\"."));
    // Captions compare without regard to letter case.
    EXPECT_TRUE(category->FindCategory(QStringLiteral("СЧЕТА"), QStringLiteral("отчеты")));
    EXPECT_EQ(category->DocCategoryID(), invoices);
}

TEST_F(DocCategoryTest, CodedLookupNeedsTheParentCaptionAndRefusesTwinCodes)
{
    UseCodeModel();
    AddCoded(QStringLiteral("KVBDocFlow"), QStringLiteral("Документооборот с КВБ"));
    const int orders = AddCoded(QStringLiteral("kvbOrders"), QStringLiteral("Поручения"), QStringLiteral("KVBDocFlow"));
    const auto category = TDocCategory::CreateDocCategory();

    EXPECT_FALSE(category->FindCategory(QStringLiteral("Поручения"), QString()));
    EXPECT_TRUE(category->FindCategory(QStringLiteral("Поручения"), QStringLiteral("Документооборот с КВБ")));
    EXPECT_EQ(category->DocCategoryID(), orders);

    EXPECT_TRUE(category->FindCategoryByCode(QStringLiteral("kvbOrders")));
    EXPECT_EQ(category->DocCategoryID(), orders);
    EXPECT_FALSE(category->FindCategoryByCode(QStringLiteral("kvbReports")));
    EXPECT_EQ(category->DocCategoryID(), -1);
    AddCoded(QStringLiteral("kvbOrders"), QStringLiteral("Поручения (копия)"));
    EXPECT_EQ(ErrorOf([&] { category->FindCategoryByCode(QStringLiteral("kvbOrders")); }),
              QStringLiteral("Найдено несколько категорий \"kvbOrders\"."));
}

TEST_F(DocCategoryTest, NamedChangeParentMovesTheCurrentCategoryAndKeepsItWhenTheTargetIsMissing)
{
    const int kvb = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int reports = AddNamed(QStringLiteral("Отчеты"), kvb);
    const int invoices = AddNamed(QStringLiteral("Счета"), reports);
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Счета"), QStringLiteral("Отчеты")));

    EXPECT_EQ(ErrorOf([&] { category->ChangeParentCategory(QStringLiteral("Нет такой"),
                                                           QStringLiteral("Документооборот с КВБ")); }),
              QStringLiteral("Категория \"Документооборот с КВБ/Нет такой\" не найдена."));
    EXPECT_EQ(category->DocCategoryID(), invoices);
    EXPECT_EQ(Scalar(QStringLiteral("select parent_category_id from doc_categories where doc_category_id = %1").arg(invoices))
                  .toInt(),
              reports);

    category->ChangeParentCategory(QStringLiteral("Документооборот с КВБ"), QString());
    EXPECT_EQ(category->DocCategoryID(), invoices);
    EXPECT_EQ(category->ParentDocCategoryID(), kvb);
    EXPECT_EQ(Scalar(QStringLiteral("select parent_category_id from doc_categories where doc_category_id = %1").arg(invoices))
                  .toInt(),
              kvb);
}

TEST_F(DocCategoryTest, CodedChangeParentMovesByParentCode)
{
    UseCodeModel();
    AddCoded(QStringLiteral("KVBDocFlow"), QStringLiteral("Документооборот с КВБ"));
    AddCoded(QStringLiteral("kvbReports"), QStringLiteral("Отчеты"), QStringLiteral("KVBDocFlow"));
    AddCoded(QStringLiteral("kvbCorpActions"), QStringLiteral("Корпоративные действия"), QStringLiteral("KVBDocFlow"));
    const int taxes = AddCoded(QStringLiteral("kvbCorpTaxDisclosure"), QStringLiteral("Налоговые раскрытия"),
                               QStringLiteral("kvbReports"));
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategoryByCode(QStringLiteral("kvbCorpTaxDisclosure")));

    category->ChangeParentCategory(QStringLiteral("Корпоративные действия"), QStringLiteral("Документооборот с КВБ"));
    EXPECT_EQ(Scalar(QStringLiteral("select parent_code from doc_categories where doc_category_id = %1").arg(taxes))
                  .toString(),
              QStringLiteral("kvbCorpActions"));
    EXPECT_EQ(category->DocCategoryID(), taxes);

    EXPECT_EQ(ErrorOf([&] { category->ChangeParentCategory(QStringLiteral("Нет такой"),
                                                           QStringLiteral("Документооборот с КВБ")); }),
              QStringLiteral("Категория \"Документооборот с КВБ/Нет такой\" не найдена."));
    AddCoded(QStringLiteral("kvbCorpActions2"), QStringLiteral("Корпоративные действия"), QStringLiteral("KVBDocFlow"));
    EXPECT_EQ(ErrorOf([&] { category->ChangeParentCategory(QStringLiteral("Корпоративные действия"),
                                                           QStringLiteral("Документооборот с КВБ")); }),
              QStringLiteral("Найдено несколько категорий \"Документооборот с КВБ/Корпоративные действия\"."));
    EXPECT_EQ(Scalar(QStringLiteral("select parent_code from doc_categories where doc_category_id = %1").arg(taxes))
                  .toString(),
              QStringLiteral("kvbCorpActions"));
}

TEST_F(DocCategoryTest, CopyColumnsReplacesTheCurrentCategorysColumnsOnlyWhenThereIsAnotherSource)
{
    UseCaptionModel();
    const int kvb = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int orders = AddNamed(QStringLiteral("Поручения"), kvb);
    const int templates = AddNamed(QStringLiteral("Шаблоны"), orders);
    AddColumns(orders, {QStringLiteral("doc_num"), QStringLiteral("reg_n")});
    AddColumns(templates, {QStringLiteral("description")});
    const QString ordersColumns = ColumnsOf(orders);
    const QString templateColumns = ColumnsOf(templates);
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Шаблоны"), QStringLiteral("Поручения")));

    const struct
    {
        const char* name;
        QString source;
        QString sourceParent;
        QString expected;
    } cases[] = {
        {"missing source", QStringLiteral("Нет такой"), QString(), templateColumns},
        {"itself", QStringLiteral("Шаблоны"), QStringLiteral("Поручения"), templateColumns},
        {"another category", QStringLiteral("Поручения"), QStringLiteral("Документооборот с КВБ"), ordersColumns},
    };
    for (const auto& c : cases) {
        category->CopyColumns(c.source, c.sourceParent);
        EXPECT_EQ(ColumnsOf(templates), c.expected) << c.name;
        EXPECT_EQ(ColumnsOf(orders), ordersColumns) << c.name;
        EXPECT_EQ(category->DocCategoryID(), templates) << c.name;
    }
}

TEST_F(DocCategoryTest, CopyColumnsToCategoryReplacesTheDestinationOnlyWhenThereIsAnotherSource)
{
    UseCodeModel();
    const int orders = AddCoded(QStringLiteral("kvbOrders"), QStringLiteral("Поручения"));
    const int templates = AddCoded(QStringLiteral("kvbOrderTemplates"), QStringLiteral("Шаблоны"), QStringLiteral("kvbOrders"));
    AddColumns(orders, {QStringLiteral("doc_num"), QStringLiteral("reg_n")});
    AddColumns(templates, {QStringLiteral("description")});
    const QString ordersColumns = ColumnsOf(orders);
    const QString templateColumns = ColumnsOf(templates);
    const auto category = TDocCategory::CreateDocCategory();

    const struct
    {
        const char* name;
        QString source;
        QString expected;
    } cases[] = {
        {"missing source", QStringLiteral("kvbNothing"), templateColumns},
        {"itself", QStringLiteral("kvbOrderTemplates"), templateColumns},
        {"itself in other letter case", QStringLiteral("KVBORDERTEMPLATES"), templateColumns},
        {"another category", QStringLiteral("kvbOrders"), ordersColumns},
    };
    for (const auto& c : cases) {
        category->CopyColumnsToCategory(c.source, QStringLiteral("kvbOrderTemplates"));
        EXPECT_EQ(ColumnsOf(templates), c.expected) << c.name;
        EXPECT_EQ(ColumnsOf(orders), ordersColumns) << c.name;
        EXPECT_EQ(category->DocCategoryID(), -1) << c.name;
    }
}

TEST_F(DocCategoryTest, DuplicateColumnsAndFiltersAreIgnored)
{
    UseCaptionModel();
    const int orders = AddNamed(QStringLiteral("Поручения"));
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Поручения"), QString()));
    BeginUpdateTransaction(); // a refused duplicate must not spoil the step's transaction

    category->AddColumn(QStringLiteral("reg_n"), QStringLiteral("Рег. № поручения"), QStringLiteral("o.reg_n"), 10);
    category->AddColumn(QStringLiteral("reg_n"), QStringLiteral("Другое"), QStringLiteral("x"), 1);
    category->SetFilter(QStringLiteral("Status"));
    category->SetFilter(QStringLiteral("Status"));
    category->SetFilter(QStringLiteral("dread"));
    CommitUpdateTransaction();

    EXPECT_EQ(ColumnsOf(orders), QStringLiteral("reg_n:Рег. № поручения:o.reg_n:10"));
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1 order by filter_mnemonic collate \"C\"").arg(orders)),
              QStringLiteral("Status,dread"));

    category->ClearFilters();
    category->DelAllColumn();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_filters")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_list_columns")).toInt(), 0);
}

TEST_F(DocCategoryTest, TextsWithApostrophesAreStoredAsTheyAre)
{
    UseCaptionModel();
    const int id = AddNamed(QStringLiteral("Поручения"));
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Поручения"), QString()));

    category->UpdateSQLStr(QStringLiteral("select d.doc_id\r\nfrom documents d\nwhere d.doc_type = 'ORDER'"));
    EXPECT_EQ(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(id)).toString(),
              QStringLiteral("select d.doc_id  from documents d where d.doc_type = 'ORDER'"));
    category->UpdateSQLStrAccOrSQL(QStringLiteral("jet text"), QStringLiteral("select 'server'"));
    EXPECT_EQ(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(id)).toString(),
              QStringLiteral("select 'server'"));

    category->AddColumn(QStringLiteral("o'name"), QStringLiteral("Д'Артаньян"), QStringLiteral("coalesce(o.name, '')"), 1);
    category->RenameColumn(QStringLiteral("o'name"), QStringLiteral("Д'Артаньян"), QStringLiteral("Имя 'в кавычках'"));
    category->SetFilter(QStringLiteral("O'k"));
    category->RenameCategory(QStringLiteral("Поручения 'КВБ'"));
    category->SetDocType(QStringLiteral("O'RDER"));
    category->UpdateSortOrder(5);
    EXPECT_EQ(ColumnsOf(id), QStringLiteral("o'name:Имя 'в кавычках':coalesce(o.name, ''):1"));
    EXPECT_EQ(Scalar(QStringLiteral("select filter_mnemonic from doc_filters")).toString(), QStringLiteral("O'k"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', caption, doc_type, sort_order) from doc_categories")),
              QStringLiteral("Поручения 'КВБ'|O'RDER|5"));

    category->DelColumn(QStringLiteral("o'name"));
    EXPECT_EQ(ColumnsOf(id), QString());
}

TEST_F(DocCategoryTest, RenameColumnChangesOnlyTheCaptionItStillHas)
{
    UseCaptionModel();
    const int id = AddNamed(QStringLiteral("Поручения"));
    AddColumns(id, {QStringLiteral("doc_num")});
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Поручения"), QString()));
    category->RenameColumn(QStringLiteral("doc_num"), QStringLiteral("Другая"), QStringLiteral("№"));
    EXPECT_EQ(ColumnsOf(id), QStringLiteral("doc_num:doc_num!:d.doc_num:1"));
    category->RenameColumn(QStringLiteral("doc_num"), QStringLiteral("doc_num!"), QStringLiteral("№"));
    EXPECT_EQ(ColumnsOf(id), QStringLiteral("doc_num:№:d.doc_num:1"));
}

TEST_F(DocCategoryTest, DelCategoryRemovesColumnsFiltersAndRowOfTheCurrentCategoryOnly)
{
    UseCaptionModel();
    const int orders = AddNamed(QStringLiteral("Поручения"));
    const int reports = AddNamed(QStringLiteral("Отчеты"));
    AddColumns(orders, {QStringLiteral("doc_num")});
    AddColumns(reports, {QStringLiteral("doc_num")});
    Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'Status'), (%2, 'Status')")
             .arg(orders)
             .arg(reports));
    const auto category = TDocCategory::CreateDocCategory();
    ASSERT_TRUE(category->FindCategory(QStringLiteral("Поручения"), QString()));
    category->DelCategory();
    EXPECT_EQ(Column(QStringLiteral("select doc_category_id from doc_categories")), QString::number(reports));
    EXPECT_EQ(Column(QStringLiteral("select distinct doc_category_id from doc_list_columns")), QString::number(reports));
    EXPECT_EQ(Column(QStringLiteral("select doc_category from doc_filters")), QString::number(reports));
}

TEST_F(DocCategoryTest, SetCategorySqlNamesTheCaptionFirstWhenTheCategoryIsMissing)
{
    const int kvb = AddNamed(QStringLiteral("Документооборот с КВБ"));
    const int orders = AddNamed(QStringLiteral("Поручения"), kvb);
    EXPECT_EQ(ErrorOf([] { SetCategorySql(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с КВБ"),
                                          QStringLiteral("select 1")); }),
              QStringLiteral("Категория \"Отчеты/Документооборот с КВБ\" не найдена."));
    SetCategorySql(QStringLiteral("Поручения"), QStringLiteral("Документооборот с КВБ"),
                   QStringLiteral("select d.doc_id\r\nfrom documents d"));
    EXPECT_EQ(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(orders)).toString(),
              QStringLiteral("select d.doc_id  from documents d"));
}

TEST_F(DocCategoryTest, DeletingByCaptionRemovesEverythingThatHangsOnTheCategory)
{
    UseCodeModel();
    const int kvb = AddCoded(QStringLiteral("KVBDocFlow"), QStringLiteral("Документооборот с КВБ"));
    const int cbr = AddCoded(QStringLiteral("CBRDocFlow"), QStringLiteral("Документооборот с ЦБ РФ"));
    const int kvbReports = AddCoded(QStringLiteral("kvbReports"), QStringLiteral("Отчеты"), QStringLiteral("KVBDocFlow"));
    const int cbrReports = AddCoded(QStringLiteral("cbrReports"), QStringLiteral("Отчеты"), QStringLiteral("CBRDocFlow"));
    for (int id : {kvb, cbr, kvbReports, cbrReports}) {
        AddColumns(id, {QStringLiteral("doc_num")});
        Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'Status');"
                            "insert into s_users_doc_categories_rights (group_id, doc_category_id) values (1, %1);"
                            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) values (%1, 7)")
                 .arg(id));
    }
    const auto remaining = [this](const QString& table, const QString& column) {
        return Column(QStringLiteral("select %1 from %2 order by 1").arg(column, table));
    };
    const auto ids = [](std::initializer_list<int> list) {
        QStringList s;
        for (int id : list)
            s << QString::number(id);
        return s.join(QLatin1Char(','));
    };

    DeleteDocCategoryByCaption(QStringLiteral("Отчеты"), QStringLiteral("Документооборот с ЦБ РФ"));
    DeleteDocCategoryByCaption(QStringLiteral("Нет такой"), QString());
    DeleteDocCategoryByCaption(QStringLiteral("Отчеты"), QString()); // not a root: nothing
    DeleteDocCategoryByCaption(QStringLiteral("Документооборот с ЦБ РФ"), QString());
    const QString expected = ids({kvb, kvbReports});
    EXPECT_EQ(remaining(QStringLiteral("doc_categories"), QStringLiteral("doc_category_id")), expected);
    EXPECT_EQ(remaining(QStringLiteral("doc_list_columns"), QStringLiteral("doc_category_id")), expected);
    EXPECT_EQ(remaining(QStringLiteral("doc_filters"), QStringLiteral("doc_category")), expected);
    EXPECT_EQ(remaining(QStringLiteral("s_users_doc_categories_rights"), QStringLiteral("doc_category_id")), expected);
    EXPECT_EQ(remaining(QStringLiteral("doc_category_doc_type_codes"), QStringLiteral("doc_category_id")), expected);
}

TEST_F(DocCategoryTest, DelCategoryByCodeRemovesItsColumnsFiltersAndRow)
{
    UseCodeModel();
    const int orders = AddCoded(QStringLiteral("kvbOrders"), QStringLiteral("Поручения"));
    const int reports = AddCoded(QStringLiteral("kvbReports"), QStringLiteral("Отчеты"));
    for (int id : {orders, reports}) {
        AddColumns(id, {QStringLiteral("doc_num"), QStringLiteral("reg_n")});
        Exec(QStringLiteral("insert into doc_filters (doc_category, filter_mnemonic) values (%1, 'Status')").arg(id));
    }
    TDocCategory::CreateDocCategory()->DelCategoryByCode(QStringLiteral("kvbOrders"));
    EXPECT_EQ(Column(QStringLiteral("select code from doc_categories")), QStringLiteral("kvbReports"));
    EXPECT_EQ(Column(QStringLiteral("select distinct doc_category_id from doc_list_columns")), QString::number(reports));
    EXPECT_EQ(Column(QStringLiteral("select doc_category from doc_filters")), QString::number(reports));
}

} // namespace
