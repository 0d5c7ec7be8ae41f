#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <vector>

class QWidget;
class TDataSet;
class TFiltereddxDBGrid;

// The kinds of plug-in: only directories are in use.
enum TPluginType { ptDirectory, ptOrderView };

// The common root of the plug-ins the windows host.
class TPlugin
{
public:
    virtual ~TPlugin() = default;
    virtual TPluginType GetPluginType() const = 0;
};

// One column a plug-in directory asks its window's grid for.
struct TDirectoryColumn
{
    QString fieldName;
    QString caption;
    // In pixels; 0 keeps the column out of sight.
    int width = 0;
};

// A directory with a data model and rules of its own, hosted by the directory
// window: it supplies the grid's dataset, columns and caption and carries out
// Add, Edit, Delete, save and cancel on its model. The window passes 0 as the
// key; implementations work on the current row of their dataset.
//
// The window's calling order: construction with the thread's connection,
// AddColumnToGrid, GetDataSet (then ShowColumns once the grid is bound),
// GetName, DirectoryForm, OnShowEvent; then the commands; UpdateChange or
// CancelChange at closing.
class TDirectory : public TPlugin
{
public:
    explicit TDirectory(const QSqlDatabase& connection);
    ~TDirectory() override;
    TDirectory(const TDirectory&) = delete;
    TDirectory& operator=(const TDirectory&) = delete;

    TPluginType GetPluginType() const override { return ptDirectory; }
    // Whether the model holds unsaved changes.
    virtual bool Modified() const = 0;
    // Stores the flag and returns it.
    virtual bool SetReadOnly(bool flag);
    // Whether the dataset has no current row.
    virtual bool IsEmpty() const = 0;
    virtual QString DirectoryName() const = 0;
    // The window's caption.
    virtual QString GetName() const = 0;
    virtual bool AddItem() = 0;
    virtual bool DeleteItem(const QVariant& key) = 0;
    virtual bool EditItem(const QVariant& key) = 0;
    // Saves every change of the model; True on success.
    virtual bool UpdateChange() = 0;
    virtual bool CancelChange() = 0;
    virtual TDataSet* GetDataSet() = 0;
    virtual void AddColumnToGrid(TFiltereddxDBGrid* grid) = 0;
    // Called just before the window shows; False keeps the window from showing.
    virtual bool OnShowEvent() { return true; }

    // A column for the field with a centred caption; a percentage of 0 makes it
    // 0 wide, any other sets the width to that share of the grid's usable width
    // (client width less the row indicator and a vertical scroll bar), rounded
    // up, and switches the grid's automatic column width off.
    const TDirectoryColumn& AddColumn(TFiltereddxDBGrid* grid, const QString& fieldName, const QString& caption,
                                      quint8 widthPercent);
    // The columns asked for so far, in order.
    const std::vector<TDirectoryColumn>& Columns() const { return FColumns; }
    // Shows exactly the columns asked for, in their order, on a grid bound to
    // the dataset (the grid's columns exist only once it is bound).
    void ShowColumns(TFiltereddxDBGrid* grid) const;

    bool ReadOnly() const { return FReadOnly; }
    const QSqlDatabase& Connection() const { return FConnection; }

    // The window hosting the directory; set by it just before it shows.
    QWidget* DirectoryForm = nullptr;

protected:
    bool FReadOnly = false;
    QSqlDatabase FConnection;
    int FAppHandle = 0;

private:
    std::vector<TDirectoryColumn> FColumns;
};

// The width of a column taking the share of the grid's usable width, rounded up.
int DirectoryColumnWidth(int usableWidth, int widthPercent);
