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
    m_onChange();
}

void TFieldLink::DataSetDestroyed(TDataSet&)
{
    m_dataSet = nullptr;
    m_onChange();
}

TField* TFieldLink::Field() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return nullptr;
    return m_dataSet->FindField(m_fieldName);
}
