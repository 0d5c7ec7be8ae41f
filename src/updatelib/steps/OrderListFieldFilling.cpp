#include "updatelib/steps/OrderListFieldFilling.h"

#include "documents/orderlist/ProxyQuery.h"

#include "core/data/SqlDialect.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <vector>

namespace {

// The fillers' statements on the update connection: the values written into the
// text as literals of the dialect (integers as they are).
class TUpdateQueries : public IOrderListQueries
{
public:
    std::vector<TFillerRow> Select(const QString& sql, const QVariantList& values) override
    {
        std::vector<TFillerRow> rows = FillerRowsOf(OpenQuery(WithValues(sql, values)));
        CloseQuery();
        return rows;
    }
    void Execute(const QString& sql, const QVariantList& values) override { ExecuteStatement(WithValues(sql, values)); }

private:
    static QString WithValues(const QString& sql, const QVariantList& values)
    {
        if (values.isEmpty())
            return sql;
        QString text;
        int next = 0;
        for (QChar c : sql) {
            if (c == QLatin1Char('?') && next < values.size()) {
                const QVariant& v = values[next++];
                text += v.metaType().id() == QMetaType::Int ? QString::number(v.toInt()) : TextToSQL(v);
            } else {
                text += c;
            }
        }
        return text;
    }
};

// Within an update run the fillers use its connection; elsewhere the thread's module.
const bool kUpdateQueriesInstalled = [] {
    SetOrderListQueriesFactory([]() -> std::unique_ptr<IOrderListQueries> {
        if (UpdateContextActive())
            return std::make_unique<TUpdateQueries>();
        return std::make_unique<TProxyQuery>();
    });
    return true;
}();

const struct
{
    const char* field;
    const char* caption;
    const char* sortColumn;
    int orderBy;
} kListColumns[] = {
    {"reg_n", "Рег. № поручения", "o.reg_n", 10},
    {"reg_dt", "Дата регистрации поручения", "o.reg_dt", 11},
    {"depo_acc_code", "Номер счета депо", "o.depo_acc_code", 12},
    {"section_code", "Раздел счета депо", "o.section_code", 13},
    {"depz_with", "Зачисление/ списание", "o.depz_with", 14},
    {"contragent", "Контрагент", "o.contragent", 15},
    {"sec_code_count", "Депозитарный код ц/б. Количество", "o.sec_code_count", 16},
    {"secur_name", "Наименование ц/б", "o.secur_name", 17},
    {"base", "Основание", "o.base", 18},
    {"detalisation", "Детализация", "o.detalisation", 19},
};

} // namespace

void FreeOrderListFieldFiller() {}

void AddOrderListColumns()
{
    // A failure means the columns are there: the list was extended before and
    // its orders were filled then.
    bool added = false;
    RunGuarded([&added] {
        ExecuteStatement(QStringLiteral("alter table orders add column depo_acc_code varchar(255), add column section_code "
                                        "varchar(255), add column depz_with varchar(10), add column contragent varchar(255), "
                                        "add column sec_code_count varchar(255), add column secur_name varchar(255), add "
                                        "column base varchar(255), add column detalisation varchar(255)"));
        added = true;
    });
    if (!added)
        return;
    // The order lists of categories 1 (at work, with the request state), 24
    // (archive) and 25 (deleted) with the new columns are written with the
    // document list; until then the categories keep their queries.
    for (int category : {1, 24, 25})
        SetDocCategorySqlIfWritten(category, QString::fromLatin1(kCatalogTextNotWritten));
    for (int category : {1, 24, 25})
        for (const auto& c : kListColumns)
            ExecuteInsertOrUpdate(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, "
                                                 "sort_column, orderby) values(%1, %2, %3, %4, %5)")
                                      .arg(category)
                                      .arg(TextToSQL(QString::fromLatin1(c.field)), TextToSQL(QString::fromUtf8(c.caption)),
                                           TextToSQL(QString::fromLatin1(c.sortColumn)))
                                      .arg(c.orderBy),
                                  QString());

    LogLine(QStringLiteral("Добавление новых столбцов в список поручений."));
    LogLine(QStringLiteral("Это может занять несколько минут ..."));
    std::vector<int> ids;
    QSqlQuery& q = OpenQuery(QStringLiteral("select doc_id from orders"));
    while (q.next())
        ids.push_back(q.value(0).toInt());
    CloseQuery();
    const TExactStatements exact;
    // One order that cannot be filled keeps its columns empty; what it ran is undone alone.
    for (int id : ids)
        RunGuarded([id] { OrderListFieldFiller().FillFields(id); });
}
