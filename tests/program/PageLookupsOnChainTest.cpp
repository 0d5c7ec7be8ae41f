// Every lookup of every page's code edits reads on the current schema. A
// statement the server refuses leaves its edit silently without names: the
// user sees a code, no name, and a choice list that stays empty.
#include "editing/controls/CodeEdit.h"
#include "editing/window/BaseOrderView.h"
#include "editing/window/OrderEditorFactory.h"
#include "program/InstallProgram.h"

#include <QSqlError>
#include <QSqlQuery>

#include <memory>

#include "ChainTemplates.h"
#include "ThreadModule.h"

#include <gtest/gtest.h>

namespace {

class PageLookupsOnChain : public ChainDatabaseTest
{
};

TEST_F(PageLookupsOnChain, EveryCodeEditOfEveryPageRunsItsLookup)
{
    InstallProgram();
    const ScopedThreadModule module(db());
    const TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    QStringList refused;
    int lookups = 0;
    for (const QString& uid : registry.RegisteredEditors()) {
        const TOrderViewClass* pageClass = registry.FindEditor(uid);
        if (!pageClass || !pageClass->IsSet())
            continue;
        std::unique_ptr<TfrmBaseOrderView> page(pageClass->Create());
        for (TCodeEdit* edit : page->findChildren<TCodeEdit*>()) {
            const QString sql = edit->SQLText().trimmed();
            // A lookup bound to the document or to another field is filled when the page opens one.
            if (sql.isEmpty() || sql.contains(QLatin1Char('%')) || sql.contains(QLatin1Char(':')))
                continue;
            ++lookups;
            QSqlQuery query(db());
            if (!query.exec(sql))
                refused << QStringLiteral("%1 %2: %3").arg(uid, edit->objectName(), query.lastError().databaseText());
        }
    }
    EXPECT_GT(lookups, 100);
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
}

} // namespace
