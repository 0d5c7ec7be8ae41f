#include "documents/ports/FileReceiver.h"

#include "documents/ports/PortDefinition.h"

namespace {

class MissingFileReceiver final : public IFileReceiver
{
public:
    void ReceiveFile(const QString&, bool) override { RaiseMissingPart("Прием файла документа"); }
};

} // namespace

ZELT_DEFINE_PORT(IFileReceiver, MissingFileReceiver, FileReceiver, SetFileReceiver)
