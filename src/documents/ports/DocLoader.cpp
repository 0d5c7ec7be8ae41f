#include "documents/ports/DocLoader.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

// LoadOwnOrderFromXMLFile is not overridden, so it throws the interface's own default error, which
// names the file too.
class MissingDocLoader final : public IDocLoader
{
public:
    int LoadDocFromXMLFile(const QString&, bool, TDocStatus, const QString&) override
    {
        throw Exception(QStringLiteral("Загрузка документа из XML-файла (LoadDocFromXMLFile) не подключена к программе"));
    }
};

MissingDocLoader gMissing_DocLoader;
TPortSlot<IDocLoader> gSlot_DocLoader(gMissing_DocLoader);

} // namespace

IDocLoader& DocLoader()
{
    return gSlot_DocLoader.Get();
}

IDocLoader* SetDocLoader(IDocLoader* loader)
{
    return gSlot_DocLoader.Set(loader);
}
