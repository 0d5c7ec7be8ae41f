#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QTableView;
class TDataSet;

// One column of a code edit's selection dialog. A negative width is a per
// cent of the grid's usable width (CodeColumnWidth).
class TCodeEditColumn
{
public:
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& fieldName);
    int Width() const { return m_width; }
    // Only stored: the grid takes it when the dialog builds its columns.
    void SetWidth(int width) { m_width = width; }
    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet) { m_dataSet = dataSet; }
    // The dialog's grid while the dialog exists; its column is the one of the field.
    QTableView* GridColumn() const;
    void SetGridColumn(QTableView* grid);
    // The value of the field in the dataset's current row (invalid without one).
    QVariant Value() const;
    // The field name, or the class name when it is empty.
    QString DisplayName() const;

private:
    // Gives the grid's column of the field the caption and visibility.
    void Apply() const;

    bool m_visible = true;
    QString m_caption;
    QString m_fieldName;
    QPointer<QTableView> m_grid;
    TDataSet* m_dataSet = nullptr;
    int m_width = 0;
};

// The columns of a code edit's dialog: column 0 is the code, column 1 the name.
class TCodeEditColumns
{
public:
    // Assigns the captions of the first columns in order (after FillUp), adding
    // columns as needed.
    TCodeEditColumns& operator=(const QStringList& captions);

    int Count() const { return int(m_columns.size()); }
    TCodeEditColumn& GetColumn(int index) { return m_columns.at(size_t(index)); }
    const TCodeEditColumn& GetColumn(int index) const { return m_columns.at(size_t(index)); }
    TCodeEditColumn& Add();
    void Clear() { m_columns.clear(); }
    TDataSet* DataSet() const { return m_dataSet; }
    // Sets the dataset of every column too.
    void SetDataSet(TDataSet* dataSet);
    // Fills the collection up to the code and name columns: column 0 added
    // gets -20 and "Код", column 1 -80 and "Наименование".
    void FillUp();

    std::vector<TCodeEditColumn>::iterator begin() { return m_columns.begin(); }
    std::vector<TCodeEditColumn>::iterator end() { return m_columns.end(); }
    std::vector<TCodeEditColumn>::const_iterator begin() const { return m_columns.begin(); }
    std::vector<TCodeEditColumn>::const_iterator end() const { return m_columns.end(); }

private:
    std::vector<TCodeEditColumn> m_columns;
    TDataSet* m_dataSet = nullptr;
};
