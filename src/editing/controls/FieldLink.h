#pragma once

#include "core/data/DataSet.h"

#include <functional>

// The link of a data-aware control to one field of a dataset: it follows the
// dataset's changes (the control shows the field again) and forgets a
// dataset that goes away before the control does.
class TFieldLink final : private IDataSetObserver
{
public:
    explicit TFieldLink(std::function<void()> onChange) : m_onChange(std::move(onChange)) {}
    ~TFieldLink() override;
    TFieldLink(const TFieldLink&) = delete;
    TFieldLink& operator=(const TFieldLink&) = delete;

    // Links to the field (a null dataset: to none) and shows it.
    void SetDataSource(TDataSet* dataSet, const QString& fieldName);
    TDataSet* DataSet() const { return m_dataSet; }
    const QString& FieldName() const { return m_fieldName; }
    // The field of the current row; null without an open, non-empty dataset.
    TField* Field() const;

private:
    void DataSetReset(TDataSet&) override { m_onChange(); }
    void RowChanged(TDataSet&, int) override { m_onChange(); }
    void CurrentRowChanged(TDataSet&, int) override { m_onChange(); }
    void DataSetDestroyed(TDataSet&) override;

    std::function<void()> m_onChange;
    TDataSet* m_dataSet = nullptr;
    QString m_fieldName;
};
