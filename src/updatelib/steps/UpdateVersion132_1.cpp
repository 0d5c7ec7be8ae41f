// Version 132.1: the security row of order 18 carries its section identifier
// in template version 5; the short-lived version 3 goes.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationPatterns.h"

// Moves template SECURITY18 on to version 5 and resets version 4. Version 3 is deleted first,
// version 5 is stored with the section and account tags, and version 4 is written again with only
// code, direction and quantity. The three writes touch different versions of one template name.
ZELT_VERSION_STEP(132, 1)
{
    SetSchemaVersion(QStringLiteral("132.1"), true);
    ExecuteStatement(QStringLiteral("delete from xml_templates where xml_template_name = 'SECURITY18' and xml_version = '3' "));
    StoreXmlTemplate(
        QStringLiteral("SECURITY18"),
        QStringLiteral("<security><#sec_code tag=security_c><#field_value tag=in_out><#quantity "
                       "tag=security_q type=NUMBER_BCD><#sec_section_id tag=section_id><#depo_acc_c "
                       "tag=dep_acc_c><#section_code tag=sec_c><#sec_exposure_num tag=exposure_num></security>"),
        5, QStringLiteral("5"));
    // Version 4 as version 126 writes it.
    const QString security18v4 = QStringLiteral(
        "<security><#sec_code tag=security_c><#field_value tag=in_out><#quantity tag=security_q type=NUMBER_BCD></security>");
    // Here the statement supplies the quotes around %1, and QuoteSqlText only prepares the text
    // between them. An existing row is found by xml_template_version = 4, and its xml_version is
    // left unchanged.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "sql_id, xml_version) values ('SECURITY18', '%1', 4, '', '4')")
                              .arg(QuoteSqlText(security18v4, false, false)),
                          QStringLiteral("update xml_templates set xml_template = '%1', sql_id = '' where xml_template_name = "
                                         "'SECURITY18' and xml_template_version = 4")
                              .arg(QuoteSqlText(security18v4, false, false)));
}
