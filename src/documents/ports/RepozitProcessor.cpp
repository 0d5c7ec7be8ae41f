/*
 * Leads signing, taking back and unpacking of repository documents to the installed processor, or
 * to a fallback that throws.
 */
#include "documents/ports/RepozitProcessor.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingRepozitProcessor final : public IRepozitProcessor
{
public:
    void SignDoc(int) override { Missing(); }
    void Retrieve(int) override { Missing(); }
    // Throws rather than returning an empty list, which a caller could take for a document without
    // files.
    TStoredFileList RestoreDocFiles(int, const QString&) override { Missing(); }

private:
    [[noreturn]] static void Missing()
    {
        throw Exception(
            QStringLiteral("Обработка документов торгового репозитария (TRepozitProcessor) не подключена к программе"));
    }
};

MissingRepozitProcessor gMissing_RepozitProcessor;
TPortSlot<IRepozitProcessor> gSlot_RepozitProcessor(gMissing_RepozitProcessor);

} // namespace

IRepozitProcessor& RepozitProcessor()
{
    return gSlot_RepozitProcessor.Get();
}

IRepozitProcessor* SetRepozitProcessor(IRepozitProcessor* processor)
{
    // Passing null brings the throwing fallback back into use.
    return gSlot_RepozitProcessor.Set(processor);
}
