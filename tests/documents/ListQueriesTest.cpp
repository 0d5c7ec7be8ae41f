/*
 * Checks three text helpers against tables of inputs: one inserts a read-mark column into a list
 * query, one replaces a query's ordering, and one tests a file name against a date mask. The alias
 * that the first helper adds, doc_read_ttt, is the name that the second turns back into d.doc_read
 * when asked to sort by it. The cases use no fixture, only strings in and results out.
 */
#include "documents/lookups/ListQueries.h"
#include "documents/lookups/TranzitLookups.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

namespace {

struct ReadColumnCase
{
    const char* query;
    const char* expected;
};

TEST(ListQueries, TheReadMarkIsAddedAfterTheFirstSelect)
{
    // The expected texts fix the spacing too. The whitespace after the first select, in whatever
    // letter case, stands both before and after the inserted text: "SELECT\td.doc_id" keeps its
    // tab ahead of the new column and has it again after the comma. A nested select gets nothing,
    // and a statement that is no select comes back unchanged.
    const ReadColumnCase cases[] = {
        {"select d.* from documents d", "select  d.doc_read as doc_read_ttt,  d.* from documents d"},
        {"SELECT\td.doc_id from documents d", "SELECT\t d.doc_read as doc_read_ttt, \td.doc_id from documents d"},
        {"Select d.doc_id from (select * from documents) d",
         "Select  d.doc_read as doc_read_ttt,  d.doc_id from (select * from documents) d"},
        {"  select x from documents d", "  select  d.doc_read as doc_read_ttt,  x from documents d"},
        {"update documents set doc_read = 'Y'", "update documents set doc_read = 'Y'"},
    };
    for (const ReadColumnCase& c : cases)
        EXPECT_EQ(AddDocReadSortColumn(QLatin1String(c.query)), QLatin1String(c.expected)) << c.query;
}

struct OrderByCase
{
    const char* query;
    const char* field;
    bool ascending;
    const char* expected;
};

TEST(ListQueries, TheOrderingIsReplacedAndTheDocumentIdFollowsInTheSameDirection)
{
    // Everything from the first "order by" on is dropped, while the quoted 'ORDER' is left alone.
    // The space that stood before a removed ordering stays, hence two spaces there and one where
    // no ordering existed. Ascending order adds no keyword, just the trailing space. Only the
    // exact name d.doc_read_ttt is translated, so d.doc_read_ttt2 passes through.
    const OrderByCase cases[] = {
        {"select d.* from documents d order by d.doc_num", "d.doc_read_ttt", false,
         " select d.* from documents d  order by d.doc_read desc,d.doc_id desc"},
        {"select d.* from documents d ORDER BY d.doc_num desc", "d.doc_date", true,
         " select d.* from documents d  order by d.doc_date ,d.doc_id "},
        {"select d.* from documents d where d.doc_type = 'ORDER'", "d.doc_num", true,
         " select d.* from documents d where d.doc_type = 'ORDER' order by d.doc_num ,d.doc_id "},
        {"select d.* from documents d", "d.doc_read_ttt", true,
         " select d.* from documents d order by d.doc_read ,d.doc_id "},
        {"select d.* from documents d order by a order by b", "d.doc_num", false,
         " select d.* from documents d  order by d.doc_num desc,d.doc_id desc"},
        {"select d.* from documents d", "d.doc_read_ttt2", false,
         " select d.* from documents d order by d.doc_read_ttt2 desc,d.doc_id desc"},
    };
    for (const OrderByCase& c : cases)
        EXPECT_EQ(SetListOrderBy(QLatin1String(c.query), QLatin1String(c.field), c.ascending),
                  QLatin1String(c.expected))
            << c.query;
}

struct FatcaCase
{
    const char* name;
    bool result;
    const char* error; // with raise set; nullptr: none
};

TEST(FatcaFileNames, OnlyFatcaArchivesAreCheckedAgainstTheMask)
{
    // A false result has two meanings: the name is outside the check, with no error, or it is
    // checked and breaks the mask. In the last case the digits are well placed, but 30 is no hour.
    const FatcaCase cases[] = {
        {"/in/bank_FATCA_01_02_2020_10_30.zip", true, nullptr},
        {"fatca_31_12_2021_23_59.ZIP", true, nullptr},
        {"x_FATCA_1_2_2020.zip",
         false, "Имя файла \"x_FATCA_1_2_2020.zip\" не соответствует маске \"*FATCA_DD_MM_GGGG_HH_MM.zip\""},
        {"FATCA_01_02_2020_10_30.zip.bak", false, nullptr},
        {"report_01_02_2020_10_30.zip", false, nullptr},
        {"FATCA_.zip", false, nullptr},
        {"FATCA_01_02_2020_30_30.zip",
         false, "Имя файла \"FATCA_01_02_2020_30_30.zip\" не соответствует маске \"*FATCA_DD_MM_GGGG_HH_MM.zip\""},
    };
    for (const FatcaCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckFATCAFileName(QString::fromUtf8(c.name), false), c.result);
        EXPECT_EQ(ErrorOf([&] { CheckFATCAFileName(QString::fromUtf8(c.name), true); }),
                  c.error ? QString::fromUtf8(c.error) : QStringLiteral("(no error)"));
    }
}

} // namespace
