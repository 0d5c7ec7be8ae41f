#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class TFiltereddxDBGrid;

// All filters of a grid: one edit per field condition, on the page "Поля &1"
// for the fields the grid shows and "Поля &2" for the others (a page without
// edits is left out and the other one is named "&Поля"), and the page
// "&Дополнительно" with the filter text typed directly. OK and "&Применить"
// hand the conditions (or, from the last page, the direct text) to the grid.
class TFilterExForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFilterExForm(QWidget* parent = nullptr);

    // The grid and a copy of its condition lines.
    void AssignData(TFiltereddxDBGrid* grid, const QStringList& userExpressions);
    // One labelled edit per line whose field the grid's dataset has (BLOBs and memos left out).
    void CreateFilterEdits();
    void SetDirectFilterText(const QString& text);
    void SetCaseSensitive(bool on);
    // The edits written back into the lines.
    void UpdateUserExpressions();
    const QStringList& Expressions() const { return m_lines; }
    // "Разобрать выражения": the direct text becomes what the lines give.
    void ParseExpressions();
    // "&Применить": the grid takes the lines, the case flag, and filters.
    void Apply();
    // Empties the edit that has the focus.
    void ClearFocusedEdit();

    QTabWidget* Pages() const { return m_pages; }
    QLineEdit* DirectEdit() const { return m_direct; }
    // The edit of a line (nullptr when it got none).
    QLineEdit* EditOfLine(int line) const;

    void accept() override;

private:
    struct TLineEdit
    {
        int line;
        QLineEdit* edit;
    };
    QWidget* MakeFieldsPage(QVBoxLayout*& labels, QVBoxLayout*& edits);

    TFiltereddxDBGrid* m_grid = nullptr;
    QStringList m_lines;
    std::vector<TLineEdit> m_edits;
    QTabWidget* m_pages;
    QWidget* m_page1;
    QWidget* m_page2;
    QWidget* m_pageExtra;
    QVBoxLayout* m_labels1;
    QVBoxLayout* m_edits1;
    QVBoxLayout* m_labels2;
    QVBoxLayout* m_edits2;
    QLineEdit* m_direct;
    QCheckBox* m_caseSensitive;
};
