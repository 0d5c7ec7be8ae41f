/*
 * Narrows a descriptor to a single print form and registers document-type codes. A code takes the
 * same three steps, directly or through the caller's batch: the code, its category link, then the
 * rights of the standard groups.
 */
#include "updatelib/steps/ReportFormatRows.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"

void ReplacePrintFormLinks(int orderDescId, int printFormId)
{
    // Has to come before LinkPrintForm: run afterwards, it would delete the new link too.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = %1").arg(orderDescId));
    UpsertPrintFormVersion(printFormId, QStringLiteral("11"));
    LinkPrintForm(orderDescId, printFormId, QStringLiteral("Y"));
}

void RegisterDocTypeCodeInCategory(const QString& docType, const QString& orderTypeId, const QString& categoryCode)
{
    AddDocTypeCode(docType, orderTypeId);
    LinkDocCategoryToDocTypeCode(categoryCode, docType, orderTypeId);
    GrantDocTypeCodeToGroups(docType, orderTypeId, StandardRightsGroups());
}

void AddDocTypeCodeInCategory(TDocTypeCodeBatch& batch, const QString& docType, const QString& orderTypeId,
                              const QString& categoryCode)
{
    batch.AddCode(docType, orderTypeId);
    batch.Link(categoryCode, docType, orderTypeId);
    batch.Grant(docType, orderTypeId, StandardRightsGroups());
}
