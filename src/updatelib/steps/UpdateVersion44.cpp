// Version 44: the print data of order 36 carries the ids of its base document
// and identity document, and the XML of order 35 leaves out empty base documents.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(44)
{
    SetSchemaVersion(QStringLiteral("44"), true);
    QString report = LoadScriptResource(QStringLiteral("steps/v43/report36_4.sql")).simplified();
    const int from = report.indexOf(QLatin1String(" from "), 0, Qt::CaseInsensitive);
    report.insert(from, QStringLiteral(", odb.order_doc_base_id as odb_id, prd.person_reg_doc_id as prd_id"));
    ExecuteStatement(QStringLiteral("update SQLs set SQL_STR = %1 where SQL_ID = 'report36_4'").arg(TextToSQL(report)));

    QString mf035 = LoadScriptResource(QStringLiteral("steps/v43/MF035.xml")).trimmed();
    mf035.replace(QStringLiteral("<#TEMPLATE name=DOCUMENTS node=documents relationship=CHILD>"),
                  QStringLiteral("<#TEMPLATE name=DOCUMENTS filter=\"order_doc_base_id!=\" node=documents relationship=CHILD>"));
    ExecuteStatement(QStringLiteral("update xml_templates set xml_template = %1 where xml_template_name = 'MF035' and "
                                    "xml_template_version = 3")
                         .arg(TextToSQL(mf035)));
}
