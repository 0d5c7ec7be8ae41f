#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

// The marks of a list with marks: the user marks errors as processed, and a
// text marked once comes back marked the next time it appears under the same
// list code. Only marked lines are kept, in table error_list.

// A list code as it is stored: its first 20 characters.
QString StoredErrorListCode(const QString& code);
// A line as it is kept and compared: trimmed, its first 255 characters.
QString StoredErrorText(const QString& text);

// The texts marked earlier under a list code, read once; compared without
// regard to case. A failure to read them is logged and leaves none marked.
class TErrorAccumulator
{
public:
    explicit TErrorAccumulator(const QString& ErrorListCode);
    // True when the text (as it is kept) was marked earlier.
    bool WasMarked(const QString& text) const;

private:
    QString FErrorListCode;
    QSet<QString> FMarkErrorList;
};

// One line of the list: its index in the list, its mark ("Y" or "N") and text.
struct TErrorMarkRow
{
    int index = 0;
    QString mark;
    QString text;
};

// The lines of a list with marks, what the user does with them, and their
// writing when the list closes.
class TErrorMarkList
{
public:
    TErrorMarkList();
    ~TErrorMarkList();
    TErrorMarkList(const TErrorMarkList&) = delete;
    TErrorMarkList& operator=(const TErrorMarkList&) = delete;

    // Starts the list under the code: the marks of earlier lists are read.
    void BeginAdd(const QString& ErrorListCode);
    // Adds a line, kept as StoredErrorText, marked when it was marked earlier.
    void Add(const QString& text);
    // Ends the adding; the earlier marks are dropped.
    void EndAdd();

    const QString& Code() const { return m_code; }
    const std::vector<TErrorMarkRow>& Rows() const { return m_rows; }
    bool IsMarked(int row) const;
    // "Y" becomes "N", anything else "Y".
    void Toggle(int row);
    void SetAll(bool marked);
    // Hiding the marked lines leaves only the unmarked ones visible.
    bool HideMarked() const { return m_hideMarked; }
    void SetHideMarked(bool hide) { m_hideMarked = hide; }
    bool IsVisible(int row) const;
    // The texts of the visible lines, one a line.
    QString VisibleText() const;
    // Drops every line; nothing is written.
    void Clear();

    // Writes the marks once, when the list closes: in one transaction on the
    // thread's connection, the code's stored lines are replaced by the marked
    // ones (numbered from 1). A failure is logged and rolled back; the answer
    // tells whether they were written. Later calls, and a list never begun,
    // write nothing.
    bool Close();
    bool Closed() const { return m_closed; }

private:
    QString m_code;
    std::vector<TErrorMarkRow> m_rows;
    std::unique_ptr<TErrorAccumulator> m_accumulator;
    bool m_hideMarked = false;
    bool m_begun = false;
    bool m_closed = false;
};
