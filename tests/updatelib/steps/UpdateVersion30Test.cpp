// Version 30: document groups of the transit order types and the required-field
// marks of the field checks.
#include "ChainStepTest.h"

#include "core/Exceptions.h"

// Runs the step against a PostgreSQL database at version 29 and reads the resulting rows back with
// plain SQL. The tests seed or drop tables first, call the step through RunStep, then compare
// query results joined into one string, so a missing, extra or changed row shows up as a text
// difference. Together they cover the marks on field checks, the contents of the two document
// groups, a repeated run and a failing run.
extern "C" void UpdateVersion30();

namespace {

// The template argument is the version the step starts from; the failure test expects that same 29
// to be stored still.
class UpdateVersion30Test : public ChainStepTest<29>
{
protected:
    QString checkType(int desc, const QString& variant, const QString& field) const
    {
        // The first arg() fills the number; the two-argument arg() then fills both texts in one
        // pass, so a percent sign inside variant cannot be taken for a place-holder.
        const QVariant v = valueDirect(db(), QStringLiteral("select coalesce(check_type, '-') from order_checks where "
                                                            "order_desc_id = %1 and variant = '%2' and field_name = '%3'")
                                                 .arg(desc)
                                                 .arg(variant, field));
        // Keeps two outcomes apart: a row whose check_type is null reads as '-', while no row at
        // all gives an invalid QVariant and reads as 'missing'.
        return v.isValid() ? v.toString() : QStringLiteral("missing");
    }

    QString dump() const
    {
        // Sorting by the joined text makes the result independent of storage order, and a
        // duplicated row appears twice. concat_ws leaves out nulls, so a null that becomes a value
        // also changes the string.
        return Column(QStringLiteral("select concat_ws('|', order_desc_id, variant, field_name, required, length, caption, "
                                     "check_type) from order_checks order by 1"))
               + Column(QStringLiteral("select concat_ws('|', doc_tc_id, order_type_id) from doc_type_categories order by 1"))
               + Column(QStringLiteral("select concat_ws('|', order_desc_id, variant, field_name, required, check_type) from "
                                       "sec_checks order by 1"));
    }
};

TEST_F(UpdateVersion30Test, MarksExistingChecksAndAddsOnlyWhatItAdds)
{
    // Rows as the earlier versions left them, without a check type yet.
    Exec(QStringLiteral("alter table order_checks add column if not exists check_type varchar(1)"));
    // Clears these four orders so that the rows inserted next are the sole starting point for
    // their checks.
    Exec(QStringLiteral("delete from order_checks where order_desc_id in (1, 77, 80, 102)"));
    // Orders 77 and 80 start with identical rows, so their different results below can come from
    // nothing but the way the step treats them.
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                        "(1, '1', 'DEP_ACC_C', 'Y', 12, 'Счет'), (1, '2', 'dep_acc_c', 'Y', 12, 'Счет'), "
                        "(77, '1', 'reestr_cod', 'Y', 12, 'Старый'), (80, '1', 'reestr_cod', 'Y', 12, 'Старый'), "
                        "(102, '1', 'con_code', 'Y', 12, 'Старый')"));

    RunStep(&UpdateVersion30);

    const struct
    {
        int desc;
        const char* variant;
        const char* field;
        const char* expected;
    } cases[] = {
        {1, "1", "dep_acc_c", "R"},         // marked, whatever the letter case of the stored name
        {1, "2", "dep_acc_c", "-"},         // another variant is not marked
        {1, "1", "sec_c", "missing"},       // a mark never creates a row
        {77, "1", "reestr_cod", "-"},       // the plain add keeps the existing row as it was
        {80, "1", "reestr_cod", "R"},       // the add with update marks it
        {102, "1", "con_code", "R"},        // credit transfer checks update by marking
        {102, "1", "cor_acc_c", "R"},       // ... and add what is missing
        {71, "1", "cor_acc_c", "missing"},  // variant 1 of 71 is deleted, not added
        {71, "2", "cor_acc_c", "R"},
        {103, "1", "dep_acc_c", "R"},       // sender checks added
        {62, "7", "person_c", "R"},
        {65, "5", "depos_code", "R"},
        {41, "4", "reciv_code", "R"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkType(c.desc, QString::fromLatin1(c.variant), QString::fromLatin1(c.field)), QString::fromLatin1(c.expected))
            << c.desc << "/" << c.variant << "/" << c.field;

    EXPECT_EQ(Scalar(QStringLiteral("select caption from order_checks where order_desc_id = 77 and field_name = 'reestr_cod'")).toString(),
              QStringLiteral("Старый"));
    // concat_ws would drop a null length and give 'N|' followed directly by the caption, so the 0
    // proves that a length was stored.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('|', required, length, caption) from order_checks where "
                                    "order_desc_id = 103 and variant = '2' and field_name = 'sec_c'"))
                  .toString(),
              QStringLiteral("N|0|Раздел счета депо отправителя"));
    EXPECT_EQ(storedVersion(), QStringLiteral("30"));
}

TEST_F(UpdateVersion30Test, GroupsHoldExactlyTheirOrderTypesAndFeedTheDeletedAndArchivedLists)
{
    RunStep(&UpdateVersion30);
    // Comparing the whole sorted list fails on an extra order type as well as on a missing one.
    EXPECT_EQ(Column(QStringLiteral("select order_type_id from doc_type_categories where doc_tc_id = 'AGR' order by 1")),
              QStringLiteral("2LISTRU,2SELL4CU,2SELL4RU,2SELL_CU,2SELL_RU,KVB0STND"));
    EXPECT_EQ(Column(QStringLiteral("select order_type_id from doc_type_categories where doc_tc_id = 'pog' order by 1")),
              QStringLiteral("4RESTR01,4RESTR02,5RESTR03,5RESTR04,5RESTR05,5RESTR06"));
    // The SQL quotes are part of the status text, so for category 68 the list must end exactly in
    // d.keep_status='DEL', with no condition after it.
    for (const auto& [category, status] : {std::pair{68, "'DEL'"}, std::pair{69, "'ARCHIVE'"}}) {
        const QVariant sql = valueDirect(db(), QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(category));
        if (!sql.isValid())
            continue; // the category comes with version 25
        EXPECT_TRUE(sql.toString().endsWith(QStringLiteral("d.keep_status=") + QString::fromLatin1(status))) << sql.toString().toStdString();
        EXPECT_TRUE(sql.toString().contains(QStringLiteral("doc_tc_id in ('AGR', 'POG')")));
    }
}

TEST_F(UpdateVersion30Test, SecondRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion30);
    const QString first = dump();
    RunStep(&UpdateVersion30);
    EXPECT_EQ(dump(), first);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sec_checks where order_desc_id = 99 and check_type = 'R'")).toInt(), 2);
    // dump() does not read SQL_descriptors, so a descriptor added twice would show up only in this
    // count.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where order_desc_id = 99 and sql_id = 'order90_tbl'")).toInt(), 1);
}

TEST_F(UpdateVersion30Test, FailureLeavesNothingOfTheStep)
{
    // Makes a statement of the step fail on the missing table, so that the rollback can be
    // observed.
    Exec(QStringLiteral("drop table sec_checks"));
    EXPECT_THROW(RunStep(&UpdateVersion30), Exception);
    EXPECT_EQ(storedVersion(), QStringLiteral("29"));
    // PostgreSQL undoes create table together with its transaction, so the group table must be
    // absent as well as the version unchanged.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_tables where tablename = 'doc_type_categories'")).toInt(), 0);
}

} // namespace
