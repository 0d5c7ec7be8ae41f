#include "documents/ports/ImportFromRTS.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingImportFromRTS final : public IImportFromRTS
{
public:
    void ShowImportFromRTSDialog() override { Missing("ShowImportFromRTSDialog"); }

private:
    [[noreturn]] static void Missing(const char* what)
    {
        // For ShowImportFromRTSDialog the text reads "Импорт поручения из ЦЭД РТС
        // (ShowImportFromRTSDialog) не подключен к программе".
        throw Exception(QStringLiteral("Импорт поручения из ЦЭД РТС (%1) не подключен к программе").arg(QLatin1String(what)));
    }
};

MissingImportFromRTS gMissing_ImportFromRTS;
TPortSlot<IImportFromRTS> gSlot_ImportFromRTS(gMissing_ImportFromRTS);

} // namespace

IImportFromRTS& ImportFromRTS()
{
    return gSlot_ImportFromRTS.Get();
}

IImportFromRTS* SetImportFromRTS(IImportFromRTS* dialog)
{
    return gSlot_ImportFromRTS.Set(dialog);
}
