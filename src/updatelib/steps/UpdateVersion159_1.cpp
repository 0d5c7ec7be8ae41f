// Version 159.1: the certificate cache emptied, the key id of 32 characters.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CertificateCacheRekey.h"

ZELT_VERSION_STEP(159, 1)
{
    SetSchemaVersion(QStringLiteral("159.1"), true);
    ClearAndRekeyCertificates();
}
