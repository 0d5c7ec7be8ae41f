/*
 * Helpers shared by the update steps: they run single statements and script resources, quote
 * texts, choose flag literals and count rows. Texts go through TextToSQL before they enter a
 * statement. CountRows closes its query on each way out.
 */
#include "updatelib/steps/StepSupport.h"

#include "core/Exceptions.h"
#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

#include <QSqlQuery>
#include <QVariant>

// Only an Exception is swallowed; anything else thrown still reaches the caller, and nothing here
// undoes what block ran before it failed.
void RunGuarded(const std::function<void()>& block)
{
    const TExactStatements exact;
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

void SetStoredSqlIfWritten(const QString& sqlId, const QString& text)
{
    if (IsCatalogTextNotWritten(text)) {
        LogLine(QStringLiteral("[предупреждение] Текст запроса %1 ещё не написан (заглушка): сохранённый текст оставлен как был.")
                    .arg(sqlId));
        return;
    }
    SetStoredSql(sqlId, text);
}

QString FlagLiteral(const QString& table, const QString& column, bool value)
{
    if (IsBooleanColumn(table, column))
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value ? QStringLiteral("'Y'") : QStringLiteral("'N'");
}

QString AssignedFlagLiteral(bool value)
{
    return value ? QStringLiteral("'Y'") : QStringLiteral("'N'");
}

QString StepLiteral(const QString& text)
{
    return TextToSQL(text);
}

QString StepLiteral(const char* utf8)
{
    return TextToSQL(QString::fromUtf8(utf8));
}

void RunStepScript(const QString& resourcePath)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/") + resourcePath));
}

int CountRows(const QString& sql)
{
    QSqlQuery& q = OpenQuery(sql);
    int n = 0;
    try {
        // No row at all and a NULL in the first column both count as 0.
        n = q.next() ? q.value(0).toInt() : 0;
    } catch (...) {
        // Closed here too, since the rethrow skips the normal CloseQuery.
        CloseQuery();
        throw;
    }
    CloseQuery();
    return n;
}
