#pragma once

#include "core/data/DataSet.h"

#include <QList>
#include <QPointer>

#include <functional>

class QWidget;

// The link of a form's data-aware controls to the dataset they edit: the
// form binds its controls once (BindControls) and changes the dataset here
// for all of them. While it is disabled the controls bound through it do not
// follow the rows (the dataset's controls are disabled, so the checks read
// the fields themselves) and OnDataChange is not called; enabling it again
// shows the current row.
class TDataSource final : private IDataSetObserver
{
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet);
    ~TDataSource() override;
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return m_dataSet; }
    // Puts every control bound through the source on the dataset (null: on none).
    void SetDataSet(TDataSet* dataSet);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    // Called when the current row changes or its values do (and when the
    // dataset opens, closes or is read again), not while the source is disabled.
    std::function<void()> OnDataChange;

    // Binds every data-aware control inside root (root included) that names
    // a field and is bound to no dataset or to this source's one; answers how
    // many it bound. A control bound to another dataset is left to it, and so
    // are the controls of a frame inside root that binds its own (TFrameBaseTypeF).
    int BindControls(QWidget* root);
    // The controls bound through the source that still exist.
    QList<QWidget*> Controls() const;

private:
    void DataSetReset(TDataSet&) override { DataChanged(); }
    void RowChanged(TDataSet& dataSet, int row) override;
    void CurrentRowChanged(TDataSet&, int) override { DataChanged(); }
    void DataSetDestroyed(TDataSet&) override;
    void DataChanged();
    // Gives the dataset back its controls when the source holds them disabled.
    void Release();

    TDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    // Whether the source holds the dataset's controls disabled (counted once).
    bool m_holdsDisabled = false;
    QList<QPointer<QWidget>> m_controls;
};
