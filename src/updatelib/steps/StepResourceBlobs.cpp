/*
 * Stores resource bytes in BLOB columns but first tests whether they are a mere placeholder, in
 * which case it logs a warning and leaves the field alone. AddSystemTransform builds on this to
 * register a transformation and its style sheet.
 */
#include "updatelib/steps/StepResourceBlobs.h"

#include "core/data/SqlDialect.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/UpdateContext.h"

#include <QByteArray>
#include <QVariant>

bool IsStepResourcePlaceholder(const QString& resourceName)
{
    // Only the beginning of the bytes is compared, so whatever follows the marker has no
    // influence.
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

void AddSystemTransform(int id, const QString& description, const QString& fileName, const QString& ext,
                        const QString& dos, const QString& resource)
{
    // The row must exist before its sheet can be stored. The empty update keeps the descriptive
    // columns of an existing row, yet its file_body is still replaced when the resource is real.
    ExecuteInsertOrUpdate(QStringLiteral("insert into transforms (transform_id, description, doc_type, is_system, "
                                         "file_name, ext, dos) values(%1, %2, 'TRANZIT', 'Y', %3, %4, %5)")
                              .arg(id)
                              .arg(TextToSQL(description), TextToSQL(fileName), TextToSQL(ext), TextToSQL(dos)),
                          QString());
    LoadStepResourceToBlob(resource, QStringLiteral("transforms"), QStringLiteral("file_body"),
                           QStringLiteral("transform_id"), id);
}
