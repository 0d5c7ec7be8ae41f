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

MissingDocExporters gMissing_DocExporters;
TPortSlot<IDocExporters> gSlot_DocExporters(gMissing_DocExporters);
// Atomic because the flag may be read and written on different threads.
std::atomic<bool> gAutoExportImportRunning{false};

} // namespace

IDocExporters& GetDocExporters()
{
    return gSlot_DocExporters.Get();
}

IDocExporters* SetDocExporters(IDocExporters* exporters)
{
    return gSlot_DocExporters.Set(exporters);
}

bool AutoExportImportRunning()
{
    return gAutoExportImportRunning.load();
}

// Sets a state, not a count: after two calls with true, one call with false clears it.
void SetAutoExportImportRunning(bool running)
{
    gAutoExportImportRunning.store(running);
}
