#include "documents/ports/DocExporters.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

#include <atomic>

namespace {

class MissingDocExporters final : public IDocExporters
{
public:
    QString GetEDFFileName(int) override
    {
        throw Exception(QStringLiteral("Экспортеры документов обмена (TDocExporters) не подключены к программе"));
    }
};

MissingDocExporters gMissing;
TPortSlot<IDocExporters> gSlot(gMissing);
std::atomic<bool> gAutoExportImportRunning{false};

} // namespace

IDocExporters& GetDocExporters()
{
    return gSlot.Get();
}

IDocExporters* SetDocExporters(IDocExporters* exporters)
{
    return gSlot.Set(exporters);
}

bool AutoExportImportRunning()
{
    return gAutoExportImportRunning.load();
}

void SetAutoExportImportRunning(bool running)
{
    gAutoExportImportRunning.store(running);
}
