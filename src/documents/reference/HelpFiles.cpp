#include "documents/reference/HelpFiles.h"

#include "core/MsgDialogs.h"
#include "core/data/BlobUtil.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/files/FileUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/DesktopOpener.h"

#include <memory>

void ShowHelpFile(const QString& helpId)
{
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select * from help_files where help_id = :P0"), {helpId});
    // A page this version does not ship has no row or an empty body: an empty
    // browser window would look like a fault, so the user is told instead.
    if (query->IsEmpty() || query->FieldByName(QStringLiteral("help_file")).AsBytes().trimmed().isEmpty()) {
        MsgInfo(QStringLiteral("Текст подсказки «%1» в эту версию программы не входит.").arg(helpId));
        return;
    }
    const QString fileName = GetUniqueFileName(StoreTempDir() + QStringLiteral("help.htm"));
    CheckBlobResult(BlobToFile(*query, fileName, QStringLiteral("help_file")));
    GetDesktopOpener().Open(fileName);
}
