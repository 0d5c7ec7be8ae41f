/*
 * Writes the list columns of a transit category from one constant table and binds descriptors to
 * first-version XML templates. Each table entry becomes a row of doc_list_columns, with its texts
 * turned into SQL literals first.
 */
#include "updatelib/steps/TransitRegistrationHelpers.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationSetSupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The sort expressions use the aliases d, t, od and oc of the transit list query, so renaming an
// alias there means changing them here too.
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
    // The final 2 makes the first two columns, category and field name, the key of the presence
    // check. An existing column therefore keeps its caption and sort expression.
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
    BindDescriptorXmlTemplateIfFound(templateName, 1, orderDescId);
}
