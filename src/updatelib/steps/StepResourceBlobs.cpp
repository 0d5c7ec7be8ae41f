#include "updatelib/steps/StepResourceBlobs.h"

#include "updatelib/ClosingSteps.h"
#include "updatelib/UpdateContext.h"

#include <QByteArray>
#include <QVariant>

bool IsStepResourcePlaceholder(const QString& resourceName)
{
    return LoadResourceBytes(resourceName).startsWith(kPrintFormPlaceholderMarker);
}

void LoadStepResourceToBlob(const QString& resourceName, const QString& table, const QString& blobField,
                            const QString& keyField, const QVariant& keyValue)
{
    if (IsStepResourcePlaceholder(resourceName)) {
        LogLine(QStringLiteral("[предупреждение] Ресурс %1 в этой сборке ещё не поставляется (заглушка): "
                               "поле %2.%3 оставлено как было.")
                    .arg(resourceName, table, blobField));
        return;
    }
    LoadResourceToBlob(resourceName, table, blobField, keyField, keyValue);
}
