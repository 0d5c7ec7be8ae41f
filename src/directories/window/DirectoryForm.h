#pragma once

#include "directories/window/DirectoryTypes.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QToolButton;
class TDataSet;
class TDirectory;
class TFiltereddxDBGrid;
class TFltPanel;
class TKVBBatchQuery;
class TReminder;
class TfrmDirectoryItemBase;
struct TDirectoryConfig;

// The modal window of every directory. Setting the directory type sets it up:
// its rows (a table or query of the thread's connection in a batch dataset,
// or a plug-in directory's own), columns, caption, buttons, the item editor
// of its rows and whether it is read-only. Adding, editing and deleting keep
// their changes pending; closing writes them (OK, or Yes to the question) or
// drops them.
class TfrmDirectory : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDirectory(QWidget* parent = nullptr);
    ~TfrmDirectory() override;

    TDirectoryType DirectoryType() const { return FDirectoryType; }
    // The whole set-up for the type.
    void SetDirectoryType(TDirectoryType type);
    // False when the set-up found nothing to show (an unknown type, a missing plug-in).
    bool Configured() const { return FConfigured; }

    bool ReadOnly() const { return FReadOnly; }
    // True appends " [Только просмотр]" to the caption.
    void SetReadOnly(bool readOnly);
    // Filters the directory's rows by the text (RowFilter.h syntax).
    void SetFilter(const QString& filter);
    const QString& ParentField() const { return FParentField; }
    const QString& ParentValue() const { return FParentValue; }
    TValType ValueType() const { return FValueType; }
    // Keeps the parent key and filters the rows by it.
    void SetParent(const QString& field, const QString& value, TValType valueType);
    // Changes made in the window, or pending in the item editor or the plug-in.
    bool Modified() const;

    // The opener's options (read by the owner list's plug-in).
    QVariant Options;
    // Pairs of column field name and filter value for the filter panel.
    QStringList FilterForGrid;

    // The rows the grid shows: the window's dataset or the plug-in's.
    TDataSet* DataSet() const;
    TKVBBatchQuery* Table() const { return tblDirectory.get(); }
    TfrmDirectoryItemBase* ItemEditor() const { return FDirectoryItemForm; }
    TDirectory* Plugin() const { return FDirectory.get(); }
    TReminder* Reminder() const { return FReminder.get(); }
    // The issuers' short names by code (securities).
    const QMap<QString, QString>& IssueList() const { return FIssueList; }

    // The commands. Failures are shown as messages; the window stays open.
    void btAddClick(QObject* sender);
    void btEditClick(QObject* sender);
    void btDelClick();
    void btnCopyClick();
    void btDependedDirClick();
    void btnSentRequestCertsClick();
    void btImportClick();
    void btExportXMLClick();
    void btExportXlsxClick();

    // Binds the filter panel to the grid and puts in the grid filter values.
    void BindFilterPanel();
    // The stored position and column widths of the type, when there are.
    void ApplyLayout();
    void StoreLayout();
    // The widths of the shown columns in the order shown.
    std::vector<int> ColumnWidths() const;
    // The fields of the shown columns in the order shown.
    QStringList ShownFields() const;

    TFiltereddxDBGrid* grdDirectory = nullptr;
    TFltPanel* FltPanel = nullptr;
    QWidget* tbMain = nullptr;
    QToolButton* btAdd = nullptr;
    QToolButton* btEdit = nullptr;
    QToolButton* btDel = nullptr;
    QToolButton* btDependedDir = nullptr;
    QToolButton* btnAddCurrencyRequisitions = nullptr;
    QToolButton* btnAddRoubleRequisitions = nullptr;
    QToolButton* btnCopy = nullptr;
    QToolButton* btnSentRequestCerts = nullptr;
    QWidget* tbImport = nullptr;
    QToolButton* btImport = nullptr;
    QWidget* tbExportXlsx = nullptr;
    QToolButton* btExportXlsx = nullptr;
    QWidget* tbExportXML = nullptr;
    QToolButton* btExportXML = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

    // Closing: saves or drops the changes, keeps the layout, releases the
    // item editor, the plug-in and the reminder. A failed save keeps the
    // window open with its changes pending.
    void done(int result) override;

private:
    void ResetSetUp();
    void ApplyButtons(const TDirectoryConfig& config);
    void OpenTable(const TDirectoryConfig& config);
    void ShowConfigColumns(const TDirectoryConfig& config);
    void BindPlugin();
    // Lays the grid's columns out as the type or its plug-in shows them.
    std::function<void()> FApplyColumns;
    void UpdateCaption();
    // Enables the XML export by the current row and the type's test.
    void RefreshXmlExport();
    // The read-only refusal; True when refused.
    bool Refused();
    void Save();
    void Drop();
    // Runs a command, showing its failure.
    void Guard(const std::function<void()>& command);
    void EditStep(QObject* sender);
    // The folder of a chosen file kept as "LastDir".
    void KeepLastDir(const QString& fileName);
    void FilterKeyUp(QKeyEvent& event);

    TDirectoryType FDirectoryType = dtNone;
    bool FReadOnly = true;
    bool FModified = false;
    bool FConfigured = false;
    bool FCheckFilterDataSet = false;
    bool FViewOnly = false;
    bool FClosed = false;
    QString FCaption;
    QString FSelectText;
    QString FParentField;
    QString FParentValue;
    TValType FValueType = vtString;
    QMap<QString, QString> FIssueList;
    std::unique_ptr<TKVBBatchQuery> tblDirectory;
    TfrmDirectoryItemBase* FDirectoryItemForm = nullptr;
    std::unique_ptr<TDirectory> FDirectory;
    std::unique_ptr<TReminder> FReminder;
};

// The text a read-only window answers add, edit and delete with.
extern const QString sDirectoryNoRights;
// The warning of a type the window does not know.
extern const QString sUnknownDirectory;
