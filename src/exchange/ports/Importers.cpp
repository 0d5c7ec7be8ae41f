#include "exchange/ports/Importers.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingImporterRegistry final : public IImporterRegistry
{
public:
    std::unique_ptr<IPackageImporter> GetImporter(TFileList&) override { Missing(); }
    // Throws instead of answering null, since null already means that no importer is registered
    // under the class name.
    std::unique_ptr<IPackageImporter> ImporterByClassName(const QString&) override { Missing(); }
    std::vector<TImportPostProcessor> PostProcessors() override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Реестр импортеров (TDocImporters) не подключен к программе"));
    }
};

MissingImporterRegistry gMissing_Importers;
TPortSlot<IImporterRegistry> gSlot_Importers(gMissing_Importers);

} // namespace

IImporterRegistry& ImporterRegistry()
{
    return gSlot_Importers.Get();
}

IImporterRegistry* SetImporterRegistry(IImporterRegistry* registry)
{
    return gSlot_Importers.Set(registry);
}
