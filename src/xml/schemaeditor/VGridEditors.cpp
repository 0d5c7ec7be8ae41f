/*
 * Chooses an editor for a mapping, makes its grid row and derives the row's style from the schema
 * and the values present. DefaultEditorClass picks the class, the constructor stores the editor in
 * the mapping's tag for EditorOf, and InitRow creates the row and then sets it up; categories and
 * choices add their children's rows during that setup. A changed value arrives through OnChange at
 * ValueChanged, which restyles the whole top-level branch. A choice instead shows the selected
 * alternative or, in a pop-up table, has the owning table refresh the record's styles.
 */
#include "xml/schemaeditor/VGridEditors.h"

#include "core/Exceptions.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/XsdSchemaTree.h"
#include "xml/schemaeditor/DataSetEditor.h"
#include "xml/schemaeditor/ValueEditors.h"
#include "xml/schemaeditor/XsdViewFrame.h"

namespace {

// A shared reference keeps this observer alive but not the editor behind its bare pointer, so the
// editor must outlast the subscription.
class TViewStateObserver : public IObserver<TViewState>
{
public:
    explicit TViewStateObserver(TVGridEditor* editor) : FEditor(editor) {}
    void Update(const TViewState& value) override { FEditor->ViewStateChanged(value); }

private:
    TVGridEditor* FEditor;
};

QString CaptionOf_VGridEditors(const TDataMapping* mapping)
{
    const TDataNode* node = mapping ? mapping->XsdNode() : nullptr;
    return node ? node->Caption() : QString();
}

bool HasRowsBelow(const TDataMapping& mapping)
{
    if (TVGridEditor* editor = EditorOf(mapping); editor && editor->Row())
        return true;
    for (int i = 0; i < mapping.Count(); ++i)
        if (HasRowsBelow(*mapping.ItemAt(i)))
            return true;
    return false;
}

// Stops at the first mapping with a row, whose child rows keep their own flags. A mapping without
// one passes the call down to its children, attributes excepted.
void SetAlternativeVisible(const TDataMapping& mapping, bool visible)
{
    if (TVGridEditor* editor = EditorOf(mapping); editor && editor->Row()) {
        editor->Row()->Visible = visible;
        return;
    }
    for (int i = 0; i < mapping.Count(); ++i)
        if (!mapping.ItemAt(i)->IsAttribute())
            SetAlternativeVisible(*mapping.ItemAt(i), visible);
}

// The element carrying an ID or IDREF attribute; an attribute without one is an internal error.
const TDataNode* CarrierOf(const TDataNode* node)
{
    if (!node->Parent())
        throw EAssertionFailed(QStringLiteral("У атрибута ") + node->NodeName + QStringLiteral(" нет элемента"));
    return node->Parent();
}

} // namespace

// The cast is unchecked: it relies on the tag being set by the TVGridEditor constructor or being
// null.
TVGridEditor* EditorOf(const TDataMapping& mapping)
{
    return static_cast<TVGridEditor*>(mapping.Tag());
}

bool IsChoice(const TDataMapping& mapping)
{
    return mapping.XsdItem() && mapping.XsdItem()->DataType() == dtChoice;
}

// --- TVGridEditor ---

TVGridEditor::TVGridEditor(TDataMapping& mapping, TVGridDetails*) : FMapping(mapping)
{
    FMapping.SetTag(this);
    FMapping.OnChange = [this](TDataMapping&) { ValueChanged(); };
}

TVGridEditor::~TVGridEditor()
{
    // Another editor may have taken over the mapping since; its tag and handler must then stay.
    if (FMapping.Tag() == this) {
        FMapping.SetTag(nullptr);
        FMapping.OnChange = nullptr;
    }
}

TXsdViewFrame* TVGridEditor::View() const
{
    return FGrid ? FGrid->Frame() : nullptr;
}

TObserverRef<TViewState> TVGridEditor::ViewStateObserver()
{
    return std::make_shared<TViewStateObserver>(this);
}

TDataMapping* TVGridEditor::ValueMapping()
{
    return &FMapping;
}

TVGridRow* TVGridEditor::CreateRow(TVGrid& grid, TVGridRow* parent)
{
    return grid.Under(parent)->Add(TRowKind::Editor);
}

void TVGridEditor::SetupRow()
{
    FRow->Editor = this;
    FRow->HeaderStyle = TRowStyle::ChildHeader;
}

void TVGridEditor::ValueChanged()
{
    if (!FRow)
        return;
    if (TXsdViewFrame* frame = View())
        frame->SetModified(true);
    TVGridRow* top = FRow;
    // Restyling starts at the top because a row's style depends on its ancestors. When the first
    // value is entered in an optional top-level category, HasValues turns true and its required
    // children go from Requiable to Required; clearing that value turns them back.
    while (!FGrid->IsTopLevel(top))
        top = top->Parent();
    if (top->Editor) {
        const TDataMapping& mapping = top->Editor->Mapping();
        top->Editor->UpdateRequiredStyle(mapping.Required() || mapping.HasValues());
    }
}

void TVGridEditor::SetObservableView(const TViewObservable&)
{
}

void TVGridEditor::ViewStateChanged(TViewState)
{
}

void TVGridEditor::InitRow(TVGrid& grid, TVGridRow* parent)
{
    if (FRow)
        throw EAssertionFailed(QStringLiteral("Строка редактора уже создана"));
    // Grid and row are set before SetupRow, which uses both.
    FGrid = &grid;
    FRow = CreateRow(grid, parent);
    SetupRow();
}

void TVGridEditor::UpdateRequiredStyle(bool forceRequired)
{
    if (FMapping.Required() && !FMapping.ReadOnly() && FRow->HasValueCell())
        FRow->ValueStyle = forceRequired ? TRowStyle::Required : TRowStyle::Requiable;
    // The demand passes through a mapping only if it is required or filled. An optional, empty
    // group in a required parent stops it, so the required fields inside are merely Requiable.
    const bool childForce = forceRequired && (FMapping.Required() || FMapping.HasValues());
    for (int i = 0; i < FRow->Count(); ++i) {
        TVGridRow* child = FRow->RowAt(i);
        if (!child->Editor)
            throw EAssertionFailed(QStringLiteral("Строка без редактора: ") + child->Caption);
        child->Editor->UpdateRequiredStyle(childForce);
    }
}

TRowStyle TVGridEditor::RowStyle() const
{
    // The order is the precedence: a row off the selected branch is Disabled even when it is also
    // read-only or required.
    if (!IsOnSelectedBranch())
        return TRowStyle::Disabled;
    if (FMapping.ReadOnly())
        return TRowStyle::ReadOnly;
    if (!FMapping.Required())
        return TRowStyle::Standard;
    if (FMapping.IsForcedByParent())
        return TRowStyle::Required;
    return TRowStyle::Requiable;
}

bool TVGridEditor::IsOnSelectedBranch() const
{
    const TDataMapping* child = &FMapping;
    // The child trails one step behind p, so at a choice it is the alternative the path came
    // through: a field holding 1 and a child of index 0 mean another branch is selected. A choice
    // with no value yet rules nothing out. The walk ends at the owner, so choices outside the
    // record do not count.
    for (const TDataMapping* p = FMapping.Parent(); p && p != FMapping.Owner(); child = p, p = p->Parent()) {
        if (!IsChoice(*p) || !p->Field() || p->Field()->IsNull())
            continue;
        if (p->Field()->Value().toInt() != child->ParentIndex())
            return false;
    }
    return true;
}

// --- TCategoryEditor ---

TVGridRow* TCategoryEditor::CreateRow(TVGrid& grid, TVGridRow* parent)
{
    return grid.Under(parent)->Add(TRowKind::Category);
}

void TCategoryEditor::SetupRow()
{
    TVGridEditor::SetupRow();
    FRow->Caption = CaptionOf_VGridEditors(&FMapping);
    FRow->HeaderStyle = FMapping.Required() ? TRowStyle::RequiredCategory : TRowStyle::Category;
    for (int i = 0; i < FMapping.Count(); ++i)
        View()->AddRows(*FGrid, *FMapping.ItemAt(i), FRow);
    FRow->Expanded = FMapping.Required() || FMapping.HasValues();
}

// --- TChoiceEditor ---

TVGridRow* TChoiceEditor::CreateRow(TVGrid& grid, TVGridRow* parent)
{
    return grid.Under(parent)->Add(TRowKind::EditableCategory);
}

void TChoiceEditor::SetupRow()
{
    TVGridEditor::SetupRow();
    const bool required = FMapping.Required();
    FRow->HeaderStyle = required ? TRowStyle::RequiredCategory : TRowStyle::Category;
    FRow->Caption = CaptionOf_VGridEditors(&FMapping);
    FRow->ImageIndex = -1;
    TEditProperties& props = FRow->Properties;
    props.Kind = TEditKind::ImageCombo;
    // Used without a null check: DefaultEditorClass gives this class only to mappings that have a
    // field.
    TMemField* field = FMapping.Field();
    TMemDataSet* dataSet = field->DataSet();
    if (dataSet->State() == TMemDataSetState::Browse && !dataSet->IsEmpty())
        dataSet->Edit();
    const int selected = field->IsNull() ? -1 : field->Value().toInt();
    // The item keys are the alternatives' indexes, the same numbers the field holds. A read-only
    // choice lists just its selected one, or nothing while the field is null.
    for (int i = 0; i < FMapping.Count(); ++i)
        if (!FMapping.ReadOnly() || i == selected)
            props.Items.append({QString::number(i), CaptionOf_VGridEditors(FMapping.ItemAt(i))});
    if (FMapping.ReadOnly()) {
        props.ReadOnly = true;
        props.DropDownButton = false;
        FRow->ValueStyle = TRowStyle::ReadOnly;
    } else if (required) {
        FRow->ValueStyle = TRowStyle::Required;
    }
    for (int i = 0; i < FMapping.Count(); ++i)
        View()->AddRows(*FGrid, *FMapping.ItemAt(i), FRow);
    FRow->Expanded = required;
}

void TChoiceEditor::ValueChanged()
{
    if (!FRow)
        return;
    // The table's rows serve all its records, so the selection changes the current record's
    // styles, not the visibility of rows.
    if (FGrid->IsPopup) {
        if (TDataSetEditor* table = TDataSetEditor::OwnerOf(FMapping))
            table->RecordStylesChanged();
        return;
    }
    ShowSelected();
}

void TChoiceEditor::ShowSelected()
{
    TMemField* field = FMapping.Field();
    // A null field becomes -1, which matches no index and hides all alternatives.
    const int selected = field->IsNull() ? -1 : field->Value().toInt();
    for (int i = 0; i < FMapping.Count(); ++i)
        SetAlternativeVisible(*FMapping.ItemAt(i), i == selected);
}

int TChoiceEditor::DefaultSelector() const
{
    const TDocMapping* doc = FMapping.Root();
    if (auto* details = static_cast<TChoiceDefaultDetails*>(
            doc->InfoTree()->SearchDetails(FMapping.XsdItem(), DetailsClass<TChoiceDefaultDetails>())))
        return details->Index;
    if (FMapping.Count() == 1)
        return 0;
    // Gives a useful answer only after the alternatives' rows are made: if 0 has none and 1 has
    // some, the result is 1.
    for (int i = 0; i < FMapping.Count(); ++i)
        if (HasRowsBelow(*FMapping.ItemAt(i)))
            return i;
    return -1;
}

// --- details ---

TVGridEditorClass TVGridDetails::GetEditorClass(const TDataMapping&) const
{
    return FEditorClass;
}

// --- editor choice ---

bool HasOwnRow(const TDataMapping& mapping)
{
    if (mapping.IsList() || (mapping.Field() && !IsChoice(mapping)))
        return true;
    // With fewer than two alternatives there is nothing to pick.
    if (IsChoice(mapping))
        return mapping.Count() >= 2;
    const TDataNode* node = mapping.XsdItem();
    if (!node)
        return true;
    const QString caption = node->Caption();
    const TDataMapping* parent = mapping.Parent();
    // A caption equal to the type name is only the fallback of GetCaption, not a text from the
    // schema.
    if (caption.isEmpty() || caption == node->TypeName)
        return false;
    if (parent && parent->Parent() && parent->Parent()->IsList())
        return false;
    if (parent && caption == CaptionOf_VGridEditors(parent))
        return false;
    // The choice's combo box already shows this caption as one of its items.
    if (parent && IsChoice(*parent) && parent->Count() >= 2)
        return false;
    return true;
}

TVGridEditorClass DefaultEditorClass(const TDataMapping& mapping)
{
    if (!HasOwnRow(mapping))
        return nullptr;
    if (mapping.IsList())
        return EditorClass<TDataSetEditor>();
    // Tested before the switch, so a group without a value becomes a category whatever its data
    // type.
    if (!mapping.Field())
        return EditorClass<TCategoryEditor>();
    const TDataNode* node = mapping.XsdNode();
    const TXsdSchemaTree* tree = mapping.Root()->InfoTree();
    switch (node->DataType()) {
    case dtChoice:
        return EditorClass<TChoiceEditor>();
    case dtUnion:
    case dtToken:
        return EditorClass<TEnumEditor>();
    case dtBoolean:
        return EditorClass<TCheckBoxEditor>();
    case dtDecimal:
        return EditorClass<TDecimalEditor>();
    case dtInteger:
    case dtPositiveInteger:
    case dtNegativeInteger:
    case dtNonNegativeInteger:
    case dtNonPositiveInteger:
        return EditorClass<TIntegerEditor>();
    case dtDateTime:
    case dtDate:
        return EditorClass<TDateEditor>();
    case dtTime:
        return EditorClass<TTimeEditor>();
    case dtString:
        return !mapping.ReadOnly() && node->EnumCount() > 0 ? EditorClass<TEnumEditor>() : EditorClass<TValueEditor>();
    // An ID or IDREF gets an editor only when details of the matching class are found for the
    // element carrying it; otherwise nullptr means no row.
    case dtID:
        return tree->SearchDetails(CarrierOf(node), DetailsClass<TIDDetails>()) ? EditorClass<TIDEditor>() : nullptr;
    case dtIDREF:
        return tree->SearchDetails(CarrierOf(node), DetailsClass<TIDREFDetails>()) ? EditorClass<TValueEditor>()
                                                                                    : nullptr;
    default:
        return EditorClass<TValueEditor>();
    }
}
