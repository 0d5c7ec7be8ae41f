#pragma once

#include <QDialog>
#include <QString>

class TDataSet;
class TField;
class TFiltereddxDBGrid;

// The Russian name of a field's type ("Строка", "Число" ... "Не знаю").
QString GetFieldTypeCaption(const TField& field);

// "Структура полей": one row per field of a dataset with its name, type,
// size and whether it is required.
class TfrmDataSetStruct : public QDialog
{
    Q_OBJECT

public:
    // Opens the dataset when closed and lists its fields.
    explicit TfrmDataSetStruct(TDataSet& dataSet, QWidget* parent = nullptr);
    ~TfrmDataSetStruct() override;

    TDataSet& Rows() const;
    TFiltereddxDBGrid* Grid() const { return m_grid; }

private:
    struct TRows;
    TRows* m_rows;
    TFiltereddxDBGrid* m_grid;
};

// Shows the structure window of the dataset modally.
void ShowDataSetStruct(TDataSet& dataSet);
