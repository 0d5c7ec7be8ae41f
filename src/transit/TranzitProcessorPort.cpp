/*
 * Passes the document model's calls on to TTranzitProcessor. Each call builds a processor for its
 * document id and drops it on return, so nothing, the leave-signature setting included, carries
 * over to the next call.
 */
#include "transit/TranzitProcessorPort.h"

#include "documents/ports/TranzitProcessor.h"
#include "transit/TranzitProcessor.h"

namespace {

class TTranzitProcessorPort final : public ITranzitProcessor
{
public:
    void SignTranzitDoc(int docId, bool leaveSignature) override
    {
        TTranzitProcessor processor(docId);
        processor.SetLeaveSignature(leaveSignature);
        processor.SignTranzitDoc();
    }
    void Retrieve(int docId) override { TTranzitProcessor(docId).Retrieve(); }
    TStoredFileList RestoreTranzitFiles(int docId, const QString& folder) override
    {
        TStoredFileList files;
        for (const TTranzitFileLine& line : TTranzitProcessor(docId).RestoreTranzitFiles(folder))
            files.append({line.Path, line.FileId});
        return files;
    }
    void CreateCoveringLetter(int docId, bool testMode, const QString& path) override
    {
        TTranzitProcessor(docId).CreateCoveringLetter(testMode, path);
    }
};

} // namespace

void InstallTranzitProcessorPort()
{
    // Static, because SetTranzitProcessor is given its address and the port must still exist after
    // this function returns.
    static TTranzitProcessorPort port;
    SetTranzitProcessor(&port);
}
