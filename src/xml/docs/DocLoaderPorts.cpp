/*
 * Connects the document model's loader and XSD check interfaces to the free functions that do the
 * work, through adapters that only forward their arguments.
 */
#include "xml/docs/DocLoaderPorts.h"

#include "documents/ports/DocLoader.h"
#include "documents/ports/XsdFileCheck.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

namespace {

class TDocLoaderPort final : public IDocLoader
{
public:
    int LoadDocFromXMLFile(const QString& FileName, bool DenyDuplicates, TDocStatus ImportStatus,
                           const QString& OrderTypeId) override
    {
        // The leading :: picks the free function; without it the method would call itself.
        return ::LoadDocFromXMLFile(FileName, DenyDuplicates, ImportStatus, OrderTypeId);
    }
    int LoadOwnOrderFromXMLFile(const QString& FileName) override { return ::LoadOwnOrderFromXMLFile(FileName); }
};

class TXsdFileCheckPort final : public IXsdFileCheck
{
public:
    void CheckXMLFileAgainstXSD(const QString& FileName, const QString& XSDFileName) override
    {
        ::CheckXMLFileAgainstXSD(FileName, XSDFileName);
    }
};

} // namespace

void InstallDocLoaderPorts()
{
    // Static because SetDocLoader and SetXsdFileCheck are given bare addresses, which must stay
    // valid after this function returns.
    static TDocLoaderPort loader;
    static TXsdFileCheckPort check;
    SetDocLoader(&loader);
    SetXsdFileCheck(&check);
}
