// Version 145.2: the document kind of documents this program does not support.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(145, 2)
{
    SetSchemaVersion(QStringLiteral("145.2"), true);
    // One literal serves both statements, so the row UNSPPRTD ends with this description and
    // Filtered 0 whether it is inserted now or was there before; the templates add no quotes of
    // their own.
    const QString description = StepLiteral("Неподдерживаемый тип документа");
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_types(Doc_Type, Description, Filtered) values('UNSPPRTD', %1, 0) ")
                              .arg(description),
                          QStringLiteral("update doc_types set Description = %1, Filtered = 0 where Doc_Type = 'UNSPPRTD' ")
                              .arg(description));
}
