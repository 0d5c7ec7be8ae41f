/*
 * Gives the document manager its source of new-document dialogs and holds the default undo for a
 * document a dialog made. With nothing installed, asking for a dialog throws before any object is
 * created.
 */
#include "documents/ports/NewDocDialogs.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"
#include "documents/rows/DocumentRows.h"

namespace {

class MissingNewDocDialogs final : public INewDocDialogs
{
public:
    std::unique_ptr<INewDocDialog> NewOrder(TDocTypeExt) override
    {
        // Missing is noreturn, so no return value is needed here.
        Missing("Диалог нового поручения (TfrmNewOrder)");
    }
    std::unique_ptr<INewDocDialog> NewTranzit(TTranzitDocType, TDocTypeExt) override
    {
        Missing("Диалог нового транзитного документа (TfrmNewTranzit)");
    }
    std::unique_ptr<INewDocDialog> NewFMQDoc(TTranzitDocType, TDocTypeExt) override
    {
        Missing("Диалог нового документа FMQ (TfrmNewFMQDoc)");
    }
    std::unique_ptr<INewDocDialog> NewFileDoc() override
    {
        Missing("Диалог нового прочего документа (TfrmNewFileDoc)");
    }

private:
    [[noreturn]] static void Missing(const char* what)
    {
        // The part name arrives as narrow UTF-8 text and must be decoded before joining.
        throw Exception(QString::fromUtf8(what) + QStringLiteral(" не подключен к документам"));
    }
};

MissingNewDocDialogs gMissing_NewDocDialogs;
TPortSlot<INewDocDialogs> gSlot_NewDocDialogs(gMissing_NewDocDialogs);

} // namespace

void INewDocDialog::Rollback()
{
    // Rows go first: if deleting them throws, the number is not given back while rows may still
    // use it.
    DeleteDocumentRows(DocId());
    RollBackCount();
}

INewDocDialogs& NewDocDialogs()
{
    return gSlot_NewDocDialogs.Get();
}

INewDocDialogs* SetNewDocDialogs(INewDocDialogs* dialogs)
{
    return gSlot_NewDocDialogs.Set(dialogs);
}
