#include "exchange/receivers/FileReceiverPort.h"

#include "documents/ports/FileReceiver.h"
#include "exchange/receivers/DirOrderReceiver.h"

namespace {

// A receiver serves one run: each file gets a fresh one.
class TChosenFileReceiver final : public IFileReceiver
{
public:
    void ReceiveFile(const QString& fileName, bool import) override
    {
        TFileReceiver receiver(fileName);
        // A report archive loaded by hand takes the workstation's folders and is
        // imported; a package file opened by hand is only received.
        if (import) {
            receiver.LoadParams();
            receiver.SetImport(true);
        }
        receiver.ReceiveDocs();
    }
};

} // namespace

void InstallFileReceiverPort()
{
    static TChosenFileReceiver receiver;
    SetFileReceiver(&receiver);
}
