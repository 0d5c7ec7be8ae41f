// The extra attachment of an order and the new file document.
#include "documents/manager/DocManager.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "core/log/ZeltLogFile.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/FileDialogs.h"
#include "documents/ports/NewDocDialogs.h"

#include <QFileInfo>

#include <memory>

namespace {

const char kAttachmentRelation[] = "ORDER_XML";
const char kAttachmentType[] = "XML_ADD";

// The order's own XML is the one XML it carries: an attachment may not be
// one, whatever the case of its extension (the last one: "a.xml.zip" is a zip).
bool IsXmlExtension(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return !suffix.isEmpty() && (QLatin1Char('.') + suffix).toUpper().contains(QLatin1String(".XML"));
}

} // namespace

void TDocManager::AddND004Attach(int ACurrentDocID)
{
    const QStringList chosen = FileDialogs().OpenFiles(QStringLiteral("Все файлы (*.*)|*.*"), QString(), false);
    if (chosen.isEmpty())
        return;
    const QString fileName = chosen.first();
    if (IsXmlExtension(fileName)) {
        LogMsgWarning(QStringLiteral("Вложение не может иметь расширение '.xml'"));
        return;
    }
    const QString relation = QLatin1String(kAttachmentRelation);
    const QString fileType = QLatin1String(kAttachmentType);
    InThreadTransaction([&] {
        // An order has one attachment: a second one replaces the first.
        if (DocFileExists(ACurrentDocID, relation, fileType)) {
            UpdateStoredFile(GetDocFileId(ACurrentDocID, relation, fileType), fileName, false, true, true);
            return;
        }
        const int fileId = AddToFiles(fileName, fileType, false, true);
        ExecParamSQL(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (:P0, :P1, :P2)"),
                     {ACurrentDocID, fileId, relation});
    });
}

bool TDocManager::CreateFileDoc()
{
    const std::unique_ptr<INewDocDialog> dialog = NewDocDialogs().NewFileDoc();
    if (!dialog->Execute())
        return false;
    const int previous = CurrentDocID();
    try {
        if (OpenNewDocument(*dialog, true))
            return true;
    } catch (...) {
        SetCurrentDocID(previous);
        throw;
    }
    SetCurrentDocID(previous);
    return false;
}
