/*
 * Moves descriptor 279 from the XML select xml170_9 to xml170_9_162, after updating template MF170
 * version 7 and the text of the new select.
 */
#include "updatelib/steps/Order170XmlSelect162.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/NewFormatRegistration.h"

void SwitchOrder170ToXmlSelect162()
{
    UpdateCatalogTemplateOrMarker(QStringLiteral("MF170"), 7);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml170_9_162"));
    // Removing the old link first keeps the descriptor from having both selects linked.
    ExecuteStatement(QStringLiteral("delete from sql_descriptors where order_desc_id = 279 and sql_id = 'xml170_9'"));
    LinkSqlUnlessPresent(279, QStringLiteral("xml170_9_162"), QStringLiteral("XML"), 0);
}
