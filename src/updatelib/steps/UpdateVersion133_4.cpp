// Version 133.4: e-mail addresses of report requests. This version once cut the
// addresses to 60 characters and narrowed the column, which version 135 widens
// to 255 again; the cut addresses would stay cut. The column and the
// addresses are left as they are.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(133, 4)
{
    SetSchemaVersion(QStringLiteral("133.4"), true);
    LogLine(QString::fromUtf8("Адреса электронной почты в order_emails оставлены без сокращения."));
}
