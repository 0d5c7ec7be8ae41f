#pragma once

#include <QVariant>

#include <vector>

class TDataSet;

// One opening of a payment requisite set for editing, apart from its dialog:
// what the set and its securities lines were when it opened, the lines added
// with fresh numbers, and what OK and Cancel leave. The set is the current
// row of the page's sets; its lines are the rows of the page's lines whose
// pay_req_id is the set's. Nothing is written to the database here.
class TPaymentReqSetEdit
{
public:
    // Keeps the set's values and its lines; lineCounter is the last number
    // given to a line of the document.
    TPaymentReqSetEdit(TDataSet& sets, TDataSet& lines, int docId, int payReqId, int lineCounter);

    // Appends a line of the set numbered one past the counter (the counter
    // advances; a number given once is never given again).
    void AppendLine();
    // OK: the set is posted.
    void Confirm();
    // Cancel: a set being inserted goes with every line of it; an existing set
    // gets its kept values back and exactly its kept lines.
    void Cancel();

    int LineCounter() const { return m_lineCounter; }
    int PayReqId() const { return m_payReqId; }

private:
    std::vector<QVariant> CurrentLines() const;
    void DeleteLines();

    TDataSet& m_sets;
    TDataSet& m_lines;
    int m_docId;
    int m_payReqId;
    int m_lineCounter;
    bool m_inserting;
    bool m_wasEditing;
    QVariant m_keptSet;
    std::vector<QVariant> m_keptLines;
};
