// The trade repository's categories, which the catalog no longer describes,
// made to exist by their codes.
#include "ChainStepTest.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"

#include <gtest/gtest.h>

namespace {

using CatalogCategoryRefreshTest = ChainStepTest<109>;

// Only the root category is stored when the refresh is asked for its two children by code, out of
// order and with one repeated. The same expectations are checked with statements deferred and with
// them sent directly, so both ways must leave identical rows.
TEST_F(CatalogCategoryRefreshTest, RepositoryCategoriesAreMadeTheSameKeptAndAlone)
{
    const QString ours = QStringLiteral(
        "doc_categories where code in ('RPZDocFlow', 'rpzDocs', 'rpzExtracts') or caption in ('Документооборот с "
        "Репозитарием', 'Документы в Репозитарий', 'Выписки')");
    for (const bool kept : {false, true}) {
        // Both passes use the same database, so the rows of the first are removed here; matching
        // by caption also clears a category stored under a different code.
        Exec(QStringLiteral("delete from ") + ours);
        // The root is there; its children are missing.
        Exec(QStringLiteral("insert into doc_categories (code, caption, sort_order) values ('RPZDocFlow', 'Документооборот с "
                            "Репозитарием', 7)"));
        // Emptied so that the count below covers this pass alone.
        protocol.clear();
        SetDeferredStatements(kept);
        RefreshDocCategoriesFromCatalog({QStringLiteral("rpzExtracts"), QStringLiteral("rpzDocs"), QStringLiteral("rpzDocs")});
        SetDeferredStatements(false);
        // The root's 7 must survive the refresh, while the children get 20 and 40.
        EXPECT_EQ(Column(QStringLiteral("select format('%s|%s|%s|%s|%s|%s', code, caption, parent_code, sort_order, doc_type, "
                                        "sql_str) from ") + ours + QStringLiteral(" order by 1")),
                  QStringLiteral("RPZDocFlow|Документооборот с Репозитарием||7||,"
                                 "rpzDocs|Документы в Репозитарий|RPZDocFlow|20|REPOZIT|@NOT_WRITTEN_YET@,"
                                 "rpzExtracts|Выписки|RPZDocFlow|40|REPOZIT|@NOT_WRITTEN_YET@"))
            << (kept ? "kept" : "alone");
        EXPECT_EQ(protocol.size(), 3) << (kept ? "kept" : "alone");
    }
}

} // namespace
