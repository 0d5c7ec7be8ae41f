/*
 * Adds the OGRN of a legal entity to the editor and the grid of a registered person's identity
 * documents. The list holds the kind of person and hands it to the editor each time one is
 * prepared. The same kind decides whether the grid's OGRN column gets a width.
 */
#include "editing/frames/PersonRegDocsRCI.h"

#include "core/Exceptions.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QString kOgrn_PersonRegDocsRCI = QStringLiteral("ogrn");
const QString kLegl_PersonRegDocsRCI = QStringLiteral("LEGL");
const QString kIndv_PersonRegDocsRCI = QStringLiteral("INDV");

} // namespace

TfrmPersonRegDocRCI::TfrmPersonRegDocRCI(QWidget* parent) : TfrmPersonRegDoc(parent)
{
    setObjectName(QStringLiteral("frmPersonRegDocRCI"));
    edOgrn = new TkvbDBEdit(pLegl);
    edOgrn->setObjectName(QStringLiteral("edOgrn"));
    edOgrn->SetDataSource(nullptr, kOgrn_PersonRegDocsRCI);
    edOgrn->setMaxLength(254);
    lbOgrn = new QLabel(QStringLiteral("ОГРН"), pLegl);
    lbOgrn->setObjectName(QStringLiteral("lbOgrn"));
    lbOgrn->setBuddy(edOgrn);
    // The new row goes below those already laid out; in a grid of three columns the edit spans the
    // last two, in a grid of one column its span stays 1.
    if (auto* grid = qobject_cast<QGridLayout*>(pLegl->layout())) {
        const int row = grid->rowCount();
        grid->addWidget(lbOgrn, row, 0);
        grid->addWidget(edOgrn, row, 1, 1, grid->columnCount() > 1 ? grid->columnCount() - 1 : 1);
    }
}

void TfrmPersonRegDocRCI::SetRegDocTypeStr(const QString& kind)
{
    // Checked before the base is called, so a wrong or empty kind leaves the editor as it was.
    if (kind != kIndv_PersonRegDocsRCI && kind != kLegl_PersonRegDocsRCI)
        throw Exception(QStringLiteral("Не определен тип лица!"));
    TfrmPersonRegDoc::SetRegDocTypeStr(kind);
}

const TCodeEditUtilBase& TfrmPersonRegDocRCI::CodeEditUtil() const
{
    return GetCodeEditUtilRCI();
}

TfrmPersonRegDocsRCI::TfrmPersonRegDocsRCI(QWidget* parent) : TfrmPersonRegDocs(parent)
{
    setObjectName(QStringLiteral("frmPersonRegDocsRCI"));
    SetPersonType(QStringLiteral("RCI"));
    // The owner asks for documents where they are required.
    SetMinEntries(0);
    AddColumn(kOgrn_PersonRegDocsRCI, QStringLiteral("ОГРН"), ftString, 0);
    connect(grid, &TFiltereddxDBGrid::DataLinkChanged, this, &TfrmPersonRegDocsRCI::ShowOgrnColumn);
}

void TfrmPersonRegDocsRCI::SetRegDocType(const QString& kind)
{
    // The old kind is compared before the base call takes the new one. Going from INDV to LEGL
    // clears the rows; setting LEGL again, or setting the first kind of a list, keeps them.
    if (kind != RegDocType() && !RegDocType().isEmpty())
        ClearList();
    TfrmPersonRegDocs::SetRegDocType(kind);
    ShowOgrnColumn();
}

TDirectoryItemClass TfrmPersonRegDocsRCI::GetItemEditorClass() const
{
    return DirectoryItemClassOf<TfrmPersonRegDocRCI>();
}

void TfrmPersonRegDocsRCI::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    // The kind is set before the base step; an editor of another class gets the base step alone.
    if (auto* docEditor = dynamic_cast<TfrmPersonRegDocRCI*>(editor))
        docEditor->SetRegDocTypeStr(RegDocType());
    TfrmPersonRegDocs::UpdateEditDialog(editor);
}

void TfrmPersonRegDocsRCI::ShowOgrnColumn()
{
    // A share of its own, so that the column stays as the grid is laid out again.
    SetColumnWidthPercent(kOgrn_PersonRegDocsRCI, RegDocType() == kLegl_PersonRegDocsRCI ? 12 : 0);
}
