#include "documents/ports/FileDialogs.h"

#include "documents/ports/PortDefinition.h"

namespace {

const char kPart_FileDialogs[] = "Выбор файлов и папок";

// OpenFilesWithFilter and OpenFileTitled need no override: their default bodies call OpenFiles and
// so raise the same error.
class MissingFileDialogs final : public IFileDialogs
{
public:
    QStringList OpenFiles(const QString&, const QString&, bool) override { RaiseMissingPart(kPart_FileDialogs); }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, int&) override
    {
        RaiseMissingPart(kPart_FileDialogs);
    }
    QString SelectFolder(const QString&, const QString&) override { RaiseMissingPart(kPart_FileDialogs); }
};

} // namespace

ZELT_DEFINE_PORT(IFileDialogs, MissingFileDialogs, FileDialogs, SetFileDialogs)
