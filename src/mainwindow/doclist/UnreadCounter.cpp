#include "mainwindow/doclist/UnreadCounter.h"

#include "core/Exceptions.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"
#include "documents/lookups/ListQueries.h"
#include "documents/lookups/StoredTexts.h"
#include "mainwindow/AdditionalConnections.h"
#include "core/data/ConnectionCollection.h"
#include "mainwindow/doclist/MainView.h"

#include <QPointer>
#include <QSqlQuery>
#include <QTreeWidget>

#include <memory>

namespace {

std::unique_ptr<TThreadUpdateDocRead> g_thread;

} // namespace

QString UnreadCountSql(const QString& categorySql, const QString& keepPeriodCondition)
{
    return QStringLiteral("select count(*) as c from (%1) as qq where doc_read_ttt = 'N'")
        .arg(AddDocReadSortColumn(categorySql + keepPeriodCondition));
}

TThreadUpdateDocRead::TThreadUpdateDocRead(TConnectionCollection& connections, std::vector<TUnreadCountJob> jobs, int userId,
                                           QString userCode, int timeoutSeconds)
    : FConnections(connections), FJobs(std::move(jobs)), FUserId(userId), FUserCode(std::move(userCode)),
      FTimeout(timeoutSeconds)
{
}

void TThreadUpdateDocRead::run()
{
    QSqlDatabase connection;
    try {
        connection = FConnections.GetConnection(false);
        ApplySessionUser(connection, FUserId, FUserCode);
        if (FTimeout > 0)
            QSqlQuery(connection).exec(QStringLiteral("set statement_timeout = %1").arg(FTimeout * 1000));
        for (const TUnreadCountJob& job : FJobs) {
            if (isInterruptionRequested())
                break;
            int count = 0;
            QSqlQuery q(connection);
            if (q.exec(job.statement) && q.next())
                count = q.value(0).toInt();
            emit Counted(job.categoryId, count);
        }
    } catch (const Exception&) {
        // No connection of its own: nothing is counted.
    }
    if (connection.isValid())
        FConnections.FreeConnection(connection);
    FFlagRun = false;
}

bool UnreadCountRunning()
{
    return g_thread && g_thread->isRunning();
}

void StartUnreadCountThread(TfrmMainView* view)
{
    if (!view || !ParamStore() || AutomationStart())
        return;
    const QString flag = QStringLiteral("CalcUnreadMessage");
    if (ParamStore()->IndexOfName(flag) < 0)
        ParamStore()->SetPBNB(flag, true);
    if (!ParamStore()->GetPBNB(flag))
        return;
    if (UnreadCountRunning())
        return;
    g_thread.reset();
    TConnectionCollection* connections = AdditionalConnections();
    if (!connections)
        return;
    std::vector<TUnreadCountJob> jobs;
    const QString condition = view->GetFilterLine();
    // A category whose list query is not written gets no count, as one whose query fails.
    for (const TDocCategoryItem& item : view->Categories())
        if (!IsStoredTextNotWritten(item.SQL))
            jobs.push_back({item.CategoryID, UnreadCountSql(item.SQL, condition)});
    bool ok = false;
    const int timeout = ParamStore()->GetPBNS(QStringLiteral("SQLCommandTimeout")).toInt(&ok);
    g_thread = std::make_unique<TThreadUpdateDocRead>(*connections, std::move(jobs),
                                                      ParamStore()->GetPBNID(QStringLiteral("UserID"), 0),
                                                      ParamStore()->GetPBNS(QStringLiteral("UserCode")), ok ? timeout : 0);
    QPointer<TfrmMainView> target(view);
    QObject::connect(g_thread.get(), &TThreadUpdateDocRead::Counted, view, [target](int categoryId, int count) {
        if (!target)
            return;
        for (TDocCategoryItem& item : target->Categories())
            if (item.CategoryID == categoryId) {
                item.CountUnRead = count;
                item.UpdateText();
            }
    }, Qt::QueuedConnection);
    g_thread->start(QThread::LowPriority);
}

void WaitForUnreadCount()
{
    if (g_thread)
        g_thread->wait();
}

void StopUnreadCountThread()
{
    if (!g_thread || AutomationStart())
        return;
    g_thread->requestInterruption();
    g_thread->wait();
    g_thread.reset();
}
