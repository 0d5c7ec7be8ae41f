/*
 * Connects the document model's registry and schema ports to the unloader collection and the
 * schema container. A registry call looks up an unloader, uses it and drops it before returning,
 * so no operation state passes between calls.
 */
#include "unloaders/DocumentModelPorts.h"

#include "documents/ports/UnloaderRegistry.h"
#include "documents/ports/XSDContainer.h"
#include "unloaders/DocumentUnloader.h"
#include "unloaders/UnloaderTable.h"
#include "xml/XSDContainer.h"

namespace {

class TUnloaderRegistryPort final : public IUnloaderRegistry
{
public:
    // The collection is borrowed and must outlive the port; null stands for the program-wide one,
    // fetched at each use.
    explicit TUnloaderRegistryPort(const TUnloaderCollection* unloaders) : m_unloaders(unloaders) {}

    bool FindByOrderType(int orderDescId, int sourceDocId) override
    {
        // The unloader found is discarded at once; the caller learns only whether there is one.
        std::unique_ptr<TCustomDocUnloader> unloader;
        return Find(orderDescId, sourceDocId, unloader);
    }

    bool CopyBody(int orderDescId, int sourceDocId, int sourceId, int destinationId) override
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        // Without an unloader nothing is copied and the caller gets false.
        if (!Find(orderDescId, sourceDocId, unloader))
            return false;
        unloader->CopyBody(sourceId, destinationId);
        return true;
    }

    // There is no source document to go by, so the descriptor alone decides; an unknown one gets
    // the base unloader's default counter.
    QString GetCounterName(int orderDescId) override
    {
        std::unique_ptr<TCustomDocUnloader> unloader;
        return Unloaders().FindByOrderType(orderDescId, unloader) ? unloader->GetCounterName()
                                                                  : QStringLiteral("ORDER_NUM");
    }

private:
    const TUnloaderCollection& Unloaders() const { return m_unloaders ? *m_unloaders : UnloaderCollection(); }

    // The unloader the source document is written by, else the descriptor's.
    bool Find(int orderDescId, int sourceDocId, std::unique_ptr<TCustomDocUnloader>& unloader) const
    {
        // The descriptor is tried only after the document's own lookup fails, so the document's
        // format wins when both would match.
        return FindDocumentUnloader(Unloaders(), sourceDocId, orderDescId, unloader)
               || Unloaders().FindByOrderType(orderDescId, unloader);
    }

    const TUnloaderCollection* m_unloaders;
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
    // The setters receive plain pointers, so the ports are static and stay valid after this
    // function returns.
    static TUnloaderRegistryPort registry(nullptr);
    static TXSDContainerPort schemas;
    SetUnloaderRegistry(&registry);
    SetXSDContainer(&schemas);
}

// For callers with their own collection; nothing is installed, and the returned port belongs to
// the caller.
std::unique_ptr<IUnloaderRegistry> MakeUnloaderRegistryPort(const TUnloaderCollection& unloaders)
{
    return std::make_unique<TUnloaderRegistryPort>(&unloaders);
}
