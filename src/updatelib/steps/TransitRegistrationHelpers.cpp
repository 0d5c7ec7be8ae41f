#include "updatelib/steps/TransitRegistrationHelpers.h"

#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationSetSupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

struct ListColumn_TransitRegistrationHelpers
{
    const char* field;
    const char* caption;
    const char* sortColumn;
};

// The columns of a transit category's list, in the order the grid shows them.
const ListColumn_TransitRegistrationHelpers kTransitListColumns[] = {
    {"doc_date", "Дата регистрации", "d.doc_date"},
    {"doc_num", "№ документа", "d.doc_num"},
    {"description", "Состояние документа", "d.doc_status"},
    {"CONTRAGENT_CODE", "Контрагент", "t.CONTRAGENT_CODE"},
    {"RECIPIENT_DELIV_TIME", "Время доставки", "t.RECIPIENT_DELIV_TIME"},
    {"order_type_id", "Тип документа", "od.order_type_id"},
    {"order_name", "Название типа документа", "oc.order_name"},
};

} // namespace

void AddTransitDocListColumnsWithType(int docCategoryId)
{
    for (const ListColumn_TransitRegistrationHelpers& c : kTransitListColumns)
        InsertRowUnlessPresent(QStringLiteral("doc_list_columns"),
                               {QStringLiteral("doc_category_id"), QStringLiteral("field_name"),
                                QStringLiteral("column_name"), QStringLiteral("sort_column")},
                               {QString::number(docCategoryId), SqlLiteral(QString::fromUtf8(c.field)),
                                SqlLiteral(QString::fromUtf8(c.caption)), SqlLiteral(QString::fromUtf8(c.sortColumn))},
                               2);
}

void SetDescriptorXmlTemplateV1(const QString& templateName, int orderDescId)
{
    QSqlQuery& q = OpenQuery(QStringLiteral("select xml_template_id from xml_templates where xml_template_name = %1 "
                                            "and xml_template_version = 1 order by xml_template_id")
                                 .arg(SqlLiteral(templateName)));
    const bool found = q.next();
    const int templateId = found ? q.value(0).toInt() : 0;
    CloseQuery();
    // Without the template there is nothing to bind to: the descriptor keeps
    // its binding rather than pointing at a template id that does not exist.
    if (!found)
        return;
    ExecuteStatement(QStringLiteral("update order_descriptors set xml_template_id = %1 where order_desc_id = %2")
                         .arg(templateId)
                         .arg(orderDescId));
}
