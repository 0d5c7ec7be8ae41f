/*
 * Runs the list statements stored for the document categories against the database and checks that
 * they work and find the right documents. A category's SQL comes from doc_categories;
 * ListStatement combines it with the conditions, and SortedStatement orders the result as the list
 * would. One test looks at errors and columns, one at the links between categories and kinds, and
 * the last adds documents and searches the lists for them. The tests work inside a transaction, so
 * list statements that might fail run between a savepoint and a rollback to it.
 */
#include "core/Clock.h"
#include "documents/lookups/ListQueries.h"
#include "mainwindow/doclist/FilterConditions.h"
#include "core/data/SqlDialect.h"
#include "mainwindow/doclist/ListTexts.h"

#include "MainWindowTestSupport.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// The database the chain makes at the current version, read only.
class CategoryListQueriesTest : public SharedDocumentsTest
{
protected:
    // The conditions the category's filters add, each with a value of its kind.
    QString FilterLine(int category, const QString& code)
    {
        // Only filters registered for the category in doc_filters fill a choice, so the conditions
        // name just the columns that its statement has to offer. A mnemonic not handled below adds
        // nothing.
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
                // The bounds take in the whole day, from midnight to 23:59:59. The caller only
                // checks that the statement runs, so the values need the right type but need not
                // match any row.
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
                // A category without an action type source leaves these choices unset. The commas
                // keep all three assignments under the if; as separate statements without braces,
                // the last two would fall outside it and lose s.
                if (const TActionTypeSource* s = FindActionTypeSource(code))
                    c.actionAlias = QLatin1String(s->alias), c.actionColumn = QLatin1String(s->column), c.actionType = QStringLiteral("XMET");
            } else if (mnemonic == QLatin1String("ISO"))
                c.isoMessage = QStringLiteral("seev.001.001.04");
            else if (mnemonic == QLatin1String("dread"))
                c.readState = 2;
        }
        return FilterConditions(c);
    }

    // A descriptor of the order type, made when the chain has none.
    int Descriptor(const QString& orderType)
    {
        // An aggregate without grouping returns one row even when nothing matches, so a missing
        // descriptor shows as a null value, not as a missing row.
        const QVariant id = Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors where order_type_id = %1")
                                       .arg(TextToSQL(orderType)));
        if (!id.isNull())
            return id.toInt();
        // The new id is the highest one plus 1, which needs at least one descriptor in the table:
        // the max of no rows is null.
        return Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) select "
                                     "max(order_desc_id) + 1, %1, 'Y' from order_descriptors returning order_desc_id")
                          .arg(TextToSQL(orderType)))
            .toInt();
    }

    // A document of the kind (document type, order type) as the program stores
    // one: orders and transit documents by their descriptor, reports by their
    // form, files by their file's type, the rest by the document type alone.
    int AddDocumentOfKind(const QString& docType, const QString& orderType, const QString& status, const QString& keep)
    {
        // A DIRECT kind with an order type is stored as an order. For example, DIRECT with '10'
        // gives a document of type ORDER plus an orders row, while DIRECT with an empty order type
        // stays DIRECT and gets no second row.
        const bool order = docType == QLatin1String("ORDER") ||
                           (docType == QLatin1String("DIRECT") && !orderType.isEmpty());
        const int id = AddDocument(order ? QStringLiteral("ORDER") : docType, status, keep);
        if (order)
            Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(id).arg(Descriptor(orderType)));
        else if (docType == QLatin1String("REPORT"))
            Exec(QStringLiteral("insert into reports (doc_id, order_t_id) values (%1, %2)").arg(id).arg(TextToSQL(orderType)));
        else if (docType == QLatin1String("TRANZIT"))
            Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, order_desc_id, encrypted, delivery_timed_out, "
                                "store_in_kvb) values (%1, 'Y', %2, 'N', 'N', 'N')")
                     .arg(id)
                     .arg(Descriptor(orderType)));
        else if (docType == QLatin1String("FILES"))
            Exec(QStringLiteral("with f as (insert into files (file_name, file_type) values ('f.txt', %2) returning file_id) "
                                "insert into doc_file (doc_id, file_id, relation_type) select %1, file_id, 'M' from f")
                     .arg(id)
                     .arg(TextToSQL(orderType)));
        return id;
    }
};

TEST_F(CategoryListQueriesTest, EveryWrittenCategoryRunsAsTheListRunsItWithItsColumns)
{
    QSqlQuery categories(db());
    ASSERT_TRUE(categories.exec(QStringLiteral("select doc_category_id, code, sql_str from doc_categories order by doc_category_id")));
    // Problems are collected in sets and compared at the end, so one run names all the categories
    // at fault, and a problem repeated under several keep statuses is listed once.
    std::set<QString> failing, lacking, fixedKeep, unwritten;
    int run = 0;
    while (categories.next()) {
        const int id = categories.value(0).toInt();
        const QString code = categories.value(1).toString();
        const QString sql = categories.value(2).toString();
        // A category without a real statement is noted and skipped. It still fails the test at the
        // end, but does not stop the others from being run.
        if (sql.trimmed().isEmpty() || sql.contains(QLatin1String("@NOT_WRITTEN_YET@"))) {
            unwritten.insert(code);
            continue;
        }
        // The keep status is chosen by the condition added below. A statement that compares
        // keep_status with a literal of its own would contradict that choice and come out empty
        // for the other statuses.
        if (sql.contains(QRegularExpression(QStringLiteral("keep_status\\s*=\\s*'"), QRegularExpression::CaseInsensitiveOption)))
            fixedKeep.insert(code);
        QStringList columns, sortColumns;
        QSqlQuery c(db());
        c.exec(QStringLiteral("select field_name, sort_column from doc_list_columns where doc_category_id = %1").arg(id));
        while (c.next()) {
            columns << c.value(0).toString();
            if (!c.value(1).toString().isEmpty())
                sortColumns << c.value(1).toString();
        }
        // The numbers 0, 1 and 2 select work, archive and deleted, in the order of the keeps list
        // in the last test. The fixed date makes the condition the same on any day.
        for (int keep = 0; keep < 3; ++keep) {
            const QString conditions = FilterLine(id, code) + KeepPeriodCondition(keep, 3, {}, {}, QDate(2024, 3, 1));
            const QString listed = ListStatement(sql, conditions, QString(), true);
            // Sorted by the read mark, by the key, and by each column as a click on its header sorts.
            QStringList statements{listed, SortedStatement(listed, QStringLiteral("d.doc_read_ttt"), TSortMark::Down),
                                   SortedStatement(listed, QStringLiteral("d.doc_id"), TSortMark::Up)};
            // The column sorts are tried only under the first keep status. With two sortable
            // columns that makes 5 statements for it and 3 for each of the other two, 11 in all.
            if (keep == 0)
                for (const QString& sortColumn : std::as_const(sortColumns))
                    statements << SortedStatement(listed, sortColumn, TSortMark::Down);
            for (const QString& statement : std::as_const(statements)) {
                QSqlQuery q(db());
                // The shared copy runs in a transaction: a failing statement is undone alone.
                Exec(QStringLiteral("savepoint list_query"));
                // One row is enough, and even an empty result describes its columns, so the check
                // below does not depend on which documents exist.
                const bool ok = q.exec(QStringLiteral("select * from (%1) as qq limit 1").arg(statement));
                // The outcome is saved first and judged after the rollback. If the continue came
                // before the rollback, PostgreSQL would refuse every later statement of the
                // aborted transaction.
                const QString error = q.lastError().text();
                const QSqlRecord record = q.record();
                Exec(QStringLiteral("rollback to savepoint list_query"));
                if (!ok) {
                    failing.insert(code + QStringLiteral(": ") + error.section(QLatin1Char('\n'), 0, 0));
                    continue;
                }
                // Columns are looked up without regard to letter case. Lowering the name in the
                // message only merges different spellings of one missing column.
                for (const QString& field : QStringList{QStringLiteral("doc_id"), QStringLiteral("doc_status"),
                                                         QStringLiteral("doc_read_ttt")} + columns)
                    if (record.indexOf(field) < 0)
                        lacking.insert(code + QLatin1Char('.') + field.toLower());
            }
        }
        // "Загрузить" asks each category whether it lists the document it loaded.
        {
            QSqlQuery q(db());
            Exec(QStringLiteral("savepoint list_query"));
            // The query has to give a row, and having none counts as a failure. The value in the
            // row is not examined, only that the question can be asked.
            if (!q.exec(DocInCategoryStatement(sql, 1)) || !q.next())
                failing.insert(code + QStringLiteral(" (listed?): ") + q.lastError().text().section(QLatin1Char('\n'), 0, 0));
            Exec(QStringLiteral("rollback to savepoint list_query"));
        }
        ++run;
    }
    // Without this, an empty doc_categories table would leave all the sets below empty and the
    // test would pass having run nothing.
    EXPECT_GT(run, 0);
    EXPECT_EQ(unwritten, std::set<QString>());
    EXPECT_EQ(fixedKeep, std::set<QString>());
    EXPECT_EQ(failing, std::set<QString>());
    EXPECT_EQ(lacking, std::set<QString>());
}

// The categories the catalog adds only after the codes were given carry the
// kinds of their rule like those that were there already: none outside the
// rule, every kind of a rule that names its kinds one by one, and most of a
// broad rule's (the kinds registered later go to their own categories).
TEST_F(CategoryListQueriesTest, CategoriesMadeByTheCatalogRefreshHaveTheKindsOfTheirRule)
{
    // The coalesce in the broad rules matters: for a null order type a bare "not in" gives null,
    // not true, and the kind would drop out of the rule. A case marked exact must link every kind
    // of its rule.
    const struct
    {
        const char* code;
        const char* rule;
        bool exact;
    } cases[] = {
        {"kvbOrders", "r.doc_type = 'ORDER' and coalesce(r.order_type_id, '') not in ('42', '61', '62', '63')", false},
        {"kvbReports",
         "r.doc_type = 'REPORT' and coalesce(r.order_type_id, '') not in ('INV', 'ALK', 'ACN', 'ALR', 'HLD', 'DCR', 'CCK', 'LST')",
         false},
        {"kvbReportInvoices", "r.doc_type = 'REPORT' and r.order_type_id in ('INV', 'ALK', 'ACN', 'ALR', 'HLD', 'DCR', 'CCK')",
         true},
        {"kvbReportEDLists", "r.doc_type = 'REPORT' and r.order_type_id = 'LST'", true},
    };
    for (const auto& c : cases) {
        const QString linked = QStringLiteral("select r.rec_id from doc_category_doc_type_codes l join doc_categories c on "
                                              "c.doc_category_id = l.doc_category_id join doc_type_code_reference r on r.rec_id = "
                                              "l.doc_type_code_rec_id where c.code = '%1'")
                                   .arg(QLatin1String(c.code));
        const QString ruled = QStringLiteral("select r.rec_id from doc_type_code_reference r where %1").arg(QLatin1String(c.rule));
        const auto count = [&](const QString& sql) { return Scalar(QStringLiteral("select count(*) from (%1) as q").arg(sql)).toInt(); };
        // The difference is taken in both directions. This one finds kinds linked to the category
        // although its rule does not cover them, and no case may have any.
        EXPECT_EQ(count(QStringLiteral("(%1) except (%2)").arg(linked, ruled)), 0) << c.code;
        const int unlinked = count(QStringLiteral("(%1) except (%2)").arg(ruled, linked));
        // For a broad rule, fewer than half of the kinds may be unlinked: of 100 kinds, 49 pass
        // and 50 fail, as 50 * 2 is not below 100. Doubling avoids the rounding of an integer
        // division.
        if (c.exact)
            EXPECT_EQ(unlinked, 0) << c.code;
        else
            EXPECT_LT(unlinked * 2, count(ruled)) << c.code;
        // A code that matches no category gives no linked kinds, which would satisfy the first
        // check without testing anything.
        EXPECT_GT(count(linked), 0) << c.code;
    }
}

// Documents of every kind a category names, at work, archived and deleted, each
// once drafted here and once received: the category's list, run as the list
// runs it under each keep status, shows that status's documents of its kinds
// (an inbox only the received, an outbox only the drafted) and none of the
// others.
TEST_F(CategoryListQueriesTest, ShowsTheDocumentsOfItsKindsUnderTheChosenKeepStatus)
{
    // Every kind is the tester's to see.
    Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) select f_current_user_code(), 'login', 'A' "
                        "where not exists (select 1 from s_users where user_code = f_current_user_code())"));
    Exec(QStringLiteral("insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select u.user_id, r.rec_id from "
                        "s_users u, doc_type_code_reference r where u.user_code = f_current_user_code()"));
    // The position in this list is also the number passed to KeepPeriodCondition and the index
    // into each kind's documents, so the order must not change on its own.
    const QStringList keeps = {QStringLiteral("WORK"), QStringLiteral("ARCHIVE"), QStringLiteral("DEL")};
    const QStringList statuses = {QStringLiteral("EDIT"), QStringLiteral("RECEIVED")};
    // Kind (record id) -> its documents, by keep status, then by status.
    std::map<int, QList<QList<int>>> documents;
    QSqlQuery kinds(db());
    // A kind can belong to several categories; distinct makes its documents only once, and those
    // categories then share them.
    ASSERT_TRUE(kinds.exec(QStringLiteral("select distinct r.rec_id, r.doc_type, coalesce(r.order_type_id, '') from "
                                          "doc_type_code_reference r join doc_category_doc_type_codes cc on "
                                          "cc.doc_type_code_rec_id = r.rec_id order by 1")));
    while (kinds.next())
        for (const QString& keep : keeps) {
            QList<int> ofKeep;
            for (const QString& status : statuses)
                ofKeep << AddDocumentOfKind(kinds.value(1).toString(), kinds.value(2).toString(), status, keep);
            // Appends the pair as one element, so documents[kind][1] holds the drafted and the
            // received document in the archive. Three keep statuses with two documents each give
            // six per kind.
            documents[kinds.value(0).toInt()] << ofKeep;
        }

    std::set<QString> missing, misplaced;
    QSqlQuery categories(db());
    // Gives one row per category with its kind ids joined by commas. The inner join leaves out
    // categories without kinds, for which there would be nothing to look for.
    ASSERT_TRUE(categories.exec(QStringLiteral("select c.doc_category_id, c.code, c.sql_str, string_agg(cc.doc_type_code_rec_id::text, "
                                               "',') from doc_categories c join doc_category_doc_type_codes cc on "
                                               "cc.doc_category_id = c.doc_category_id group by 1, 2, 3 order by 1")));
    while (categories.next()) {
        const QString code = categories.value(1).toString();
        const QString sql = categories.value(2).toString();
        const QStringList kindIds = categories.value(3).toString().split(QLatin1Char(','));
        for (int keep = 0; keep < keeps.size(); ++keep) {
            const QString statement =
                ListStatement(sql, KeepPeriodCondition(keep, 3, {}, {}, QDate(2024, 3, 1)), QString(), true);
            // Takes the ids under all three keep statuses, not just the current one. Otherwise a
            // deleted document shown in the working list would be filtered out here and never be
            // reported as misplaced.
            QStringList own;
            for (const QString& kind : kindIds)
                for (const QList<int>& ofKeep : documents[kind.toInt()])
                    for (int id : ofKeep)
                        own << QString::number(id);
            Exec(QStringLiteral("savepoint list_query"));
            QSqlQuery q(db());
            // Limiting the result to these ids ignores documents that were in the database before.
            // The keep status is read from the documents table itself, so the list statement need
            // not return it.
            const bool ok = q.exec(QStringLiteral("select distinct d.doc_id, d.keep_status from (%1) as qq join documents d on "
                                                  "d.doc_id = qq.doc_id where qq.doc_id in (%2)")
                                       .arg(statement, own.join(QLatin1Char(','))));
            std::set<int> shown;
            while (ok && q.next()) {
                shown.insert(q.value(0).toInt());
                if (q.value(1).toString() != keeps[keep])
                    misplaced.insert(code + QLatin1Char(' ') + keeps[keep]);
            }
            Exec(QStringLiteral("rollback to savepoint list_query"));
            // The rollback has already been done, but q keeps its own error text, so it can still
            // be reported here.
            ASSERT_TRUE(ok) << code.toStdString() << ": " << q.lastError().text().toStdString();
            for (const QString& kind : kindIds) {
                // One of the pair is enough, because an inbox shows only the received document and
                // an outbox only the drafted one. With ids 10 and 11, a list showing just 11
                // passes; one showing neither is reported as missing.
                const QList<int>& ofKeep = documents[kind.toInt()][keep];
                if (std::none_of(ofKeep.begin(), ofKeep.end(), [&](int id) { return shown.count(id) > 0; }))
                    missing.insert(code + QLatin1Char(' ') + keeps[keep]);
            }
        }
    }
    EXPECT_EQ(misplaced, std::set<QString>());
    EXPECT_EQ(missing, std::set<QString>());
}

} // namespace
