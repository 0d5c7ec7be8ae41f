#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

class TDataSet;

// The values of one row of an owner-list dataset or query, by column name in
// any letter case (the database gives its columns in lower case), for the
// blocks to write from.
class TRowValues
{
public:
    TRowValues() = default;
    // The current row of the dataset.
    static TRowValues Current(const TDataSet& dataSet);
    // Every row of the dataset from the first on (the cursor is left at the end).
    static std::vector<TRowValues> All(TDataSet& dataSet);

    bool Has(const QString& column) const { return FValues.contains(column.toLower()); }
    QVariant Value(const QString& column) const { return FValues.value(column.toLower()); }
    // The stored text ("" for null or absent).
    QString Text(const QString& column) const;
    // The text escaped for the file (XmlText).
    QString Xml(const QString& column) const;
    // A number as the file writes it.
    QString Number(const QString& column) const;
    // The date element of the column (XmlDateElement).
    QString Date(const QString& column, const QString& element, bool wrapInDate = false) const;
    int Int(const QString& column) const { return Value(column).toInt(); }
    void Set(const QString& column, const QVariant& value) { FValues.insert(column.toLower(), value); }

private:
    QHash<QString, QVariant> FValues;
};
