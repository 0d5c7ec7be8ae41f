#include "documents/ports/RepozitProcessor.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingRepozitProcessor final : public IRepozitProcessor
{
public:
    void SignDoc(int) override { Missing(); }
    void Retrieve(int) override { Missing(); }
    TStoredFileList RestoreDocFiles(int, const QString&) override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(
            QStringLiteral("Обработка документов торгового репозитария (TRepozitProcessor) не подключена к программе"));
    }
};

MissingRepozitProcessor gMissing;
TPortSlot<IRepozitProcessor> gSlot(gMissing);

} // namespace

IRepozitProcessor& RepozitProcessor()
{
    return gSlot.Get();
}

IRepozitProcessor* SetRepozitProcessor(IRepozitProcessor* processor)
{
    return gSlot.Set(processor);
}
