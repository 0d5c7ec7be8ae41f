/*
 * Lets the document model write and check exchange files without depending on this code, by
 * forwarding the calls of its port to the global functions.
 */
#include "xml/docs/DocumentWriterPort.h"

#include "documents/ports/DocumentWriter.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/ExchangeFileCheck.h"

namespace {

class TDocumentWriterPort final : public IDocumentWriter
{
public:
    // The leading :: picks the global function; without it the method would call itself.
    void DocToXMLFile(int docId, const QString& fileName, bool showMessage, const QString& exportType) override
    {
        ::DocToXMLFile(docId, fileName, showMessage, exportType);
    }
    void CheckExchangeFile(int docId, const QString& fileName) override { ::CheckExchangeFile(docId, fileName); }
};

} // namespace

void InstallDocumentWriterPort()
{
    // Static, because the port keeps being used through this pointer after the function returns.
    static TDocumentWriterPort writer;
    SetDocumentWriter(&writer);
}
