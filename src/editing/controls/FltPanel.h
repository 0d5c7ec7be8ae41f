#pragma once

#include <QFrame>

#include <functional>
#include <vector>

class QKeyEvent;
class QToolButton;
class TFiltereddxDBGrid;
class TFltEdit;

// A strip of filter boxes under a grid, one under each visible column and
// kept aligned with them; the last box is fitted to what is left beside the
// clear button. A grid has at most one panel and a panel at most one grid.
// Page Up, Page Down, Up and Down typed in a box go to the grid.
class TFltPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TFltPanel(QWidget* parent = nullptr);
    ~TFltPanel() override;

    TFiltereddxDBGrid* Grid() const { return m_grid; }
    // Binds the grid (none: unbinds) and builds the boxes, filtering again.
    void SetGrid(TFiltereddxDBGrid* grid);
    // Builds the boxes anew for the grid (their texts kept by field).
    void Refresh();
    void BuildFilterEdits(TFiltereddxDBGrid* grid, bool refilter);
    // Empties every box that holds text.
    void ClearFilters();
    // Puts a value into the box of a field (ignoring case), which filters; a
    // field without a box raises EDatabaseError
    // "В \"Панели фильтров\" <panel> нет фильтра по полю <field>".
    void SetFilterValue(const QString& fieldName, const QString& value);
    bool HasFilledFilters() const;
    void SetFocusFirstFltEdit();
    // True while one of the boxes filters.
    bool Filtering() const;
    const std::vector<TFltEdit*>& Edits() const { return m_edits; }

    // Told of every key typed in a box.
    std::function<void(TFltPanel& panel, QKeyEvent& event)> OnKeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitLastEdit();
    void Follow();
    void ScheduleRebuild();
    // The grid's visible columns in the order shown.
    std::vector<int> ShownColumns() const;
    // True when the boxes stand for the grid's visible columns as they are.
    bool SameColumns() const;
    int FirstLeft() const;
    // The boxes moved and sized under their columns.
    void PlaceEdits();

    TFiltereddxDBGrid* m_grid = nullptr;
    QWidget* m_pnlEdit;
    QToolButton* m_clear;
    std::vector<TFltEdit*> m_edits;
    int m_lastWidth = 0;
    bool m_building = false;
    bool m_rebuildPending = false;
};
