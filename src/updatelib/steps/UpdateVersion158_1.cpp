// Version 158.1: the certificate cache emptied, the key id of 32 characters.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CertificateCacheRekey.h"

ZELT_VERSION_STEP(158, 1)
{
    SetSchemaVersion(QStringLiteral("158.1"), true);
    ClearAndRekeyCertificates();
}
