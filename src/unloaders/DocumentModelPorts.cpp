#include "unloaders/DocumentModelPorts.h"

#include "documents/ports/UnloaderRegistry.h"
#include "documents/ports/XSDContainer.h"
#include "unloaders/UnloaderTable.h"
#include "xml/XSDContainer.h"

namespace {

class TUnloaderRegistryPort final : public IUnloaderRegistry
{
public:
    bool FindByOrderType(int orderDescId) override
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        return UnloaderCollection().FindByOrderType(orderDescId, unloader);
    }

    bool CopyBody(int orderDescId, int sourceId, int destinationId) override
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        if (!UnloaderCollection().FindByOrderType(orderDescId, unloader))
            return false;
        unloader->CopyBody(sourceId, destinationId);
        return true;
    }

    QString GetCounterName(int orderDescId) override
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        return UnloaderCollection().FindByOrderType(orderDescId, unloader) ? unloader->GetCounterName()
                                                                            : QStringLiteral("ORDER_NUM");
    }
};

// The format's schema copied from the program's cache; the file it is copied to is replaced.
class TXSDContainerPort final : public IXSDContainer
{
public:
    void Copy(const TDocumentDescId& format, const QString& fileName, bool) override
    {
        GetXSDContainer().CopyByFormat(format.UseDocVersion, format.Id, fileName, true);
    }
};

} // namespace

void InstallDocumentModelPorts()
{
    static TUnloaderRegistryPort registry;
    static TXSDContainerPort schemas;
    SetUnloaderRegistry(&registry);
    SetXSDContainer(&schemas);
}
