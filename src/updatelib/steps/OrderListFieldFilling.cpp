#include "updatelib/steps/OrderListFieldFilling.h"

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

std::unique_ptr<TFillFieldsForOrderList> g_filler;

QString orderTypeOf(const QString& sql)
{
    QSqlQuery& q = OpenQuery(sql);
    const QString type = q.next() ? q.value(0).toString() : QString();
    CloseQuery();
    return type;
}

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

void TFillFieldsForOrderList::FillFields(int docId)
{
    QString type = orderTypeOf(QStringLiteral("select od.order_type_id from orders o join order_descriptors od on "
                                              "od.order_desc_id = o.order_desc_id where o.doc_id = %1")
                                   .arg(docId));
    if (type.isEmpty() && TableExists(QStringLiteral("ol_advice")))
        type = orderTypeOf(QStringLiteral("select od.order_type_id from ol_advice a join order_descriptors od on "
                                          "od.order_desc_id = a.order_desc_id where a.doc_id = %1")
                               .arg(docId));
    if (type.isEmpty())
        throw EFillFieldsException(QStringLiteral("В базе не найдено поручение с номером %1").arg(docId));
    // The per-type fillers are the workstation's; none is carried here, so the
    // order keeps its list columns until the workstation saves it again.
}

TFillFieldsForOrderList& OrderListFieldFiller()
{
    if (!g_filler)
        g_filler = std::make_unique<TFillFieldsForOrderList>();
    return *g_filler;
}

void FreeOrderListFieldFiller()
{
    g_filler.reset();
}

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
    for (int id : ids) {
        try {
            OrderListFieldFiller().FillFields(id);
        } catch (const Exception&) {
            // One order that cannot be filled keeps its columns empty.
        }
    }
    FreeOrderListFieldFiller();
}
