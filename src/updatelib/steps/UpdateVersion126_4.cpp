// Version 126.4: the address list of order 97's XML.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationPatterns.h"

ZELT_VERSION_STEP(126, 4)
{
    SetSchemaVersion(QStringLiteral("126.4"), true);
    // Only the enclosing list is stored. The ADDRESS template that it calls for the rows of
    // order_emails is referred to by name and is not written by this step.
    StoreXmlTemplate(QStringLiteral("ADDRESSES_97"),
                     QStringLiteral("<addresses><#TEMPLATE name=ADDRESS allrecord=TRUE group=email_id table=order_emails "
                                    "key=email_id countername=email_id node=address relationship=child "
                                    "allkeys=TRUE></addresses>"),
                     1, QStringLiteral("1"));
}
