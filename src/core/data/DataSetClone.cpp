#include "core/data/DataSetClone.h"

#include "core/data/FieldDefs.h"

TDataSetClone::TDataSetClone(TDataSet& source, TCloneRows rows, TCloneFollow follow)
    : m_source(&source), m_rows(rows), m_follow(follow)
{
    if (!source.Active())
        throw EDatabaseError(QStringLiteral("Невозможно выполнить операцию на закрытом наборе данных"));
    SetName(source.Name());
    Open();
    SetReadOnly(true);
    source.AddObserver(this);
}

TDataSetClone::~TDataSetClone()
{
    if (m_source)
        m_source->RemoveObserver(this);
}

void TDataSetClone::InternalOpen()
{
    if (!m_source)
        throw EDatabaseError(QStringLiteral("Набор данных, с которого снята копия курсора, уничтожен"));
    DefineFields(FieldDefsOf(*m_source));
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& from = m_source->Fields(i);
        TField& to = Fields(i);
        to.SetDisplayLabel(from.DisplayLabel());
        to.SetDisplayFormat(from.DisplayFormat());
        to.SetEditFormat(from.EditFormat());
        to.SetVisible(from.Visible());
    }
    AppendSourceRows();
}

void TDataSetClone::AppendSourceRows()
{
    if (!m_source->Active())
        return;
    if (m_rows == TCloneRows::Held) {
        const TDataSetState state = m_source->State();
        const TBookmark current = m_source->GetBookmark();
        for (auto& [bookmark, values] : m_source->HeldRows()) {
            if (state == dsInsert && bookmark == current)
                continue;
            if (state == dsEdit && bookmark == current)
                for (int field = 0; field < values.size(); ++field)
                    values[field] = m_source->ValueAt(m_source->CurrentRow(), field);
            AppendRow(std::move(values), bookmark);
        }
        return;
    }
    for (int row = 0; row < m_source->RecordCount(); ++row) {
        QVector<QVariant> values(m_source->FieldCount());
        for (int field = 0; field < values.size(); ++field)
            values[field] = m_source->ValueAt(row, field);
        AppendRow(std::move(values), m_source->BookmarkAt(row));
    }
}

bool TDataSetClone::SameFields() const
{
    if (!m_source->Active())
        return true;
    if (m_source->FieldCount() != FieldCount())
        return false;
    for (int i = 0; i < FieldCount(); ++i)
        if (m_source->Fields(i).FieldName() != Fields(i).FieldName()
            || m_source->Fields(i).DataType() != Fields(i).DataType())
            return false;
    return true;
}

void TDataSetClone::Follow()
{
    if (!Active() || !m_source)
        return;
    if (m_follow == TCloneFollow::OnSync) {
        m_stale = true;
        return;
    }
    m_stale = false;
    if (SameFields()) {
        ReplaceRows([this] { AppendSourceRows(); });
        return;
    }
    // The original was opened anew with other columns: the fields are made anew.
    Close();
    Open();
}

TDataSetClone& TDataSetClone::Sync()
{
    if (m_stale) {
        const TCloneFollow follow = m_follow;
        m_follow = TCloneFollow::Always;
        Follow();
        m_follow = follow;
    }
    return *this;
}

void TDataSetClone::DataSetDestroyed(TDataSet&)
{
    m_source = nullptr;
    Close();
}
