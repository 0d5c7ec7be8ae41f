#include "documents/ports/DocumentWriter.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingDocumentWriter final : public IDocumentWriter
{
public:
    void DocToXMLFile(int, const QString&, bool, const QString&) override
    {
        throw Exception(QStringLiteral("Запись документа в XML-файл (DocToXMLFile) не подключена к программе"));
    }
    // Throws instead of returning, since a normal return would tell the caller that the file
    // passed its schema check.
    void CheckExchangeFile(int, const QString&) override
    {
        throw Exception(QStringLiteral("Проверка XML-файла документа по его XSD-схеме не подключена к программе"));
    }
};

MissingDocumentWriter gMissing_DocumentWriter;
TPortSlot<IDocumentWriter> gSlot_DocumentWriter(gMissing_DocumentWriter);

} // namespace

IDocumentWriter& DocumentWriter()
{
    return gSlot_DocumentWriter.Get();
}

IDocumentWriter* SetDocumentWriter(IDocumentWriter* writer)
{
    return gSlot_DocumentWriter.Set(writer);
}
