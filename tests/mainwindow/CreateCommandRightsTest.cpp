/*
 * Checks that a right which CreateCommandCategoryRight gives a create menu entry matches exactly
 * one doc_categories row, and pins two single mappings.
 */
#include "mainwindow/actions/CreateCommandRights.h"
#include "mainwindow/actions/MenuLayout.h"

#include "MainWindowTestSupport.h"

namespace {

using CreateCommandRightsTest = MainWindowDbTest;

TEST_F(CreateCommandRightsTest, EveryRightIsACategoryTheDatabaseKnows)
{
    QStringList named;
    for (const char* entry : CreateMenu().entries) {
        const QString right = CreateCommandCategoryRight(QString::fromLatin1(entry));
        if (right.isEmpty())
            continue;
        named << QString::fromLatin1(entry);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_categories where code = '%1'").arg(right)).toInt(), 1)
            << entry << " " << right.toStdString();
    }
    // Entries without a right are passed over, so this count keeps the loop from passing with
    // nothing looked up.
    EXPECT_EQ(named.size(), 13);
    EXPECT_EQ(CreateCommandCategoryRight(QStringLiteral("acCreateNewReestrOrder")), QStringLiteral("edoMarvetRegDocFlow"));
    EXPECT_TRUE(CreateCommandCategoryRight(QStringLiteral("acCreateNewReestrOrderRCI")).isEmpty());
}

} // namespace
