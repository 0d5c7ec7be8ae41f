#pragma once

// What the three online information windows share: the base dialog with only
// its "Выход" button, a search panel above a grid, the export of the grid to
// a spreadsheet file, and the window position and grid layout kept between
// showings.

#include "editing/forms/BaseDialog.h"

#include <functional>

class QGridLayout;
class QPushButton;
class QTableView;
class TDataSet;
class TDataSetModel;

class TOnlineInfoForm : public TfrmBaseDialog
{
    Q_OBJECT

public:
    TOnlineInfoForm(const QString& name, const QString& caption, QWidget* parent);
    ~TOnlineInfoForm() override;

    QTableView* Grid() const { return m_grid; }
    TDataSetModel* Model() const { return m_model; }
    QPushButton* btnExport = nullptr;

    // Asks for a file name and writes the grid there, all rows, with the caption above.
    void ExportToExcel();

protected:
    // The search fields go here.
    QGridLayout* Search() const { return m_search; }
    // The buttons beside the search fields.
    QWidget* SearchButtons() const { return m_searchButtons; }
    // Shows the dataset in the grid (null: nothing) with captions per field
    // (fields not named are hidden); the layout stored for the window applies.
    void ShowDataSet(TDataSet* dataSet, const QList<QPair<QString, QString>>& captions);
    // A failure of the service or of reading its answer: logged and shown, the window stays.
    void Guarded(const std::function<void()>& work);
    // The export's own work around the file (the assets window writes raw numbers).
    virtual void WriteExport(const QString& fileName);
    void done(int r) override;

private:
    void LoadLayout();
    void SaveLayout();

    QTableView* m_grid = nullptr;
    TDataSetModel* m_model = nullptr;
    QGridLayout* m_search = nullptr;
    QWidget* m_searchButtons = nullptr;
    bool m_layoutLoaded = false;
    bool m_positionApplied = false;
};
