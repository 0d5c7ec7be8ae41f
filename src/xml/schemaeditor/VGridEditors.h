#pragma once

#include "xml/schema/DetailsTree.h"
#include "xml/schemaeditor/Observers.h"
#include "xml/schemaeditor/VGrid.h"

#include <QString>

#include <memory>

class TDataMapping;
class TVGridDetails;
class TVGridEditor;
class TXsdViewFrame;

// An editor class: makes the editor of a mapping with the frame's view-state
// observable and the grid details found for the mapping (or nullptr).
using TVGridEditorClass = std::unique_ptr<TVGridEditor> (*)(TDataMapping&, const TViewObservable&, TVGridDetails*);

// The editor of one row of the grid: knows the row, the mapping it edits and
// how to set the row up. Installs itself as the mapping's tag and change handler.
class TVGridEditor
{
public:
    TVGridEditor(TDataMapping& mapping, TVGridDetails* details);
    virtual ~TVGridEditor();
    TVGridEditor(const TVGridEditor&) = delete;
    TVGridEditor& operator=(const TVGridEditor&) = delete;

    TDataMapping& Mapping() const { return FMapping; }
    TVGridRow* Row() const { return FRow; }
    TVGrid* Grid() const { return FGrid; }
    // The frame of the editor's grid; nullptr before the row exists.
    TXsdViewFrame* View() const;
    // A new observer forwarding view states to ViewStateChanged, on every read.
    TObserverRef<TViewState> ViewStateObserver();

    // The mapping whose field the row edits.
    virtual TDataMapping* ValueMapping();
    // Adds the row of the editor's kind under the parent row (nullptr: at the top).
    virtual TVGridRow* CreateRow(TVGrid& grid, TVGridRow* parent);
    // The row's tag and header style.
    virtual void SetupRow();
    // Marks the frame modified and refreshes the required marks from the topmost row above.
    virtual void ValueChanged();
    virtual void SetObservableView(const TViewObservable& view);
    virtual void ViewStateChanged(TViewState state);

    // Creates and sets up the row once; a second call is an internal error.
    void InitRow(TVGrid& grid, TVGridRow* parent);
    void UpdateRequiredStyle(bool forceRequired);
    TRowStyle RowStyle() const;
    bool IsDisabled() const { return RowStyle() == TRowStyle::Disabled; }
    bool IsOnSelectedBranch() const;

protected:
    TDataMapping& FMapping;
    TVGridRow* FRow = nullptr;
    TVGrid* FGrid = nullptr;
};

template <class T>
std::unique_ptr<TVGridEditor> NewGridEditor(TDataMapping& mapping, const TViewObservable& view, TVGridDetails* details)
{
    std::unique_ptr<TVGridEditor> editor = std::make_unique<T>(mapping, details);
    editor->SetObservableView(view);
    return editor;
}

template <class T>
constexpr TVGridEditorClass EditorClass()
{
    return &NewGridEditor<T>;
}

// A complex element with a caption of its own: a category row over its items.
class TCategoryEditor : public TVGridEditor
{
public:
    using TVGridEditor::TVGridEditor;
    TVGridRow* CreateRow(TVGrid& grid, TVGridRow* parent) override;
    void SetupRow() override;
};

// A choice of two or more alternatives: a category row with a selector.
class TChoiceEditor : public TVGridEditor
{
public:
    using TVGridEditor::TVGridEditor;
    TVGridRow* CreateRow(TVGrid& grid, TVGridRow* parent) override;
    void SetupRow() override;
    void ValueChanged() override;
    // The list opens only on a row that is not disabled.
    bool CanOpenList() const { return !IsDisabled(); }
    // Shows the rows of the selected alternative and hides the others (all for none).
    void ShowSelected();
    // The selector a choice without one gets: the detail's, else 0 for a single
    // alternative, else the first alternative with rows, else -1.
    int DefaultSelector() const;
};

// Grid details, registered by the host on the document's schema tree: the
// editor class for the node (nullptr: the node's items take its place).
class TVGridDetails : public TExtraDetails
{
public:
    explicit TVGridDetails(TVGridEditorClass editorClass) : FEditorClass(editorClass) {}
    virtual TVGridEditorClass GetEditorClass(const TDataMapping& mapping) const;

protected:
    TVGridEditorClass FEditorClass;
};

// Looked up for mappings that have a schema node.
class TVTagDetails : public TVGridDetails
{
public:
    using TVGridDetails::TVGridDetails;
};

// Looked up for list mappings, by the node of their record mapping.
class TVDataSetDetails : public TVGridDetails
{
public:
    using TVGridDetails::TVGridDetails;
};

// The filter of a reference lookup over the ID registry.
class TFilterDetails : public TVTagDetails
{
public:
    TFilterDetails(TVGridEditorClass editorClass, const QString& filterText)
        : TVTagDetails(editorClass), FFilterText(filterText) {}
    QString FilterText() const { return FFilterText; }

private:
    QString FFilterText;
};

// The mapping shows no row of its own: a choice of fewer than two
// alternatives, or a complex element without a caption of its own (or in a
// record of a repeated element, or captioned as its parent, or an alternative
// of a choice). List mappings and mappings with a field always have a row.
bool HasOwnRow(const TDataMapping& mapping);

// The editor class chosen from the mapping's kind and data type; nullptr when
// the mapping gets no row of its own.
TVGridEditorClass DefaultEditorClass(const TDataMapping& mapping);

// The editor installed on the mapping; nullptr when none.
TVGridEditor* EditorOf(const TDataMapping& mapping);

bool IsChoice(const TDataMapping& mapping);
