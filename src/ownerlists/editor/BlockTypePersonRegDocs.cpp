#include "ownerlists/editor/BlockTypePersonRegDocs.h"

#include "core/Exceptions.h"
#include "ownerlists/editor/BlockTypePersonRegDoc.h"

TfrmBlockTypePersonRegDocs::TfrmBlockTypePersonRegDocs(QWidget* parent)
    : TfrmPersonRegDocs(parent)
{
    setObjectName(QStringLiteral("frmBlockTypePersonRegDocs"));
    // The pledgee's documents show their long captions whole and scroll sideways.
    SetColumnsFitCaptions(true);
}

QString TfrmBlockTypePersonRegDocs::GetKeyFieldName() const
{
    return QStringLiteral("IDENT_DOC_ID");
}

TDirectoryItemClass TfrmBlockTypePersonRegDocs::GetItemEditorClass() const
{
    return DirectoryItemClassOf<TfrmBlockTypePersonRegDoc>();
}

QString TfrmBlockTypePersonRegDocs::GetDocTypeFieldName() const
{
    return QStringLiteral("id_type");
}

void TfrmBlockTypePersonRegDocs::CopyDataFromDataSet(TDataSet&)
{
    throw Exception(QStringLiteral("Копирование данных не поддерживается."));
}
