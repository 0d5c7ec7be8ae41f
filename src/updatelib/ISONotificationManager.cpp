/*
 * Keeps one process-wide pointer to the ISO notification registry. While none is installed,
 * GetInstance falls back to an empty registry, so its callers need no null check.
 * IsoDocumentTypeName uses none of this state and throws outside 0 to 3.
 */
#include "updatelib/ISONotificationManager.h"

#include "core/Exceptions.h"

namespace {

class TEmptyISONotificationManager final : public IISONotificationManager
{
public:
    const IISOSchemaDescriptor* GetSchemaByID(int) const override { return nullptr; }
    QList<const IISONotificationType*> GetTypes() const override { return {}; }
};

const TEmptyISONotificationManager& EmptyManager()
{
    static const TEmptyISONotificationManager empty;
    return empty;
}

const IISONotificationManager* gInstalled = nullptr;

} // namespace

const IISONotificationManager& TISONotificationManager::GetInstance()
{
    return gInstalled ? *gInstalled : EmptyManager();
}

// The pointer is borrowed and never deleted here, so the manager must outlive its installation.
// Null brings the empty registry back; passing the returned pointer in again restores the earlier
// state.
const IISONotificationManager* TISONotificationManager::SetInstance(const IISONotificationManager* manager)
{
    const IISONotificationManager* previous = gInstalled;
    gInstalled = manager;
    return previous;
}

QString IsoDocumentTypeName(int documentType)
{
    switch (documentType) {
    case 0:
        return QStringLiteral("UNKNOWN");
    case 1:
        return QStringLiteral("ORDER");
    case 2:
        return QStringLiteral("TRANZIT");
    case 3:
        return QStringLiteral("REPORT");
    default:
        throw Exception(QStringLiteral("Неизвестный вид документа ISO 20022: %1").arg(documentType));
    }
}
