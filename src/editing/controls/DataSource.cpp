/*
 * Keeps a group of bound controls and their dataset together, so that a change of dataset reaches
 * all of them. BindControls collects the controls, SetDataSet moves them, and the dataset's
 * notifications end in DataChanged. m_enabled holds what the form asked for, while m_holdsDisabled
 * says whether a DisableControls call is still to be undone; Release undoes it once.
 */
#include "editing/controls/DataSource.h"

#include "editing/controls/FieldLink.h"

#include <QWidget>

TDataSource::TDataSource(TDataSet* dataSet)
{
    SetDataSet(dataSet);
}

TDataSource::~TDataSource()
{
    Release();
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Release works on m_dataSet, so it has to run before the pointer changes; otherwise the old
    // dataset would keep its controls disabled.
    Release();
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet) {
        m_dataSet->AddObserver(this);
        // A disabled source stays disabled across the change: the new dataset's controls are
        // disabled in turn.
        if (!m_enabled) {
            m_dataSet->DisableControls();
            m_holdsDisabled = true;
        }
    }
    // A control deleted meanwhile has become a null pointer, which the cast passes on as null, so
    // it is skipped.
    for (const QPointer<QWidget>& control : std::as_const(m_controls))
        if (auto* data = dynamic_cast<TFieldDataControl*>(control.data()))
            data->SetDataSource(m_dataSet, data->DataField());
    DataChanged();
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Set before Release, because enabling calls back into DataChanged, which stays silent while
    // m_enabled is false. Without a dataset the wish is only recorded, and SetDataSet applies it
    // later.
    m_enabled = enabled;
    if (!m_dataSet)
        return;
    if (!enabled) {
        m_dataSet->DisableControls();
        m_holdsDisabled = true;
    } else {
        // Enabling tells the observers, this source among them, to start afresh.
        Release();
    }
}

namespace {

// The widgets under root (root included) that are not inside a frame that
// binds its own controls.
void CollectBindable(QWidget* widget, QWidget* root, QList<QWidget*>& widgets)
{
    // The root is exempt, so such a frame can still bind its own controls by passing itself as
    // root.
    if (widget != root && widget->inherits("TFrameBaseTypeF"))
        return;
    widgets.append(widget);
    for (QObject* child : widget->children())
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            CollectBindable(childWidget, root, widgets);
}

} // namespace

int TDataSource::BindControls(QWidget* root)
{
    if (!root)
        return 0;
    QList<QWidget*> widgets;
    CollectBindable(root, root, widgets);
    int bound = 0;
    for (QWidget* widget : std::as_const(widgets)) {
        auto* data = dynamic_cast<TFieldDataControl*>(widget);
        if (!data || data->DataField().isEmpty())
            continue;
        if (data->DataSource() && data->DataSource() != m_dataSet)
            continue;
        // Calling BindControls again over the same widgets does not list a control twice, but the
        // control is still counted in the answer.
        if (!m_controls.contains(widget))
            m_controls.append(widget);
        if (data->DataSource() != m_dataSet || !m_dataSet)
            data->SetDataSource(m_dataSet, data->DataField());
        ++bound;
    }
    return bound;
}

QList<QWidget*> TDataSource::Controls() const
{
    QList<QWidget*> controls;
    for (const QPointer<QWidget>& control : m_controls)
        if (control)
            controls.append(control.data());
    return controls;
}

void TDataSource::RowChanged(TDataSet& dataSet, int row)
{
    // A change in a row other than the current one alters nothing the form shows.
    if (row == dataSet.CurrentRow())
        DataChanged();
}

void TDataSource::DataSetDestroyed(TDataSet&)
{
    // The dataset's own controls count goes with it.
    m_holdsDisabled = false;
    // Cleared before DataChanged, so that an OnDataChange handler asking for the dataset gets
    // null.
    m_dataSet = nullptr;
    DataChanged();
}

void TDataSource::DataChanged()
{
    if (m_enabled && OnDataChange)
        OnDataChange();
}

void TDataSource::Release()
{
    if (m_holdsDisabled && m_dataSet) {
        // Cleared before the call, so that a notification leading back here does not enable the
        // controls a second time.
        m_holdsDisabled = false;
        m_dataSet->EnableControls();
    }
}
