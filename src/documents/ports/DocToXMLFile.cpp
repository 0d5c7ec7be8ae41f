/*
 * Forwards document export to whichever writer the slot holds; callers get a free function instead
 * of the writer object.
 */
#include "documents/ports/DocToXMLFile.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingDocToXMLFile final : public IDocToXMLFile
{
public:
    void DocToXMLFile(int, const QString&, bool, const QString&) override
    {
        throw Exception(QStringLiteral("Выгрузка документов в XML (DocToXMLFile) не подключена к программе"));
    }
};

MissingDocToXMLFile gMissing;
TPortSlot<IDocToXMLFile> gSlot(gMissing);

} // namespace

void DocToXMLFile(int docId, const QString& fileName, bool showMessage, const QString& format)
{
    // The slot is read on each call, so a newly installed writer serves the next export. This
    // calls the interface's method, not this function again.
    gSlot.Get().DocToXMLFile(docId, fileName, showMessage, format);
}

IDocToXMLFile* SetDocToXMLFile(IDocToXMLFile* writer)
{
    return gSlot.Set(writer);
}
