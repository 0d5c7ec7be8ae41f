#pragma once

#include "core/data/DataSet.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TDBNavigator;
class TFiltereddxDBGrid;
class TFltPanel;

// Makes the caller's form that edits the current row of the dataset.
using TEditFormFactory = std::function<QDialog*(TDataSet& dataSet, QWidget* parent)>;

// "Просмотр таблицы": any dataset in a filtered grid with its filter panel, a
// navigator, editing in the grid or in a form of the caller's, and the batch
// mode of a query that keeps its changes (the left button then reads "Отмена"
// and discards them, the right one writes them). A dataset without a delete
// handler of its own gets one that asks "Удалить запись?" while the viewer
// shows it. The window's place and the grid's layout are kept in the profile
// folder's layout file under IniSection and IniSection + "_grid".
class TfrmViewTable : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmViewTable(QWidget* parent = nullptr);
    ~TfrmViewTable() override;

    TDataSet* DataSet() const { return m_dataSet; }
    // Binds the dataset (opened when closed) and, unless a caption of the
    // caller's is set, names the window after it.
    void SetDataSet(TDataSet* dataSet);
    const QString& CustomCaption() const { return m_customCaption; }
    void SetCustomCaption(const QString& caption);
    const QString& BtnOKCaption() const { return m_btnOkCaption; }
    void SetBtnOKCaption(const QString& caption) { m_btnOkCaption = caption; }
    const QString& BtnADOCaption() const { return m_btnAdoCaption; }
    void SetBtnADOCaption(const QString& caption) { m_btnAdoCaption = caption; }
    bool ShowCancelButton() const { return m_showCancelButton; }
    void SetShowCancelButton(bool on) { m_showCancelButton = on; }
    bool AskToSaveChangedRecord() const { return m_askToSave; }
    void SetAskToSaveChangedRecord(bool on) { m_askToSave = on; }
    // The caller's row editor (none: rows are edited in the grid, if at all).
    void SetEditForm(TEditFormFactory factory) { m_editForm = std::move(factory); }
    bool GridEditable() const;
    void SetGridEditable(bool on);
    // The text above the grid (hidden while empty) and its colour.
    void SetDescription(const QString& text, const QColor& color = QColor());
    // The section of the window's layout (empty: the window's name).
    QString IniSection() const;
    void SetIniSection(const QString& section) { m_iniSection = section; }
    // Removes the filter panel.
    void FreeFilterPanel();

    TFiltereddxDBGrid* grdGrid = nullptr;
    TFltPanel* pnlFilters = nullptr; // nullptr once freed
    QWidget* pnTop = nullptr;
    QLabel* lbDescription = nullptr;
    TDBNavigator* DBN = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* BtnADO = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;

    // The left button: leaves a batch query's changes unwritten and closes.
    void btnOkClick();
    // The right button: writes a batch query's changes and closes; a failure
    // is shown and keeps the viewer open with the changes pending.
    void BtnADOClick();
    // Opens the caller's row editor over the dataset.
    void EditThroughForm();
    // Closing with OK settles a row still being edited first (it may keep the
    // viewer open); closing gives the dataset its delete handler back.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Arranges the buttons and the navigator as the viewer opens.
    void FormShow();
    void AskBeforeDelete(TDataSet& dataSet);
    void ReleaseDataSet();
    void LoadLayout();
    void SaveLayout();

    TDataSet* m_dataSet = nullptr;
    TDataSet::TDataSetNotifyEvent m_oldBeforeDelete;
    bool m_handlerInstalled = false;
    QString m_customCaption;
    QString m_btnOkCaption;
    QString m_btnAdoCaption;
    QString m_iniSection;
    TEditFormFactory m_editForm;
    bool m_showCancelButton = false;
    bool m_askToSave = false;
    bool m_okAccepts = true;
    bool m_editThroughForm = false;
    bool m_formShown = false;
};

// How ShowTable shows a dataset.
struct TShowTableOptions
{
    QString caption;           // empty: named after the dataset
    QString btnOkCaption;
    QString btnAdoCaption;
    bool showFilters = true;   // the filter panel under the grid
    QString description;       // the text above the grid (none when empty)
    QColor descriptionColor;
    QString iniSection;        // the section of the window's layout
    int headerRows = 1;        // the least number of text lines of the header
    bool readOnly = true;
    bool sizeByFields = false; // share the width among all fields, not only those listed
    bool showCancelButton = false;
    bool askToSaveChangedRecord = false;
    TEditFormFactory editForm;
    QString exportFileName;    // writes the rows there as a spreadsheet instead of showing them
    bool modal = true;
};

// Shows the dataset in a new viewer. fieldCaptions are pairs of a field name
// and its column's caption: the listed fields are shown first, in that
// order, and no other; an empty list shows every field. An odd count raises
// "ShowTable(): Параметр FieldCaptions: ..." before anything is shown.
// Answers the viewer's result when modal (QDialog::Accepted or Rejected), 1
// after an export, 0 for a modeless viewer (which frees itself on closing).
int ShowTable(TDataSet& dataSet, const QStringList& fieldCaptions, const TShowTableOptions& options = {});
