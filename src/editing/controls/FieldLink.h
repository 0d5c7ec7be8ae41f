#pragma once

#include "core/data/DataSet.h"
#include "coreui/ControlUtils.h"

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
    // What a user's change does first: a browsing dataset that can be
    // modified goes into edit mode (the control keeps what the user typed).
    // True when the field can be written now.
    bool Edit();
    // Writes into the field after Edit, without telling the control of its
    // own write. False, and nothing written, when the field cannot be written.
    bool Write(const std::function<void(TField&)>& write);

private:
    void DataSetReset(TDataSet&) override { Changed(); }
    // A change of another field of the row, or of another row, leaves the
    // control alone: showing its field again would throw away what the user
    // is typing into it and has not written yet.
    void RowChanged(TDataSet&, int) override
    {
        if (!ShowsCurrentValue())
            Changed();
    }
    void CurrentRowChanged(TDataSet&, int) override { Changed(); }
    void DataSetDestroyed(TDataSet&) override;
    // Runs the action with the control's notice held back.
    void Quietly(const std::function<void()>& action);
    void Changed()
    {
        if (!m_editing)
            Show();
    }
    // Has the control show the field, remembering what it showed.
    void Show();
    // True when the field's value and the dataset's state are those last shown.
    bool ShowsCurrentValue() const;

    std::function<void()> m_onChange;
    TDataSet* m_dataSet = nullptr;
    QString m_fieldName;
    bool m_editing = false;
    bool m_shown = false;
    QVariant m_shownValue;
    int m_shownState = -1;
};

// The binding of a data-aware control: it names its dataset and field and has
// the control show the field again (DataChange) whenever the dataset changes.
class TFieldDataControl : public IDataControl
{
public:
    // Binds the control to the field (a null dataset: to none) and shows it.
    void SetDataSource(TDataSet* dataSet, const QString& fieldName) { m_link.SetDataSource(dataSet, fieldName); }
    TDataSet* DataSource() const override { return m_link.DataSet(); }
    QString DataField() const override { return m_link.FieldName(); }
    // Shows the field's value again.
    virtual void DataChange() = 0;

protected:
    TFieldDataControl() = default;
    ~TFieldDataControl() override = default;

    TFieldLink m_link{[this] { DataChange(); }};
};
