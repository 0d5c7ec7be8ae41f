#pragma once

#include "xml/schemaeditor/Observers.h"
#include "xml/schemaeditor/VGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDataMapping;
class TDocMapping;
class TVGridDetails;
class TVGridEditor;

// The host's chance to supply the editor of a mapping (with the grid details found for it).
using TEditorCreateEvent = std::function<void(TDataMapping&, TVGridDetails*, std::unique_ptr<TVGridEditor>&)>;

// The editor of a document mapping as a vertical grid generated from its
// schema, apart from the widgets that show it. The host sets the mapping,
// loads it, sets the options, registers grid details, then runs FillGrid,
// UpdateRequiredStyle and UpdateViewState and resets Modified.
class TXsdViewFrame
{
public:
    TXsdViewFrame();
    ~TXsdViewFrame();
    TXsdViewFrame(const TXsdViewFrame&) = delete;
    TXsdViewFrame& operator=(const TXsdViewFrame&) = delete;

    TDocMapping* Mapping() const { return FMapping; }
    void SetMapping(TDocMapping* value) { FMapping = value; }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool ShortView() const { return FShortView; }
    void SetShortView(bool value) { FShortView = value; }
    TEditorCreateEvent OnEditorCreate;
    // A new observable over the frame's observers on every read.
    TViewObservable ObservableView();

    TVGrid& RootGrid() { return FRootGrid; }
    int EditorCount() const { return int(FEditors.size()); }

    // Builds the rows of the mapping (a dataset mapping without schema node
    // holding one item) in the grid, then gives its choices their defaults.
    void FillGrid(TVGrid& grid, TDataMapping& mapping, bool post);
    void FillGrid();
    // Adds the rows of the mapping under the parent row (nullptr: at the top).
    void AddRows(TVGrid& grid, TDataMapping& mapping, TVGridRow* parent);
    // Gives empty selectors their defaults (unless read-only) and, in the root
    // grid, shows only the rows of the selected alternatives.
    void InitChoices(TVGrid& grid, bool post);
    // The required marks of every top-level row, from its mapping's requiredness.
    void UpdateRequiredStyle();
    // Tells every observer, in subscription order, that the document is shown.
    void UpdateViewState();

    // The pop-up menu's items in order (an empty name is a separator).
    struct TMenuItem
    {
        QString Name;
        QString Caption;
    };
    static QList<TMenuItem> MenuItems();
    // The menu's commands, on the grid the menu was opened on.
    void SingleRecordItemClick(TVGrid& grid) { grid.MultiRecord = false; }
    void MultipleRecordsItemClick(TVGrid& grid) { grid.MultiRecord = true; }
    void FullExpandItemClick(TVGrid& grid);
    void FullCollapseItemClick(TVGrid& grid);
    void DotNetStyleItemClick(TVGrid& grid);
    void ClassicStyleItemClick(TVGrid& grid) { grid.CategoryExplorerStyle = false; }
    // The focused row's schema facts in an information message.
    void InfoItemClick(const TVGridRow* focused);
    // The document as written, indented, in an information message.
    void XMLItemClick();
    // Clears the focused row's value unless its field is read-only; false when nothing was cleared.
    bool ClearItemClick(const TVGridRow* focused);

private:
    void ApplyDisplayOrder(TDataMapping& mapping);

    std::vector<std::unique_ptr<TVGridEditor>> FEditors;
    TDocMapping* FMapping = nullptr;
    bool FModified = false;
    bool FReadOnly = false;
    bool FShortView = false;
    TObserverList<TViewState> FObserverList;
    TVGrid FRootGrid;
};

// The facts the "Info" command lists for a mapping, one per line.
QStringList InfoLines(const TDataMapping& mapping);
// The document as SaveToXml writes it, indented.
QString IndentedXml(TDocMapping& doc);
