// Version 145.3: erasing a document also erases the packages it came in or
// went out in, unless another document's file travelled in them.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/EraseDocumentWithPackages.h"

ZELT_VERSION_STEP(145, 3)
{
    SetSchemaVersion(QStringLiteral("145.3"), true);
    CreateEraseDocumentWithPackages();
}
