#pragma once

#include <QDialog>

#include <vector>

class QLineEdit;
class QTreeWidget;
class QTableView;

// The visible columns of a grid (in the order shown) whose caption holds the
// search text ignoring case; all of them for a blank text.
std::vector<int> FindColumns(const QTableView& grid, const QString& searchText);

// "Поиск колонки": a search box over the list of the grid's visible columns;
// Enter or a double click brings the chosen column into view and closes.
class TfrmFindField : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFindField(QTableView& grid, QWidget* parent = nullptr);

    QLineEdit* Finder() const { return m_finder; }
    QTreeWidget* Columns() const { return m_columns; }
    // Goes to the selected column and closes; nothing without a selection.
    void TakeSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild();

    QTableView& m_grid;
    QLineEdit* m_finder;
    QTreeWidget* m_columns;
};

void ShowFindFieldDialog(QTableView& grid);
