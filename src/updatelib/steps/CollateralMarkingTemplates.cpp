/*
 * Stores two XML templates, binds the first to a descriptor and then clears the SQL id of the
 * second, so that new and existing rows end alike.
 */
#include "updatelib/steps/CollateralMarkingTemplates.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationPatterns.h"

#include <QString>

void WriteCollateralMarkingTemplates()
{
    StoreXmlTemplate(QStringLiteral("MF18M"),
                     QStringLiteral("<MF18M><#deponent_c><#TEMPLATE name=MARK18M node=mark relationship=child></MF18M>"), 2,
                     QStringLiteral("2"));
    // The binding looks for the template by its XML version "2", the value stored just above, so
    // the two have to change together.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF18M"), QStringLiteral("2"), 521);
    StoreXmlTemplate(QStringLiteral("MARKUP18M"),
                     QStringLiteral("<markup><#TEMPLATE name=AGRS18M node=agrs relationship=CHILD><#acc_code><#section_code>"
                                    "<#security_code><#quantity1 type=NUMBER><#priority type=NUMBER><#mark_type><#rule "
                                    "replaceval=1=Y;0=N;=><#acc_delivery><#sec_delivery></markup>"),
                     2, QStringLiteral("2"));
    // Limited to version 2: rows of other versions of this template keep their SQL id.
    ExecuteStatement(QStringLiteral("update xml_templates set sql_id = '' where xml_template_name = 'MARKUP18M' and "
                                    "xml_template_version = 2"));
}
