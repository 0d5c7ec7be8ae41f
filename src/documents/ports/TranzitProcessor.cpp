/*
 * Leads the processing of transit documents to the installed processor, or to a fallback that
 * throws on each operation, so none can pass for done.
 */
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

MissingTranzitProcessor gMissing_TranzitProcessor;
TPortSlot<ITranzitProcessor> gSlot_TranzitProcessor(gMissing_TranzitProcessor);

} // namespace

ITranzitProcessor& TranzitProcessor()
{
    return gSlot_TranzitProcessor.Get();
}

ITranzitProcessor* SetTranzitProcessor(ITranzitProcessor* processor)
{
    // The exchange is atomic and yields the previous pointer, null if there was none, so a caller
    // can hand it back later to restore the earlier state.
    return gSlot_TranzitProcessor.Set(processor);
}
