/*
 * Checks the SQL text and the parameters that select, insert and update commands build from a
 * table name, filters and column values, without touching a database. A command is built in one go
 * and then asked for its SQL and its parameters, and the two must agree on the parameter names.
 * Values to be written are bound under one underscore plus the column name, filter values under
 * two, so an update can set a column and filter on the same one. The last test covers the factory
 * that turns field names and values into equality filters.
 */
#include "core/orm/CoreDBCommands.h"
#include "core/orm/CoreDBFilter.h"

#include "ErrorOf.h"
#include "OrmTestClasses.h"

#include <gtest/gtest.h>

namespace {

// Joins the parameters in list order, so one comparison checks names, values and order together.
// An invalid QVariant is printed as NULL to tell it from an empty text: a=1 followed by an unset b
// gives "a=1;b=NULL".
QString ParamsText(const TDBParams& params)
{
    QStringList parts;
    for (const TDBParam& p : params)
        parts << p.first + QLatin1Char('=') + (p.second.isValid() ? p.second.toString() : QStringLiteral("NULL"));
    return parts.join(QLatin1Char(';'));
}

// Returns a shared pointer, so a test can still switch a filter on or off through the list that
// holds it.
std::shared_ptr<IDBCommandFilter> Filter(const char* field, const QVariant& value, TFilterConditionType condition)
{
    return std::make_shared<TDBCommandFilter>(QString::fromUtf8(field), value, condition);
}

TEST(CoreDBCommands, SelectByKeysNamesTheColumnsAndTheKeyOfTheTable)
{
    // In SQL Server's dialect: select s.[doc_id], s.[doc_num] from documents as s where (s.doc_id = :__doc_id)
    const TSelectCommand select(QStringLiteral("documents"),
                                TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), 5),
                                {QStringLiteral("doc_id"), QStringLiteral("doc_num")});
    EXPECT_EQ(select.GetSQL(),
              QStringLiteral("select s.\"doc_id\", s.\"doc_num\" from \"documents\" as s where (s.\"doc_id\" = :__doc_id)"));
    // The list holds the name without the colon that marks the placeholder in the SQL.
    EXPECT_EQ(ParamsText(select.GetParams()), QStringLiteral("__doc_id=5"));
}

TEST(CoreDBCommands, UpdateByKeysAssignsTheValuesOfTheRowWithThatKey)
{
    // In SQL Server's dialect: update documents set [doc_num] = :_doc_num where [doc_id] = :__doc_id
    const TUpdateCommand update(QStringLiteral("documents"),
                                TDBCommandFilter::MakeEqualityFilters(QStringLiteral("doc_id"), 5),
                                {{QStringLiteral("doc_num"), QStringLiteral("A-1")}});
    // Unlike the select, the update uses no table alias, so its columns stand without the "s."
    // prefix.
    EXPECT_EQ(update.GetSQL(),
              QStringLiteral("update \"documents\" set \"doc_num\" = :_doc_num where \"doc_id\" = :__doc_id"));
    // Row values come first and filter values after them, in the order of their placeholders in
    // the statement.
    EXPECT_EQ(ParamsText(update.GetParams()), QStringLiteral("_doc_num=A-1;__doc_id=5"));
}

TEST(CoreDBCommands, InsertReturnsTheIdentityFromTheInsertItself)
{
    // One row for each shape of insert: the key made by the server, the key given by the program,
    // no identity column, and no values at all. R"(...)" spares escaping the quotes around the
    // identifiers.
    struct Case { const char* name; bool canInsertIdentity; TDBParams values; const char* identity; const char* sql; };
    const Case cases[] = {
        {"identity from the server", false,
         {{"doc_num", "A-1"}, {"doc_date", QVariant()}}, "doc_id",
         R"(insert into "documents" ("doc_num", "doc_date") values (:_doc_num, :_doc_date) returning "doc_id" as id)"},
        {"identity from the program", true,
         {{"doc_id", 7}, {"doc_num", "A-1"}}, "doc_id",
         R"(insert into "documents" ("doc_id", "doc_num") overriding system value values (:_doc_id, :_doc_num) returning "doc_id" as id)"},
        {"no identity column", false, {{"doc_num", "A-1"}}, "",
         R"(insert into "documents" ("doc_num") values (:_doc_num))"},
        {"no values", false, {}, "doc_id", R"(insert into "documents" default values returning "doc_id" as id)"},
    };
    for (const Case& c : cases) {
        // With canInsertIdentity the statement gains "overriding system value", without which
        // PostgreSQL refuses an explicit value for a column that is generated always. The
        // returning clause hands back the key in the same round trip, so no second query has to
        // look for it.
        const TInsertCommand insert(QStringLiteral("documents"), c.canInsertIdentity, c.values,
                                    QString::fromUtf8(c.identity));
        EXPECT_EQ(insert.GetSQL(), QString::fromUtf8(c.sql)) << c.name;
    }
    // The identity argument is left to its default here, as only the parameters are compared. They
    // keep the spelling of the column, so Name is bound as _Name, and an unset value stays in the
    // list as NULL instead of being dropped.
    const TInsertCommand insert(QStringLiteral("documents"), false,
                                {{QStringLiteral("doc_num"), QStringLiteral("A-1")}, {QStringLiteral("Name"), QVariant()}});
    EXPECT_EQ(ParamsText(insert.GetParams()), QStringLiteral("_doc_num=A-1;_Name=NULL"));
}

TEST(CoreDBCommands, EveryConditionHasItsText)
{
    // Column and value are the same in each row, so the cases differ only in the operator. For the
    // two "contains" conditions the percent signs are joined on in the SQL around the placeholder,
    // and the negated one puts "not" before the whole comparison.
    struct Case { TFilterConditionType condition; const char* where; };
    const Case cases[] = {
        {fcEquals, R"(where (s."f" = :__f))"},
        {fcNotEquals, R"(where (s."f" <> :__f))"},
        {fcLess, R"(where (s."f" < :__f))"},
        {fcLessOrEquals, R"(where (s."f" <= :__f))"},
        {fcLarger, R"(where (s."f" > :__f))"},
        {fcLargerOrEquals, R"(where (s."f" >= :__f))"},
        {fcContains, R"(where (s."f" like '%' || :__f || '%'))"},
        {fcNotContains, R"(where (not s."f" like '%' || :__f || '%'))"},
    };
    for (const Case& c : cases) {
        const TSelectCommand select(QStringLiteral("t"), {Filter("f", 1, c.condition)}, {QStringLiteral("f")});
        // The condition is printed as a number on failure, since the enumeration value has no text
        // of its own here.
        EXPECT_EQ(select.GetWhereClause(), QString::fromUtf8(c.where)) << int(c.condition);
    }
}

TEST(CoreDBCommands, SelectTakesOnlyEnabledFiltersAndEndsWithABlankWithoutAny)
{
    TDBCommandFilters filters{Filter("a", 1, fcEquals), Filter("b", 2, fcLess)};
    // Filters are enabled when made; switching off the first leaves only the condition on b, and
    // its parameter must go with it.
    filters[0]->SetEnabled(false);
    const TSelectCommand some(QStringLiteral("t"), filters, {QStringLiteral("a")});
    EXPECT_EQ(some.GetSQL(), QStringLiteral("select s.\"a\" from \"t\" as s where (s.\"b\" < :__b)"));
    EXPECT_EQ(ParamsText(some.GetParams()), QStringLiteral("__b=2"));

    // The same filter objects are used again, now both disabled, so a new command must be built to
    // see the change.
    filters[1]->SetEnabled(false);
    const TSelectCommand none(QStringLiteral("t"), filters, {QStringLiteral("a")});
    EXPECT_EQ(none.GetWhereClause(), QString());
    // The where clause is empty but the blank before it stays, and the select reads the whole
    // table.
    EXPECT_EQ(none.GetSQL(), QStringLiteral("select s.\"a\" from \"t\" as s "));
    EXPECT_TRUE(none.GetParams().empty());
}

TEST(CoreDBCommands, TwoConditionsOnOneColumnKeepTheirOwnValues)
{
    // A range: the second value must not replace the first.
    const TSelectCommand select(QStringLiteral("t"), {Filter("n", 2, fcLargerOrEquals), Filter("n", 3, fcLessOrEquals)},
                                {QStringLiteral("n")});
    // The first use of a column keeps the plain name and the second gets the suffix __2. Under one
    // shared name both sides would receive the same value: n >= 3 and n <= 3 would find only 3
    // instead of 2 and 3.
    EXPECT_EQ(select.GetWhereClause(), QStringLiteral("where (s.\"n\" >= :__n) and (s.\"n\" <= :__n__2)"));
    EXPECT_EQ(ParamsText(select.GetParams()), QStringLiteral("__n=2;__n__2=3"));
}

TEST(CoreDBCommands, UpdateKeepsEachFilterWithItsConditionEnabledOrNot)
{
    TDBCommandFilters filters{Filter("doc_id", 5, fcEquals), Filter("doc_date", "2024-01-01", fcLess)};
    filters[1]->SetEnabled(false); // never widens the update
    // A select drops disabled filters, but the update writes them all. Without the date condition
    // this statement would also change document 5 when its date is not before 2024-01-01.
    const TUpdateCommand update(QStringLiteral("documents"), filters, {{QStringLiteral("name"), QStringLiteral("x")}});
    EXPECT_EQ(update.GetSQL(), QStringLiteral("update \"documents\" set \"name\" = :_name "
                                              "where \"doc_id\" = :__doc_id and \"doc_date\" < :__doc_date"));
    EXPECT_EQ(ParamsText(update.GetParams()), QStringLiteral("_name=x;__doc_id=5;__doc_date=2024-01-01"));
}

TEST(CoreDBCommands, ColumnsWhoseNamesAreNotLowerCaseAreReadUnderTheirMappedName)
{
    // The table name is split at the dot and each part is lower-cased and quoted by itself;
    // quoting it whole would name one table with a dot in it. Name is read from the column name
    // but returned as "Name", because a row finds its values by the exact spelling. doc_id is
    // lower case already and needs no alias.
    const TSelectCommand select(QStringLiteral("Public.Documents"), {}, {QStringLiteral("Name"), QStringLiteral("doc_id")});
    EXPECT_EQ(select.GetSQL(),
              QStringLiteral("select s.\"name\" as \"Name\", s.\"doc_id\" from \"public\".\"documents\" as s "));
}

TEST(CoreDBFilter, EqualityFiltersArePairedInOrder)
{
    // The value at each position belongs to the field name at the same position: a gets 1, b gets
    // "x".
    const TDBCommandFilters filters = TDBCommandFilter::MakeEqualityFilters(
        QStringList{QStringLiteral("a"), QStringLiteral("b")}, QVariantList{1, QStringLiteral("x")});
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1]->FieldName(), QStringLiteral("b"));
    EXPECT_EQ(filters[1]->Value(), QVariant(QStringLiteral("x")));
    EXPECT_EQ(filters[1]->Condition(), fcEquals);
    EXPECT_TRUE(filters[1]->Enabled());
    // Lists of different length raise an error. Pairing only up to the shorter one would lose the
    // condition on b and select more rows than asked for.
    EXPECT_EQ(ErrorOf<EAssertionFailed>([] {
                  TDBCommandFilter::MakeEqualityFilters(QStringList{QStringLiteral("a"), QStringLiteral("b")},
                                                        QVariantList{1});
              }),
              QStringLiteral("MakeEqualityFilters: 2 field names and 1 values"));
}

} // namespace
