#include "documents/ports/TranzitProcessor.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingTranzitProcessor final : public ITranzitProcessor
{
public:
    void SignTranzitDoc(int, bool) override { Missing(); }
    void Retrieve(int) override { Missing(); }
    TStoredFileList RestoreTranzitFiles(int, const QString&) override { Missing(); }
    void CreateCoveringLetter(int, bool, const QString&) override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(QStringLiteral("Обработка транзитных документов (TTranzitProcessor) не подключена к программе"));
    }
};

MissingTranzitProcessor gMissing;
TPortSlot<ITranzitProcessor> gSlot(gMissing);

} // namespace

ITranzitProcessor& TranzitProcessor()
{
    return gSlot.Get();
}

ITranzitProcessor* SetTranzitProcessor(ITranzitProcessor* processor)
{
    return gSlot.Set(processor);
}
