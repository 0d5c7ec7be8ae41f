/*
 * Runs the closing steps in one transaction against a database whose schema version stays as it
 * is. A process-wide flag is up meanwhile, and steps such as RefreshDocCategories and
 * ReloadPrintForms ask for it through InClosingRefresh to spare texts that are not the program's
 * own.
 */
#include "updatelib/ClosingRefresh.h"

#include "core/Exceptions.h"
#include "updatelib/ResourceDigest.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>

namespace {

bool g_refresh = false;

// The refresh mode for the life of a scope.
struct RefreshScope
{
    RefreshScope() { g_refresh = true; }
    ~RefreshScope() { g_refresh = false; }
    RefreshScope(const RefreshScope&) = delete;
    RefreshScope& operator=(const RefreshScope&) = delete;
};

QString storedSchemaVersion()
{
    QSqlQuery& q = OpenQuery(QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'"));
    const QString version = q.next() ? q.value(0).toString() : QString();
    CloseQuery();
    // A missing row and an empty value both end here, before the transaction begins.
    if (version.isEmpty())
        throw Exception(QStringLiteral("В базе данных не записана версия её схемы."));
    return version;
}

} // namespace

bool InClosingRefresh()
{
    return g_refresh;
}

bool RunClosingRefresh(const QSqlDatabase& connection, const std::vector<TClosingStep>& closingSteps)
{
    return RunInUpdateContext(connection, [&closingSteps] {
        const QString version = storedSchemaVersion();
        SetRunRange(version, version);
        LogLine(QStringLiteral("Обновление ресурсов программы в базе данных версии %1 ...").arg(version));
        BeginUpdateTransaction();
        try {
            // The guard lives as long as the try block, so the flag is already down when the
            // handler rolls back.
            const RefreshScope refresh;
            for (const TClosingStep& step : closingSteps)
                step();
            // Stored in the same transaction as the texts, so a failed refresh leaves no new
            // digest behind.
            StoreProgramResourceDigest();
            CommitUpdateTransaction();
        } catch (...) {
            try {
                RollbackUpdateTransaction();
            } catch (...) {
                // The refresh's own failure is the one to show.
            }
            LogLine(QStringLiteral("[Ошибка] Обновление ресурсов программы не выполнено: база данных оставлена как была."));
            throw;
        }
        LogLine(QStringLiteral("Ресурсы программы в базе данных обновлены."));
    });
}
