#include "core/Clock.h"
#include "documents/lookups/ListQueries.h"
#include "mainwindow/doclist/FilterConditions.h"
#include "mainwindow/doclist/ListTexts.h"

#include "MainWindowTestSupport.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <set>

namespace {

// The database the chain makes at the current version, read only.
class CategoryListQueriesTest : public SharedDocumentsTest
{
protected:
    // The conditions the category's filters add, each with a value of its kind.
    QString FilterLine(int category, const QString& code)
    {
        TFilterChoices c;
        c.categoryCode = code;
        c.userId = userId;
        QSqlQuery q(db());
        q.exec(QStringLiteral("select filter_mnemonic, filter_field from doc_filters where doc_category = %1").arg(category));
        while (q.next()) {
            const QString mnemonic = q.value(0).toString();
            if (mnemonic == QLatin1String("OnlyMy"))
                c.onlyMy = true;
            else if (mnemonic == QLatin1String("Status"))
                c.statusCode = QStringLiteral("EDIT");
            else if (mnemonic == QLatin1String("Order"))
                c.orderField = q.value(1).toString(), c.orderType = QStringLiteral("10");
            else if (mnemonic == QLatin1String("CrpAct")) {
                c.corpActionsShown = true;
                c.paymentPeriodSql = QStringLiteral(" and (event_date between date '2024-03-01' and timestamp '2024-03-01 23:59:59')");
                c.fixingPeriodSql = QStringLiteral(" and (fixing_dat between date '2024-03-01' and timestamp '2024-03-01 23:59:59')");
                c.corpActionType = QStringLiteral("DVCA");
            } else if (mnemonic == QLatin1String("Advice")) {
                c.adviceShown = true;
                c.deadlinePeriodSql = QStringLiteral(" and (finish_dat between date '2024-03-01' and timestamp '2024-03-01 23:59:59')");
                c.provision = QStringLiteral("R");
            } else if (mnemonic == QLatin1String("fcode"))
                c.formCode = QStringLiteral("F1");
            else if (mnemonic == QLatin1String("CAType")) {
                if (const TActionTypeSource* s = FindActionTypeSource(code))
                    c.actionAlias = QLatin1String(s->alias), c.actionColumn = QLatin1String(s->column), c.actionType = QStringLiteral("XMET");
            } else if (mnemonic == QLatin1String("ISO"))
                c.isoMessage = QStringLiteral("seev.001.001.04");
            else if (mnemonic == QLatin1String("dread"))
                c.readState = 2;
        }
        return FilterConditions(c);
    }
};

TEST_F(CategoryListQueriesTest, EveryWrittenCategoryRunsAsTheListRunsItWithItsColumns)
{
    QSqlQuery categories(db());
    ASSERT_TRUE(categories.exec(QStringLiteral("select doc_category_id, code, sql_str from doc_categories order by doc_category_id")));
    std::set<QString> failing, lacking, fixedKeep;
    int run = 0;
    while (categories.next()) {
        const int id = categories.value(0).toInt();
        const QString code = categories.value(1).toString();
        const QString sql = categories.value(2).toString();
        if (sql.trimmed().isEmpty() || sql.contains(QLatin1String("@NOT_WRITTEN_YET@"))) {
            continue;
        }
        if (sql.contains(QRegularExpression(QStringLiteral("keep_status\\s*=\\s*'"), QRegularExpression::CaseInsensitiveOption)))
            fixedKeep.insert(code);
        QStringList columns;
        QSqlQuery c(db());
        c.exec(QStringLiteral("select field_name from doc_list_columns where doc_category_id = %1").arg(id));
        while (c.next())
            columns << c.value(0).toString();
        for (int keep = 0; keep < 3; ++keep) {
            const QString conditions = FilterLine(id, code) + KeepPeriodCondition(keep, 3, {}, {}, QDate(2024, 3, 1));
            for (const QString& statement :
                 {ListStatement(sql, conditions, QString(), true),
                  SortedStatement(ListStatement(sql, conditions, QString(), true), QStringLiteral("d.doc_id"), TSortMark::Up)}) {
                QSqlQuery q(db());
                // The shared copy runs in a transaction: a failing statement is undone alone.
                Exec(QStringLiteral("savepoint list_query"));
                const bool ok = q.exec(QStringLiteral("select * from (%1) as qq limit 1").arg(statement));
                const QString error = q.lastError().text();
                const QSqlRecord record = q.record();
                Exec(QStringLiteral("rollback to savepoint list_query"));
                if (!ok) {
                    failing.insert(code + QStringLiteral(": ") + error.section(QLatin1Char('\n'), 0, 0));
                    continue;
                }
                for (const QString& field : QStringList{QStringLiteral("doc_id"), QStringLiteral("doc_status"),
                                                         QStringLiteral("doc_read_ttt")} + columns)
                    if (record.indexOf(field) < 0)
                        lacking.insert(code + QLatin1Char('.') + field.toLower());
            }
        }
        ++run;
    }
    EXPECT_GT(run, 0);
    // What the texts that earlier steps wrote from description still get wrong;
    // the catalog's list queries replace them. Every text runs; a text that is
    // mended leaves these lists.
    std::set<QString> knownLacking;
    for (const char* code : {"EDODocFlow", "edoDepositoryDocFlow", "edoMarvetRegDocFlow", "edoMarvetRegInstructions",
                             "edoMarvetRegReports", "edoUntypedDocs", "edoUntypedInbox", "edoUntypedOutbox"})
        knownLacking.insert(QString::fromLatin1(code) + QStringLiteral(".contragent_name"));
    for (const char* field : {"edoMarvetRegDocFlow.transfer_agent_contract", "edoMarvetRegInstructions.transfer_agent_contract",
                              "edoMarvetRegReports.transfer_agent_contract", "edoMarvetRegInstructions.end_date",
                              "edoMarvetRegInstructions.issuer_name", "edoMarvetRegInstructions.quantity_bcd",
                              "edoMarvetRegInstructions.record_date", "edoMarvetRegInstructions.rep_form",
                              "edoMarvetRegInstructions.start_date", "edoMarvetRegReports.doc_status_registr",
                              "edoMarvetRegReports.end_date", "edoMarvetRegReports.issuer_name", "edoMarvetRegReports.out_doc_num",
                              "edoMarvetRegReports.record_date", "edoMarvetRegReports.start_date", "edoUntypedDocs.subject",
                              "edoUntypedInbox.subject", "edoUntypedOutbox.subject", "kvbCorpListOfSecurityHolders.doc_date"})
        knownLacking.insert(QString::fromLatin1(field));
    // These texts keep only the documents at work whatever the keep-status chooser says.
    std::set<QString> knownFixedKeep;
    for (const char* code : {"EDODocFlow", "CBRDocFlow", "cbrReports", "cbrDepositorDocs", "edoMarvetRegDocFlow",
                             "kvbCorpIncomeNotifications", "edoMarvetRegReports", "kvbCorpListOfSecurityHolders",
                             "edoDepositoryDocFlow", "edoDepositoryOrders", "edoDepositoryReports",
                             "edoUntypedInbox", "edoMarvetRegInstructions", "kvbCorpActions", "kvbNewsletters",
                             "kvbRegistryNotifications", "kvbCorpOwnersLists", "edoUntypedDocs", "edoUntypedOutbox",
                             "kvbCorpListNotifications"})
        knownFixedKeep.insert(QString::fromLatin1(code));
    EXPECT_EQ(fixedKeep, knownFixedKeep);
    EXPECT_EQ(failing, std::set<QString>());
    EXPECT_EQ(lacking, knownLacking);
}

} // namespace
