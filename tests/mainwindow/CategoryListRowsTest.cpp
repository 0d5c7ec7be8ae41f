// The category list statements match a document's kind and the user's rights
// as sets. They must list exactly the rows the statements that matched them row
// by row listed, for every category and whoever looks, and the largest
// category's first page must not be found by testing each document of it
// against the kinds one by one.
#include "core/data/SqlDialect.h"
#include "mainwindow/doclist/ListTexts.h"

#include "MainWindowTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The statements the catalog wrote before, by category code, reading the
// documents' kinds from the earlier view, and under the code "" the statement
// that makes that view: from the fixture, each after its line
// "-- category: <code>", the view after "-- view:".
std::map<QString, QString> EarlierStatements()
{
    QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/old_category_statements.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::map<QString, QString> statements;
    const QString marker = QStringLiteral("-- category: ");
    QString code;
    bool started = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(marker) || line == QLatin1String("-- view:")) {
            code = line.startsWith(marker) ? line.mid(marker.size()).trimmed() : QString();
            started = true;
        } else if (started) {
            statements[code] += line + QLatin1Char('\n');
        }
    }
    for (auto& [code, statement] : statements)
        if (!code.isEmpty())
            statement.replace(QLatin1String("v_order_type_codes"), QLatin1String("v_order_type_codes_earlier"));
    return statements;
}

// The first descriptor of each order type, as the seeded documents take it.
const char kSeedDescriptors[] = "create temp table seed_descriptors as select order_type_id::text as t, min(order_desc_id) "
                                "as id from order_descriptors group by order_type_id::text;\n";

class CategoryListRowsTest : public SharedDocumentsTest
{
protected:
    // Documents of every kind the reference knows and of the kinds at its
    // edges (an order without a descriptor, an order type empty and NULL, a
    // report's form in other letters, a file of no type), each drafted and
    // received, at work, every other kind read. Orders, transit and
    // repository documents carry a descriptor of their order type, reports
    // their form, files a file of their type.
    void SeedDocumentsOfEveryKind()
    {
        Exec(QStringLiteral(
            "create temp table seed_kinds (n serial, doc_type text, order_type_id text);\n"
            "insert into seed_kinds (doc_type, order_type_id) select doc_type, order_type_id from (\n"
            "  select r.doc_type::text as doc_type, r.order_type_id::text as order_type_id from doc_type_code_reference r\n"
            "  union select 'ORDER', '' union select 'ORDER', null union select 'ORDER', '10'\n"
            "  union select 'REPORT', '' union select 'REPORT', null union select 'REPORT', 'lst'\n"
            "  union select 'TRANZIT', null union select 'FILES', null union select 'FILES', ''\n"
            "  union select 'PATTERN', null union select 'CORPACT', null) k order by 1, 2;\n"
            "insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read, user_created)\n"
            "select timestamp '2024-03-01 10:00:00',\n"
            "  case when k.doc_type = 'DIRECT' and coalesce(k.order_type_id, '') <> '' then 'ORDER' else k.doc_type end,\n"
            "  'K' || k.n, s.status, 'WORK', case when k.n % 2 = 0 then 'Y' else 'N' end, 'Y'\n"
            "from seed_kinds k cross join (values ('EDIT'), ('RECEIVED')) s (status);\n"
            "create temp table seed_docs as select d.doc_id, d.doc_type as stored_type, k.doc_type, k.order_type_id\n"
            "from documents d join seed_kinds k on d.doc_num = 'K' || k.n;\n"
            "insert into order_descriptors (order_desc_id, order_type_id, isactive)\n"
            "select (select max(order_desc_id) from order_descriptors) + row_number() over (order by t), t, 'Y' from (\n"
            "  select distinct k.order_type_id as t from seed_kinds k\n"
            "  where k.doc_type in ('ORDER', 'DIRECT', 'TRANZIT', 'REPOZIT') and k.order_type_id is not null\n"
            "    and not exists (select 1 from order_descriptors od where od.order_type_id::text = k.order_type_id)) x;\n"
            "%1"
            "insert into orders (doc_id, order_desc_id) select s.doc_id, sd.id from seed_docs s\n"
            "  join seed_descriptors sd on sd.t = s.order_type_id where s.stored_type = 'ORDER';\n"
            "insert into reports (doc_id, order_t_id) select doc_id, order_type_id from seed_docs where doc_type = 'REPORT';\n"
            "insert into tranzit_docs (doc_id, is_current, order_desc_id, encrypted, delivery_timed_out, store_in_kvb)\n"
            "select s.doc_id, 'Y', sd.id, 'N', 'N', 'N' from seed_docs s left join seed_descriptors sd on sd.t = s.order_type_id\n"
            "where s.doc_type = 'TRANZIT';\n"
            "insert into repozit_docs (doc_id, order_desc_id) select s.doc_id, sd.id from seed_docs s\n"
            "  left join seed_descriptors sd on sd.t = s.order_type_id where s.doc_type = 'REPOZIT';\n"
            "with f as (insert into files (file_name, file_type) select 'f' || doc_id, order_type_id from seed_docs\n"
            "  where doc_type = 'FILES' and order_type_id is not null returning file_id, file_name)\n"
            "insert into doc_file (doc_id, file_id, relation_type) select substr(file_name, 2)::integer, file_id, 'M' from f")
                 .arg(QLatin1String(kSeedDescriptors)));
    }

    // The users "rows_a" and "rows_b": the first with rights of its own on a
    // third of the kinds and through its group on another third, the second
    // through its group on every other kind. An order of an empty order type
    // is a kind of the orders' categories, a report of no form one of the
    // reports', both the first user's: the one matches an order whose type is
    // empty, the other a report whose form is empty as well as one of none.
    void SeedUsersWithSomeRights()
    {
        Exec(QStringLiteral(
            "insert into doc_type_code_reference (doc_type, order_type_id) values ('ORDER', ''), ('REPORT', null)\n"
            "  on conflict do nothing;\n"
            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)\n"
            "select c.doc_category_id, r.rec_id from doc_categories c, doc_type_code_reference r\n"
            "where (c.code in ('KVBDocFlow', 'kvbOrders') and r.doc_type = 'ORDER' and r.order_type_id = ''\n"
            "       or c.code = 'kvbReports' and r.doc_type = 'REPORT' and r.order_type_id is null)\n"
            "  and not exists (select 1 from doc_category_doc_type_codes l\n"
            "                  where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id);\n"
            "insert into s_users (user_code, user_name, user_status) values ('rows_a', 'rows_a', 'A'), ('rows_b', 'rows_b', 'A');\n"
            "insert into s_groups (group_name) values ('rows_ga'), ('rows_gb');\n"
            "insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users u\n"
            "  join s_groups g on g.group_name = 'rows_g' || substr(u.user_code, 6) where u.user_code in ('rows_a', 'rows_b');\n"
            "insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select u.user_id, r.rec_id\n"
            "  from s_users u, doc_type_code_reference r where u.user_code = 'rows_a'\n"
            "  and (r.rec_id % 3 = 0 or r.order_type_id = '' or r.doc_type = 'REPORT' and r.order_type_id is null);\n"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id\n"
            "  from s_groups g, doc_type_code_reference r\n"
            "  where (g.group_name = 'rows_ga' and r.rec_id % 3 = 1) or (g.group_name = 'rows_gb' and r.rec_id % 2 = 0)"));
    }

    // The plan of the statement, one line a row.
    QString Plan(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("explain ") + sql)) << q.lastError().text().toStdString();
        QStringList lines;
        while (q.next())
            lines << q.value(0).toString();
        return lines.join(QLatin1Char('\n'));
    }

    void ActAs(const QString& userCode) { Exec(QStringLiteral("select set_config('zelt.user_code', %1, true)").arg(TextToSQL(userCode))); }

    // The first value of the statement's first row (the second into `second`),
    // or the error, with the transaction kept usable.
    std::pair<long long, QString> Count(const QString& sql, long long* second)
    {
        Exec(QStringLiteral("savepoint list_rows"));
        QSqlQuery q(db());
        const bool ok = q.exec(sql) && q.next();
        const std::pair<long long, QString> result{ok ? q.value(0).toLongLong() : -1,
                                                   ok ? QString() : q.lastError().text().section(QLatin1Char('\n'), 0, 0)};
        *second = ok ? q.value(1).toLongLong() : -1;
        Exec(QStringLiteral("rollback to savepoint list_rows"));
        return result;
    }
};

TEST_F(CategoryListRowsTest, EveryCategoryListsTheRowsItListedBeforeForUsersOfDifferentRights)
{
    const std::map<QString, QString> earlier = EarlierStatements();
    ASSERT_TRUE(earlier.count(QString())) << "no earlier view in the fixture";
    Exec(earlier.at(QString()));
    SeedDocumentsOfEveryKind();
    SeedUsersWithSomeRights();

    std::set<QString> differing, failing, withoutEarlier;
    // Rows listed, by user and category.
    std::map<QString, std::map<QString, long long>> listed;
    QSqlQuery categories(db());
    ASSERT_TRUE(categories.exec(QStringLiteral("select code, sql_str from doc_categories order by doc_category_id")));
    std::set<QString> codes;
    while (categories.next()) {
        const QString code = categories.value(0).toString();
        codes.insert(code);
        const auto old = earlier.find(code);
        if (old == earlier.end()) {
            withoutEarlier.insert(code);
            continue;
        }
        for (const QString& user : {QStringLiteral("rows_a"), QStringLiteral("rows_b")}) {
            ActAs(user);
            const QString conditions = KeepPeriodCondition(0, kOwnPeriod, {}, {}, QDate(2024, 3, 1));
            const QString before = ListStatement(old->second, conditions, QString(), true);
            const QString now = ListStatement(categories.value(1).toString(), conditions, QString(), true);
            const QString where = code + QLatin1Char(' ') + user;
            // Each statement runs once; its rows compare as text, each as often as it comes.
            const auto [apart, error] = Count(
                QStringLiteral("with b as materialized (select q::text as t from (%1) q), n as materialized (select q::text as t "
                               "from (%2) q) select (select count(*) from (select t from b except all select t from n) x) + "
                               "(select count(*) from (select t from n except all select t from b) y), (select count(*) from n)")
                    .arg(before, now),
                &listed[user][code]);
            if (!error.isEmpty())
                failing.insert(where + QStringLiteral(": ") + error);
            else if (apart != 0)
                differing.insert(where + QStringLiteral(": ") + QString::number(apart));
        }
    }
    std::set<QString> earlierCodes;
    for (const auto& [code, statement] : earlier)
        if (!code.isEmpty())
            earlierCodes.insert(code);
    EXPECT_EQ(codes, earlierCodes);
    EXPECT_EQ(withoutEarlier, std::set<QString>());
    EXPECT_EQ(failing, std::set<QString>());
    EXPECT_EQ(differing, std::set<QString>());
    // The comparison means something: both users see orders, and not the same ones.
    EXPECT_GT(listed[QStringLiteral("rows_a")][QStringLiteral("kvbOrders")], 0);
    EXPECT_GT(listed[QStringLiteral("rows_b")][QStringLiteral("kvbOrders")], 0);
    EXPECT_NE(listed[QStringLiteral("rows_a")], listed[QStringLiteral("rows_b")]);
}

// Three thousand orders of the orders' kinds beside reports and transit
// documents, the statistics taken, and a user with every right: the first page
// of the orders' category, as the list asks for it, matches each document's
// kind and the user's rights by a hash of the sets, not by a subquery or a join
// condition tried against each document of the category. The statements
// before did both, which the same check finds.
TEST_F(CategoryListRowsTest, TheOrdersFirstPageMatchesKindsAndRightsAsSets)
{
    const std::map<QString, QString> earlier = EarlierStatements();
    ASSERT_TRUE(earlier.count(QString()) && earlier.count(QStringLiteral("kvbOrders")));
    Exec(earlier.at(QString()));
    Exec(QStringLiteral(
        "insert into s_users (user_code, user_name, user_status) values ('rows_all', 'rows_all', 'A');\n"
        "insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select u.user_id, r.rec_id\n"
        "  from s_users u, doc_type_code_reference r where u.user_code = 'rows_all';\n"
        "create temp table seed_types as select row_number() over (order by t) as i, t from (select distinct\n"
        "  r.order_type_id::text as t from doc_type_code_reference r where r.doc_type = 'ORDER'\n"
        "  and r.order_type_id not in ('42', '61', '62', '63')) x;\n"
        "%1"
        "insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read, user_created)\n"
        "select timestamp '2024-03-01 10:00:00' + g * interval '1 minute', case when g % 10 = 0 then 'REPORT'\n"
        "  when g % 10 = 1 then 'TRANZIT' else 'ORDER' end, 'P' || g, 'EDIT', 'WORK', 'N', 'Y'\n"
        "from generate_series(1, 3500) g;\n"
        "insert into orders (doc_id, order_desc_id) select d.doc_id, od.id from documents d\n"
        "  join seed_types s on s.i = 1 + d.doc_id % (select count(*) from seed_types)\n"
        "  left join seed_descriptors od on od.t = s.t\n"
        "where d.doc_type = 'ORDER' and d.doc_num like 'P%';\n"
        "insert into reports (doc_id, order_t_id) select doc_id, '1' from documents where doc_type = 'REPORT' and doc_num like 'P%';\n"
        "insert into tranzit_docs (doc_id, is_current, encrypted, delivery_timed_out, store_in_kvb)\n"
        "select doc_id, 'Y', 'N', 'N', 'N' from documents where doc_type = 'TRANZIT' and doc_num like 'P%';\n"
        "analyze documents; analyze orders; analyze order_descriptors; analyze reports; analyze tranzit_docs;\n"
        "analyze s_users_doc_rights; analyze doc_type_code_reference; analyze doc_category_doc_type_codes")
             .arg(QLatin1String(kSeedDescriptors)));
    ActAs(QStringLiteral("rows_all"));

    const auto firstPage = [](const QString& categorySql) {
        return ListStatement(categorySql, KeepPeriodCondition(0, kOwnPeriod, {}, {}, QDate(2024, 3, 1)), QString(), true) +
            QStringLiteral("\r\nlimit 200 offset 0");
    };
    // A subquery run for each row is "(SubPlan n)" in a condition, a hashed one "(hashed SubPlan n)".
    const QRegularExpression perRowSubquery(QStringLiteral("\\(SubPlan \\d+\\)"));
    const QRegularExpression perRowKindMatch(QStringLiteral("Join Filter: .*COALESCE"));
    const QString plan = Plan(firstPage(Scalar(QStringLiteral("select sql_str from doc_categories where code = 'kvbOrders'")).toString()));
    EXPECT_FALSE(plan.contains(perRowSubquery)) << plan.toStdString();
    EXPECT_FALSE(plan.contains(perRowKindMatch)) << plan.toStdString();
    EXPECT_TRUE(plan.contains(QLatin1String("hashed SubPlan"))) << plan.toStdString();

    const QString before = Plan(firstPage(earlier.at(QStringLiteral("kvbOrders"))));
    EXPECT_TRUE(before.contains(perRowSubquery) || before.contains(perRowKindMatch)) << before.toStdString();
}

} // namespace
