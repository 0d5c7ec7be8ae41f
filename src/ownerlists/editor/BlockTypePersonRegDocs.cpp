/*
 * Adapts the person-documents list to the identity codes of an encumbrance: its own columns, key
 * field, type field and row editor, with copying from another list refused. Captions are kept
 * whole by WidenToCaptions, which runs after the base has bound the rows and again after each
 * button update, because either step can leave columns narrower than their captions.
 */
#include "ownerlists/editor/BlockTypePersonRegDocs.h"

#include "core/Exceptions.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/BlockTypePersonRegDoc.h"

#include <QHeaderView>

#include <algorithm>

TfrmBlockTypePersonRegDocs::TfrmBlockTypePersonRegDocs(QWidget* parent)
    : TfrmPersonRegDocs(parent)
{
    setObjectName(QStringLiteral("frmBlockTypePersonRegDocs"));
    // The pledgee's documents show their long captions whole and scroll sideways.
    SetColumnsFitCaptions(true);
    // The encumbrance's identity codes keep the type in "id_type" and the
    // number in "doc_id": the person documents' columns over those fields.
    ShowOnlyColumns({{QStringLiteral("id_type"), QStringLiteral("Тип документа")},
                     {QStringLiteral("doc_id"), QStringLiteral("Номер")},
                     {QStringLiteral("doc_ser"), QStringLiteral("Серия документа")},
                     {QStringLiteral("doc_date"), QStringLiteral("Дата выдачи/регистрации")},
                     {QStringLiteral("org"),
                      QStringLiteral("Полное наименование органа, осуществившего регистрацию/выдавшего документ")},
                     {QStringLiteral("doc_type_name"), QStringLiteral("Наименование типа документа")},
                     {QStringLiteral("doc_place"), QStringLiteral("Место выдачи документа")}});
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
    // Raised whatever the source holds, so a caller cannot take the call for a copy that found no
    // rows.
    throw Exception(QStringLiteral("Копирование данных не поддерживается."));
}

void TfrmBlockTypePersonRegDocs::SetDataSet(TDataSet* DataSet)
{
    TfrmPersonRegDocs::SetDataSet(DataSet);
    WidenToCaptions();
}

void TfrmBlockTypePersonRegDocs::UpdateButtons()
{
    // The base goes first, since the widths have to be measured against the captions it leaves.
    TfrmPersonRegDocs::UpdateButtons();
    WidenToCaptions();
}

void TfrmBlockTypePersonRegDocs::WidenToCaptions()
{
    if (!grid)
        return;
    const QHeaderView* header = grid->horizontalHeader();
    // Columns only ever grow: with a caption needing 200 pixels, a width of 80 becomes 200 and a
    // width of 250 stays. Hidden columns keep their width.
    for (int c = 0; c < header->count(); ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) < header->sectionSizeHint(c))
            grid->setColumnWidth(c, std::max(grid->columnWidth(c), header->sectionSizeHint(c)));
}
