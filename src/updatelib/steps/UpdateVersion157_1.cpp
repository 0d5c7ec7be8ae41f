// Version 157.1: the certificate cache emptied, the key id of 32 characters.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CertificateCacheRekey.h"

ZELT_VERSION_STEP(157, 1)
{
    SetSchemaVersion(QStringLiteral("157.1"), true);
    ClearAndRekeyCertificates();
}
