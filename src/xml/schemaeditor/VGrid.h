#pragma once

#include "xml/schemaeditor/ValueEditorRules.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TVGridEditor;
class TXsdViewFrame;

// The styles of the grid's row headers and value cells.
enum class TRowStyle {
    None, // the grid's default
    Standard,
    Required,
    Requiable,
    ReadOnly,
    Disabled,
    ChildHeader,
    Category,
    RequiredCategory
};

enum class TRowKind { Editor, Category, EditableCategory };

// What a row's value cell edits with.
enum class TEditKind { Text, Time, HourMinuteTime, Date, DateTime, CheckBox, Mask, ImageCombo, Lookup, PopupTable };

struct TEditProperties
{
    TEditKind Kind = TEditKind::Text;
    // The regular expression of a mask edit.
    QString Mask;
    int MaxLength = 0;
    // The fixed list of a combo box.
    QList<TListItem> Items;
    bool ReadOnly = false;
    bool DropDownButton = true;
};

// One row of a vertical grid as the view model holds it; the widgets show it.
class TVGridRow
{
public:
    TVGridRow(TRowKind kind, TVGridRow* parent) : Kind(kind), FParent(parent) {}
    TVGridRow(const TVGridRow&) = delete;
    TVGridRow& operator=(const TVGridRow&) = delete;

    TRowKind Kind;
    QString Caption;
    // The editor that made the row (the row's tag).
    TVGridEditor* Editor = nullptr;
    TRowStyle HeaderStyle = TRowStyle::None;
    TRowStyle ValueStyle = TRowStyle::None;
    TEditProperties Properties;
    int ImageIndex = -1;
    bool Visible = true;
    bool Expanded = false;

    // Editor and choice rows have a value cell; plain category rows do not.
    bool HasValueCell() const { return Kind != TRowKind::Category; }
    TVGridRow* Parent() const { return FParent; }
    int Count() const { return int(FRows.size()); }
    TVGridRow* RowAt(int index) const { return FRows.at(index).get(); }
    int IndexOf(const TVGridRow* row) const;
    // Moves the child row to the index among its siblings.
    void MoveRow(int from, int to);
    TVGridRow* Add(TRowKind kind);

private:
    TVGridRow* FParent;
    std::vector<std::unique_ptr<TVGridRow>> FRows;
};

// A vertical grid: its top-level rows live under an invisible root row.
class TVGrid
{
public:
    explicit TVGrid(TXsdViewFrame* frame) : FFrame(frame), FRoot(TRowKind::Category, nullptr) {}

    TXsdViewFrame* Frame() const { return FFrame; }
    TVGridRow* Root() { return &FRoot; }
    // The parent row, or the root for nullptr.
    TVGridRow* Under(TVGridRow* parent) { return parent ? parent : &FRoot; }
    bool IsTopLevel(const TVGridRow* row) const { return row->Parent() == &FRoot; }
    // Every row, depth first.
    QList<TVGridRow*> AllRows();
    // A pop-up table's grid shows several records side by side.
    bool MultiRecord = false;
    // The table of a repeated element rather than the frame's root grid.
    bool IsPopup = false;
    // The look: categories drawn as in an explorer, cell texts ending in an ellipsis.
    bool CategoryExplorerStyle = false;
    bool CellEndEllipsis = true;

private:
    TXsdViewFrame* FFrame;
    TVGridRow FRoot;
};
