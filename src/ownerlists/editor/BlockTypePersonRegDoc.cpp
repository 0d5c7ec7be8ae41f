/*
 * Rebinds the inherited person-document edits to the columns of the encumbrance's identity codes.
 */
#include "ownerlists/editor/BlockTypePersonRegDoc.h"

#include "editing/controls/CodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"

TfrmBlockTypePersonRegDoc::TfrmBlockTypePersonRegDoc(QWidget* parent)
    : TfrmPersonRegDoc(parent)
{
    setObjectName(QStringLiteral("frmBlockTypePersonRegDoc"));
    // The individual's and the legal entity's edits share one column; only the column name is
    // given here, with no data source yet.
    for (TDBCodeEdit* type : {edIndvDocType, edLeglDocType})
        type->SetDataSource(nullptr, QStringLiteral("id_type"));
    for (TkvbDBEdit* name : {edDocTypeNameIndv, edLeglDocTypeName})
        name->SetDataSource(nullptr, QStringLiteral("narrative"));
    for (TkvbDBEdit* number : {edDocNumberIndv, edDocNumberLegl})
        number->SetDataSource(nullptr, QStringLiteral("doc_id"));
}
