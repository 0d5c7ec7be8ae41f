/*
 * Edits a master query and its detail query as one unit, holding pointers that Initialize must set
 * before the other operations. Backup and Restore share a two-part list, the master's row first
 * and the detail's rows second. Deleting and writing change the detail's filter on the way, and a
 * TFilterState on the stack puts its text and switch back on every exit.
 */
#include "core/data/DataSetContainer.h"

#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/RecordUtils.h"
#include "core/text/StrUtils.h"

namespace {

// A dataset's filter switch and filter text, put back when the scope ends.
class TFilterState
{
public:
    explicit TFilterState(TKVBBatchQuery& q)
        : m_query(q)
        , m_filtered(q.Filtered())
        , m_filter(q.Filter())
    {
    }
    ~TFilterState()
    {
        // The destructor also runs while an exception unwinds, when a second one would end the
        // program, so failures are swallowed. The old switch value is applied last, once the old
        // text is back.
        try {
            m_query.SetFiltered(false);
            m_query.SetFilter(m_filter);
            m_query.SetFiltered(m_filtered);
        } catch (...) {
        }
    }
    TFilterState(const TFilterState&) = delete;
    TFilterState& operator=(const TFilterState&) = delete;

private:
    TKVBBatchQuery& m_query;
    bool m_filtered;
    QString m_filter;
};

} // namespace

void TDataSetContainer::Initialize(TKVBBatchQuery* Master, TKVBBatchQuery* Detail, const QString& AKeyField,
                                   const QString& AMasterField, int)
{
    m_master = Master;
    m_detail = Detail;
    FKeyField = AKeyField;
    FMasterField = AMasterField;
}

QVariant TDataSetContainer::Backup()
{
    QVariantList result;
    result << DataSetRowToVariant(*m_master);
    // Stays invalid when the detail has no rows; Restore then empties the detail and appends
    // nothing.
    QVariant rows;
    {
        TFilterState state(*m_detail);
        m_detail->SetFiltered(false);
        DataSetToVarArray(*m_detail, rows);
    }
    result << rows;
    return result;
}

void TDataSetContainer::Restore(const QVariant& AValue)
{
    const QVariantList parts = AValue.toList();
    VarArrayToRecord(*m_master, parts.value(0));
    RestoreDataSetRows(*m_detail, parts.value(1), QString(), {}, {}, QString());
}

bool TDataSetContainer::DetailFiltred() const
{
    return m_detail && m_detail->Filtered();
}

void TDataSetContainer::SetDetailFiltred(bool on)
{
    if (!m_master || !m_detail || !m_master->Active() || m_master->IsEmpty() || !m_detail->Active())
        return;
    m_detail->SetFiltered(false);
    if (!on)
        return;
    // With key field ORDER_ID and a master value of 15 the text is "ORDER_ID = 15". The value is
    // read as an integer, so the master field must hold one.
    m_detail->SetFilter(QStringLiteral("%1 = %2").arg(FKeyField).arg(m_master->FieldByName(FMasterField).AsInteger()));
    m_detail->SetFiltered(true);
}

void TDataSetContainer::DeleteRow()
{
    // Without a master row the detail could not be narrowed to its rows, and
    // every detail row would go.
    if (!m_master->Active() || m_master->IsEmpty() || !m_detail->Active())
        return;
    // Saved before the next call overwrites the filter text. The details go before the master,
    // whose current row supplies the filter value.
    TFilterState state(*m_detail);
    SetDetailFiltred(true);
    while (!IsDataSetEmpty(*m_detail))
        m_detail->Delete();
    m_master->Delete();
}

void TDataSetContainer::UpdateBatch()
{
    // Posted before the state is saved, so that open edits belong to the batch and to what Restore
    // brings back.
    PostPendingEdits({m_master, m_detail});
    TBatchState pending({m_master, m_detail});
    TFilterState state(*m_detail);
    try {
        TBatchTransaction transaction(m_detail->Connection());
        // Every deleted detail row must go before the master's changes, also those
        // that the filter text would hide.
        m_detail->SetFiltered(false);
        m_detail->SetFilter(QString());
        m_detail->SetFilterGroup(fgPendingRecords);
        m_detail->SetFiltered(true);
        m_detail->First();
        // A written deletion drops out of the pending view and the next row takes its place, so
        // Next is called only for rows left unwritten.
        while (!m_detail->Eof()) {
            if (m_detail->UpdateStatus() == usDeleted)
                m_detail->UpdateBatch(arCurrent);
            else
                m_detail->Next();
        }
        // The master goes first here, so that a new detail row can refer to a new master row.
        m_master->UpdateBatch(arAll);
        m_detail->UpdateBatch(arAll);
        transaction.Commit();
    } catch (...) {
        pending.Restore();
        throw;
    }
}
