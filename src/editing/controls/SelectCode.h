#pragma once

#include "editing/controls/QueryProxy.h"

#include <QDialog>

#include <vector>

class QPushButton;
class TCodeEditColumns;
class TFiltereddxDBGrid;
class TFltPanel;

// The selection dialog of a code edit: the edit's directory in a filtered
// grid with its filter panel. A header click sorts the directory on the
// server (ascending, then descending); a double click chooses the row. The
// grid's layout and the dialog's place are kept in the settings file under
// the section given (SetLayoutSection).
class Tfrm_SelectCode : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_SelectCode(QWidget* owner = nullptr);
    ~Tfrm_SelectCode() override;

    TFiltereddxDBGrid* Grid = nullptr;
    TFltPanel* FltPanel = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    TCodeEditDatasetType CurDataSetType = cedtUndefined;

    // The calling edit's directory (not owned); the grid shows its dataset.
    void SetQueryProxy(TQueryProxy* proxy);
    TQueryProxy* QueryProxy() const { return FQueryProxy; }
    // Builds the grid's columns from the edit's columns, in their order, and
    // binds the filter panel to the grid.
    void AddColumns(TCodeEditColumns& columns);
    // Reopens the directory sorted by the field number (from 1).
    void SortByColumn(int fieldNumber, bool ascending);
    // A click on the header of a grid column.
    void GridColumnClick(int column);
    // Whether the grid lets several rows be chosen.
    void SetMultiSelect(bool on);

    // The section of the settings file for the grid's layout and the dialog's place.
    const QString& LayoutSection() const { return m_section; }
    void SetLayoutSection(const QString& section);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    enum TSortMark { smNone, smUp, smDown };
    // The columns applied to the grid again (after the directory reopened).
    void ApplyColumns();
    void ShowSortMarks();

    TQueryProxy* FQueryProxy = nullptr;
    TCodeEditColumns* m_columns = nullptr;
    std::vector<TSortMark> m_marks;
    QString m_section;
};
