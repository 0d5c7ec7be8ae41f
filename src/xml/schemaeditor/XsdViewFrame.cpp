#include "xml/schemaeditor/XsdViewFrame.h"

#include "core/Exceptions.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/XsdSchemaTree.h"
#include "xml/schemaeditor/VGridEditors.h"

TXsdViewFrame::TXsdViewFrame() : FRootGrid(this)
{
}

TXsdViewFrame::~TXsdViewFrame()
{
    // The editors leave their mappings before the observers they may have subscribed go.
    FEditors.clear();
}

TViewObservable TXsdViewFrame::ObservableView()
{
    return std::make_shared<TObservable<TViewState>>(FObserverList);
}

void TXsdViewFrame::FillGrid()
{
    FillGrid(FRootGrid, *FMapping, true);
}

void TXsdViewFrame::FillGrid(TVGrid& grid, TDataMapping& mapping, bool post)
{
    if (!mapping.DataSet() || mapping.XsdItem() || mapping.Count() != 1)
        throw EAssertionFailed(QStringLiteral("Сетку строят только по набору данных с одним элементом"));
    AddRows(grid, *mapping.ItemAt(0), nullptr);
    InitChoices(grid, post);
}

void TXsdViewFrame::AddRows(TVGrid& grid, TDataMapping& mapping, TVGridRow* parent)
{
    if (FShortView && !mapping.Required())
        return;
    // The rows made so far keep their display order even when building fails.
    struct TReorder
    {
        TXsdViewFrame* frame;
        TDataMapping& mapping;
        ~TReorder() { frame->ApplyDisplayOrder(mapping); }
    } reorder{this, mapping};

    const TXsdSchemaTree* tree = FMapping->InfoTree();
    TVGridDetails* details = nullptr;
    if (mapping.IsList()) {
        if (mapping.Count() > 0 && mapping.ItemAt(0)->XsdItem())
            details = dynamic_cast<TVGridDetails*>(
                tree->SearchDetails(mapping.ItemAt(0)->XsdItem(), DetailsClass<TVDataSetDetails>()));
    } else if (mapping.XsdItem()) {
        details = dynamic_cast<TVGridDetails*>(tree->SearchDetails(mapping.XsdItem(), DetailsClass<TVTagDetails>()));
    }

    std::unique_ptr<TVGridEditor> editor;
    if (OnEditorCreate)
        OnEditorCreate(mapping, details, editor);
    if (!editor) {
        const TVGridEditorClass editorClass = details ? details->GetEditorClass(mapping) : DefaultEditorClass(mapping);
        if (editorClass)
            editor = editorClass(mapping, ObservableView(), details);
    }
    if (editor) {
        TVGridEditor* raw = editor.get();
        FEditors.push_back(std::move(editor));
        raw->InitRow(grid, parent);
    } else {
        for (int i = 0; i < mapping.Count(); ++i)
            AddRows(grid, *mapping.ItemAt(i), parent);
    }
}

void TXsdViewFrame::ApplyDisplayOrder(TDataMapping& mapping)
{
    const TXsdSchemaTree* tree = FMapping->InfoTree();
    for (int i = 0; i < mapping.Count(); ++i) {
        TDataMapping* item = mapping.ItemAt(i);
        TVGridEditor* editor = EditorOf(*item);
        if (!editor || !editor->Row() || !item->XsdItem())
            continue;
        auto* order = static_cast<TDisplayOrder*>(tree->SearchDetails(item->XsdItem(), DetailsClass<TDisplayOrder>()));
        if (!order)
            continue;
        TVGridRow* row = editor->Row();
        TVGridRow* rows = row->Parent();
        const int from = rows->IndexOf(row);
        if (order->PrevPath.isEmpty()) {
            rows->MoveRow(from, 0);
            continue;
        }
        TDataMapping* sibling = mapping.Find(order->PrevPath);
        TVGridEditor* siblingEditor = sibling && sibling->Parent() == &mapping ? EditorOf(*sibling) : nullptr;
        if (!siblingEditor || !siblingEditor->Row() || siblingEditor->Row()->Parent() != rows)
            continue;
        const int after = rows->IndexOf(siblingEditor->Row());
        rows->MoveRow(from, from < after ? after : after + 1);
    }
}

void TXsdViewFrame::InitChoices(TVGrid& grid, bool post)
{
    for (TVGridRow* row : grid.AllRows()) {
        auto* choice = dynamic_cast<TChoiceEditor*>(row->Editor);
        if (!choice)
            continue;
        TMemField* field = choice->Mapping().Field();
        // A table without records has no selector to set.
        const bool hasRecord = !field->DataSet()->IsEmpty() || field->DataSet()->State() == TMemDataSetState::Insert;
        if (!FReadOnly && hasRecord && field->IsNull()) {
            const int selector = choice->DefaultSelector();
            if (selector >= 0) {
                TMemDataSet* dataSet = field->DataSet();
                if (dataSet->State() == TMemDataSetState::Browse)
                    dataSet->Edit();
                field->SetValue(selector);
                if (post)
                    dataSet->Post();
            }
        }
        if (grid.IsPopup)
            continue;
        if (field->IsNull())
            row->Visible = false;
        else
            choice->ShowSelected();
    }
}

void TXsdViewFrame::UpdateRequiredStyle()
{
    for (int i = 0; i < FRootGrid.Root()->Count(); ++i)
        if (TVGridEditor* editor = FRootGrid.Root()->RowAt(i)->Editor)
            editor->UpdateRequiredStyle(editor->Mapping().Required());
}

void TXsdViewFrame::UpdateViewState()
{
    const TObserverList<TViewState> observers = FObserverList;
    for (const auto& observer : observers)
        observer->Update(vsLoaded);
}
