/*
 * Remembers which lines of an error list the user marked, so the same text comes back marked in a
 * later list under the same code. BeginAdd loads the stored texts into an accumulator, Add asks it
 * about each line, and EndAdd releases it; after that only the rows in memory change until Close
 * replaces the stored ones. Database failures at either end are logged and not passed on, so a
 * list still works without its marks.
 */
#include "editing/checks/ErrorMarks.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/KVBBatchQuery.h"
#include "core/log/ZeltLogFile.h"

namespace {

constexpr int kCodeLength = 20;
constexpr int kTextLength = 255;
const QString kMarked = QStringLiteral("Y");
const QString kUnmarked = QStringLiteral("N");

QString Folded(const QString& text)
{
    return text.toCaseFolded();
}

void LogFailure(const QString& what, const QString& code, const std::exception& e)
{
    // Exception gives its message as a QString; other exceptions have only what(), read here as
    // UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&e);
    try {
        LogMsg(QStringLiteral("%1 \"%2\": %3").arg(what, code, own ? own->message() : QString::fromUtf8(e.what())));
    } catch (const std::exception&) {
        // A log that cannot be written does not turn a lost mark into a failure.
    }
}

} // namespace

QString StoredErrorListCode(const QString& code)
{
    return code.left(kCodeLength);
}

QString StoredErrorText(const QString& text)
{
    return text.trimmed().left(kTextLength);
}

TErrorAccumulator::TErrorAccumulator(const QString& ErrorListCode) : FErrorListCode(StoredErrorListCode(ErrorListCode))
{
    try {
        const auto marked = OpenParamQuery(
            QStringLiteral("select error_text from error_list where error_list_code = :P0 and error_mark = 'Y'"),
            {FErrorListCode});
        for (marked->First(); !marked->Eof(); marked->Next())
            FMarkErrorList.insert(Folded(StoredErrorText(marked->FBNS(QStringLiteral("error_text")))));
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("Не удалось прочитать отметки списка ошибок"), FErrorListCode, e);
        // A read that breaks off midway would leave some marks loaded, so the partial set is
        // dropped.
        FMarkErrorList.clear();
    }
}

bool TErrorAccumulator::WasMarked(const QString& text) const
{
    // The text takes the same path as the stored ones, trimmed and cut first and folded second, so
    // " Abc " matches a stored "abc".
    return FMarkErrorList.contains(Folded(StoredErrorText(text)));
}

TErrorMarkList::TErrorMarkList() = default;
TErrorMarkList::~TErrorMarkList() = default;

void TErrorMarkList::BeginAdd(const QString& ErrorListCode)
{
    m_code = StoredErrorListCode(ErrorListCode);
    m_rows.clear();
    m_begun = true;
    m_closed = false;
    m_accumulator = std::make_unique<TErrorAccumulator>(m_code);
}

void TErrorMarkList::Add(const QString& text)
{
    TErrorMarkRow row;
    row.index = int(m_rows.size());
    row.text = StoredErrorText(text);
    // Without an accumulator, before BeginAdd or after EndAdd, a line starts unmarked.
    row.mark = m_accumulator && m_accumulator->WasMarked(row.text) ? kMarked : kUnmarked;
    m_rows.push_back(row);
}

void TErrorMarkList::EndAdd()
{
    m_accumulator.reset();
}

bool TErrorMarkList::IsMarked(int row) const
{
    return m_rows.at(size_t(row)).mark == kMarked;
}

void TErrorMarkList::Toggle(int row)
{
    // at() throws std::out_of_range for a bad row; a negative one becomes a huge size_t and throws
    // too.
    TErrorMarkRow& line = m_rows.at(size_t(row));
    line.mark = line.mark == kMarked ? kUnmarked : kMarked;
}

void TErrorMarkList::SetAll(bool marked)
{
    for (TErrorMarkRow& row : m_rows)
        row.mark = marked ? kMarked : kUnmarked;
}

bool TErrorMarkList::IsVisible(int row) const
{
    return !m_hideMarked || !IsMarked(row);
}

QString TErrorMarkList::VisibleText() const
{
    QStringList lines;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (IsVisible(i))
            lines << m_rows[size_t(i)].text;
    return lines.join(QLatin1Char('\n'));
}

void TErrorMarkList::Clear()
{
    m_rows.clear();
}

bool TErrorMarkList::Close()
{
    if (!m_begun || m_closed)
        return false;
    // Set before the write, so a failed attempt is not repeated by a later call.
    m_closed = true;
    try {
        TBatchTransaction transaction(ThreadDU().prior());
        // Runs even when no row is marked: that is how unmarking the last line empties the stored
        // list.
        ExecParamSQL(QStringLiteral("delete from error_list where error_list_code = :P0"), {m_code});
        // Marked rows 0 and 3 are stored as 1 and 2; row.index is not used.
        int number = 0;
        for (const TErrorMarkRow& row : m_rows)
            if (row.mark == kMarked)
                ExecParamSQL(QStringLiteral("insert into error_list (error_list_code, error_index, error_mark, "
                                            "error_text) values (:P0, :P1, :P2, :P3)"),
                             {m_code, ++number, kMarked, row.text}, {ftString, ftInteger, ftString, ftString});
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("Не удалось сохранить отметки списка ошибок"), m_code, e);
        return false;
    }
}
