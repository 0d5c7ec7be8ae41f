// The document list's first screen at a participant's scale, on the real
// schema. A throwaway cluster of scripts/pgcluster is brought to the current
// version by the real update library and given 100 000 orders (with their
// order rows, of every order type of the orders' category) and 100 000 reports
// on them (of every report type of the reports' category), one in seven
// unread, and a session user of the group "Все разрешения" with a right on
// every kind. Then, for the three categories that hold them (the exchange's
// whole document flow, its orders, its reports), the category's own statement,
// read as the window reads it (ReadDocCategories, whatever the catalog wrote),
// is run as the window runs it (ListStatement, keep status "Оперативные",
// period "всё время"):
//
//  - first screen: TDocListModel::Open, the category's columns as the window
//    builds them, an offscreen grid laid out over the model and the visible
//    rows' texts read: what the user waits for after choosing the category;
//  - psql running the statement the screen needs as the model sends it (its
//    first page, which gives the fields too);
//  - the floor: psql fetching the first page of documents by its primary key;
//  - the count: the model counts after the page, on an additional connection
//    of its own thread; the time from choosing the category until the status
//    bar's "Док-тов: N" arrives (checked to come after the first screen).
//
// Wall times; the measurements take turns (interleaved rounds) and the median
// of the rounds is printed, with the first screen's ratios to both psql runs.
//
//   build-bench/bench/doc_list_bench [--rounds N]     (3 rounds by default)
#include "BenchCluster.h"
#include "BenchTiming.h"
#include "BenchUpdate.h"

#include "core/data/ConnectionCollection.h"
#include "core/log/ZeltLogFile.h"
#include "mainwindow/AdditionalConnections.h"
#include "mainwindow/doclist/DocCategoryTree.h"
#include "mainwindow/doclist/DocListModel.h"
#include "mainwindow/doclist/ListTexts.h"

#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Documents of each of the two kinds: orders and the reports on them.
constexpr int kDocumentsOfEachKind = 100000;
const char* const kCategoryCodes[] = {"KVBDocFlow", "kvbOrders", "kvbReports"};

using SteadyClock = std::chrono::steady_clock;

double MillisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

void Exec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        fail(sql.left(300) + QStringLiteral(": ") + q.lastError().text());
}

// The documents, in the order a participant makes them: an order, then the
// report on it, ten minutes apart; orders go through the statuses of their
// life, reports are received; every seventh is unread.
void Seed(const QSqlDatabase& db)
{
    const QString statements[] = {
        QStringLiteral("insert into s_users (user_code, user_name, user_status) select f_current_user_code(), "
                       "'Операционист', 'A'"),
        QStringLiteral("insert into s_group_members (user_id, group_id) select u.user_id, g.group_id from s_users u, s_groups g "
                       "where u.user_code = f_current_user_code() and g.group_name = 'Все разрешения'"),
        QStringLiteral("insert into s_users_doc_rights (user_id, doc_type_code_rec_id) select u.user_id, r.rec_id from "
                       "s_users u, doc_type_code_reference r where u.user_code = f_current_user_code()"),
        QStringLiteral("create temporary table order_kinds as select row_number() over (order by r.order_type_id) - 1 as n, "
                       "(select min(od.order_desc_id) from order_descriptors od where od.order_type_id = r.order_type_id) "
                       "as order_desc_id from doc_type_code_reference r where r.doc_type = 'ORDER' and r.order_type_id not "
                       "in ('42', '61', '62', '63') and exists (select 1 from order_descriptors od where od.order_type_id = "
                       "r.order_type_id)"),
        QStringLiteral("create temporary table report_kinds as select row_number() over (order by r.order_type_id) - 1 as n, "
                       "r.order_type_id from doc_category_doc_type_codes cc join doc_categories c on c.doc_category_id = "
                       "cc.doc_category_id join doc_type_code_reference r on r.rec_id = cc.doc_type_code_rec_id where "
                       "c.code = 'kvbReports' and r.doc_type = 'REPORT'"),
        QStringLiteral("insert into documents (doc_id, doc_date, doc_type, doc_num, doc_status, keep_status, doc_read, "
                       "user_created) select n, timestamp '2026-01-01' - (%1 - n) * interval '10 minutes', case when n % 2 = 1 "
                       "then 'ORDER' else 'REPORT' end, 'B-' || n, case when n % 2 = 1 then (array['EDIT', 'SIGN', "
                       "'SEND', 'ACCEPT', 'EXECUTE', 'NEXECUTE'])[n % 6 + 1] else 'RECEIVED' end, 'WORK', case when "
                       "n % 7 = 0 then 'N' else 'Y' end, case when n % 2 = 1 then 'Y' else 'N' end from "
                       "generate_series(1, %1) n")
            .arg(2 * kDocumentsOfEachKind),
        QStringLiteral("select setval(pg_get_serial_sequence('documents', 'doc_id'), %1)").arg(2 * kDocumentsOfEachKind),
        QStringLiteral("insert into orders (doc_id, order_desc_id, createdate, reg_n, reg_dt, depo_acc_code, section_code, "
                       "depz_with, contragent, base, sec_code_count, secur_name, detalisation, ord_stat, oper_date, operday) "
                       "select d.doc_id, k.order_desc_id, d.doc_date, 'R' || d.doc_id, d.doc_date + interval '1 hour', 'ML' || "
                       "lpad((d.doc_id % 500)::text, 6, '0'), '00' || (d.doc_id % 9 + 1), case when d.doc_id % 4 = 1 then "
                       "'Дебет' else 'Кредит' end, 'Контрагент ' || d.doc_id % 300, 'Договор № ' || d.doc_id % 1000, "
                       "'RU000A0J' || lpad((d.doc_id % 10000)::text, 4, '0'), 'Облигации эмитента ' || d.doc_id % 300, "
                       "'Детализация', 'EX', d.doc_date::date, d.doc_date::date from documents d join order_kinds k on k.n = "
                       "(d.doc_id / 2) % (select count(*) from order_kinds) where d.doc_type = 'ORDER'"),
        QStringLiteral("insert into reports (doc_id, report_id, order_doc_id, out_form, order_t_id, order_t_n, order_reg_no, "
                       "account_code, sec_code, reference) select d.doc_id, d.doc_id, d.doc_id - 1, k.order_type_id, "
                       "k.order_type_id, 'Отчет по поручению', 'R' || (d.doc_id - 1), 'ML' || lpad((d.doc_id % 500)::text, 6, "
                       "'0'), 'RU000A0J' || lpad((d.doc_id % 10000)::text, 4, '0'), 'REF' || d.doc_id from documents d join "
                       "report_kinds k on k.n = (d.doc_id / 2) % (select count(*) from report_kinds) where d.doc_type = "
                       "'REPORT'"),
        QStringLiteral("analyze"),
    };
    for (const QString& sql : statements)
        Exec(db, sql);
}

struct TCategory
{
    QString code;
    QString caption;
    int id = 0;
    QString statement;
    QString psqlScript; // the statements of the first screen
    std::vector<double> screen, psql, floor, count;
    int documents = 0;
};

// The grid's columns as the window builds them: the status (hidden) and the
// read mark, then the category's own columns, or every field when it has none.
void SetWindowColumns(TDocListModel& model, const QSqlDatabase& db, int categoryId)
{
    const QSqlRecord& record = model.Fields();
    std::vector<int> fields;
    QStringList captions;
    auto add = [&](const QString& field, const QString& caption) {
        if (const int index = record.indexOf(field); index >= 0)
            fields.push_back(index), captions << caption;
    };
    add(QStringLiteral("doc_status"), QStringLiteral("doc_status"));
    add(QStringLiteral("doc_read_ttt"), QString());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Select * from doc_list_columns where doc_category_id = ? order by orderby, field_name"));
    q.addBindValue(categoryId);
    if (!q.exec())
        fail(q.lastError().text());
    bool any = false;
    while (q.next()) {
        any = true;
        add(q.value(QStringLiteral("field_name")).toString(), q.value(QStringLiteral("column_name")).toString());
    }
    for (int i = 0; !any && i < record.count(); ++i)
        if (record.fieldName(i) != QLatin1String("doc_status") && record.fieldName(i) != QLatin1String("doc_read_ttt"))
            add(record.fieldName(i), record.fieldName(i));
    model.SetColumns(fields, captions);
}

// The first screen's time; countAt: when the count arrived, from the same start.
double FirstScreen(const QSqlDatabase& db, TCategory& category, double& countAt)
{
    const auto start = SteadyClock::now();
    TDocListModel model;
    model.SetConnection(db);
    double counted = -1;
    QEventLoop waitForCount;
    QObject::connect(&model, &TDocListModel::RowsCounted, &model, [&](int count) {
        counted = MillisecondsSince(start);
        category.documents = count;
        waitForCount.quit();
    });
    QObject::connect(&model, &TDocListModel::CountFailed, &model, [&](const QString& message) {
        fail(category.code + QStringLiteral(": the count failed: ") + message);
    });
    model.Open(category.statement);
    SetWindowColumns(model, db, category.id);
    QTableView view;
    view.resize(1200, 800);
    view.setModel(&model);
    view.horizontalHeader()->setSectionHidden(0, true);
    view.show();
    QApplication::processEvents();
    const int shown = view.rowAt(view.viewport()->height() - 1);
    const int last = shown < 0 ? model.rowCount() - 1 : shown;
    for (int row = 0; row <= last; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.data(model.index(row, column)));
    const double milliseconds = MillisecondsSince(start);
    if (model.PagesFetched() != 1)
        fail(QStringLiteral("%1: the first screen read %2 pages").arg(category.code).arg(model.PagesFetched()));
    if (counted >= 0)
        fail(category.code + QStringLiteral(": the count arrived before the first screen was shown"));
    QTimer::singleShot(600000, &waitForCount, &QEventLoop::quit);
    waitForCount.exec();
    if (counted < 0)
        fail(category.code + QStringLiteral(": no count within ten minutes"));
    countAt = counted;
    return milliseconds;
}

// One psql run on the database; its wall time in milliseconds.
double Psql(const Cluster& cluster, const QStringList& arguments)
{
    std::vector<QByteArray> args{"-X", "-q", "-v", "ON_ERROR_STOP=1", "-o", "/dev/null", "-d", "doclist"};
    for (const QString& argument : arguments + cluster.connectionArguments())
        args.push_back(argument.toLocal8Bit());
    const QByteArray program = cluster.binary(QStringLiteral("psql")).toLocal8Bit();
    const auto start = SteadyClock::now();
    if (RunProcess(program.constData(), args) < 0)
        fail(QStringLiteral("psql ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed"));
    return MillisecondsSince(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void Run(int rounds)
{
    Cluster cluster(true);
    cluster.exec(QStringLiteral("create database doclist"));
    const QSqlDatabase db = cluster.open(QStringLiteral("list"), QStringLiteral("doclist"));
    std::fprintf(stderr, "bringing the database to the current version and seeding it...\n");
    UpdateToCurrentVersion(db);
    Seed(db);
    // The count runs on a connection of the additional ones, as in the program,
    // which writes the program's log.
    GetLogFile()->SetFileName(cluster.file(QStringLiteral("zelt.log")));
    TConnectionCollection additional(db);
    SetAdditionalConnections(&additional);
    struct TUninstall
    {
        ~TUninstall() { SetAdditionalConnections(nullptr); }
    } uninstall;

    const std::vector<TDocCategoryItem> items = ReadDocCategories(db);
    std::vector<TCategory> categories;
    for (const char* code : kCategoryCodes) {
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const TDocCategoryItem& i) { return i.CategoryCode == QLatin1String(code); });
        if (item == items.end())
            fail(QStringLiteral("the user does not see the category ") + QLatin1String(code));
        TCategory category;
        category.code = item->CategoryCode;
        category.caption = item->Caption;
        category.id = item->CategoryID;
        category.statement = ListStatement(item->SQL, KeepPeriodCondition(0, 4, {}, {}, QDate::currentDate()), QString(), true);
        category.psqlScript = cluster.file(category.code + QStringLiteral(".sql"));
        QFile script(category.psqlScript);
        if (!script.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write ") + category.psqlScript);
        script.write(QStringLiteral("%1\r\nlimit %2 offset 0;\n")
                         .arg(category.statement, QString::number(TDocListModel::kPageSize))
                         .toUtf8());
        categories.push_back(std::move(category));
    }
    const QString floorSql =
        QStringLiteral("select * from documents order by doc_id desc limit %1").arg(TDocListModel::kPageSize);

    for (int round = 0; round < rounds; ++round)
        for (TCategory& c : categories) {
            std::fprintf(stderr, "round %d of %d: %s\n", round + 1, rounds, qPrintable(c.code));
            // Every other round runs the three in the opposite order.
            auto measures = std::vector<std::function<void()>>{
                [&] {
                    double countAt = 0;
                    c.screen.push_back(FirstScreen(db, c, countAt));
                    c.count.push_back(countAt);
                },
                [&] { c.psql.push_back(Psql(cluster, {QStringLiteral("-f"), c.psqlScript})); },
                [&] { c.floor.push_back(Psql(cluster, {QStringLiteral("-c"), floorSql})); },
            };
            if (round % 2)
                std::reverse(measures.begin(), measures.end());
            for (const auto& measure : measures)
                measure();
        }

    std::printf("The document list's first screen, wall time, the median of %d interleaved rounds:\n", rounds);
    for (const TCategory& c : categories) {
        const double screen = Median(c.screen);
        const double psql = Median(c.psql);
        const double floor = Median(c.floor);
        std::printf("%s \"%s\" (%d documents): first screen %.1f ms; psql the same statement (the first page) %.1f ms, "
                    "ratio %.2f; psql the first page of documents by key %.1f ms, ratio %.2f; the count arrived after "
                    "%.1f ms\n",
                    qPrintable(c.code), qPrintable(c.caption), c.documents, screen, psql, screen / psql, floor,
                    screen / floor, Median(c.count));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 3;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
    try {
        Run(rounds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
