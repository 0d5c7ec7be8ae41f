/*
 * Registers a transit document kind from one TransitDocumentKind record, going from the order code
 * to the descriptor, template, document version and print form. Later calls use ids and names that
 * earlier calls wrote, so the order counts. Category and rights are given by separate calls.
 */
#include "updatelib/steps/TransitDocumentRegistration.h"

#include "updatelib/KeptPlpgsql.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

void RegisterTransitDocumentKind(const TransitDocumentKind& kind)
{
    const QString orderType = QString::fromLatin1(kind.orderTypeId);
    const QString templateName = QString::fromLatin1(kind.templateName);
    AddOrderCodeRow(orderType, QString::fromUtf8(kind.name), QStringLiteral("TRANZIT"), 0, 0, 0, false);
    // The body table is empty but not null, so it is stored as an empty text and not as NULL.
    AddRepozitStyleDescriptor(kind.orderDescId, orderType, QStringLiteral(""), false);
    AddXmlTemplateRow(templateName, QStringLiteral(""), 1, QStringLiteral("1"));
    // Binds by template name and XML version, so the template row is added just before.
    SetDescriptorXmlTemplateByXmlVersion(templateName, QStringLiteral("1"), kind.orderDescId);
    AddDocVersion(kind.docVersionId, kind.orderDescId, 18);
    LinkPrintForm(kind.orderDescId, 104, QStringLiteral("Y"), kind.docVersionId);
}

void AddPogDocTypeCategory(const QString& orderTypeId)
{
    const QString type = StepLiteral(orderTypeId);
    // Selects from order_codes, so an order type that is not registered yet adds no row.
    InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) select 'POG', order_type_id "
                                "from order_codes where order_type_id = %1 and not exists (select 1 from "
                                "doc_type_categories where doc_tc_id = 'POG' and order_type_id = %1)")
                     .arg(type));
}

TDocTypeRight TransitRight(const QString& orderTypeId, const QString& categoryCode)
{
    return {QStringLiteral("TRANZIT"), orderTypeId, categoryCode,
            QStringLiteral("call p_add_rights('TRANZIT', %1, %2)").arg(StepLiteral(orderTypeId), StepLiteral(categoryCode))};
}

void AddTransitRights(const QString& orderTypeId, const QString& categoryCode)
{
    ExecuteKeptCall(TransitRight(orderTypeId, categoryCode).call);
}
