#include "xml/schemaeditor/DataSetEditor.h"

#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schemaeditor/XsdViewFrame.h"

TDataSetEditor::TDataSetEditor(TDataMapping& mapping, TVGridDetails* details) : TVGridEditor(mapping, details)
{
}

TDataSetEditor::~TDataSetEditor() = default;

void TDataSetEditor::SetupRow()
{
    TVGridEditor::SetupRow();
    FRow->Properties.Kind = TEditKind::PopupTable;
    FRow->ImageIndex = 1;
    FRow->Caption = FMapping.XsdNode() ? FMapping.XsdNode()->Caption() : QString();
}

QString TDataSetEditor::RowText() const
{
    return QStringLiteral("Таблица [Записей: %1]").arg(FMapping.DataSet()->RecordCount());
}

TDataSetEditor* TDataSetEditor::OwnerOf(const TDataMapping& mapping)
{
    for (const TDataMapping* owner = mapping.Owner(); owner; owner = owner->Owner())
        if (owner->IsList())
            return dynamic_cast<TDataSetEditor*>(EditorOf(*owner));
    return nullptr;
}

void TDataSetEditor::RecordStylesChanged()
{
}
