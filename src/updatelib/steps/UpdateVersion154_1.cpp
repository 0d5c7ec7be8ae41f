// Version 154.1: order 65/3N, the change of a tax deduction granted before,
// with its tables and report type CA343; the depositor's clients; ISO 20022
// notification schema 24.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepRowPatterns.h"

namespace {

// The descriptor, its template binding, pages and print form all share this number.
const int kDescriptor_v154_1 = 1147;

// Registers order 65/3N from the code down to the rights: first the order code and its descriptor,
// then what hangs on the descriptor, last the document type code with its category and groups. The
// descriptor goes in inactive and nothing here turns it on.
void order653N()
{
    const QString orderType = QStringLiteral("65/3N");
    AddOrderCodeRow(orderType, QStringLiteral("Поручение на изменение ранее предоставленного налогового вычета"),
                    QStringLiteral("ORDER"), 1, 1, 90, true);
    InsertInactiveDescriptor(kDescriptor_v154_1, orderType, QStringLiteral("tax_deduction_change_order"));
    DeleteOrderDescriptorSettings(kDescriptor_v154_1);
    // The next call looks the template up by name and version, so CA334 has to be stored as
    // version 1 before it.
    StoreXmlTemplate(QStringLiteral("CA334"), QStringLiteral("doc_unloader"), 1, QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("CA334"), QStringLiteral("1"), kDescriptor_v154_1);
    // Old pages go first, so pages from an earlier run do not stay beside the five below, numbered
    // 0 to 4.
    ExecuteStatementFmt(QStringLiteral("delete from order_views where order_desc_id = %d"), {kDescriptor_v154_1});
    const std::pair<const char*, int> pages[] = {
        {"GF652RegForm", 0}, {"653N_1", 1}, {"reports", 2}, {"history", 3}, {"files", 4}};
    for (const auto& [uid, number] : pages)
        AddOrderViewRow(kDescriptor_v154_1, QString::fromLatin1(uid), number, -1);
    LinkPrintForm(kDescriptor_v154_1, 152, QStringLiteral("Y"));
    // The code is made before the category link and the group rights that name it.
    AddDocTypeCode(QStringLiteral("ORDER"), orderType);
    LinkDocCategoryToDocTypeCode(QStringLiteral("kvbCorpTaxOrders"), QStringLiteral("ORDER"), orderType);
    GrantDocTypeCodeToGroups(QStringLiteral("ORDER"), orderType, StandardRightsGroups());
    AddDocTypeCodeReference(QStringLiteral("REPORT"), QStringLiteral("CA343"),
                            QStringLiteral("Сообщение о статусе обработки поручения на изменение ранее предоставленного "
                                           "налогового вычета"));
}

} // namespace

ZELT_VERSION_STEP(154, 1)
{
    SetSchemaVersion(QStringLiteral("154.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v154_1/UPDATE_6795.sql")));
    order653N();
    RegisterIsoNotificationSchema(24);
}
