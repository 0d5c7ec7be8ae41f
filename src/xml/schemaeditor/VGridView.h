#pragma once

#include "xml/schemaeditor/VGrid.h"

#include <QColor>
#include <QTreeWidget>

#include <functional>

class QPalette;
class TDataSetEditor;
class TXsdViewFrame;

// The colour of a style: the background, and the text colour where the style sets one.
struct TStyleColours
{
    QColor Background;
    QColor Text;
};
TStyleColours StyleColours(TRowStyle style, const QPalette& palette);

// A vertical grid on screen: a two-column tree (captions, values) over the
// rows of a view-model grid, with editors fitted to each row's edit
// properties; a repeated element's row opens its table in a window of its own.
class TVGridView : public QTreeWidget
{
public:
    // table: the repeated element whose table the grid is (its records' styles); nullptr for the root grid.
    TVGridView(TXsdViewFrame& frame, TVGrid& grid, TDataSetEditor* table = nullptr, QWidget* parent = nullptr);

    TVGrid& Grid() const { return FGrid; }
    // Builds the items from the rows again.
    void Rebuild();
    // Takes the rows' values, styles, visibility and expansion again.
    void Refresh();
    // The row of an item; nullptr for none.
    TVGridRow* RowOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(const TVGridRow* row) const;
    // The text a row's value cell shows.
    static QString ValueText(const TVGridRow& row);
    // Writes a typed text through the row's editor: validated first, a refusal
    // is reported and leaves the value as it was. False when refused.
    bool CommitText(TVGridRow& row, const QString& text);
    // Opens the table of a repeated element's row (refused while disabled).
    void OpenTable(TVGridRow& row);
    // The window listing the document's ID registry, made on first use.
    QWidget* ShowIDList();

    // The value columns: one per record of the table in multi-record layout, else one.
    int RecordColumns() const;
    // The record a value column shows (0-based); the current one in single-record layout.
    int RecordOfColumn(int column) const;
    // Makes the record of a value column the current one, posting the record being edited.
    void MoveToColumn(int column);
    // Told after the view moved the table to another record.
    std::function<void()> OnRecordMoved;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void AddItems(TVGridRow* row, QTreeWidgetItem* parent);
    QString RecordText(const TVGridRow& row, int record) const;
    void ShowMenu(const QPoint& at);

    TXsdViewFrame& FFrame;
    TVGrid& FGrid;
    TDataSetEditor* FTable;
    QWidget* FIDForm = nullptr;
};
