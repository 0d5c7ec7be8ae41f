/*
 * Ties a control to one dataset field by observing the dataset. Notices lead to Show, which calls
 * the control back and then records the value and state shown, so that ShowsCurrentValue can tell
 * a later change that matters from one that doesn't. The link's own edits and writes run in
 * Quietly, where notices are ignored.
 */
#include "editing/controls/FieldLink.h"

TFieldLink::~TFieldLink()
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TFieldLink::SetDataSource(TDataSet* dataSet, const QString& fieldName)
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    Show();
}

void TFieldLink::DataSetDestroyed(TDataSet&)
{
    // Cleared before Show, so that Field gives null and the dying dataset is not touched again.
    m_dataSet = nullptr;
    Show();
}

void TFieldLink::Show()
{
    m_onChange();
    const TField* field = Field();
    m_shown = field != nullptr;
    m_shownValue = field ? field->Value() : QVariant();
    m_shownState = m_dataSet ? int(m_dataSet->State()) : -1;
}

bool TFieldLink::ShowsCurrentValue() const
{
    const TField* field = Field();
    return field && m_shown && int(m_dataSet->State()) == m_shownState && field->Value() == m_shownValue;
}

TField* TFieldLink::Field() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return nullptr;
    return m_dataSet->FindField(m_fieldName);
}

void TFieldLink::Quietly(const std::function<void()>& action)
{
    // Restoring the earlier value instead of false keeps an outer Quietly silent after a nested
    // one.
    const bool before = m_editing;
    m_editing = true;
    try {
        action();
    } catch (...) {
        m_editing = before;
        throw;
    }
    m_editing = before;
}

bool TFieldLink::Edit()
{
    if (!Field())
        return false;
    if (m_dataSet->State() == dsBrowse && m_dataSet->CanModify())
        Quietly([this] { m_dataSet->Edit(); });
    // A dataset already inserting can be written as it is.
    return m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert;
}

bool TFieldLink::Write(const std::function<void(TField&)>& write)
{
    if (!Edit())
        return false;
    TField& field = *Field();
    Quietly([&] { write(field); });
    return true;
}
