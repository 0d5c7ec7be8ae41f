#include "updatelib/steps/StepSupport.h"

#include "core/Exceptions.h"
#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"

void ExecuteTolerant(const QString& sql)
{
    try {
        ExecuteStatement(sql);
    } catch (const Exception&) {
        // Tolerated: the statement's savepoint has undone it alone.
    }
}

void RunGuarded(const std::function<void()>& block)
{
    try {
        block();
    } catch (const Exception&) {
        // Swallowed: the block ends here, as the step means it to.
    }
}

void SetStoredSql(const QString& sqlId, const QString& text)
{
    ExecuteStatement(QStringLiteral("update SQLs set SQL_str = %1 where SQL_ID = %2").arg(TextToSQL(text), TextToSQL(sqlId)));
}
