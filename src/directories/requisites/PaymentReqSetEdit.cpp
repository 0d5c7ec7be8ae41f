/*
 * Holds one payment requisite set between the opening of its dialog and its OK or Cancel. The
 * constructor photographs the set's row and its lines as variant arrays, AppendLine adds numbered
 * lines to the live dataset, and then either Confirm posts what is pending or Cancel puts the
 * photographed state back. The state of the sets dataset at construction decides how Cancel
 * undoes, so an object must be built before anything in the dialog changes the row.
 */
#include "directories/requisites/PaymentReqSetEdit.h"

#include "core/data/DataSet.h"
#include "core/data/RecordUtils.h"

namespace {

const QString kSetEditPayReqId = QStringLiteral("pay_req_id");

// The row's values without the names element of a row array, for comparing.
QVariantList SetEditValuesOf(const QVariant& row)
{
    QVariantList values = row.toList();
    if (!values.isEmpty())
        values.removeLast();
    return values;
}

void SetEditPostPending(TDataSet& dataSet)
{
    if (dataSet.State() == dsEdit || dataSet.State() == dsInsert)
        dataSet.Post();
}

} // namespace

TPaymentReqSetEdit::TPaymentReqSetEdit(TDataSet& sets, TDataSet& lines, int docId, int payReqId, int lineCounter)
    : m_sets(sets), m_lines(lines), m_docId(docId), m_payReqId(payReqId), m_lineCounter(lineCounter),
      m_inserting(sets.State() == dsInsert), m_wasEditing(sets.State() == dsEdit),
      m_keptSet(RecordToVarArray(sets))
{
    // A line still being edited is posted first, so the kept copy holds its values and the walk in
    // CurrentLines starts from a settled row.
    SetEditPostPending(m_lines);
    m_keptLines = CurrentLines();
}

std::vector<QVariant> TPaymentReqSetEdit::CurrentLines() const
{
    std::vector<QVariant> rows;
    // The walk moves the cursor of a dataset shared with the page, so the place is kept and given
    // back; an empty dataset has no place to keep.
    const TBookmark place = m_lines.IsEmpty() ? TBookmark() : m_lines.GetBookmark();
    for (m_lines.First(); !m_lines.Eof(); m_lines.Next())
        if (m_lines.FieldByName(kSetEditPayReqId).AsInteger() == m_payReqId)
            rows.push_back(RecordToVarArray(m_lines));
    if (!m_lines.IsEmpty() && m_lines.BookmarkValid(place))
        m_lines.GotoBookmark(place);
    return rows;
}

void TPaymentReqSetEdit::DeleteLines()
{
    m_lines.First();
    // Delete brings the following row under the cursor, so Next is called only for a row that
    // stays; calling it after Delete would skip a row.
    while (!m_lines.Eof()) {
        if (m_lines.FieldByName(kSetEditPayReqId).AsInteger() == m_payReqId)
            m_lines.Delete();
        else
            m_lines.Next();
    }
}

void TPaymentReqSetEdit::AppendLine()
{
    SetEditPostPending(m_lines);
    m_lines.Append();
    m_lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(m_docId);
    m_lines.FieldByName(kSetEditPayReqId).SetAsInteger(m_payReqId);
    // With the counter at 7 the new line gets 8. Cancelling the line does not bring the counter
    // back, so the next one gets 9.
    m_lines.FieldByName(QStringLiteral("pay_req_sec_id")).SetAsInteger(++m_lineCounter);
}

void TPaymentReqSetEdit::Confirm()
{
    SetEditPostPending(m_lines);
    SetEditPostPending(m_sets);
}

void TPaymentReqSetEdit::Cancel()
{
    // A half-entered line is dropped before anything else, because the steps below move through
    // the lines.
    if (m_lines.State() == dsInsert || m_lines.State() == dsEdit)
        m_lines.Cancel();
    if (m_inserting) {
        if (m_sets.State() == dsInsert)
            m_sets.Cancel();
        DeleteLines();
        return;
    }
    // The set's own values come back; a set that was browsing is left browsing.
    if (m_sets.State() == dsEdit && !m_wasEditing)
        m_sets.Cancel();
    if (SetEditValuesOf(RecordToVarArray(m_sets)) != SetEditValuesOf(m_keptSet)) {
        // A set that was already in edit when the dialog opened gets its old values but is not
        // posted; that stays with whoever began the edit.
        VarArrayToRecord(m_sets, m_keptSet);
        if (!m_wasEditing)
            m_sets.Post();
    }
    // Lines left as they were are not touched: their stored rows stay unchanged.
    std::vector<QVariantList> now, kept;
    for (const QVariant& row : CurrentLines())
        now.push_back(SetEditValuesOf(row));
    for (const QVariant& row : m_keptLines)
        kept.push_back(SetEditValuesOf(row));
    // Rows are compared in order and by value, so a changed, added or removed line leads to
    // deleting the set's lines and appending the kept ones anew, with their old numbers.
    if (now == kept)
        return;
    DeleteLines();
    for (const QVariant& row : m_keptLines) {
        m_lines.Append();
        VarArrayToRecord(m_lines, row);
        m_lines.Post();
    }
}
